/*
 * Shows a page's engine view as a plain view: it keeps the page's text runs and a pixel snapshot,
 * tagged with the engine's document generation, and answers only for the document it read.
 * `refresh` fetches both at once and marks whether that fetch was whole, while `update` fetches
 * content and then pixels through the engine's later calls. Input (taps, typing, scrolls, finger
 * drags) goes to the engine and marks the view stale, so `refreshIfChanged` fetches again. A
 * registry of weak references, filled by `create`, lets `shownViews` and `updateShown` reach every
 * view that is on screen.
 */
#include "platform/web/EnginePageView.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/graphics/Canvas.h"
#include "platform/ui/Touch.h"
#include "platform/ui/Window.h"
#include "platform/web/EngineView.h"

namespace web {

namespace {

// A finger that moves less than this taps.
constexpr double kTapSlop = 10;

// Weak references, so a view that was let go is not kept alive; `create` prunes expired entries
// before adding.
std::vector<std::weak_ptr<EnginePageView>>& registry() {
    static std::vector<std::weak_ptr<EnginePageView>> views;
    return views;
}

} // namespace

std::shared_ptr<EnginePageView> EnginePageView::create(const ui::Rect& frame, Source source) {
    auto view = std::make_shared<EnginePageView>(frame, std::move(source));
    auto& views = registry();
    std::erase_if(views, [](const auto& weak) { return weak.expired(); });
    views.push_back(view);
    return view;
}

EnginePageView::EnginePageView(const ui::Rect& frame, Source source) : View(frame), source_(std::move(source)) {}

EnginePageView::~EnginePageView() = default;

// True only while what was fetched belongs to the document the engine shows now; otherwise `texts`
// returns nothing and `drawRect` draws no pixels.
bool EnginePageView::current() const {
    EngineView* e = engine();
    return e && fetched_ && screen::documentGeneration(*e) == generation_;
}

std::string EnginePageView::pageTitle() const {
    EngineView* e = engine();
    return e ? e->title() : std::string();
}

std::vector<screen::TextRun> EnginePageView::texts() const {
    if (!current()) return {};
    return content_.texts;
}

std::vector<std::string> EnginePageView::textStrings() const {
    std::vector<std::string> out;
    for (const auto& run : texts()) out.push_back(run.text);
    return out;
}

// `changes_` of -1 never equals the non-negative count `refreshIfChanged` checks, so the next call
// fetches again.
void EnginePageView::forget() {
    fetched_ = false;
    content_ = {};
    setPixels(nullptr);
    changes_ = -1;
    stale_ = true;
}

void EnginePageView::syncSize() {
    if (EngineView* e = engine())
        screen::setViewport(*e, bounds().size);
}

void EnginePageView::refresh(bool withPixels) {
    EngineView* e = engine();
    if (!e) {
        forget();
        return;
    }
    screen::watch(*e);
    syncSize();
    const uint64_t generation = screen::documentGeneration(*e);
    // Pixels from an earlier document are dropped before reading, so a fetch that yields no new
    // pixels leaves none rather than the old page's.
    if (generation != generation_) setPixels(nullptr);
    screen::Content content = screen::content(*e);
    const bool read = content.valid;
    // A page that does not answer keeps what it showed last.
    if (read || generation != generation_) content_ = std::move(content);
    gfx::ImagePtr pixels = withPixels ? screen::pixels(*e) : nullptr;
    if (pixels) setPixels(std::move(pixels));
    generation_ = generation;
    fetched_ = content_.valid;
    // Fetched again at the next settle unless this fetch was whole: texts
    // read, no wait on the page ran out (it is answering still) and the page
    // stayed on its document meanwhile. What was kept may be from before a
    // change the page has counted already, so its count alone cannot tell.
    stale_ = !withPixels || !read || !e->answering() || screen::documentGeneration(*e) != generation;
}

void EnginePageView::layoutSubviews() {
    View::layoutSubviews();
    if (EngineView* e = engine()) screen::resize(*e, bounds().size);
}

void EnginePageView::didMoveToWindow() {
    View::didMoveToWindow();
    if (EngineView* e = engine(); e && window()) screen::resize(*e, bounds().size);
}

bool EnginePageView::tapPage(ui::Point p) {
    EngineView* e = engine();
    if (!e) return false;
    stale_ = true;
    screen::tapAt(*e, p, fingerSent());
    return true;
}

bool EnginePageView::typeIntoPage(const std::string& name, const std::string& text, bool replace) {
    EngineView* e = engine();
    if (!e) return false;
    stale_ = true;
    return screen::typeInto(*e, name, text, replace);
}

bool EnginePageView::scrollPage(double dy) {
    EngineView* e = engine();
    if (!e) return false;
    stale_ = true;
    return screen::scrollBy(*e, dy);
}

// The returned callable holds the only reference to a `Sent`, so `fingers_` stays one higher until
// the engine destroys that callable: with two calls outstanding it reads 2, then 1 and 0 as each
// is let go.
std::function<void()> EnginePageView::fingerSent() {
    // Counted down when the engine lets go of the call: answered, failed or
    // dropped with its view.
    struct Sent {
        std::shared_ptr<int> fingers;
        explicit Sent(std::shared_ptr<int> f) : fingers(std::move(f)) { ++*fingers; }
        ~Sent() { --*fingers; }
    };
    return [sent = std::make_shared<Sent>(fingers_)] {};
}

void EnginePageView::drawRect(gfx::Canvas& canvas, const ui::Rect& rect) {
    View::drawRect(canvas, rect);
    // Also skips pixels kept from a document the engine has since left.
    if (!current() || !pixels_) return;
    canvas.save();
    canvas.clipToRect(bounds());
    canvas.drawImage(pixels_, ui::Rect({0, 0}, pixels_->size()));
    canvas.restore();
}

void EnginePageView::touchesBegan(const ui::TouchList& touches, const ui::Event&) {
    if (touches.empty()) return;
    touchStart_ = touchLast_ = touches.front()->locationInView(self());
    touchMoved_ = false;
}

void EnginePageView::touchesMoved(const ui::TouchList& touches, const ui::Event&) {
    if (touches.empty()) return;
    const ui::Point p = touches.front()->locationInView(self());
    // Slop is measured from the touch's start, not from the last point: a drift to (6, 8) from (0,
    // 0) is exactly 10 and still taps; once past it, the touch stays moved.
    if (std::hypot(p.x - touchStart_.x, p.y - touchStart_.y) > kTapSlop) touchMoved_ = true;
    // The content follows the finger.
    if (touchMoved_ && p.y != touchLast_.y) {
        if (EngineView* e = engine()) {
            stale_ = true;
            // Scrolls by the last step reversed: a finger going from y 100 to 120 scrolls by -20,
            // so the content moves down with it.
            screen::scrollByLater(*e, touchLast_.y - p.y, fingerSent());
        }
    }
    touchLast_ = p;
}

void EnginePageView::touchesEnded(const ui::TouchList& touches, const ui::Event&) {
    if (touches.empty() || touchMoved_) return;
    tapPage(touches.front()->locationInView(self()));
}

// A view counts when its window is among the app's windows and neither it nor any ancestor is
// hidden or nearly transparent.
std::vector<std::shared_ptr<EnginePageView>> EnginePageView::shownViews() {
    const auto windows = ui::Window::windows();
    std::vector<std::shared_ptr<EnginePageView>> out;
    for (const auto& weak : registry()) {
        auto view = weak.lock();
        if (!view) continue;
        auto window = view->window();
        if (!window || std::find(windows.begin(), windows.end(), window) == windows.end()) continue;
        bool shown = true;
        for (ui::ViewPtr v = view; v && shown; v = v->superview())
            shown = !v->isHidden() && v->alpha() >= 0.01;
        if (shown) out.push_back(view);
    }
    return out;
}

void EnginePageView::updateShown() {
    for (const auto& page : shownViews()) page->update();
}

// `updating_` lets only one fetch run per view; it is cleared when pixels arrive, on an invalid
// content answer, or when the document changes meanwhile.
void EnginePageView::update() {
    EngineView* e = engine();
    if (!e || updating_ || !e->answering()) return;
    screen::watch(*e);
    updating_ = true;
    std::weak_ptr<EnginePageView> weak = std::static_pointer_cast<EnginePageView>(self());
    const uint64_t generation = screen::documentGeneration(*e);
    // A page's answer for a document it has left is dropped.
    auto current = [weak, generation]() -> std::shared_ptr<EnginePageView> {
        auto view = weak.lock();
        EngineView* e = view ? view->engine() : nullptr;
        if (view && (!e || screen::documentGeneration(*e) != generation)) view->updating_ = false;
        return view && view->updating_ ? view : nullptr;
    };
    screen::contentLater(*e, [current, generation](screen::Content content) {
        auto view = current();
        if (!view) return;
        if (!content.valid) {
            view->updating_ = false;
            return;
        }
        // The content keeps the generation captured when the fetch began, and the pixels are
        // fetched only after content for that generation is stored.
        if (generation != view->generation_) view->setPixels(nullptr);
        view->generation_ = generation;
        view->content_ = std::move(content);
        view->fetched_ = true;
        screen::pixelsLater(*view->engine(), [current](gfx::ImagePtr pixels) {
            auto view = current();
            if (!view) return;
            view->updating_ = false;
            if (pixels) view->setPixels(std::move(pixels));
        });
    });
}

// Skips only when nothing marked the view stale, what it holds is current and the caller's change
// count is known and unchanged; otherwise it refreshes with pixels and remembers that count.
bool EnginePageView::refreshIfChanged(int64_t changes) {
    if (!stale_ && current() && changes >= 0 && changes == changes_) return false;
    refresh(true);
    changes_ = changes;
    return true;
}

} // namespace web
