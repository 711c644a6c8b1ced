#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/BezierPath.h"
#include "platform/ui/Types.h"

namespace gfx {
class Canvas;
}

namespace fnd {
class Timer;
}

namespace ui {

class Layer;

// A transition added to a layer (the platform's fade, push, move-in and
// reveal): it shows the layer's changes over its duration on the clock.
struct LayerTransition {
    std::string type = "fade";
    double duration = 0.25;
};
using LayerPtr = std::shared_ptr<Layer>;

// The drawn side of a view: border, corner radius, clipping, shadow and its
// own sublayers (gradients, shapes). A view's layer reads its geometry, alpha,
// background and clipping from the view; a standalone layer keeps its own.
// Sublayers are kept apart from subviews and drawn above the view's content,
// below its subviews.
class Layer : public std::enable_shared_from_this<Layer> {
public:
    static LayerPtr create();
    Layer() = default;
    virtual ~Layer();

    Rect frame() const;
    void setFrame(const Rect& r);
    Rect bounds() const { return Rect({0, 0}, frame().size); }

    std::optional<Color> backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(std::optional<Color> c) { backgroundColor_ = c; }
    double opacity() const { return opacity_; }
    void setOpacity(double o);
    bool isHidden() const { return hidden_; }
    void setHidden(bool h) { hidden_ = h; }
    bool masksToBounds() const { return masksToBounds_; }
    void setMasksToBounds(bool m) { masksToBounds_ = m; }

    double borderWidth() const { return borderWidth_; }
    void setBorderWidth(double w) { borderWidth_ = w < 0 ? 0 : w; }
    Color borderColor() const { return borderColor_; }
    void setBorderColor(const Color& c) { borderColor_ = c; }
    double cornerRadius() const { return cornerRadius_; }
    void setCornerRadius(double r) { cornerRadius_ = r < 0 ? 0 : r; }

    Color shadowColor() const { return shadowColor_; }
    void setShadowColor(const Color& c) { shadowColor_ = c; }
    double shadowOpacity() const { return shadowOpacity_; }
    void setShadowOpacity(double o) { shadowOpacity_ = o; }
    Size shadowOffset() const { return shadowOffset_; }
    void setShadowOffset(Size s) { shadowOffset_ = s; }
    double shadowRadius() const { return shadowRadius_; }
    void setShadowRadius(double r) { shadowRadius_ = r; }

    const std::string& name() const { return name_; }
    void setName(const std::string& n) { name_ = n; }

    // A layer whose shape clips this one: a shape layer's filled path, in this
    // layer's coordinates offset by the mask's frame; other layers clip to
    // their frame. None: no mask.
    const LayerPtr& mask() const { return mask_; }
    void setMask(LayerPtr mask) { mask_ = std::move(mask); }

    // Sublayers.
    const std::vector<LayerPtr>& sublayers() const { return sublayers_; }
    LayerPtr superlayer() const { return superlayer_.lock(); }
    void addSublayer(const LayerPtr& layer);
    void insertSublayer(const LayerPtr& layer, size_t index);
    void removeFromSuperlayer();

    // The view this layer belongs to (null for standalone layers).
    ViewPtr view() const;

    // Draws what the layer itself shows inside its bounds (gradient, shape);
    // background, border and sublayers are drawn by the renderer.
    virtual void drawInContext(gfx::Canvas& canvas) const;

    // Ends the animations of the owning view (their completions get false)
    // and the layer's own.
    void removeAllAnimations();

    // Layer animations by key: one under a key replaces the one before; each
    // leaves the layer once its duration has passed.
    void addAnimation(const LayerTransition& transition, const std::string& key);
    std::optional<LayerTransition> animationForKey(const std::string& key) const;
    std::vector<std::string> animationKeys() const;
    void removeAnimationForKey(const std::string& key);

private:
    friend class View;
    View* owner_ = nullptr;  // the owning view clears it when it goes
    Rect frame_;
    std::optional<Color> backgroundColor_;
    double opacity_ = 1;
    bool hidden_ = false;
    bool masksToBounds_ = false;
    double borderWidth_ = 0;
    Color borderColor_ = Color::blackColor();
    double cornerRadius_ = 0;
    Color shadowColor_ = Color::blackColor();
    double shadowOpacity_ = 0;
    Size shadowOffset_{0, -3};
    double shadowRadius_ = 3;
    std::string name_;
    LayerPtr mask_;
    std::vector<LayerPtr> sublayers_;
    std::weak_ptr<Layer> superlayer_;
    struct Running {
        std::string key;
        LayerTransition transition;
        std::shared_ptr<fnd::Timer> timer;
    };
    std::vector<Running> animations_;  // in the order added
};

// A linear gradient over the layer's bounds. Points are unit coordinates of
// the bounds (0,0 top left); without locations the colours are spread evenly.
class GradientLayer : public Layer {
public:
    static std::shared_ptr<GradientLayer> create() { return std::make_shared<GradientLayer>(); }

    const std::vector<Color>& colors() const { return colors_; }
    void setColors(std::vector<Color> c) { colors_ = std::move(c); }
    const std::vector<double>& locations() const { return locations_; }
    void setLocations(std::vector<double> l) { locations_ = std::move(l); }
    Point startPoint() const { return start_; }
    void setStartPoint(Point p) { start_ = p; }
    Point endPoint() const { return end_; }
    void setEndPoint(Point p) { end_ = p; }

    void drawInContext(gfx::Canvas& canvas) const override;

private:
    std::vector<Color> colors_;
    std::vector<double> locations_;
    Point start_{0.5, 0};
    Point end_{0.5, 1};
};

enum class LineCapStyle { Butt, Round, Square };
enum class LineJoinStyle { Miter, Round, Bevel };

// A path filled and stroked in the layer's coordinates; strokeStart and
// strokeEnd (fractions of the path's length) draw part of the stroke, which
// is how progress rings are drawn.
class ShapeLayer : public Layer {
public:
    static std::shared_ptr<ShapeLayer> create() { return std::make_shared<ShapeLayer>(); }

    const BezierPath& path() const { return path_; }
    void setPath(BezierPath p) { path_ = std::move(p); }
    std::optional<Color> fillColor() const { return fillColor_; }
    void setFillColor(std::optional<Color> c) { fillColor_ = c; }
    std::optional<Color> strokeColor() const { return strokeColor_; }
    void setStrokeColor(std::optional<Color> c) { strokeColor_ = c; }
    double lineWidth() const { return lineWidth_; }
    void setLineWidth(double w) { lineWidth_ = w; }
    double strokeStart() const { return strokeStart_; }
    void setStrokeStart(double s);
    double strokeEnd() const { return strokeEnd_; }
    void setStrokeEnd(double e);
    LineCapStyle lineCap() const { return lineCap_; }
    void setLineCap(LineCapStyle c) { lineCap_ = c; }
    LineJoinStyle lineJoin() const { return lineJoin_; }
    void setLineJoin(LineJoinStyle j) { lineJoin_ = j; }

    void drawInContext(gfx::Canvas& canvas) const override;

private:
    BezierPath path_;
    std::optional<Color> fillColor_ = Color::blackColor();
    std::optional<Color> strokeColor_;
    double lineWidth_ = 1;
    double strokeStart_ = 0;
    double strokeEnd_ = 1;
    LineCapStyle lineCap_ = LineCapStyle::Butt;
    LineJoinStyle lineJoin_ = LineJoinStyle::Miter;
};

} // namespace ui
