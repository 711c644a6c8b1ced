/*
 * Tests the verification-code cell's countdown button. Once loaded from its interface file, the
 * cell starts a one-second timer at once, shows the seconds left in the button title and keeps the
 * button disabled in one colour until the count runs out, then shows the retry title, enabled and
 * in another colour. A tap on the idle button, or a call to config(), restarts the count at 60 and
 * runs the send block if one is set. The fixture puts a 375×56 cell into a window, and tick
 * advances the run loop one second at a time while recording each title.
 */
#include <memory>
#include <string>
#include <vector>

#include "Tool/Category/UIColor/UIColor+ColorExtension.h"
#include "platform/foundation/RunLoop.h"
#include "platform/testing/HarvestTest.h"
#include "tests/platform/ui/UiTestSupport.h"
#include "platform/ui/Button.h"
#include "platform/ui/InterfaceFile.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Touch.h"
#include "platform/ui/Window.h"
#include "shell/widgets/QVMVerificationCell.h"

namespace {

class VerificationCellTest : public harness::HarvestTest {
protected:
    void SetUp() override {
        HarvestTest::SetUp();
        window = ui::Window::create(ui::Rect(0, 0, 375, 667));
        cell = ui::InterfaceFile::loadView<QVMVerificationCell>("QVMVerificationCell");
        ASSERT_TRUE(cell);
        cell->setFrame(ui::Rect(0, 0, 375, 56));
        window->addSubview(cell);
    }
    std::string title() const { return cell->sendVerifyButton()->currentTitle(); }
    // The titles shown after each of the next `ticks` seconds.
    std::vector<std::string> tick(int ticks) {
        std::vector<std::string> out;
        for (int i = 0; i < ticks; ++i) {
            // Each step lets the timer fire once, so entry i is the title after i + 1 ticks.
            runFor(1.0);
            out.push_back(title());
        }
        return out;
    }
    void expectCounting() {
        EXPECT_FALSE(cell->sendVerifyButton()->isEnabled());
        EXPECT_EQ(cell->sendVerifyButton()->titleColorForState(ui::ControlStateNormal), ext::colorWithHEX(0xA5A5A5));
        EXPECT_EQ(cell->sendVerifyButton()->layer()->borderColor(), ext::colorWithHEX(0xA5A5A5));
    }
    void expectIdle() {
        EXPECT_EQ(title(), "重新获取");
        EXPECT_TRUE(cell->sendVerifyButton()->isEnabled());
        EXPECT_EQ(cell->sendVerifyButton()->titleColorForState(ui::ControlStateNormal), ext::colorWithHEX(0xF56B67));
        EXPECT_EQ(cell->sendVerifyButton()->layer()->borderColor(), ext::colorWithHEX(0xF56B67));
    }

    std::shared_ptr<ui::Window> window;
    std::shared_ptr<QVMVerificationCell> cell;
};

TEST_F(VerificationCellTest, LoadedCellCountsSixtyTicksThenTurnsIdle) {
    // Loading fires one tick at once: it assumes a code was just sent.
    EXPECT_EQ(title(), "60秒后重新获取");
    // The title shows the value before it is decremented: "60" is shown while 59 remain.
    EXPECT_EQ(cell->remainderTime(), 59);
    EXPECT_EQ(cell->sendVerifyButton()->layer()->cornerRadius(), 5);
    expectCounting();

    // Titles count down from 59, so titles[k] shows 59 − k seconds, and the 60th tick ends the
    // count.
    auto titles = tick(60);
    EXPECT_EQ(titles.front(), "59秒后重新获取");
    EXPECT_EQ(titles[57], "2秒后重新获取");
    EXPECT_EQ(titles[58], "1秒后重新获取");
    EXPECT_EQ(titles[59], "重新获取");
    expectIdle();
    // The timer keeps running; later ticks keep the idle look.
    tick(3);
    expectIdle();
    EXPECT_EQ(QVMVerificationCell::cellHeight(), 56);
}

TEST_F(VerificationCellTest, TapAndConfigRestartTheCount) {
    int sends = 0;
    tick(60);
    expectIdle();
    // Without a block a tap still restarts and sends nothing.
    ui::TouchSequence::tapView(cell->sendVerifyButton());
    // The tap restarts the count at once and shows 60 without any clock time passing.
    EXPECT_EQ(title(), "60秒后重新获取");
    expectCounting();
    // Pending work runs without the clock moving, so the title stays at 60 until a full second
    // passes.
    runUntilIdle();  // the restarted timer ticks now
    EXPECT_EQ(title(), "60秒后重新获取");
    EXPECT_EQ(tick(1), std::vector<std::string>{"59秒后重新获取"});

    // While counting the button is disabled: a tap does nothing.
    cell->setSendVerifyButtonBlock([&] { ++sends; });
    ui::TouchSequence::tapView(cell->sendVerifyButton());
    EXPECT_EQ(sends, 0);
    // One second after the restart left 58, and the ignored tap changed nothing.
    EXPECT_EQ(cell->remainderTime(), 58);

    // config on a counting cell restarts at 60 and sends again.
    tick(10);
    // Restarts mid-count and runs the send block even though the button is disabled.
    cell->config();
    EXPECT_EQ(sends, 1);
    runUntilIdle();
    EXPECT_EQ(cell->remainderTime(), 59);
    EXPECT_EQ(tick(2), (std::vector<std::string>{"59秒后重新获取", "58秒后重新获取"}));
    // 58 more ticks finish the count; the idle button then accepts a tap and sends again.
    auto titles = tick(58);
    EXPECT_EQ(titles.back(), "重新获取");
    ui::TouchSequence::tapView(cell->sendVerifyButton());
    EXPECT_EQ(sends, 2);
}

TEST_F(VerificationCellTest, TheButtonKeepsToTheRightEdgeOnEveryWidth) {
    // Widths 320, 375, then 320 again, so the layout is also checked when it shrinks back.
    for (double width : {320.0, 375.0, 320.0}) {
        cell->setFrame(ui::Rect(0, 0, width, QVMVerificationCell::cellHeight()));
        cell->layoutIfNeeded();
        const ui::Rect button = cell->convertRectFromView(cell->sendVerifyButton()->bounds(), cell->sendVerifyButton());
        const ui::Rect field = cell->convertRectFromView(cell->verifyField()->bounds(), cell->verifyField());
        // The button keeps a 15-point right margin: x = width − 140 with width 125, so 235 on 375
        // and 180 on 320.
        EXPECT_EQ(button, ui::Rect(width - 140, 13, 125, 30)) << width;
        EXPECT_EQ(field.minX(), 15) << width;
        EXPECT_LE(field.maxX(), button.minX()) << width;
    }
    // On the usual width the row is drawn as before: field 15-215, button from 235.
    EXPECT_EQ(cell->sendVerifyButton()->frame().minX(), 180);
    cell->setFrame(ui::Rect(0, 0, 375, 56));
    cell->layoutIfNeeded();
    EXPECT_EQ(cell->sendVerifyButton()->frame().minX(), 235);
    EXPECT_EQ(cell->verifyField()->frame().maxX(), 215);
}

TEST_F(VerificationCellTest, TicksWaitWhileTracking) {
    tick(5);
    EXPECT_EQ(title(), "55秒后重新获取");
    // While the main run loop is in tracking mode the timer does not fire, so 10 seconds pass with
    // no tick.
    fnd::RunLoop::main().setCurrentMode(fnd::RunLoopMode::Tracking);
    runFor(10);
    EXPECT_EQ(title(), "55秒后重新获取");
    fnd::RunLoop::main().setCurrentMode(fnd::RunLoopMode::Default);
    // The count goes on from where it stopped: it counts ticks, not seconds.
    runUntilIdle();
    // Back in default mode, only one tick fires.
    EXPECT_EQ(title(), "54秒后重新获取");
}

TEST_F(VerificationCellTest, CountdownEndsWithItsCell) {
    std::weak_ptr<QVMVerificationCell> weak = cell;
    std::weak_ptr<fnd::Timer> timer = cell->timer();
    size_t timers = fnd::RunLoop::main().timerCount();
    EXPECT_GE(timers, 1u);
    // Releasing the cell must take its timer off the main run loop, so the count drops by one and
    // later run-loop time touches no freed cell.
    cell->removeFromSuperview();
    cell.reset();
    EXPECT_TRUE(weak.expired());
    EXPECT_EQ(fnd::RunLoop::main().timerCount(), timers - 1);
    runFor(3);  // nothing left to tick
    EXPECT_TRUE(timer.expired() || !timer.lock()->isValid());
}

} // namespace
