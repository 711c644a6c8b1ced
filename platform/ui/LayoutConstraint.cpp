/*
 * Builds layout constraints, installs them on views, resolves them into frames, and parses visual
 * format strings into constraints. Activation installs a constraint on the nearest common ancestor
 * of its items, while setConstant and setPriority only mark the items and their superviews for
 * layout. resolve runs a Solver over a parent's subviews. For each child it gathers the
 * constraints that place it, first places the sibling views those constraints read, then fills
 * per-axis slots by falling priority and solves position and size in one pass. The visual format
 * parser only creates constraints; activating them is left to the caller.
 */
#include "platform/ui/LayoutConstraint.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <set>

#include "platform/ui/View.h"

namespace ui {

// With no second item the second attribute is forced to NotAnAttribute, so a constant-only
// constraint never reads an attribute of a missing view; priority starts at Required and the
// constraint starts inactive.
LayoutConstraintPtr LayoutConstraint::constraintWithItem(const ViewPtr& first, LayoutAttribute firstAttribute,
                                                         LayoutRelation relation, const ViewPtr& second,
                                                         LayoutAttribute secondAttribute, double multiplier,
                                                         double constant) {
    auto c = std::make_shared<LayoutConstraint>();
    c->first_ = first;
    c->second_ = second;
    c->firstAttr_ = firstAttribute;
    c->secondAttr_ = second ? secondAttribute : LayoutAttribute::NotAnAttribute;
    c->relation_ = relation;
    c->multiplier_ = multiplier;
    c->constant_ = constant;
    return c;
}

void LayoutConstraint::setConstant(double c) {
    // Setting the same constant returns without marking any view for layout.
    if (constant_ == c) return;
    constant_ = c;
    invalidateLayout();
}

void LayoutConstraint::setPriority(double p) {
    // Priorities are clamped to 1…Required (1000), so @0 in a visual format becomes 1 and 2000
    // becomes 1000. Unlike setConstant, an unchanged value still marks views for layout.
    priority_ = std::clamp(p, 1.0, LayoutPriority::Required);
    invalidateLayout();
}

void LayoutConstraint::invalidateLayout() const {
    // An item is placed by its superview's layout, so that superview is marked as well as the
    // item; an item whose view is gone is skipped.
    for (auto& item : {firstItem(), secondItem()}) {
        if (!item) continue;
        item->setNeedsLayout();
        if (auto s = item->superview()) s->setNeedsLayout();
    }
}

namespace {
// Walks up from a, a itself included, and returns the first view that b descends from per
// isDescendantOfView. With no b the answer is a, and views in separate trees give null.
ViewPtr commonAncestor(const ViewPtr& a, const ViewPtr& b) {
    if (!b) return a;
    for (auto v = a; v; v = v->superview())
        if (b->isDescendantOfView(v.get())) return v;
    return nullptr;
}
} // namespace

void LayoutConstraint::setActive(bool on) {
    // A call with the current state does nothing.
    if (on == active_) return;
    if (!on) {
        // Deactivation removes it from the view it was installed on, if that view still exists,
        // and clears the flag either way.
        if (auto o = owner()) o->removeConstraint(shared_from_this());
        active_ = false;
        return;
    }
    auto first = firstItem();
    // A constraint whose first item has gone, or whose items share no ancestor, is not installed.
    if (!first) return;
    if (auto owner = commonAncestor(first, secondItem())) owner->addConstraint(shared_from_this());
}

void LayoutConstraint::activateConstraints(const std::vector<LayoutConstraintPtr>& cs) {
    // Null entries are skipped, here and in deactivateConstraints.
    for (auto& c : cs)
        if (c) c->setActive(true);
}

void LayoutConstraint::deactivateConstraints(const std::vector<LayoutConstraintPtr>& cs) {
    for (auto& c : cs)
        if (c) c->setActive(false);
}

// ---- resolution --------------------------------------------------------------

namespace {

// Each attribute maps to an axis and to one of four slots on that axis: the low edge, the high
// edge, the centre or the size.
enum class Axis { X, Y, None };
enum class Slot { Min, Max, Center, Size };

// Baseline counts as vertical. NotAnAttribute and any other value give None, and place drops
// constraints on such attributes.
Axis axisOf(LayoutAttribute a) {
    switch (a) {
    case LayoutAttribute::Left:
    case LayoutAttribute::Right:
    case LayoutAttribute::Leading:
    case LayoutAttribute::Trailing:
    case LayoutAttribute::Width:
    case LayoutAttribute::CenterX: return Axis::X;
    case LayoutAttribute::Top:
    case LayoutAttribute::Bottom:
    case LayoutAttribute::Height:
    case LayoutAttribute::CenterY:
    case LayoutAttribute::Baseline: return Axis::Y;
    default: return Axis::None;
    }
}

// Leading and Trailing are treated exactly as Left and Right, and Baseline as the bottom edge;
// everything else, Width and Height included, falls into the size slot.
Slot slotOf(LayoutAttribute a) {
    switch (a) {
    case LayoutAttribute::Left:
    case LayoutAttribute::Leading:
    case LayoutAttribute::Top: return Slot::Min;
    case LayoutAttribute::Right:
    case LayoutAttribute::Trailing:
    case LayoutAttribute::Bottom:
    case LayoutAttribute::Baseline: return Slot::Max;
    case LayoutAttribute::CenterX:
    case LayoutAttribute::CenterY: return Slot::Center;
    default: return Slot::Size;
    }
}

// Reads an attribute from a rectangle in the parent's coordinates; NotAnAttribute reads as 0.
double valueIn(const Rect& r, LayoutAttribute a) {
    switch (a) {
    case LayoutAttribute::Left:
    case LayoutAttribute::Leading: return r.minX();
    case LayoutAttribute::Right:
    case LayoutAttribute::Trailing: return r.maxX();
    case LayoutAttribute::Top: return r.minY();
    case LayoutAttribute::Bottom:
    case LayoutAttribute::Baseline: return r.maxY();
    case LayoutAttribute::Width: return r.width();
    case LayoutAttribute::Height: return r.height();
    case LayoutAttribute::CenterX: return r.midX();
    case LayoutAttribute::CenterY: return r.midY();
    default: return 0;
    }
}

// Collects one axis of a child's constraints: each slot takes a value once, and clamps keep
// inequality bounds on the size in the order they arrive.
struct AxisState {
    std::optional<double> slot[4];
    std::vector<std::pair<double, LayoutRelation>> clamps;  // on the size

    void set(Slot s, double v) {
        auto& o = slot[int(s)];
        // The first value wins; since place visits constraints by falling priority, a weaker
        // equality on the same slot is ignored.
        if (!o) o = v;
    }
    // (position, size) along the axis.
    std::pair<double, double> solve(double curPos, double curSize, double intrinsic) const {
        auto& mn = slot[int(Slot::Min)];
        auto& mx = slot[int(Slot::Max)];
        auto& ct = slot[int(Slot::Center)];
        auto& sz = slot[int(Slot::Size)];
        // The size comes from an explicit size, else from two of the edges and centre, else from
        // the intrinsic size when it is not negative, else stays as it is. For example, min 10 and
        // centre 60 give a size of 2 × 50 = 100.
        double size = sz          ? *sz
                      : mn && mx ? *mx - *mn
                      : mn && ct ? 2 * (*ct - *mn)
                      : mx && ct ? 2 * (*mx - *ct)
                      : intrinsic >= 0 ? intrinsic
                                       : curSize;
        // Clamps apply in order after the size is chosen, so with >=50 then <=40 a size of 30 ends
        // at 40. A clamp can also override an explicit size equality.
        for (auto& [v, rel] : clamps) {
            if (rel == LayoutRelation::GreaterThanOrEqual && size < v) size = v;
            if (rel == LayoutRelation::LessThanOrEqual && size > v) size = v;
        }
        // A negative size, as from a max below the min, is raised to 0.
        size = std::max(0.0, size);
        // The low edge takes precedence over the high edge and the centre: min 0, max 100 and size
        // 50 give position 0 and size 50, and the max is not met.
        double pos = mn ? *mn : mx ? *mx - size : ct ? *ct - size / 2 : curPos;
        return {pos, size};
    }
};

// Strict: a view is not its own descendant here, as the walk starts at its superview.
bool isDescendant(const ViewPtr& view, const ViewPtr& ancestor) {
    for (auto s = view->superview(); s; s = s->superview())
        if (s == ancestor) return true;
    return false;
}

// Places the subviews of one parent in a single pass, each child once; done_ and visiting_ use raw
// pointers only as identities.
class Solver {
public:
    explicit Solver(View& parent) : parent_(parent) {}

    void solve(const ViewPtr& child) {
        // A child already placed returns at once. One still on the recursion stack returns too, so
        // a cycle of siblings ends with the later one read at its current geometry.
        if (done_.count(child.get()) || visiting_.count(child.get())) return;
        visiting_.insert(child.get());
        auto cs = placing(child);
        // Siblings this child hangs on are placed first.
        for (auto& c : cs) {
            auto other = c->firstItem() == child ? c->secondItem() : c->firstItem();
            // Only siblings under the same parent are recursed into; the parent and views
            // elsewhere are read as they are.
            if (other && other != child && other->superview().get() == &parent_) solve(other);
        }
        // A child with no placing constraints keeps its geometry but is still marked done.
        if (!cs.empty()) place(child, cs);
        visiting_.erase(child.get());
        done_.insert(child.get());
    }

private:
    // The constraints that place the child: those where it is the first
    // item, and those where it is the second and the first is neither a
    // sibling (a sibling's constraint places that sibling) nor inside it.
    std::vector<LayoutConstraintPtr> placing(const ViewPtr& child) const {
        std::vector<LayoutConstraintPtr> out;
        // Beyond skipping subview constraints, a constraint is kept when the child is first, when
        // its first item is gone, or when the first item is the parent or a view outside this
        // parent. In the last cases the child is second, and place solves the relation backwards.
        for (auto& c : child->constraintsAffectingLayout()) {
            auto first = c->firstItem(), second = c->secondItem();
            // A constraint between the child and one of its own subviews
            // places that subview, never the child.
            if ((first && first != child && isDescendant(first, child)) ||
                (second && second != child && isDescendant(second, child)))
                continue;
            if (first == child || !first || first->superview().get() != &parent_) out.push_back(c);
        }
        return out;
    }

    double valueOf(const ViewPtr& item, LayoutAttribute a) const {
        // The parent is read through its bounds, so values are in its own coordinate space.
        // Siblings are read through their untransformed alignment rect, and any other view has its
        // bounds converted into the parent's coordinates.
        Rect r = item.get() == &parent_                   ? parent_.bounds()
                 : item->superview().get() == &parent_ ? alignmentRect(*item)
                                                          : item->convertRectToView(item->bounds(), parent_.self());
        return valueIn(r, a);
    }

    // Constraints place a child by its centre and its untransformed size, as
    // the platform does: a turned or scaled child keeps its own size.
    static Rect alignmentRect(const View& child) {
        const Size s = child.bounds().size;
        // For a centre of (100, 50) and a bounds size of 40×20, the rect is (80, 40, 40, 20)
        // whatever the transform.
        return Rect(child.center().x - s.width / 2, child.center().y - s.height / 2, s.width, s.height);
    }

    void place(const ViewPtr& child, std::vector<LayoutConstraintPtr> cs) {
        // Stable sort by falling priority: equal priorities keep their given order, which decides
        // which equality fills a slot first.
        std::stable_sort(cs.begin(), cs.end(), [](auto& a, auto& b) { return a->priority() > b->priority(); });
        AxisState axes[2];
        std::vector<LayoutConstraintPtr> selfRelations;
        for (auto& c : cs) {
            auto first = c->firstItem(), second = c->secondItem();
            // Constraints between two attributes of the child itself need its other sizes first,
            // so they wait until both axes are solved.
            if (first == child && second == child) {
                selfRelations.push_back(c);
                continue;
            }
            LayoutAttribute attr;
            double value;
            LayoutRelation rel = c->relation();
            if (first == child) {
                attr = c->firstAttribute();
                // Child as first item: the target is the other view's value times the multiplier
                // plus the constant, or just the constant when there is no second item.
                value = second ? valueOf(second, c->secondAttribute()) * c->multiplier() + c->constant()
                               : c->constant();
            } else {
                // Child as second item: the relation is solved for the child. For example,
                // parent.Trailing == child.Trailing + 20 with a parent 320 wide gives a trailing
                // edge of (320 − 20) / 1 = 300. A zero multiplier leaves nothing to solve and is
                // skipped.
                if (c->multiplier() == 0) continue;
                attr = c->secondAttribute();
                value = (valueOf(first, c->firstAttribute()) - c->constant()) / c->multiplier();
                // Dividing out a positive multiplier turns first >= m·child + k into child <=
                // value, so the inequality flips; with a negative multiplier the division flips it
                // back. Equal stays Equal since its value is 0.
                if (c->multiplier() > 0) rel = LayoutRelation(-int(rel));
            }
            Axis axis = axisOf(attr);
            if (axis == Axis::None) continue;
            // Inequalities only clamp sizes; one on an edge or a centre is dropped.
            if (rel != LayoutRelation::Equal) {
                if (slotOf(attr) == Slot::Size) axes[int(axis)].clamps.push_back({value, rel});
                continue;
            }
            axes[int(axis)].set(slotOf(attr), value);
        }
        // The fallback position and size come from the current alignment rect, so unconstrained
        // parts of the geometry stay put.
        Rect cur = alignmentRect(*child);
        Size intrinsic = child->intrinsicContentSize();
        auto [x, w] = axes[0].solve(cur.x(), cur.width(), intrinsic.width);
        auto [y, h] = axes[1].solve(cur.y(), cur.height(), intrinsic.height);
        // Relations between the child's own sizes (aspect ratios).
        for (auto& c : selfRelations) {
            // Only equalities whose first attribute is a size are applied. Each reads the
            // provisionally solved rect, so width == height × 2 with a height of 50 sets a width
            // of 100.
            if (c->relation() != LayoutRelation::Equal) continue;
            Axis axis = axisOf(c->firstAttribute());
            if (axis == Axis::None || slotOf(c->firstAttribute()) != Slot::Size) continue;
            double v = valueIn(Rect(x, y, w, h), c->secondAttribute()) * c->multiplier() + c->constant();
            auto& st = axes[int(axis)];
            // A size already fixed by an ordinary equality or an earlier self-relation wins;
            // otherwise only that axis is solved again, clamps included.
            if (st.slot[int(Slot::Size)]) continue;
            st.set(Slot::Size, v);
            if (axis == Axis::X)
                std::tie(x, w) = st.solve(cur.x(), cur.width(), intrinsic.width);
            else
                std::tie(y, h) = st.solve(cur.y(), cur.height(), intrinsic.height);
        }
        Rect next(x, y, w, h);
        // An unchanged rect leaves the view untouched.
        if (next == cur) return;
        // A transformed view's frame is not its untransformed rect, so such a view is placed by
        // its centre and bounds size instead, keeping its bounds origin.
        if (child->transform().isIdentity()) {
            child->setFrame(next);
            return;
        }
        child->setCenter({next.midX(), next.midY()});
        child->setBounds(Rect(child->bounds().origin, next.size));
    }

    View& parent_;
    std::set<View*> done_, visiting_;
};

} // namespace

void LayoutConstraint::resolve(View& view) {
    Solver solver(view);
    // auto copies the subview list, so the pass iterates the children as they were when it began.
    auto children = view.subviews();
    for (auto& c : children) solver.solve(c);
}

// ---- visual format -----------------------------------------------------------

namespace {

// One parsed predicate: a relation, then either a constant (number or metric) or another view to
// match in size, and a priority that defaults to Required.
struct Predicate {
    LayoutRelation relation = LayoutRelation::Equal;
    std::optional<double> constant;
    ViewPtr view;  // equal to another view's size
    double priority = LayoutPriority::Required;
};

// Reads a visual format left to right with i_ as the cursor. It keeps references to the caller's
// string and maps, so it must not outlive them.
class FormatParser {
public:
    FormatParser(const std::string& s, const std::map<std::string, double>& metrics,
                 const std::map<std::string, ViewPtr>& views)
        : s_(s), metrics_(metrics), views_(views) {}

    bool parse(std::vector<LayoutConstraintPtr>& out) {
        bool vertical = false;
        // The H:/V: prefix is only recognised at the very start, with no spaces before it; without
        // one the format is horizontal.
        if (s_.size() >= 2 && (s_[0] == 'H' || s_[0] == 'V') && s_[1] == ':') {
            vertical = s_[0] == 'V';
            i_ = 2;
        }
        auto lead = vertical ? LayoutAttribute::Top : LayoutAttribute::Leading;
        auto trail = vertical ? LayoutAttribute::Bottom : LayoutAttribute::Trailing;
        auto size = vertical ? LayoutAttribute::Height : LayoutAttribute::Width;

        // A leading | ties the first view to its superview through the connection that follows it.
        bool leadingSuper = eat('|');
        std::vector<Predicate> pending;
        bool hasPending = false;
        if (leadingSuper) {
            if (!connection(pending, hasPending)) return false;
        }
        ViewPtr previous;
        ViewPtr superview;
        while (true) {
            if (!eat('[')) return false;
            std::string name = identifier();
            auto it = views_.find(name);
            if (it == views_.end() || !it->second) return false;
            ViewPtr view = it->second;
            // The superview used for the | edges is the first named view's superview.
            if (!superview) superview = view->superview();
            if (eat('(')) {
                std::vector<Predicate> preds;
                if (!predicateList(preds) || !eat(')')) return false;
                // Each size predicate constrains the view's width or height along this format's
                // axis, either to another view's same size or to a constant with no second item.
                for (auto& p : preds) {
                    LayoutConstraintPtr c;
                    if (p.view)
                        c = LayoutConstraint::constraintWithItem(view, size, p.relation, p.view, size, 1, 0);
                    else
                        c = LayoutConstraint::constraintWithItem(view, size, p.relation, nullptr,
                                                                 LayoutAttribute::NotAnAttribute, 1, *p.constant);
                    c->setPriority(p.priority);
                    out.push_back(c);
                }
            }
            if (!eat(']')) return false;
            // The connection before this view.
            if (previous || leadingSuper) {
                // A connection with no explicit predicates ('-' alone) uses the standard spacing:
                // 8 between views and 20 from the superview edge. For example, "[a]-[b]" gives
                // b.Leading == a.Trailing + 8.
                double fallback = previous ? 8 : 20;
                if (!hasPending) pending = {Predicate{}};
                for (auto& p : pending) {
                    double k = p.constant.value_or(fallback);
                    LayoutConstraintPtr c =
                        previous ? LayoutConstraint::constraintWithItem(view, lead, p.relation, previous, trail, 1, k)
                                 : LayoutConstraint::constraintWithItem(view, lead, p.relation, superview, lead, 1, k);
                    // A leading | on a view with no superview fails the whole parse.
                    if (!previous && !superview) return false;
                    c->setPriority(p.priority);
                    out.push_back(c);
                }
            }
            previous = view;
            pending.clear();
            hasPending = false;
            // The format may end right after a view.
            if (i_ >= s_.size()) return true;
            if (!connection(pending, hasPending)) return false;
            if (eat('|')) {
                // The trailing constraint has the superview first, so the Solver solves it
                // backwards for the view. Its standard spacing is also 20, while a flush "[a]|"
                // gives 0.
                if (!superview) return false;
                if (!hasPending) pending = {Predicate{}};
                for (auto& p : pending) {
                    auto c = LayoutConstraint::constraintWithItem(superview, trail, p.relation, view, trail, 1,
                                                                  p.constant.value_or(20));
                    c->setPriority(p.priority);
                    out.push_back(c);
                }
                // Anything after the trailing | makes the format malformed.
                return i_ == s_.size();
            }
        }
    }

private:
    // Spaces are skipped before every token, so "[ a ] - 8 - |" reads like "[a]-8-|".
    bool eat(char c) {
        skipSpaces();
        if (i_ < s_.size() && s_[i_] == c) {
            ++i_;
            return true;
        }
        return false;
    }
    void skipSpaces() {
        while (i_ < s_.size() && s_[i_] == ' ') ++i_;
    }
    // Reads letters, digits and underscores; with none it returns an empty string and leaves the
    // cursor in place.
    std::string identifier() {
        skipSpaces();
        size_t start = i_;
        while (i_ < s_.size() && (std::isalnum((unsigned char)s_[i_]) || s_[i_] == '_')) ++i_;
        return s_.substr(start, i_ - start);
    }
    // Accepts an optional sign, then digits and dots; a lone sign fails to convert and the cursor
    // is restored.
    std::optional<double> number() {
        skipSpaces();
        size_t start = i_;
        if (i_ < s_.size() && (s_[i_] == '-' || s_[i_] == '+')) ++i_;
        while (i_ < s_.size() && (std::isdigit((unsigned char)s_[i_]) || s_[i_] == '.')) ++i_;
        if (i_ == start) return std::nullopt;
        try {
            return std::stod(s_.substr(start, i_ - start));
        } catch (...) {
            i_ = start;
            return std::nullopt;
        }
    }
    // A number or a metric name.
    std::optional<double> constantOrMetric() {
        if (auto n = number()) return n;
        // A name that isn't a metric rewinds the cursor so the caller can read it as a view name.
        size_t save = i_;
        auto name = identifier();
        if (auto it = metrics_.find(name); it != metrics_.end()) return it->second;
        i_ = save;
        return std::nullopt;
    }
    bool predicate(Predicate& p) {
        skipSpaces();
        // The relation is optional and defaults to Equal.
        if (s_.compare(i_, 2, "==") == 0) i_ += 2;
        else if (s_.compare(i_, 2, ">=") == 0) i_ += 2, p.relation = LayoutRelation::GreaterThanOrEqual;
        else if (s_.compare(i_, 2, "<=") == 0) i_ += 2, p.relation = LayoutRelation::LessThanOrEqual;
        if (auto k = constantOrMetric()) {
            p.constant = k;
        } else {
            auto name = identifier();
            auto it = views_.find(name);
            // A name that is neither a number, a metric nor a known view fails the predicate.
            if (it == views_.end()) return false;
            p.view = it->second;
        }
        if (eat('@')) {
            auto pr = constantOrMetric();
            if (!pr) return false;
            // A priority is given as a number or a metric; setPriority later clamps it to 1…1000.
            p.priority = *pr;
        }
        return true;
    }
    bool predicateList(std::vector<Predicate>& out) {
        do {
            Predicate p;
            if (!predicate(p)) return false;
            out.push_back(p);
        } while (eat(','));
        return true;
    }
    // "-N-", "-(pred,...)-", "-" (standard space) or nothing (flush).
    bool connection(std::vector<Predicate>& out, bool& has) {
        has = false;
        // With no dash the views are flush: an explicit Equal 0 predicate, so "[a][b]" gives
        // b.Leading == a.Trailing + 0.
        if (!eat('-')) {
            out = {Predicate{LayoutRelation::Equal, 0.0, nullptr, LayoutPriority::Required}};
            has = true;
            return true;
        }
        skipSpaces();
        // A dash straight before [ or | is the standard space: has stays false, and the caller
        // supplies 8 or 20.
        if (i_ < s_.size() && (s_[i_] == '[' || s_[i_] == '|')) return true;  // standard space
        if (eat('(')) {
            if (!predicateList(out) || !eat(')')) return false;
        } else {
            auto k = constantOrMetric();
            if (!k) return false;
            out = {Predicate{LayoutRelation::Equal, *k, nullptr, LayoutPriority::Required}};
        }
        has = true;
        // An explicit spacing must be closed by a second dash, so "[a]-10[b]" fails.
        return eat('-');
    }

    const std::string& s_;
    const std::map<std::string, double>& metrics_;
    const std::map<std::string, ViewPtr>& views_;
    size_t i_ = 0;
};

} // namespace

std::vector<LayoutConstraintPtr> LayoutConstraint::constraintsWithVisualFormat(
    const std::string& format, const std::map<std::string, double>& metrics,
    const std::map<std::string, ViewPtr>& views) {
    std::vector<LayoutConstraintPtr> out;
    FormatParser parser(format, metrics, views);
    // Any parse failure discards the constraints built so far; the ones returned are not
    // activated.
    if (!parser.parse(out)) return {};
    return out;
}

namespace constraints {

LayoutConstraintPtr equal(const ViewPtr& first, LayoutAttribute attribute, const ViewPtr& second,
                          LayoutAttribute other, double constant) {
    // The multiplier is always 1 in these short forms.
    return LayoutConstraint::constraintWithItem(first, attribute, LayoutRelation::Equal, second, other, 1, constant);
}

LayoutConstraintPtr equal(const ViewPtr& first, LayoutAttribute attribute, const ViewPtr& second, double constant) {
    return equal(first, attribute, second, attribute, constant);
}

LayoutConstraintPtr fixed(const ViewPtr& first, LayoutAttribute attribute, double constant) {
    // With no second item, the constraint holds the attribute at the constant.
    return LayoutConstraint::constraintWithItem(first, attribute, LayoutRelation::Equal, nullptr,
                                                LayoutAttribute::NotAnAttribute, 1, constant);
}

} // namespace constraints

} // namespace ui
