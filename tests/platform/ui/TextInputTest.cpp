/*
 * Exercises text fields and text views through their editing entry points. A recording delegate
 * logs each proposed change and can refuse beginning, ending, return or edits that would run too
 * long. The fixture gives every test a window holding two fields, with only the first wired to the
 * delegate, so focus moves and refusals show up in the log. The tests cover UTF-16 ranges in
 * change requests, secure entry, notifications and control events, one first responder per window,
 * taps and the clear button, and text view scrolling.
 */
#include <any>
#include <string>
#include <vector>

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Text.h"
#include "platform/testing/HarvestTest.h"
#include "tests/platform/ui/UiTestSupport.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Touch.h"
#include "platform/ui/Window.h"

using namespace ui;

namespace {

// Records the ranges it is asked about and refuses past a maximum length
// (counted in UTF-16 units, as the callers do).
struct EditingRecorder : TextFieldDelegate, TextViewDelegate {
    // Entries are either event names such as "begin" or "location,length:replacement", in the
    // order the callbacks arrive.
    std::vector<std::string> log;
    // This is the limit check applies, in UTF-16 units. The default of 100 lets everything these
    // tests type through until a test lowers it.
    size_t maxLength = 100;
    bool allowBegin = true, allowEnd = true, allowReturn = true;

    bool textFieldShouldBeginEditing(TextField&) override { return allowBegin; }
    void textFieldDidBeginEditing(TextField&) override { log.push_back("begin"); }
    bool textFieldShouldEndEditing(TextField&) override { return allowEnd; }
    void textFieldDidEndEditing(TextField&) override { log.push_back("end"); }
    bool shouldChangeCharactersInRange(TextField& f, Range r, const std::string& s) override {
        return check(f.text(), r, s);
    }
    bool textFieldShouldReturn(TextField&) override {
        log.push_back("return");
        return allowReturn;
    }
    bool shouldChangeTextInRange(TextView& v, Range r, const std::string& s) override { return check(v.text(), r, s); }
    void textViewDidChange(TextView&) override { log.push_back("changed"); }

    // Logs the request, then accepts it only if the resulting length fits: current length, minus
    // the replaced units, plus the new ones. For "abc" with maxLength 4, inserting an emoji gives
    // 3 − 0 + 2 = 5, so the change is refused.
    bool check(const std::string& text, Range r, const std::string& s) {
        log.push_back(std::to_string(r.location) + "," + std::to_string(r.length) + ":" + s);
        return fnd::text::utf16Length(text) - r.length + fnd::text::utf16Length(s) <= maxLength;
    }
};

class TextInputTest : public harness::HarvestTest {
protected:
    // The base SetUp runs first. Both fields share one window so that focus can move between them,
    // and only field reports to the delegate.
    void SetUp() override {
        HarvestTest::SetUp();
        window = Window::create(Rect(0, 0, 320, 480));
        field = TextField::create(Rect(10, 10, 200, 40));
        other = TextField::create(Rect(10, 60, 200, 40));
        window->addSubview(field);
        window->addSubview(other);
        delegate = std::make_shared<EditingRecorder>();
        field->setDelegate(delegate);
    }
    std::shared_ptr<Window> window;
    std::shared_ptr<TextField> field, other;
    std::shared_ptr<EditingRecorder> delegate;
};

// "a" is one UTF-16 unit, the emoji two and "中" one, so "中" goes in at location 3. The first
// backspace removes (3,1), and the second removes the whole emoji as (1,2). "begin" comes first
// because insertText on an unfocused field starts editing.
TEST_F(TextInputTest, ShouldChangeSeesUtf16RangesAndEmojiStayWhole) {
    EXPECT_TRUE(field->insertText("a"));
    EXPECT_TRUE(field->insertText("😀"));
    EXPECT_TRUE(field->insertText("中"));
    EXPECT_EQ(field->text(), "a😀中");
    EXPECT_TRUE(field->deleteBackward());
    EXPECT_TRUE(field->deleteBackward());
    EXPECT_EQ(field->text(), "a");
    EXPECT_EQ(delegate->log, (std::vector<std::string>{"begin", "0,0:a", "1,0:😀", "3,0:中", "3,1:", "1,2:"}));

    // A maximum length of 4 units: the emoji (two units) does not fit after three letters.
    delegate->maxLength = 4;
    // This makes the text "abc", three units. The emoji would bring it to 5, over the limit of 4,
    // while "d" brings it to exactly 4.
    field->insertText("bc");
    EXPECT_FALSE(field->insertText("😀"));
    EXPECT_TRUE(field->insertText("d"));
    EXPECT_EQ(field->text(), "abcd");
    // A range that splits a surrogate pair never leaves half a character behind.
    field->setText("x😀");
    delegate->maxLength = 100;
    EXPECT_TRUE(field->replaceCharactersInRange({2, 1}, "y"));
    EXPECT_EQ(field->text(), "xy") << "the half-covered emoji goes whole";
}

TEST_F(TextInputTest, SecureEntryTogglesAndKeepsTheText) {
    field->insertText("pass1234");
    // Three toggles starting from off leave secure entry on. Each toggle must keep both the text
    // and the focus.
    for (int i = 0; i < 3; ++i) {
        field->setSecureTextEntry(!field->isSecureTextEntry());
        EXPECT_EQ(field->text(), "pass1234");
        EXPECT_TRUE(field->isFirstResponder());
    }
    EXPECT_TRUE(field->isSecureTextEntry());
    field->insertText("5");
    EXPECT_EQ(field->text(), "pass12345") << "typing after a toggle appends";
    // masked produces one bullet per character, not per UTF-16 unit: three bullets for four units
    // here.
    EXPECT_EQ(textinput::masked("a😀中"), "•••");
}

TEST_F(TextInputTest, UserEditsNotifyButSetTextDoesNot) {
    std::vector<std::string> seen;
    // The observer casts the notification object to shared_ptr<TextField>, and std::any_cast
    // throws std::bad_any_cast if the object has another type.
    auto token = fnd::NotificationCenter::defaultCenter()->addObserver(
        TextField::textDidChangeNotification, [&](const fnd::Notification& n) {
            auto f = std::any_cast<std::shared_ptr<TextField>>(n.object);
            seen.push_back(f == field ? field->text() : "other");
        });
    int changed = 0;
    field->addTarget(nullptr, "", ControlEventEditingChanged, [&] { ++changed; });
    // setText sends neither the notification nor the editing-changed event. insertText and
    // clearText each send both, so the observer records "preset!" and then the empty text, and
    // changed counts 2.
    field->setText("preset");
    field->insertText("!");
    field->clearText();
    EXPECT_EQ(seen, (std::vector<std::string>{"preset!", ""}));
    EXPECT_EQ(changed, 2);
    // A refused change sends nothing.
    delegate->maxLength = 0;
    // With maxLength 0, check refuses any insertion.
    field->insertText("x");
    EXPECT_EQ(seen.size(), 2u);
}

TEST_F(TextInputTest, OneFirstResponderPerWindow) {
    // When other takes focus, field ends editing, so the delegate logs "begin" then "end". other
    // has no delegate and logs nothing.
    EXPECT_TRUE(field->becomeFirstResponder());
    EXPECT_TRUE(other->becomeFirstResponder());
    EXPECT_FALSE(field->isFirstResponder());
    EXPECT_TRUE(other->isFirstResponder());
    EXPECT_EQ(delegate->log, (std::vector<std::string>{"begin", "end"}));

    // A field that refuses to end keeps the focus, unless forced.
    field->becomeFirstResponder();
    // With allowEnd false, field keeps the focus. endEditing(false) asks the field and is refused,
    // while endEditing(true) resigns it anyway and leaves the window with no first responder.
    delegate->allowEnd = false;
    EXPECT_FALSE(other->becomeFirstResponder());
    EXPECT_TRUE(field->isFirstResponder());
    EXPECT_FALSE(window->endEditing(false));
    EXPECT_TRUE(window->endEditing(true));
    EXPECT_EQ(window->currentFirstResponder(), nullptr);
    EXPECT_FALSE(field->isEditing());

    // Refusing to begin; disabled fields never begin; another window has its own.
    delegate->allowBegin = false;
    EXPECT_FALSE(field->becomeFirstResponder());
    // insertText has to begin editing first, so refusing to begin also blocks the insertion.
    EXPECT_FALSE(field->insertText("x"));
    other->setEnabled(false);
    EXPECT_FALSE(other->becomeFirstResponder());
    auto second = Window::create(Rect(0, 0, 320, 480));
    auto third = TextField::create(Rect(0, 0, 100, 30));
    second->addSubview(third);
    other->setEnabled(true);
    EXPECT_TRUE(other->becomeFirstResponder());
    // third is in a different window, so its taking focus leaves other focused in the first
    // window.
    EXPECT_TRUE(third->becomeFirstResponder());
    EXPECT_TRUE(other->isFirstResponder());

    // Removing the responder from its window resigns it.
    other->removeFromSuperview();
    // Removing other from the window ends its focus, and the window is left with no first
    // responder.
    EXPECT_FALSE(other->isFirstResponder());
    EXPECT_EQ(window->currentFirstResponder(), nullptr);
}

TEST_F(TextInputTest, TapsBeginEditingAndTheClearButtonEmpties) {
    // The recognizer force-ends editing on any tap it gets. Tapping the empty point (300,400)
    // therefore unfocuses the field, but the tap on the field itself still focuses it.
    auto tap = TapGestureRecognizer::create([&](GestureRecognizer&) { window->endEditing(true); });
    window->addGestureRecognizer(tap);
    TouchSequence::tapView(field);
    EXPECT_TRUE(field->isFirstResponder()) << "the field's tap is not the window's";
    TouchSequence::tap(window, {300, 400});
    EXPECT_FALSE(field->isFirstResponder());

    // WhileEditing shows the clear button only during editing. After setText it stays hidden until
    // the field becomes first responder.
    field->setClearButtonMode(TextFieldViewMode::WhileEditing);
    field->setText("abc");
    EXPECT_FALSE(field->isClearButtonVisible());
    field->becomeFirstResponder();
    EXPECT_TRUE(field->isClearButtonVisible());
    // clearButtonRect is in the field's coordinates, while TouchSequence::tap takes window
    // coordinates, hence the conversion.
    Rect c = field->convertRectToView(field->clearButtonRect(), window);
    TouchSequence::tap(window, {c.midX(), c.midY()});
    EXPECT_EQ(field->text(), "");
    EXPECT_FALSE(field->isClearButtonVisible());

    int exits = 0;
    field->addTarget(nullptr, "", ControlEventEditingDidEndOnExit, [&] { ++exits; });
    // pressReturn returns the delegate's answer. The EditingDidEndOnExit action fires only when
    // return is allowed, so two presses give one exit.
    EXPECT_TRUE(field->pressReturn());
    delegate->allowReturn = false;
    EXPECT_FALSE(field->pressReturn());
    EXPECT_EQ(exits, 1);
}

// Each accepted edit is logged by shouldChangeTextInRange, then textViewDidChange, and also posts
// one notification. "意见" is two UTF-16 units, so the newline goes in at 2 and the backspace
// removes (2,1). Turning editing off resigns first responder and refuses further input.
TEST_F(TextInputTest, TextViewEditsThroughItsDelegate) {
    auto view = TextView::create(Rect(0, 120, 300, 100));
    window->addSubview(view);
    view->setDelegate(delegate);
    int notes = 0;
    auto token = fnd::NotificationCenter::defaultCenter()->addObserver(TextView::textDidChangeNotification,
                                                                       [&](const fnd::Notification&) { ++notes; });
    view->insertText("意见");
    view->insertText("\n");
    view->deleteBackward();
    EXPECT_EQ(view->text(), "意见");
    EXPECT_EQ(delegate->log, (std::vector<std::string>{"0,0:意见", "changed", "2,0:\n", "changed", "2,1:", "changed"}));
    EXPECT_EQ(notes, 3);
    EXPECT_TRUE(view->isFirstResponder());
    view->setEditable(false);
    EXPECT_FALSE(view->isFirstResponder());
    EXPECT_FALSE(view->insertText("x"));
}

TEST_F(TextInputTest, TextViewKeepsTheCaretInSightAndScrollsBySwipe) {
    auto view = TextView::create(Rect(0, 120, 300, 100));
    window->addSubview(view);
    // Each insertion moves the offset so the caret stays in sight. After the last line the offset
    // equals content height minus the 100-point view height.
    for (int line = 1; line <= 14; ++line) view->insertText("第" + std::to_string(line) + "行意见\n");
    // Twelve lines overflow the view: the end, where the caret is, shows.
    EXPECT_GT(view->contentSize().height, 200);
    EXPECT_TRUE(view->canScrollVertically());
    EXPECT_DOUBLE_EQ(view->contentOffset().y, view->contentSize().height - view->bounds().height());
    // A swipe down brings the first lines back; typing goes back to the caret.
    view->driveDrag({0, 300});
    view->driveRelease();
    runFor(2);
    EXPECT_DOUBLE_EQ(view->contentOffset().y, 0);
    view->insertText("好");
    // Typing scrolls back to the caret at the end.
    EXPECT_DOUBLE_EQ(view->contentOffset().y, view->contentSize().height - view->bounds().height());
    // Cut back to one line, the text shows from the top.
    view->setText("短");
    // One line fits, so the offset returns to 0 and vertical scrolling is no longer possible.
    EXPECT_DOUBLE_EQ(view->contentOffset().y, 0);
    EXPECT_FALSE(view->canScrollVertically());
}

} // namespace
