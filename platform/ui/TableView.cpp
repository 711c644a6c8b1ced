/*
 * Implements TableView's layout, cell reuse and selection. reloadData asks the data source and
 * delegate for counts, titles and heights and stores each section's offsets in sections_. Every
 * rect, hit-test and scroll query reads those offsets. tile keeps cells only for rows that cross
 * the bounds: it reuses cells already shown, returns the rest to pool_ by reuse identifier and
 * asks the data source for new ones. placeSupplementary does the same for section header and
 * footer views. The first layoutSubviews triggers the first reload, and later bounds changes and
 * layouts re-tile. The selection is one optional index path, mirrored onto whichever cell shows
 * it.
 */
#include "platform/ui/TableView.h"

#include <algorithm>

#include "platform/foundation/Log.h"
#include "platform/ui/InterfaceFile.h"
#include "platform/ui/VisibleItems.h"

namespace ui {

std::shared_ptr<TableView> TableView::create(const Rect& frame, TableViewStyle style) {
    return std::make_shared<TableView>(frame, style);
}

// Grouped tables default to 18-point section headers and footers. Plain tables default to 28-point
// headers and no footer.
TableView::TableView(const Rect& frame, TableViewStyle style)
    : ScrollView(frame),
      style_(style),
      headerHeight_(style == TableViewStyle::Grouped ? 18 : 28),
      footerHeight_(style == TableViewStyle::Grouped ? 18 : 0) {
    setAlwaysBounceVertical(true);
    // Grouped style gets a light grey background, plain a white one.
    setBackgroundColor(style == TableViewStyle::Grouped ? Color::fromHex(0xEFEFF4) : Color::whiteColor());
}

void TableView::setDelegate(std::weak_ptr<TableViewDelegate> d) {
    // The same object is stored for both roles, so scroll callbacks and table callbacks reach one
    // delegate.
    ScrollView::setDelegate(d);
    delegate_ = std::move(d);
}

void TableView::setSeparatorStyle(TableViewCellSeparatorStyle s) {
    separatorStyle_ = s;
    restyleVisible();
}

void TableView::setSeparatorColor(const Color& c) {
    separatorColor_ = c;
    restyleVisible();
}

void TableView::setSeparatorInset(const EdgeInsets& i) {
    separatorInset_ = i;
    restyleVisible();
}

void TableView::restyleVisible() {
    // Only cells on screen are restyled here; cells created later get the current style through
    // configure.
    for (auto& [ip, cell] : visible_) configure(cell, ip);
}

void TableView::setTableHeaderView(ViewPtr v) {
    if (tableHeader_) tableHeader_->removeFromSuperview();
    tableHeader_ = std::move(v);
    // The height is read only now, so a later change to the view's frame height moves no rows
    // until the view is set again.
    tableHeaderHeight_ = tableHeader_ ? tableHeader_->frame().height() : 0;
    if (tableHeader_) addSubview(tableHeader_);
    // After the first load, a full reload shifts every section by the new height. Before it, the
    // view is only placed.
    if (loaded_) reloadData();
    else layoutTableViews();
}

void TableView::setTableFooterView(ViewPtr v) {
    if (tableFooter_) tableFooter_->removeFromSuperview();
    tableFooter_ = std::move(v);
    tableFooterHeight_ = tableFooter_ ? tableFooter_->frame().height() : 0;
    if (tableFooter_) addSubview(tableFooter_);
    if (loaded_) reloadData();
    else layoutTableViews();
}

void TableView::layoutTableViews() {
    double w = bounds().width();
    // Only place and widen them: their height is the app's.
    if (tableHeader_) tableHeader_->setFrame(Rect(0, 0, w, tableHeader_->frame().height()));
    if (tableFooter_) {
        // The footer sits right below the last section, or right below the header view when there
        // are no sections.
        double y = sections_.empty() ? tableHeaderHeight_ : sections_.back().bottom;
        tableFooter_->setFrame(Rect(0, y, w, tableFooter_->frame().height()));
    }
}

// --- reuse

void TableView::registerClass(const fnd::ClassInfo& cellClass, const std::string& identifier) {
    // A later registration under the same identifier replaces an earlier one, whether class or
    // interface file.
    registrations_[identifier] = Registration{&cellClass, {}};
}

void TableView::registerNib(const std::string& interfaceFile, const std::string& identifier) {
    registrations_[identifier] = Registration{nullptr, interfaceFile};
}

std::shared_ptr<TableViewCell> TableView::dequeueReusableCellWithIdentifier(const std::string& identifier) {
    // The pool is last in, first out: the cell enqueued most recently is handed out first, after
    // prepareForReuse.
    if (auto it = pool_.find(identifier); it != pool_.end() && !it->second.empty()) {
        auto cell = it->second.back();
        it->second.pop_back();
        cell->prepareForReuse();
        return cell;
    }
    auto reg = registrations_.find(identifier);
    if (reg == registrations_.end()) return nullptr;
    std::shared_ptr<TableViewCell> cell;
    if (reg->second.cellClass)
        cell = reg->second.cellClass->create<TableViewCell>();
    else
        cell = InterfaceFile::loadView<TableViewCell>(reg->second.interfaceFile);
    // The identifier lets enqueue pool the cell later.
    if (cell) cell->setReuseIdentifier(identifier);
    return cell;
}

std::shared_ptr<TableViewCell> TableView::dequeueReusableCellWithIdentifier(const std::string& identifier,
                                                                           const IndexPath& ip) {
    if (auto cell = dequeueReusableCellWithIdentifier(identifier)) return cell;
    fnd::logf("unable to dequeue a cell with identifier %s for %s: nothing registered", identifier.c_str(),
              ip.description().c_str());
    // With nothing registered, the call still returns a plain cell carrying the identifier, so it
    // can be pooled too.
    return std::make_shared<TableViewCell>(TableViewCellStyle::Default, identifier);
}

void TableView::enqueue(const std::shared_ptr<TableViewCell>& cell) {
    cell->removeFromSuperview();
    // Highlight is cleared so a reused cell does not come back lit. A cell with an empty
    // identifier is only removed from the view and never reused.
    cell->setHighlighted(false, false);
    if (!cell->reuseIdentifier().empty()) pool_[cell->reuseIdentifier()].push_back(cell);
}

// --- data and geometry

int TableView::numberOfRowsInSection(int section) const {
    // Out-of-range sections give 0 rows, which the row-rect and selection checks rely on.
    if (section < 0 || section >= numberOfSections()) return 0;
    return static_cast<int>(sections_[static_cast<size_t>(section)].rowTop.size());
}

double TableView::defaultHeaderHeight(const Section& s, bool header) const {
    const auto& title = header ? s.headerTitle : s.footerTitle;
    double h = header ? headerHeight_ : footerHeight_;
    // Grouped style always reserves the default height; plain style reserves it only for a section
    // with a title. Example in plain style: a header takes 28 with a title and 0 without, and a
    // footer takes 0 either way.
    if (style_ == TableViewStyle::Grouped) return h;
    return title ? h : 0;
}

void TableView::rebuildGeometry() {
    auto ds = dataSource();
    auto dg = delegate();
    sections_.clear();
    int n = ds ? std::max(0, ds->numberOfSections(*this)) : 0;
    // y runs from below the table header view through each section's header, rows and footer.
    // Negative counts and heights clamp to 0. Example: a 100-high header view and one section with
    // a 28 header, rows of 44 and 60 and no footer give top 100, rows at 128 and 172, and bottom
    // 232.
    double y = tableHeaderHeight_;
    for (int s = 0; s < n; ++s) {
        Section sec;
        sec.top = y;
        sec.headerTitle = ds->titleForHeaderInSection(*this, s);
        sec.footerTitle = ds->titleForFooterInSection(*this, s);
        auto hh = dg ? dg->heightForHeaderInSection(*this, s) : std::nullopt;
        sec.headerHeight = std::max(0.0, hh ? *hh : defaultHeaderHeight(sec, true));
        y += sec.headerHeight;
        int rows = std::max(0, ds->numberOfRowsInSection(*this, s));
        sec.rowTop.reserve(static_cast<size_t>(rows));
        sec.rowHeight.reserve(static_cast<size_t>(rows));
        for (int r = 0; r < rows; ++r) {
            auto h = dg ? dg->heightForRowAtIndexPath(*this, {s, r}) : std::nullopt;
            double rh = std::max(0.0, h ? *h : rowHeight_);
            sec.rowTop.push_back(y);
            sec.rowHeight.push_back(rh);
            y += rh;
        }
        auto fh = dg ? dg->heightForFooterInSection(*this, s) : std::nullopt;
        sec.footerHeight = std::max(0.0, fh ? *fh : defaultHeaderHeight(sec, false));
        y += sec.footerHeight;
        sec.bottom = y;
        sections_.push_back(std::move(sec));
    }
    // Content height adds the footer view's height to the last section's bottom; the width follows
    // the bounds.
    setContentSize({bounds().width(), y + tableFooterHeight_});
    layoutTableViews();
}

void TableView::reloadData() {
    // keep holds the table alive while data source and delegate callbacks run.
    auto keep = self();
    for (auto& [ip, cell] : visible_) enqueue(cell);
    visible_.clear();
    for (auto& [s, v] : headers_) v->removeFromSuperview();
    for (auto& [s, v] : footers_) v->removeFromSuperview();
    headers_.clear();
    footers_.clear();
    loaded_ = true;
    rebuildGeometry();
    // The selection survives a reload only when its row still exists.
    if (selected_ && (selected_->section >= numberOfSections() ||
                      selected_->row >= numberOfRowsInSection(selected_->section)))
        selected_.reset();
    tile();
}

// These four ignore their arguments and animation and reload the whole table.
void TableView::reloadSections(const std::vector<int>&, TableViewRowAnimation) { reloadData(); }
void TableView::reloadRowsAtIndexPaths(const std::vector<IndexPath>&, TableViewRowAnimation) { reloadData(); }
void TableView::insertRowsAtIndexPaths(const std::vector<IndexPath>&, TableViewRowAnimation) { reloadData(); }
void TableView::deleteRowsAtIndexPaths(const std::vector<IndexPath>&, TableViewRowAnimation) { reloadData(); }

Rect TableView::rectForSection(int section) const {
    if (section < 0 || section >= numberOfSections()) return {};
    auto& s = sections_[static_cast<size_t>(section)];
    // Section, header, footer and row rects span the full bounds width and use content
    // coordinates; a bad section or row gives an empty Rect.
    return Rect(0, s.top, bounds().width(), s.bottom - s.top);
}

Rect TableView::rectForHeaderInSection(int section) const {
    if (section < 0 || section >= numberOfSections()) return {};
    auto& s = sections_[static_cast<size_t>(section)];
    return Rect(0, s.top, bounds().width(), s.headerHeight);
}

Rect TableView::rectForFooterInSection(int section) const {
    if (section < 0 || section >= numberOfSections()) return {};
    auto& s = sections_[static_cast<size_t>(section)];
    return Rect(0, s.bottom - s.footerHeight, bounds().width(), s.footerHeight);
}

Rect TableView::rectForRowAtIndexPath(const IndexPath& ip) const {
    // An invalid section reports 0 rows, so this check also rejects it before sections_ is
    // indexed.
    if (ip.row < 0 || ip.row >= numberOfRowsInSection(ip.section)) return {};
    auto& s = sections_[static_cast<size_t>(ip.section)];
    auto r = static_cast<size_t>(ip.row);
    return Rect(0, s.rowTop[r], bounds().width(), s.rowHeight[r]);
}

std::optional<IndexPath> TableView::indexPathForRowAtPoint(Point p) const {
    for (int s = 0; s < numberOfSections(); ++s) {
        auto& sec = sections_[static_cast<size_t>(s)];
        // A linear scan. Points in a header or footer area, past the end or on a zero-height row
        // give nullopt.
        if (p.y < sec.top || p.y >= sec.bottom) continue;
        for (size_t r = 0; r < sec.rowTop.size(); ++r)
            if (p.y >= sec.rowTop[r] && p.y < sec.rowTop[r] + sec.rowHeight[r]) return IndexPath{s, static_cast<int>(r)};
    }
    return std::nullopt;
}

void TableView::scrollToRowAtIndexPath(const IndexPath& ip, TableViewScrollPosition position, bool animated) {
    Rect r = rectForRowAtIndexPath(ip);
    double h = bounds().height(), y = contentOffset().y;
    switch (position) {
    case TableViewScrollPosition::Top: y = r.y(); break;
    case TableViewScrollPosition::Middle: y = r.midY() - h / 2; break;
    case TableViewScrollPosition::Bottom: y = r.maxY() - h; break;
    // None scrolls only when the row sticks out, and then by the least amount. Example: height
    // 400, offset 0, row at 420 with height 44 gives y = 464 - 400 = 64.
    case TableViewScrollPosition::None:
        if (r.y() < y) y = r.y();
        else if (r.maxY() > y + h) y = r.maxY() - h;
        break;
    }
    // x is kept, and the new offset goes through clamp before it is applied.
    setContentOffset(clamp({contentOffset().x, y}), animated);
}

// --- visible cells

void TableView::boundsDidChange() {
    if (loaded_) tile();
}

void TableView::layoutSubviews() {
    ScrollView::layoutSubviews();
    // The first layout loads the data; reloadData already tiles, so this returns at once.
    if (!loaded_) {
        reloadData();
        return;
    }
    // The table's header and footer views take its width, also when they
    // were set before the table had its size.
    layoutTableViews();
    tile();
}

void TableView::configure(const std::shared_ptr<TableViewCell>& cell, const IndexPath& ip) {
    // The frame is set before the separator and layout so the cell lays out at its row size.
    cell->setFrame(rectForRowAtIndexPath(ip));
    cell->applySeparator(separatorStyle_ == TableViewCellSeparatorStyle::SingleLine, separatorColor_, separatorInset_);
    cell->setNeedsLayout();
    cell->layoutIfNeeded();
}

void TableView::tile() {
    // A nested call returns at once, so callbacks made during a pass cannot start a second pass.
    if (tiling_) return;
    tiling_ = true;
    auto keep = self();
    Rect vis = bounds();
    std::vector<IndexPath> wanted;
    for (int s = 0; s < numberOfSections(); ++s) {
        auto& sec = sections_[static_cast<size_t>(s)];
        if (sec.bottom < vis.minY() || sec.top >= vis.maxY()) continue;
        auto n = sec.rowTop.size();
        size_t lo = 0, hi = n;
        // rowTop ascends, so a binary search finds the first row whose bottom is below the top
        // edge. Example: 44-point rows from 0 with minY 100 give lo = 2. A row of nonzero height
        // ending exactly at minY is skipped, but a zero-height row there is kept.
        while (lo < hi) {  // first row that ends inside or below the top edge
            size_t mid = (lo + hi) / 2;
            if (sec.rowTop[mid] + sec.rowHeight[mid] < vis.minY() ||
                (sec.rowHeight[mid] > 0 && sec.rowTop[mid] + sec.rowHeight[mid] == vis.minY()))
                lo = mid + 1;
            else
                hi = mid;
        }
        // Rows are collected until one starts at or below the bottom edge.
        for (size_t r = lo; r < n && sec.rowTop[r] < vis.maxY(); ++r) wanted.push_back({s, static_cast<int>(r)});
    }
    std::map<IndexPath, std::shared_ptr<TableViewCell>> next;
    for (auto& [ip, cell] : visible_) {
        // wanted is built in section-then-row order, which binary_search relies on.
        if (std::binary_search(wanted.begin(), wanted.end(), ip))
            next[ip] = cell;
        else
            enqueue(cell);
    }
    visible_ = next;
    auto ds = dataSource();
    auto dg = delegate();
    bool added = false;
    for (auto& ip : wanted) {
        auto it = visible_.find(ip);
        if (it != visible_.end()) {
            // A kept cell is reconfigured only when its row rect changed, for example after a
            // width change.
            if (it->second->frame() != rectForRowAtIndexPath(ip)) configure(it->second, ip);
            continue;
        }
        std::shared_ptr<TableViewCell> cell = ds ? ds->cellForRowAtIndexPath(*this, ip) : nullptr;
        // A data source that returns null gets a plain cell, so the row still has a view.
        if (!cell) {
            fnd::logf("table view data source returned no cell for %s", ip.description().c_str());
            cell = std::make_shared<TableViewCell>();
        }
        cell->setTableView(std::static_pointer_cast<TableView>(self()));
        // A new or reused cell takes its selection state from selected_, not from whatever it
        // showed before.
        cell->setSelected(selected_ == ip, false);
        configure(cell, ip);
        // New cells go to the back of the subviews, below section views.
        insertSubview(cell, 0);
        visible_[ip] = cell;
        added = true;
        if (dg) dg->willDisplayCell(*this, *cell, ip);
    }
    if (added) visible::orderBehind(visible_, *this);
    placeSupplementary(headers_, true, vis);
    placeSupplementary(footers_, false, vis);
    tiling_ = false;
}

void TableView::placeSupplementary(std::map<int, ViewPtr>& shown, bool header, const Rect& vis) {
    auto dg = delegate();
    std::map<int, ViewPtr> next;
    for (int s = 0; s < numberOfSections(); ++s) {
        Rect r = header ? rectForHeaderInSection(s) : rectForFooterInSection(s);
        // Zero-height areas and those fully outside the bounds get no view; an area just touching
        // an edge counts as outside.
        if (r.height() <= 0 || r.maxY() <= vis.minY() || r.y() >= vis.maxY()) continue;
        if (auto it = shown.find(s); it != shown.end()) {
            it->second->setFrame(r);
            next[s] = it->second;
            continue;
        }
        ViewPtr v = dg ? (header ? dg->viewForHeaderInSection(*this, s) : dg->viewForFooterInSection(*this, s)) : nullptr;
        auto& sec = sections_[static_cast<size_t>(s)];
        const auto& title = header ? sec.headerTitle : sec.footerTitle;
        // A delegate view wins; otherwise a title yields a holder with a 14-point label inset 15
        // points on each side.
        if (!v && title) {
            auto holder = View::create(r);
            auto label = Label::create(Rect(15, 0, std::max(0.0, r.width() - 30), r.height()));
            label->setText(*title);
            label->setFont(gfx::Font::systemFont(14));
            label->setTextColor(Color::fromHex(0x6D6D72));
            holder->addSubview(label);
            v = holder;
        }
        if (!v) continue;
        v->setFrame(r);
        addSubview(v);
        next[s] = v;
    }
    for (auto& [s, v] : shown)
        if (!next.count(s) || next[s] != v) v->removeFromSuperview();
    shown = std::move(next);
}

std::shared_ptr<TableViewCell> TableView::cellForRowAtIndexPath(const IndexPath& ip) const {
    return visible::find(visible_, ip);
}

std::vector<std::shared_ptr<TableViewCell>> TableView::visibleCells() const { return visible::views(visible_); }

std::vector<IndexPath> TableView::indexPathsForVisibleRows() const { return visible::keys(visible_); }

std::optional<IndexPath> TableView::indexPathForCell(const TableViewCell& cell) const {
    return visible::keyOf(visible_, &cell);
}

ViewPtr TableView::headerViewForSection(int section) const {
    auto it = headers_.find(section);
    return it == headers_.end() ? nullptr : it->second;
}

ViewPtr TableView::footerViewForSection(int section) const {
    auto it = footers_.find(section);
    return it == footers_.end() ? nullptr : it->second;
}

// --- selection

bool TableView::shouldHighlight(const IndexPath& ip) {
    auto dg = delegate();
    return !dg || dg->shouldHighlightRowAtIndexPath(*this, ip);
}

void TableView::selectRowAtIndexPath(std::optional<IndexPath> ip, bool animated, TableViewScrollPosition position) {
    // The old row is deselected even when ip is nullopt or invalid, so passing nullopt clears the
    // selection.
    if (selected_ && selected_ != ip) deselectRowAtIndexPath(*selected_, animated);
    if (!ip || ip->row >= numberOfRowsInSection(ip->section) || ip->row < 0) return;
    selected_ = ip;
    if (auto cell = cellForRowAtIndexPath(*ip)) cell->setSelected(true, animated);
    if (position != TableViewScrollPosition::None) scrollToRowAtIndexPath(*ip, position, animated);
}

void TableView::deselectRowAtIndexPath(const IndexPath& ip, bool animated) {
    if (selected_ == ip) selected_.reset();
    if (auto cell = cellForRowAtIndexPath(ip)) cell->setSelected(false, animated);
}

void TableView::userSelectRow(const IndexPath& ip) {
    if (!allowsSelection_) return;
    auto keep = self();
    auto dg = delegate();
    // The delegate may redirect the tap to another row or cancel it with nullopt.
    std::optional<IndexPath> target = dg ? dg->willSelectRowAtIndexPath(*this, ip) : std::optional<IndexPath>(ip);
    if (!target) return;
    // The old row is deselected and reported only when it differs from the target, so a re-tap of
    // the selected row sends didSelect again and no didDeselect.
    if (selected_ && *selected_ != *target) {
        auto old = *selected_;
        deselectRowAtIndexPath(old, false);
        if (dg) dg->didDeselectRowAtIndexPath(*this, old);
    }
    selected_ = target;
    if (auto cell = cellForRowAtIndexPath(*target)) cell->setSelected(true, false);
    if (dg) dg->didSelectRowAtIndexPath(*this, *target);
}

} // namespace ui
