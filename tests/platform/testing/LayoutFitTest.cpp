/*
 * Tests LayoutFit::checkScreen, which walks the shown views and reports text cut short in its
 * label, views crossing their superview's bounds, and views crossing the screen edge; describe
 * turns the findings into text, and an empty string means no fault. The fixture sets a 320 by 568
 * screen at scale 2, a key window covering it, and a 200 by 100 box at (10,10) that each test
 * fills.
 */
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "platform/graphics/Screen.h"
#include "platform/testing/HarvestTest.h"
#include "platform/testing/LayoutFit.h"
#include "platform/ui/Badge.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Window.h"

using harness::LayoutFit;

namespace {

class LayoutFitTest : public harness::HarvestTest {
protected:
    void SetUp() override {
        HarvestTest::SetUp();
        gfx::Screen::main()->setSize({320, 568}, 2);
        window = ui::Window::create(gfx::Screen::main()->bounds());
        window->makeKeyAndVisible();
        box = ui::View::create(ui::Rect(10, 10, 200, 100));
        window->addSubview(box);
    }
    // Each call runs the check again, so every expectation sees the tree as it stands at that
    // moment.
    std::string faults() { return LayoutFit::describe(LayoutFit::checkScreen()); }

    std::shared_ptr<ui::Window> window;
    ui::ViewPtr box;
};

TEST_F(LayoutFitTest, ACutLabelAndAViewOverAnEdgeAreFaults) {
    auto label = ui::Label::create(ui::Rect(0, 0, 60, 20));
    label->setText("恒岚计·新手专享1期");
    box->addSubview(label);
    // At 60 points wide the label cannot hold its text. At 190 it fits inside the 200-wide box.
    EXPECT_NE(faults().find("text cut"), std::string::npos) << faults();
    // Shrinking or room enough makes it whole.
    label->setFrame(ui::Rect(0, 0, 190, 20));
    EXPECT_EQ(faults(), "");

    // The view spans x 150 to 250, past the box's width of 200.
    auto wide = ui::View::create(ui::Rect(150, 10, 100, 10));
    box->addSubview(wide);
    const std::string found = faults();
    EXPECT_NE(found.find("crosses its superview's bounds"), std::string::npos) << found;
    // Hidden, it shows nothing to fit.
    wide->setHidden(true);
    EXPECT_EQ(faults(), "");

    // In the 320-wide window, x 300 plus a width of 40 reaches 340, over the screen's edge.
    auto offScreen = ui::View::create(ui::Rect(300, 400, 40, 10));
    window->addSubview(offScreen);
    EXPECT_NE(faults().find("on the screen crosses its edge"), std::string::npos) << faults();
}

TEST_F(LayoutFitTest, WhatScrollsBadgesAndHiddenPagesAreNot) {
    auto scroll = ui::ScrollView::create(ui::Rect(0, 0, 200, 100));
    scroll->setContentSize({200, 1000});
    box->addSubview(scroll);
    // y 600 to 900 lies outside the scroll view's 100-high frame but inside its 1000-high content,
    // so nothing is reported.
    scroll->addSubview(ui::View::create(ui::Rect(0, 600, 200, 300)));
    // A page waiting beside a clipping strip, a badge on its owner's corner.
    auto strip = ui::View::create(ui::Rect(0, 0, 100, 40));
    strip->setClipsToBounds(true);
    // The child starts at y 40, right below the 40-high strip, and clipping keeps it out of view.
    strip->addSubview(ui::View::create(ui::Rect(0, 40, 100, 40)));
    box->addSubview(strip);
    // At x 95 and y -4, the 8-point badge overhangs the 100-wide strip's corner, yet it is not
    // reported.
    auto badge = std::make_shared<ui::BadgeView>(ui::Rect(95, -4, 8, 8));
    strip->addSubview(badge);
    EXPECT_EQ(faults(), "");
}

} // namespace
