/*
 * Tests the settings page's rows and entries, the push-status page, and the feedback form's input
 * limit, checks, submission and leave timing. FeedbackTest always reaches feedback through the
 * settings page and keeps that page in a field, so a test can check where a pop lands. Its submit
 * helper fills both inputs, taps "提交" and calls settle, which lets the reply arrive without
 * running down the one-second leave after success. Failures are arranged through service().state()
 * before a submit, and results are read back from messages(), requests() and the waiting HUD.
 */
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/session/QVMMyHandler.h"
#include "mine/settings/QVMFeedBackViewController.h"
#include "mine/settings/QVMPushCell.h"
#include "mine/settings/QVMPushSettingViewController.h"
#include "mine/settings/QVMSettingLogoCell.h"
#include "mine/settings/QVMSettingViewController.h"
#include "platform/device/PushService.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Text.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/WaitingHUD.h"
#include "shell/app/QVMTabBarController.h"
#include "shell/widgets/QVMDefaultCell.h"
#include "shell/widgets/QVMLoginNormalCell.h"
#include "tests/mine/MineScreenFixture.h"

namespace {

using harness::UIDriver;

// requests() filters the recorded traffic by this path.
constexpr const char* kFeedbackPath = "/cms/feedback/submit";

// Concatenates n copies; n == 0 gives an empty string. It builds texts near the limit, e.g.
// repeat("意", 499).
std::string repeat(const std::string& s, size_t n) {
    std::string out;
    for (size_t i = 0; i < n; ++i) out += s;
    return out;
}

class SettingsTest : public MineScreenTest {
protected:
    // The menu rows sit in section 1; section 0 holds only the logo cell.
    std::shared_ptr<QVMLoginNormalCell> menuCell(const std::shared_ptr<QVMSettingViewController>& page, int row) {
        return std::dynamic_pointer_cast<QVMLoginNormalCell>(page->tableView->cellForRowAtIndexPath({1, row}));
    }
};

class FeedbackTest : public MineScreenTest {
protected:
    // Feedback pushed from the settings page, as the user reaches it.
    std::shared_ptr<QVMFeedBackViewController> openFeedback() {
        // Kept in the field so the leave tests can compare top() with the settings page.
        settings = push<QVMSettingViewController>();
        tapView(settings->tableView->cellForRowAtIndexPath({1, 0}));
        auto page = std::dynamic_pointer_cast<QVMFeedBackViewController>(top());
        // EXPECT rather than ASSERT because the helper returns a value; callers ASSERT on the
        // result.
        EXPECT_TRUE(page);
        return page;
    }

    // Types both inputs and taps "提交", then lets the reply arrive.
    void submit(const std::shared_ptr<QVMFeedBackViewController>& page, const std::string& text,
                const std::string& phone) {
        // setText bypasses the delegate, so the 500-unit limit plays no part in submit.
        page->textView()->setText(text);
        page->textField()->setText(phone);
        // No time passes: the reply's one-second leave is still ahead.
        EXPECT_TRUE(UIDriver::tap(page->submitControl()));
        settle();
    }

    std::shared_ptr<QVMSettingViewController> settings;
};

TEST_F(SettingsTest, RowsShowTheVersionAndThreeEntriesWithTheirLines) {
    auto page = push<QVMSettingViewController>();
    EXPECT_EQ(page->title(), "设置");
    auto table = page->tableView;
    ASSERT_EQ(table->numberOfSections(), 2);
    EXPECT_EQ(table->numberOfRowsInSection(0), 1);
    EXPECT_EQ(table->numberOfRowsInSection(1), 3);
    // The logo row is 150 tall, so its full-width line at y 149, 1 point high, ends on the row's
    // bottom edge.
    EXPECT_EQ(table->rectForRowAtIndexPath({0, 0}).height(), 150);

    auto logo = std::dynamic_pointer_cast<QVMSettingLogoCell>(table->cellForRowAtIndexPath({0, 0}));
    ASSERT_TRUE(logo);
    const std::string version = fnd::Bundle::mainBundle()->shortVersionString();
    ASSERT_FALSE(version.empty());
    // The label is the fixed prefix followed by the bundle's short version string.
    EXPECT_EQ(logo->versionLabel()->text(), "禾澜通V" + version);
    EXPECT_FALSE(logo->highlightEnabled());
    EXPECT_EQ(logo->bottomLine()->frame(), ui::Rect(0, 149, gfx::Screen::main()->size().width, 1));

    const std::vector<std::string> titles = {"意见反馈", "消息推送", "给个好评"};
    // A reload deals the cells out to other rows: the lines follow the rows.
    for (bool reloaded : {false, true}) {
        if (reloaded) table->reloadData();
        for (int r = 0; r < 3; ++r) {
            SCOPED_TRACE(titles[r] + (reloaded ? " after a reload" : ""));
            auto cell = menuCell(page, r);
            ASSERT_TRUE(cell);
            EXPECT_EQ(cell->leftLabel()->text(), titles[r]);
            EXPECT_EQ(table->rectForRowAtIndexPath({1, r}).height(), 53);
            // Rows 0 and 1 an inset line, the last row the cell's own full-width one.
            EXPECT_EQ(cell->bottomLine()->frame().x(), r < 2 ? 15 : 0);
            EXPECT_EQ(cell->bottomLine()->frame().maxY(), 53);
        }
    }
    // The menu section's header is near zero, not exactly zero, hence the 0.1 bound.
    EXPECT_LT(table->rectForHeaderInSection(1).height(), 0.1);
}

TEST_F(SettingsTest, EntriesOpenFeedbackPushSettingsAndTheStorePage) {
    auto page = push<QVMSettingViewController>();
    // Tapping the logo row pushes nothing.
    tapView(page->tableView->cellForRowAtIndexPath({0, 0}));
    EXPECT_EQ(top(), page);

    tapView(menuCell(page, 0));
    EXPECT_TRUE(std::dynamic_pointer_cast<QVMFeedBackViewController>(top()));
    EXPECT_EQ(recordedCount(QVMSettingViewController::kFeedbackEvent), 1u);
    stack->popViewControllerAnimated(false);
    runFor(1);

    tapView(menuCell(page, 1));
    EXPECT_TRUE(std::dynamic_pointer_cast<QVMPushSettingViewController>(top()));
    stack->popViewControllerAnimated(false);
    runFor(1);

    tapView(menuCell(page, 2));
    EXPECT_EQ(top(), page);
    // The store row opens the App Store URL outside the app and pushes nothing; the feedback count
    // stays 1, so the other two entries record nothing under that key.
    EXPECT_EQ(application()->openedURLs(), std::vector<std::string>{QVMTabBarController::appStoreURL()});
    EXPECT_EQ(recordedCount(QVMSettingViewController::kFeedbackEvent), 1u);
}

TEST_F(SettingsTest, PushStatusFollowsTheRegisteredNotificationTypes) {
    struct Case {
        const char* name;
        std::optional<unsigned> types; // none: never registered
        const char* status;
    };
    const std::vector<Case> cases = {
        {"never registered", std::nullopt, "已关闭"},
        {"none allowed", dev::kNotificationTypeNone, "已关闭"},
        {"badge", dev::kNotificationTypeBadge, "已开启"},
        {"sound", dev::kNotificationTypeSound, "已开启"},
        {"alert", dev::kNotificationTypeAlert, "已开启"},
        {"all", dev::kNotificationTypeBadge | dev::kNotificationTypeSound | dev::kNotificationTypeAlert, "已开启"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.types) {
            dev::NotificationSettings settings;
            settings.types = *c.types;
            dev::PushService::shared()->registerUserNotificationSettings(settings);
        }
        // A fresh page is pushed for each case, so the status is read when the page loads.
        auto page = push<QVMPushSettingViewController>();
        EXPECT_EQ(page->title(), "消息推送");
        auto status = std::dynamic_pointer_cast<QVMPushCell>(page->tableView->cellForRowAtIndexPath({0, 0}));
        ASSERT_TRUE(status);
        EXPECT_EQ(status->rightLabel()->text(), c.status);
        stack->popViewControllerAnimated(false);
        runFor(1);
    }

    auto page = push<QVMPushSettingViewController>();
    auto table = page->tableView;
    // The second row is a 40-point note on a clear background, and the table neither scrolls nor
    // offers refresh controls.
    EXPECT_EQ(table->numberOfRowsInSection(0), 2);
    EXPECT_EQ(table->rectForRowAtIndexPath({0, 0}).height(), 53);
    EXPECT_EQ(table->rectForRowAtIndexPath({0, 1}).height(), 40);
    auto note = std::dynamic_pointer_cast<QVMDefaultCell>(table->cellForRowAtIndexPath({0, 1}));
    ASSERT_TRUE(note);
    EXPECT_EQ(note->backgroundColor(), ui::Color::clearColor());
    EXPECT_FALSE(table->isScrollEnabled());
    EXPECT_FALSE(table->showsVerticalScrollIndicator());
    EXPECT_FALSE(table->refreshHeader());
    EXPECT_FALSE(table->refreshFooter());
}

// The limit is counted in UTF-16 units (see utf16Length below), and a change that would split a
// grapheme drops the whole grapheme.
TEST_F(FeedbackTest, TextIsLimitedTo500UnitsWithoutSplittingACharacter) {
    auto page = openFeedback();
    ASSERT_TRUE(page);
    auto tv = page->textView();
    struct Case {
        const char* name;
        std::string before;
        ui::Range range;     // where the new text goes
        std::string typed;   // through the delegate, as one change
        bool accepted;
        std::string after;
    };
    // "意" is one UTF-16 unit, so 500 copies fill the limit exactly.
    const std::string full = repeat("意", 500);
    const std::string emoji = "😀";
    // Counts in units: 😀 is 2, so 499+2 = 501 drops it and 498+2 = 500 keeps it. A flag is 4
    // (496+4 kept, 498+4 dropped), a toned thumb 4 (497+4 = 501), the family 8 (495+8), the toned
    // technologist 7 (494+7), e plus accent 2, and each Tamil and Devanagari pair 2; the Thai
    // cluster is 3. An oversized paste is still accepted but cut to 500 units.
    const std::vector<Case> cases = {
        {"exactly 500 kept", repeat("意", 499), {499, 0}, "见", true, repeat("意", 499) + "见"},
        {"typing at the end of 500 refused", full, {500, 0}, "见", false, full},
        {"a paste before 500 is cut to 500", "ab", {1, 0}, repeat("见", 600), true, "a" + repeat("见", 499)},
        {"a paste into an empty text is cut", "", {0, 0}, repeat("x", 501), true, repeat("x", 500)},
        {"an emoji across the limit goes whole", repeat("意", 499), {499, 0}, emoji, true, repeat("意", 499)},
        {"an emoji inside the limit stays", repeat("意", 498), {498, 0}, emoji, true, repeat("意", 498) + emoji},
        {"a flag across the limit goes whole", repeat("a", 498), {498, 0}, "🇨🇳", true, repeat("a", 498)},
        {"a skin tone stays with its hand", repeat("a", 497), {497, 0}, "👍🏽", true, repeat("a", 497)},
        {"a family goes whole", repeat("a", 495), {495, 0}, "👨‍👩‍👧", true, repeat("a", 495)},
        {"an accent stays with its letter", repeat("a", 499), {499, 0}, "e\u0301", true, repeat("a", 499)},
        {"a flag inside the limit stays", repeat("a", 496), {496, 0}, "🇨🇳", true, repeat("a", 496) + "🇨🇳"},
        {"a Tamil vowel sign stays with its consonant", repeat("a", 499), {499, 0}, "நி", true, repeat("a", 499)},
        {"Thai marks stay with their consonant", repeat("a", 499), {499, 0}, "ที่", true, repeat("a", 499)},
        {"a Devanagari vowel sign stays with its consonant", repeat("a", 499), {499, 0}, "हि", true, repeat("a", 499)},
        {"a toned emoji in a family goes whole", repeat("a", 494), {494, 0}, "👩🏽‍💻", true, repeat("a", 494)},
        {"a Tamil syllable inside the limit stays", repeat("a", 498), {498, 0}, "நி", true, repeat("a", 498) + "நி"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        tv->setText(c.before);
        EXPECT_EQ(tv->replaceCharactersInRange(c.range, c.typed), c.accepted);
        EXPECT_EQ(tv->text(), c.after);
        // However a change is cut, the result must remain valid UTF-8.
        EXPECT_TRUE(fnd::text::isValidUtf8(tv->text()));
    }

    // Typed key by key past the limit: it stops at 500.
    tv->setText("");
    // After 499 units the emoji would make 501 and is refused, the first "见" reaches 500, and the
    // remaining eight are refused.
    UIDriver::type(tv, repeat("意", 499) + emoji + repeat("见", 9));
    EXPECT_EQ(tv->text(), repeat("意", 499) + "见");
    EXPECT_EQ(fnd::text::utf16Length(tv->text()), 500u);
}

TEST_F(FeedbackTest, ChecksComeInOrderAndOnlyAGoodFormIsSent) {
    auto page = openFeedback();
    ASSERT_TRUE(page);
    struct Case {
        const char* text;
        const char* phone;
        const char* message;
    };
    // The text is checked before the phone, so both empty gives only the text message. The phone
    // must be 11 plain digits: spaces, a +86 prefix or 10 digits are refused.
    const std::vector<Case> refused = {
        {"", "", "请输入您的反馈意见"},
        {"", "13800138000", "请输入您的反馈意见"},
        {"好", "", "请输入正确的手机号"},
        {"好", "138 0013 8000", "请输入正确的手机号"},
        {"好", "+8613800138000", "请输入正确的手机号"},
        {"好", "1380013800", "请输入正确的手机号"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(std::string(c.text) + "/" + c.phone);
        submit(page, c.text, c.phone);
        EXPECT_EQ(messages(), std::vector<std::string>{c.message});
        // Two seconds pass between cases so the previous message is gone before the next round's
        // single message is read.
        runFor(2);
    }
    EXPECT_TRUE(requests(kFeedbackPath).empty());
    EXPECT_EQ(top(), page);

    // Spaces are a text: sent as typed.
    submit(page, "   ", "13800138000");
    auto sent = requests(kFeedbackPath);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].param("content"), "   ");
    // The phone is sent under the contactType parameter.
    EXPECT_EQ(sent[0].param("contactType"), "13800138000");
    EXPECT_EQ(messages(), std::vector<std::string>{"提交成功"});
}

TEST_F(FeedbackTest, ASuccessLeavesOneSecondLaterWithTheWaitingIndicatorGone) {
    auto page = openFeedback();
    ASSERT_TRUE(page);
    page->textView()->setText("页面很好用");
    page->textField()->setText("13800138000");
    EXPECT_TRUE(UIDriver::tap(page->submitControl()));
    // The HUD shows as soon as the tap sends the request, before settle lets the reply in.
    EXPECT_TRUE(ui::WaitingHUD::isVisible());
    settle();
    EXPECT_FALSE(ui::WaitingHUD::isVisible());
    EXPECT_EQ(messages(), std::vector<std::string>{"提交成功"});
    auto sent = requests(kFeedbackPath);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].param("content"), "页面很好用");

    // 0.9 then 0.2 seconds straddle the one-second leave: the page is still on top at 0.9 and the
    // settings page at 1.1.
    runFor(0.9);
    EXPECT_EQ(top(), page);
    runFor(0.2);
    EXPECT_EQ(top(), settings);
}

TEST_F(FeedbackTest, FailuresKeepTheScreenAndTheInput) {
    struct Case {
        const char* name;
        // arrange changes the service state before the submit that follows.
        std::function<void(svc::ServiceState&)> arrange;
    };
    const std::vector<Case> cases = {
        {"refused by the server", [](svc::ServiceState& s) { s.forceEnvelopeCode(kFeedbackPath, 1, 1, "内容不合规"); }},
        {"HTTP error", [](svc::ServiceState& s) { s.forceHTTPStatus(kFeedbackPath, 500); }},
        // The token refresh meets -402 again and again until the budget is spent:
        // the client ends with neither reply nor error.
        {"refresh budget spent", [](svc::ServiceState& s) { s.forceEnvelopeCode(kFeedbackPath, -402, 10); }},
    };
    // Logged in here and again after each reset, so every case starts from the same session and
    // service state.
    logIn();
    auto page = openFeedback();
    ASSERT_TRUE(page);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange(service().state());
        submit(page, "意见", "13800138000");
        EXPECT_EQ(messages(), std::vector<std::string>{"提交失败"});
        EXPECT_FALSE(ui::WaitingHUD::isVisible());
        runFor(2);
        EXPECT_EQ(top(), page);
        // The typed text survives each failure.
        EXPECT_EQ(page->textView()->text(), "意见");
        service().state().reset();
        logIn();
    }
}

TEST_F(FeedbackTest, GoingBackWithinTheSecondIsTheOnlyPop) {
    auto page = openFeedback();
    ASSERT_TRUE(page);
    submit(page, "意见", "13800138000");
    ASSERT_EQ(messages(), std::vector<std::string>{"提交成功"});
    // Back just before the second is up: the pop is still under way when it ends.
    runFor(0.8);
    ASSERT_TRUE(UIDriver::tapBarItem(true));
    runFor(1);
    EXPECT_EQ(top(), settings);
    // Two controllers remain, so the delayed leave after success did not pop a second time past
    // settings.
    EXPECT_EQ(stack->viewControllers().size(), 2u);
}

TEST_F(FeedbackTest, PlaceholderAndFormFollowTheEditing) {
    auto page = openFeedback();
    ASSERT_TRUE(page);
    EXPECT_EQ(page->title(), "意见反馈");
    EXPECT_EQ(page->textField()->keyboardType(), ui::KeyboardType::NumberPad);
    EXPECT_EQ(page->submitControl()->currentTitle(), "提交");
    // The text view above the phone row.
    EXPECT_LT(page->textView()->frame().maxY(), page->FieldView()->frame().y());
    // The placeholder shows while the text is empty and not being edited.
    EXPECT_FALSE(page->placeLabel()->isHidden());

    ASSERT_TRUE(page->textView()->becomeFirstResponder());
    EXPECT_TRUE(page->placeLabel()->isHidden());
    // ending editing on an empty text brings the placeholder back; with text typed it stays
    // hidden.
    page->tapView();
    EXPECT_FALSE(page->placeLabel()->isHidden());
    UIDriver::type(page->textView(), "好");
    page->tapView();
    EXPECT_TRUE(page->placeLabel()->isHidden());

    const double rest = page->textView()->frame().y();
    ASSERT_TRUE(page->textField()->becomeFirstResponder());
    runFor(0.3);
    // While the phone field edits, the constraint moves from 10 to -50, so the text view rises 60
    // points; 0.3 seconds lets the move finish.
    EXPECT_EQ(page->textViewTopConstraint()->constant(), -50);
    EXPECT_EQ(page->textView()->frame().y(), rest - 60);
    // A tap on the background ends the editing and the form slides back.
    tapView(page->view());
    EXPECT_FALSE(page->textField()->isFirstResponder());
    EXPECT_EQ(page->textViewTopConstraint()->constant(), 10);
    EXPECT_EQ(page->textView()->frame().y(), rest);
}

// Content that is not valid UTF-8 must come back as an error.
TEST_F(FeedbackTest, TheStandInRefusesTextThatIsNotUTF8) {
    auto out = std::make_shared<Result>();
    // collect fills out when the call ends, and waitAll waits for that.
    QVMMyHandler::feedBackWithContent(std::string("\xED\xA0\xBD", 3), "13800138000", collect(out));
    ASSERT_TRUE(waitAll({out}));
    EXPECT_TRUE(out->error);
    // A single logged request shows the content was still sent once, and the error came back in
    // the reply.
    EXPECT_EQ(service().state().requestLog(kFeedbackPath).size(), 1u);
}

} // namespace
