/*
 * Lays out four fund tiles in a two-by-two grid and fills them from a fund array. The tiles are
 * created in loadInterface, awakeFromNib puts them in fill order, and configWithModelArray fills
 * them and forwards each tile's tap as its index through touchView.
 */
#include "products/home/QVMHomeFundCell.h"

#include "platform/graphics/Screen.h"
#include "products/home/HomeFundPartView.h"
#include "shell/widgets/QVMCellInterface.h"

QVM_REGISTER_CELL_FILE(QVMHomeFundCell);

void QVMHomeFundCell::loadInterface() {
    // Each tile is half the screen wide and half the 220-point row tall, 110, so the four tiles
    // cover the row exactly.
    const double half = gfx::Screen::main()->size().width / 2;
    const double tile = kCellHeight / 2;
    oneView = HomeFundPartView::initWithCoder(ui::Rect(0, 0, half, tile));
    twoView = HomeFundPartView::initWithCoder(ui::Rect(half, 0, half, tile));
    threeView = HomeFundPartView::initWithCoder(ui::Rect(0, tile, half, tile));
    fourView = HomeFundPartView::initWithCoder(ui::Rect(half, tile, half, tile));
    for (const auto& v : {oneView, twoView, threeView, fourView}) contentView()->addSubview(v);
}

void QVMHomeFundCell::awakeFromNib() {
    QVMBaseCell::awakeFromNib();
    // The fill order is one, two, three, four, that is row by row, left to right. Until this runs
    // viewArray is empty, and configWithModelArray fills nothing.
    viewArray = {oneView, twoView, threeView, fourView};
}

void QVMHomeFundCell::configWithModelArray(const std::vector<std::shared_ptr<QVMFundModel>>& funds) {
    std::weak_ptr<QVMHomeFundCell> weak = std::static_pointer_cast<QVMHomeFundCell>(self());
    // More funds than tiles: the extra ones are not shown.
    for (size_t i = 0; i < funds.size() && i < viewArray.size(); ++i) {
        viewArray[i]->configWithModel(funds[i]);
        const auto index = static_cast<int32_t>(i);
        // The tile is held by the cell, so the action captures the cell weakly; it holds a copy of
        // the index, so each tile reports its own position.
        viewArray[i]->touchAction = [weak, index] {
            auto cell = weak.lock();
            if (cell && cell->touchView) cell->touchView(index);
        };
    }
    setNeedsLayout();
    // Layout runs right away, so the new texts are laid out before the row is shown.
    layoutIfNeeded();
}
