#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Types.h"

namespace ui {

class LayoutConstraint;
using LayoutConstraintPtr = std::shared_ptr<LayoutConstraint>;

enum class LayoutAttribute {
    NotAnAttribute,
    Left,
    Right,
    Top,
    Bottom,
    Leading,
    Trailing,
    Width,
    Height,
    CenterX,
    CenterY,
    Baseline,
};

enum class LayoutRelation { LessThanOrEqual = -1, Equal = 0, GreaterThanOrEqual = 1 };

namespace LayoutPriority {
constexpr double Required = 1000;
constexpr double DefaultHigh = 750;
constexpr double DefaultLow = 250;
} // namespace LayoutPriority

// first.attribute (relation) second.attribute × multiplier + constant.
// Items are held weakly. The superview of a constrained view places it in
// its layout, in one pass: equalities of edges, centres and sizes, stronger
// priorities first; inequalities clamp sizes. There is no general solver.
class LayoutConstraint : public std::enable_shared_from_this<LayoutConstraint> {
public:
    static LayoutConstraintPtr constraintWithItem(const ViewPtr& first, LayoutAttribute firstAttribute,
                                                  LayoutRelation relation, const ViewPtr& second,
                                                  LayoutAttribute secondAttribute, double multiplier,
                                                  double constant);
    // Visual format ("H:|-0-[view]-0-|", "V:|-15-[a(44)]-8-[b(==a)]", "[a]-(>=10)-[b]").
    // Unknown names or a malformed format give no constraints.
    static std::vector<LayoutConstraintPtr> constraintsWithVisualFormat(
        const std::string& format, const std::map<std::string, double>& metrics,
        const std::map<std::string, ViewPtr>& views);

    // Installs on the nearest common ancestor of the items (or the first item).
    static void activateConstraints(const std::vector<LayoutConstraintPtr>& cs);
    static void deactivateConstraints(const std::vector<LayoutConstraintPtr>& cs);

    ViewPtr firstItem() const { return first_.lock(); }
    ViewPtr secondItem() const { return second_.lock(); }
    LayoutAttribute firstAttribute() const { return firstAttr_; }
    LayoutAttribute secondAttribute() const { return secondAttr_; }
    LayoutRelation relation() const { return relation_; }
    double multiplier() const { return multiplier_; }
    double constant() const { return constant_; }
    // Marks the items' superviews for layout; layoutIfNeeded applies it.
    void setConstant(double c);
    double priority() const { return priority_; }
    void setPriority(double p);
    const std::string& identifier() const { return identifier_; }
    void setIdentifier(const std::string& id) { identifier_ = id; }

    bool isActive() const { return active_; }
    void setActive(bool on);
    // The view it is installed on.
    ViewPtr owner() const { return owner_.lock(); }

    // Places the subviews of `view` that have constraints.
    static void resolve(View& view);

private:
    friend class View;
    void invalidateLayout() const;

    std::weak_ptr<View> first_;
    std::weak_ptr<View> second_;
    LayoutAttribute firstAttr_ = LayoutAttribute::NotAnAttribute;
    LayoutAttribute secondAttr_ = LayoutAttribute::NotAnAttribute;
    LayoutRelation relation_ = LayoutRelation::Equal;
    double multiplier_ = 1;
    double constant_ = 0;
    double priority_ = LayoutPriority::Required;
    std::string identifier_;
    bool active_ = false;
    std::weak_ptr<View> owner_;
};

// Short forms of the equalities screens are laid out with.
namespace constraints {
// first.attribute = second.other + constant.
LayoutConstraintPtr equal(const ViewPtr& first, LayoutAttribute attribute, const ViewPtr& second,
                          LayoutAttribute other, double constant = 0);
// first.attribute = second.attribute + constant.
LayoutConstraintPtr equal(const ViewPtr& first, LayoutAttribute attribute, const ViewPtr& second,
                          double constant = 0);
// first.attribute = constant (a width or a height).
LayoutConstraintPtr fixed(const ViewPtr& first, LayoutAttribute attribute, double constant);
} // namespace constraints

} // namespace ui
