/*
 * Tests `QVMBaseCell`. A cell loaded from its interface file has highlighting and a bottom line; a
 * cell built in code has neither. It covers how `formatFloat` picks one or two decimals, and how
 * the bottom-line variants replace each other and keep their pins. It covers highlight colours and
 * how they are restored, and registering and dequeuing under the class name.
 */
#include <gtest/gtest.h>

#include "Tool/Category/UIColor/UIColor+ColorExtension.h"
#include "platform/graphics/Screen.h"
#include "platform/testing/HarvestTest.h"
#include "platform/ui/InterfaceFile.h"
#include "platform/ui/TableView.h"
#include "shell/base/QVMBaseCell.h"

namespace {

class BaseCellTest : public harness::HarvestTest {
protected:
    // The interface file is looked up by the reuse identifier, which the last test expects to be
    // "QVMBaseCell".
    static std::shared_ptr<QVMBaseCell> fromFile() {
        return ui::InterfaceFile::loadView<QVMBaseCell>(QVMBaseCell::cellReuseIdentifier());
    }
    static double screenWidth() { return gfx::Screen::main()->size().width; }
};

// The cases expect one decimal when the value times ten is whole (3.0, 2.5, -1.5) and two decimals
// otherwise. That is why 1.234 becomes "1.23" and 100.05 keeps "100.05".
TEST_F(BaseCellTest, FormatFloatDecidesInSinglePrecision) {
    struct Case {
        float value;
        const char* text;
    } cases[] = {
        {3.0f, "3.0"},   {2.5f, "2.5"},   {2.55f, "2.55"}, {1.234f, "1.23"},  {0.0f, "0.0"},
        {-1.5f, "-1.5"}, {100.05f, "100.05"},
        // 0.3f × 10 is exactly 3 in single precision (not in double).
        {0.3f, "0.3"},
    };
    for (const auto& c : cases) EXPECT_EQ(QVMBaseCell::formatFloat(c.value), c.text) << c.value;
}

TEST_F(BaseCellTest, CellFromItsFileHasHighlightAndTheOuterLine) {
    auto cell = fromFile();
    ASSERT_TRUE(cell);
    EXPECT_TRUE(cell->highlightEnabled());
    EXPECT_EQ(cell->selectionStyle(), ui::TableViewCellSelectionStyle::None);
    auto line = cell->bottomLine();
    ASSERT_TRUE(line);
    // On the cell, so an accessory's narrower content view does not cut it short.
    EXPECT_EQ(line->superview(), cell);
    // The line sits one point above the cell's bottom and is as wide as the screen, not the cell.
    EXPECT_EQ(line->frame(), ui::Rect(0, cell->frame().height() - 1, screenWidth(), 1));
    EXPECT_EQ(line->backgroundColor(), ext::colorWithHEX(0xDFDFDF));
    EXPECT_DOUBLE_EQ(line->alpha(), 0.5);
    EXPECT_DOUBLE_EQ(QVMBaseCell::cellHeight(), 44);
    EXPECT_DOUBLE_EQ(cell->instanceCellHeight(), 44);

    // A cell built in code gets no bottom line and no highlight. Hiding a line that does not exist
    // must be harmless.
    auto code = std::make_shared<QVMBaseCell>();
    EXPECT_FALSE(code->highlightEnabled());
    EXPECT_FALSE(code->bottomLine());
    EXPECT_EQ(code->selectionStyle(), ui::TableViewCellSelectionStyle::None);
    code->hidenBottomLine();  // none yet: nothing
}

TEST_F(BaseCellTest, EachLineVariantReplacesTheLast) {
    auto cell = fromFile();
    cell->setFrame(ui::Rect(0, 0, 320, 60));
    auto outer = cell->bottomLine();

    // Each variant removes the previous line from the cell. For a cell 60 high, the inner line
    // goes at y = 59 across the full 320 width.
    cell->showInBottomLine();
    EXPECT_FALSE(outer->superview());
    auto inner = cell->bottomLine();
    EXPECT_EQ(inner->superview(), cell);
    EXPECT_EQ(inner->frame(), ui::Rect(0, 59, 320, 1));
    EXPECT_EQ(inner->backgroundColor(), ext::colorWithHEX(0xECECEC));
    EXPECT_DOUBLE_EQ(inner->alpha(), 0.5);

    // With a 15 inset the line starts at x = 15 and is 320 - 15 = 305 wide.
    cell->spaceBottomLineConstant(15);
    EXPECT_FALSE(inner->superview());
    EXPECT_EQ(cell->bottomLine()->frame(), ui::Rect(15, 59, 305, 1));  // ends at the cell's edge
    EXPECT_EQ(cell->bottomLine()->superview(), cell);

    // The extra 5 is used only for the first frame (y = 60 - 5 = 55, full width). After layout,
    // the pins put it at y = 59 with width 305, and at y = 79 once the cell is 80 high.
    cell->spaceBottomLineConstantLeft(15, 5);
    auto held = cell->bottomLine();
    EXPECT_EQ(held->frame(), ui::Rect(15, 55, 320, 1));  // the offset places the first frame only
    cell->layoutIfNeeded();
    EXPECT_EQ(held->frame(), ui::Rect(15, 59, 305, 1));
    cell->setFrame(ui::Rect(0, 0, 320, 80));
    cell->layoutIfNeeded();
    EXPECT_EQ(held->frame(), ui::Rect(15, 79, 305, 1));

    // Hiding keeps the pinned line on the cell and only sets it hidden.
    cell->hidenBottomLine();
    EXPECT_TRUE(held->isHidden());

    // A pinned line replaced (a reused row) takes its pins along; the layout still runs.
    cell->spaceBottomLineConstantLeft(10, 5);
    // Replacing a pinned line and dropping the last outside reference must leave no constraints on
    // the cell, and a later layout must not fail.
    cell->showOutBottomLine();
    held.reset();
    cell->setFrame(ui::Rect(0, 0, 320, 90));
    cell->layoutIfNeeded();
    EXPECT_TRUE(cell->constraints().empty());
}

TEST_F(BaseCellTest, HighlightTintsAndRestores) {
    // Highlighting turns the content view 0xEEEEEE; un-highlighting brings back whatever colour it
    // had before, here red.
    const auto red = ext::colorWithHEX(0xFF0000);
    auto cell = fromFile();
    cell->contentView()->setBackgroundColor(red);
    cell->setHighlighted(true, false);
    EXPECT_EQ(cell->contentView()->backgroundColor(), ext::colorWithHEX(0xEEEEEE));
    cell->setHighlighted(false, false);
    EXPECT_EQ(cell->contentView()->backgroundColor(), red);

    auto fresh = fromFile();
    // Un-highlighting a cell that was never highlighted gives white.
    fresh->setHighlighted(false, false);
    EXPECT_EQ(fresh->contentView()->backgroundColor(), ui::Color::whiteColor());

    // With highlighting off, as for a cell built in code, `setHighlighted` leaves the background
    // as it is.
    auto code = std::make_shared<QVMBaseCell>();
    code->contentView()->setBackgroundColor(red);
    code->setHighlighted(true, false);
    EXPECT_EQ(code->contentView()->backgroundColor(), red);
    code->setHighlighted(false, false);
    EXPECT_EQ(code->contentView()->backgroundColor(), red);
}

TEST_F(BaseCellTest, RegisteredAndDequeuedByClassName) {
    auto table = ui::TableView::create(ui::Rect(0, 0, 320, 480));
    EXPECT_EQ(QVMBaseCell::cellReuseIdentifier(), "QVMBaseCell");
    QVMBaseCell::registerWithTableView(*table);
    // Registration is by class name, so the dequeued cell comes from the interface file. Its
    // `highlightEnabled` being true shows this.
    auto cell = QVMBaseCell::cellForRowAtIndexPath(ui::IndexPath::forRow(0, 0), *table);
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->reuseIdentifier(), "QVMBaseCell");
    EXPECT_TRUE(cell->highlightEnabled());  // made from its file
}

} // namespace
