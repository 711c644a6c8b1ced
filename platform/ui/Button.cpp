/*
 * Implements a button whose titles, attributed titles, title colours, images and background images
 * are each stored per control-state value. Every setter stores or erases an entry and calls
 * refresh; stateDidChange does the same. refresh makes the title label or image view on demand,
 * pushes the values resolved for the current state into them, and requests layout. lookup resolves
 * a state by exact match, then the selected entry when the selected bit is set, then the normal
 * entry. layoutSubviews places image and title side by side inside the content insets.
 */
#include "platform/ui/Button.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/Canvas.h"

namespace ui {

std::shared_ptr<Button> Button::buttonWithType(ButtonType type) { return std::make_shared<Button>(Rect(), type); }

std::shared_ptr<Button> Button::create(const Rect& frame) { return std::make_shared<Button>(frame); }

Button::Button(const Rect& frame, ButtonType type) : Control(frame), type_(type) {}

template <class T>
std::optional<T> Button::lookup(const std::map<unsigned, T>& m, unsigned state) {
    // Exact match comes first, so a combined state such as selected|highlighted stored under its
    // own key beats the fallbacks.
    if (auto it = m.find(state); it != m.end()) return it->second;
    // For example, selected|highlighted with no entry of its own tries selected, then normal;
    // highlighted alone goes straight to normal.
    if (state & ControlStateSelected)
        if (auto it = m.find(ControlStateSelected); it != m.end()) return it->second;
    if (auto it = m.find(ControlStateNormal); it != m.end()) return it->second;
    return std::nullopt;
}

namespace {
template <class M, class V>
void store(M& m, unsigned state, std::optional<V> v) {
    // A nullopt erases the state's entry, returning that state to the fallback chain.
    if (v)
        m[state] = std::move(*v);
    else
        m.erase(state);
}
} // namespace

void Button::setTitle(std::optional<std::string> title, unsigned state) {
    store(titles_, state, std::move(title));
    refresh();
}

std::optional<std::string> Button::titleForState(unsigned state) const {
    // An attributed title found anywhere on the fallback chain beats a plain title, even one
    // stored for the exact state.
    if (auto a = lookup(attributedTitles_, state)) return a->string();
    return lookup(titles_, state);
}

void Button::setAttributedTitle(std::optional<AttributedString> title, unsigned state) {
    store(attributedTitles_, state, std::move(title));
    refresh();
}

std::optional<AttributedString> Button::attributedTitleForState(unsigned state) const {
    return lookup(attributedTitles_, state);
}

void Button::setTitleColor(std::optional<Color> color, unsigned state) {
    store(titleColors_, state, color);
    refresh();
}

Color Button::titleColorForState(unsigned state) const {
    if (type_ == ButtonType::System) {
        // A system button's title dims while touched, in whatever colour it has.
        if (auto own = titleColors_.find(state); own != titleColors_.end()) return own->second;
        if (state & ControlStateDisabled) return lookup(titleColors_, state).value_or(Color::fromHex(0x8E8E93));
        // Dropping the highlighted bit makes a highlighted button use its normal (or selected)
        // colour, or the tint, before dimming it. For example, a blue normal colour shows as blue
        // at alpha 0.2 while touched.
        const Color c = lookup(titleColors_, state & ~unsigned(ControlStateHighlighted)).value_or(tintColor());
        return (state & ControlStateHighlighted) ? c.withAlpha(0.2) : c;
    }
    // Custom buttons fall back through the chain to white.
    if (auto c = lookup(titleColors_, state)) return *c;
    return Color::whiteColor();
}

void Button::setImage(gfx::ImagePtr image, unsigned state) {
    // A null image erases the entry, like a nullopt title.
    store(images_, state, image ? std::optional(image) : std::nullopt);
    refresh();
}

gfx::ImagePtr Button::imageForState(unsigned state) const { return lookup(images_, state).value_or(nullptr); }

void Button::setBackgroundImage(gfx::ImagePtr image, unsigned state) {
    store(backgrounds_, state, image ? std::optional(image) : std::nullopt);
    refresh();
}

gfx::ImagePtr Button::backgroundImageForState(unsigned state) const {
    return lookup(backgrounds_, state).value_or(nullptr);
}

std::shared_ptr<Label> Button::titleLabel() {
    if (!titleLabel_) {
        titleLabel_ = Label::create();
        titleLabel_->setFont(gfx::Font::systemFont(15));
        titleLabel_->setTextAlignment(TextAlignment::Center);
        titleLabel_->setLineBreakMode(LineBreakMode::TruncateMiddle);
        addSubview(titleLabel_);
        // Refreshing right after creation makes the new label show the current state's text at
        // once.
        refresh();
    }
    return titleLabel_;
}

std::shared_ptr<ImageView> Button::imageView() {
    if (!imageView_) {
        imageView_ = ImageView::create();
        // Inserted at index 0 so the image sits beneath the other subviews, the title label
        // included.
        insertSubview(imageView_, 0);
        refresh();
    }
    return imageView_;
}

void Button::stateDidChange() { refresh(); }

void Button::refresh() {
    // Refresh is skipped while no shared_ptr owns the button, as during construction, because
    // weak_from_this is empty then.
    if (weak_from_this().expired()) return;
    unsigned s = state();
    // The label and image view are made only once a title or image exists for some state.
    if (!titleLabel_ && (!titles_.empty() || !attributedTitles_.empty())) titleLabel();
    if (!imageView_ && !images_.empty()) imageView();
    if (titleLabel_) {
        if (auto a = attributedTitleForState(s))
            titleLabel_->setAttributedText(*a);
        else
            titleLabel_->setText(lookup(titles_, s).value_or(""));
        titleLabel_->setTextColor(titleColorForState(s));
    }
    if (imageView_) imageView_->setImage(imageForState(s));
    setNeedsLayout();
    // The intrinsic size depends on the current image and title, so it is invalidated whenever
    // they may have changed.
    invalidateIntrinsicContentSize();
}

Size Button::titleSize() const {
    // An empty or absent title takes no space, so an image-only button is not widened.
    if (!titleLabel_ || titleLabel_->text().empty()) return {0, 0};
    return titleLabel_->sizeThatFits({0, 0});
}

Size Button::sizeThatFits(Size) const {
    auto img = currentImage();
    Size i = img ? img->size() : Size{0, 0};
    Size t = titleSize();
    // Image and title sit side by side: widths add and the taller height wins. For example, a
    // 20×20 image and a 60×18 title give 80×20 before insets.
    Size s{i.width + t.width, std::max(i.height, t.height)};
    // A background image sets the size only when there is neither an image nor a title.
    if (auto bg = currentBackgroundImage(); bg && !img && t.width == 0) s = bg->size();
    s.width += contentInsets_.left + contentInsets_.right;
    s.height += contentInsets_.top + contentInsets_.bottom;
    // System buttons are never shorter than 30 points.
    if (type_ == ButtonType::System) s.height = std::max(s.height, 30.0);
    return s;
}

void Button::layoutSubviews() {
    Rect content = gfx::insetRect(bounds(), contentInsets_);
    auto img = currentImage();
    Size i = img ? img->size() : Size{0, 0};
    Size t = titleSize();
    // The title shrinks to the room left beside the image, never below zero; the image keeps its
    // full size.
    t.width = std::min(t.width, std::max(0.0, content.width() - i.width));
    t.height = std::min(t.height, content.height());
    // total is the width of the image-plus-title block, and x is where it starts; the default
    // branch covers centring and any other alignment value.
    double total = i.width + t.width;
    double x;
    auto h = contentHorizontalAlignment();
    switch (h) {
    case ContentHorizontalAlignment::Left: x = content.minX(); break;
    case ContentHorizontalAlignment::Right: x = content.maxX() - total; break;
    default: x = content.midX() - total / 2; break;
    }
    auto v = contentVerticalAlignment();
    auto yFor = [&](double height) {
        switch (v) {
        case ContentVerticalAlignment::Top: return content.minY();
        case ContentVerticalAlignment::Bottom: return content.maxY() - height;
        default: return content.midY() - height / 2;
        }
    };
    // Edge insets shift each part: by half their difference when centred.
    auto shift = [&](const EdgeInsets& e, Rect r) {
        // For example, when centred with a left inset of 10 and a right inset of 0, the part moves
        // 5 to the right; left alignment uses only the left inset.
        double dx = h == ContentHorizontalAlignment::Left    ? e.left
                    : h == ContentHorizontalAlignment::Right ? -e.right
                                                             : (e.left - e.right) / 2;
        double dy = v == ContentVerticalAlignment::Top      ? e.top
                    : v == ContentVerticalAlignment::Bottom ? -e.bottom
                                                            : (e.top - e.bottom) / 2;
        return r.offsetBy(dx, dy);
    };
    // The image comes first and the title right after it, each aligned vertically on its own
    // height.
    if (imageView_) imageView_->setFrame(shift(imageInsets_, Rect(x, yFor(i.height), i.width, i.height)));
    if (titleLabel_) titleLabel_->setFrame(shift(titleInsets_, Rect(x + i.width, yFor(t.height), t.width, t.height)));
}

void Button::drawRect(gfx::Canvas& canvas, const Rect&) {
    if (auto bg = currentBackgroundImage()) canvas.drawImage(*bg, bounds());
}

} // namespace ui
