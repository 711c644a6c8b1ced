#include <memory>

#include "app/window/Finger.h"
#include "app/window/NativePages.h"
#include "platform/ui/Application.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"
#include "platform/web/EnginePageView.h"
#include "platform/web/EngineView.h"
#include "platform/web/EngineViewScreen.h"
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
        drawing = gtk_drawing_area_new();
        gtk_fixed_put(GTK_FIXED(layers), drawing, 0, 0);
        gtk_container_add(GTK_CONTAINER(desk), layers);
        gtk_widget_show_all(desk);
        pages = std::make_unique<app::NativePages>(layers, drawing, 2);
    }
    static GtkWidget* widgetOf(const Host& host) { return GTK_WIDGET(host->webView()->engineView()->webView()); }

    // A mouse event on the page's widget, at widget pixels, as the display sends it.
    void send(GdkEventType type, const Host& host, double x, double y) {
        GtkWidget* widget = widgetOf(host);
        GdkEvent* e = gdk_event_new(type);
        GdkWindow* window = gtk_widget_get_window(widget);
        GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(gtk_widget_get_display(widget)));
        gdk_event_set_device(e, pointer);
        gdk_event_set_source_device(e, pointer);
        const guint32 time = ++eventTime * 10;
        if (type == GDK_MOTION_NOTIFY) {
            e->motion.window = GDK_WINDOW(g_object_ref(window));
            e->motion.x = x, e->motion.y = y, e->motion.time = time;
            e->motion.state = GDK_BUTTON1_MASK;
        } else {
            e->button.window = GDK_WINDOW(g_object_ref(window));
            e->button.x = x, e->button.y = y, e->button.time = time;
            e->button.button = 1;
            if (type == GDK_BUTTON_RELEASE) e->button.state = GDK_BUTTON1_MASK;
        }
        gtk_widget_event(widget, e);
        gdk_event_free(e);
    }
    // The finger pressed at `from`, moved to `to` in `steps` (each `step`
    // seconds apart on the app's clock), then lifted there.
    void drag(const Host& host, ui::Point from, ui::Point to, int steps, double step) {
        send(GDK_BUTTON_PRESS, host, from.x, from.y);
        for (int i = 1; i <= steps; ++i) {
            if (step > 0) runFor(step);
            send(GDK_MOTION_NOTIFY, host, from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps);
        }
        send(GDK_BUTTON_RELEASE, host, to.x, to.y);
    }
    // A page of the stand-in, made tall, counting its clicks, on the window.
    Host openTallPage() {
        auto host = open(api("/m/demo/index.do"));
        makeLayers();
        runFor(1);
        eval(host, "document.body.style.minHeight = '5000px'; window.taps = 0;"
                   "document.addEventListener('click', function () { window.taps++; }); 0");
        pages->update();
        return host;
    }
    double scrollY(const Host& host) { return eval(host, "window.scrollY").get<double>(); }

    guint32 eventTime = 0;
    GtkWidget* desk = nullptr;
    GtkWidget* layers = nullptr;
    GtkWidget* drawing = nullptr;
    std::unique_ptr<app::NativePages> pages;
};

TEST_F(NativePagesTest, APageLiesOverItsPlaceWhileItsScreenIsOnTopAndGoesHomeOtherwise) {
    auto host = open(api("/m/demo/index.do"));
    ASSERT_NE(host->webView()->engineView(), nullptr);
    GtkWidget* home = gtk_widget_get_parent(widgetOf(host));
    makeLayers();
    runFor(1);  // the push has settled
    auto page = host->webPageView();
    auto r = page->convertRectToView(page->bounds(), nullptr);
    // Off the window it already has the pixels of its place (scale 2): laid
    // on, it shows what it painted, not a first frame of another size.
    int width = -1, height = -1;
    gtk_widget_get_size_request(widgetOf(host), &width, &height);
    EXPECT_EQ(width, int(r.width() * 2));
    EXPECT_EQ(height, int(r.height() * 2));
    pages->update();
    ASSERT_EQ(pages->shown(), 1u);
    EXPECT_EQ(gtk_widget_get_parent(widgetOf(host)), layers);
    // At the page view's place on the screen, in pixels.
    int x = -1, y = -1;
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
    GList* left = gtk_container_get_children(GTK_CONTAINER(layers));
    EXPECT_EQ(g_list_length(left), 1u);  // the drawing alone
    g_list_free(left);
}

TEST_F(NativePagesTest, TheMouseOnAPageIsAFingerThatScrollsTapsAndHolds) {
    auto host = openTallPage();
    ASSERT_EQ(pages->live(), 1u);
    // A drag of 150 points (300 pixels at scale 2), held still before the
    // release: the page moves with the finger, and no text is selected.
    // The page takes one scroll at a time and the moves meanwhile after it:
    // it is waited for.
    drag(host, {200, 700}, {200, 400}, 10, 0);
    runFor(1);
    EXPECT_TRUE(waitFor([&] { return scrollY(host) == 150; })) << scrollY(host);
    EXPECT_EQ(eval(host, "window.getSelection().toString()"), "");
    EXPECT_EQ(eval(host, "window.taps"), 0);
    // A quick drag keeps its speed after the release, slowing down.
    drag(host, {200, 700}, {200, 500}, 5, 0.01);
    runFor(0.1);
    double coasting = 0;
    EXPECT_TRUE(waitFor([&] { return (coasting = scrollY(host)) > 250; })) << coasting;
    runFor(3);
    EXPECT_TRUE(waitFor([&] { return scrollY(host) > coasting + 50; })) << scrollY(host);

    // A tap clicks (the page takes its input in turn: wait for it); a press
    // held past the delay is a long press, no click, as the next tap shows.
    auto tapsReach = [&](int n) { return waitFor([&] { return eval(host, "window.taps") == n; }); };
    drag(host, {200, 300}, {200, 300}, 0, 0);
    EXPECT_TRUE(tapsReach(1));
    send(GDK_BUTTON_PRESS, host, 200, 300);
    runFor(app::NativePages::kHold + 0.1);
    send(GDK_BUTTON_RELEASE, host, 200, 300);
    drag(host, {200, 300}, {200, 300}, 0, 0);
    EXPECT_TRUE(tapsReach(2));
    EXPECT_EQ(eval(host, "window.taps"), 2);
}

TEST_F(NativePagesTest, WhatThePlatformDrawsOverAPageCoversItAndAPageCoveredWholeTakesNoInput) {
    auto host = openTallPage();
    auto page = host->webPageView()->enginePage();
    const ui::Rect place = page->convertRectToView(page->bounds(), nullptr);
    auto coverOf = [&](bool& whole) {
        pages->update();
        return app::NativePages::coverOf(page, whole);
    };
    // The page lies under the navigation bar; the loading bar went when its
    // load ended.
    bool whole = true;
    const auto bars = coverOf(whole);
    EXPECT_FALSE(whole);
    EXPECT_EQ(bars.size(), 3u) << [&] {
        std::string out;
        for (const auto& r : bars)
            out += "(" + std::to_string(r.x()) + "," + std::to_string(r.y()) + "," + std::to_string(r.width()) + "," +
                   std::to_string(r.height()) + ") ";
        return out;
    }();

    // A bar across the page, a clear box holding a label, a clear box alone:
    // the bar and the label cover what they draw, the empty box nothing.
    auto bar = ui::View::create(ui::Rect(0, place.maxY() - 50, place.width(), 80));
    bar->setBackgroundColor(ui::Color::whiteColor());
    auto box = ui::View::create(ui::Rect(0, place.y() + 100, place.width(), 200));
    auto label = ui::Label::create();
    label->setText("over the page");
    label->setFrame(ui::Rect(20, 20, 100, 20));
    box->addSubview(label);
    auto empty = ui::View::create(place);
    for (auto& v : {bar, box, empty}) window->addSubview(v);
    auto cover = coverOf(whole);
    EXPECT_FALSE(whole);
    ASSERT_EQ(cover.size(), bars.size() + 2);
    EXPECT_EQ(cover[bars.size()], ui::Rect(0, place.maxY() - 50, place.width(), 50));
    EXPECT_EQ(cover[bars.size() + 1], ui::Rect(20, place.y() + 120, 100, 20));
    EXPECT_EQ(pages->live(), 1u);
    EXPECT_TRUE(gtk_widget_is_sensitive(widgetOf(host)));

    // A dimming over the whole screen: the page is the drawing's, keys and all.
    auto dim = ui::View::create(window->bounds());
    dim->setBackgroundColor(ui::Color::blackColor().withAlpha(0.4));
    window->addSubview(dim);
    coverOf(whole);
    EXPECT_TRUE(whole);
    EXPECT_EQ(pages->live(), 0u);
    EXPECT_FALSE(gtk_widget_is_sensitive(widgetOf(host)));
    for (auto& v : {bar, box, empty, dim}) v->removeFromSuperview();
    coverOf(whole);
    EXPECT_FALSE(whole);
    EXPECT_EQ(pages->live(), 1u);

    // The screen fading, or the app in the background: nothing of it is live.
    nav->view()->setAlpha(0.5);
    coverOf(whole);
    EXPECT_TRUE(whole);
    nav->view()->setAlpha(1);
    ui::Application::sharedApplication()->enterBackground();
    coverOf(whole);
    EXPECT_TRUE(whole);
    EXPECT_EQ(pages->live(), 0u);
    ui::Application::sharedApplication()->enterForeground();
    coverOf(whole);
    EXPECT_FALSE(whole);
    EXPECT_TRUE(gtk_widget_is_sensitive(widgetOf(host)));
}

TEST_F(NativePagesTest, ACoverAfterTheFingerMovedThePageLiesOverThePageAsItShowsNow) {
    auto host = openTallPage();
    auto page = host->webPageView()->enginePage();
    page->refresh();
    const uint64_t taken = page->pictures();
    auto dim = ui::View::create(window->bounds());
    dim->setBackgroundColor(ui::Color::blackColor().withAlpha(0.4));
    // Covered, nothing moved: the picture stays.
    window->addSubview(dim);
    pages->freshenCovered();
    EXPECT_EQ(page->pictures(), taken);
    dim->removeFromSuperview();
    pages->update();

    // Dragged 150 points, then covered whole: the picture is read before the
    // cover's first frame, at the page's place now.
    drag(host, {200, 700}, {200, 400}, 10, 0);
    ASSERT_TRUE(waitFor([&] { return scrollY(host) == 150; }));
    window->addSubview(dim);
    pages->freshenCovered();
    EXPECT_GT(page->pictures(), taken);
    auto shown = page->picture();
    auto now = web::screen::pixels(*page->engine());
    ASSERT_TRUE(shown && now);
    EXPECT_EQ(shown->pixels(), now->pixels());
    // Once: the cover's next frames take nothing more.
    pages->update();
    const uint64_t once = page->pictures();
    pages->freshenCovered();
    EXPECT_EQ(page->pictures(), once);
}

TEST_F(NativePagesTest, APageUnderAScreenOnItsWayOutAppearsOnlyWithItsOwnScreen) {
    // As after a gesture unlock: the lock screen, presented over the page's
    // screen, is dismissed; the page never shows over it while it leaves.
    auto host = openTallPage();
    ASSERT_EQ(pages->live(), 1u);
    auto lock = QVMBaseViewController::create();
    lock->view()->setBackgroundColor(ui::Color::fromHex(0x1B2A4A));
    nav->presentViewController(lock, true);
    runFor(1);
    pages->update();
    EXPECT_EQ(pages->live(), 0u);
    lock->dismissViewControllerAnimated(true);
    bool gone = false;
    for (int frame = 0; frame < 120 && !gone; ++frame) {
        runFor(1.0 / 60);
        pages->update();
        gone = !lock->view()->window();
        if (!gone) {
            EXPECT_EQ(pages->live(), 0u) << "the page shows over the leaving screen at frame " << frame;
        }
    }
    EXPECT_TRUE(gone);
    EXPECT_EQ(pages->live(), 1u);
}

// What the page's widget shows now (the pixels the window would paint there),
// at its middle, as 0xRRGGBB.
static uint32_t shownColour(GtkWidget* widget) {
    const int w = gtk_widget_get_allocated_width(widget), h = gtk_widget_get_allocated_height(widget);
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    cairo_t* cr = cairo_create(image);
    gtk_widget_draw(widget, cr);
    cairo_destroy(cr);
    cairo_surface_flush(image);
    const auto* row = cairo_image_surface_get_data(image) + (h / 2) * cairo_image_surface_get_stride(image);
    const uint32_t px = reinterpret_cast<const uint32_t*>(row)[w / 2] & 0xffffff;
    cairo_surface_destroy(image);
    return px;
}

TEST_F(NativePagesTest, TheBarShowsTheTitleOfThePageThatShows) {
    constexpr uint32_t kRed = 0xff0000, kBlue = 0x0000ff;
    auto page = [](const std::string& head, const char* colour) {
        return [html = "<html><head>" + head + "</head><body style='margin:0;background:" + colour +
                       "'>.</body></html>"](const svc::ServiceRequest&) {
            return svc::ServiceReply::text(html, "text/html;charset=UTF-8");
        };
    };
    // The second page's title comes before a script it waits for: known well
    // before the page can draw.
    service().route("GET", "/m/t/red.do", page("<title>甲</title>", "#ff0000"));
    service().route("GET", "/m/t/blue.do", page("<title>乙</title><script src='/m/t/late.js'></script>", "#0000ff"));
    service().route("GET", "/m/t/late.js",
                    [](const svc::ServiceRequest&) { return svc::ServiceReply::text("0;", "text/javascript"); });
    auto host = open(api("/m/t/red.do"));
    GtkWidget* widget = widgetOf(host);
    ASSERT_TRUE(waitFor([&] { return shownColour(widget) == kRed; }));
    ASSERT_EQ(host->navigationItem()->title(), "甲");

    service().state().holdPath("/m/t/late.js");
    eval(host, "location.href = '/m/t/blue.do'; 0");
    ASSERT_TRUE(waitFor([&] {
        return service().state().heldCount("/m/t/late.js") == 1 && host->webView()->title() == "乙";
    }));
    // A progress update while the last page still shows keeps that page's title.
    host->updateProgress(*host->progressProxy(), 0.7f);
    EXPECT_EQ(shownColour(widget), kRed);
    EXPECT_EQ(host->navigationItem()->title(), "甲") << "the title of a page not shown yet";

    // Let go: the new title shows once (and whenever) the new page does.
    service().state().releasePath("/m/t/late.js");
    uint32_t withTitle = 0;
    ASSERT_TRUE(waitFor([&] {
        if (host->navigationItem()->title() != "乙") return false;
        withTitle = shownColour(widget);
        return true;
    }));
    EXPECT_EQ(withTitle, kBlue);
    ASSERT_TRUE(waitLoaded(host, "/m/t/blue.do"));
    EXPECT_EQ(host->navigationItem()->title(), "乙");

    // The page shows: a progress update replaces a title set by command 210 at once.
    host->setNavigationTitle("命令");
    host->updateProgress(*host->progressProxy(), 1);
    EXPECT_EQ(host->navigationItem()->title(), "乙");
}
