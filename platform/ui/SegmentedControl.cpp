/*
 * Keeps an ordered list of segments (title, image, enabled flag) and an int selection that
 * insertions and removals shift so it keeps naming the same segment. segmentRect splits the bounds
 * into equal columns: touchesEnded uses it to find the tapped segment, and drawRect uses it to
 * place fills, dividers, images and titles. Accessors that take an index ignore an index past the
 * end and return an empty title, a null image or false.
 */
#include "platform/ui/SegmentedControl.h"

#include <algorithm>

#include "platform/graphics/Canvas.h"
#include "platform/ui/Touch.h"

namespace ui {

std::shared_ptr<SegmentedControl> SegmentedControl::create(const std::vector<std::string>& titles) {
    return std::make_shared<SegmentedControl>(titles);
}

// Each title becomes an enabled segment without an image; nothing is selected until a tap or
// setSelectedSegmentIndex.
SegmentedControl::SegmentedControl(const std::vector<std::string>& titles) : Control(Rect()) {
    for (auto& t : titles) segments_.push_back({t, nullptr, true});
}

void SegmentedControl::insertSegmentWithTitle(const std::string& title, size_t index) {
    // An index past the end appends: with 3 segments, index 7 inserts at position 3.
    segments_.insert(segments_.begin() + std::min(index, segments_.size()), {title, nullptr, true});
    // A selection at or after the insertion point moves right with its segment: selected 1, insert
    // at 1, selected becomes 2.
    if (selected_ >= 0 && size_t(selected_) >= index) ++selected_;
}

void SegmentedControl::insertSegmentWithImage(gfx::ImagePtr image, size_t index) {
    segments_.insert(segments_.begin() + std::min(index, segments_.size()), {"", std::move(image), true});
    if (selected_ >= 0 && size_t(selected_) >= index) ++selected_;
}

void SegmentedControl::removeSegmentAtIndex(size_t index) {
    if (index >= segments_.size()) return;
    segments_.erase(segments_.begin() + index);
    // Removing the selected segment clears the selection; removing one before it shifts it down,
    // e.g. selected 3, remove 1, selected becomes 2.
    if (selected_ == int(index)) selected_ = noSegment;
    else if (selected_ > int(index)) --selected_;
}

void SegmentedControl::removeAllSegments() {
    segments_.clear();
    selected_ = noSegment;
}

std::string SegmentedControl::titleForSegmentAtIndex(size_t index) const {
    return index < segments_.size() ? segments_[index].title : std::string();
}

void SegmentedControl::setTitle(const std::string& title, size_t index) {
    if (index < segments_.size()) segments_[index].title = title;
}

gfx::ImagePtr SegmentedControl::imageForSegmentAtIndex(size_t index) const {
    return index < segments_.size() ? segments_[index].image : nullptr;
}

void SegmentedControl::setImage(gfx::ImagePtr image, size_t index) {
    if (index < segments_.size()) segments_[index].image = std::move(image);
}

bool SegmentedControl::isEnabledForSegmentAtIndex(size_t index) const {
    return index < segments_.size() && segments_[index].enabled;
}

void SegmentedControl::setEnabled(bool on, size_t index) {
    if (index < segments_.size()) segments_[index].enabled = on;
}

void SegmentedControl::setSelectedSegmentIndex(int index) {
    // With 2 segments, 2 or -5 both become noSegment.
    selected_ = index >= 0 && size_t(index) < segments_.size() ? index : noSegment;
}

Rect SegmentedControl::segmentRect(size_t index) const {
    Rect b = bounds();
    // Bounds 300 wide with 3 segments give w = 100, so segment 2 starts at minX + 200; with no
    // segments every rect has zero width.
    double w = segments_.empty() ? 0 : b.width() / double(segments_.size());
    return Rect(b.minX() + w * double(index), b.minY(), w, b.height());
}

void SegmentedControl::touchesEnded(const TouchList& touches, const Event& event) {
    // Read before the base class handles the touch end, so the check reflects the touch that just
    // lifted.
    bool wasTracking = isTracking();
    Control::touchesEnded(touches, event);
    // Only a touch that was tracked and lifted inside the control can change the selection.
    if (!wasTracking || !isTouchInside() || touches.empty() || segments_.empty()) return;
    Point p = touches.front()->locationInView(self());
    for (size_t i = 0; i < segments_.size(); ++i) {
        // A tap on a disabled segment selects nothing and sends nothing.
        if (!segmentRect(i).contains(p) || !segments_[i].enabled) continue;
        // Momentary: every tap sends value-changed and leaves nothing selected. Otherwise only a
        // tap on a different segment sends.
        if (momentary_ || selected_ != int(i)) {
            selected_ = momentary_ ? noSegment : int(i);
            sendActionsForControlEvents(ControlEventValueChanged);
        }
        return;
    }
}

void SegmentedControl::drawRect(gfx::Canvas& canvas, const Rect&) {
    Color tint = tintColor();
    // Inset by half a point so the 1-point outline lies wholly inside the bounds.
    Rect b = bounds().insetBy(0.5, 0.5);
    canvas.strokeRoundedRect(b, 4, tint, 1);
    for (size_t i = 0; i < segments_.size(); ++i) {
        Rect r = segmentRect(i);
        bool sel = int(i) == selected_;
        if (sel) canvas.fillRect(r, tint);
        // Dividers sit on the left edge of every segment but the first.
        if (i > 0) canvas.strokeLine({r.minX(), r.minY()}, {r.minX(), r.maxY()}, tint, 1);
        auto& s = segments_[i];
        // An image wins over a title when a segment has both.
        if (s.image) {
            canvas.drawImage(*s.image, contentRect(ContentMode::Center, s.image->size(), r));
        } else if (!s.title.empty()) {
            // Selected titles sit on the tinted fill, so they default to white; unselected titles
            // use the tint.
            Color c = sel ? selectedTitleColor_.value_or(Color::whiteColor()) : tint;
            double h = font_.lineHeight();
            canvas.drawText(s.title, Rect(r.x(), r.midY() - h / 2, r.width(), h), font_, c, TextAlignment::Center);
        }
    }
}

} // namespace ui
