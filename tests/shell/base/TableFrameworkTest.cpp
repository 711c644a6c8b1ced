/*
 * Tests the table framework. KKTableViewDataSource answers a table's questions from shared
 * sections of BaseViewModel row descriptors, and it dispatches tap and detail callbacks by cell
 * class. KKTableViewController screens take a data source, reload on a later loop turn, and fill
 * each cell from its descriptor. The list screen adds refresh header and footer controls. The
 * helpers build descriptors and record callback arguments in Tap. The fixture owns a standalone
 * data source and grouped table, so data-source answers can be checked without a screen.
 */
#include <gtest/gtest.h>

#include "Tool/Category/UIColor/UIColor+ColorExtension.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/RefreshControl.h"
#include "shell/base/KKTableViewBaseCell.h"
#include "shell/base/KKTableViewController.h"
#include "tests/shell/base/ScreenFixture.h"

namespace {

// Keeps the last model passed to updateCellWithSource and a call count, so a test can see which
// model reached the cell.
class RowCellA : public KKTableViewBaseCell {
    QVM_CELL_CLASS(RowCellA, KKTableViewBaseCell)

public:
    std::shared_ptr<BaseModel> shown;
    int updates = 0;
    void updateCellWithSource(const std::shared_ptr<BaseModel>& model) override {
        shown = model;
        ++updates;
    }
};
class RowCellB : public KKTableViewBaseCell {
    QVM_CELL_CLASS(RowCellB, KKTableViewBaseCell)
};
QVM_REGISTER_CELL(RowCellA);
QVM_REGISTER_CELL(RowCellB);

class FormScreen : public KKTableViewController {
    FND_CLASS(FormScreen, KKTableViewController)
};

// The near-zero height the data source reports for spacing it does not show. It is built as a
// float 0.01 widened to double, so exact equality matches the value the code returns.
constexpr double kNoSpacing = static_cast<double>(0.01f);

// Builds a descriptor; vcClass is always FormScreen, which is why cells later report it as their
// target.
BaseViewModelPtr row(const fnd::ClassInfo& cell, double height, std::shared_ptr<BaseModel> model = nullptr) {
    auto r = std::make_shared<BaseViewModel>();
    r->cellClass = &cell;
    r->vcClass = &FormScreen::classInfo();
    r->flexibleHeight = height;
    r->baseModel = std::move(model);
    return r;
}

struct Tap {
    std::any source, value;
    std::optional<ui::IndexPath> indexPath;
    int count = 0;
};

// Captures tap by reference, so the Tap must outlive every use of the block. Each call overwrites
// the last arguments and bumps count.
KKBaseAction::Block recorder(Tap& tap) {
    return [&tap](const std::any& s, const std::any& v, const std::optional<ui::IndexPath>& ip) {
        tap.source = s;
        tap.value = v;
        tap.indexPath = ip;
        ++tap.count;
    };
}

// any_cast on a pointer yields null when source holds some other type, so a mismatch gives nullptr
// instead of throwing.
BaseViewModelPtr sourceOf(const Tap& tap) {
    auto p = std::any_cast<BaseViewModelPtr>(&tap.source);
    return p ? *p : nullptr;
}

class TableFrameworkTest : public ScreenTest {
protected:
    KKTableViewDataSourcePtr source = KKTableViewDataSource::create();
    std::shared_ptr<ui::TableView> table = ui::TableView::create(ui::Rect(0, 0, 375, 667), ui::TableViewStyle::Grouped);
    // Takes (section, row) for reading ease and passes them to forRow in (row, section) order.
    ui::IndexPath at(int section, int r) { return ui::IndexPath::forRow(r, section); }
};

TEST_F(TableFrameworkTest, NoSectionsIsOneEmptySection) {
    // A null sections pointer and an empty sections list are both treated as a single empty
    // section.
    for (auto rows : {KKSectionsPtr(), std::make_shared<KKSections>()}) {
        source->setRows(rows);
        EXPECT_EQ(source->numberOfSections(*table), 1);
        EXPECT_EQ(source->numberOfRowsInSection(*table, 0), 0);
        EXPECT_FALSE(source->itemForRowAtIndexPath(*table, at(0, 0)));
        EXPECT_EQ(source->heightForHeaderInSection(*table, 0), kNoSpacing);
        EXPECT_EQ(source->heightForFooterInSection(*table, 0), kNoSpacing);
        // 60 is the fallback height when there is no descriptor at the index path.
        EXPECT_EQ(source->heightForRowAtIndexPath(*table, at(0, 0)), 60);  // no descriptor
        EXPECT_FALSE(source->cellForRowAtIndexPath(*table, at(0, 0)));
    }
}

TEST_F(TableFrameworkTest, CountsAndLookupsNeverReadPastTheEnd) {
    auto a = row(RowCellA::classInfo(), 44), b = row(RowCellB::classInfo(), 50), c = row(RowCellA::classInfo(), 20);
    source->setRows(std::make_shared<KKSections>(KKSections{{a, b}, {}, {c}}));
    EXPECT_EQ(source->numberOfSections(*table), 3);
    EXPECT_EQ(source->numberOfRowsInSection(*table, 0), 2);
    EXPECT_EQ(source->numberOfRowsInSection(*table, 1), 0);
    EXPECT_EQ(source->numberOfRowsInSection(*table, 7), 0);

    struct Case {
        ui::IndexPath ip;
        BaseViewModelPtr expected;
    } cases[] = {
        {at(0, 0), a}, {at(0, 1), b}, {at(0, 2), b}, {at(0, 99), b},  // past the end: the last one
        {at(1, 0), nullptr},                                            // empty section
        {at(2, 5), c}, {at(3, 0), nullptr}, {at(-1, 0), nullptr}, {at(0, -1), nullptr},
    };
    for (const auto& k : cases)
        EXPECT_EQ(source->itemForRowAtIndexPath(*table, k.ip), k.expected) << k.ip.description();

    // The sections are shared with whoever built them.
    source->rows()->at(1).push_back(c);
    EXPECT_EQ(source->numberOfRowsInSection(*table, 1), 1);
}

// Heights at or below float 1e-5 widened to double, and negatives, come back as 0. For example,
// 0.000009 and -3 give 0, while 0.00002 stays as it is.
TEST_F(TableFrameworkTest, RowHeightsAtOrUnderTheSinglePrecisionConstantAreZero) {
    struct Case {
        double height, expected;
    } cases[] = {
        {44, 44},
        {0, 0},
        {-3, 0},
        {static_cast<double>(0.00001f), 0},
        {0.000009, 0},
        {0.00002, 0.00002},
        // The double 1e-5 lies just above the single-precision constant.
        {0.00001, 0.00001},
    };
    for (const auto& c : cases) {
        source->setRows(std::make_shared<KKSections>(KKSections{{row(RowCellA::classInfo(), c.height)}}));
        EXPECT_EQ(source->heightForRowAtIndexPath(*table, at(0, 0)), c.expected) << c.height;
    }
}

// Section 0 gets kNoSpacing and no header view. Later sections get a header 10 high, with a grey
// 0xF2F2F2 spacer as wide as the main screen.
TEST_F(TableFrameworkTest, FirstSectionHasNoHeaderLaterOnesAGreySpacerFootersNone) {
    source->setRows(std::make_shared<KKSections>(KKSections{{row(RowCellA::classInfo(), 44)}, {}, {}}));
    EXPECT_EQ(source->heightForHeaderInSection(*table, 0), kNoSpacing);
    EXPECT_EQ(source->viewForHeaderInSection(*table, 0), ui::ViewPtr());
    EXPECT_EQ(source->heightForHeaderInSection(*table, 1), 10);
    auto spacer = source->viewForHeaderInSection(*table, 2).value_or(nullptr);
    ASSERT_TRUE(spacer);
    EXPECT_EQ(spacer->frame(), ui::Rect(0, 0, gfx::Screen::main()->size().width, 10));
    EXPECT_EQ(spacer->backgroundColor(), ext::colorWithHEX(0xF2F2F2));

    // A set header height replaces the 10 in both the reported height and the spacer view's frame.
    source->setSectionHeaderHeight(24);
    source->setSectionFooterHeight(30);  // nothing reads it
    EXPECT_EQ(source->heightForHeaderInSection(*table, 1), 24);
    EXPECT_EQ(source->viewForHeaderInSection(*table, 1).value_or(nullptr)->frame().height(), 24);
    for (int s = 0; s < 3; ++s) {
        EXPECT_EQ(source->heightForFooterInSection(*table, s), kNoSpacing);
        EXPECT_EQ(source->viewForFooterInSection(*table, s), ui::ViewPtr());
    }
}

TEST_F(TableFrameworkTest, TapAndDetailCallbacksAttachPerClassAndApart) {
    auto a = row(RowCellA::classInfo(), 44), b = row(RowCellB::classInfo(), 44);
    source->setRows(std::make_shared<KKSections>(KKSections{{a, b}}));
    Tap tapA, detailA, tapB;
    EXPECT_FALSE(source->hasActionForClass(RowCellA::classInfo()));
    source->attachClassDetailBlock(RowCellA::classInfo(), recorder(detailA));
    EXPECT_TRUE(source->hasActionForClass(RowCellA::classInfo()));

    // With only a detail callback attached, selection calls nothing.
    source->didSelectRowAtIndexPath(*table, at(0, 0));  // a detail callback is no tap callback
    source->didSelectRowAtIndexPath(*table, at(0, 1));  // nothing attached for B
    EXPECT_EQ(detailA.count, 0);

    source->attachClassTapBlock(RowCellA::classInfo(), recorder(tapA));
    source->didSelectRowAtIndexPath(*table, at(0, 0));
    EXPECT_EQ(tapA.count, 1);
    EXPECT_EQ(sourceOf(tapA), a);
    // A selection passes the row's descriptor and index path but no value.
    EXPECT_FALSE(tapA.value.has_value());
    EXPECT_EQ(tapA.indexPath, at(0, 0));
    EXPECT_TRUE(source->actionForClass(RowCellA::classInfo())->detailBlock);  // kept beside the tap

    // A later attach replaces that one callback.
    source->attachClassTapBlock(RowCellA::classInfo(), recorder(tapB));
    source->didSelectRowAtIndexPath(*table, at(0, 0));
    EXPECT_EQ(tapA.count, 1);
    EXPECT_EQ(tapB.count, 1);
    // actionForClass returns the same action object each time, which is why the cell check below
    // can compare it by pointer.
    EXPECT_EQ(source->actionForClass(RowCellA::classInfo()), source->actionForClass(RowCellA::classInfo()));
}

// A screen starts with an empty data source of its own, distinct from originDataSource.
// setDataSource reloads the table only on a later loop turn.
TEST_F(TableFrameworkTest, ScreenShowsRowsOnTheNextTurnAndFillsItsCells) {
    auto screen = showRoot<FormScreen>();
    auto tv = screen->tableView;
    EXPECT_FALSE(tv->refreshHeader());
    EXPECT_FALSE(tv->refreshFooter());
    ASSERT_TRUE(screen->originDataSource);
    EXPECT_NE(screen->dataSource(), screen->originDataSource);

    RowCellA::registerWithTableView(*tv);
    RowCellB::registerWithTableView(*tv);
    auto model = std::make_shared<BaseModel>();
    auto a = row(RowCellA::classInfo(), 50, model), b = row(RowCellB::classInfo(), 44);
    screen->originDataSource->setRows(std::make_shared<KKSections>(KKSections{{a}, {b}}));
    Tap tap, detail;
    screen->originDataSource->attachClassTapBlock(RowCellA::classInfo(), recorder(tap));
    screen->originDataSource->attachClassDetailBlock(RowCellA::classInfo(), recorder(detail));
    screen->setDataSource(screen->originDataSource);
    EXPECT_EQ(tv->numberOfSections(), 1);  // still the empty data source's geometry
    EXPECT_EQ(tv->numberOfRowsInSection(0), 0);

    // Running the loop performs the queued reload; layoutIfNeeded then gives the rows their
    // frames.
    runUntilIdle();
    screen->view()->layoutIfNeeded();
    ASSERT_EQ(tv->numberOfSections(), 2);
    EXPECT_EQ(tv->rectForRowAtIndexPath(at(0, 0)).height(), 50);
    EXPECT_EQ(tv->rectForHeaderInSection(1).height(), 10);
    EXPECT_EQ(tv->rectForFooterInSection(0).height(), kNoSpacing);
    auto cellA = std::dynamic_pointer_cast<RowCellA>(tv->cellForRowAtIndexPath(at(0, 0)));
    ASSERT_TRUE(cellA);
    // Each cell is filled from its descriptor: index path, source, the descriptor's vcClass as
    // target, its model, and the action for its class.
    EXPECT_EQ(cellA->indexPath, at(0, 0));
    EXPECT_EQ(cellA->source, a);
    EXPECT_EQ(cellA->target, &FormScreen::classInfo());
    EXPECT_EQ(cellA->shown, model);
    EXPECT_EQ(cellA->action, screen->originDataSource->actionForClass(RowCellA::classInfo()));
    auto cellB = std::dynamic_pointer_cast<RowCellB>(tv->cellForRowAtIndexPath(at(1, 0)));
    ASSERT_TRUE(cellB);
    EXPECT_FALSE(cellB->action);  // no action is made for a cell
    EXPECT_FALSE(screen->originDataSource->hasActionForClass(RowCellB::classInfo()));
    // With no action, callDetail reports false.
    EXPECT_FALSE(cellB->callDetail({}, {}, std::nullopt));

    tv->userSelectRow(at(0, 0));
    EXPECT_EQ(tap.count, 1);
    EXPECT_EQ(tv->indexPathForSelectedRow(), at(0, 0));  // not deselected

    EXPECT_TRUE(cellA->callDetail(cellA->source, 2, cellA->indexPath));
    EXPECT_EQ(sourceOf(detail), a);
    // numberValue reads the int 2 passed above as 2.0.
    EXPECT_EQ(KKBaseAction::numberValue(detail.value), 2.0);
    EXPECT_EQ(detail.indexPath, at(0, 0));

    screen->setDataSource(nullptr);  // ignored
    EXPECT_EQ(screen->dataSource(), screen->originDataSource);
    EXPECT_EQ(tv->dataSource(), screen->originDataSource);
}

// When the table's data source is not a KKTableViewDataSource, the screen's delegate methods
// return zero or null and selection does nothing. A reload queued by setDataSource must not keep
// the table alive.
TEST_F(TableFrameworkTest, ForeignDataSourceGetsNeutralAnswersAndAGoneScreenIsNotReloaded) {
    auto screen = std::make_shared<FormScreen>();
    screen->loadViewIfNeeded();
    auto tv = screen->tableView;
    struct Plain : ui::TableViewDataSource {
        int numberOfRowsInSection(ui::TableView&, int) override { return 1; }
        std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override {
            return nullptr;
        }
    };
    auto plain = std::make_shared<Plain>();
    tv->setDataSource(plain);
    EXPECT_EQ(screen->heightForRowAtIndexPath(*tv, at(0, 0)), 0);
    EXPECT_EQ(screen->heightForHeaderInSection(*tv, 1), 0);
    EXPECT_EQ(screen->heightForFooterInSection(*tv, 1), 0);
    EXPECT_EQ(screen->viewForHeaderInSection(*tv, 1), nullptr);
    screen->didSelectRowAtIndexPath(*tv, at(0, 0));

    screen->setDataSource(KKTableViewDataSource::create());
    std::weak_ptr<ui::TableView> weakTable = tv;
    tv.reset();
    screen.reset();
    EXPECT_TRUE(weakTable.expired());  // the queued reload holds nothing
    // The queued reload runs here with its screen and table gone; the test passes as long as that
    // is harmless.
    runUntilIdle();
}

// --- the table and list screens underneath

class ListScreen : public QVMListTableViewController {
    FND_CLASS(ListScreen, QVMListTableViewController)

public:
    int refreshes = 0, loads = 0;
    void refreshData() override { ++refreshes; }
    void loadMoreData() override { ++loads; }
};

TEST_F(TableFrameworkTest, BaseTableFillsTheViewWithAGroupedTableWithoutSeparators) {
    auto screen = showRoot<QVMBaseTableViewController>();
    auto tv = screen->tableView;
    ASSERT_TRUE(tv);
    screen->view()->layoutIfNeeded();
    EXPECT_EQ(tv->style(), ui::TableViewStyle::Grouped);
    EXPECT_EQ(tv->frame(), screen->view()->bounds());
    // The screen's view fills the navigation controller's content area, and the table fills the
    // view.
    EXPECT_EQ(screen->view()->frame(), nav->contentFrame());
    EXPECT_EQ(tv->backgroundColor(), ext::colorWithHEX(0xF2F2F2));
    EXPECT_EQ(tv->separatorStyle(), ui::TableViewCellSeparatorStyle::None);
    EXPECT_EQ(tv->delegate(), std::dynamic_pointer_cast<ui::TableViewDelegate>(screen));
    EXPECT_EQ(tv->dataSource(), std::dynamic_pointer_cast<ui::TableViewDataSource>(screen));
    EXPECT_EQ(screen->numberOfRowsInSection(*tv, 0), 0);
    EXPECT_EQ(screen->heightForHeaderInSection(*tv, 0), kNoSpacing);
    EXPECT_EQ(screen->heightForFooterInSection(*tv, 3), kNoSpacing);

    // showBottomLine switches to single-line separators in 0xDFDFDF with zero insets.
    screen->showBottomLine();
    EXPECT_EQ(tv->separatorStyle(), ui::TableViewCellSeparatorStyle::SingleLine);
    EXPECT_EQ(tv->separatorColor(), ext::colorWithHEX(0xDFDFDF));
    EXPECT_EQ(tv->separatorInset(), (ui::EdgeInsets{0, 0, 0, 0}));
}

// A list screen starts with both refresh controls and no vertical scroll indicator. Turning a
// control on twice keeps one control, and turning it off when none is there does nothing.
TEST_F(TableFrameworkTest, ListRefreshControlsComeAndGoOnce) {
    auto screen = showRoot<ListScreen>();
    auto tv = screen->tableView;
    EXPECT_FALSE(tv->showsVerticalScrollIndicator());
    auto header = tv->refreshHeader();
    ASSERT_TRUE(header);
    ASSERT_TRUE(tv->refreshFooter());
    EXPECT_EQ(tv->refreshFooter()->style(), ui::RefreshFooterStyle::Back);

    screen->showHeader(true);
    EXPECT_EQ(tv->refreshHeader(), header);  // kept, not doubled

    header->beginRefreshing();
    // A refresh control calls its action only after kActionDelay, so the loop runs a little past
    // that.
    runFor(ui::RefreshComponent::kActionDelay + 0.1);
    EXPECT_EQ(screen->refreshes, 1);
    tv->refreshFooter()->beginRefreshing();
    runFor(ui::RefreshComponent::kActionDelay + 0.1);
    EXPECT_EQ(screen->loads, 1);
    // endRefresh stops both controls at once.
    screen->endRefresh();
    EXPECT_FALSE(header->isRefreshing());
    EXPECT_FALSE(tv->refreshFooter()->isRefreshing());

    screen->showHeader(false);
    screen->showFooter(false);
    EXPECT_FALSE(tv->refreshHeader());
    EXPECT_FALSE(tv->refreshFooter());
    screen->showHeader(false);  // none: nothing
    screen->endRefresh();       // no controls: nothing
    // The footer can be brought back after it was removed.
    screen->showFooter(true);
    EXPECT_TRUE(tv->refreshFooter());
}

} // namespace
