/*
 * Builds a 2 × 2 grid with frames from fixed sizes and the screen width, adds its separator lines
 * and pins a grey band to the bottom by constraints. setModel writes each holding through the
 * member pointers in kHoldings. kHoldings is read by the same index as the titles, so its order
 * must match financeTitles.
 */
#include "mine/page/QVMMineFinanceCell.h"

#include "mine/assets/QVMAssetModel.h"
#include "mine/page/QVMMineCellButton.h"
#include "mine/page/QVMMineLayout.h"
#include "platform/graphics/Screen.h"

FND_REGISTER_CLASS(QVMMineFinanceCell);

namespace {
constexpr double kButtonHeight = 70;
// Rows start 71 apart while a button is 70 tall, leaving a 1-point gap for the horizontal line.
constexpr double kRowStep = 71;
constexpr double kBandHeight = 10;

// The holding of each grid entry, in grid order.
constexpr QVMAssetModel::Amount QVMAssetModel::*kHoldings[] = {&QVMAssetModel::tpkTotal, &QVMAssetModel::smvTotal,
                                                               &QVMAssetModel::fundTotal, &QVMAssetModel::zndtTotal};
} // namespace

// Titles, icons and kHoldings are linked only by position, so a new entry must be added at the
// same index in all three.
std::vector<std::string> QVMMineFinanceCell::financeTitles() { return {"恒岚计", "周汐计", "基金", "智能投顾"}; }

std::vector<gfx::ImagePtr> QVMMineFinanceCell::financeIcons() {
    std::vector<gfx::ImagePtr> icons;
    for (const char* name : {"Mine_TPK_Icon", "Mine_SMV_Icon", "Mine_JJ_Icon", "Mine_ZNDT_Icon"})
        icons.push_back(gfx::Image::named(name));
    return icons;
}

std::shared_ptr<QVMMineFinanceCell> QVMMineFinanceCell::create(const std::string& reuseIdentifier) {
    auto cell = std::make_shared<QVMMineFinanceCell>();
    cell->setReuseIdentifier(reuseIdentifier);
    cell->build();
    return cell;
}

void QVMMineFinanceCell::build() {
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    const double width = gfx::Screen::main()->size().width;
    // One point is held back between the columns for the vertical line. At a width of 375 each
    // column is 187 wide and the right one starts at 188.
    const double column = (width - 1) / 2;
    const auto titles = financeTitles();
    const auto icons = financeIcons();
    // i % 2 picks the column and i / 2 the row. For example, entry 3 lands at x 188, y 71 on a
    // 375-wide screen.
    for (size_t i = 0; i < titles.size(); ++i)
        addButton(ui::Rect((column + 1) * static_cast<double>(i % 2), kRowStep * static_cast<double>(i / 2), column,
                           kButtonHeight),
                  titles[i], icons[i]);
    // Vertical lines at the column edge, 56 tall and 7 below each row's top, at y 7 and y 78.
    for (int row = 0; row < 2; ++row) addSeparator(ui::Rect(column, kRowStep * row + 7, 1, 56));
    // Horizontal line at y 70, between the rows, inset 15 points on each side.
    addSeparator(ui::Rect(15, kButtonHeight, width - 30, 1));

    using namespace mine_layout;
    // A 10-point band pinned to the content's bottom. 71 + 70 + 10 gives the 151-point cell
    // height.
    lineView_ = constrained(addSeparator({}));
    const ui::ViewPtr& content = contentView();
    ui::LayoutConstraint::activateConstraints({
        equal(lineView_, A::Left, content),
        equal(lineView_, A::Right, content),
        equal(lineView_, A::Bottom, content),
        fixed(lineView_, A::Height, kBandHeight),
    });
}

void QVMMineFinanceCell::setModel(const std::shared_ptr<QVMAssetModel>& model) {
    // Entries missing from the row are skipped. The model may be null and goes to moneyText as a
    // raw pointer together with the field to read.
    for (size_t i = 0; i < std::size(kHoldings); ++i)
        if (auto button = buttonWithIndex(static_cast<long>(i)))
            button->setSubTitle(QVMAssetModel::moneyText(model.get(), kHoldings[i]));
}
