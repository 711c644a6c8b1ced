/*
 * Keeps each view's geometry as a centre, bounds and transform, and derives the frame from them.
 * Views form a tree where parents own their subviews and children point back weakly. Every
 * reparenting sends will and did callbacks, down the whole subtree when the window changes. Layout
 * requests are merged into one main-queue pass per root, which applies constraints and then
 * layoutSubviews from the top down. The first responder is recorded only on the root view, so all
 * responder queries climb to the root first. Hit testing visits subviews front to back.
 */
#include "platform/ui/View.h"

#include <algorithm>

#include "platform/foundation/RunLoop.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/Window.h"

namespace ui {

ViewPtr View::create(const Rect& frame) { return std::make_shared<View>(frame); }

View::View(const Rect& frame) : layer_(std::make_shared<Layer>()) {
    // The layer points back to its view, and the destructor clears that pointer.
    layer_->owner_ = this;
    center_ = {frame.midX(), frame.midY()};
    // The frame is stored as a centre plus a bounds size, and the bounds origin starts at zero.
    bounds_ = Rect({0, 0}, frame.size);
}

View::~View() {
    layer_->owner_ = nullptr;
    // Detaches gesture recognisers and deactivates constraints so none of them refer to a
    // destroyed view.
    for (auto& g : gestures_) g->setView(nullptr);
    for (auto& c : constraints_) c->active_ = false;
}

// ---- geometry ---------------------------------------------------------------

Rect View::frame() const {
    Size s = bounds_.size;
    // The bounds size, centred on the origin, is transformed and then moved to the centre. Bounds
    // 100x40 with centre (60, 30) and no transform give the frame (10, 10, 100, 40).
    Rect local(-s.width / 2, -s.height / 2, s.width, s.height);
    if (!transform_.isIdentity()) local = transform_.apply(local);
    return local.offsetBy(center_.x, center_.y);
}

void View::setFrame(const Rect& frame) {
    noteAnimatedChange();
    // Standardising turns negative sizes positive first.
    Rect f = frame.standardized();
    Size size = f.size;
    if (!transform_.isIdentity()) {
        // Keep the transform: the untransformed size is what maps onto the frame.
        Rect unit = transform_.apply(Rect(0, 0, 1, 1));
        if (unit.width() > 0 && unit.height() > 0) size = {size.width / unit.width(), size.height / unit.height()};
    }
    setFrameFromGeometry({f.midX(), f.midY()}, size);
}

void View::setFrameFromGeometry(Point center, Size size) {
    center_ = center;
    // Subviews autoresize and layout is requested only when the size really changes.
    if (size != bounds_.size) {
        Size old = bounds_.size;
        bounds_.size = size;
        boundsSizeChanged(old);
    }
}

void View::setBounds(const Rect& bounds) {
    noteAnimatedChange();
    Size old = bounds_.size;
    // A bounds origin shifts how subviews map into this view. toSuperviewTransform subtracts it.
    bounds_ = bounds;
    if (old != bounds.size) boundsSizeChanged(old);
}

void View::setCenter(Point center) {
    noteAnimatedChange();
    center_ = center;
}

void View::setTransform(const AffineTransform& t) {
    noteAnimatedChange();
    transform_ = t;
}

void View::boundsSizeChanged(Size oldSize) {
    if (autoresizesSubviews_) {
        // Iterates over a copy, since resizing a child can run callbacks that change the list.
        auto children = subviews_;
        for (auto& c : children) autoresizeSubview(*c, oldSize, bounds_.size);
    }
    setNeedsLayout();
}

namespace {
// Shares `delta` among the flexible parts in proportion to their extents.
void distribute(double delta, bool flexA, double& a, bool flexB, double& b, bool flexC, double c) {
    // With delta 30, a flexible left margin of 10, a flexible width of 100 and a fixed right
    // margin, total is 110. The left margin grows by about 2.73 and the width by about 27.27. When
    // every flexible extent is zero, the delta is split evenly. Only a and b are written back,
    // because the third part is whatever is left over.
    int count = flexA + flexB + flexC;
    if (count == 0 || delta == 0) return;
    double total = (flexA ? a : 0) + (flexB ? b : 0) + (flexC ? c : 0);
    double da = 0, db = 0;
    if (total > 0) {
        da = flexA ? delta * a / total : 0;
        db = flexB ? delta * b / total : 0;
    } else {
        da = flexA ? delta / count : 0;
        db = flexB ? delta / count : 0;
    }
    a += da;
    b += db;
}
} // namespace

void View::autoresizeSubview(View& child, Size oldSize, Size newSize) const {
    unsigned m = child.autoresizingMask_;
    if (m == AutoresizingNone) return;
    Rect f = child.frame();
    // The right and bottom margins are measured against the old size.
    double left = f.minX(), width = f.width(), right = oldSize.width - f.maxX();
    distribute(newSize.width - oldSize.width, m & FlexibleLeftMargin, left, m & FlexibleWidth, width,
               m & FlexibleRightMargin, right);
    double top = f.minY(), height = f.height(), bottom = oldSize.height - f.maxY();
    distribute(newSize.height - oldSize.height, m & FlexibleTopMargin, top, m & FlexibleHeight, height,
               m & FlexibleBottomMargin, bottom);
    // Sizes are clamped at zero when shrinking would make them negative.
    Rect nf(left, top, std::max(0.0, width), std::max(0.0, height));
    // Skips setFrame when nothing changed, which avoids a needless layout request.
    if (nf != f) child.setFrame(nf);
}

// ---- appearance --------------------------------------------------------------

void View::setHidden(bool hidden) { layer_->setHidden(hidden); }

void View::setAlpha(double alpha) {
    noteAnimatedChange();
    layer_->setOpacity(alpha);
}

void View::setBackgroundColor(std::optional<Color> color) {
    noteAnimatedChange();
    layer_->setBackgroundColor(color);
}

Color View::tintColor() const {
    // An unset tint comes from the nearest ancestor. A root with no tint uses a fixed default
    // colour.
    if (tintColor_) return *tintColor_;
    if (auto s = superview()) return s->tintColor();
    return Color::fromHex(0x007AFF);
}

ViewPtr View::viewWithTag(int tag) {
    // Searches depth-first, checking itself before its subviews in order.
    if (tag_ == tag) return self();
    for (auto& c : subviews_)
        if (auto v = c->viewWithTag(tag)) return v;
    return nullptr;
}

// ---- hierarchy ---------------------------------------------------------------

std::shared_ptr<Window> View::window() const {
    const View* r = this;
    // Climbs to the topmost ancestor. A window is returned only when that root is a Window.
    for (auto s = r->superview_.lock(); s; s = s->superview_.lock()) r = s.get();
    auto* w = dynamic_cast<const Window*>(r);
    return w ? std::const_pointer_cast<Window>(std::static_pointer_cast<const Window>(w->self())) : nullptr;
}

ViewPtr View::rootView() {
    ViewPtr r = self();
    while (auto s = r->superview()) r = s;
    return r;
}

bool View::isDescendantOfView(const View* view) const {
    if (!view) return false;
    // A view counts as a descendant of itself.
    for (const View* v = this; v;) {
        if (v == view) return true;
        auto s = v->superview_.lock();
        v = s.get();
    }
    return false;
}

void View::addSubview(const ViewPtr& view) { insertSubview(view, subviews_.size()); }

void View::insertSubviewAboveSubview(const ViewPtr& view, const ViewPtr& sibling) {
    auto it = std::find(subviews_.begin(), subviews_.end(), sibling);
    if (it == subviews_.end()) return addSubview(view);
    size_t index = size_t(it - subviews_.begin()) + 1;
    if (view && view->superview().get() == this) {
        auto cur = std::find(subviews_.begin(), subviews_.end(), view);
        // When the view is already a child ahead of the sibling, removing it shifts the sibling
        // down one place. For [v, s, t], putting v above s gives index 2, reduced to 1, and the
        // result is [s, v, t].
        if (size_t(cur - subviews_.begin()) < index) --index;
    }
    insertSubview(view, index);
}

void View::insertSubviewBelowSubview(const ViewPtr& view, const ViewPtr& sibling) {
    auto it = std::find(subviews_.begin(), subviews_.end(), sibling);
    if (it == subviews_.end()) return addSubview(view);
    size_t index = size_t(it - subviews_.begin());
    if (view && view->superview().get() == this) {
        auto cur = std::find(subviews_.begin(), subviews_.end(), view);
        if (size_t(cur - subviews_.begin()) < index) --index;
    }
    insertSubview(view, index);
}

void View::insertSubview(const ViewPtr& view, size_t index) {
    // Null, the view itself and any of its ancestors are ignored, which prevents cycles.
    if (!view || view.get() == this || isDescendantOfView(view.get())) return;
    if (view->superview().get() == this) {
        // Reordering only: no move callbacks.
        auto it = std::find(subviews_.begin(), subviews_.end(), view);
        subviews_.erase(it);
        subviews_.insert(subviews_.begin() + std::min(index, subviews_.size()), view);
        return;
    }
    attachSubview(view, index);
}

void View::attachSubview(const ViewPtr& view, size_t index) {
    // Holds the view while it is briefly absent from both lists, in case the old list held the
    // last reference.
    ViewPtr keep = view;
    ViewPtr me = self();
    auto oldWindow = view->window();
    auto newWindow = window();
    // A responder moving to another hierarchy gives up first responder status.
    if (view->superview() && view->rootView() != rootView()) view->endEditing(true);
    // The order is fixed: will-move callbacks, then removal from the old parent, then insertion,
    // then did-move callbacks.
    view->willMoveToSuperview(me);
    if (oldWindow != newWindow) view->propagateWindowChange(oldWindow, newWindow, true);
    if (auto old = view->superview()) {
        old->willRemoveSubview(view);
        auto& list = old->subviews_;
        list.erase(std::find(list.begin(), list.end(), view));
    }
    subviews_.insert(subviews_.begin() + std::min(index, subviews_.size()), view);
    view->superview_ = me;
    // A root's first responder moves along when the new hierarchy has none.
    if (auto fr = view->firstResponder_.lock()) {
        auto root = rootView();
        if (!root->firstResponder_.lock()) root->firstResponder_ = fr;
        view->firstResponder_.reset();
    }
    view->didMoveToSuperview();
    if (oldWindow != newWindow) view->propagateWindowChange(oldWindow, newWindow, false);
    didAddSubview(view);
    view->setNeedsLayout();
    setNeedsLayout();
}

void View::removeFromSuperview() {
    auto sup = superview();
    if (!sup) return;
    ViewPtr me = self();
    auto fr = currentFirstResponder();
    // A first responder inside the departing subtree is resigned, by force, before it leaves.
    if (fr && fr->isDescendantOfView(this)) endEditing(true);
    auto oldWindow = window();
    willMoveToSuperview(nullptr);
    if (oldWindow) propagateWindowChange(oldWindow, nullptr, true);
    sup->willRemoveSubview(me);
    auto& list = sup->subviews_;
    auto it = std::find(list.begin(), list.end(), me);
    if (it != list.end()) list.erase(it);
    superview_.reset();
    didMoveToSuperview();
    if (oldWindow) propagateWindowChange(oldWindow, nullptr, false);
    // The old superview relays out without the view.
    sup->setNeedsLayout();
}

void View::propagateWindowChange(const std::shared_ptr<Window>& oldWindow, const std::shared_ptr<Window>& newWindow,
                                 bool will) {
    if (will)
        willMoveToWindow(newWindow);
    else
        didMoveToWindow();
    // Recurses over a copy, since callbacks may change the subviews.
    auto children = subviews_;
    for (auto& c : children) c->propagateWindowChange(oldWindow, newWindow, will);
}

void View::bringSubviewToFront(const ViewPtr& view) {
    auto it = std::find(subviews_.begin(), subviews_.end(), view);
    if (it == subviews_.end()) return;
    subviews_.erase(it);
    // The last subview is frontmost. Hit testing checks the list from the end.
    subviews_.push_back(view);
}

void View::sendSubviewToBack(const ViewPtr& view) {
    auto it = std::find(subviews_.begin(), subviews_.end(), view);
    if (it == subviews_.end()) return;
    subviews_.erase(it);
    subviews_.insert(subviews_.begin(), view);
}

void View::exchangeSubviewAtIndex(size_t a, size_t b) {
    // Out-of-range indexes are ignored.
    if (a < subviews_.size() && b < subviews_.size()) std::swap(subviews_[a], subviews_[b]);
}

// Hooks for subclasses, empty by default.
void View::willMoveToSuperview(const ViewPtr&) {}
void View::didMoveToSuperview() {}
void View::willMoveToWindow(const std::shared_ptr<Window>&) {}
void View::didMoveToWindow() {}
void View::didAddSubview(const ViewPtr&) {}
void View::willRemoveSubview(const ViewPtr&) {}

// ---- layout ------------------------------------------------------------------

void View::setNeedsLayout() {
    needsLayout_ = true;
    scheduleLayoutPass();
}

void View::scheduleLayoutPass() {
    if (weak_from_this().expired()) return;  // during construction
    auto root = rootView();
    // One pending pass per root. Further requests before it runs only set needsLayout_.
    if (root->layoutScheduled_) return;
    root->layoutScheduled_ = true;
    std::weak_ptr<View> weak = root;
    fnd::MainQueue::async([weak] {
        if (auto r = weak.lock()) {
            // The flag is cleared before layout runs, so a view that asks for layout again during
            // the pass schedules a new one.
            r->layoutScheduled_ = false;
            // The root is looked up again, since the scheduled view may have been moved under
            // another root since.
            r->rootView()->layoutIfNeeded();
        }
    });
}

void View::layoutIfNeeded() {
    ViewPtr highest;
    // Finds the highest ancestor needing layout and lays it out first, because its layout can
    // change this view's frame.
    for (auto s = superview(); s; s = s->superview())
        if (s->needsLayout_) highest = s;
    if (highest) highest->layoutSubtree();
    layoutSubtree();
}

void View::layoutSubtree() {
    // Constraints are applied before layoutSubviews, so an override sees the frames they set.
    if (needsLayout_) {
        needsLayout_ = false;
        applyConstraintsToSubviews();
        layoutSubviews();
    }
    auto children = subviews_;
    // Recurses into every child, whether or not this view needed layout.
    for (auto& c : children) c->layoutSubtree();
}

void View::layoutSubviews() {}

// By default a view fits its current size.
Size View::sizeThatFits(Size) const { return bounds_.size; }

void View::sizeToFit() {
    Size s = sizeThatFits(bounds_.size);
    // Keeps the frame's origin and changes only its size.
    setFrame(Rect(frame().origin, s));
}

void View::invalidateIntrinsicContentSize() {
    if (auto s = superview()) s->setNeedsLayout();
}

// ---- constraints -------------------------------------------------------------

void View::addConstraint(const LayoutConstraintPtr& c) {
    if (!c) return;
    // Adding a constraint twice to the same view does nothing. A constraint owned by another view
    // is moved here.
    if (std::find(constraints_.begin(), constraints_.end(), c) != constraints_.end()) return;
    if (auto owner = c->owner_.lock()) owner->removeConstraint(c);
    constraints_.push_back(c);
    c->owner_ = self();
    c->active_ = true;
    // Both items record the constraint so constraintsAffectingLayout can find it.
    if (auto a = c->firstItem()) a->noteConstraint(c, true);
    if (auto b = c->secondItem()) b->noteConstraint(c, true);
    c->invalidateLayout();
}

void View::addConstraints(const std::vector<LayoutConstraintPtr>& cs) {
    for (auto& c : cs) addConstraint(c);
}

void View::removeConstraint(const LayoutConstraintPtr& c) {
    auto it = std::find(constraints_.begin(), constraints_.end(), c);
    if (it == constraints_.end()) return;
    constraints_.erase(it);
    c->active_ = false;
    c->owner_.reset();
    if (auto a = c->firstItem()) a->noteConstraint(c, false);
    if (auto b = c->secondItem()) b->noteConstraint(c, false);
    c->invalidateLayout();
}

void View::removeConstraints(const std::vector<LayoutConstraintPtr>& cs) {
    for (auto& c : cs) removeConstraint(c);
}

void View::noteConstraint(const LayoutConstraintPtr& c, bool add) {
    // Also prunes expired entries. Removing the old entry before adding keeps each constraint
    // listed once.
    std::erase_if(affecting_, [&](const std::weak_ptr<LayoutConstraint>& w) {
        auto l = w.lock();
        return !l || l == c;
    });
    if (add) affecting_.push_back(c);
}

std::vector<LayoutConstraintPtr> View::constraintsAffectingLayout() const {
    std::vector<LayoutConstraintPtr> out;
    // Inactive or destroyed constraints are left out.
    for (auto& w : affecting_)
        if (auto c = w.lock(); c && c->isActive()) out.push_back(c);
    return out;
}

void View::applyConstraintsToSubviews() { LayoutConstraint::resolve(*this); }

// ---- drawing -----------------------------------------------------------------

void View::drawRect(gfx::Canvas&, const Rect&) {}

// ---- coordinates -------------------------------------------------------------

AffineTransform View::toSuperviewTransform() const {
    Size s = bounds_.size;
    // Moves the bounds origin and centre to zero, applies the transform about the centre, then
    // moves to the centre in superview coordinates. With bounds (0, 0, 100, 40) and centre (60,
    // 30), the point (0, 0) maps to (10, 10).
    return AffineTransform::translation(-bounds_.x() - s.width / 2, -bounds_.y() - s.height / 2)
        .concat(transform_)
        .concat(AffineTransform::translation(center_.x, center_.y));
}

AffineTransform View::toRootTransform() const {
    // Combines each step up to the root. The root's own centre and transform are not included,
    // since its coordinates are the base.
    AffineTransform t;
    const View* v = this;
    while (true) {
        auto s = v->superview_.lock();
        if (!s) break;
        t = t.concat(v->toSuperviewTransform());
        v = s.get();
    }
    return t;
}

Point View::convertPointToView(Point p, const ViewPtr& view) const {
    Point inRoot = toRootTransform().apply(p);
    // A null target view means root coordinates.
    return view ? view->toRootTransform().inverted().apply(inRoot) : inRoot;
}

Point View::convertPointFromView(Point p, const ViewPtr& view) const {
    Point inRoot = view ? view->toRootTransform().apply(p) : p;
    return toRootTransform().inverted().apply(inRoot);
}

Rect View::convertRectToView(const Rect& r, const ViewPtr& view) const {
    AffineTransform t = toRootTransform();
    if (view) t = t.concat(view->toRootTransform().inverted());
    return t.apply(r);
}

Rect View::convertRectFromView(const Rect& r, const ViewPtr& view) const {
    AffineTransform t = view ? view->toRootTransform() : AffineTransform();
    return t.concat(toRootTransform().inverted()).apply(r);
}

// ---- hit testing -------------------------------------------------------------

bool View::pointInside(Point p, const Event*) const { return bounds_.contains(p); }

bool View::takesTouches() const { return true; }

ViewPtr View::hitTest(Point p, const Event* event) {
    // Hidden views, views without interaction and views with alpha below 0.01 are skipped together
    // with their subtrees.
    if (isHidden() || !userInteraction_ || alpha() < 0.01) return nullptr;
    if (!pointInside(p, event)) return nullptr;
    auto children = subviews_;
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        // Each child gets the point in its own coordinates, through its inverted transform.
        Point q = (*it)->toSuperviewTransform().inverted().apply(p);
        if (auto hit = (*it)->hitTest(q, event)) return hit;
    }
    // A view that does not take touches lets them pass to the views behind it.
    return takesTouches() ? self() : nullptr;
}

// ---- gestures ----------------------------------------------------------------

void View::addGestureRecognizer(const std::shared_ptr<GestureRecognizer>& g) {
    if (!g || std::find(gestures_.begin(), gestures_.end(), g) != gestures_.end()) return;
    // A recogniser moves between views rather than being shared.
    if (auto old = g->view()) old->removeGestureRecognizer(g);
    gestures_.push_back(g);
    g->setView(self());
}

void View::removeGestureRecognizer(const std::shared_ptr<GestureRecognizer>& g) {
    auto it = std::find(gestures_.begin(), gestures_.end(), g);
    if (it == gestures_.end()) return;
    gestures_.erase(it);
    g->setView(nullptr);
}

// ---- responder ---------------------------------------------------------------

std::shared_ptr<Responder> View::nextResponder() const {
    // An explicit next responder comes first, then the superview.
    if (auto r = nextOverride_.lock()) return r;
    return superview();
}

namespace {
const View* rootOf(const View* v) {
    while (true) {
        auto s = v->superview();
        if (!s) return v;
        v = s.get();
    }
}
} // namespace

// All views in a hierarchy read the same record from the root.
ViewPtr View::currentFirstResponder() const { return rootOf(this)->firstResponder_.lock(); }

bool View::isFirstResponder() const { return currentFirstResponder().get() == this; }

bool View::becomeFirstResponder() {
    if (!canBecomeFirstResponder()) return false;
    auto root = rootView();
    auto current = root->firstResponder_.lock();
    if (current.get() == this) return true;
    if (current) {
        // The current responder must agree to resign.
        if (!current->canResignFirstResponder() || !current->resignFirstResponder()) return false;
        // Clears the record if the current responder's resign left it in place.
        if (root->firstResponder_.lock() == current) root->firstResponder_.reset();
    }
    root->firstResponder_ = self();
    return true;
}

bool View::resignFirstResponder() {
    auto root = rootView();
    // Clears the record only when it names this view, and always reports success.
    if (root->firstResponder_.lock().get() == this) root->firstResponder_.reset();
    return true;
}

bool View::endEditing(bool force) {
    auto fr = currentFirstResponder();
    // Succeeds when no first responder lies inside this view's subtree.
    if (!fr || !fr->isDescendantOfView(this)) return true;
    bool ok = fr->resignFirstResponder();
    // A forced end clears the root's record and tells the responder it lost focus, even though it
    // refused to resign.
    if (!ok && force) {
        auto root = fr->rootView();
        root->firstResponder_.reset();
        fr->didLoseFirstResponder();
        ok = true;
    }
    return ok;
}

} // namespace ui
