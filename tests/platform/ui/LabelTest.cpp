/*
 * Checks label sizing with one line, wrapped lines and capped lines, font shrinking to fit the
 * width down to a minimum scale, and attributed versus plain text. It checks where drawn lines sit
 * vertically by scanning rendered pixels. It also checks that new windows take the main screen's
 * size.
 */
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Screen.h"
#include "platform/testing/HarvestTest.h"
#include "platform/ui/Label.h"
#include "platform/ui/Snapshot.h"
#include "platform/ui/Window.h"
#include "tests/platform/ui/UiTestSupport.h"

using namespace ui;

namespace {

class LabelTest : public harness::HarvestTest {};

TEST_F(LabelTest, SizesLinesAndShrinking) {
    auto label = Label::create(Rect(0, 0, 60, 20));
    label->setFont(gfx::Font::systemFont(15));
    label->setText("一段比较长的说明文字需要换行显示");
    // With one line and a height of 0, sizeThatFits reports the full unwrapped width, beyond the
    // 60 offered.
    Size oneLine = label->sizeThatFits({60, 0});
    EXPECT_GT(oneLine.width, 60) << "one line ignores the width";
    label->setNumberOfLines(0);
    Size wrapped = label->sizeThatFits({60, 0});
    EXPECT_LE(wrapped.width, 60);
    // More than twice one line's height shows the text wrapped onto at least three lines.
    EXPECT_GT(wrapped.height, 2 * oneLine.height);
    label->setNumberOfLines(2);
    EXPECT_LT(label->sizeThatFits({60, 0}).height, wrapped.height);

    // Shrinking applies to one line and stops at the minimum scale.
    label->setNumberOfLines(1);
    label->setAdjustsFontSizeToFitWidth(true);
    label->setMinimumScaleFactor(0.5);
    // This text cannot fit 60 points even at the minimum, so the font stops at 15 × 0.5 = 7.5.
    EXPECT_DOUBLE_EQ(label->effectiveFont().pointSize(), 7.5);
    label->setText("短");
    EXPECT_DOUBLE_EQ(label->effectiveFont().pointSize(), 15);
    label->setText("一二三四五");
    double size = label->effectiveFont().pointSize();
    EXPECT_LT(size, 15);
    EXPECT_GT(size, 7.5);
    // The shrunk font makes the five characters fit the 60-point width, allowing 0.01 of
    // tolerance.
    EXPECT_LE(gfx::measureText("一二三四五", label->effectiveFont()).width, 60.01);

    // Attributed text sets the text; plain text clears the attributes.
    AttributedString styled("我已阅读并同意");
    styled.addColor({4, 3}, Color::fromHex(0x1D9BE7));
    label->setAttributedText(styled);
    EXPECT_EQ(label->text(), "我已阅读并同意");
    label->setText("plain");
    EXPECT_FALSE(label->attributedText().has_value());
    // A label with no text fits to a zero size.
    EXPECT_EQ(Label::create()->sizeThatFits({100, 100}), (Size{0, 0}));
    EXPECT_FALSE(label->isUserInteractionEnabled());
}

// Rows of the drawing that hold ink: [first, last], or {-1, -1} for none.
std::pair<int, int> inkRows(const ViewPtr& view) {
    auto canvas = renderToCanvas(view, 1);
    std::pair<int, int> rows{-1, -1};
    for (int y = 0; y < int(view->bounds().height()); ++y)
        for (int x = 0; x < int(view->bounds().width()); ++x)
            if (canvas->pixelAt(x, y).alpha() > 0.5) {
                if (rows.first < 0) rows.first = y;
                rows.second = y;
                break;
            }
    return rows;
}

// Lines that fit are centred in the label's height; lines cut by it start at
// its top, and nothing is drawn below its bottom.
TEST_F(LabelTest, LinesSitCentredWhenTheyFitAndFromTheTopWhenCut) {
    struct Case {
        const char* what;
        int lines;
        double height;
        bool centred;
    } cases[] = {
        {"one line in a tall label", 1, 80, true},
        {"two wrapped lines in a tall label", 0, 120, true},
        {"four wrapped lines cut to the height", 0, 30, false},
    };
    for (const auto& c : cases) {
        auto label = Label::create(Rect(0, 0, 60, c.height));
        label->setFont(gfx::Font::systemFont(15));
        label->setTextColor(Color::blackColor());
        label->setNumberOfLines(c.lines);
        // Short text for the one-line case, wrapping text for the 120-high label, and longer text
        // that overflows the 30-high label.
        label->setText(c.lines == 1 ? "居中" : c.height > 100 ? "一段需要换行的文字" : "一段比较长的说明文字需要换行显示");
        auto [top, bottom] = inkRows(label);
        ASSERT_GE(top, 0) << c.what;
        // Blank rows below the last inked row; for example, a height of 80 with the last ink on
        // row 49 gives 30.
        const int below = int(c.height) - 1 - bottom;
        if (c.centred) {
            // Centred means the top and bottom margins differ by at most 6 rows.
            EXPECT_NEAR(top, below, 6) << c.what;
        } else {
            // A cut block starts within 6 rows of the top, and its ink stays inside the label.
            EXPECT_LT(top, 6) << c.what;
            EXPECT_GE(below, 0) << c.what;
        }
    }
}

TEST_F(LabelTest, WindowsTakeTheMainScreensSize) {
    // The window frame is 375 by 667 before the screen size is changed.
    EXPECT_EQ(Window::create()->frame(), Rect(0, 0, 375, 667));
    gfx::Screen::main()->setSize({320, 480});
    auto window = Window::create();
    EXPECT_EQ(window->frame(), Rect(0, 0, 320, 480));
    window->makeKeyAndVisible();
    EXPECT_TRUE(window->isKeyWindow());
    EXPECT_EQ(Window::keyWindow(), window);
}

} // namespace
