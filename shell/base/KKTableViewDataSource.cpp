/*
 * Serves a table from shared sections of BaseViewModel rows. Each row's cell class is dequeued by
 * class name and given the row, its screen class and that class's stored action, and a tap runs
 * the class's tapBlock with the row. A row's height comes from the row, 60 when the row is
 * missing. Sections after the first are set apart by a spacer sectionHeaderHeight high, while the
 * first header and every footer get 0.01.
 */
#include "shell/base/KKTableViewDataSource.h"

#include "Tool/Category/UIColor/UIColor+ColorExtension.h"
#include "platform/foundation/Log.h"
#include "platform/graphics/Screen.h"
#include "shell/base/KKTableViewBaseCell.h"
#include "shell/base/QVMBaseCell.h"

namespace {
// Keeps the grouped table from adding its default spacing.
constexpr float kNoSpacing = 0.01f;
constexpr uint32_t kSpacerColor = 0xF2F2F2;
} // namespace

void KKTableViewDataSource::attachClassTapBlock(const fnd::ClassInfo& cellClass, KKBaseAction::Block block) {
    actionForClass(cellClass)->tapBlock = std::move(block);
}

void KKTableViewDataSource::attachClassDetailBlock(const fnd::ClassInfo& cellClass, KKBaseAction::Block block) {
    actionForClass(cellClass)->detailBlock = std::move(block);
}

KKBaseActionPtr KKTableViewDataSource::actionForClass(const fnd::ClassInfo& cellClass) {
    // operator[] inserts an empty entry that the next line fills, so each class keeps one shared
    // action and blocks attached later reach cells already holding it.
    auto& action = classAction_[&cellClass];
    if (!action) action = std::make_shared<KKBaseAction>();
    return action;
}

bool KKTableViewDataSource::hasActionForClass(const fnd::ClassInfo& cellClass) const {
    // Counts without inserting, so asking for every row creates no action.
    return classAction_.count(&cellClass) > 0;
}

BaseViewModelPtr KKTableViewDataSource::itemForRowAtIndexPath(ui::TableView& /*table*/,
                                                              const ui::IndexPath& indexPath) const {
    // Negative indices are refused before the size_t casts below, where -1 would become a huge
    // index.
    if (!hasSections() || indexPath.section < 0 || indexPath.row < 0) return nullptr;
    const auto section = static_cast<size_t>(indexPath.section);
    if (section >= rows_->size()) return nullptr;
    const auto& items = (*rows_)[section];
    if (items.empty()) return nullptr;
    const auto row = static_cast<size_t>(indexPath.row);
    if (row < items.size()) {
        DLOG("section:%ld  row:%ld", static_cast<long>(indexPath.section), static_cast<long>(indexPath.row));
        return items[row];
    }
    // For example, asking for row 5 of a 3-row section returns row 2's descriptor.
    return items.back();
}

int KKTableViewDataSource::numberOfSections(ui::TableView&) {
    return hasSections() ? static_cast<int>(rows_->size()) : 1;
}

int KKTableViewDataSource::numberOfRowsInSection(ui::TableView&, int section) {
    if (!hasSections() || section < 0 || static_cast<size_t>(section) >= rows_->size()) return 0;
    return static_cast<int>((*rows_)[static_cast<size_t>(section)].size());
}

std::shared_ptr<ui::TableViewCell> KKTableViewDataSource::cellForRowAtIndexPath(ui::TableView& table,
                                                                                const ui::IndexPath& indexPath) {
    auto item = itemForRowAtIndexPath(table, indexPath);
    if (!item || !item->cellClass) return nullptr;
    // The class name is the reuse identifier, so the class must be registered with the table
    // first.
    auto cell = QVMBaseCell::dequeueCell(*item->cellClass, indexPath, table);
    if (auto kkCell = std::dynamic_pointer_cast<KKTableViewBaseCell>(cell)) {
        kkCell->indexPath = indexPath;
        kkCell->source = item;
        kkCell->target = item->vcClass;
        kkCell->updateCellWithSource(item->baseModel);
        // A reused cell must not keep the action of another class.
        kkCell->action = hasActionForClass(*item->cellClass) ? classAction_[item->cellClass] : nullptr;
    }
    return cell;
}

std::optional<double> KKTableViewDataSource::heightForRowAtIndexPath(ui::TableView& table,
                                                                    const ui::IndexPath& indexPath) {
    auto item = itemForRowAtIndexPath(table, indexPath);
    return item ? item->heightForSource() : kMissingRowHeight;
}

bool KKTableViewDataSource::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) {
    auto item = itemForRowAtIndexPath(table, indexPath);
    // Every path returns true. When no block was attached, the actionForClass call below stores an
    // empty action for the class, which its cells then receive.
    if (!item || !item->cellClass) return true;
    // A copy: the callback may replace the action's callbacks while it runs.
    auto tap = actionForClass(*item->cellClass)->tapBlock;
    if (tap) tap(item, {}, indexPath);
    return true;
}

std::optional<double> KKTableViewDataSource::heightForHeaderInSection(ui::TableView&, int section) {
    // The first section starts flush; later sections take sectionHeaderHeight, 10 by default,
    // which is also the height of the spacer view below.
    return section == 0 ? static_cast<double>(kNoSpacing) : sectionHeaderHeight_;
}

std::optional<double> KKTableViewDataSource::heightForFooterInSection(ui::TableView&, int) {
    return static_cast<double>(kNoSpacing);
}

std::optional<ui::ViewPtr> KKTableViewDataSource::viewForHeaderInSection(ui::TableView&, int section) {
    // An empty view inside the optional means the source answers with no view, unlike nullopt.
    if (section == 0) return ui::ViewPtr();
    auto spacer = ui::View::create(ui::Rect(0, 0, gfx::Screen::main()->size().width, sectionHeaderHeight_));
    spacer->setBackgroundColor(ext::colorWithHEX(kSpacerColor));
    return spacer;
}

std::optional<ui::ViewPtr> KKTableViewDataSource::viewForFooterInSection(ui::TableView&, int) {
    return ui::ViewPtr();
}
