/*
 * Keeps the wheels of a picker: component and row counts are read lazily from a weakly held data
 * source, and a weakly held delegate gives titles, widths, heights and selection callbacks. Widths
 * split the bounds between components, and rows are placed around the selected row at the centre.
 * A touch in a wheel either drags it by whole rows or taps a row in view, and both tell the
 * delegate.
 */
#include "platform/ui/PickerView.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/Canvas.h"
#include "platform/ui/Touch.h"

namespace ui {

std::shared_ptr<PickerView> PickerView::create(const Rect& frame) { return std::make_shared<PickerView>(frame); }

PickerView::PickerView(const Rect& frame) : View(frame) {}

void PickerView::setDataSource(std::weak_ptr<PickerViewDataSource> ds) {
    dataSource_ = std::move(ds);
    loaded_ = false;
}

void PickerView::ensureLoaded() const {
    if (loaded_) return;
    // The flag is set before calling the data source, so calls back into the picker during loading
    // do not load again.
    loaded_ = true;
    auto self = const_cast<PickerView*>(this);
    auto ds = dataSource_.lock();
    int n = ds ? std::max(0, ds->numberOfComponents(*self)) : 0;
    rowCounts_.assign(size_t(n), 0);
    selected_.assign(size_t(n), kNoRow);
    for (int c = 0; c < n; ++c) readComponent(c);
}

void PickerView::readComponent(int component) const {
    auto ds = dataSource_.lock();
    // A missing data source or a negative count gives 0 rows.
    int count = ds ? std::max(0, ds->numberOfRowsInComponent(*const_cast<PickerView*>(this), component)) : 0;
    auto c = size_t(component);
    rowCounts_[c] = count;
    // Keep the row where the new list has it, else the nearest one.
    if (count == 0) selected_[c] = kNoRow;
    else selected_[c] = std::clamp(selected_[c], 0, count - 1);
}

int PickerView::numberOfComponents() const {
    ensureLoaded();
    return int(rowCounts_.size());
}

int PickerView::numberOfRowsInComponent(int component) const {
    ensureLoaded();
    return component >= 0 && size_t(component) < rowCounts_.size() ? rowCounts_[size_t(component)] : 0;
}

std::string PickerView::titleForRow(int row, int component) const {
    if (row < 0 || row >= numberOfRowsInComponent(component)) return "";
    auto d = delegate_.lock();
    if (!d) return "";
    return d->titleForRow(*const_cast<PickerView*>(this), row, component).value_or("");
}

double PickerView::rowHeightForComponent(int component) const {
    auto d = delegate_.lock();
    auto h = d ? d->rowHeightForComponent(*const_cast<PickerView*>(this), component) : std::nullopt;
    return h && *h > 0 ? *h : kDefaultRowHeight;
}

void PickerView::reloadAllComponents() {
    // The first reload just does the initial load.
    if (!loaded_) return ensureLoaded();
    auto ds = dataSource_.lock();
    int n = ds ? std::max(0, ds->numberOfComponents(*this)) : 0;
    // resize keeps the selections of components that remain; new ones start with no row.
    rowCounts_.resize(size_t(n), 0);
    selected_.resize(size_t(n), kNoRow);
    for (int c = 0; c < n; ++c) readComponent(c);
}

void PickerView::reloadComponent(int component) {
    ensureLoaded();
    if (component < 0 || size_t(component) >= rowCounts_.size()) return;
    readComponent(component);
}

int PickerView::selectedRowInComponent(int component) const {
    ensureLoaded();
    return component >= 0 && size_t(component) < selected_.size() ? selected_[size_t(component)] : kNoRow;
}

void PickerView::selectRow(int row, int component, bool) {
    // An unknown component has 0 rows, so the index is never out of range. Unlike userSelectRow,
    // the delegate is not told.
    if (row < 0 || row >= numberOfRowsInComponent(component)) return;
    selected_[size_t(component)] = row;
}

bool PickerView::userSelectRow(int row, int component) {
    if (row < 0 || row >= numberOfRowsInComponent(component)) return false;
    selected_[size_t(component)] = row;
    if (auto d = delegate_.lock()) d->didSelectRow(*this, row, component);
    return true;
}

Rect PickerView::rectForComponent(int component) const {
    int n = numberOfComponents();
    Rect b = bounds();
    if (component < 0 || component >= n) return {};
    auto d = delegate_.lock();
    // -1 marks a component without a fixed width.
    std::vector<double> widths(size_t(n), -1);
    double fixed = 0;
    int open = 0;
    for (int c = 0; c < n; ++c) {
        auto w = d ? d->widthForComponent(*const_cast<PickerView*>(this), c) : std::nullopt;
        if (w && *w > 0) fixed += widths[size_t(c)] = *w;
        else ++open;
    }
    // Example: width 300 with widths 100, none, none gives 100 each; fixed widths above the bounds
    // leave 0 for the rest.
    double share = open ? std::max(0.0, b.width() - fixed) / open : 0;
    double x = b.minX();
    for (int c = 0; c < component; ++c) x += widths[size_t(c)] >= 0 ? widths[size_t(c)] : share;
    double w = widths[size_t(component)] >= 0 ? widths[size_t(component)] : share;
    return Rect(x, b.minY(), w, b.height());
}

Rect PickerView::rectForRow(int row, int component) const {
    Rect wheel = rectForComponent(component);
    double h = rowHeightForComponent(component);
    // No selection places the wheel as if row 0 were selected.
    int sel = std::max(0, selectedRowInComponent(component));
    // Example: midY 100, h 32, selected row 2 puts row 2 at y 84 and row 3 at 116.
    double y = wheel.midY() - h / 2 + double(row - sel) * h;
    return Rect(wheel.x(), y, wheel.width(), h);
}

void PickerView::touchesBegan(const TouchList& touches, const Event& event) {
    if (touches.empty()) return View::touchesBegan(touches, event);
    touchStart_ = touches.front()->locationInView(self());
}

void PickerView::touchesMoved(const TouchList&, const Event&) {}

void PickerView::touchesCancelled(const TouchList&, const Event&) { touchStart_.reset(); }

void PickerView::touchesEnded(const TouchList& touches, const Event& event) {
    if (touches.empty()) return View::touchesEnded(touches, event);
    Point p = touches.front()->locationInView(self());
    // Without a recorded start the touch counts as a tap at its end point.
    const Point start = touchStart_.value_or(p);
    touchStart_.reset();
    for (int c = 0; c < numberOfComponents(); ++c) {
        // The wheel is chosen by where the touch began.
        if (!rectForComponent(c).contains(start)) continue;
        double h = rowHeightForComponent(c);
        int sel = std::max(0, selectedRowInComponent(c));
        if (std::abs(p.y - start.y) >= h / 2) {
            // The wheel follows the finger: dragging up brings later rows.
            int row = sel - int(std::lround((p.y - start.y) / h));
            userSelectRow(std::clamp(row, 0, std::max(0, numberOfRowsInComponent(c) - 1)), c);
            return;
        }
        // A tap on a row in view turns the wheel to it.
        int row = sel + int(std::floor((p.y - (rectForComponent(c).midY() - h / 2)) / h));
        userSelectRow(row, c);
        return;
    }
}

void PickerView::drawRect(gfx::Canvas& canvas, const Rect&) {
    Rect b = bounds();
    for (int c = 0; c < numberOfComponents(); ++c) {
        int sel = selectedRowInComponent(c);
        for (int row = 0; row < numberOfRowsInComponent(c); ++row) {
            Rect r = rectForRow(row, c);
            // Rows wholly outside the bounds are skipped.
            if (r.maxY() < b.minY() || r.minY() > b.maxY()) continue;
            Color color = row == sel ? Color::blackColor() : Color::withWhite(0, 0.35);
            double lh = font_.lineHeight();
            canvas.drawText(titleForRow(row, c), Rect(r.x() + 4, r.midY() - lh / 2, r.width() - 8, lh), font_, color,
                            TextAlignment::Center);
        }
    }
    if (showsIndicator_) {
        // The indicator lines use component 0's row height across the full width.
        double h = rowHeightForComponent(0);
        Color line = Color::withWhite(0.8);
        canvas.strokeLine({b.minX(), b.midY() - h / 2}, {b.maxX(), b.midY() - h / 2}, line, 0.5);
        canvas.strokeLine({b.minX(), b.midY() + h / 2}, {b.maxX(), b.midY() + h / 2}, line, 0.5);
    }
}

} // namespace ui
