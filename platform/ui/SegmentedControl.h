/*
 * The selection is an int rather than size_t so that noSegment (-1) can mean nothing is selected,
 * while segment indices are size_t and may be out of range without harm. Titles and images are set
 * per segment; the font and selected title colour apply to all segments.
 */
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Control.h"

namespace ui {

// Equal-width segments with titles or images. A tap on another segment
// selects it and sends value-changed (every tap when momentary).
class SegmentedControl : public Control {
public:
    // Read back from selectedSegmentIndex when nothing is selected, including after every tap on a
    // momentary control.
    static constexpr int noSegment = -1;

    static std::shared_ptr<SegmentedControl> create(const std::vector<std::string>& titles = {});
    explicit SegmentedControl(const std::vector<std::string>& titles = {});

    size_t numberOfSegments() const { return segments_.size(); }
    void insertSegmentWithTitle(const std::string& title, size_t index);
    void insertSegmentWithImage(gfx::ImagePtr image, size_t index);
    void removeSegmentAtIndex(size_t index);
    void removeAllSegments();
    std::string titleForSegmentAtIndex(size_t index) const;
    void setTitle(const std::string& title, size_t index);
    gfx::ImagePtr imageForSegmentAtIndex(size_t index) const;
    void setImage(gfx::ImagePtr image, size_t index);
    bool isEnabledForSegmentAtIndex(size_t index) const;
    // Enables one segment. The using-declaration keeps Control's whole-control setEnabled
    // callable, which this overload would otherwise hide.
    void setEnabled(bool on, size_t index);
    using Control::setEnabled;

    int selectedSegmentIndex() const { return selected_; }
    // Out of range: no segment.
    void setSelectedSegmentIndex(int index);
    bool isMomentary() const { return momentary_; }
    void setMomentary(bool on) { momentary_ = on; }
    const gfx::Font& font() const { return font_; }
    void setFont(const gfx::Font& f) { font_ = f; }
    std::optional<Color> selectedTitleColor() const { return selectedTitleColor_; }
    void setSelectedTitleColor(std::optional<Color> c) { selectedTitleColor_ = c; }

    // The equal-width column for an index, in bounds coordinates; the index is not checked against
    // the count.
    Rect segmentRect(size_t index) const;
    void touchesEnded(const TouchList& touches, const Event& event) override;
    void drawRect(gfx::Canvas& canvas, const Rect& rect) override;

private:
    // A segment made by insertSegmentWithImage has an empty title.
    struct Segment {
        std::string title;
        gfx::ImagePtr image;
        bool enabled = true;
    };
    std::vector<Segment> segments_;
    int selected_ = noSegment;
    bool momentary_ = false;
    // Titles are centred vertically on this font's line height.
    gfx::Font font_ = gfx::Font::systemFont(13);
    // Unset: selected titles are drawn white.
    std::optional<Color> selectedTitleColor_;
};

} // namespace ui
