// harvest --window: the caret of a native field, and H5 pages under the
// mouse: a drag scrolls them, what the platform draws over them covers them
// exactly as the snapshot does, and in the background they take nothing.
#include "tests/app/window/WindowedHarvest.h"

namespace {

using namespace window_test;

class DesktopWindowPages : public WindowTest {
protected:
    // Until the text's place stays put from one frame to the next (a panel
    // has finished sliding in).
    std::optional<Region> settledPlace(const std::string& text) {
        auto last = h.where(text);
        for (int frame = 0; frame < 200 && last; ++frame) {
            h.ask("window sync");
            auto now = h.where(text);
            if (now && now->x == last->x && now->y == last->y) return now;
            last = now;
        }
        return std::nullopt;
    }
};

TEST_F(DesktopWindowPages, TakeTheFingerAndLieUnderWhatCoversThem) {
    ASSERT_TRUE(h.click("登录/注册"));
    ASSERT_EQ(h.await("用户名/手机号"), "window: shown 用户名/手机号") << h.tail();

    // A click in the first field: a caret blinks there, and the screen makes
    // no room for a keyboard the window does not draw.
    auto field = h.where("#1");
    ASSERT_TRUE(field);
    auto bare = h.grab("field");
    ASSERT_TRUE(bare);
    ASSERT_TRUE(h.click("#1"));
    int caretPixels = 0;
    // The caret blinks on the real clock: each look waits until it shows.
    for (int look = 0; look < 10 && caretPixels == 0; ++look) {
        ASSERT_EQ(h.await("Caret"), "window: shown Caret") << h.tail();
        h.ask("window sync");
        auto shot = h.grab("caret");
        ASSERT_TRUE(shot);
        caretPixels = compareRegion(*shot, *bare, *field).first;
    }
    EXPECT_GT(caretPixels, 0) << "no caret in the field being edited";
    auto still = h.where("#1");
    ASSERT_TRUE(still);
    EXPECT_EQ(still->y, field->y) << "the screen moved up for a keyboard";

    // A long page (the registration agreement): a drag up scrolls its first
    // section out of sight.
    for (const char* line : {"tap \"快速注册\"", "tap \"注册即表示同意《注册协议》\"", "expect \"一、账户\""})
        ASSERT_EQ(h.run(line), "") << h.tail();
    auto page = h.where("一、账户");
    ASSERT_TRUE(page);
    const int x = page->x + page->width / 2;
    ASSERT_TRUE(h.drag({{x, page->y + page->height * 3 / 4}, {x, page->y + page->height / 8}}));
    bool scrolled = false;
    for (int look = 0; look < 50 && !scrolled; ++look) scrolled = h.run("expect-not \"一、账户\"").empty();
    EXPECT_TRUE(scrolled) << "the drag did not scroll the page";

    // Logged in, the invitation page: its share panel dims the page, and the
    // window shows there what the snapshot shows.
    for (const char* line : {"back", "back", "type \"#1\" \"harvest\"", "type \"#2\" \"abc123456\"", "tap \"登录\""})
        ASSERT_EQ(h.run(line), "") << h.tail();
    ASSERT_EQ(h.await("跳过"), "window: shown 跳过") << h.tail();
    for (const char* line : {"tap \"跳过\"", "tap \"个人信息\"", "tap \"邀请好友\"", "expect \"立即邀请\"", "tap \"立即邀请\""})
        ASSERT_EQ(h.run(line), "") << h.tail();
    ASSERT_EQ(h.await("取消"), "window: shown 取消") << h.tail();
    ASSERT_TRUE(settledPlace("取消")) << h.tail();
    auto place = h.where("我的邀请码");
    ASSERT_TRUE(place);
    const std::string snapshot = h.dir() + "/panel.png";
    ASSERT_EQ(h.run("snapshot " + snapshot), "") << h.tail();
    auto screen = h.grab("panel");
    auto own = gfx::Image::fromFile(snapshot);
    ASSERT_TRUE(screen && own);
    ASSERT_EQ(own->pixelWidth(), screen->pixelWidth());
    const auto [differ, ink] = compareRegion(*screen, *own, *place);
    EXPECT_EQ(differ, 0) << "pixels of the page under the panel that the window shows otherwise than the snapshot";
    EXPECT_GT(ink, 0);
    // A click on "取消" is the panel's.
    ASSERT_TRUE(h.click("取消"));
    ASSERT_EQ(h.awaitGone("取消"), "window: gone 取消") << h.tail();

    // In the background a click on the page's button and typing reach nothing:
    // back in the foreground, no panel has opened.
    ASSERT_TRUE(h.xdo({"key", "ctrl+b"}));
    ASSERT_EQ(h.ask("window await-app background"), "window: app background") << h.tail();
    ASSERT_TRUE(h.xdo({"mousemove", "--sync", std::to_string(place->x + place->width / 2),
                       std::to_string(place->y + place->height - 10 * h.scale()), "click", "1", "type", "x"}));
    // Taken in order: the click and the keys went before the way back.
    ASSERT_TRUE(h.xdo({"key", "ctrl+b"}));
    ASSERT_EQ(h.ask("window await-app active"), "window: app active") << h.tail();
    ASSERT_EQ(h.run("expect-not \"取消\""), "") << h.tail();
}

} // namespace
