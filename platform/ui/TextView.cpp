#include "platform/ui/TextView.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/TextLayout.h"

namespace ui {

std::shared_ptr<TextView> TextView::create(const Rect& frame) { return std::make_shared<TextView>(frame); }

// The content size follows the first text or width change (not here: the
// view is not shared yet).
TextView::TextView(const Rect& frame) : ScrollView(frame) { setBackgroundColor(Color::whiteColor()); }

void TextView::setText(const std::string& text) {
    text_ = text;
    updateContentSize();
}

void TextView::setFont(const gfx::Font& f) {
    font_ = f;
    updateContentSize();
}

void TextView::setTextContainerInset(const EdgeInsets& i) {
    inset_ = i;
    updateContentSize();
}

Rect TextView::textRect() const {
    // Five points of line padding on each side, as the platform's text container has.
    const double width = std::max(0.0, bounds().width() - inset_.left - inset_.right - 10);
    return {inset_.left + 5, inset_.top, width, 0};
}

void TextView::updateContentSize() {
    const Rect r = textRect();
    measuredWidth_ = bounds().width();
    const double textHeight = text_.empty() ? 0 : gfx::measureText(text_, font_, r.width()).height;
    setContentSize({bounds().width(), std::ceil(textHeight + inset_.top + inset_.bottom)});
}

void TextView::boundsDidChange() {
    if (bounds().width() != measuredWidth_) updateContentSize();
}

void TextView::scrollCaretToVisible() {
    // The caret sits after the last character: the content's end.
    const double end = contentSize().height - bounds().height();
    if (end > contentOffset().y) setContentOffset({contentOffset().x, end});
}

void TextView::setEditable(bool on) {
    editable_ = on;
    if (!on && isFirstResponder()) resignFirstResponder();
}

bool TextView::becomeFirstResponder() {
    if (editing_ && isFirstResponder()) return true;
    if (!canBecomeFirstResponder()) return false;
    auto keep = self();
    if (auto d = delegate(); d && !d->textViewShouldBeginEditing(*this)) return false;
    if (!View::becomeFirstResponder()) return false;
    editing_ = true;
    if (auto d = delegate()) d->textViewDidBeginEditing(*this);
    return true;
}

bool TextView::resignFirstResponder() {
    if (!isFirstResponder()) return true;
    auto keep = self();
    if (auto d = delegate(); d && !d->textViewShouldEndEditing(*this)) return false;
    View::resignFirstResponder();
    finishEditing();
    return true;
}

void TextView::didLoseFirstResponder() { finishEditing(); }

void TextView::finishEditing() {
    if (!editing_) return;
    editing_ = false;
    if (auto d = delegate()) d->textViewDidEndEditing(*this);
}

bool TextView::replaceCharactersInRange(Range range, const std::string& text) {
    auto keep = self();
    if (!isFirstResponder() && !becomeFirstResponder()) return false;
    if (auto d = delegate(); d && !d->shouldChangeTextInRange(*this, range, text)) return false;
    std::string next = textinput::replace(text_, range, text);
    if (next == text_) return false;
    text_ = std::move(next);
    updateContentSize();
    scrollCaretToVisible();
    if (auto d = delegate()) d->textViewDidChange(*this);
    fnd::NotificationCenter::defaultCenter()->post(textDidChangeNotification,
                                                   std::any(std::static_pointer_cast<TextView>(self())));
    return true;
}

bool TextView::insertText(const std::string& text) {
    if (text.empty()) return false;
    return replaceCharactersInRange(textinput::endRange(text_), text);
}

bool TextView::deleteBackward() {
    if (text_.empty()) return false;
    return replaceCharactersInRange(textinput::lastCharacterRange(text_), "");
}

void TextView::touchesBegan(const TouchList&, const Event&) {}

void TextView::touchesEnded(const TouchList&, const Event&) {
    if (editable_ && !isFirstResponder()) becomeFirstResponder();
}

void TextView::drawRect(gfx::Canvas& canvas, const Rect&) {
    if (text_.empty()) return;
    Rect r = textRect();
    r.size.height = std::max(0.0, contentSize().height - inset_.top - inset_.bottom);
    gfx::TextOptions o;
    o.width = r.width();
    o.alignment = alignment_ == TextAlignment::Natural ? TextAlignment::Left : alignment_;
    o.font = font_;
    o.color = textColor_;
    canvas.drawText(AttributedString(text_), r, o);
}

} // namespace ui
