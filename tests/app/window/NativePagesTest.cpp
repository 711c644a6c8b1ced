#include <memory>

#include "app/window/NativePages.h"
#include "platform/ui/ViewController.h"
#include "platform/web/EngineView.h"
#include "platform/web/WebView.h"
#include "shell/web/QVMWebPageView.h"
#include "tests/shell/web/WebHostFixture.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

// The engine's page widgets over a window's drawing, following their screens.
class NativePagesTest : public WebHostTest {
protected:
    void TearDown() override {
        pages.reset();
        if (desk) gtk_widget_destroy(desk);
        WebHostTest::TearDown();
    }
    // A desktop window's layers, off screen (the engine's toolkit runs once a page opened).
    void makeLayers() {
        desk = gtk_offscreen_window_new();
        layers = gtk_fixed_new();
        gtk_container_add(GTK_CONTAINER(desk), layers);
        gtk_widget_show_all(desk);
        pages = std::make_unique<app::NativePages>(layers, 2);
    }
    static GtkWidget* widgetOf(const Host& host) { return GTK_WIDGET(host->webView()->engineView()->webView()); }

    GtkWidget* desk = nullptr;
    GtkWidget* layers = nullptr;
    std::unique_ptr<app::NativePages> pages;
};

TEST_F(NativePagesTest, APageLiesOverItsPlaceWhileItsScreenIsOnTopAndGoesHomeOtherwise) {
    auto host = open(api("/m/demo/index.do"));
    ASSERT_NE(host->webView()->engineView(), nullptr);
    GtkWidget* home = gtk_widget_get_parent(widgetOf(host));
    makeLayers();
    runFor(1);  // the push has settled
    pages->update();
    ASSERT_EQ(pages->shown(), 1u);
    EXPECT_EQ(gtk_widget_get_parent(widgetOf(host)), layers);
    // At the page view's place on the screen, in pixels (scale 2).
    auto page = host->webPageView();
    auto r = page->convertRectToView(page->bounds(), nullptr);
    int x = -1, y = -1, width = -1, height = -1;
    gtk_container_child_get(GTK_CONTAINER(layers), widgetOf(host), "x", &x, "y", &y, nullptr);
    gtk_widget_get_size_request(widgetOf(host), &width, &height);
    EXPECT_EQ(x, int(r.x() * 2));
    EXPECT_EQ(y, int(r.y() * 2));
    EXPECT_EQ(width, int(r.width() * 2));
    EXPECT_EQ(height, int(r.height() * 2));

    // A screen pushed over it: back to the engine's own window.
    auto over = QVMBaseViewController::create();
    nav->pushViewController(over, false);
    runFor(1);
    pages->update();
    EXPECT_EQ(pages->shown(), 0u);
    EXPECT_EQ(gtk_widget_get_parent(widgetOf(host)), home);
    nav->popViewControllerAnimated(false);
    runFor(1);
    pages->update();
    EXPECT_EQ(pages->shown(), 1u);

    // Its screen goes while the page lies on the window: the page goes with it.
    nav->popToRootViewControllerAnimated(false);
    host.reset();
    runFor(1);
    pages->update();
    EXPECT_EQ(pages->shown(), 0u);
    EXPECT_EQ(gtk_container_get_children(GTK_CONTAINER(layers)), nullptr);
}
