#include "platform/ui/TextView.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/Canvas.h"

namespace ui {

std::shared_ptr<TextView> TextView::create(const Rect& frame) { return std::make_shared<TextView>(frame); }

TextView::TextView(const Rect& frame) : View(frame) { setBackgroundColor(Color::whiteColor()); }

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
    Rect r = gfx::insetRect(bounds(), inset_).insetBy(5, 0);
    gfx::TextOptions o;
    o.width = r.width();
    o.height = r.height();
    o.alignment = alignment_ == TextAlignment::Natural ? TextAlignment::Left : alignment_;
    o.font = font_;
    o.color = textColor_;
    canvas.drawText(AttributedString(text_), r, o);
}

} // namespace ui
