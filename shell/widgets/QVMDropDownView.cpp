/*
 * Implements a drop-down filter bar that splits its width evenly into one section view per
 * data-source section, each showing a title and a triangle. A tap on a section opens one shared
 * table below the bar that lists that section's items. reloadData caches every section's items in
 * data_ and resets selectedRows_ to -1, and the table's data-source calls read only the cached
 * list of selectedSection_. Opening adds the table and a screen-sized dimming view to the bar's
 * superview. Picking a row updates the title, records the row, notifies the delegate and removes
 * both views.
 */
#include "shell/widgets/QVMDropDownView.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/Image.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TabBar.h"
#include "shell/base/QVMBaseCell.h"

namespace {
constexpr const char* kCellIdentifier = "cell";
constexpr const char* kTriangleImage = "v3_portfolio_dropdown_triangle";
constexpr double kRotateDuration = 0.1;
constexpr double kLineInset = 15;
constexpr double kLineOffset = 8;

// The lowest a list may reach, in the root view: the top of a tab bar that
// shows, else the root's bottom.
double lowestListEdge(const ui::ViewPtr& root) {
    // Starts at the root's full height and lowers it to the top of any visible tab bar, converted
    // with a null target view, the same space showMenuInSection uses for the list's top. Hidden
    // subtrees are skipped, and a tab bar's own subviews are not searched.
    double limit = root->bounds().height();
    std::function<void(const ui::ViewPtr&)> walk = [&](const ui::ViewPtr& v) {
        if (v->isHidden()) return;
        if (std::dynamic_pointer_cast<ui::TabBar>(v)) {
            limit = std::min(limit, v->convertPointToView({0, 0}, nullptr).y);
            return;
        }
        for (const auto& s : v->subviews()) walk(s);
    };
    walk(root);
    return limit;
}
} // namespace

// --- QVMDropDownSectionView

std::shared_ptr<QVMDropDownSectionView> QVMDropDownSectionView::create(const ui::Rect& frame) {
    auto view = std::make_shared<QVMDropDownSectionView>(frame);
    view->build();
    return view;
}

QVMDropDownSectionView::QVMDropDownSectionView(const ui::Rect& frame) : ui::View(frame) {
    setBackgroundColor(ui::Color::whiteColor());
}

void QVMDropDownSectionView::build() {
    titleLabel_ = ui::Label::create();
    titleLabel_->setFont(gfx::Font::systemFont(15));
    titleLabel_->setAdjustsFontSizeToFitWidth(true);
    // Long titles may shrink to 80% of the 15-point size to fit.
    titleLabel_->setMinimumScaleFactor(0.8);
    titleLabel_->setTextColor(ui::Color::withWhite(0.3));
    addSubview(titleLabel_);
    triangleView_ = ui::ImageView::create(ui::Rect(0, 0, kTriangleWidth, kTriangleHeight));
    triangleView_->setImage(gfx::Image::named(kTriangleImage));
    addSubview(triangleView_);
    setNeedsLayout();
}

void QVMDropDownSectionView::layoutSubviews() {
    ui::Rect b = bounds();
    // The label is centred 7 points left of the middle; the triangle follows
    // it and never passes the right edge.
    double maxWidth = std::max(0.0, b.width() - 2 * (kGap + kTriangleWidth + kGap));
    // maxWidth reserves gap, triangle and gap on both sides, e.g. bounds 100 wide leave 100 − 2×23
    // = 54 for the title.
    ui::Size fit = titleLabel_->sizeThatFits({maxWidth, b.height()});
    double w = std::min(fit.width, maxWidth);
    double h = fit.height;
    double cx = b.midX() - kGap;
    titleLabel_->setFrame(ui::Rect(cx - w / 2, b.midY() - h / 2, w, h));
    // For example, width 100 and w 54 give cx 43 and a label from 16 to 70. The triangle then goes
    // at 77, under the cap of 91.
    double tx = std::min(cx + w / 2 + kGap, b.maxX() - kTriangleWidth);
    // The frame is set through the centre so a turned triangle stays in place.
    triangleView_->setBounds(ui::Rect(0, 0, kTriangleWidth, kTriangleHeight));
    triangleView_->setCenter({tx + kTriangleWidth / 2, b.midY()});
}

void QVMDropDownSectionView::rotateTriangleUpward(bool upward, bool animated) {
    upward_ = upward;
    // The lambda captures the image view itself, so an animation has its target even if the
    // section view goes away.
    auto turn = [view = triangleView_, upward] {
        view->setTransform(upward ? gfx::AffineTransform::rotation(M_PI) : gfx::AffineTransform::identity());
    };
    if (animated) ui::View::animateWithDuration(kRotateDuration, turn);
    else turn();
}

// --- QVMDropDownView

std::shared_ptr<QVMDropDownView> QVMDropDownView::initWithFrame(const ui::Rect& frame) {
    auto view = std::make_shared<QVMDropDownView>(frame);
    view->build();
    return view;
}

QVMDropDownView::QVMDropDownView(const ui::Rect& frame) : ui::View(frame) {
    setBackgroundColor(ui::Color::whiteColor());
}

void QVMDropDownView::build() {
    // The closure holds the bar weakly, so the recognizer the bar keeps does not keep the bar
    // alive.
    std::weak_ptr<QVMDropDownView> weak = std::static_pointer_cast<QVMDropDownView>(self());
    addGestureRecognizer(ui::TapGestureRecognizer::create([weak](ui::GestureRecognizer& g) {
        // The point is taken in the bar's coordinates, which tapHandler compares against the
        // section frames.
        if (auto bar = weak.lock()) bar->tapHandler(g.locationInView(bar));
    }));
    // layoutSubviews keeps this line at the bottom as the bar resizes, and setupSectionViews
    // raises it above the section views.
    bottomLine_ = ui::View::create(ui::Rect(0, bounds().height() - 1, bounds().width(), 1));
    bottomLine_->setBackgroundColor(ui::Color(0.93, 0.93, 0.93, 1));
    addSubview(bottomLine_);
}

void QVMDropDownView::layoutSubviews() {
    ui::Rect b = bounds();
    bottomLine_->setFrame(ui::Rect(0, b.height() - 1, b.width(), 1));
}

const std::shared_ptr<ui::TableView>& QVMDropDownView::tableView() {
    if (!tableView_) {
        tableView_ = ui::TableView::create(ui::Rect(), ui::TableViewStyle::Plain);
        tableView_->setBounces(false);
        tableView_->setScrollsToTop(false);
        tableView_->setRowHeight(kRowHeight);
        tableView_->setSeparatorColor(ui::Color::clearColor());
        auto me = std::static_pointer_cast<QVMDropDownView>(self());
        tableView_->setDelegate(me);
        tableView_->setDataSource(me);
    }
    return tableView_;
}

const ui::ViewPtr& QVMDropDownView::backgroundView() {
    if (!backgroundView_) {
        // Covers the main screen's bounds from the origin. A tap on it closes the list and removes
        // it.
        auto screen = gfx::Screen::main()->bounds();
        backgroundView_ = ui::View::create(ui::Rect(0, 0, screen.width(), screen.height()));
        std::weak_ptr<QVMDropDownView> weak = std::static_pointer_cast<QVMDropDownView>(self());
        backgroundView_->addGestureRecognizer(ui::TapGestureRecognizer::create([weak](ui::GestureRecognizer&) {
            if (auto bar = weak.lock()) bar->backgroundTapHandler();
        }));
    }
    return backgroundView_;
}

int QVMDropDownView::selectedRowInSection(int section) const {
    // Bounds-checked, so selectedSection_ can be passed even while it is still -1.
    return section >= 0 && size_t(section) < selectedRows_.size() ? selectedRows_[size_t(section)] : -1;
}

void QVMDropDownView::setDatasource(std::weak_ptr<QVMDropDownViewDataSource> ds) {
    datasource_ = std::move(ds);
    reloadData();
}

void QVMDropDownView::reloadData() {
    // Without a live data source nothing changes, including the existing section views.
    auto ds = datasource_.lock();
    if (!ds) return;
    numberOfSections_ = std::max(0, ds->numberOfSections(*this));
    // The vectors are sized before rowsInSection runs because it indexes selectedRows_. A negative
    // count from the source becomes zero sections.
    data_.assign(size_t(numberOfSections_), {});
    selectedRows_.assign(size_t(numberOfSections_), -1);
    for (int s = 0; s < numberOfSections_; ++s) data_[size_t(s)] = rowsInSection(s);
    setupSectionViews();
}

std::vector<QVMDropDownItemPtr> QVMDropDownView::rowsInSection(int section) {
    std::vector<QVMDropDownItemPtr> items;
    if (auto ds = datasource_.lock()) {
        int count = std::max(0, ds->numberOfRowsInSection(*this, section));
        // Each row is fetched once here. Later table calls read only this cache, so data-source
        // changes need reloadSection or reloadData.
        for (int row = 0; row < count; ++row) items.push_back(ds->itemForRowAtIndexPath(*this, {section, row}));
    }
    // Re-reading a section drops its selection, so reloadSection and onlyReloadSection both leave
    // it with no selected row.
    if (section >= 0 && size_t(section) < selectedRows_.size()) selectedRows_[size_t(section)] = -1;
    return items;
}

void QVMDropDownView::setupSectionViews() {
    // Old section views are removed first, so repeated calls never stack views.
    for (auto& v : sectionViews_) v->removeFromSuperview();
    sectionViews_.clear();
    if (numberOfSections_ <= 0) return;
    ui::Rect b = bounds();
    // Sections share the width evenly, e.g. 375 points and 4 sections give 93.75 each.
    double w = b.width() / numberOfSections_;
    for (int s = 0; s < numberOfSections_; ++s) {
        auto v = QVMDropDownSectionView::create(ui::Rect(w * s, 0, w, b.height()));
        addSubview(v);
        sectionViews_.push_back(v);
    }
    reloadComponents();
    // The new section views were added on top, so the bottom line is raised to stay visible.
    bringSubviewToFront(bottomLine_);
}

std::string QVMDropDownView::sectionTitle(int section) {
    auto ds = datasource_.lock();
    // A missing data source and an unanswered title both give an empty title.
    auto title = ds ? ds->titleForSection(*this, section) : std::nullopt;
    return title.value_or("");
}

void QVMDropDownView::reloadComponents() {
    for (size_t s = 0; s < sectionViews_.size(); ++s) {
        // Titles come from the data source, so this replaces any picked-row title that
        // didSelectRowAtIndexPath put in the bar.
        auto& label = sectionViews_[s]->titleLabel();
        label->setText(sectionTitle(int(s)));
        label->setTextColor(ui::Color::blackColor());
        sectionViews_[s]->setNeedsLayout();
    }
}

void QVMDropDownView::reloadInternalComponents() {
    for (auto& v : sectionViews_) v->titleLabel()->setTextColor(ui::Color::blackColor());
}

void QVMDropDownView::reloadAllComponents() {
    hideMenuAnimated(false);
    reloadComponents();
    // Each reloadSection re-reads the rows, clears that section's selection and redraws all titles
    // again.
    for (int s = 0; s < numberOfSections_; ++s) reloadSection(s);
}

void QVMDropDownView::closeMenuView() {
    hideMenuAnimated(false);
    hideBackgroundView();
}

void QVMDropDownView::selectRowAtIndexPath(const ui::IndexPath& indexPath) {
    // Negative rows and sections are out of range too.
    if (indexPath.section < 0 || indexPath.section >= numberOfSections_) return;
    // After reloadData, data_ has numberOfSections_ entries, so the section check above makes this
    // index valid.
    if (indexPath.row < 0 || size_t(indexPath.row) >= data_[size_t(indexPath.section)].size()) return;
    selectedRows_[size_t(indexPath.section)] = indexPath.row;
    reloadComponents();
}

void QVMDropDownView::reloadSection(int section) {
    if (section < 0 || section >= numberOfSections_) return;
    data_[size_t(section)] = rowsInSection(section);
    reloadComponents();
}

void QVMDropDownView::onlyReloadSection(int section) {
    if (section < 0 || section >= numberOfSections_) return;
    data_[size_t(section)] = rowsInSection(section);
}

void QVMDropDownView::tapHandler(ui::Point point) {
    for (size_t s = 0; s < sectionViews_.size(); ++s) {
        if (!sectionViews_[s]->frame().contains(point)) continue;
        // removeGuideBlock runs before the toggle, and only when it is set.
        if (int(s) == kGuideSection && removeGuideBlock) removeGuideBlock();
        toggleMenuAtIndex(int(s));
        return;
    }
}

void QVMDropDownView::backgroundTapHandler() {
    hideMenuAnimated(true);
    hideBackgroundView();
}

void QVMDropDownView::toggleMenuAtIndex(int section) {
    // If the open section is tapped again, everything closes. If another section is tapped while
    // open, the lists swap without a closing animation and the dimming stays. If the bar is
    // closed, the dimming is added and the list opens.
    if (isOpen_ && section == selectedSection_) {
        hideBackgroundView();
        hideMenuAnimated(true);
    } else if (isOpen_) {
        hideMenuAnimated(false);
        showMenuInSection(section, true);
    } else {
        showBackgroundView();
        showMenuInSection(section, true);
    }
}

void QVMDropDownView::showBackgroundView() {
    auto host = superview();
    // Without a superview there is nowhere to put the dimming view, so nothing is added.
    if (!host) return;
    const auto& bg = backgroundView();
    bg->setBackgroundColor(ui::Color::withWhite(0.2, 0.3));
    host->addSubview(bg);
}

void QVMDropDownView::hideBackgroundView() {
    if (backgroundView_) backgroundView_->removeFromSuperview();
}

const std::vector<QVMDropDownItemPtr>* QVMDropDownView::openItems() const {
    // Returns null when no section has been opened (selectedSection_ is -1) or the index is beyond
    // the cached data.
    if (selectedSection_ < 0 || size_t(selectedSection_) >= data_.size()) return nullptr;
    return &data_[size_t(selectedSection_)];
}

void QVMDropDownView::showMenuInSection(int section, bool animated) {
    isOpen_ = true;
    selectedSection_ = section;
    const auto& table = tableView();
    // The table reads selectedSection_ through openItems, so the section must be set before the
    // reload.
    table->reloadData();
    if (auto host = superview()) {
        host->addSubview(table);
        // The bar is raised so that the list and the dimming view, just added to the same
        // superview, do not cover it.
        host->bringSubviewToFront(self());
    }
    ui::Rect f = frame();
    // The list restarts at zero height on the bar's bottom edge, and any running close animation
    // is cancelled.
    table->removeAllAnimations();
    table->setFrame(ui::Rect(0, f.maxY(), f.width(), 0));
    table->setContentOffset({0, 0});
    const auto* items = openItems();
    // The full height is rows × 37, e.g. 8 rows need 296 points.
    double height = double(items ? items->size() : 0) * kRowHeight;
    // A list longer than the room above the tab bar stops there and scrolls.
    if (auto host = superview()) {
        const double top = host->convertPointToView({0, f.maxY()}, nullptr).y;
        // For example, a list top at 150 and a tab bar at 617 cap the height at 467. Negative room
        // becomes 0.
        height = std::min(height, std::max(0.0, lowestListEdge(rootView()) - top));
    }
    ui::View::animateWithDuration(animated ? kOpenDuration : 0, [table, height] {
        ui::Rect r = table->frame();
        table->setFrame(ui::Rect(r.x(), r.y(), r.width(), height));
    });
    // Only a section that has a view gets the red title and upward triangle; the list itself opens
    // for any index.
    if (section >= 0 && size_t(section) < sectionViews_.size()) {
        sectionViews_[size_t(section)]->titleLabel()->setTextColor(ui::Color::redColor());
        sectionViews_[size_t(section)]->rotateTriangleUpward(true, true);
    }
}

void QVMDropDownView::hideMenuAnimated(bool animated) {
    // isOpen_ is cleared before the animation, so the completion can tell whether the list was
    // reopened meanwhile.
    isOpen_ = false;
    if (tableView_) {
        if (animated) {
            auto table = tableView_;
            // The completion holds the bar weakly and the table strongly, so the table can still
            // be removed after the bar is gone.
            std::weak_ptr<QVMDropDownView> weak = std::static_pointer_cast<QVMDropDownView>(self());
            ui::View::animateWithDuration(
                kCloseDuration,
                [table] {
                    ui::Rect r = table->frame();
                    table->setFrame(ui::Rect(r.x(), r.y(), r.width(), 0));
                },
                [weak, table](bool) {
                    // A list opened again meanwhile stays.
                    auto bar = weak.lock();
                    if (!bar || !bar->isOpen_) table->removeFromSuperview();
                });
        } else {
            tableView_->removeFromSuperview();
        }
    }
    // selectedSection_ is kept after closing, so the last opened section is the one reset to a
    // black title and a downward triangle.
    if (selectedSection_ >= 0 && size_t(selectedSection_) < sectionViews_.size()) {
        sectionViews_[size_t(selectedSection_)]->titleLabel()->setTextColor(ui::Color::blackColor());
        sectionViews_[size_t(selectedSection_)]->rotateTriangleUpward(false, true);
    }
}

int QVMDropDownView::numberOfRowsInSection(ui::TableView&, int) {
    const auto* items = openItems();
    return items ? int(items->size()) : 0;
}

std::shared_ptr<ui::TableViewCell> QVMDropDownView::cellForRowAtIndexPath(ui::TableView& table,
                                                                          const ui::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<QVMBaseCell>(table.dequeueReusableCellWithIdentifier(kCellIdentifier));
    if (!cell) {
        cell = std::make_shared<QVMBaseCell>();
        cell->setReuseIdentifier(kCellIdentifier);
    }
    const auto* items = openItems();
    int count = items ? int(items->size()) : 0;
    auto label = cell->textLabel();
    label->setFont(gfx::Font::systemFont(14));
    // Rows past the cached count get an empty title instead of an out-of-range read.
    const auto& item = indexPath.row < count ? (*items)[size_t(indexPath.row)] : nullptr;
    label->setText(item ? item->title : "");
    // Only the open section's selected row is red, because -1 never matches a row.
    bool selected = indexPath.row == selectedRowInSection(selectedSection_);
    label->setTextColor(selected ? ui::Color::redColor() : ui::Color::blackColor());
    cell->hidenBottomLine();
    // The bottom line is hidden on every cell, including reused ones, and an inset line is then
    // shown under all but the last row.
    if (indexPath.row < count - 1) cell->spaceBottomLineConstantLeft(kLineInset, kLineOffset);
    return cell;
}

void QVMDropDownView::didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) {
    int s = selectedSection_;
    const auto* items = openItems();
    // A tap is ignored when no section is open or the row lies outside the cached list.
    if (!items || indexPath.row < 0 || size_t(indexPath.row) >= items->size()) return;
    selectedRows_[size_t(s)] = indexPath.row;
    if (size_t(s) < sectionViews_.size()) {
        const auto& item = (*items)[size_t(indexPath.row)];
        // Row 0 puts the section's own title back; other rows show the picked item's title.
        std::string title = indexPath.row == 0 ? sectionTitle(s) : (item ? item->title : "");
        sectionViews_[size_t(s)]->titleLabel()->setText(title);
        sectionViews_[size_t(s)]->setNeedsLayout();
    }
    // The delegate receives the bar's section and the row, not the table's own index path.
    if (auto d = delegate_.lock()) d->didSelectRowAtIndexPath(*this, {s, indexPath.row});
    hideMenuAnimated(true);
    hideBackgroundView();
    // Turns every title black without resetting its text, so the picked title stays.
    reloadInternalComponents();
}
