#pragma once

#include <cstdint>
#include <vector>

#include "platform/ui/Types.h"

namespace app {

// Where the screen may look different since the last look at it: each shown
// view (and layer) is summed up by what it paints (its colours, texts,
// pictures, states, alpha through its ancestors, its place among its
// siblings) and by the screen rectangle it paints in; a view whose summary
// or rectangle changed, came or went damages its old and its new rectangle.
// Cheap enough for every frame: nothing is drawn to find out.
class ScreenDamage {
public:
    // The shown windows now against the last take, in screen points; the
    // first take is the whole screen.
    std::vector<ui::Rect> take();
    // Forgets the last take: the next one damages the whole screen.
    void reset() { last_.clear(), first_ = true; }

    struct Paint {
        const void* view = nullptr;
        uint64_t look = 0;
        ui::Rect area;
    };

private:
    // By view; kept from take to take so a frame allocates nothing.
    std::vector<Paint> last_, next_;
    bool first_ = true;
};

} // namespace app
