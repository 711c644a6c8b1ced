/*
 * Layers form a tree with a strong list of sublayers and a weak link to the superlayer. A layer
 * owned by a view forwards frame access and animation removal to that view. Animations are records
 * keyed by string, each with a main-queue timer that drops the record once its duration ends;
 * nothing is interpolated here. Gradient layers spread their stops evenly unless locations are
 * given, and shape layers fill, then stroke either the whole path or a fraction of its length.
 */
#include "platform/ui/Layer.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Canvas.h"
#include "platform/ui/View.h"

namespace ui {

LayerPtr Layer::create() { return std::make_shared<Layer>(); }

Layer::~Layer() {
    // Timers are invalidated so none fires after the layer is gone.
    for (auto& a : animations_) a.timer->invalidate();
}

Rect Layer::frame() const {
    // With an owning view, the view's frame is the only frame and frame_ is ignored.
    if (owner_) return owner_->frame();
    return frame_;
}

void Layer::setFrame(const Rect& r) {
    if (owner_) return owner_->setFrame(r);
    frame_ = r;
}

void Layer::setOpacity(double o) { opacity_ = std::clamp(o, 0.0, 1.0); }

ViewPtr Layer::view() const {
    // Returns null when there is no owner or the owner is not held by a shared_ptr, rather than
    // calling self().
    if (!owner_ || owner_->weak_from_this().expired()) return nullptr;
    return owner_->self();
}

void Layer::addSublayer(const LayerPtr& layer) { insertSublayer(layer, sublayers_.size()); }

void Layer::insertSublayer(const LayerPtr& layer, size_t index) {
    // Null, or adding a layer to itself, is ignored.
    if (!layer || layer.get() == this) return;
    // keep holds a reference while removeFromSuperlayer drops the old parent's one, since the
    // caller's pointer may be that very entry.
    LayerPtr keep = layer;
    layer->removeFromSuperlayer();
    // Indexes past the end append. A layer already in this list is removed first, so the index
    // counts without it.
    sublayers_.insert(sublayers_.begin() + std::min(index, sublayers_.size()), layer);
    layer->superlayer_ = shared_from_this();
}

void Layer::removeFromSuperlayer() {
    auto sup = superlayer_.lock();
    if (!sup) return;
    auto& list = sup->sublayers_;
    auto it = std::find(list.begin(), list.end(), shared_from_this());
    // The link is cleared before the erase, which may drop the last strong reference to this
    // layer.
    superlayer_.reset();
    if (it != list.end()) list.erase(it);
}

void Layer::drawInContext(gfx::Canvas&) const {}

void Layer::removeAllAnimations() {
    if (owner_) owner_->removeAllAnimations();
    for (auto& a : animations_) a.timer->invalidate();
    animations_.clear();
}

void Layer::addAnimation(const LayerTransition& transition, const std::string& key) {
    // Adding under an existing key replaces the old record and cancels its timer.
    removeAnimationForKey(key);
    std::weak_ptr<Layer> weak = weak_from_this();
    // A negative duration counts as 0, so the record is dropped on the next main-queue turn.
    auto timer = fnd::MainQueue::after(std::max(0.0, transition.duration), [weak, key] {
        if (auto layer = weak.lock()) layer->removeAnimationForKey(key);
    });
    animations_.push_back({key, transition, std::move(timer)});
}

std::optional<LayerTransition> Layer::animationForKey(const std::string& key) const {
    for (const auto& a : animations_)
        if (a.key == key) return a.transition;
    return std::nullopt;
}

std::vector<std::string> Layer::animationKeys() const {
    std::vector<std::string> keys;
    for (const auto& a : animations_) keys.push_back(a.key);
    return keys;
}

void Layer::removeAnimationForKey(const std::string& key) {
    auto it = std::find_if(animations_.begin(), animations_.end(), [&](const Running& a) { return a.key == key; });
    if (it == animations_.end()) return;
    it->timer->invalidate();
    animations_.erase(it);
}

void GradientLayer::drawInContext(gfx::Canvas& canvas) const {
    if (colors_.empty()) return;
    Rect b = bounds();
    std::vector<gfx::GradientStop> stops;
    for (size_t i = 0; i < colors_.size(); ++i) {
        // Example: three colours with no locations get 0, 0.5 and 1, and one colour gets 0.
        // Colours beyond the given locations get even spacing by index.
        double loc = i < locations_.size() ? locations_[i]
                     : colors_.size() == 1 ? 0
                                           : double(i) / double(colors_.size() - 1);
        stops.push_back({loc, colors_[i]});
    }
    // Start and end are unit coordinates inside the bounds: (0.5, 0) in a 100x40 rect at the
    // origin maps to (50, 0).
    Point s{b.x() + start_.x * b.width(), b.y() + start_.y * b.height()};
    Point e{b.x() + end_.x * b.width(), b.y() + end_.y * b.height()};
    canvas.drawLinearGradient(b, s, e, stops);
}

void ShapeLayer::setStrokeStart(double s) { strokeStart_ = std::clamp(s, 0.0, 1.0); }
void ShapeLayer::setStrokeEnd(double e) { strokeEnd_ = std::clamp(e, 0.0, 1.0); }

namespace {
gfx::LineCap toCap(LineCapStyle c) {
    switch (c) {
    case LineCapStyle::Round: return gfx::LineCap::Round;
    case LineCapStyle::Square: return gfx::LineCap::Square;
    default: return gfx::LineCap::Butt;
    }
}
gfx::LineJoin toJoin(LineJoinStyle j) {
    switch (j) {
    case LineJoinStyle::Round: return gfx::LineJoin::Round;
    case LineJoinStyle::Bevel: return gfx::LineJoin::Bevel;
    default: return gfx::LineJoin::Miter;
    }
}
} // namespace

void ShapeLayer::drawInContext(gfx::Canvas& canvas) const {
    if (path_.isEmpty()) return;
    // The fill is drawn only with a colour that is not clear, whether or not a stroke follows.
    if (fillColor_ && !fillColor_->isClear()) {
        canvas.beginPath();
        path_.addTo(canvas);
        canvas.fillPath(*fillColor_);
    }
    if (!strokeColor_ || strokeColor_->isClear() || lineWidth_ <= 0 || strokeEnd_ <= strokeStart_) return;
    // save and restore keep the cap and join from carrying into later drawing.
    canvas.save();
    canvas.setLineCap(toCap(lineCap_));
    canvas.setLineJoin(toJoin(lineJoin_));
    canvas.beginPath();
    if (strokeStart_ <= 0 && strokeEnd_ >= 1) {
        path_.addTo(canvas);
    } else {
        // Part of the stroke: walk the flattened path by length.
        auto lines = path_.flatten();
        double total = path_.length();
        // walked accumulates across every subpath, so the fraction applies to the whole path's
        // length.
        double from = strokeStart_ * total, to = strokeEnd_ * total, walked = 0;
        for (auto& line : lines) {
            auto pts = line.points;
            // A closed subpath gets its closing segment, so that edge is walked and can be drawn.
            if (line.closed && !pts.empty()) pts.push_back(pts.front());
            bool drawing = false;
            for (size_t i = 1; i < pts.size(); ++i) {
                Point a = pts[i - 1], b = pts[i];
                double len = std::hypot(b.x - a.x, b.y - a.y);
                double s0 = walked, s1 = walked + len;
                walked = s1;
                // A segment out of range, or of zero length, ends the current run, so the next
                // drawn segment starts with moveTo.
                if (s1 <= from || s0 >= to || len == 0) {
                    drawing = false;
                    continue;
                }
                // Example: a segment spanning 0 to 10 with from 4 and to 7 gives t0 = 0.4 and t1 =
                // 0.7.
                double t0 = std::max(0.0, (from - s0) / len), t1 = std::min(1.0, (to - s0) / len);
                Point p0{a.x + (b.x - a.x) * t0, a.y + (b.y - a.y) * t0};
                Point p1{a.x + (b.x - a.x) * t1, a.y + (b.y - a.y) * t1};
                if (!drawing) canvas.moveTo(p0);
                canvas.lineTo(p1);
                drawing = true;
            }
        }
    }
    canvas.strokePath(*strokeColor_, lineWidth_);
    canvas.restore();
}

} // namespace ui
