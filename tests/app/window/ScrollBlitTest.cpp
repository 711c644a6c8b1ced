// harvest --window: a list dragged with the mouse moves the pixels it drew
// and draws only what the move uncovered; the window must then show what a
// whole redraw of the same screen shows.
#include "tests/app/window/WindowedHarvest.h"

namespace {

using namespace window_test;

class DesktopWindowScroll : public WindowTest {
protected:
    // The mouse pressed at `y`, moved to `toY` in steps, each drawn before
    // the next (so most frames move pixels drawn before), and lifted.
    bool drag(int y, int toY) {
        const std::string x = std::to_string(187 * h.scale());
        if (!h.xdo({"mousemove", "--sync", x, std::to_string(y * h.scale()), "mousedown", "1"})) return false;
        for (int step = 1; step <= 12; ++step) {
            if (!h.xdo({"mousemove", "--sync", x, std::to_string((y + (toY - y) * step / 12) * h.scale())}))
                return false;
            if (h.sync().rfind("window: frame ", 0) != 0) return false;
        }
        return h.xdo({"mouseup", "1"});
    }
    // The pixels of the window that differ from the program's own snapshot
    // taken just before, looked at again until none do (a gliding list or
    // a countdown may change between the two; pixels a move left wrong stay
    // wrong), and that snapshot.
    std::pair<int, gfx::ImagePtr> differenceFromSnapshot(const std::string& name) {
        const Region all{0, 0, 375 * h.scale(), 667 * h.scale()};
        std::pair<int, gfx::ImagePtr> last{-1, nullptr};
        for (int look = 0; look < 30 && last.first != 0; ++look) {
            const auto [own, screen] = h.snapshotAndWindow(name + "-" + std::to_string(look));
            if (!own || !screen) break;
            last = {compareRegion(*screen, *own, all).first, own};
        }
        return last;
    }
};

TEST_F(DesktopWindowScroll, ADraggedListShowsWhatAWholeRedrawShows) {
    // The wealth tab's products: rows of other names and figures, so pixels
    // moved by a wrong distance show as a difference.
    ASSERT_EQ(h.run("tab 1"), "") << h.tail();
    ASSERT_EQ(h.await("恒岚计·信融102期"), "window: shown 恒岚计·信融102期") << h.tail();
    const auto [still, top] = differenceFromSnapshot("top");
    ASSERT_EQ(still, 0) << h.tail();

    // Up, then a little back down: both ways through the moved pixels.
    ASSERT_TRUE(drag(560, 330));
    const auto [up, dragged] = differenceFromSnapshot("up");
    EXPECT_EQ(up, 0) << "pixels the window shows otherwise than a whole redraw, after a drag up";
    ASSERT_TRUE(dragged);
    EXPECT_GT(compareRegion(*dragged, *top, Region{0, 200 * h.scale(), 375 * h.scale(), 300 * h.scale()}).first, 0)
        << "the list did not move";
    ASSERT_TRUE(drag(300, 390));
    const auto [down, _] = differenceFromSnapshot("down");
    EXPECT_EQ(down, 0) << "pixels the window shows otherwise than a whole redraw, after a drag down";
}

} // namespace
