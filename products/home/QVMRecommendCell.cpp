/*
 * A recommendation row with two QVMGreenHandView cards side by side. Filling the row hands the
 * new-user and seven-day product dictionaries to the cards and gives each card a tap closure that
 * reports its product through callDetail.
 */
#include "products/home/QVMRecommendCell.h"

#include "platform/graphics/Screen.h"
#include "products/home/QVMGreenHandView.h"
#include "products/home/QVMHomeModel.h"
#include "shell/widgets/QVMCellInterface.h"

QVM_REGISTER_CELL_FILE(QVMRecommendCell);

namespace {
constexpr double kMargin = 10;
} // namespace

void QVMRecommendCell::loadInterface() {
    const double width = gfx::Screen::main()->size().width;
    contentView()->setBackgroundColor(ui::Color::fromHex(0xF2F2F2));
    // With 10 pt margins at the left, between the cards and at the right, each card is (width -
    // 30) / 2 wide, for example 172.5 pt on a 375 pt screen.
    const double card = (width - 3 * kMargin) / 2;
    leftView = QVMGreenHandView::initWithCoder(ui::Rect(kMargin, 5, card, kCellHeight - 10));
    rightView = QVMGreenHandView::initWithCoder(ui::Rect(2 * kMargin + card, 5, card, kCellHeight - 10));
    contentView()->addSubview(leftView);
    contentView()->addSubview(rightView);
}

void QVMRecommendCell::awakeFromNib() {
    KKTableViewBaseCell::awakeFromNib();
    setHighlightEnabled(false);
}

void QVMRecommendCell::updateCellWithSource(const std::shared_ptr<BaseModel>&) {
    // The products are read from source->baseModel, not from the argument. Without a source, the
    // cards keep their earlier content and closures.
    if (!source) return;
    auto home = std::dynamic_pointer_cast<QVMHomeModel>(source->baseModel);
    const auto smv = home ? home->smvDic : nullptr;
    const auto query = home ? home->queryDic : nullptr;
    leftView->configWithNewQuery(query);
    rightView->configWithSMVInfo(smv);
    // The products of this fill, read at tap time.
    std::weak_ptr<QVMRecommendCell> weak = std::static_pointer_cast<QVMRecommendCell>(self());
    // The cell is held weakly, so a card's closure does not keep the cell alive. Each fill
    // replaces both closures.
    leftView->newqueryClick = [weak, home] {
        auto cell = weak.lock();
        if (cell) cell->callDetail(home ? home->queryDic : nullptr, kNewQueryTap, std::nullopt);
    };
    rightView->smvClick = [weak, home] {
        auto cell = weak.lock();
        if (cell) cell->callDetail(home ? home->smvDic : nullptr, kSMVTap, std::nullopt);
    };
}
