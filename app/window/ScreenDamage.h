#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "platform/ui/Types.h"

namespace gfx {
class Image;
}

namespace app {

// Where the screen may look different since the last look at it: each shown
// view (and layer) is summed up by what it paints (its colours, texts,
// pictures, states, alpha through its ancestors, its place among its
// siblings) and by the screen rectangle it paints in; a view whose summary
// or rectangle changed, came or went damages its old and its new rectangle.
// Cheap enough for every frame: nothing is drawn to find out. A change
// under an opaque view that stayed as it was over it shows nowhere and
// damages nothing. A scroll view that only moved its content by whole
// pixels is a scroll: its pixels already drawn move (the caller moves them)
// and only what that uncovers, and what changed otherwise, is damage. A
// running activity indicator is summed up by the step the clock has it show:
// it damages its rectangle at each step, with nothing run to turn it.
class ScreenDamage {
public:
    // The shown windows now against the last take, in screen points; the
    // first take is the whole screen.
    std::vector<ui::Rect> take();

    // The pixels in `area` (screen points, on whole pixels) move by
    // `-dx`, `-dy` points before the damage is drawn.
    struct Scroll {
        ui::Rect area;
        double dx = 0, dy = 0;
    };
    // The scroll of the last take, if it had one.
    const std::optional<Scroll>& scroll() const { return scroll_; }
    // The clock's time at which something shown in the last take looks
    // otherwise with nothing run (a running indicator's next step); infinite
    // when nothing does.
    double nextStepDate() const { return nextStep_; }
    // Forgets the last take: the next one damages the whole screen.
    void reset() { last_.clear(), lastCovers_.clear(), lastScrollers_.clear(), first_ = true; }
    // Whether every pixel of the picture is opaque (looked at once a picture).
    bool isOpaque(const std::shared_ptr<gfx::Image>& image);

    struct Paint {
        const void* view = nullptr;
        uint64_t look = 0;
        ui::Rect area;
        uint32_t order = 0;  // painted after every view of a lower order
        ui::Rect whole;  // the area before the clips
        const void* scroller = nullptr;  // the innermost scroll view holding it
    };
    // A shown scroll view whose pixels may be moved: it clips to its bounds
    // and paints them opaquely.
    struct Scroller {
        const void* view = nullptr;
        ui::Rect area;
        ui::Point offset;
        uint32_t order = 0;
        const void* scroller = nullptr;  // the scroll view holding it
    };

private:
    // Whether `area`, painted at `was` in the last take and at `now` in this
    // one (0: not painted then), lies under an opaque view unchanged since.
    bool hidden(const ui::Rect& area, uint32_t was, uint32_t now) const;

    // By view; kept from take to take so a frame allocates nothing.
    std::vector<Paint> last_, next_;
    // Large opaque views in paint order (area: where they are opaque).
    std::vector<Paint> lastCovers_, covers_;
    std::vector<Scroller> lastScrollers_, scrollers_;
    std::optional<Scroll> scroll_;
    struct Steady {
        ui::Rect area;
        uint32_t was, now;
    };
    std::vector<Steady> steady_;
    // Whether a picture has no see-through pixel, by picture.
    struct Opacity {
        std::weak_ptr<const gfx::Image> image;
        bool opaque;
    };
    std::unordered_map<const gfx::Image*, Opacity> opaqueImages_;
    double nextStep_ = std::numeric_limits<double>::infinity();
    bool first_ = true;
};

} // namespace app
