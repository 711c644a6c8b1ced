// harvest --window: the caret of a native field and the phone's keyboard, and H5 pages under the
// mouse: a drag scrolls them, what the platform draws over them covers them
// exactly as the snapshot does, and in the background they take nothing.
#include "tests/app/window/WindowedHarvest.h"

namespace {

using namespace window_test;

class DesktopWindowPages : public WindowTest {};

TEST_F(DesktopWindowPages, TakeTheFingerAndLieUnderWhatCoversThem) {
    ASSERT_TRUE(h.click("登录/注册"));
    ASSERT_EQ(h.await("用户名/手机号"), "window: shown 用户名/手机号") << h.tail();

    // A click in the first field: a caret blinks there.
    auto field = h.where("#1");
    ASSERT_TRUE(field);
    auto bare = h.grab("field");
    ASSERT_TRUE(bare);
    ASSERT_TRUE(h.click("#1"));
    int caretPixels = 0;
    // The caret blinks on the real clock: each look waits until it shows.
    for (int look = 0; look < 10 && caretPixels == 0; ++look) {
        ASSERT_EQ(h.await("Caret"), "window: shown Caret") << h.tail();
        ASSERT_EQ(h.sync().rfind("window: frame ", 0), 0u) << h.tail();
        auto shot = h.grab("caret");
        ASSERT_TRUE(shot);
        caretPixels = compareRegion(*shot, *bare, *field).first;
    }
    EXPECT_GT(caretPixels, 0) << "no caret in the field being edited";

    // While the field edits, the phone's keyboard fills the bottom of the
    // window (its panel's grey at the left edge); the snapshot, as the
    // phone's screenshot, leaves it out. Escape ends the editing: it goes.
    const auto keyboardShows = [&h = h](const gfx::Image& shot) {
        const int x = h.scale(), y = (667 - 3) * h.scale();
        return shot.pixels()[size_t(y) * size_t(shot.pixelWidth()) + size_t(x)] == 0xffd1d5dbu;
    };
    {
        const auto [own, screen] = h.snapshotAndWindow("keyboard");
        ASSERT_TRUE(screen && own) << h.tail();
        EXPECT_TRUE(keyboardShows(*screen)) << "no keyboard while the field edits";
        EXPECT_FALSE(keyboardShows(*own)) << "the snapshot shows the keyboard";
    }
    // The caret blinks, so its absence says nothing: look until the keyboard goes.
    ASSERT_TRUE(h.xdo({"key", "Escape"}));
    gfx::ImagePtr after;
    for (int look = 0; look < 50 && !(after && !keyboardShows(*after)); ++look) {
        ASSERT_EQ(h.sync().rfind("window: frame ", 0), 0u) << h.tail();
        after = h.grab("no-keyboard");
    }
    ASSERT_TRUE(after);
    EXPECT_FALSE(keyboardShows(*after)) << "the keyboard stays after the editing ended";

    // The registration agreement: a drag up on the page scrolls it as far as
    // it goes (its heading moves up with the finger, nothing is selected).
    for (const char* line : {"tap \"快速注册\"", "tap \"注册即表示同意《注册协议》\"", "expect \"一、账户\""})
        ASSERT_EQ(h.run(line), "") << h.tail();
    auto heading = h.where("一、账户");
    ASSERT_TRUE(heading);
    const int x = h.scale() * 375 / 2;
    ASSERT_TRUE(h.drag({{x, h.scale() * 500}, {x, h.scale() * 150}}));
    std::optional<Region> moved;
    for (int look = 0; look < 50 && !(moved && moved->y < heading->y - 40 * h.scale()); ++look)
        moved = h.where("一、账户");
    ASSERT_TRUE(moved) << h.tail();
    EXPECT_LT(moved->y, heading->y - 40 * h.scale()) << "the drag did not scroll the page";

    // Back on the login screen (the screens slide on the real clock), logged
    // in, the invitation page: its share panel dims the page, and the window
    // shows what the snapshot shows.
    ASSERT_EQ(h.run("back"), "") << h.tail();
    ASSERT_EQ(h.awaitGone("一、账户"), "window: gone 一、账户") << h.tail();
    ASSERT_EQ(h.run("back"), "") << h.tail();
    ASSERT_EQ(h.awaitGone("下一步"), "window: gone 下一步") << h.tail();
    for (const char* line : {"type \"用户名/手机号\" \"harvest\"", "type \"登录密码\" \"abc123456\"", "tap \"登录\""})
        ASSERT_EQ(h.run(line), "") << h.tail();
    ASSERT_NO_FATAL_FAILURE(skipTheGestureToPersonal(h));
    ASSERT_EQ(h.run("tap \"邀请好友\""), "") << h.tail();
    ASSERT_EQ(h.await("立即邀请"), "window: shown 立即邀请") << h.tail();
    ASSERT_EQ(h.run("tap \"立即邀请\""), "") << h.tail();
    ASSERT_EQ(h.await("取消"), "window: shown 取消") << h.tail();
    ASSERT_TRUE(h.settledPlace("取消")) << h.tail();
    const auto [own, screen] = h.snapshotAndWindow("panel");
    ASSERT_TRUE(screen && own) << h.tail();
    const auto [differ, ink] = compareRegion(*screen, *own, {0, 0, screen->pixelWidth(), screen->pixelHeight()});
    EXPECT_EQ(differ, 0) << "pixels the window shows otherwise than the snapshot";
    EXPECT_GT(ink, 0);
    // A click on "取消" is the panel's.
    ASSERT_TRUE(h.click("取消"));
    ASSERT_EQ(h.awaitGone("取消"), "window: gone 取消") << h.tail();

    // In the background a click on the page's button and typing reach nothing:
    // back in the foreground, no panel has opened.
    auto button = h.settledPlace("立即邀请");
    ASSERT_TRUE(button) << h.tail();
    ASSERT_TRUE(h.xdo({"key", "ctrl+b"}));
    ASSERT_EQ(h.ask("window await-app background"), "window: app background") << h.tail();
    // The cover's line is read on a band of its own: in the band's rows the
    // dimmed page (its text, its button) never shows, only the band's colour
    // and the line's white with the greys of its edges.
    ASSERT_EQ(h.sync().rfind("window: frame ", 0), 0u) << h.tail();
    const auto away = h.grab("away");
    ASSERT_TRUE(away) << h.tail();
    const int middle = away->pixelHeight() / 2, unit = h.scale();
    int strays = 0;
    for (int y = middle - 21 * unit; y < middle + 21 * unit; ++y) {
        const bool lineRows = y >= middle - 11 * unit && y < middle + 11 * unit;
        for (int x = 0; x < away->pixelWidth(); ++x) {
            const gfx::Color c = away->pixelAt(x, y);
            const bool grey = std::abs(c.red() - c.green()) < 0.02 && std::abs(c.green() - c.blue()) < 0.02;
            const bool band = grey && std::abs(c.red() - 0.1) < 0.01;
            if (!(band || (lineRows && grey && c.red() > 0.1))) ++strays;
        }
    }
    EXPECT_EQ(strays, 0) << "pixels of the cover's band that are neither the band nor its line";
    ASSERT_TRUE(h.xdo({"mousemove", "--sync", std::to_string(button->x + button->width / 2),
                       std::to_string(button->y + button->height / 2), "click", "1", "type", "x"}));
    // Taken in order: the click and the keys went before the way back.
    ASSERT_TRUE(h.xdo({"key", "ctrl+b"}));
    ASSERT_EQ(h.ask("window await-app active"), "window: app active") << h.tail();
    ASSERT_EQ(h.run("expect-not \"取消\""), "") << h.tail();
}

// At scale 2, on a display tall enough for it: a page opened with the mouse
// shows at the phone's size from its first opening (nothing settled it yet),
// as the program's own snapshot draws it.
class DesktopWindowPagesAtScale2 : public WindowProgramTest {};

TEST_F(DesktopWindowPagesAtScale2, ANewlyOpenedPageShowsWhatTheSnapshotShows) {
    ASSERT_TRUE(h.start({"--scale", "2", "--screen", "375x667"}, true)) << h.tail();
    ASSERT_EQ(h.scale(), 2);
    ASSERT_NO_FATAL_FAILURE(toTheMineTab(h));
    for (const char* line : {"tap \"登录/注册\"", "type \"#1\" \"harvest\"", "type \"#2\" \"abc123456\"", "tap \"登录\""})
        ASSERT_EQ(h.run(line), "") << h.tail();
    ASSERT_NO_FATAL_FAILURE(skipTheGestureToPersonal(h));
    // Opened by the mouse and looked at as a person does: no command that
    // settles the page comes before the window is read.
    ASSERT_TRUE(h.click("邀请好友"));
    ASSERT_EQ(h.await("立即邀请"), "window: shown 立即邀请") << h.tail();
    // The engine draws the page in its own time: read until two looks, a
    // frame apart, agree.
    gfx::ImagePtr shown, before;
    for (int look = 0; look < 100 && !(shown && before && shown->pixels() == before->pixels()); ++look) {
        before = shown;
        ASSERT_EQ(h.sync().rfind("window: frame ", 0), 0u) << h.tail();
        shown = h.grab("page-" + std::to_string(look));
        ASSERT_TRUE(shown);
    }
    const std::string path = h.dir() + "/page.png";
    ASSERT_EQ(h.run("snapshot " + path), "") << h.tail();
    auto own = gfx::Image::fromFile(path);
    ASSERT_TRUE(own);
    ASSERT_EQ(std::make_pair(own->pixelWidth(), own->pixelHeight()), std::make_pair(750, 1334));
    ASSERT_EQ(std::make_pair(shown->pixelWidth(), shown->pixelHeight()), std::make_pair(750, 1334));
    const auto [differ, ink] = compareRegion(*shown, *own, {0, 0, 750, 1334});
    EXPECT_EQ(differ, 0) << "pixels the window shows otherwise than the snapshot";
    EXPECT_GT(ink, 0);
}

} // namespace

namespace {

using namespace window_test;

// A page dragged with the mouse: the program's picture of it (a snapshot)
// and where it says a text shows follow the page as it shows, not as it was
// last read.
class DesktopWindowPageScroll : public WindowProgramTest {};

TEST_F(DesktopWindowPageScroll, ADraggedPageIsWhereItShowsInSnapshotsAndToWhere) {
    const std::string shots = h.dir() + "/shots";
    ASSERT_TRUE(h.start({"--scale", "1", "--screen", "320x480", "--snapshots", shots})) << h.tail();
    ASSERT_NO_FATAL_FAILURE(toTheMineTab(h));
    for (const char* line : {"tap \"登录/注册\"", "tap \"快速注册\"", "tap \"注册即表示同意《注册协议》\""})
        ASSERT_EQ(h.run(line), "") << h.tail();
    ASSERT_EQ(h.await("一、账户"), "window: shown 一、账户") << h.tail();

    // Dragged up 250 points by the mouse; read from the display until the
    // page rests (its glide ended): nothing of the program reads the page meanwhile.
    ASSERT_TRUE(h.drag({{160, 440}, {160, 190}}));
    gfx::ImagePtr shown, before;
    for (int look = 0; look < 200 && !(shown && before && shown->pixels() == before->pixels()); ++look) {
        before = shown;
        ASSERT_EQ(h.sync().rfind("window: frame ", 0), 0u) << h.tail();
        shown = h.grab("dragged");
        ASSERT_TRUE(shown);
    }
    // Ctrl+S: the snapshot shows the page where the window shows it (but for
    // the engine's own scroll indicator at the right edge, which fades, and a
    // stray pixel of the engine's two ways of drawing: the page drawn where it
    // was differs in thousands).
    ASSERT_TRUE(h.xdo({"key", "ctrl+s"}));
    const auto saved = h.line("harvest: snapshot ");
    ASSERT_TRUE(saved) << h.tail();
    auto own = gfx::Image::fromFile(saved->substr(std::string("harvest: snapshot ").size()));
    ASSERT_TRUE(own);
    ASSERT_EQ(own->pixelWidth(), shown->pixelWidth());
    const auto [differ, ink] = compareRegion(*shown, *own, {0, 0, 320 - 12, 480});
    EXPECT_LT(differ, 50) << "the snapshot shows the page elsewhere than the window";
    EXPECT_GT(ink, 0);

    // The page's last heading, which the drag brought up, is where the page shows it.
    auto last = h.where("五、协议的变更");
    ASSERT_TRUE(last) << h.tail();
    EXPECT_LE(last->y + last->height, 480);
}

} // namespace
