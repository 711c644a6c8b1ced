/*
 * Checks where the text caret appears in a single-line field and a multi-line text view that share
 * one window, how it blinks on the app clock, and how it follows first-responder status. caretOf
 * and hasCaret both lay out the input first and then search its direct subviews for a Caret, so
 * they see positions after any pending layout.
 */
#include <memory>

#include "platform/graphics/TextLayout.h"
#include "platform/testing/HarvestTest.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Window.h"

using namespace ui;

namespace {

class CaretTest : public harness::HarvestTest {
protected:
    void SetUp() override {
        HarvestTest::SetUp();
        window = Window::create(Rect(0, 0, 320, 480));
        field = TextField::create(Rect(10, 10, 200, 40));
        view = TextView::create(Rect(10, 60, 200, 200));
        window->addSubview(field);
        window->addSubview(view);
    }
    // The caret shown in `input` now, if any.
    static std::shared_ptr<Caret> caretOf(const ViewPtr& input) {
        input->layoutIfNeeded();
        for (auto& s : input->subviews())
            if (auto c = std::dynamic_pointer_cast<Caret>(s); c && !c->isHidden()) return c;
        return nullptr;
    }
    // Unlike caretOf, this counts a Caret even while it is hidden mid-blink, so false means the
    // caret was removed and not just blinked off.
    static bool hasCaret(const ViewPtr& input) {
        input->layoutIfNeeded();
        for (auto& s : input->subviews())
            if (std::dynamic_pointer_cast<Caret>(s)) return true;
        return false;
    }
    std::shared_ptr<Window> window;
    std::shared_ptr<TextField> field;
    std::shared_ptr<TextView> view;
};

TEST_F(CaretTest, TheEditedFieldShowsABlinkingCaretAfterItsText) {
    EXPECT_FALSE(hasCaret(field));
    ASSERT_TRUE(field->becomeFirstResponder());
    auto caret = caretOf(field);
    ASSERT_TRUE(caret);
    EXPECT_EQ(caret->frame().x(), 0);
    // The field is 40 high, so its vertical middle is 20 in its own coordinates (30 in the window
    // minus the 10 offset); the caret must sit within half a point of it.
    EXPECT_NEAR(caret->frame().midY(), 30 - 10, 0.5);
    EXPECT_GT(caret->frame().height(), 10);
    EXPECT_EQ(caret->backgroundColor(), field->tintColor());

    field->insertText("ab");
    caret = caretOf(field);
    ASSERT_TRUE(caret);
    EXPECT_NEAR(caret->frame().x(), gfx::measureText("ab", field->font()).width, 0.01);

    // It blinks on the app's clock and shows steadily again at an edit.
    runFor(Caret::kBlink + 0.01);
    EXPECT_FALSE(caretOf(field));
    runFor(Caret::kBlink);
    EXPECT_TRUE(caretOf(field));
    runFor(Caret::kBlink);
    EXPECT_FALSE(caretOf(field));
    field->insertText("c");
    EXPECT_TRUE(caretOf(field));

    // Secure text: after the bullets.
    field->setSecureTextEntry(true);
    field->setText("abc");
    // With secure entry, the caret's x equals the width of the masked string, not the width of the
    // plain text.
    EXPECT_NEAR(caretOf(field)->frame().x(), gfx::measureText(textinput::masked("abc"), field->font()).width, 0.01);

    // The other input takes the keyboard: the caret goes with it.
    ASSERT_TRUE(view->becomeFirstResponder());
    EXPECT_FALSE(hasCaret(field));
    EXPECT_TRUE(caretOf(view));
    view->resignFirstResponder();
    EXPECT_FALSE(hasCaret(view));
}

TEST_F(CaretTest, ATextViewsCaretFollowsItsLastLine) {
    ASSERT_TRUE(view->becomeFirstResponder());
    auto first = caretOf(view);
    ASSERT_TRUE(first);
    const Rect start = first->frame();
    view->insertText("ab");
    EXPECT_NEAR(caretOf(view)->frame().x(), start.x() + gfx::measureText("ab", view->font()).width, 0.01);
    // Typing on the same line moves the caret right by the text's measured width and leaves its y
    // unchanged.
    EXPECT_EQ(caretOf(view)->frame().y(), start.y());
    view->insertText("\n");
    EXPECT_EQ(caretOf(view)->frame().x(), start.x());
    EXPECT_GT(caretOf(view)->frame().y(), start.y());
    // A long line wraps: the caret ends up on a lower line, within the box.
    view->setText("");
    view->insertText("one two three four five six seven eight nine ten eleven twelve");
    const Rect wrapped = caretOf(view)->frame();
    EXPECT_GT(wrapped.y(), start.y());
    // maxX staying below the bounds width shows that the long line wrapped and did not run past
    // the box.
    EXPECT_LT(wrapped.maxX(), view->bounds().width());
}

} // namespace
