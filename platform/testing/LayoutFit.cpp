/*
 * Walks a view tree in two passes to report layout faults for tests. The first pass records each
 * drawn navigation bar in window coordinates, stretched up to the window's top. The second pass
 * descends the drawn views, carrying the path of class names so far and the axes its ancestors can
 * scroll. It checks each view with a size for label text that is cut and for frames that cross
 * their superview or the screen. Faults are appended to the caller's vector in tree order.
 */
#include "platform/testing/LayoutFit.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <sstream>
#include <typeinfo>

#include "platform/graphics/Screen.h"
#include "platform/graphics/TextLayout.h"
#include "platform/ui/Badge.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

namespace harness {

namespace {

// Less than a point over is rounding, not a fault.
constexpr double kSlack = 1.0;

// Returns the demangled name of the dynamic type, or the raw typeid name when demangling fails.
// The buffer is freed either way; freeing null does nothing.
std::string className(const ui::View& v) {
    int status = 0;
    char* name = abi::__cxa_demangle(typeid(v).name(), nullptr, nullptr, &status);
    std::string out = status == 0 && name ? name : typeid(v).name();
    std::free(name);
    return out;
}

// Formats a rectangle as "(x y; w x h)", for example "(0 64; 375 x 44)".
std::string frameText(const ui::Rect& r) {
    std::ostringstream os;
    os << "(" << r.x() << " " << r.y() << "; " << r.width() << " x " << r.height() << ")";
    return os.str();
}

// Which ways an ancestor lets the user scroll to what lies outside.
struct Scrolls {
    bool vertical = false;
    bool horizontal = false;
};

class Walker {
public:
    Walker(const ui::Rect& screen, std::vector<LayoutFit::Fault>& out) : screen_(screen), out_(out) {}

    // Runs over the whole tree before walk, so underABar knows every bar wherever it sits. Each
    // bar is stretched from y = 0 down to its bottom: a bar at y 44 with height 44 is stored as 0
    // to 88.
    void findBars(const ui::ViewPtr& v) {
        if (v->isHidden() || v->alpha() < 0.01) return;
        // A bar and the status bar above it.
        if (std::dynamic_pointer_cast<ui::NavigationBar>(v)) {
            const ui::Rect bar = v->convertRectToView(v->bounds(), nullptr);
            bars_.push_back(ui::Rect(bar.minX(), 0, bar.width(), bar.maxY()));
        }
        for (const auto& s : v->subviews()) findBars(s);
    }

    // A view with zero width or height is not checked itself, but its subviews still are. Once an
    // ancestor scrolls an axis, no descendant is judged against the screen on that axis.
    void walk(const ui::ViewPtr& v, const std::string& path, Scrolls scrolls) {
        if (v->isHidden() || v->alpha() < 0.01) return;
        const ui::Rect f = v->frame();
        const std::string here = path.empty() ? className(*v) : path + " > " + className(*v);
        if (f.width() > 0 && f.height() > 0) {
            checkLabel(*v, here);
            checkEdges(v, here, scrolls);
        }
        Scrolls inner = scrolls;
        if (auto sv = std::dynamic_pointer_cast<ui::ScrollView>(v)) {
            // A table view counts as vertically scrollable even when its content fits.
            inner.vertical = inner.vertical || sv->canScrollVertically() ||
                             std::dynamic_pointer_cast<ui::TableView>(sv) != nullptr;
            inner.horizontal = inner.horizontal || sv->canScrollHorizontally();
        }
        for (const auto& s : v->subviews()) walk(s, here, inner);
    }

private:
    void add(const std::string& where, const std::string& what) { out_.push_back({where, what}); }

    // Lays the text out again in the label's own width and height, with its font and options. A
    // layout that reports truncation is a fault.
    void checkLabel(const ui::View& v, const std::string& where) {
        auto label = dynamic_cast<const ui::Label*>(&v);
        if (!label || label->text().empty()) return;
        const double width = label->bounds().width();
        gfx::TextOptions o = label->textOptions(width, label->effectiveFont());
        o.height = label->bounds().height();
        const auto m = gfx::layoutText(label->displayText(), o);
        if (m.truncated) add(where + " \"" + label->text() + "\"", "text cut in " + frameText(label->frame()));
    }

    // Where a shown navigation bar covers the screen.
    bool underABar(const ui::Rect& onScreen) const {
        // True only when a single bar covers the rectangle to within kSlack on both axes; partial
        // cover by several bars does not add up.
        for (const auto& bar : bars_) {
            const ui::Rect covered = bar.intersection(onScreen);
            if (covered.width() >= onScreen.width() - kSlack && covered.height() >= onScreen.height() - kSlack)
                return true;
        }
        return false;
    }

    // Views without a superview are skipped, and so are views whose transform is not the identity,
    // because their frame does not show where they draw.
    void checkEdges(const ui::ViewPtr& v, const std::string& where, Scrolls scrolls) {
        auto super = v->superview();
        if (!super || !v->transform().isIdentity()) return;
        // Made to sit over an edge: a badge on its owner's corner, the bar's
        // own decorations (its load-progress line hangs below it).
        if (dynamic_cast<const ui::BadgeView*>(v.get()) || std::dynamic_pointer_cast<ui::NavigationBar>(super)) return;
        const ui::Rect f = v->frame();
        const ui::Rect b = super->bounds();
        // Wholly outside a clipping superview it does not show (a carousel's next page).
        if (super->clipsToBounds() && !f.intersects(b)) return;
        const bool superScrolls = std::dynamic_pointer_cast<ui::ScrollView>(super) != nullptr;
        // Subviews of scroll views and windows skip the superview check: scroll content reaches
        // past the bounds, and a window's subviews are judged only by the screen check below.
        if (!superScrolls && !std::dynamic_pointer_cast<ui::Window>(super)) {
            const bool outX = f.minX() < b.minX() - kSlack || f.maxX() > b.maxX() + kSlack;
            const bool outY = f.minY() < b.minY() - kSlack || f.maxY() > b.maxY() + kSlack;
            // Above the top, only under a bar: moved up out of the keyboard's way.
            const bool onlyUnderABar = !outX && f.maxY() <= b.maxY() + kSlack && f.minY() < b.minY() &&
                                       underABar(super->convertRectToView(
                                           ui::Rect(f.minX(), f.minY(), f.width(), b.minY() - f.minY()), nullptr));
            if ((outX || outY) && !onlyUnderABar)
                add(where, "frame " + frameText(f) + " crosses its superview's bounds " + frameText(b));
        }
        // The screen check uses the view's bounds converted to window coordinates and skips any
        // axis an ancestor scrolls.
        const ui::Rect s = v->convertRectToView(v->bounds(), nullptr);
        const bool outX = !scrolls.horizontal && (s.minX() < screen_.minX() - kSlack || s.maxX() > screen_.maxX() + kSlack);
        const bool outY = !scrolls.vertical && (s.minY() < screen_.minY() - kSlack || s.maxY() > screen_.maxY() + kSlack);
        if (outX || outY) add(where, "frame " + frameText(s) + " on the screen crosses its edge");
    }

    ui::Rect screen_;
    std::vector<LayoutFit::Fault>& out_;
    std::vector<ui::Rect> bars_;
};

} // namespace

// A null root yields no faults.
std::vector<LayoutFit::Fault> LayoutFit::check(const ui::ViewPtr& root) {
    std::vector<Fault> out;
    if (!root) return out;
    Walker walker(gfx::Screen::main()->bounds(), out);
    walker.findBars(root);
    walker.walk(root, {}, {});
    return out;
}

std::vector<LayoutFit::Fault> LayoutFit::checkScreen() {
    std::vector<Fault> out;
    // Hidden windows are skipped. Each window gets its own Walker, so a bar in one window never
    // excuses a view in another.
    for (const auto& w : ui::Window::windows()) {
        if (w->isHidden()) continue;
        auto faults = check(w);
        out.insert(out.end(), faults.begin(), faults.end());
    }
    return out;
}

std::string LayoutFit::describe(const std::vector<Fault>& faults) {
    std::ostringstream os;
    for (const auto& f : faults) os << f.where << ": " << f.what << "\n";
    return os.str();
}

} // namespace harness
