/*
 * Builds and drives the load-state overlay. A registered interface-file builder makes the view
 * with its picture, label and button, and awakeFromNib wires the button and styles its border.
 * setLoadingState picks the picture, its size and the text. The picture's size lives in two
 * constraints that layoutSubviews reads to place the picture above the centre, with the label and
 * button beneath it. The button forwards taps to touchBlock.
 */
#include "shell/widgets/LoadingStateView.h"

#include "Tool/Category/UIColor/UIColor+ColorExtension.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Control.h"
#include "platform/ui/InterfaceFile.h"

namespace {
constexpr uint32_t kAccentColor = 0xF56B67;
constexpr uint32_t kGreyTextColor = 0xA5A5A5;
constexpr float kBorderWidth = 0.3f;
constexpr double kCornerRadius = 5;
constexpr double kTextGap = 15;
constexpr double kButtonWidth = 110;
constexpr double kButtonHeight = 34;
constexpr double kLabelHeight = 20;
constexpr double kPictureLift = 40;

struct StateLook {
    const char* image;
    double width, height;
    const char* text;
};

// The interface file: picture in the middle, the text and the retry button below it.
std::vector<ui::ViewPtr> buildFile(const std::shared_ptr<void>& /*owner*/) {
    using A = ui::LayoutAttribute;
    auto root = std::make_shared<LoadingStateView>();
    root->setBackgroundColor(ext::defaultColor());
    root->imageView = ui::ImageView::create();
    root->stateImageView = ui::ImageView::create();
    root->stateLabel = ui::Label::create();
    root->stateLabel->setFont(gfx::Font::systemFont(14));
    root->stateLabel->setTextColor(ext::colorWithHEX(kGreyTextColor));
    root->stateLabel->setTextAlignment(ui::TextAlignment::Center);
    root->clickButton = ui::Button::create();
    root->clickButton->setTitleColor(ext::colorWithHEX(kAccentColor), ui::ControlStateNormal);
    root->stateImageView->setHidden(true);
    for (ui::ViewPtr v : std::vector<ui::ViewPtr>{root->imageView, root->stateLabel, root->clickButton,
                                                  root->stateImageView})
        root->addSubview(v);
    // The picture's size comes from its two constraints; layoutSubviews
    // places the rest around it (edge constraints to the root would let the
    // page's layout move the root itself).
    root->imageView->setTranslatesAutoresizingMaskIntoConstraints(false);
    // Both constraints start at zero, so the picture has no size until a known state is set.
    root->imageWidthConstraint = ui::constraints::fixed(root->imageView, A::Width, 0);
    root->imageHightConstraint = ui::constraints::fixed(root->imageView, A::Height, 0);
    ui::LayoutConstraint::activateConstraints({root->imageWidthConstraint, root->imageHightConstraint});
    return {root};
}

// The comma expression registers the builder during static initialization and stores true in the
// flag.
const bool kFileRegistered = (ui::InterfaceFile::registerBuilder(LoadingStateView::kInterfaceFile, buildFile), true);
} // namespace

std::shared_ptr<LoadingStateView> LoadingStateView::create() {
    (void)kFileRegistered;
    return ui::InterfaceFile::loadView<LoadingStateView>(kInterfaceFile);
}

void LoadingStateView::awakeFromNib() {
    ui::View::awakeFromNib();
    std::weak_ptr<LoadingStateView> weak = std::static_pointer_cast<LoadingStateView>(self());
    // The tap closure holds the view weakly and does nothing once the view is gone.
    clickButton->addTarget(self(), "buttonClick", ui::ControlEventTouchUpInside, [weak] {
        if (auto stateView = weak.lock()) stateView->buttonClick();
    });
    const auto& layer = clickButton->layer();
    layer->setBorderColor(ext::colorWithHEX(kAccentColor));
    layer->setBorderWidth(kBorderWidth);
    layer->setCornerRadius(kCornerRadius);
    layer->setMasksToBounds(true);
}

void LoadingStateView::layoutSubviews() {
    ui::View::layoutSubviews();
    const ui::Rect b = bounds();
    const double w = imageWidthConstraint->constant(), h = imageHightConstraint->constant();
    // For example, at height 600 with the network-error picture (90 high): top is 300 - 40 - 45 =
    // 215, and the label and button start at 215 + 90 + 15 = 320.
    const double top = b.height() / 2 - kPictureLift - h / 2;
    imageView->setFrame(ui::Rect((b.width() - w) / 2, top, w, h));
    const double below = top + h + kTextGap;
    // The label and button share one top. The network-error state has empty text and shows the
    // button, while the other listed states hide the button.
    stateLabel->setFrame(ui::Rect(0, below, b.width(), kLabelHeight));
    clickButton->setFrame(ui::Rect((b.width() - kButtonWidth) / 2, below, kButtonWidth, kButtonHeight));
}

void LoadingStateView::setLoadingState(long state) {
    // Setting the current state again does nothing, so a repeat does not reload the picture or
    // text.
    if (state == loadingState_) return;
    loadingState_ = state;
    reloadLoadingState(state);
}

void LoadingStateView::reloadLoadingState(long state) {
    StateLook look{};
    switch (state) {
    case LoadingStateNetworkError: look = {"NetworkError", 117, 90, ""}; break;
    case LoadingStateNoData: look = {"HaveNoneData", 68, 81, "暂无数据"}; break;
    case LoadingStateFundSearchNoData: look = {"fundSearchNoData", 93, 89, "没有找到相关基金"}; break;
    // Any other state clears only the picture; the text, the size constraints and the button keep
    // their earlier values.
    default:
        imageView->setImage(nullptr);
        return;
    }
    imageView->setImage(gfx::Image::named(look.image));
    stateLabel->setText(look.text);
    imageWidthConstraint->setConstant(look.width);
    imageHightConstraint->setConstant(look.height);
    // The button is titled only for the network error and is hidden in the other listed states.
    if (state == LoadingStateNetworkError) clickButton->setTitle("网络错误", ui::ControlStateNormal);
    clickButton->setHidden(state != LoadingStateNetworkError);
}

void LoadingStateView::buttonClick() {
    auto block = touchBlock;  // the retry may replace the callback
    if (block) block();
}
