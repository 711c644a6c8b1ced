/*
 * Declares a scrolling grid whose items come from a data source and are placed by a flow layout,
 * with a delegate that can override per-item sizes and per-section insets and spacings and can vet
 * selection. The view caches one frame per item, grouped by section, keeps the cells currently
 * shown keyed by index path, and pools idle cells by reuse identifier so dequeueing can hand one
 * back. Data source, delegate and each cell's link back to its collection view are weak pointers,
 * so none of them keeps the other alive. At most one item is selected at a time.
 */
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/ClassInfo.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/ScrollView.h"

namespace ui {

class CollectionView;

// An item of a collection: a content view, a reuse identifier, selection.
class CollectionViewCell : public View {
    FND_ROOT_CLASS_NAMED("UICollectionViewCell", CollectionViewCell)

public:
    CollectionViewCell() = default;
    const ViewPtr& contentView();
    const std::string& reuseIdentifier() const { return reuseIdentifier_; }
    void setReuseIdentifier(const std::string& id) { reuseIdentifier_ = id; }
    bool isSelected() const { return selected_; }
    // Overridable; the base only stores the flag, so subclasses that draw a selected look must
    // override it.
    virtual void setSelected(bool on) { selected_ = on; }
    bool isHighlighted() const { return highlighted_; }
    virtual void setHighlighted(bool on) { highlighted_ = on; }
    // Empty in the base, so a subclass that shows per-item state must clear it here itself.
    virtual void prepareForReuse() {}

    // Null once the collection view is destroyed or was never set, because only a weak pointer is
    // held.
    std::shared_ptr<CollectionView> collectionView() const { return collection_.lock(); }
    void setCollectionView(const std::shared_ptr<CollectionView>& c) { collection_ = c; }

    void layoutSubviews() override;
    void touchesBegan(const TouchList& touches, const Event& event) override;
    // Moves are ignored entirely; only begin, end and cancel are handled.
    void touchesMoved(const TouchList&, const Event&) override {}
    void touchesEnded(const TouchList& touches, const Event& event) override;
    void touchesCancelled(const TouchList& touches, const Event& event) override;

private:
    ViewPtr contentView_;
    std::string reuseIdentifier_;
    bool selected_ = false;
    bool highlighted_ = false;
    std::weak_ptr<CollectionView> collection_;
};

enum class ScrollDirection { Vertical, Horizontal };

// Lines of items: each full line spreads its items from edge to edge, a
// line of one item centres it.
struct CollectionViewFlowLayout {
    // With no delegate answer, every item is 50 by 50 and lines and items are spaced at least 10
    // apart.
    Size itemSize{50, 50};
    double minimumLineSpacing = 10;
    double minimumInteritemSpacing = 10;
    EdgeInsets sectionInset;
    ScrollDirection scrollDirection = ScrollDirection::Vertical;
};

class CollectionViewDataSource {
public:
    virtual ~CollectionViewDataSource() = default;
    // Defaults to a single section, so a data source with one section only has to give counts and
    // cells.
    virtual int numberOfSections(CollectionView&) { return 1; }
    virtual int numberOfItemsInSection(CollectionView&, int section) = 0;
    virtual std::shared_ptr<CollectionViewCell> cellForItemAtIndexPath(CollectionView&, const IndexPath&) = 0;
};

// Every method is optional; nullopt: the layout's own value.
class CollectionViewDelegate : public ScrollViewDelegate {
public:
    virtual std::optional<Size> sizeForItemAtIndexPath(CollectionView&, const IndexPath&) { return std::nullopt; }
    virtual std::optional<EdgeInsets> insetForSectionAtIndex(CollectionView&, int) { return std::nullopt; }
    virtual std::optional<double> minimumLineSpacingForSection(CollectionView&, int) { return std::nullopt; }
    virtual std::optional<double> minimumInteritemSpacingForSection(CollectionView&, int) { return std::nullopt; }
    // Defaults to allowing selection; returning false here stops a tap from selecting.
    virtual bool shouldSelectItemAtIndexPath(CollectionView&, const IndexPath&) { return true; }
    virtual void didSelectItemAtIndexPath(CollectionView&, const IndexPath&) {}
    virtual void didDeselectItemAtIndexPath(CollectionView&, const IndexPath&) {}
};

// Items laid out by a flow layout; like the table, only items in view have cells.
class CollectionView : public ScrollView {
public:
    static std::shared_ptr<CollectionView> create(const Rect& frame, const CollectionViewFlowLayout& layout);
    CollectionView(const Rect& frame, const CollectionViewFlowLayout& layout);

    const CollectionViewFlowLayout& layout() const { return layout_; }
    void setLayout(const CollectionViewFlowLayout& layout);
    // The caller must keep the data source alive elsewhere; once it is destroyed this returns
    // null.
    std::shared_ptr<CollectionViewDataSource> dataSource() const { return dataSource_.lock(); }
    void setDataSource(std::weak_ptr<CollectionViewDataSource> ds) { dataSource_ = std::move(ds); }
    std::shared_ptr<CollectionViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<CollectionViewDelegate> d);

    void registerClass(const fnd::ClassInfo& cellClass, const std::string& identifier);
    void registerNib(const std::string& interfaceFile, const std::string& identifier);
    // Never null: an unregistered identifier logs and gives a plain cell.
    std::shared_ptr<CollectionViewCell> dequeueReusableCellWithReuseIdentifier(const std::string& identifier,
                                                                              const IndexPath& ip);

    void reloadData();
    // Counts the sections of the cached frames, not the data source's, so it reads 0 until frames
    // have been computed and lags a data source that changed without a reload.
    int numberOfSections() const { return static_cast<int>(frames_.size()); }
    int numberOfItemsInSection(int section) const;
    Rect frameForItemAtIndexPath(const IndexPath& ip) const;
    std::shared_ptr<CollectionViewCell> cellForItemAtIndexPath(const IndexPath& ip) const;
    std::vector<std::shared_ptr<CollectionViewCell>> visibleCells() const;
    std::vector<IndexPath> indexPathsForVisibleItems() const;
    std::optional<IndexPath> indexPathForCell(const CollectionViewCell& cell) const;

    // A single optional index path, so selecting an item replaces any earlier selection.
    std::optional<IndexPath> selectedItem() const { return selected_; }
    void selectItemAtIndexPath(std::optional<IndexPath> ip);
    void deselectItemAtIndexPath(const IndexPath& ip);
    // A tap on an item: asks should-select, selects, tells did-select.
    void userSelectItem(const IndexPath& ip);

    void layoutSubviews() override;

protected:
    void boundsDidChange() override;

private:
    void computeLayout();
    void tile();

    CollectionViewFlowLayout layout_;
    std::weak_ptr<CollectionViewDataSource> dataSource_;
    std::weak_ptr<CollectionViewDelegate> delegate_;
    // Keyed by reuse identifier; the value pairs a class pointer with a string.
    std::map<std::string, std::pair<const fnd::ClassInfo*, std::string>> registrations_;
    // Idle cells waiting for reuse, one list per reuse identifier.
    std::map<std::string, std::vector<std::shared_ptr<CollectionViewCell>>> pool_;
    // Outer index is the section, inner index the item within it.
    std::vector<std::vector<Rect>> frames_;
    // Only the items whose cells are currently shown, ordered by index path.
    std::map<IndexPath, std::shared_ptr<CollectionViewCell>> visible_;
    std::optional<IndexPath> selected_;
    bool loaded_ = false;
    bool tiling_ = false;
};

} // namespace ui
