/*
 * Builds a fund tile's three centred labels through a builder registered under the tile's
 * interface file name, wires a tap to touchAction, and fills the labels from a fund model. The
 * builder hands its labels to the owner as outlets only when that owner is a HomeFundPartView.
 * configWithModel then writes into those outlets.
 */
#include "products/home/HomeFundPartView.h"

#include <cstdio>

#include "Tool/Category/UIColor/UIColor+ColorExtension.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/InterfaceFile.h"
#include "platform/ui/Label.h"
#include "products/home/QVMFundModel.h"
#include "products/home/QVMHomeInterface.h"

namespace {

std::vector<ui::ViewPtr> buildTile(const std::shared_ptr<void>& owner) {
    // owner arrives untyped; an owner that is not a tile still gets the labels built, but no
    // outlets are set.
    auto tile = std::dynamic_pointer_cast<HomeFundPartView>(std::static_pointer_cast<ui::View>(owner));
    auto content = ui::View::create(ui::Rect(0, 0, 180, 100));
    auto top = home::makeLabel(ui::Rect(0, 14, 180, 18), 14, 0x37434F, ui::TextAlignment::Center);
    auto mid = home::makeLabel(ui::Rect(0, 38, 180, 28), 20, home::kRiseColor, ui::TextAlignment::Center);
    auto bottom = home::makeLabel(ui::Rect(0, 70, 180, 16), 12, 0xA5A5A5, ui::TextAlignment::Center);
    for (const auto& v : {top, mid, bottom}) content->addSubview(v);
    if (tile) {
        tile->topLabel = top;
        tile->midLabel = mid;
        tile->bottomLabel = bottom;
    }
    return {content};
}

[[maybe_unused]] const bool registered =
    (ui::InterfaceFile::registerBuilder(HomeFundPartView::kInterfaceFile, buildTile), true);

} // namespace

std::shared_ptr<HomeFundPartView> HomeFundPartView::initWithCoder(const ui::Rect& frame) {
    auto tile = std::make_shared<HomeFundPartView>(frame);
    tile->loadNib();
    return tile;
}

void HomeFundPartView::loadNib() {
    home::loadPinnedInterface(self(), kInterfaceFile);
}

void HomeFundPartView::awakeFromNib() {
    ui::View::awakeFromNib();
    // The flag stops a second awakeFromNib from adding another recognizer, which would run
    // touchAction twice per tap.
    if (tapAdded_) return;
    tapAdded_ = true;
    std::weak_ptr<HomeFundPartView> weak = std::static_pointer_cast<HomeFundPartView>(self());
    // The closure holds the tile weakly, so it does not own the tile, and a tap after the tile is
    // gone does nothing.
    addGestureRecognizer(ui::TapGestureRecognizer::create([weak](ui::GestureRecognizer&) {
        if (auto tile = weak.lock()) tile->tapClick();
    }));
}

void HomeFundPartView::configWithModel(const std::shared_ptr<QVMFundModel>& fund) {
    if (!fund) return;
    topLabel->setText(fund->fundName);
    char rate[64];
    // E.g. 3.5 becomes "3.50%" and -1.2 becomes "-1.20%".
    std::snprintf(rate, sizeof rate, "%.2f%%", fund->thisyearrate);
    midLabel->setAttributedText(changePercentStyle(rate));
    // The one-year return decides the colour, not the one shown.
    if (fund->yearrate1 < 0) midLabel->setTextColor(ext::colorWithHEX(home::kFallColor));
    bottomLabel->setText("今年以来涨幅");
    setNeedsLayout();
    layoutIfNeeded();
}

void HomeFundPartView::tapClick() {
    if (touchAction) touchAction();
}
