/*
 * Drives the app's UI as a finger and eye would, for tests and a text command line: it finds drawn
 * views, reads their texts, taps, types, drags, draws unlock patterns and prints the screen. Views
 * are gathered front-most first across windows. A view is visible when part of it survives its
 * window and clipping ancestors. It is reachable when a hit test at a few probe points lands on it
 * or on something that does not hide it. Text lookups, taps and typing go through reachability,
 * and run maps each command line onto these operations.
 */
#include "platform/testing/UIDriver.h"

#include <cxxabi.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <sstream>

#include "platform/foundation/Clock.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Touch.h"
#include "platform/ui/Window.h"
#include "platform/web/EnginePageView.h"
#include "platform/testing/PageSettle.h"

namespace harness {

using ui::ViewPtr;

namespace {

// Alpha below 0.01 counts as not drawn, like hidden. Every walk here stops at such a view and
// leaves out its subtree.
bool drawn(const ui::View& v) { return !v.isHidden() && v.alpha() >= 0.01; }

// The part of `view` on screen, in its window's coordinates; empty when none.
ui::Rect visibleRect(const ViewPtr& view) {
    // Starts from the view's rectangle in window coordinates, cut to the window, then cuts it by
    // each clipping ancestor. The view's own clipsToBounds is skipped, since it clips only its
    // subviews. An undrawn ancestor or a missing or undrawn window makes the result empty.
    auto window = view->window();
    if (!window || !drawn(*window)) return {};
    ui::Rect r = view->convertRectToView(view->bounds(), nullptr).intersection(window->bounds());
    for (auto v = view; v; v = v->superview()) {
        if (!drawn(*v)) return {};
        if (v != view && v->clipsToBounds()) r = r.intersection(v->convertRectToView(v->bounds(), nullptr));
    }
    return r;
}

// Collects in pre-order: a superview before its subviews, earlier siblings before later ones.
// Reading the list backwards therefore gives front-most first.
void collect(const ViewPtr& v, std::vector<ViewPtr>& out) {
    if (!drawn(*v)) return;
    out.push_back(v);
    for (auto& s : v->subviews()) collect(s, out);
}

std::string className(const ui::View& v) {
    // Cells are named by their objectClass rather than their C++ type. For other views a "ui::"
    // prefix is dropped, so ui::Button prints as Button.
    if (auto cell = dynamic_cast<const ui::TableViewCell*>(&v)) return cell->objectClass().name();
    int status = 0;
    char* name = abi::__cxa_demangle(typeid(v).name(), nullptr, nullptr, &status);
    std::string out = status == 0 && name ? name : typeid(v).name();
    std::free(name);
    if (out.rfind("ui::", 0) == 0) out = out.substr(4);
    return out;
}

std::string fmt(double d) {
    char buf[32];
    // Rounds to two decimals and lets %g drop trailing zeros: 12.345 prints as 12.35 and 20.0
    // prints as 20.
    std::snprintf(buf, sizeof buf, "%g", std::round(d * 100) / 100);
    return buf;
}

std::string frameText(const ui::Rect& r) {
    return "(" + fmt(r.x()) + "," + fmt(r.y()) + "," + fmt(r.width()) + "," + fmt(r.height()) + ")";
}

// Windows front-most first.
std::vector<std::shared_ptr<ui::Window>> windowsFrontFirst() {
    // Reverses the order that ui::Window::windows() returns.
    auto ws = ui::Window::windows();
    std::reverse(ws.begin(), ws.end());
    return ws;
}

// The page's texts whose place shows in the window, with their places in the
// window's coordinates.
std::vector<web::screen::TextRun> shownRuns(const std::shared_ptr<web::EnginePageView>& page) {
    std::vector<web::screen::TextRun> out;
    const ui::Rect shown = visibleRect(page);
    for (auto run : page->texts()) {
        // Converts each run from page to window coordinates and clips it to the page's visible
        // part; a run wholly scrolled or clipped away is dropped.
        run.rect = page->convertRectToView(run.rect, nullptr).intersection(shown);
        if (!run.rect.isEmpty()) out.push_back(std::move(run));
    }
    return out;
}

// Typed phone and card numbers leave a dump (which ends up in logs and bug
// reports) masked as the log masks them: 138****8000, ****1234.
std::string maskedTypedNumber(const std::string& text) {
    // Spaces are ignored; any other non-digit returns the text unchanged. Exactly 11 digits go to
    // maskPhone, 12 or more go to maskCard, and fewer are left as typed. For example, "1234 5678
    // 9012" has 12 digits and goes to maskCard.
    std::string digits;
    for (char c : text) {
        if (c == ' ') continue;
        if (c < '0' || c > '9') return text;
        digits += c;
    }
    if (digits.size() == 11) return fnd::Log::maskPhone(digits);
    if (digits.size() >= 12) return fnd::Log::maskCard(digits);
    return text;
}

void dumpView(const ViewPtr& v, int depth, std::ostringstream& os) {
    // A view with no part on screen is left out together with its whole subtree.
    if (!drawn(*v) || visibleRect(v).isEmpty()) return;
    // The caret blinks: in the tree it would come and go between two dumps of one screen.
    if (dynamic_cast<const ui::Caret*>(v.get())) return;
    os << std::string(static_cast<size_t>(depth) * 2, ' ') << className(*v) << " " << frameText(v->frame());
    auto texts = UIDriver::textsOf(v);
    // textsOf puts a non-empty text field's text first, so front() is that text. Secure fields
    // already show as stars and are left alone.
    if (auto f = std::dynamic_pointer_cast<ui::TextField>(v); f && !f->isSecureTextEntry() && !f->text().empty())
        texts.front() = maskedTypedNumber(texts.front());
    // A page is listed by its title and shown runs; only runs marked as typed are masked.
    if (auto page = std::dynamic_pointer_cast<web::EnginePageView>(v)) {
        texts.clear();
        if (auto title = page->pageTitle(); !title.empty()) texts.push_back(title);
        for (auto& run : shownRuns(page)) texts.push_back(run.typed ? maskedTypedNumber(run.text) : run.text);
    }
    for (auto& t : texts) os << " \"" << t << "\"";
    // Marks a view that is a view controller's own view with that controller's name.
    if (auto vc = ui::ViewController::controllerOfView(v.get())) os << " [" << vc->debugName() << "]";
    os << "\n";
    for (auto& s : v->subviews()) dumpView(s, depth + 1, os);
}

// Prints the controller tree, indenting two spaces per level. A tab bar controller's selected
// child is marked "* " and its others "- ", and a navigation controller's children get their stack
// index. A controller without a parent is followed by its presented controller at the same depth.
void describeController(const std::shared_ptr<ui::ViewController>& vc, int depth, std::ostringstream& os,
                        const std::string& mark = "") {
    os << std::string(static_cast<size_t>(depth) * 2, ' ') << mark << vc->debugName();
    auto tab = std::dynamic_pointer_cast<ui::TabBarController>(vc);
    if (tab) os << " selected=" << tab->selectedIndex();
    os << "\n";
    auto& kids = vc->childViewControllers();
    for (size_t i = 0; i < kids.size(); ++i) {
        std::string m = tab ? (i == tab->selectedIndex() ? "* " : "- ")
                            : std::dynamic_pointer_cast<ui::NavigationController>(vc) ? "[" + std::to_string(i) + "] "
                                                                                     : "";
        describeController(kids[i], depth + 1, os, m);
    }
    auto root = vc;
    if (!vc->parentViewController())
        if (auto p = vc->presentedViewController()) describeController(p, depth, os, "presents ");
}

std::vector<std::string> splitUtf8(const std::string& s) {
    std::vector<std::string> out;
    for (size_t i = 0; i < s.size();) {
        auto c = static_cast<unsigned char>(s[i]);
        // The lead byte gives the length: below 0x80 one byte, 110xxxxx two, 1110xxxx three,
        // 11110xxx four. A stray continuation byte or invalid byte is taken alone. A three-byte
        // character such as 登 stays one piece, so insertText always receives whole characters.
        size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
        out.push_back(s.substr(i, n));
        i += n;
    }
    return out;
}

// Trims spaces only, not tabs; a line of nothing but spaces gives an empty string.
std::string trim(const std::string& s) {
    auto b = s.find_first_not_of(' ');
    if (b == std::string::npos) return "";
    return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

} // namespace

namespace {

// The node views of the front-most visible gesture pad: nine buttons showing
// a "gesture_node" picture under one superview.
std::vector<ViewPtr> padNodeViews() {
    // Groups the reachable node buttons by superview, in visibleViews order, and returns the first
    // group of exactly nine; groups of any other size are ignored. The views come back front-most
    // first, not in grid order.
    std::vector<std::pair<ui::View*, std::vector<ViewPtr>>> pads;  // front-most first
    for (auto& v : UIDriver::visibleViews()) {
        auto b = std::dynamic_pointer_cast<ui::Button>(v);
        auto image = b ? b->currentBackgroundImage() : nullptr;
        if (!image || image->name().rfind("gesture_node", 0) != 0 || !UIDriver::reachable(v)) continue;
        auto pad = v->superview().get();
        auto it = std::find_if(pads.begin(), pads.end(), [pad](const auto& p) { return p.first == pad; });
        if (it == pads.end()) pads.push_back({pad, {v}});
        else it->second.push_back(v);
    }
    for (auto& [pad, nodes] : pads)
        if (nodes.size() == 9) return nodes;
    return {};
}

} // namespace

// Within each window the pre-order list is read backwards, so a subview comes before its superview
// and a later sibling before an earlier one. Windows go front-most first.
std::vector<ViewPtr> UIDriver::visibleViews() {
    std::vector<ViewPtr> out;
    for (auto& w : windowsFrontFirst()) {
        std::vector<ViewPtr> all;
        collect(w, all);
        for (auto it = all.rbegin(); it != all.rend(); ++it)
            if (!visibleRect(*it).isEmpty()) out.push_back(*it);
    }
    return out;
}

bool UIDriver::isVisible(const ViewPtr& view) {
    if (!view) return false;
    auto ws = ui::Window::windows();
    auto w = view->window();
    // The view's window must still be among the registered windows; a view in a detached window is
    // not visible.
    return w && std::find(ws.begin(), ws.end(), w) != ws.end() && !visibleRect(view).isEmpty();
}

std::vector<std::string> UIDriver::textsOf(const ViewPtr& v) {
    // The kinds are tried in this order and the first match decides; a view of none of these kinds
    // has no texts.
    if (auto page = std::dynamic_pointer_cast<web::EnginePageView>(v)) {
        std::vector<std::string> out;
        if (auto title = page->pageTitle(); !title.empty()) out.push_back(title);
        for (auto& run : shownRuns(page)) out.push_back(run.text);
        return out;
    }
    if (auto l = std::dynamic_pointer_cast<ui::Label>(v)) {
        // A button's own label is reported by the button; other labels it holds speak for themselves.
        auto button = std::dynamic_pointer_cast<ui::Button>(v->superview());
        if ((button && button->titleLabelIfMade() == l) || l->text().empty()) return {};
        return {l->text()};
    }
    if (auto b = std::dynamic_pointer_cast<ui::Button>(v)) {
        auto t = b->currentTitle();
        if (!t.empty()) return {t};
        // A button without a title of its own that draws its own labels
        // shows their texts.
        std::vector<std::string> out;
        for (auto& s : b->subviews())
            if (auto l = std::dynamic_pointer_cast<ui::Label>(s); l && drawn(*l) && !l->text().empty())
                out.push_back(l->text());
        return out;
    }
    if (auto f = std::dynamic_pointer_cast<ui::TextField>(v)) {
        std::vector<std::string> out;
        // Secure text is shown as one star per byte, so a multi-byte character gives several
        // stars. The placeholder is added even when there is text.
        if (!f->text().empty()) out.push_back(f->isSecureTextEntry() ? std::string(f->text().size(), '*') : f->text());
        if (!f->placeholder().empty()) out.push_back(f->placeholder());
        return out;
    }
    if (auto t = std::dynamic_pointer_cast<ui::TextView>(v))
        if (!t->text().empty()) return {t->text()};
    // A segmented control draws its titles itself.
    if (auto c = std::dynamic_pointer_cast<ui::SegmentedControl>(v)) {
        std::vector<std::string> out;
        for (size_t i = 0; i < c->numberOfSegments(); ++i)
            if (auto title = c->titleForSegmentAtIndex(i); !title.empty()) out.push_back(title);
        return out;
    }
    return {};
}

namespace {

// The front-most shown window whose frame holds the point of the screen: the
// one a finger there touches.
std::shared_ptr<ui::Window> windowAt(ui::Point screen) {
    // Window frames are in screen coordinates; the first drawn window holding the point wins.
    for (auto& w : windowsFrontFirst())
        if (drawn(*w) && w->frame().contains(screen)) return w;
    return nullptr;
}

// What a finger at the point of the view's window would touch; null when
// another window is in front there, a dismissal holds touches or nothing
// takes it.
ViewPtr hitAt(const ViewPtr& view, ui::Point inWindow) {
    auto window = view ? view->window() : nullptr;
    // Nothing is hit while any controller is being dismissed.
    if (!window || ui::ViewController::isDismissingAny()) return nullptr;
    // Adds the window's origin to turn the point into a screen point, so a window in front that
    // covers it makes the touch miss this one.
    if (windowAt({inWindow.x + window->frame().x(), inWindow.y + window->frame().y()}) != window) return nullptr;
    // The hit test gets a probe event stamped with the shared clock's current time.
    ui::Event probe(fnd::Clock::shared().now());
    return window->hitTest(inWindow, &probe);
}

// The view and its ancestors, the root first.
std::vector<const ui::View*> pathFromRoot(const ViewPtr& view) {
    std::vector<const ui::View*> path;
    for (auto v = view; v; v = v->superview()) path.push_back(v.get());
    std::reverse(path.begin(), path.end());
    return path;
}

// Whether `a` is drawn over `b`, neither holding the other.
bool drawnOver(const ViewPtr& a, const ViewPtr& b) {
    // The paths share the root down to index i - 1, the closest common ancestor. i == 0 means
    // different trees, and i at the end of either path means one view holds the other; both give
    // false. Otherwise the branch later among that ancestor's subviews is on top: with subviews
    // [x, y], a view under y is drawn over a view under x.
    const auto pa = pathFromRoot(a), pb = pathFromRoot(b);
    size_t i = 0;
    while (i < pa.size() && i < pb.size() && pa[i] == pb[i]) ++i;
    if (i == 0 || i == pa.size() || i == pb.size()) return false;
    const auto& siblings = pa[i - 1]->subviews();
    auto at = [&](const ui::View* v) {
        return std::find_if(siblings.begin(), siblings.end(), [v](const ViewPtr& s) { return s.get() == v; });
    };
    return at(pa[i]) > at(pb[i]);
}

bool isOrHolds(const ViewPtr& hit, const ViewPtr& view) {
    // True when the hit is the view, lies inside it, or is one of its ancestors.
    return hit == view || hit->isDescendantOfView(view.get()) || view->isDescendantOfView(hit.get());
}

// Whether the view belongs to a screen being popped, dismissed or switched away from.
bool onScreenLeaving(const ViewPtr& view) {
    // Checks the controller of the view and of every ancestor, so a screen in transition out marks
    // its whole subtree.
    for (auto v = view; v; v = v->superview()) {
        auto vc = ui::ViewController::controllerOfView(v.get());
        if (vc && (vc->appearance() == ui::ViewController::Appearance::Disappearing || vc->isBeingDismissed()))
            return true;
    }
    return false;
}

ui::Point centre(const ui::Rect& r) { return {r.midX(), r.midY()}; }

// The texts a visible view shows, each with its place in the window.
std::vector<UIDriver::ShownText> placedTexts(const ViewPtr& v) {
    // A page gives its title over its whole visible rectangle and each run at its own place. A
    // segmented control gives each non-empty title at its segment's visible rectangle. Any other
    // view gives every text from textsOf at its visible rectangle.
    std::vector<UIDriver::ShownText> out;
    const ui::Rect shown = visibleRect(v);
    if (auto page = std::dynamic_pointer_cast<web::EnginePageView>(v)) {
        if (auto title = page->pageTitle(); !title.empty()) out.push_back({v, title, shown, {}});
        for (auto& run : shownRuns(page)) out.push_back({v, run.text, run.rect, {}});
        return out;
    }
    if (auto c = std::dynamic_pointer_cast<ui::SegmentedControl>(v)) {
        for (size_t i = 0; i < c->numberOfSegments(); ++i) {
            auto title = c->titleForSegmentAtIndex(i);
            if (title.empty()) continue;
            auto at = c->convertRectToView(c->segmentRect(i), nullptr).intersection(shown);
            if (!at.isEmpty()) out.push_back({v, title, at, {}});
        }
        return out;
    }
    for (auto& t : UIDriver::textsOf(v)) out.push_back({v, t, shown, {}});
    return out;
}

// Top to bottom, then left to right, on the screen.
void sortInReadingOrder(std::vector<UIDriver::ShownText>& texts) {
    // Converts places to screen coordinates by adding the window's origin, so texts in different
    // windows compare on one axis. y is compared exactly, so texts half a point apart sort by y
    // first. stable_sort keeps equal places in visibleViews order.
    auto onScreen = [](const UIDriver::ShownText& t) {
        auto w = t.view->window();
        return w ? ui::Point{t.rect.x() + w->frame().x(), t.rect.y() + w->frame().y()} : t.rect.origin;
    };
    std::stable_sort(texts.begin(), texts.end(), [&](const auto& a, const auto& b) {
        const ui::Point pa = onScreen(a), pb = onScreen(b);
        return pa.y != pb.y ? pa.y < pb.y : pa.x < pb.x;
    });
}

} // namespace

namespace {

// A plain view that draws nothing and answers no touch itself: a layout
// band laid over a text hides nothing of it.
bool clearContainer(const ViewPtr& v) {
    // The exact type must be ui::View, not a subclass, with no background or a nearly transparent
    // one and no gesture recognizers.
    auto colour = v->backgroundColor();
    const ui::View& plain = *v;
    return typeid(plain) == typeid(ui::View) && (!colour || colour->alpha() < 0.01) &&
           v->gestureRecognizers().empty();
}

} // namespace

bool UIDriver::coveringButton(const ViewPtr& hit, const ViewPtr& view) {
    // True when the hit is a button whose superview also holds the view, as with a button laid
    // over a sibling caption.
    auto button = std::dynamic_pointer_cast<ui::Button>(hit);
    auto holder = button ? button->superview() : nullptr;
    return holder && view->isDescendantOfView(holder.get());
}

bool UIDriver::reachableAt(const ViewPtr& view, ui::Point inWindow) {
    auto hit = hitAt(view, inWindow);
    if (!hit) return false;
    // The touch reaches the view when it lands on the view or a relative of it, on a view the view
    // is drawn over, or on a clear plain container.
    if (isOrHolds(hit, view) || drawnOver(view, hit) || clearContainer(hit)) return true;
    // A larger target that draws nothing over a caption (a band's button
    // over its name): the caption shows through and a touch there is the band's.
    auto button = std::dynamic_pointer_cast<ui::Button>(hit);
    if (!button || !coveringButton(hit, view)) return false;
    auto colour = button->backgroundColor();
    // Only a button that draws nothing of its own passes: no visible background, no title, no
    // image and no background image.
    return (!colour || colour->alpha() < 0.01) && button->currentTitle().empty() && !button->currentImage() &&
           !button->currentBackgroundImage();
}

namespace {

// Where a finger reaches the view within the rectangle: its middle, else the
// middle of one of its halves (a text partly under a view in front).
std::optional<ui::Point> reachablePoint(const ViewPtr& view, const ui::Rect& r) {
    // Probes the centre, then points a quarter of the size up, down, left and right. For a
    // rectangle at 0,0 sized 100 by 40 the order is (50,20), (50,10), (50,30), (25,20), (75,20).
    const double w = r.width() / 4, h = r.height() / 4;
    const ui::Point m = centre(r);
    for (ui::Point p : {m, ui::Point{m.x, m.y - h}, ui::Point{m.x, m.y + h}, ui::Point{m.x - w, m.y},
                        ui::Point{m.x + w, m.y}})
        if (UIDriver::reachableAt(view, p)) return p;
    return std::nullopt;
}

} // namespace

bool UIDriver::reachable(const ViewPtr& view) {
    // A view on a screen that is leaving is never reachable, even when a probe would hit it.
    if (!isVisible(view) || onScreenLeaving(view)) return false;
    return reachablePoint(view, visibleRect(view)).has_value();
}

std::vector<UIDriver::ShownText> UIDriver::shownTexts() {
    std::vector<ShownText> out;
    for (auto& v : visibleViews()) {
        if (onScreenLeaving(v)) continue;
        for (auto& t : placedTexts(v)) {
            // A text is kept only if a probe inside its own rectangle reaches the view; at records
            // that point for tapAtPoint.
            auto at = reachablePoint(v, t.rect);
            if (!at) continue;
            t.at = *at;
            out.push_back(std::move(t));
        }
    }
    sortInReadingOrder(out);
    return out;
}

bool UIDriver::transitionRunning() {
    if (ui::ViewController::isDismissingAny()) return true;
    // A controller counts as moving while it appears or disappears, or while any child does. For a
    // controller without a parent, its presented chain counts too.
    std::function<bool(const std::shared_ptr<ui::ViewController>&)> moving = [&](const auto& vc) {
        if (!vc) return false;
        const auto a = vc->appearance();
        if (a == ui::ViewController::Appearance::Appearing || a == ui::ViewController::Appearance::Disappearing)
            return true;
        for (auto& child : vc->childViewControllers())
            if (moving(child)) return true;
        return !vc->parentViewController() && moving(vc->presentedViewController());
    };
    std::function<bool(const ViewPtr&)> animates = [&](const ViewPtr& v) {
        if (v->hasAnimations()) return true;
        for (auto& s : v->subviews())
            if (animates(s)) return true;
        return false;
    };
    // A window fading out already shows its end (no alpha) while it still
    // takes the screen until its fade completes.
    for (auto& w : ui::Window::windows())
        if (!w->isHidden() && (animates(w) || (drawn(*w) && moving(w->rootViewController())))) return true;
    return false;
}

std::vector<ViewPtr> UIDriver::findAllByText(const std::string& text) {
    std::vector<ViewPtr> out;
    // Keeps each view once, in the order first found.
    auto add = [&](const ViewPtr& v) {
        if (std::find(out.begin(), out.end(), v) == out.end()) out.push_back(v);
    };
    for (auto& shown : shownTexts())
        if (shown.text == text) add(shown.view);
    // A secure field shows its text masked; it is still named by it.
    for (auto& v : visibleViews())
        if (auto f = std::dynamic_pointer_cast<ui::TextField>(v);
            f && f->isSecureTextEntry() && f->text() == text && !onScreenLeaving(v) && reachablePoint(v, visibleRect(v)))
            add(v);
    return out;
}

ViewPtr UIDriver::findByText(const std::string& text) {
    auto all = findAllByText(text);
    return all.empty() ? nullptr : all.front();
}

std::vector<ViewPtr> UIDriver::findAllByClass(const fnd::ClassInfo& info) {
    std::vector<ViewPtr> out;
    for (auto& v : visibleViews()) {
        // A view matches when it is a cell of that class or the view of a controller of that
        // class.
        if (auto cell = std::dynamic_pointer_cast<ui::TableViewCell>(v); cell && cell->isKindOfClass(info))
            out.push_back(v);
        else if (auto vc = ui::ViewController::controllerOfView(v.get()); vc && vc->isKindOfClass(info))
            out.push_back(v);
    }
    return out;
}

namespace {

// A finger's tap at a point of the view's window, given only when the touch
// would go to what `accepts` takes: a failed tap touches nothing.
bool tapIf(const ViewPtr& view, ui::Point inWindow, const std::function<bool(const ViewPtr&)>& accepts) {
    auto hit = hitAt(view, inWindow);
    // The hit test runs before any touch, so a tap that would land elsewhere sends nothing. A
    // sequence that fails to begin returns false without ending.
    if (!hit || !accepts(hit)) return false;
    ui::TouchSequence seq(view->window());
    if (!seq.begin(inWindow)) return false;
    seq.end();
    return true;
}

} // namespace

bool UIDriver::tap(const ViewPtr& view) {
    if (!isVisible(view)) return false;
    // Aims at the centre of the visible part and fails when something else takes the touch there.
    return tapIf(view, centre(visibleRect(view)), [&](const ViewPtr& hit) { return isOrHolds(hit, view); });
}

bool UIDriver::tapOrCoveringButton(const ViewPtr& view) {
    if (!isVisible(view)) return false;
    // Also accepts a button laid over the view, without reachableAt's check that the button draws
    // nothing.
    return tapIf(view, centre(visibleRect(view)),
                 [&](const ViewPtr& hit) { return isOrHolds(hit, view) || coveringButton(hit, view); });
}

std::shared_ptr<ui::ScrollView> UIDriver::scrollViewFor(bool vertical) {
    auto all = findAll<ui::ScrollView>();
    // Only reachable scroll views are considered.
    std::erase_if(all, [](const auto& sv) { return !reachable(sv); });
    for (auto& sv : all)
        if (vertical ? sv->canScrollVertically() : sv->canScrollHorizontally()) return sv;
    // For a vertical request, a reachable table view is the fallback even when its content does
    // not scroll.
    if (vertical)
        for (auto& sv : all)
            if (std::dynamic_pointer_cast<ui::TableView>(sv)) return sv;
    return nullptr;
}

namespace {

// The shown text a tap on `text` goes to: a page only when no native view
// shows it; a control or a cell's content before a plain label showing the
// same text (the button "登录" under the bar title "登录"); the first in
// reading order within each kind.
std::optional<UIDriver::ShownText> tappableText(const std::string& text) {
    // Pages and native views are kept apart, so a page is chosen only when no native view shows
    // the text.
    std::vector<UIDriver::ShownText> natives, pages;
    for (auto& shown : UIDriver::shownTexts()) {
        if (shown.text != text) continue;
        (std::dynamic_pointer_cast<web::EnginePageView>(shown.view) ? pages : natives).push_back(shown);
    }
    if (natives.empty()) return pages.empty() ? std::nullopt : std::optional(pages.front());
    // Among native views, the first in reading order that is a control or sits inside a table view
    // cell wins; without one, the first in reading order wins.
    for (auto& shown : natives) {
        if (std::dynamic_pointer_cast<ui::Control>(shown.view)) return shown;
        for (auto s = shown.view->superview(); s; s = s->superview())
            if (std::dynamic_pointer_cast<ui::TableViewCell>(s)) return shown;
    }
    return natives.front();
}

// A finger's tap at a point of the view's window, when the view is reachable there.
bool tapAtPoint(const ViewPtr& view, ui::Point inWindow) {
    return UIDriver::reachableAt(view, inWindow) && tapIf(view, inWindow, [](const ViewPtr&) { return true; });
}

bool tapPageText(const std::shared_ptr<web::EnginePageView>& page, const std::string& text) {
    // Where the text is now, not where it was when the screen settled.
    page->refresh(false);
    // The first run with the text decides: if no probe reaches it, the tap fails without trying
    // later runs.
    for (auto& run : shownRuns(page)) {
        if (run.text != text) continue;
        auto at = reachablePoint(page, run.rect);
        return at && tapAtPoint(page, *at);
    }
    return false;
}

} // namespace

ViewPtr UIDriver::findTappableByText(const std::string& text) {
    auto shown = tappableText(text);
    return shown ? shown->view : nullptr;
}

bool UIDriver::tapText(const std::string& text) {
    auto shown = tappableText(text);
    if (!shown) return false;
    // A page text is looked up again after a refresh; a native text is tapped at the point
    // shownTexts found reachable.
    if (auto page = std::dynamic_pointer_cast<web::EnginePageView>(shown->view)) return tapPageText(page, text);
    return tapAtPoint(shown->view, shown->at);
}

bool UIDriver::type(const std::shared_ptr<ui::TextField>& field, const std::string& text) {
    if (!field) return false;
    // Focus comes first; a field that refuses first responder receives nothing.
    if (!field->isFirstResponder() && !field->becomeFirstResponder()) return false;
    // Sends one insertText call per UTF-8 character, as a keyboard would.
    for (auto& ch : splitUtf8(text)) field->insertText(ch);
    return true;
}

bool UIDriver::type(const std::shared_ptr<ui::TextView>& textView, const std::string& text) {
    if (!textView) return false;
    if (!textView->isFirstResponder() && !textView->becomeFirstResponder()) return false;
    for (auto& ch : splitUtf8(text)) textView->insertText(ch);
    return true;
}

bool UIDriver::typeInto(const std::string& fieldText, const std::string& text) {
    // The field is found by any of its shown texts, its placeholder included. Only the first text
    // field among the matches is typed into; without one, the name is looked for among page
    // inputs.
    for (auto& v : findAllByText(fieldText))
        if (auto f = std::dynamic_pointer_cast<ui::TextField>(v)) return type(f, text);
    return typeIntoPage(fieldText, text);
}

bool UIDriver::typeIntoPage(const std::string& name, const std::string& text, bool replace) {
    for (auto& v : visibleViews()) {
        auto page = std::dynamic_pointer_cast<web::EnginePageView>(v);
        // Searches only reachable pages, front-most first, refreshing each so input places are
        // current; the first input listing the name gets the text.
        if (!page || !reachable(page)) continue;
        page->refresh(false);
        for (auto& input : page->inputs()) {
            if (std::find(input.names.begin(), input.names.end(), name) == input.names.end()) continue;
            // The finger goes to the field where it shows; one further down
            // the page is brought into view by the page itself.
            const ui::Rect at = page->convertRectToView(input.rect, nullptr).intersection(visibleRect(page));
            // When the field shows, a failed tap on it ends the attempt; a field off screen is
            // typed into without a tap.
            if (!at.isEmpty() && !tapAtPoint(page, {at.midX(), at.midY()})) return false;
            return page->typeIntoPage(name, text, replace);
        }
    }
    return false;
}

std::shared_ptr<web::EnginePageView> UIDriver::pageToScroll() {
    // Front-most first, a scrolling page is the answer when it comes before any vertically
    // scrolling native scroll view. If such a scroll view comes first, or the page is not
    // reachable, there is none.
    for (auto& v : visibleViews()) {
        if (auto page = std::dynamic_pointer_cast<web::EnginePageView>(v); page && page->scrolls())
            return reachable(page) ? page : nullptr;
        if (auto sv = std::dynamic_pointer_cast<ui::ScrollView>(v); sv && sv->canScrollVertically()) return nullptr;
    }
    return nullptr;
}

void UIDriver::settlePages() { settleShownPages(); }

void UIDriver::drag(const std::shared_ptr<ui::ScrollView>& sv, ui::Point distance, ui::Point velocity) {
    if (!sv) return;
    sv->driveDrag(distance);
    sv->driveRelease(velocity);
    // Runs the main loop in 1/60 s steps while the view drags or decelerates. It stops after at
    // most 600 steps, ten seconds of loop time.
    for (int i = 0; i < 600 && (sv->isDecelerating() || sv->isDragging()); ++i)
        fnd::RunLoop::main().runFor(1.0 / 60);
}

bool UIDriver::tapBarItem(bool left, size_t index) {
    auto bar = find<ui::NavigationBar>();
    if (!bar) return false;
    std::vector<ViewPtr> items;
    // On the left, the back button, when there is one, is index 0 and the left items follow; the
    // right side holds only the right items.
    if (left) {
        if (bar->backButton()) items.push_back(bar->backButton());
        items.insert(items.end(), bar->leftItemViews().begin(), bar->leftItemViews().end());
    } else {
        items = bar->rightItemViews();
    }
    // An index past the list fails without tapping anything.
    return index < items.size() && tap(items[index]);
}

bool UIDriver::tapBackItem() {
    auto bar = find<ui::NavigationBar>();
    if (!bar) return false;
    // Without a visible back button, a left item showing the image named "back" stands in for it.
    if (auto back = bar->backButton(); back && isVisible(back)) return tap(back);
    for (auto& v : bar->leftItemViews()) {
        auto b = std::dynamic_pointer_cast<ui::Button>(v);
        auto image = b ? b->currentImage() : nullptr;
        if (image && image->name() == "back" && isVisible(b)) return tap(b);
    }
    return false;
}

std::shared_ptr<ui::AlertController> UIDriver::visibleAlert() {
    // In each window, front-most first, returns the deepest alert in the root's presented chain.
    for (auto& w : windowsFrontFirst()) {
        auto root = w->rootViewController();
        std::shared_ptr<ui::AlertController> found;
        for (auto p = root ? root->presentedViewController() : nullptr; p; p = p->presentedViewController())
            if (auto a = std::dynamic_pointer_cast<ui::AlertController>(p)) found = a;
        if (found) return found;
    }
    return nullptr;
}

bool UIDriver::tapAlertAction(const std::string& title) {
    auto alert = visibleAlert();
    return alert && alert->tapActionWithTitle(title);
}

std::vector<ui::Point> UIDriver::gesturePadNodes() {
    std::vector<ui::Point> centres;
    for (auto& v : padNodeViews()) {
        auto r = v->convertRectToView(v->bounds(), nullptr);
        centres.push_back({r.midX(), r.midY()});
    }
    // Centres within one point of each other vertically count as one row and sort by x, so indices
    // 0 to 8 run row by row from the top left.
    std::sort(centres.begin(), centres.end(), [](ui::Point a, ui::Point b) {
        return std::abs(a.y - b.y) > 1 ? a.y < b.y : a.x < b.x;
    });
    return centres;
}

bool UIDriver::drawPattern(const std::vector<int>& nodes) {
    auto views = padNodeViews();
    auto centres = gesturePadNodes();
    // Needs a nine-node pad, at least one node, and every index between 0 and 8.
    if (views.empty() || centres.size() != 9 || nodes.empty()) return false;
    for (int n : nodes)
        if (n < 0 || n > 8) return false;
    auto at = [&](int n) { return centres[static_cast<size_t>(n)]; };
    ui::TouchSequence seq(views.front()->rootView());
    if (!seq.begin(at(nodes.front()))) return false;
    for (size_t i = 1; i < nodes.size(); ++i) {
        const ui::Point from = at(nodes[i - 1]), to = at(nodes[i]);
        // Each step passes through the midpoint first, so in an evenly spaced grid a move from
        // node 0 to node 2 crosses node 1's centre.
        seq.move({(from.x + to.x) / 2, (from.y + to.y) / 2});
        seq.move(to);
    }
    seq.end();
    return true;
}

std::shared_ptr<ui::ViewController> UIDriver::topViewController() {
    auto w = ui::Window::keyWindow();
    auto vc = w ? w->rootViewController() : nullptr;
    // The order matters: a presentation from a parentless controller comes first, then the
    // selected tab, then the navigation top, then a presentation made by a child controller.
    while (vc) {
        if (auto p = vc->presentedViewController(); p && !vc->parentViewController()) {
            vc = p;
            continue;
        }
        if (auto tab = std::dynamic_pointer_cast<ui::TabBarController>(vc); tab && tab->selectedViewController()) {
            vc = tab->selectedViewController();
            continue;
        }
        if (auto nav = std::dynamic_pointer_cast<ui::NavigationController>(vc); nav && nav->topViewController()) {
            vc = nav->topViewController();
            continue;
        }
        if (auto p = vc->presentedViewController()) {
            vc = p;
            continue;
        }
        break;
    }
    return vc;
}

std::string UIDriver::dumpScreen() {
    std::ostringstream os;
    auto ws = ui::Window::windows();
    // Every window gets a header line, hidden ones included; dumpView then leaves out their views.
    for (auto& w : ws) {
        os << "Window level=" << fmt(w->windowLevel()) << (w->isKeyWindow() ? " key" : "") << " "
           << frameText(w->frame()) << "\n";
        for (auto& s : w->subviews()) dumpView(s, 1, os);
    }
    return os.str();
}

std::string UIDriver::navigationStack() {
    std::ostringstream os;
    auto w = ui::Window::keyWindow();
    if (auto root = w ? w->rootViewController() : nullptr) describeController(root, 0, os);
    return os.str();
}

std::string UIDriver::presentedScreens() {
    std::ostringstream os;
    auto w = ui::Window::keyWindow();
    auto root = w ? w->rootViewController() : nullptr;
    // Lists the key window root's presented chain, nearest first, one name per line.
    for (auto p = root ? root->presentedViewController() : nullptr; p; p = p->presentedViewController())
        os << p->debugName() << "\n";
    return os.str();
}

std::string UIDriver::run(const std::string& line) {
    // The first space splits the command word from its argument; both are trimmed.
    std::string cmd = trim(line), arg;
    if (auto sp = cmd.find(' '); sp != std::string::npos) {
        arg = trim(cmd.substr(sp + 1));
        cmd = cmd.substr(0, sp);
    }
    auto yesNo = [](bool ok, const std::string& what) { return (ok ? "ok: " : "failed: ") + what + "\n"; };
    if (cmd == "dump") return dumpScreen();
    if (cmd == "stack") return navigationStack();
    if (cmd == "presented") return presentedScreens();
    if (cmd == "find") {
        std::ostringstream os;
        for (auto& v : findAllByText(arg)) os << className(*v) << " " << frameText(visibleRect(v)) << "\n";
        return os.str().empty() ? "not found: " + arg + "\n" : os.str();
    }
    if (cmd == "tap") return yesNo(tapText(arg), "tap " + arg);
    if (cmd == "alert") return yesNo(tapAlertAction(arg), "alert " + arg);
    if (cmd == "pattern") {
        std::istringstream is(arg);
        std::vector<int> nodes;
        for (int n; is >> n;) nodes.push_back(n);
        return yesNo(drawPattern(nodes), "pattern " + arg);
    }
    if (cmd == "type") {
        // Splits at the first " = ": "type Name = abc" types abc into the field shown as Name.
        auto eq = arg.find(" = ");
        if (eq == std::string::npos) return "usage: type FIELD = TEXT\n";
        return yesNo(typeInto(trim(arg.substr(0, eq)), arg.substr(eq + 3)), "type " + arg);
    }
    if (cmd == "drag") {
        std::istringstream is(arg);
        // Missing numbers stay 0, so "drag" alone releases with no distance and no velocity.
        double dy = 0, vy = 0;
        is >> dy >> vy;
        auto sv = find<ui::ScrollView>();
        if (!sv) return "failed: no scroll view\n";
        drag(sv, {0, dy}, {0, vy});
        return "ok: offset " + fmt(sv->contentOffset().y) + "\n";
    }
    if (cmd == "back") return yesNo(tapBackItem(), "back");
    if (cmd == "wait") {
        // atof gives 0 for a missing or non-numeric argument, so the loop then runs for no time.
        fnd::RunLoop::main().runFor(std::atof(arg.c_str()));
        return "ok\n";
    }
    return "unknown command: " + cmd + "\n";
}

} // namespace harness
