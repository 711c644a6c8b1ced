#include "app/window/ScreenDamage.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <typeinfo>
#include <vector>

#include "platform/graphics/Image.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/graphics/Screen.h"
#include "platform/testing/UIDriver.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/ProgressView.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/Snapshot.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TextField.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "platform/web/EnginePageView.h"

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

// What the view paints itself, apart from its place on the pixel grid;
// `nextStep` comes down to when it will look otherwise on its own.
uint64_t lookOf(const ui::ViewPtr& v, const AffineTransform& m, double alpha, const void* before, double scale,
                double& nextStep) {
    Hash h;
    const ui::View& view = *v;
    // The class, by its type record (hashing its name costs a walk of the name).
    h.add(static_cast<const void*>(&typeid(view)));
    h.add(before);
    const Rect b = v->bounds();
    for (double d : {b.width(), b.height(), alpha, m.a, m.b, m.c, m.d}) h.add(d);
    // The part of a pixel the view is offset by shows in its antialiasing.
    h.add(m.tx * scale - std::round(m.tx * scale));
    h.add(m.ty * scale - std::round(m.ty * scale));
    addLayerLook(*v->layer(), h);
    for (auto& t : harness::UIDriver::textsOf(v)) h.add(t);
    if (v->isFirstResponder()) h.add(uint64_t{2});
    if (auto l = dynamic_cast<ui::Label*>(v.get())) {
        h.add(l->textColor());
        h.add(l->font().pointSize());
        h.add(l->font().family());
        h.add(uint64_t(l->textAlignment()) << 8 | uint64_t(l->numberOfLines()));
        if (const auto& at = l->attributedText()) {
            h.add(at->string());
            h.add(uint64_t(at->runs().size()));
        }
    } else if (auto iv = dynamic_cast<ui::ImageView*>(v.get())) {
        h.add(iv->currentImage().get());
    } else if (auto bt = dynamic_cast<ui::Button*>(v.get())) {
        h.add(bt->currentImage().get());
        h.add(bt->currentBackgroundImage().get());
        h.add(uint64_t(bt->isHighlighted()) | uint64_t(bt->isSelected()) << 1 | uint64_t(bt->isEnabled()) << 2);
    } else if (auto tf = dynamic_cast<ui::TextField*>(v.get())) {
        h.add(tf->textColor());
        h.add(uint64_t(tf->isSecureTextEntry()));
    } else if (auto pc = dynamic_cast<ui::PageControl*>(v.get())) {
        h.add(uint64_t(pc->currentPage()) << 16 | uint64_t(pc->numberOfPages()));
        h.add(pc->currentPageIndicatorTintColor());
    } else if (auto sw = dynamic_cast<ui::Switch*>(v.get())) {
        h.add(uint64_t(sw->isOn()));
    } else if (auto pv = dynamic_cast<ui::ProgressView*>(v.get())) {
        h.add(pv->drawnProgress());
    } else if (auto sc = dynamic_cast<ui::SegmentedControl*>(v.get())) {
        h.add(uint64_t(sc->selectedSegmentIndex()));
    } else if (auto page = dynamic_cast<web::EnginePageView*>(v.get())) {
        // The page's picture, taken anew as the page moves.
        h.add(page->pictures() << 1 | uint64_t(page->hasPixels()));
    } else if (auto ai = dynamic_cast<ui::ActivityIndicatorView*>(v.get())) {
        h.add(uint64_t(ai->isAnimating()) | uint64_t(ai->currentStep()) << 1);
        nextStep = std::min(nextStep, ai->nextStepDate());
    }
    return h.h;
}

struct Walk {
    ScreenDamage* self;
    std::vector<ScreenDamage::Paint>* paints;
    std::vector<ScreenDamage::Paint>* covers;
    std::vector<ScreenDamage::Scroller>* scrollers;
    double least;  // the smallest cover worth keeping, in square points
    double scale;
    const void* before = nullptr;  // the view painted last
    uint32_t order = 0;
    double nextStep = std::numeric_limits<double>::infinity();
};

// Where the view paints every pixel opaquely on the screen: a solid
// background or a picture without see-through pixels filling it, fully
// shown, not rotated, with square corners. The rectangle is kept a point
// inside its edges, which may be antialiased, but for the screen's.
// Fully shown, not rotated, with square corners.
bool wholeAndSquare(const ui::Layer& l, const AffineTransform& m, double alpha) {
    return alpha >= 1 && l.cornerRadius() <= 0 && m.b == 0 && m.c == 0;
}

bool solidBackground(const ui::Layer& l) {
    const auto bg = l.backgroundColor();
    return bg && bg->alpha() >= 1;
}

Rect opaqueArea(const ui::ViewPtr& v, const AffineTransform& m, double alpha, const Rect& clip, Walk& w) {
    const ui::Layer& l = *v->layer();
    if (!wholeAndSquare(l, m, alpha)) return {};
    bool opaque = solidBackground(l);
    if (!opaque && v->contentMode() == ui::ContentMode::ScaleToFill)
        if (auto* iv = dynamic_cast<ui::ImageView*>(v.get()); iv && iv->currentImage())
            opaque = w.self->isOpaque(iv->currentImage());
    if (!opaque) return {};
    const Rect r = m.apply(v->bounds()).intersection(clip);
    const Rect screen({0, 0}, gfx::Screen::main()->size());
    const double x0 = r.x() <= 0 ? 0 : r.x() + 1, y0 = r.y() <= 0 ? 0 : r.y() + 1;
    const double x1 = r.maxX() >= screen.maxX() ? screen.maxX() : r.maxX() - 1;
    const double y1 = r.maxY() >= screen.maxY() ? screen.maxY() : r.maxY() - 1;
    return {x0, y0, x1 - x0, y1 - y0};
}

// Whether the scroll view's pixels may move with its content: it clips to
// its bounds and paints all of them opaquely, unturned and unscaled, with no
// border or mask (those stay where they are while the content moves).
bool movable(const ui::View& v, const AffineTransform& m, double alpha) {
    const ui::Layer& l = *v.layer();
    return v.isScrollView() && l.masksToBounds() && solidBackground(l) && wholeAndSquare(l, m, alpha) &&
           l.borderWidth() <= 0 && !l.mask() && m.a == 1 && m.d == 1;
}

void visit(const ui::ViewPtr& v, const AffineTransform& parent, const Rect& clip, double alpha, bool root,
           const void* scroller, Walk& w) {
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
    const uint64_t look = lookOf(v, m, alpha, w.before, w.scale, w.nextStep);
    ++w.order;
    const Rect whole = m.apply(ui::paintedIn(*v));
    w.paints->push_back({v.get(), look, whole.intersection(clip), w.order, whole, scroller});
    if (const Rect opaque = opaqueArea(v, m, alpha, clip, w); opaque.width() > 0 && opaque.height() > 0 &&
                                                                     opaque.width() * opaque.height() >= w.least)
        w.covers->push_back({v.get(), look, opaque, w.order, opaque, scroller});
    w.before = v.get();
    const Rect inner = v->layer()->masksToBounds() ? clip.intersection(m.apply(b)) : clip;
    if (inner.isEmpty()) return;
    if (movable(*v, m, alpha)) {
        w.scrollers->push_back({v.get(), inner, b.origin, w.order, scroller});
        scroller = v.get();
    }
    for (auto& s : v->subviews()) visit(s, m, inner, alpha, false, scroller, w);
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

bool ScreenDamage::isOpaque(const std::shared_ptr<gfx::Image>& image) {
    if (opaqueImages_.size() > 256)
        std::erase_if(opaqueImages_, [](const auto& entry) { return entry.second.image.expired(); });
    auto& known = opaqueImages_[image.get()];
    if (known.image.lock() != image) {
        const auto& pixels = image->pixels();
        known = {image, !image->isBroken() && !pixels.empty() &&
                            gfx::ImageCodec::isOpaque(int(pixels.size()), 1, pixels.data(), pixels.size())};
    }
    return known.opaque;
}

bool ScreenDamage::hidden(const Rect& area, uint32_t was, uint32_t now) const {
    for (const auto& s : steady_)
        if ((was == 0 || s.was > was) && (now == 0 || s.now > now) && s.area.x() <= area.x() && s.area.y() <= area.y() &&
            s.area.maxX() >= area.maxX() && s.area.maxY() >= area.maxY())
            return true;
    return false;
}

std::vector<Rect> ScreenDamage::take() {
    const Rect screen({0, 0}, gfx::Screen::main()->size());
    const double scale = gfx::Screen::main()->scale();
    next_.clear();
    covers_.clear();
    scrollers_.clear();
    // Smaller covers hide too little to be worth looking through.
    Walk w{this, &next_, &covers_, &scrollers_, screen.width() * screen.height() / 16, scale};
    for (auto& win : ui::Window::windows())
        visit(win, AffineTransform::translation(win->frame().x(), win->frame().y()), screen, 1, true, nullptr, w);
    nextStep_ = w.nextStep;
    auto byView = [](const Paint& a, const Paint& b) { return a.view < b.view; };
    std::sort(next_.begin(), next_.end(), byView);

    // The covers that stayed where they were, looking as they did.
    steady_.clear();
    for (const auto& c : covers_)
        for (const auto& l : lastCovers_)
            if (l.view == c.view && l.look == c.look && l.area == c.area) steady_.push_back({c.area, l.order, c.order});

    // The largest scroll view that only moved its content, by whole pixels.
    scroll_.reset();
    const Scroller* moved = nullptr;
    const Scroller* movedWas = nullptr;
    auto onPixels = [scale](double v) { return std::abs(v * scale - std::round(v * scale)) < 1e-6; };
    for (const auto& now : scrollers_) {
        if (first_) break;
        for (const auto& was : lastScrollers_) {
            if (was.view != now.view || !(was.area == now.area)) continue;
            const double dx = now.offset.x - was.offset.x, dy = now.offset.y - was.offset.y;
            const Rect& a = now.area;
            if ((dx == 0 && dy == 0) || std::abs(dx) >= a.width() || std::abs(dy) >= a.height() || !onPixels(dx) ||
                !onPixels(dy) || !onPixels(a.x()) || !onPixels(a.y()) || !onPixels(a.maxX()) || !onPixels(a.maxY()))
                continue;
            if (moved && moved->area.width() * moved->area.height() >= a.width() * a.height()) continue;
            moved = &now;
            movedWas = &was;
            scroll_ = Scroll{a, dx, dy};
        }
    }

    std::vector<Rect> out;
    if (first_) out.push_back(screen);
    auto damage = [&](const Rect& area, uint32_t was, uint32_t now) {
        if (!hidden(area, was, now)) add(out, area);
    };
    const Rect moving = scroll_ ? scroll_->area : Rect();
    // Where the pixels of an area are once the scroll moved them.
    auto shifted = [&](const Rect& r) { return r.offsetBy(-scroll_->dx, -scroll_->dy).intersection(moving); };
    auto near = [](const Rect& a, const Rect& b) {
        return std::abs(a.x() - b.x()) < 1e-6 && std::abs(a.y() - b.y()) < 1e-6 &&
               std::abs(a.width() - b.width()) < 1e-6 && std::abs(a.height() - b.height()) < 1e-6;
    };
    if (scroll_) {
        // What the move uncovers.
        const double dx = scroll_->dx, dy = scroll_->dy;
        if (dy > 0) add(out, {moving.x(), moving.maxY() - dy, moving.width(), dy});
        if (dy < 0) add(out, {moving.x(), moving.y(), moving.width(), -dy});
        if (dx > 0) add(out, {moving.maxX() - dx, moving.y(), dx, moving.height()});
        if (dx < 0) add(out, {moving.x(), moving.y(), -dx, moving.height()});
    }
    // Whether a view moved with the scroll: it lies in the scroll view, and
    // no scroll view between them moved its own content.
    auto find = [](const std::vector<Scroller>& in, const void* view) -> const Scroller* {
        for (const auto& s : in)
            if (s.view == view) return &s;
        return nullptr;
    };
    auto movedWith = [&](const Paint& p) {
        if (!moved) return false;
        for (const void* s = p.scroller; s; ) {
            if (s == moved->view) return true;
            const Scroller *was = find(lastScrollers_, s), *now = find(scrollers_, s);
            if (!was || !now || !(was->offset == now->offset)) return false;
            s = now->scroller;
        }
        return false;
    };
    auto wasOver = [&](const Paint& p) {
        return moved && !movedWith(p) && p.order > movedWas->order && p.area.intersects(moving);
    };
    // Both lists by view: a view in one only came or went.
    for (auto was = last_.begin(), now = next_.begin(); !first_ && (was != last_.end() || now != next_.end());) {
        if (now == next_.end() || (was != last_.end() && was->view < now->view)) {
            damage(was->area, was->order, 0);
            if (movedWith(*was) || wasOver(*was)) damage(shifted(was->area), was->order, 0);
            ++was;
        } else if (was == last_.end() || now->view < was->view) {
            damage(now->area, 0, now->order);
            ++now;
        } else if (movedWith(*was) && movedWith(*now)) {
            // Moved with the content, as it was: the moved pixels show it.
            if (was->look != now->look || !near(was->whole.offsetBy(-scroll_->dx, -scroll_->dy), now->whole)) {
                damage(was->area, was->order, now->order);
                damage(shifted(was->area), was->order, now->order);
                damage(now->area, was->order, now->order);
            }
            ++was, ++now;
        } else {
            if (was->look != now->look || !(was->area == now->area)) {
                damage(was->area, was->order, now->order);
                damage(now->area, was->order, now->order);
            }
            // Painted over the scroll view: the move took its pixels along.
            if (wasOver(*was)) {
                damage(was->area.intersection(moving), was->order, now->order);
                damage(shifted(was->area), was->order, now->order);
            }
            ++was, ++now;
        }
    }
    first_ = false;
    std::swap(last_, next_);
    std::swap(lastCovers_, covers_);
    std::swap(lastScrollers_, scrollers_);
    if (out.size() > kMostRects) {
        Rect all = out.front();
        for (auto& r : out) all = all.unionWith(r);
        out = {all};
    }
    return out;
}

} // namespace app
