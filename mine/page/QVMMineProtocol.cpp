/*
 * Serves the mine page's table as both data source and delegate. It picks a cell kind by section,
 * sizes rows from each cell class's fixed height, and builds a white section header with a title
 * and a one-point line. A tap on the wallet row goes to the page. Cells come from the reuse queue
 * when one fits and are filled from the shared asset model. Their buttons are targeted at the page
 * through the weak controller reference, so nothing here keeps the page alive, and a page that is
 * gone leaves the buttons untargeted.
 */
#include "mine/page/QVMMineProtocol.h"

#include "Tool/Category/UIColor/UIColor+ColorExtension.h"
#include "mine/assets/QVMAssetModel.h"
#include "mine/page/QVMMineDiscoverCell.h"
#include "mine/page/QVMMineFinanceCell.h"
#include "mine/page/QVMMineViewController.h"
#include "mine/page/QVMMineWalletCell.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

namespace {

constexpr uint32_t kTitleColor = 0x37434F;
constexpr uint32_t kLineColor = 0xF2F2F2;

// A reused cell of the class, else a new one with the identifier.
template <class Cell>
std::shared_ptr<Cell> reusedOrNew(ui::TableView& table) {
    // The cast yields null for a queued cell of another class, and a new cell is then made under
    // this class's identifier.
    auto cell = std::dynamic_pointer_cast<Cell>(table.dequeueReusableCellWithIdentifier(Cell::kReuseIdentifier));
    return cell ? cell : Cell::create(Cell::kReuseIdentifier);
}

} // namespace

template <class Cell>
std::shared_ptr<ui::TableViewCell> QVMMineProtocol::buttonsCell(ui::TableView& table, SetActions setActions) {
    // The model is set before updatePageSubviews so that the layout pass sees the current
    // holdings. A null model is passed on as it is.
    auto cell = reusedOrNew<Cell>(table);
    cell->setModel(assetModel);
    cell->updatePageSubviews();
    // Calls the page's set-up method through the member pointer, for example setFinanceActions for
    // the finance cell, handing it the cell's buttons.
    if (auto page = controller.lock()) ((*page).*setActions)(cell->buttons());
    return cell;
}

// Indexed by section number. Section 0 has an empty title and no header height.
std::vector<std::string> QVMMineProtocol::sectionTitles() { return {"", "理财", "智·生活"}; }

std::shared_ptr<ui::TableViewCell> QVMMineProtocol::cellForRowAtIndexPath(ui::TableView& table,
                                                                          const ui::IndexPath& ip) {
    // Section 0 and section 1 are matched explicitly; any other section falls through to the
    // discover cell.
    if (ip.section == 0) return walletCellForRowAtIndexPath(table, ip);
    if (ip.section == 1) return financeCellForRowAtIndexPath(table, ip);
    return discoverCellForRowAtIndexPath(table, ip);
}

std::optional<double> QVMMineProtocol::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& ip) {
    switch (ip.section) {
    case 0: return QVMMineWalletCell::cellHeight();
    case 1: return QVMMineFinanceCell::cellHeight();
    case 2: return QVMMineDiscoverCell::cellHeight();
    // A section outside 0–2 gets a zero height.
    default: return 0.0;
    }
}

ui::ViewPtr QVMMineProtocol::viewForHeaderInSection(ui::TableView&, int section) {
    const double width = gfx::Screen::main()->size().width;
    // One point taller than the title band, so the line at y = 40 sits inside the 41-point view.
    auto header = ui::View::create(ui::Rect(0, 0, width, kSectionHeaderHeight + 1));
    header->setBackgroundColor(gfx::Color::whiteColor());
    auto title = ui::Label::create(ui::Rect(15, 0, 100, kSectionHeaderHeight));
    const auto titles = sectionTitles();
    // A section outside the title list leaves the label empty rather than indexing past the end.
    if (section >= 0 && static_cast<size_t>(section) < titles.size()) title->setText(titles[static_cast<size_t>(section)]);
    title->setTextColor(ext::colorWithHEX(kTitleColor));
    title->setFont(gfx::Font::systemFont(15));
    header->addSubview(title);
    auto line = ui::View::create(ui::Rect(0, kSectionHeaderHeight, width, 1));
    line->setBackgroundColor(ext::colorWithHEX(kLineColor));
    header->addSubview(line);
    return header;
}

std::optional<double> QVMMineProtocol::heightForHeaderInSection(ui::TableView&, int section) {
    // Section 0 reports no header height, so the wallet row sits directly under the table header.
    // The other sections report 40.
    return section == 0 ? 0.0 : kSectionHeaderHeight;
}

void QVMMineProtocol::didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& ip) {
    // Only the wallet row acts as a whole; the other rows act through their buttons.
    if (ip.section != 0) return;
    // A page that is gone makes the tap do nothing.
    if (auto page = controller.lock()) page->didPressedFJQAction();
}

std::shared_ptr<ui::TableViewCell> QVMMineProtocol::walletCellForRowAtIndexPath(ui::TableView& table,
                                                                                const ui::IndexPath&) {
    auto cell = reusedOrNew<QVMMineWalletCell>(table);
    // Recharge and withdraw are targeted only while the page lives. Each closure holds the page
    // weakly and checks it again at the tap.
    if (auto page = controller.lock()) {
        std::weak_ptr<QVMMineViewController> weak = page;
        cell->rechargeButton()->addTarget(page, "didPressedRechargeButton:", ui::ControlEventTouchUpInside,
                                          [weak](ui::Control& sender) {
                                              if (auto p = weak.lock()) p->didPressedRechargeButton(sender);
                                          });
        cell->withdrawButton()->addTarget(page, "didPressedWithdrawButton:", ui::ControlEventTouchUpInside,
                                          [weak](ui::Control& sender) {
                                              if (auto p = weak.lock()) p->didPressedWithdrawButton(sender);
                                          });
    }
    // Without a model the cell gets nullopt and chooses its own empty look.
    cell->setSubviewsProperties(assetModel ? assetModel->fjqTotal : std::nullopt);
    return cell;
}

std::shared_ptr<ui::TableViewCell> QVMMineProtocol::financeCellForRowAtIndexPath(ui::TableView& table,
                                                                                 const ui::IndexPath&) {
    return buttonsCell<QVMMineFinanceCell>(table, &QVMMineViewController::setFinanceActions);
}

std::shared_ptr<ui::TableViewCell> QVMMineProtocol::discoverCellForRowAtIndexPath(ui::TableView& table,
                                                                                  const ui::IndexPath&) {
    return buttonsCell<QVMMineDiscoverCell>(table, &QVMMineViewController::setIntelligenceActions);
}
