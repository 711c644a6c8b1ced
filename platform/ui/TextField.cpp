/*
 * Implements a one-line editable text field. Every user edit goes through
 * replaceCharactersInRange, which becomes first responder, asks the delegate, applies the change
 * and reports it through textChangedByUser. Beginning and ending editing flip editing_, then tell
 * the delegate, send the control event and post the notification, in that order. textRect and
 * clearButtonRect supply the geometry shared by drawing, caret placement and tap handling.
 */
#include "platform/ui/TextField.h"

#include <algorithm>

#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/TextLayout.h"
#include "platform/ui/Touch.h"

namespace ui {

namespace {
// The clear button is a 19-point square; kTextInset pads bordered text and sets the button's gap
// from the right edge.
constexpr double kClearButtonSize = 19;
constexpr double kTextInset = 7;

void post(const char* name, const std::shared_ptr<TextField>& field) {
    // The object is a std::any holding std::shared_ptr<TextField>, so observers must any_cast to
    // exactly that type.
    fnd::NotificationCenter::defaultCenter()->post(name, std::any(field));
}
} // namespace

std::shared_ptr<TextField> TextField::create(const Rect& frame) { return std::make_shared<TextField>(frame); }

void TextField::setPlaceholder(const std::string& p) {
    placeholder_ = p;
    // A plain placeholder discards any attributed one.
    attributedPlaceholder_.reset();
}

void TextField::setAttributedPlaceholder(std::optional<AttributedString> p) {
    attributedPlaceholder_ = std::move(p);
    // Keeps the plain copy in step; an empty optional empties both.
    placeholder_ = attributedPlaceholder_ ? attributedPlaceholder_->string() : std::string();
}

void TextField::setLeftView(ViewPtr v) {
    if (leftView_) leftView_->removeFromSuperview();
    leftView_ = std::move(v);
    if (leftView_) addSubview(leftView_);
    setNeedsLayout();
}

void TextField::setRightView(ViewPtr v) {
    if (rightView_) rightView_->removeFromSuperview();
    rightView_ = std::move(v);
    if (rightView_) addSubview(rightView_);
    setNeedsLayout();
}

bool TextField::showsView(TextFieldViewMode mode) const {
    switch (mode) {
    case TextFieldViewMode::Always: return true;
    case TextFieldViewMode::WhileEditing: return editing_;
    case TextFieldViewMode::UnlessEditing: return !editing_;
    // Never, and any other value, hides the view.
    default: return false;
    }
}

bool TextField::isClearButtonVisible() const { return !text_.empty() && showsView(clearMode_); }

// The button is right-aligned within the inset, moved left of a shown right view, and centered
// vertically; on a 200x30 field with no right view it is (174, 5.5, 19, 19).
Rect TextField::clearButtonRect() const {
    Rect b = bounds();
    double right = b.maxX() - kTextInset;
    if (rightView_ && showsView(rightMode_)) right -= rightView_->bounds().width();
    return Rect(right - kClearButtonSize, b.midY() - kClearButtonSize / 2, kClearButtonSize, kClearButtonSize);
}

// A shown side view replaces the inset on its side instead of adding to it, and a visible clear
// button moves the right edge to 2 points before it. Continuing the example with a border: left 7,
// right 172, width 165.
Rect TextField::textRect() const {
    Rect b = bounds();
    double inset = border_ == TextBorderStyle::None ? 0 : kTextInset;
    double left = b.minX() + inset, right = b.maxX() - inset;
    if (leftView_ && showsView(leftMode_)) left = b.minX() + leftView_->bounds().width();
    if (rightView_ && showsView(rightMode_)) right = b.maxX() - rightView_->bounds().width();
    if (isClearButtonVisible()) right = clearButtonRect().minX() - 2;
    return Rect(left, b.minY(), std::max(0.0, right - left), b.height());
}

// Side views keep their size, are pinned to the edges and centered vertically. When their mode
// says no, they are hidden rather than removed.
void TextField::layoutSubviews() {
    Rect b = bounds();
    if (leftView_) {
        Size s = leftView_->bounds().size;
        leftView_->setFrame(Rect(b.minX(), b.midY() - s.height / 2, s.width, s.height));
        leftView_->setHidden(!showsView(leftMode_));
    }
    if (rightView_) {
        Size s = rightView_->bounds().size;
        rightView_->setFrame(Rect(b.maxX() - s.width, b.midY() - s.height / 2, s.width, s.height));
        rightView_->setHidden(!showsView(rightMode_));
    }
    placeCaret();
}

void TextField::placeCaret() {
    Caret* caret = Caret::whileEditing(caret_, editing_ && isFirstResponder());
    // Nothing is placed when whileEditing yields no caret.
    if (!caret) return;
    const Rect r = textRect();
    // Measures the masked text when secure entry is on, so the caret follows the bullets.
    const double used = text_.empty() ? 0 : gfx::measureText(secure_ ? textinput::masked(text_) : text_, font_).width;
    // Caps the offset so the caret still fits inside the text rect.
    const double w = std::min(used, std::max(0.0, r.width() - Caret::kWidth));
    double x = r.minX() + w;
    // Centered text puts the caret half the text width right of the middle; right alignment pins
    // it to the right edge.
    if (alignment_ == TextAlignment::Center) x = std::min(r.midX() + w / 2, r.maxX() - Caret::kWidth);
    else if (alignment_ == TextAlignment::Right) x = r.maxX() - Caret::kWidth;
    // Caret height is the height of an "X" in the field's font, capped by the text rect height.
    const double h = std::min(r.height(), gfx::measureText("X", font_).height);
    caret->place(self(), Rect(x, r.midY() - h / 2, Caret::kWidth, h));
}

Size TextField::sizeThatFits(Size) const {
    // Ignores the proposed size and measures "X" when the field is empty, so an empty field still
    // has a height; it adds the side view widths, two insets when bordered, and 4 points of
    // height.
    Size t = gfx::measureText(text_.empty() ? std::string("X") : text_, font_);
    double lw = leftView_ ? leftView_->bounds().width() : 0, rw = rightView_ ? rightView_->bounds().width() : 0;
    return {t.width + lw + rw + (border_ == TextBorderStyle::None ? 0 : 2 * kTextInset), t.height + 4};
}

// ---- editing -----------------------------------------------------------------

bool TextField::becomeFirstResponder() {
    // Already editing: succeeds without repeating any callbacks.
    if (editing_ && isFirstResponder()) return true;
    if (!canBecomeFirstResponder()) return false;
    auto keep = self();
    if (auto d = delegate(); d && !d->textFieldShouldBeginEditing(*this)) return false;
    // editing_ is set only after the base class accepts. clearsOnBegin then empties the text
    // without sending editing-changed.
    if (!Control::becomeFirstResponder()) return false;
    editing_ = true;
    if (clearsOnBegin_) text_.clear();
    if (auto d = delegate()) d->textFieldDidBeginEditing(*this);
    sendActionsForControlEvents(ControlEventEditingDidBegin);
    post(textDidBeginEditingNotification, std::static_pointer_cast<TextField>(self()));
    setNeedsLayout();
    return true;
}

bool TextField::resignFirstResponder() {
    // A field that is not first responder counts as already resigned.
    if (!isFirstResponder()) return true;
    auto keep = self();
    if (auto d = delegate(); d && !d->textFieldShouldEndEditing(*this)) return false;
    // The base result is ignored; editing ends regardless.
    Control::resignFirstResponder();
    finishEditing();
    return true;
}

// Losing first responder another way runs the same end sequence; the editing_ check in
// finishEditing keeps the two paths from running it twice.
void TextField::didLoseFirstResponder() { finishEditing(); }

void TextField::finishEditing() {
    if (!editing_) return;
    editing_ = false;
    if (caret_) caret_->remove();
    if (auto d = delegate()) d->textFieldDidEndEditing(*this);
    sendActionsForControlEvents(ControlEventEditingDidEnd);
    post(textDidEndEditingNotification, std::static_pointer_cast<TextField>(self()));
    setNeedsLayout();
}

void TextField::textChangedByUser() {
    // Layout is requested so the caret and the clear button follow the new text.
    setNeedsLayout();
    sendActionsForControlEvents(ControlEventEditingChanged);
    post(textDidChangeNotification, std::static_pointer_cast<TextField>(self()));
}

bool TextField::replaceCharactersInRange(Range range, const std::string& text) {
    auto keep = self();
    // Input makes the field first responder; if beginning is refused, the text stays unchanged.
    if (!isFirstResponder() && !becomeFirstResponder()) return false;
    if (auto d = delegate(); d && !d->shouldChangeCharactersInRange(*this, range, text)) return false;
    std::string next = textinput::replace(text_, range, text);
    // A replacement that leaves the text as it was returns false and sends nothing.
    if (next == text_) return false;
    text_ = std::move(next);
    textChangedByUser();
    return true;
}

bool TextField::insertText(const std::string& text) {
    // An empty insert returns false without becoming first responder; other text is appended at
    // the end.
    if (text.empty()) return false;
    return replaceCharactersInRange(textinput::endRange(text_), text);
}

bool TextField::deleteBackward() {
    // Removes the last character, using the range that textinput computes.
    if (text_.empty()) return false;
    return replaceCharactersInRange(textinput::lastCharacterRange(text_), "");
}

bool TextField::pressReturn() {
    auto keep = self();
    // The field does not resign or end editing here; a refusing delegate only suppresses the
    // event.
    if (auto d = delegate(); d && !d->textFieldShouldReturn(*this)) return false;
    sendActionsForControlEvents(ControlEventEditingDidEndOnExit);
    return true;
}

bool TextField::clearText() {
    auto keep = self();
    // The delegate is asked before the emptiness check, so it is consulted even when there is
    // nothing to clear.
    if (auto d = delegate(); d && !d->textFieldShouldClear(*this)) return false;
    if (text_.empty()) return false;
    text_.clear();
    textChangedByUser();
    return true;
}

void TextField::touchesEnded(const TouchList& touches, const Event& event) {
    // Tracking is read before the base class ends it; only a completed tap inside the field acts.
    bool wasTracking = isTracking();
    Control::touchesEnded(touches, event);
    if (!wasTracking || !isTouchInside() || touches.empty()) return;
    Point p = touches.front()->locationInView(self());
    // The hit area grows 6 points on each side to 31x31; a tap on the button clears the text
    // without beginning editing.
    if (isClearButtonVisible() && clearButtonRect().insetBy(-6, -6).contains(p)) {
        clearText();
        return;
    }
    if (!isFirstResponder()) becomeFirstResponder();
}

// ---- drawing -----------------------------------------------------------------

void TextField::drawRect(gfx::Canvas& canvas, const Rect&) {
    Rect b = bounds();
    // Rounded: white fill and a thin grey stroke inset a quarter point. Line and Bezel: a 1-point
    // black frame. None: no border.
    if (border_ == TextBorderStyle::RoundedRect) {
        canvas.fillRoundedRect(b, 5, Color::whiteColor());
        canvas.strokeRoundedRect(b.insetBy(0.25, 0.25), 5, Color::withWhite(0.8), 0.5);
    } else if (border_ == TextBorderStyle::Line || border_ == TextBorderStyle::Bezel) {
        canvas.strokeRect(b.insetBy(0.5, 0.5), Color::blackColor(), 1);
    }
    gfx::TextOptions o;
    Rect r = textRect();
    o.width = r.width();
    o.maxLines = 1;
    o.lineBreak = LineBreakMode::Clip;
    // Text stays on one clipped line, and Natural alignment draws as left.
    o.alignment = alignment_ == TextAlignment::Natural ? TextAlignment::Left : alignment_;
    o.font = font_;
    AttributedString shown;
    // Text wins over placeholders, and an attributed placeholder wins over a plain one; both
    // placeholders are drawn grey.
    if (!text_.empty()) {
        shown = AttributedString(secure_ ? textinput::masked(text_) : text_);
        o.color = textColor_;
    } else if (attributedPlaceholder_) {
        shown = *attributedPlaceholder_;
        o.color = Color::withWhite(0.7);
    } else if (!placeholder_.empty()) {
        shown = AttributedString(placeholder_);
        o.color = Color::withWhite(0.7);
    }
    if (!shown.empty()) {
        Size used = gfx::measureText(shown, o);
        // Text is centered vertically, its height capped by the text rect.
        double h = std::min(used.height, r.height());
        o.height = h;
        canvas.drawText(shown, Rect(r.x(), r.midY() - h / 2, r.width(), h), o);
    }
    if (isClearButtonVisible()) {
        Rect c = clearButtonRect();
        canvas.fillEllipse(c, Color::withWhite(0.7));
        // A white cross inset 6 points inside the grey circle, leaving a 7-point X.
        Rect x = c.insetBy(6, 6);
        canvas.strokeLine({x.minX(), x.minY()}, {x.maxX(), x.maxY()}, Color::whiteColor(), 1.5);
        canvas.strokeLine({x.maxX(), x.minY()}, {x.minX(), x.maxY()}, Color::whiteColor(), 1.5);
    }
}

} // namespace ui
