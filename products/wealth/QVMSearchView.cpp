/*
 * Builds the fund search bar in code and wires its cancel button. Registering under kInterfaceFile
 * makes each load of that file run build. build creates the rounded box, the field and the button
 * at a fixed 375-point width, and layoutSubviews lays them out again for the real width.
 * awakeFromNib uses the subviews that build created.
 */
#include "products/wealth/QVMSearchView.h"

#include "Tool/Category/UIColor/UIColor+ColorExtension.h"
#include "platform/ui/Button.h"
#include "platform/ui/InterfaceFile.h"
#include "platform/ui/TextField.h"

namespace {

constexpr double kCancelWidth = 50;
constexpr double kMargin = 10;
constexpr double kBoxHeight = 30;

// The comma expression registers the builder while statics are initialised; the bool only exists
// to run it.
[[maybe_unused]] const bool registered = (ui::InterfaceFile::registerView<QVMSearchView>(
                                              QVMSearchView::kInterfaceFile, [](QVMSearchView& v) { v.build(); }),
                                          true);

} // namespace

void QVMSearchView::build() {
    // Example at 375 wide: the box spans 10 to 315, the field inside it is 289 wide, and the
    // button covers 325 to 375, leaving a 10-point gap.
    setFrame(ui::Rect(0, 0, 375, 44));
    searchView = ui::View::create(ui::Rect(kMargin, 7, 375 - 2 * kMargin - kCancelWidth, kBoxHeight));
    searchView->setBackgroundColor(ui::Color::whiteColor());
    addSubview(searchView);
    searchField = ui::TextField::create(ui::Rect(8, 0, searchView->frame().width() - 16, kBoxHeight));
    searchField->setPlaceholder("输入基金代码或名称");
    searchField->setFont(gfx::Font::systemFont(14));
    searchView->addSubview(searchField);
    cancelButton = ui::Button::create(ui::Rect(375 - kCancelWidth, 7, kCancelWidth, kBoxHeight));
    cancelButton->setTitle(kCancelTitle, ui::ControlStateNormal);
    cancelButton->setTitleColor(ui::Color::whiteColor(), ui::ControlStateNormal);
    cancelButton->titleLabel()->setFont(gfx::Font::systemFont(15));
    addSubview(cancelButton);
}

void QVMSearchView::awakeFromNib() {
    ui::View::awakeFromNib();
    searchField->setUserInteractionEnabled(true);
    searchField->setTintColor(ui::Color::fromHex(0x0000FF));
    searchField->setReturnKeyType(ui::ReturnKeyType::Done);
    searchView->layer()->setCornerRadius(5);
    searchView->setClipsToBounds(true);
    std::weak_ptr<QVMSearchView> weak = std::static_pointer_cast<QVMSearchView>(self());
    // The target holds the view weakly, so the button does not keep its own parent alive.
    cancelButton->addTarget(self(), "cancelClick", ui::ControlEventTouchUpInside, [weak] {
        if (auto v = weak.lock()) v->cancelClick();
    });
}

void QVMSearchView::layoutSubviews() {
    ui::View::layoutSubviews();
    const double width = bounds().width();
    searchView->setFrame(ui::Rect(kMargin, 7, width - 2 * kMargin - kCancelWidth, kBoxHeight));
    searchField->setFrame(ui::Rect(8, 0, searchView->frame().width() - 16, kBoxHeight));
    cancelButton->setFrame(ui::Rect(width - kCancelWidth, 7, kCancelWidth, kBoxHeight));
}

// With no delegate left alive, a tap on cancel does nothing.
void QVMSearchView::cancelClick() {
    if (auto d = searchDelegate.lock()) d->cancelButtonClick();
}
