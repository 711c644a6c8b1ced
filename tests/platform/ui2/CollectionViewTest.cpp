/*
 * Tests a CollectionView with a flow layout: item frames and content size, which items have cells,
 * and selection by tap or by call. Items acts as both data source and delegate; it hands out
 * TileCell instances dequeued under "tile" and records the rows the delegate hears are selected.
 * make registers the cell class, wires both roles, adds the view to the key window and reloads it,
 * so frames and cells are ready before any check.
 */
#include <memory>
#include <string>
#include <vector>

#include <gmock/gmock.h>

#include "platform/testing/HarvestTest.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/Touch.h"
#include "platform/ui/Window.h"

using namespace ui;
using ::testing::ElementsAre;

namespace {

class TileCell : public CollectionViewCell {
    FND_CLASS(TileCell, CollectionViewCell)
};

struct Items : CollectionViewDataSource, CollectionViewDelegate {
    // Seven items fill two lines of three and leave one item alone on a third line.
    int count = 7;
    std::vector<int> selected;
    int numberOfItemsInSection(CollectionView&, int) override { return count; }
    std::shared_ptr<CollectionViewCell> cellForItemAtIndexPath(CollectionView& c, const IndexPath& ip) override {
        // Dequeueing by the registered identifier yields a TileCell, which the first test checks
        // with a dynamic cast.
        return c.dequeueReusableCellWithReuseIdentifier("tile", ip);
    }
    void didSelectItemAtIndexPath(CollectionView&, const IndexPath& ip) override { selected.push_back(ip.row); }
};

class CollectionViewTest : public harness::HarvestTest {
protected:
    void SetUp() override {
        HarvestTest::SetUp();
        window = Window::create();
        window->makeKeyAndVisible();
        items = std::make_shared<Items>();
    }
    std::shared_ptr<CollectionView> make(const CollectionViewFlowLayout& layout, Rect frame = Rect(0, 0, 320, 200)) {
        auto c = CollectionView::create(frame, layout);
        c->registerClass(TileCell::classInfo(), "tile");
        c->setDataSource(items);
        c->setDelegate(items);
        window->addSubview(c);
        c->reloadData();
        return c;
    }
    std::shared_ptr<Window> window;
    std::shared_ptr<Items> items;
};

TEST_F(CollectionViewTest, FlowLayoutFillsLinesEdgeToEdgeAndCentresALoneItem) {
    CollectionViewFlowLayout layout;
    layout.itemSize = {90, 60};
    layout.sectionInset = {10, 10, 10, 10};
    auto c = make(layout);
    // 300 points of room: three items of 90 with 15 between them.
    EXPECT_EQ(c->frameForItemAtIndexPath({0, 0}), Rect(10, 10, 90, 60));
    // The 30 points left after three 90-point items split into two gaps of 15, so the second item
    // starts at 10 + 90 + 15 = 115.
    EXPECT_EQ(c->frameForItemAtIndexPath({0, 1}), Rect(115, 10, 90, 60));
    // Lines are 60 high with 10 between them, so the second line starts at 10 + 60 + 10 = 80 and
    // the third at 150.
    EXPECT_EQ(c->frameForItemAtIndexPath({0, 3}), Rect(10, 80, 90, 60));
    // A lone item on the last line is centred: (320 - 90) / 2 = 115.
    EXPECT_EQ(c->frameForItemAtIndexPath({0, 6}), Rect(115, 150, 90, 60));  // alone on its line
    // Height: 10 inset + three lines of 60 + two gaps of 10 + 10 inset = 220.
    EXPECT_EQ(c->contentSize(), (Size{320, 220}));
    // Only items in view have cells.
    EXPECT_EQ(c->visibleCells().size(), 7u);
    // Scrolled by 141 the view spans 141 to 341; the second line ends at 140, so only the lone
    // item 6 is left in view.
    c->setContentOffset({0, 141});
    EXPECT_EQ(c->indexPathsForVisibleItems(), (std::vector<IndexPath>{{0, 6}}));
    EXPECT_NE(std::dynamic_pointer_cast<TileCell>(c->cellForItemAtIndexPath({0, 6})), nullptr);
}

TEST_F(CollectionViewTest, HorizontalLayoutStacksItemsInColumns) {
    CollectionViewFlowLayout layout;
    layout.itemSize = {100, 90};
    layout.scrollDirection = ScrollDirection::Horizontal;
    items->count = 5;
    auto c = make(layout);
    // Columns hold two 90-point items in a 200-point height, 20 apart, so item 1 starts at y 90 +
    // 20 = 110.
    EXPECT_EQ(c->frameForItemAtIndexPath({0, 1}), Rect(0, 110, 100, 90));
    // Columns are 10 apart, so the second starts at x 100 + 10 = 110.
    EXPECT_EQ(c->frameForItemAtIndexPath({0, 2}), Rect(110, 0, 100, 90));
    // The lone item in the third column is centred: (200 - 90) / 2 = 55.
    EXPECT_EQ(c->frameForItemAtIndexPath({0, 4}), Rect(220, 55, 100, 90));
    // Three columns of 100 plus two gaps of 10 give a width of 320.
    EXPECT_EQ(c->contentSize().width, 320);
}

TEST_F(CollectionViewTest, ATapSelectsAnItem) {
    CollectionViewFlowLayout layout;
    auto c = make(layout);
    // A tap on the cell reaches the delegate with its row and marks that cell selected.
    TouchSequence::tapView(c->cellForItemAtIndexPath({0, 2}));
    EXPECT_THAT(items->selected, ElementsAre(2));
    EXPECT_TRUE(c->cellForItemAtIndexPath({0, 2})->isSelected());
    // Selecting in code moves the selection off row 2, but the delegate is not told, so its list
    // keeps one row.
    c->selectItemAtIndexPath(IndexPath{0, 4});
    EXPECT_THAT(items->selected, ElementsAre(2));
    EXPECT_FALSE(c->cellForItemAtIndexPath({0, 2})->isSelected());
}

} // namespace
