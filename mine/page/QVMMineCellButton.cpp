/*
 * A grid entry built from three views of its own: an icon, a title and a subtitle. Each is made on
 * first use, and each setter stores its value and shows it at once. updateSubviewsFrame replaces
 * the whole constraint set whenever the login state is given, so the entry can switch between its
 * raised and centred layouts any number of times. A new entry is laid out as for a logged-in user
 * until the cell says otherwise.
 */
#include "mine/page/QVMMineCellButton.h"

#include "Tool/Category/UIColor/UIColor+ColorExtension.h"
#include "Tool/Category/UIImage/UIImage+Help.h"
#include "mine/page/QVMMineLayout.h"
#include "platform/graphics/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace {
constexpr uint32_t kTitleColor = 0x37434F;
constexpr uint32_t kSubTitleColor = 0xA5A5A5;
// Grey shown behind the entry while it is pressed.
constexpr uint32_t kTouchColor = 0xEEEEEE;
// The icon sits 7 points from the left edge, and the title and subtitle start 5 points past the
// icon.
constexpr double kIconLeft = 7;
constexpr double kTextGap = 5;
} // namespace

std::shared_ptr<QVMMineCellButton> QVMMineCellButton::create(const ui::Rect& frame) {
    auto button = std::make_shared<QVMMineCellButton>(frame);
    button->build();
    return button;
}

void QVMMineCellButton::build() {
    // A flat-colour image is set only for the highlighted state, so in the normal state the
    // background colour the cell sets shows through.
    setBackgroundImage(ext::imageWithColor(ext::colorWithHEX(kTouchColor)), ui::ControlStateHighlighted);
    addSubview(imageView());
    addSubview(titleLabel());
    addSubview(subTitleLabel());
    // Starts in the logged-in layout, with the subtitle visible.
    updateSubviewsFrame(true);
}

const std::shared_ptr<ui::ImageView>& QVMMineCellButton::imageView() {
    if (!imageView_) {
        imageView_ = ui::ImageView::create();
        // The picture keeps its own size, centred in the square.
        imageView_->setContentMode(ui::ContentMode::Center);
    }
    return imageView_;
}

const std::shared_ptr<ui::Label>& QVMMineCellButton::titleLabel() {
    if (!titleLabel_) {
        titleLabel_ = ui::Label::create();
        titleLabel_->setFont(gfx::Font::systemFont(15));
        titleLabel_->setTextColor(ext::colorWithHEX(kTitleColor));
    }
    return titleLabel_;
}

const std::shared_ptr<ui::Label>& QVMMineCellButton::subTitleLabel() {
    if (!subTitleLabel_) {
        subTitleLabel_ = ui::Label::create();
        subTitleLabel_->setFont(gfx::Font::systemFont(12));
        subTitleLabel_->setTextColor(ext::colorWithHEX(kSubTitleColor));
    }
    return subTitleLabel_;
}

void QVMMineCellButton::setIcon(gfx::ImagePtr icon) {
    icon_ = std::move(icon);
    imageView()->setImage(icon_);
}

void QVMMineCellButton::setTitle(const std::string& title) {
    title_ = title;
    titleLabel()->setText(title_);
}

void QVMMineCellButton::setSubTitle(const std::string& subTitle) {
    subTitle_ = subTitle;
    subTitleLabel()->setText(subTitle_);
}

void QVMMineCellButton::updateSubviewsFrame(bool logined) {
    using namespace mine_layout;
    const auto self = this->self();
    const ui::ViewPtr image = constrained(imageView()), title = constrained(titleLabel()),
                      subTitle = constrained(subTitleLabel());
    // The old set is removed before a new one is built. Otherwise the two vertical positions would
    // conflict.
    ui::LayoutConstraint::deactivateConstraints(constraints_);
    constraints_ = {
        fixed(image, A::Width, kIconSide),
        fixed(image, A::Height, kIconSide),
        equal(image, A::Left, self, kIconLeft),
        equal(image, A::CenterY, self, logined ? -7 : 0),
        equal(title, A::Left, image, A::Right, kTextGap),
        equal(title, A::CenterY, self, logined ? -13 : 0),
    };
    // The subtitle is positioned only when logged in. Logged out, it gets no constraints and is
    // hidden below.
    if (logined) {
        constraints_.push_back(equal(subTitle, A::Left, image, A::Right, kTextGap));
        constraints_.push_back(equal(subTitle, A::CenterY, self, 10));
    }
    subTitle->setHidden(!logined);
    ui::LayoutConstraint::activateConstraints(constraints_);
    setNeedsLayout();
}
