/*
 * Declares TableView, a scroll view that lays rows out in sections, together with its data source
 * and delegate protocols and its enums. The data source supplies counts, cells and titles. The
 * delegate may override heights and section views and hears selection. Geometry lives in Section
 * records rebuilt on every reload; visible_ maps index paths to shown cells and pool_ keeps cells
 * waiting for reuse under their identifier.
 */
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/ClassInfo.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableViewCell.h"

namespace ui {

class TableView;

class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;
    // Defaults to one section.
    virtual int numberOfSections(TableView&) { return 1; }
    virtual int numberOfRowsInSection(TableView&, int section) = 0;
    virtual std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView&, const IndexPath&) = 0;
    // In plain style a title gives the section its default header height and a label view when the
    // delegate provides none; the footer title works the same way.
    virtual std::optional<std::string> titleForHeaderInSection(TableView&, int) { return std::nullopt; }
    virtual std::optional<std::string> titleForFooterInSection(TableView&, int) { return std::nullopt; }
};

// Every method is optional; nullopt means "not answered": the table then
// uses its own value (rowHeight, sectionHeaderHeight, ...).
class TableViewDelegate : public ScrollViewDelegate {
public:
    virtual std::optional<double> heightForRowAtIndexPath(TableView&, const IndexPath&) { return std::nullopt; }
    virtual std::optional<double> heightForHeaderInSection(TableView&, int) { return std::nullopt; }
    virtual std::optional<double> heightForFooterInSection(TableView&, int) { return std::nullopt; }
    // A returned view takes the place of the title label.
    virtual ViewPtr viewForHeaderInSection(TableView&, int) { return nullptr; }
    virtual ViewPtr viewForFooterInSection(TableView&, int) { return nullptr; }
    virtual bool shouldHighlightRowAtIndexPath(TableView&, const IndexPath&) { return true; }
    // The row to select instead, or nullopt to select none.
    virtual std::optional<IndexPath> willSelectRowAtIndexPath(TableView&, const IndexPath& ip) { return ip; }
    virtual void didSelectRowAtIndexPath(TableView&, const IndexPath&) {}
    virtual void didDeselectRowAtIndexPath(TableView&, const IndexPath&) {}
    // Called once for each cell that a tiling pass newly adds.
    virtual void willDisplayCell(TableView&, TableViewCell&, const IndexPath&) {}
};

enum class TableViewStyle { Plain, Grouped };
enum class TableViewScrollPosition { None, Top, Middle, Bottom };
enum class TableViewCellSeparatorStyle { None, SingleLine };
// Every update method accepts these but reloads the whole table without animation.
enum class TableViewRowAnimation { Fade, Right, Left, Top, Bottom, None, Middle, Automatic };

// Rows in sections. Geometry (heights, content size) is computed on reload;
// only the rows inside the visible part of the content have cells, which are
// reused by identifier as they scroll out of view.
class TableView : public ScrollView {
public:
    // Used for every row whose height the delegate does not answer.
    static constexpr double kDefaultRowHeight = 44;

    static std::shared_ptr<TableView> create(const Rect& frame = {}, TableViewStyle style = TableViewStyle::Plain);
    TableView(const Rect& frame, TableViewStyle style);

    TableViewStyle style() const { return style_; }
    std::shared_ptr<TableViewDataSource> dataSource() const { return dataSource_.lock(); }
    void setDataSource(std::weak_ptr<TableViewDataSource> ds) { dataSource_ = std::move(ds); }
    std::shared_ptr<TableViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<TableViewDelegate> d);

    double rowHeight() const { return rowHeight_; }
    // Sizes are read only by rebuildGeometry, so a change shows after the next reload.
    void setRowHeight(double h) { rowHeight_ = h; }
    double estimatedRowHeight() const { return estimatedRowHeight_; }
    // Stored and returned; the layout code does not read it.
    void setEstimatedRowHeight(double h) { estimatedRowHeight_ = h; }
    double sectionHeaderHeight() const { return headerHeight_; }
    void setSectionHeaderHeight(double h) { headerHeight_ = h; }
    double sectionFooterHeight() const { return footerHeight_; }
    void setSectionFooterHeight(double h) { footerHeight_ = h; }

    TableViewCellSeparatorStyle separatorStyle() const { return separatorStyle_; }
    // The separator setters restyle visible cells at once.
    void setSeparatorStyle(TableViewCellSeparatorStyle s);
    Color separatorColor() const { return separatorColor_; }
    void setSeparatorColor(const Color& c);
    EdgeInsets separatorInset() const { return separatorInset_; }
    void setSeparatorInset(const EdgeInsets& i);

    // Their heights are read when they are set.
    const ViewPtr& tableHeaderView() const { return tableHeader_; }
    void setTableHeaderView(ViewPtr v);
    const ViewPtr& tableFooterView() const { return tableFooter_; }
    void setTableFooterView(ViewPtr v);

    // Reuse.
    void registerClass(const fnd::ClassInfo& cellClass, const std::string& identifier);
    // The interface file's last top-level view must be a cell.
    void registerNib(const std::string& interfaceFile, const std::string& identifier);
    // A reused cell, else a new one when the identifier is registered, else null.
    std::shared_ptr<TableViewCell> dequeueReusableCellWithIdentifier(const std::string& identifier);
    // As above but never null: an unregistered identifier logs and gives a plain cell.
    std::shared_ptr<TableViewCell> dequeueReusableCellWithIdentifier(const std::string& identifier,
                                                                     const IndexPath& indexPath);

    // Data.
    void reloadData();
    // Each of these reloads the whole table.
    void reloadSections(const std::vector<int>& sections, TableViewRowAnimation a = TableViewRowAnimation::None);
    void reloadRowsAtIndexPaths(const std::vector<IndexPath>& rows,
                                TableViewRowAnimation a = TableViewRowAnimation::None);
    void insertRowsAtIndexPaths(const std::vector<IndexPath>& rows,
                                TableViewRowAnimation a = TableViewRowAnimation::None);
    void deleteRowsAtIndexPaths(const std::vector<IndexPath>& rows,
                                TableViewRowAnimation a = TableViewRowAnimation::None);
    void beginUpdates() {}
    // Batched updates reduce to a single full reload when the batch ends.
    void endUpdates() { reloadData(); }
    // Counts come from the last reload, not from the data source.
    int numberOfSections() const { return static_cast<int>(sections_.size()); }
    int numberOfRowsInSection(int section) const;

    // Geometry, in content coordinates.
    Rect rectForSection(int section) const;
    Rect rectForHeaderInSection(int section) const;
    Rect rectForFooterInSection(int section) const;
    Rect rectForRowAtIndexPath(const IndexPath& ip) const;
    std::optional<IndexPath> indexPathForRowAtPoint(Point p) const;
    // Top, Middle and Bottom always move the row to that place; None scrolls only when the row is
    // partly out of view.
    void scrollToRowAtIndexPath(const IndexPath& ip, TableViewScrollPosition position, bool animated);

    // Visible rows only: a row out of view has no cell.
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(const IndexPath& ip) const;
    std::vector<std::shared_ptr<TableViewCell>> visibleCells() const;
    std::vector<IndexPath> indexPathsForVisibleRows() const;
    std::optional<IndexPath> indexPathForCell(const TableViewCell& cell) const;
    ViewPtr headerViewForSection(int section) const;
    ViewPtr footerViewForSection(int section) const;

    // Selection.
    bool allowsSelection() const { return allowsSelection_; }
    void setAllowsSelection(bool on) { allowsSelection_ = on; }
    // May name a row that is off screen and has no cell.
    std::optional<IndexPath> indexPathForSelectedRow() const { return selected_; }
    // Programmatic: the delegate hears nothing.
    void selectRowAtIndexPath(std::optional<IndexPath> ip, bool animated, TableViewScrollPosition position);
    void deselectRowAtIndexPath(const IndexPath& ip, bool animated);
    // A tap on a row: asks will-select, selects, tells did-select.
    void userSelectRow(const IndexPath& ip);
    // Without a delegate every row may highlight.
    bool shouldHighlight(const IndexPath& ip);

    // The first call loads the data; later calls re-place the header and footer views and re-tile.
    void layoutSubviews() override;

protected:
    void boundsDidChange() override;

private:
    // Offsets are in content coordinates: rowTop ascends, bottom is top plus header, rows and
    // footer, and the next section's top equals this bottom.
    struct Section {
        double top = 0, headerHeight = 0, footerHeight = 0, bottom = 0;
        std::vector<double> rowTop, rowHeight;
        std::optional<std::string> headerTitle, footerTitle;
    };
    // A null cellClass means the cell comes from interfaceFile.
    struct Registration {
        const fnd::ClassInfo* cellClass = nullptr;
        std::string interfaceFile;
    };

    void rebuildGeometry();
    void tile();
    void enqueue(const std::shared_ptr<TableViewCell>& cell);
    void configure(const std::shared_ptr<TableViewCell>& cell, const IndexPath& ip);
    void placeSupplementary(std::map<int, ViewPtr>& shown, bool header, const Rect& visible);
    double defaultHeaderHeight(const Section& s, bool header) const;
    void layoutTableViews();
    void restyleVisible();

    TableViewStyle style_;
    std::weak_ptr<TableViewDataSource> dataSource_;
    std::weak_ptr<TableViewDelegate> delegate_;
    double rowHeight_ = kDefaultRowHeight;
    double estimatedRowHeight_ = 0;
    // Set in the constructor from the style.
    double headerHeight_;
    double footerHeight_;
    TableViewCellSeparatorStyle separatorStyle_ = TableViewCellSeparatorStyle::SingleLine;
    Color separatorColor_ = Color::fromHex(0xC8C7CC);
    EdgeInsets separatorInset_{0, 15, 0, 0};
    ViewPtr tableHeader_, tableFooter_;
    double tableHeaderHeight_ = 0, tableFooterHeight_ = 0;  // read when set
    // Keyed by reuse identifier.
    std::map<std::string, Registration> registrations_;
    // Each vector is a stack; dequeue takes from its back.
    std::map<std::string, std::vector<std::shared_ptr<TableViewCell>>> pool_;
    std::vector<Section> sections_;
    // Only rows inside the bounds after the last tiling pass are here.
    std::map<IndexPath, std::shared_ptr<TableViewCell>> visible_;
    // Keyed by section index; sections without a title or delegate view have none.
    std::map<int, ViewPtr> headers_, footers_;
    std::optional<IndexPath> selected_;
    bool allowsSelection_ = true;
    // Set by the first reloadData; until then layoutSubviews loads and tiling waits.
    bool loaded_ = false;
    // True during a tiling pass, to make nested calls return.
    bool tiling_ = false;
};

} // namespace ui
