/*
 * Implements a flow-layout collection view and its cells. reloadData returns visible cells to
 * per-identifier reuse pools, recomputes every item frame in computeLayout, drops a selection that
 * no longer exists, and calls tile. tile, also run on bounds changes and layout, keeps cells whose
 * frames meet the bounds, pools the rest, and asks the data source for missing ones. Selection is
 * one optional index path; a cell highlights on touch and reports a tap through userSelectItem,
 * which consults the delegate.
 */
#include "platform/ui/CollectionView.h"

#include <algorithm>

#include "platform/foundation/Log.h"
#include "platform/ui/InterfaceFile.h"
#include "platform/ui/VisibleItems.h"

namespace ui {

// --- cell

const ViewPtr& CollectionViewCell::contentView() {
    // Made lazily at the cell's size, stretching with it, and inserted at index 0 so other
    // subviews stay above it.
    if (!contentView_) {
        contentView_ = View::create(bounds());
        contentView_->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
        insertSubview(contentView_, 0);
    }
    return contentView_;
}

void CollectionViewCell::layoutSubviews() {
    View::layoutSubviews();
    // Keeps the content view exactly filling the cell after each layout.
    if (contentView_) contentView_->setFrame(bounds());
}

void CollectionViewCell::touchesBegan(const TouchList&, const Event&) { setHighlighted(true); }

void CollectionViewCell::touchesEnded(const TouchList&, const Event&) {
    // Holds the cell alive while selection callbacks run, since they may reload data and pool or
    // remove it.
    auto keep = self();
    // Only a touch that left the cell highlighted selects; a cancel clears the highlight first, so
    // a later end selects nothing.
    bool was = highlighted_;
    setHighlighted(false);
    auto c = collectionView();
    if (!c || !was) return;
    // Nothing is selected when the cell is not among the visible cells.
    if (auto ip = c->indexPathForCell(*this)) c->userSelectItem(*ip);
}

void CollectionViewCell::touchesCancelled(const TouchList&, const Event&) { setHighlighted(false); }

// --- collection view

std::shared_ptr<CollectionView> CollectionView::create(const Rect& frame, const CollectionViewFlowLayout& layout) {
    return std::make_shared<CollectionView>(frame, layout);
}

CollectionView::CollectionView(const Rect& frame, const CollectionViewFlowLayout& layout)
    : ScrollView(frame), layout_(layout) {}

void CollectionView::setLayout(const CollectionViewFlowLayout& layout) {
    layout_ = layout;
    // Before the first load the layout is only stored; the first layoutSubviews loads with it.
    if (loaded_) reloadData();
}

void CollectionView::setDelegate(std::weak_ptr<CollectionViewDelegate> d) {
    ScrollView::setDelegate(d);
    // The delegate is also kept here for layout and selection callbacks.
    delegate_ = std::move(d);
}

void CollectionView::registerClass(const fnd::ClassInfo& cellClass, const std::string& identifier) {
    // A later registration under the same identifier replaces the earlier one, whether class or
    // interface file.
    registrations_[identifier] = {&cellClass, ""};
}

void CollectionView::registerNib(const std::string& interfaceFile, const std::string& identifier) {
    registrations_[identifier] = {nullptr, interfaceFile};
}

std::shared_ptr<CollectionViewCell> CollectionView::dequeueReusableCellWithReuseIdentifier(const std::string& id,
                                                                                          const IndexPath& ip) {
    // Pooled cells are reused last-in first-out and reset with prepareForReuse.
    if (auto it = pool_.find(id); it != pool_.end() && !it->second.empty()) {
        auto cell = it->second.back();
        it->second.pop_back();
        cell->prepareForReuse();
        return cell;
    }
    std::shared_ptr<CollectionViewCell> cell;
    if (auto reg = registrations_.find(id); reg != registrations_.end())
        cell = reg->second.first ? reg->second.first->create<CollectionViewCell>()
                                 : InterfaceFile::loadView<CollectionViewCell>(reg->second.second);
    // With no registration or a failed creation, the problem is logged and a plain cell returned,
    // so callers always get a cell.
    if (!cell) {
        fnd::logf("unable to dequeue a collection cell with identifier %s for %s", id.c_str(), ip.description().c_str());
        cell = std::make_shared<CollectionViewCell>();
    }
    // The identifier is stamped so tile and reloadData can return the cell to the matching pool.
    cell->setReuseIdentifier(id);
    return cell;
}

int CollectionView::numberOfItemsInSection(int section) const {
    if (section < 0 || section >= numberOfSections()) return 0;
    return static_cast<int>(frames_[static_cast<size_t>(section)].size());
}

Rect CollectionView::frameForItemAtIndexPath(const IndexPath& ip) const {
    // Out-of-range paths give an empty Rect; a bad section counts as having 0 items.
    if (ip.row < 0 || ip.row >= numberOfItemsInSection(ip.section)) return {};
    return frames_[static_cast<size_t>(ip.section)][static_cast<size_t>(ip.row)];
}

void CollectionView::computeLayout() {
    auto ds = dataSource();
    auto dg = delegate();
    frames_.clear();
    bool vertical = layout_.scrollDirection == ScrollDirection::Vertical;
    // Work in (main, cross) coordinates: main runs along the lines, cross across them.
    auto mainOf = [&](Size s) { return vertical ? s.width : s.height; };
    auto crossOf = [&](Size s) { return vertical ? s.height : s.width; };
    // Lines fill the extent across the scroll direction: the width when scrolling vertically.
    double extent = vertical ? bounds().width() : bounds().height();
    double pos = 0;  // along the scroll direction
    // With no data source there are no sections, so ds is not used below; negative counts clamp to
    // 0.
    int sections = ds ? std::max(0, ds->numberOfSections(*this)) : 0;
    for (int s = 0; s < sections; ++s) {
        // Delegate answers, when present, override the layout's defaults per section.
        EdgeInsets in = dg ? dg->insetForSectionAtIndex(*this, s).value_or(layout_.sectionInset) : layout_.sectionInset;
        double lineSp = dg ? dg->minimumLineSpacingForSection(*this, s).value_or(layout_.minimumLineSpacing)
                           : layout_.minimumLineSpacing;
        double itemSp = dg ? dg->minimumInteritemSpacingForSection(*this, s).value_or(layout_.minimumInteritemSpacing)
                           : layout_.minimumInteritemSpacing;
        double lead = vertical ? in.left : in.top, trail = vertical ? in.right : in.bottom;
        pos += vertical ? in.top : in.left;
        // avail is the line length left after the side insets; for example, width 320 with insets
        // of 10 and 10 gives 300.
        double avail = std::max(0.0, extent - lead - trail);
        int n = std::max(0, ds->numberOfItemsInSection(*this, s));
        std::vector<Size> sizes;
        for (int i = 0; i < n; ++i)
            sizes.push_back(dg ? dg->sizeForItemAtIndexPath(*this, {s, i}).value_or(layout_.itemSize) : layout_.itemSize);
        std::vector<Rect> frames(static_cast<size_t>(n));
        size_t i = 0;
        while (i < sizes.size()) {
            double used = mainOf(sizes[i]);
            size_t j = i + 1;
            while (j < sizes.size() && used + itemSp + mainOf(sizes[j]) <= avail) used += itemSp + mainOf(sizes[j++]);
            double lineCross = 0, sum = 0;
            for (size_t k = i; k < j; ++k) lineCross = std::max(lineCross, crossOf(sizes[k])), sum += mainOf(sizes[k]);
            size_t count = j - i;
            // Leftover space is spread evenly between the items, so the first and last touch the
            // insets. For example, three 80-wide items in 300 get gaps of 30.
            double gap = count > 1 ? (avail - sum) / static_cast<double>(count - 1) : 0;
            // A lone item on a line is centred instead.
            double at = count > 1 ? lead : lead + (avail - sum) / 2;
            for (size_t k = i; k < j; ++k) {
                double m = mainOf(sizes[k]), c = crossOf(sizes[k]);
                // Items thinner than the line are centred across it.
                double crossAt = pos + (lineCross - c) / 2;
                frames[k] = vertical ? Rect(at, crossAt, m, c) : Rect(crossAt, at, c, m);
                at += m + gap;
            }
            pos += lineCross;
            // Line spacing goes only between lines, not after the last one.
            if (j < sizes.size()) pos += lineSp;
            i = j;
        }
        pos += vertical ? in.bottom : in.right;
        frames_.push_back(std::move(frames));
    }
    // The content spans the full cross extent, and along the scroll direction runs to the
    // accumulated position.
    setContentSize(vertical ? Size{bounds().width(), pos} : Size{pos, bounds().height()});
}

void CollectionView::reloadData() {
    auto keep = self();
    // All visible cells go back to their pools first, so the data source can dequeue them again
    // during tile.
    for (auto& [ip, cell] : visible_) {
        cell->removeFromSuperview();
        pool_[cell->reuseIdentifier()].push_back(cell);
    }
    visible_.clear();
    loaded_ = true;
    computeLayout();
    // A selection whose row vanished is dropped; a vanished section has 0 items, so it is dropped
    // too.
    if (selected_ && selected_->row >= numberOfItemsInSection(selected_->section)) selected_.reset();
    tile();
}

void CollectionView::boundsDidChange() {
    if (loaded_) tile();
}

void CollectionView::layoutSubviews() {
    ScrollView::layoutSubviews();
    if (!loaded_)
        reloadData();
    else
        tile();
}

void CollectionView::tile() {
    // Guards against re-entry, since adding and laying out cells below can trigger bounds or
    // layout callbacks that call tile again.
    if (tiling_) return;
    tiling_ = true;
    auto keep = self();
    Rect vis = bounds();
    std::map<IndexPath, std::shared_ptr<CollectionViewCell>> next;
    std::vector<IndexPath> wanted;
    // Checks every item's frame against the visible bounds on each pass.
    for (int s = 0; s < numberOfSections(); ++s)
        for (int i = 0; i < numberOfItemsInSection(s); ++i)
            if (frameForItemAtIndexPath({s, i}).intersects(vis)) wanted.push_back({s, i});
    for (auto& [ip, cell] : visible_) {
        // Cells still wanted are kept as they are; the rest are removed and pooled.
        if (std::binary_search(wanted.begin(), wanted.end(), ip)) {
            next[ip] = cell;
        } else {
            cell->removeFromSuperview();
            pool_[cell->reuseIdentifier()].push_back(cell);
        }
    }
    auto ds = dataSource();
    bool added = false;
    for (auto& ip : wanted) {
        if (next.count(ip)) continue;
        // Missing cells come from the data source; a null answer gets a plain cell.
        auto cell = ds ? ds->cellForItemAtIndexPath(*this, ip) : nullptr;
        if (!cell) cell = std::make_shared<CollectionViewCell>();
        cell->setCollectionView(std::static_pointer_cast<CollectionView>(self()));
        cell->setFrame(frameForItemAtIndexPath(ip));
        // Each new cell's selected flag follows the current selection.
        cell->setSelected(selected_ == ip);
        addSubview(cell);
        cell->setNeedsLayout();
        // Laid out immediately so its content is ready when shown.
        cell->layoutIfNeeded();
        next[ip] = cell;
        added = true;
    }
    visible_ = std::move(next);
    if (added) visible::orderBehind(visible_, *this);
    tiling_ = false;
}

std::shared_ptr<CollectionViewCell> CollectionView::cellForItemAtIndexPath(const IndexPath& ip) const {
    return visible::find(visible_, ip);
}

std::vector<std::shared_ptr<CollectionViewCell>> CollectionView::visibleCells() const {
    return visible::views(visible_);
}

std::vector<IndexPath> CollectionView::indexPathsForVisibleItems() const { return visible::keys(visible_); }

std::optional<IndexPath> CollectionView::indexPathForCell(const CollectionViewCell& cell) const {
    return visible::keyOf(visible_, &cell);
}

void CollectionView::selectItemAtIndexPath(std::optional<IndexPath> ip) {
    // Any other selection is cleared first, even if ip turns out invalid, so an empty or
    // out-of-range ip just deselects.
    if (selected_ && selected_ != ip) deselectItemAtIndexPath(*selected_);
    if (!ip || ip->row < 0 || ip->row >= numberOfItemsInSection(ip->section)) return;
    selected_ = ip;
    // Only a visible cell is updated; an off-screen one picks up the state when tile makes it.
    if (auto c = cellForItemAtIndexPath(*ip)) c->setSelected(true);
}

void CollectionView::deselectItemAtIndexPath(const IndexPath& ip) {
    if (selected_ == ip) selected_.reset();
    if (auto c = cellForItemAtIndexPath(ip)) c->setSelected(false);
}

void CollectionView::userSelectItem(const IndexPath& ip) {
    auto keep = self();
    auto dg = delegate();
    // A delegate veto leaves the selection unchanged and sends no callbacks.
    if (dg && !dg->shouldSelectItemAtIndexPath(*this, ip)) return;
    // Deselection is reported before the new selection; tapping the selected item again reports
    // only didSelect.
    if (selected_ && *selected_ != ip) {
        auto old = *selected_;
        deselectItemAtIndexPath(old);
        if (dg) dg->didDeselectItemAtIndexPath(*this, old);
    }
    selectItemAtIndexPath(ip);
    if (dg) dg->didSelectItemAtIndexPath(*this, ip);
}

} // namespace ui
