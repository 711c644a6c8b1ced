/*
 * Checks that UIDriver finds a segmented control placed in a navigation bar by one of its segment
 * titles, and that tapping a title selects that segment. A value-changed event fires only when the
 * selection really changes, and a hidden control cannot be tapped.
 */
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "platform/testing/HarvestTest.h"
#include "platform/testing/UIDriver.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace {

using harness::UIDriver;

class SegmentTapTest : public harness::HarvestTest {};

TEST_F(SegmentTapTest, SegmentTitlesAreTextsAndATapSelectsThatSegment) {
    auto window = ui::Window::create();
    auto screen = std::make_shared<ui::ViewController>();
    screen->setTitle("理财");
    auto nav = ui::NavigationController::create(screen);
    window->setRootViewController(nav);
    window->makeKeyAndVisible();
    // In the bar, over its title.
    auto control = ui::SegmentedControl::create({"恒岚计", "基金理财"});
    control->setFrame(ui::Rect(87.5, 7.5, 200, 29));
    control->setSelectedSegmentIndex(0);
    nav->navigationBar()->addSubview(control);
    std::vector<int> changes;
    control->addTarget(nullptr, "changed", ui::ControlEventValueChanged,
                       [&] { changes.push_back(control->selectedSegmentIndex()); });

    // The match is the control itself, not a view for the single segment.
    EXPECT_EQ(UIDriver::findByText("基金理财"), control);
    EXPECT_TRUE(UIDriver::tapText("基金理财"));
    EXPECT_TRUE(UIDriver::tapText("基金理财"));  // already selected: no change
    EXPECT_TRUE(UIDriver::tapText("恒岚计"));
    // The second tap on the selected segment sent no event, so only two changes are recorded.
    EXPECT_EQ(changes, (std::vector<int>{1, 0}));
    control->setHidden(true);
    EXPECT_FALSE(UIDriver::tapText("恒岚计"));
    window->setRootViewController(nullptr);
}

} // namespace
