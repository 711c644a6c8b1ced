#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/IndexPath.h"
#include "platform/ui/TableView.h"
#include "platform/ui/View.h"

namespace ui {
class ImageView;
class Label;
} // namespace ui

class QVMDropDownView;

// One choice of a drop-down list.
class QVMDropDownItem {
public:
    explicit QVMDropDownItem(std::string title) : title(std::move(title)) {}
    static std::shared_ptr<QVMDropDownItem> initWithTitle(const std::string& title) {
        return std::make_shared<QVMDropDownItem>(title);
    }
    std::string title;
};
using QVMDropDownItemPtr = std::shared_ptr<QVMDropDownItem>;

class QVMDropDownViewDataSource {
public:
    virtual ~QVMDropDownViewDataSource() = default;
    virtual int numberOfSections(QVMDropDownView&) = 0;
    virtual int numberOfRowsInSection(QVMDropDownView&, int section) = 0;
    virtual QVMDropDownItemPtr itemForRowAtIndexPath(QVMDropDownView&, const ui::IndexPath& indexPath) = 0;
    // Nothing: the data source does not answer it (the title is then "").
    virtual std::optional<std::string> titleForSection(QVMDropDownView&, int) { return std::nullopt; }
};

class QVMDropDownViewDelegate {
public:
    virtual ~QVMDropDownViewDelegate() = default;
    // The row the user picked in the open section.
    virtual void didSelectRowAtIndexPath(QVMDropDownView&, const ui::IndexPath&) {}
};

// One title of the bar with its small triangle.
class QVMDropDownSectionView : public ui::View {
public:
    static constexpr double kTriangleWidth = 9;
    static constexpr double kTriangleHeight = 5;
    static constexpr double kGap = 7;

    static std::shared_ptr<QVMDropDownSectionView> create(const ui::Rect& frame);
    explicit QVMDropDownSectionView(const ui::Rect& frame);

    const std::shared_ptr<ui::Label>& titleLabel() const { return titleLabel_; }
    const std::shared_ptr<ui::ImageView>& triangleView() const { return triangleView_; }
    // Up: turned by π; down: back to no turn; over 0.1 s when animated.
    void rotateTriangleUpward(bool upward, bool animated);
    bool isTriangleUpward() const { return upward_; }

    void layoutSubviews() override;

private:
    void build();
    std::shared_ptr<ui::Label> titleLabel_;
    std::shared_ptr<ui::ImageView> triangleView_;
    bool upward_ = false;
};

// The filter bar of the product lists: one title per section; a tap on a
// title drops that section's list below the bar over a dimmed screen, and
// picking a row closes it, shows the pick in the bar and tells the delegate.
// The bar must sit in a superview: the list and the dimming go there.
class QVMDropDownView : public ui::View, public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    static constexpr double kRowHeight = 37;
    static constexpr double kOpenDuration = 0.35;
    static constexpr double kCloseDuration = 0.2;
    // Tapping this section's title first runs removeGuideBlock.
    static constexpr int kGuideSection = 3;

    static std::shared_ptr<QVMDropDownView> initWithFrame(const ui::Rect& frame);
    explicit QVMDropDownView(const ui::Rect& frame);

    std::shared_ptr<QVMDropDownViewDataSource> datasource() const { return datasource_.lock(); }
    // Reloads everything; no row is selected afterwards.
    void setDatasource(std::weak_ptr<QVMDropDownViewDataSource> ds);
    std::shared_ptr<QVMDropDownViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<QVMDropDownViewDelegate> d) { delegate_ = std::move(d); }
    std::function<void()> removeGuideBlock;

    using ui::TableViewDataSource::numberOfSections;
    int numberOfSections() const { return numberOfSections_; }
    const std::vector<std::vector<QVMDropDownItemPtr>>& data() const { return data_; }
    // -1: none selected in that section (or no such section).
    int selectedRowInSection(int section) const;
    int selectedSection() const { return selectedSection_; }
    bool isOpen() const { return isOpen_; }
    const std::vector<std::shared_ptr<QVMDropDownSectionView>>& sectionViews() const { return sectionViews_; }
    // Made on first use.
    const std::shared_ptr<ui::TableView>& tableView();
    const ui::ViewPtr& backgroundView();
    const ui::ViewPtr& bottomLine() const { return bottomLine_; }

    void reloadData();
    // Re-reads every list and clears every selection; closes an open list
    // without animation and leaves the dimming where it is.
    void reloadAllComponents();
    // Closes an open list without animation and removes the dimming.
    void closeMenuView();
    // Marks the row selected and redraws the titles; tells no delegate.
    // Ignored when the section or the row is out of range.
    void selectRowAtIndexPath(const ui::IndexPath& indexPath);
    void reloadSection(int section);
    // reloadSection without redrawing the titles.
    void onlyReloadSection(int section);

    void toggleMenuAtIndex(int section);
    void showMenuInSection(int section, bool animated);
    void hideMenuAnimated(bool animated);
    void showBackgroundView();
    void hideBackgroundView();
    // Every title black.
    void reloadInternalComponents();

    // Touches on the bar (a point in the bar) and on the dimming view.
    void tapHandler(ui::Point point);
    void backgroundTapHandler();

    // The list's table.
    int numberOfRowsInSection(ui::TableView&, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;
    void didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;

    void layoutSubviews() override;

private:
    void build();
    std::vector<QVMDropDownItemPtr> rowsInSection(int section);
    void setupSectionViews();
    void reloadComponents();
    std::string sectionTitle(int section);
    const std::vector<QVMDropDownItemPtr>* openItems() const;

    std::weak_ptr<QVMDropDownViewDataSource> datasource_;
    std::weak_ptr<QVMDropDownViewDelegate> delegate_;
    int numberOfSections_ = 0;
    std::vector<std::vector<QVMDropDownItemPtr>> data_;
    std::vector<int> selectedRows_;
    int selectedSection_ = -1;
    bool isOpen_ = false;
    std::vector<std::shared_ptr<QVMDropDownSectionView>> sectionViews_;
    std::shared_ptr<ui::TableView> tableView_;
    ui::ViewPtr backgroundView_;
    ui::ViewPtr bottomLine_;
};
