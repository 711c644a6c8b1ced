/*
 * The home search bar builds itself in code when its interface file is loaded: the registration
 * calls build, which creates the buttons and the field and lays them out. awakeFromNib then rounds
 * the field, applies the white look, and wires the field delegate and the button targets through
 * weak pointers to the view. The three looks all go through applyLook, which resets the icons, the
 * field colour and the placeholder colour. Taps and the start of editing are passed on to the
 * optional blocks.
 */
#include "products/home/QVMHomeSearchView.h"

#include <algorithm>

#include "Tool/Category/UIColor/UIColor+ColorExtension.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/InterfaceFile.h"

namespace {

constexpr double kStatusBar = 20;
constexpr double kButtonSize = 30;
constexpr double kFieldHeight = 30;
constexpr double kMargin = 10;
constexpr double kIconSide = 18;

// The comma expression yields true, so the registration runs as this namespace-scope variable's
// initialiser during static initialisation.
[[maybe_unused]] const bool registered =
    (ui::InterfaceFile::registerView<QVMHomeSearchView>(QVMHomeSearchView::kInterfaceFile,
                                                        [](QVMHomeSearchView& bar) { bar.build(); }),
     true);

} // namespace

void QVMHomeSearchView::build() {
    const double width = gfx::Screen::main()->size().width;
    // The frame takes the full screen width before layout, because layoutSubviews reads the width
    // back from bounds.
    setFrame(ui::Rect(0, 0, width, kHeight));
    scanBtn = ui::Button::create();
    addSubview(scanBtn);
    searchField = ui::TextField::create();
    searchField->setPlaceholder(kPlaceholder);
    searchField->setFont(gfx::Font::systemFont(14));
    searchField->setTextColor(ext::colorWithHEX(0x37434F));
    addSubview(searchField);
    messageBtn = ui::Button::create();
    addSubview(messageBtn);
    messageTopBtn = ui::Button::create();
    addSubview(messageTopBtn);
    // One explicit pass places the subviews before the system's first layout.
    layoutSubviews();
}

void QVMHomeSearchView::layoutSubviews() {
    ui::View::layoutSubviews();
    const double width = bounds().width();
    // The buttons are centred in the area below the 20 pt status bar: 20 + (64 - 20 - 30) / 2 =
    // 27.
    const double y = kStatusBar + (kHeight - kStatusBar - kButtonSize) / 2;
    scanBtn->setFrame(ui::Rect(kMargin, y, kButtonSize, kButtonSize));
    messageBtn->setFrame(ui::Rect(width - kMargin - kButtonSize, y, kButtonSize, kButtonSize));
    // A larger target over the message picture.
    messageTopBtn->setFrame(
        ui::Rect(width - kMargin - kButtonSize - 5, kStatusBar, kButtonSize + 10, kHeight - kStatusBar));
    // fieldLeft = 10 + 30 + 10 = 50, and the field spans width - 100, so it sits centred between
    // the two buttons (275 pt on a 375 pt screen).
    const double fieldLeft = kMargin + kButtonSize + kMargin;
    searchField->setFrame(ui::Rect(fieldLeft, y, width - 2 * fieldLeft, kFieldHeight));
}

void QVMHomeSearchView::awakeFromNib() {
    ui::View::awakeFromNib();
    searchField->layer()->setCornerRadius(5);
    searchField->setClipsToBounds(true);
    changeWhiteStyle();
    auto me = std::static_pointer_cast<QVMHomeSearchView>(self());
    searchField->setDelegate(std::weak_ptr<ui::TextFieldDelegate>(me));
    std::weak_ptr<QVMHomeSearchView> weak = me;
    // messageBtn gets no target; taps on it are handled by messageTopBtn, which lies on top of it.
    scanBtn->addTarget(me, "scanButtonClick", ui::ControlEventTouchUpInside, [weak] {
        if (auto bar = weak.lock()) bar->scanButtonClick();
    });
    messageTopBtn->addTarget(me, "messageButtonClick", ui::ControlEventTouchUpInside, [weak] {
        if (auto bar = weak.lock()) bar->messageButtonClick();
    });
}

void QVMHomeSearchView::applyLook(const char* searchIcon, const ui::Color& fieldColor,
                                  const ui::Color& placeholderColor, const char* scanImage, const char* messageImage) {
    auto icon = ui::ImageView::create(ui::Rect(5, 0, kIconSide, kIconSide));
    icon->setImage(gfx::Image::named(searchIcon));
    icon->setContentMode(ui::ContentMode::Center);
    searchField->setLeftView(icon);
    searchField->setLeftViewMode(ui::TextFieldViewMode::Always);
    searchField->setBackgroundColor(fieldColor);
    // The placeholder set in build is recoloured by rebuilding it as an attributed string over its
    // full range.
    gfx::AttributedString placeholder(searchField->placeholder());
    placeholder.addColor(placeholder.fullRange(), placeholderColor);
    searchField->setAttributedPlaceholder(placeholder);
    scanBtn->setImage(gfx::Image::named(scanImage), ui::ControlStateNormal);
    messageBtn->setImage(gfx::Image::named(messageImage), ui::ControlStateNormal);
}

void QVMHomeSearchView::changeWhiteStyle() {
    setBackgroundColor(ui::Color::clearColor());
    applyLook("searchiconfn", ui::Color::whiteColor().withAlpha(0.7), ui::Color::whiteColor(), "scanfn", "messagefn");
}

void QVMHomeSearchView::changingWhiteStyle(double ratio) {
    // The ratio is clamped to [0, 0.7]: 0.4 gives alpha 0.4, 1 gives 0.7, and a negative ratio
    // gives 0.
    setBackgroundColor(ui::Color::whiteColor().withAlpha(std::clamp(ratio, 0.0, kMaxTranslucentAlpha)));
    applyLook("searchiconfn", ui::Color::whiteColor().withAlpha(0.7), ui::Color::whiteColor(), "scanfn", "messagefn");
}

void QVMHomeSearchView::changeBlackStyle() {
    setBackgroundColor(ui::Color::whiteColor().withAlpha(0.9));
    applyLook("searchiconoverfn", ext::colorWithHEX(0xE2E2E2).withAlpha(0.7), ext::colorWithHEX(0xA5A5A5), "scanoverfn",
              "messageoverfn");
}

void QVMHomeSearchView::scanButtonClick() {
    if (scanClickBlock) scanClickBlock();
}

void QVMHomeSearchView::messageButtonClick() {
    if (messageClickBlock) messageClickBlock();
}

void QVMHomeSearchView::textFieldDidBeginEditing(ui::TextField& field) {
    if (!touchFieldBlock) return;
    // Calling a copy keeps the callable alive even if the block replaces touchFieldBlock while it
    // runs.
    auto block = touchFieldBlock;
    block();
    // An entry point only: the keyboard never stays.
    field.resignFirstResponder();
}
