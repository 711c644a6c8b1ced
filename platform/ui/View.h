#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/ui/Layer.h"
#include "platform/ui/Responder.h"
#include "platform/ui/Types.h"

namespace gfx {
class Canvas;
}

namespace ui {

class GestureRecognizer;
class LayoutConstraint;
class Window;
using LayoutConstraintPtr = std::shared_ptr<LayoutConstraint>;

enum class AnimationCurve { EaseInOut, EaseIn, EaseOut, Linear };

struct AnimationOptions {
    AnimationCurve curve = AnimationCurve::EaseInOut;
    bool allowUserInteraction = false;
    bool beginFromCurrentState = false;
};

// A rectangle in the view tree. Subviews are held strongly, the superview
// weakly. Geometry follows the platform: the frame is derived from the centre,
// the bounds and the transform.
class View : public Responder {
public:
    static ViewPtr create(const Rect& frame = {});
    explicit View(const Rect& frame = {});
    ~View() override;
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    ViewPtr self() { return std::static_pointer_cast<View>(shared_from_this()); }
    std::shared_ptr<const View> self() const {
        return std::static_pointer_cast<const View>(shared_from_this());
    }

    // Geometry.
    Rect frame() const;
    virtual void setFrame(const Rect& frame);
    Rect bounds() const { return bounds_; }
    virtual void setBounds(const Rect& bounds);
    Point center() const { return center_; }
    void setCenter(Point center);
    const AffineTransform& transform() const { return transform_; }
    void setTransform(const AffineTransform& t);

    // Appearance (alpha, background and clipping live on the layer).
    bool isHidden() const { return layer_->isHidden(); }
    virtual void setHidden(bool hidden);
    double alpha() const { return layer_->opacity(); }
    void setAlpha(double alpha);
    std::optional<Color> backgroundColor() const { return layer_->backgroundColor(); }
    virtual void setBackgroundColor(std::optional<Color> color);
    bool clipsToBounds() const { return layer_->masksToBounds(); }
    void setClipsToBounds(bool clips) { layer_->setMasksToBounds(clips); }
    ContentMode contentMode() const { return contentMode_; }
    void setContentMode(ContentMode mode) { contentMode_ = mode; }
    // Inherited from the superview when not set; the platform's blue at the root.
    Color tintColor() const;
    void setTintColor(std::optional<Color> c) { tintColor_ = c; }
    const LayerPtr& layer() const { return layer_; }

    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    // This view or the first descendant (depth first, in order) with the tag.
    ViewPtr viewWithTag(int tag);

    bool isUserInteractionEnabled() const { return userInteraction_; }
    void setUserInteractionEnabled(bool on) { userInteraction_ = on; }

    // Hierarchy.
    ViewPtr superview() const { return superview_.lock(); }
    const std::vector<ViewPtr>& subviews() const { return subviews_; }
    // The Window at the root of the hierarchy, if the root is one.
    std::shared_ptr<Window> window() const;
    // The top of the hierarchy (this view when it has no superview).
    ViewPtr rootView();
    void addSubview(const ViewPtr& view);
    void insertSubview(const ViewPtr& view, size_t index);
    void insertSubviewAboveSubview(const ViewPtr& view, const ViewPtr& sibling);
    void insertSubviewBelowSubview(const ViewPtr& view, const ViewPtr& sibling);
    void removeFromSuperview();
    void bringSubviewToFront(const ViewPtr& view);
    void sendSubviewToBack(const ViewPtr& view);
    void exchangeSubviewAtIndex(size_t a, size_t b);
    bool isDescendantOfView(const View* view) const;

    virtual void willMoveToSuperview(const ViewPtr& newSuperview);
    virtual void didMoveToSuperview();
    virtual void willMoveToWindow(const std::shared_ptr<Window>& newWindow);
    virtual void didMoveToWindow();
    virtual void didAddSubview(const ViewPtr& subview);
    virtual void willRemoveSubview(const ViewPtr& subview);

    // Layout.
    unsigned autoresizingMask() const { return autoresizingMask_; }
    void setAutoresizingMask(unsigned mask) { autoresizingMask_ = mask; }
    bool autoresizesSubviews() const { return autoresizesSubviews_; }
    void setAutoresizesSubviews(bool on) { autoresizesSubviews_ = on; }
    // Marks the view; the layout runs on a later turn of the main queue or at
    // the next layoutIfNeeded.
    void setNeedsLayout();
    bool needsLayout() const { return needsLayout_; }
    // Lays out now whatever is pending here and above (constraints first,
    // then layoutSubviews), then the subviews.
    void layoutIfNeeded();
    virtual void layoutSubviews();
    virtual Size sizeThatFits(Size size) const;
    void sizeToFit();
    // Natural size for constraints; a negative side means none.
    virtual Size intrinsicContentSize() const { return {-1, -1}; }
    void invalidateIntrinsicContentSize();

    // Constraints.
    bool translatesAutoresizingMaskIntoConstraints() const { return translatesMask_; }
    void setTranslatesAutoresizingMaskIntoConstraints(bool on) { translatesMask_ = on; }
    void addConstraint(const LayoutConstraintPtr& c);
    void addConstraints(const std::vector<LayoutConstraintPtr>& cs);
    void removeConstraint(const LayoutConstraintPtr& c);
    void removeConstraints(const std::vector<LayoutConstraintPtr>& cs);
    const std::vector<LayoutConstraintPtr>& constraints() const { return constraints_; }
    // Active constraints that place this view (it is one of their items).
    std::vector<LayoutConstraintPtr> constraintsAffectingLayout() const;

    // Drawing: content in bounds coordinates, after the background and
    // before sublayers and subviews.
    virtual void drawRect(gfx::Canvas& canvas, const Rect& rect);
    void setNeedsDisplay() {}

    // Coordinates; a null view means the root of this view's hierarchy.
    Point convertPointToView(Point p, const ViewPtr& view) const;
    Point convertPointFromView(Point p, const ViewPtr& view) const;
    Rect convertRectToView(const Rect& r, const ViewPtr& view) const;
    Rect convertRectFromView(const Rect& r, const ViewPtr& view) const;

    // Hit testing: hidden views, views with alpha below 0.01 and views that
    // take no touches are skipped, with their subviews.
    virtual ViewPtr hitTest(Point p, const Event* event);
    virtual bool pointInside(Point p, const Event* event) const;
    // Scroll views answer true; their content offset is their bounds origin.
    virtual bool isScrollView() const { return false; }
    // Whether touches stop here (false for disabled controls).
    virtual bool takesTouches() const;

    // Gesture recognisers.
    void addGestureRecognizer(const std::shared_ptr<GestureRecognizer>& g);
    void removeGestureRecognizer(const std::shared_ptr<GestureRecognizer>& g);
    const std::vector<std::shared_ptr<GestureRecognizer>>& gestureRecognizers() const { return gestures_; }

    // Responder chain: the owner set by a controller, else the superview.
    std::shared_ptr<Responder> nextResponder() const override;
    void setNextResponderOverride(std::weak_ptr<Responder> r) { nextOverride_ = std::move(r); }

    // One first responder per hierarchy (window).
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    bool isFirstResponder() const override;
    // The first responder of this view's hierarchy, if any.
    ViewPtr currentFirstResponder() const;
    // Resigns the first responder inside this view's subtree; with force the
    // responder cannot refuse. True when none is left.
    bool endEditing(bool force);
    // Called when first responder status is taken away without asking.
    virtual void didLoseFirstResponder() {}

    // Called by interface-file builders once the view and its outlets exist.
    virtual void awakeFromNib() {}

    // Animations on the clock. The block's changes take effect at once (the
    // model values are final); the completion runs when the delay and the
    // duration have passed, with true, or with false when removed earlier.
    static void animateWithDuration(double duration, std::function<void()> animations,
                                    std::function<void(bool)> completion = {});
    static void animateWithDuration(double duration, double delay, AnimationOptions options,
                                    std::function<void()> animations,
                                    std::function<void(bool)> completion = {});
    static void animateWithDuration(double duration, double delay, double dampingRatio,
                                    double velocity, AnimationOptions options,
                                    std::function<void()> animations,
                                    std::function<void(bool)> completion = {});
    static void performWithoutAnimation(const std::function<void()>& changes);
    // Whether an animation block is running (setters record their view).
    static bool inAnimationBlock();
    bool hasAnimations() const;
    void removeAllAnimations();

protected:
    // Setters call this so that running animation blocks know the view.
    void noteAnimatedChange();
    // Runs the active constraints that place the subviews.
    void applyConstraintsToSubviews();

private:
    friend class LayoutConstraint;
    void setFrameFromGeometry(Point center, Size size);
    void boundsSizeChanged(Size oldSize);
    void autoresizeSubview(View& child, Size oldSize, Size newSize) const;
    void attachSubview(const ViewPtr& view, size_t index);
    void layoutSubtree();
    void scheduleLayoutPass();
    void propagateWindowChange(const std::shared_ptr<Window>& oldWindow, const std::shared_ptr<Window>& newWindow,
                               bool will);
    AffineTransform toSuperviewTransform() const;
    AffineTransform toRootTransform() const;
    void noteConstraint(const LayoutConstraintPtr& c, bool add);

    LayerPtr layer_;
    std::weak_ptr<View> superview_;
    std::vector<ViewPtr> subviews_;
    Point center_;
    Rect bounds_;
    AffineTransform transform_;
    ContentMode contentMode_ = ContentMode::ScaleToFill;
    std::optional<Color> tintColor_;
    int tag_ = 0;
    bool userInteraction_ = true;
    unsigned autoresizingMask_ = AutoresizingNone;
    bool autoresizesSubviews_ = true;
    bool needsLayout_ = true;
    bool layoutScheduled_ = false;
    bool translatesMask_ = true;
    std::vector<LayoutConstraintPtr> constraints_;
    std::vector<std::weak_ptr<LayoutConstraint>> affecting_;
    std::vector<std::shared_ptr<GestureRecognizer>> gestures_;
    std::weak_ptr<Responder> nextOverride_;
    std::weak_ptr<View> firstResponder_;  // used on roots only
};

} // namespace ui
