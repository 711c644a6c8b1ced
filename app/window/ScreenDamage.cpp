#include "app/window/ScreenDamage.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>
#include <vector>

#include "platform/graphics/Screen.h"
#include "platform/testing/UIDriver.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/ProgressView.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/Snapshot.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TextField.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

namespace app {

namespace {

using gfx::AffineTransform;
using ui::Rect;

// Past this many rectangles one box around them all is drawn instead.
constexpr size_t kMostRects = 24;

struct Hash {
    uint64_t h = 0xcbf29ce484222325ULL;
    void add(uint64_t v) { h = (h ^ v) * 0x100000001b3ULL; }
    void add(double v) { add(static_cast<uint64_t>(std::llround(v * 64))); }
    void add(const void* p) { add(static_cast<uint64_t>(reinterpret_cast<uintptr_t>(p))); }
    void add(const std::string& s) {
        for (unsigned char c : s) add(static_cast<uint64_t>(c));
        add(uint64_t{0xff});
    }
    void add(const std::optional<gfx::Color>& c) { add(c ? uint64_t{c->argb32()} : uint64_t{1} << 40); }
    void add(const gfx::Color& c) { add(uint64_t{c.argb32()}); }
};

void addLayerLook(const ui::Layer& l, Hash& h) {
    h.add(l.backgroundColor());
    h.add(l.borderColor());
    for (double d : {l.opacity(), l.cornerRadius(), l.borderWidth(), l.shadowOpacity(), l.shadowOffset().width,
                     l.shadowOffset().height})
        h.add(d);
    h.add(l.shadowColor());
    h.add(uint64_t(l.isHidden()) | uint64_t(l.masksToBounds()) << 1 | uint64_t(bool(l.mask())) << 2);
    if (auto* s = dynamic_cast<const ui::ShapeLayer*>(&l)) {
        h.add(s->fillColor());
        h.add(s->strokeColor());
        for (double d : {s->lineWidth(), s->strokeStart(), s->strokeEnd()}) h.add(d);
    }
    for (auto& sub : l.sublayers()) {
        const Rect f = sub->frame();
        for (double d : {f.x(), f.y(), f.width(), f.height()}) h.add(d);
        addLayerLook(*sub, h);
    }
}

// What the view paints itself, apart from its place.
uint64_t lookOf(const ui::ViewPtr& v, const AffineTransform& m, double alpha, const void* before) {
    Hash h;
    const ui::View& view = *v;
    h.add(static_cast<uint64_t>(typeid(view).hash_code()));
    h.add(before);
    const Rect b = v->bounds();
    for (double d : {b.width(), b.height(), alpha, m.a, m.b, m.c, m.d}) h.add(d);
    // The part of a point the view is offset by shows in its antialiasing.
    h.add(m.tx - std::floor(m.tx));
    h.add(m.ty - std::floor(m.ty));
    addLayerLook(*v->layer(), h);
    for (auto& t : harness::UIDriver::textsOf(v)) h.add(t);
    if (v->isFirstResponder()) h.add(uint64_t{2});
    if (auto l = std::dynamic_pointer_cast<ui::Label>(v)) {
        h.add(l->textColor());
        h.add(l->font().pointSize());
        h.add(l->font().family());
        h.add(uint64_t(l->textAlignment()) << 8 | uint64_t(l->numberOfLines()));
        if (const auto& at = l->attributedText()) {
            h.add(at->string());
            h.add(uint64_t(at->runs().size()));
        }
    } else if (auto iv = std::dynamic_pointer_cast<ui::ImageView>(v)) {
        h.add(iv->currentImage().get());
    } else if (auto bt = std::dynamic_pointer_cast<ui::Button>(v)) {
        h.add(bt->currentImage().get());
        h.add(bt->currentBackgroundImage().get());
        h.add(uint64_t(bt->isHighlighted()) | uint64_t(bt->isSelected()) << 1 | uint64_t(bt->isEnabled()) << 2);
    } else if (auto tf = std::dynamic_pointer_cast<ui::TextField>(v)) {
        h.add(tf->textColor());
        h.add(uint64_t(tf->isSecureTextEntry()));
    } else if (auto pc = std::dynamic_pointer_cast<ui::PageControl>(v)) {
        h.add(uint64_t(pc->currentPage()) << 16 | uint64_t(pc->numberOfPages()));
        h.add(pc->currentPageIndicatorTintColor());
    } else if (auto sw = std::dynamic_pointer_cast<ui::Switch>(v)) {
        h.add(uint64_t(sw->isOn()));
    } else if (auto pv = std::dynamic_pointer_cast<ui::ProgressView>(v)) {
        h.add(pv->progress());
    } else if (auto sc = std::dynamic_pointer_cast<ui::SegmentedControl>(v)) {
        h.add(uint64_t(sc->selectedSegmentIndex()));
    } else if (auto ai = std::dynamic_pointer_cast<ui::ActivityIndicatorView>(v)) {
        h.add(uint64_t(ai->isAnimating()));
    }
    return h.h;
}

struct Walk {
    std::vector<ScreenDamage::Paint>* paints;
    const void* before = nullptr;  // the view painted last
};

void visit(const ui::ViewPtr& v, const AffineTransform& parent, const Rect& clip, double alpha, bool root, Walk& w) {
    if (v->isHidden() || v->alpha() <= 0) return;
    alpha *= v->alpha();
    const Rect b = v->bounds();
    AffineTransform m;
    if (root) {
        m = AffineTransform::translation(-b.x(), -b.y()).concat(parent);
    } else {
        const ui::Point c = v->center();
        m = AffineTransform::translation(-b.x() - b.width() / 2, -b.y() - b.height() / 2)
                .concat(v->transform())
                .concat(AffineTransform::translation(c.x, c.y))
                .concat(parent);
    }
    w.paints->push_back({v.get(), lookOf(v, m, alpha, w.before), m.apply(ui::paintedIn(*v)).intersection(clip)});
    w.before = v.get();
    const Rect inner = v->layer()->masksToBounds() ? clip.intersection(m.apply(b)) : clip;
    if (inner.isEmpty()) return;
    for (auto& s : v->subviews()) visit(s, m, inner, alpha, false, w);
}

void add(std::vector<Rect>& out, const Rect& r) {
    if (r.isEmpty()) return;
    for (auto& o : out)
        if (o.intersects(r)) {
            o = o.unionWith(r);
            return;
        }
    out.push_back(r);
}

} // namespace

std::vector<Rect> ScreenDamage::take() {
    const Rect screen({0, 0}, gfx::Screen::main()->size());
    next_.clear();
    Walk w{&next_};
    for (auto& win : ui::Window::windows())
        visit(win, AffineTransform::translation(win->frame().x(), win->frame().y()), screen, 1, true, w);
    auto byView = [](const Paint& a, const Paint& b) { return a.view < b.view; };
    std::sort(next_.begin(), next_.end(), byView);

    std::vector<Rect> out;
    if (first_) out.push_back(screen);
    // Both lists by view: a view in one only came or went.
    for (auto was = last_.begin(), now = next_.begin(); !first_ && (was != last_.end() || now != next_.end());) {
        if (now == next_.end() || (was != last_.end() && was->view < now->view)) {
            add(out, (was++)->area);
        } else if (was == last_.end() || now->view < was->view) {
            add(out, (now++)->area);
        } else {
            if (was->look != now->look || !(was->area == now->area)) {
                add(out, was->area);
                add(out, now->area);
            }
            ++was, ++now;
        }
    }
    first_ = false;
    std::swap(last_, next_);
    if (out.size() > kMostRects) {
        Rect all = out.front();
        for (auto& r : out) all = all.unionWith(r);
        out = {all};
    }
    return out;
}

} // namespace app
