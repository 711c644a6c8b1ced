/*
 * Tests ui::PickerView selection rules with a two-column data source whose second column starts
 * empty. Columns acts as both data source and delegate: it reads titles from rows and logs each
 * didSelectRow. This lets tests tell silent programmatic selection from reported user selection.
 * The cases cover kNoRow for empty or missing components, clamping on reload, and tap-to-select
 * geometry.
 */
#include <memory>
#include <string>
#include <vector>

#include "platform/testing/HarvestTest.h"
#include "tests/platform/ui/UiTestSupport.h"
#include "platform/ui/PickerView.h"
#include "platform/ui/Touch.h"
#include "platform/ui/Window.h"

namespace {

// Columns of titles; records what the user picked.
struct Columns : ui::PickerViewDataSource, ui::PickerViewDelegate {
    std::vector<std::vector<std::string>> rows;
    // Each entry records one delegate call; an empty list means no selection was reported.
    std::vector<std::pair<int, int>> picked;  // (row, component)

    int numberOfComponents(ui::PickerView&) override { return int(rows.size()); }
    int numberOfRowsInComponent(ui::PickerView&, int c) override { return int(rows[size_t(c)].size()); }
    std::optional<std::string> titleForRow(ui::PickerView&, int row, int c) override {
        return rows[size_t(c)][size_t(row)];
    }
    void didSelectRow(ui::PickerView&, int row, int c) override { picked.emplace_back(row, c); }
};

class PickerViewTest : public harness::HarvestTest {
protected:
    void SetUp() override {
        HarvestTest::SetUp();
        // The picker sits at y = 200 in a 320-wide window; the tap test adds that 200 to go from
        // picker to window coordinates.
        window = ui::Window::create(ui::Rect(0, 0, 320, 480));
        picker = ui::PickerView::create(ui::Rect(0, 200, 320, 216));
        window->addSubview(picker);
        columns = std::make_shared<Columns>();
        // Column 0 has five rows and column 1 none, so both the filled and the empty cases are
        // present from the start.
        columns->rows = {{"a", "b", "c", "d", "e"}, {}};
        picker->setDataSource(columns);
        picker->setDelegate(columns);
    }
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::PickerView> picker;
    std::shared_ptr<Columns> columns;
};

TEST_F(PickerViewTest, SelectionPerComponentIsMinusOneWhenEmpty) {
    EXPECT_EQ(picker->numberOfComponents(), 2);
    EXPECT_EQ(picker->numberOfRowsInComponent(0), 5);
    // A non-empty component starts at row 0; an empty or missing one reports kNoRow.
    EXPECT_EQ(picker->selectedRowInComponent(0), 0);
    EXPECT_EQ(picker->selectedRowInComponent(1), ui::PickerView::kNoRow);
    EXPECT_EQ(picker->selectedRowInComponent(7), ui::PickerView::kNoRow);
    EXPECT_EQ(picker->titleForRow(3, 0), "d");
    // A row out of range gives an empty title rather than none.
    EXPECT_EQ(picker->titleForRow(5, 0), "");

    // Programmatic selection tells no one; rows out of range are ignored.
    picker->selectRow(3, 0, true);
    EXPECT_EQ(picker->selectedRowInComponent(0), 3);
    // Rows -1, 5 and 100 fall outside 0..4 and change nothing, as do selections in the empty
    // component 1 and the missing component 2.
    for (int row : {-1, 5, 100}) picker->selectRow(row, 0, false);
    picker->selectRow(0, 1, false);
    picker->selectRow(0, 2, false);
    EXPECT_EQ(picker->selectedRowInComponent(0), 3);
    EXPECT_EQ(picker->selectedRowInComponent(1), ui::PickerView::kNoRow);
    EXPECT_TRUE(columns->picked.empty());

    // Without a data source there is nothing.
    auto bare = ui::PickerView::create();
    EXPECT_EQ(bare->numberOfComponents(), 0);
    EXPECT_EQ(bare->selectedRowInComponent(0), ui::PickerView::kNoRow);
}

// After a reload the selected row stays if the new rows still have it, or moves to the new last
// row. From row 4: 6 rows keep 4, 2 rows give 1, no rows give kNoRow, and 3 rows then give 0.
TEST_F(PickerViewTest, ReloadingAComponentClampsItsSelection) {
    picker->selectRow(4, 0, false);
    struct Step {
        std::vector<std::string> rows;
        int selected;
    };
    // Kept where the new rows have it, else the last row; none when empty.
    const std::vector<Step> steps = {
        {{"a", "b", "c", "d", "e", "f"}, 4},
        {{"a", "b"}, 1},
        {{}, ui::PickerView::kNoRow},
        {{"x", "y", "z"}, 0},
    };
    for (const auto& step : steps) {
        columns->rows[0] = step.rows;
        picker->reloadComponent(0);
        EXPECT_EQ(picker->numberOfRowsInComponent(0), int(step.rows.size()));
        EXPECT_EQ(picker->selectedRowInComponent(0), step.selected);
    }
    // A reload of another component leaves this one alone.
    columns->rows[1] = {"1", "2"};
    picker->selectRow(2, 0, false);
    picker->reloadComponent(1);
    EXPECT_EQ(picker->selectedRowInComponent(0), 2);
    // Component 1 now has rows, so its selection becomes 0 while component 0 keeps 2.
    EXPECT_EQ(picker->selectedRowInComponent(1), 0);
    // reloadAllComponents re-reads the component count too.
    columns->rows.push_back({"p"});
    picker->reloadAllComponents();
    EXPECT_EQ(picker->numberOfComponents(), 3);
    EXPECT_EQ(picker->selectedRowInComponent(2), 0);
    EXPECT_EQ(picker->selectedRowInComponent(0), 2);
}

TEST_F(PickerViewTest, TheUserTurningTheWheelTellsTheDelegate) {
    // Returns whether the row was selected; row 9 of 5 and any row of the empty column fail and
    // tell the delegate nothing.
    EXPECT_TRUE(picker->userSelectRow(2, 0));
    EXPECT_FALSE(picker->userSelectRow(9, 0));
    EXPECT_FALSE(picker->userSelectRow(0, 1));
    EXPECT_EQ(columns->picked, (std::vector<std::pair<int, int>>{{2, 0}}));

    // A tap on the row under the selected one turns the wheel to it.
    ui::Rect below = picker->rectForRow(3, 0);
    EXPECT_EQ(below.y(), picker->rectForRow(2, 0).maxY());
    // rectForRow is in picker coordinates; adding 200 turns its midpoint into a window point.
    ui::TouchSequence::tap(window, {below.midX(), 200 + below.midY()});
    EXPECT_EQ(picker->selectedRowInComponent(0), 3);
    EXPECT_EQ(columns->picked.back(), (std::pair<int, int>{3, 0}));
    // The two components split the 320 width evenly: the second starts at x 160, is 160 wide and
    // 216 tall.
    EXPECT_EQ(picker->rectForComponent(1), ui::Rect(160, 0, 160, 216));
}

} // namespace
