/*
 * Shows several lines of editable text inside a ScrollView. Its content height comes from
 * measuring the wrapped text in textRect's width. Edits pass through replaceCharactersInRange,
 * which begins editing if needed, asks the delegate, applies textinput::replace, remeasures,
 * scrolls and notifies. While editing, placeCaret puts the caret after the last character, with
 * its x taken from lastLineWidth. Editing ends through resignFirstResponder, which asks the
 * delegate, or through a forced didLoseFirstResponder. Both reach finishEditing, which removes the
 * caret and reports the end once.
 */
#include "platform/ui/TextView.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Text.h"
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
    // Records the width measured, so boundsDidChange remeasures only when the width changes and
    // not on scrolling or height changes.
    measuredWidth_ = bounds().width();
    // Empty text measures as zero height. The content height adds the top and bottom insets and
    // rounds up.
    const double textHeight = text_.empty() ? 0 : gfx::measureText(text_, font_, r.width()).height;
    setContentSize({bounds().width(), std::ceil(textHeight + inset_.top + inset_.bottom)});
    placeCaret();
}

double TextView::lastLineWidth() const {
    const Rect r = textRect();
    // Only the text after the last newline can share the caret's line.
    const std::string paragraph = text_.substr(text_.rfind('\n') == std::string::npos ? 0 : text_.rfind('\n') + 1);
    const auto parts = fnd::text::graphemes(paragraph);
    // Height of the first n graphemes wrapped at the text width. This assumes the height never
    // shrinks as the prefix grows, which the binary search needs.
    auto lines = [&](size_t n) {
        std::string prefix;
        for (size_t i = 0; i < n; ++i) prefix += parts[i];
        return gfx::measureText(prefix, font_, r.width()).height;
    };
    // The first character of the last line: the shortest prefix as tall as the paragraph.
    const double total = lines(parts.size());
    // Finds the smallest n in [1, size] with lines(n) equal to the full height. If the paragraph's
    // third line begins at grapheme k, then lines(k+1) is the first prefix three lines tall, so lo
    // ends at k+1 and start is k.
    size_t lo = 1, hi = parts.size();
    while (lo < hi) {
        const size_t mid = (lo + hi) / 2;
        if (lines(mid) < total) lo = mid + 1;
        else hi = mid;
    }
    // An empty paragraph skips the search, and its line starts at 0.
    size_t start = parts.empty() ? 0 : lo - 1;
    // Words wrap whole: the line starts after the last space before it.
    if (start > 0 && lines(start) < total)
        for (size_t i = start; i > 0; --i)
            if (parts[i - 1] == " ") {
                start = i;
                break;
            }
    std::string last;
    for (size_t i = start; i < parts.size(); ++i) last += parts[i];
    // Measured unwrapped, then capped at the text width.
    return std::min(r.width(), gfx::measureText(last, font_).width);
}

void TextView::placeCaret() {
    // A caret exists only while editing and first responder. Otherwise whileEditing removes it and
    // nothing is placed.
    Caret* caret = Caret::whileEditing(caret_, editing_ && isFirstResponder());
    if (!caret) return;
    const Rect r = textRect();
    // The height of one line, measured from a single "X".
    const double line = gfx::measureText("X", font_).height;
    // After a trailing newline the caret sits on an empty final line that measuring would not
    // count. Appending "X" adds that line, and x is 0 there. The caret's top is the full height
    // minus one line.
    const double height = text_.empty() ? line : gfx::measureText(text_ + (text_.back() == '\n' ? "X" : ""), font_, r.width()).height;
    const double x = text_.empty() || text_.back() == '\n' ? 0 : lastLineWidth();
    // Clamps x so the caret bar stays inside the text box.
    caret->place(self(), Rect(r.minX() + std::min(x, std::max(0.0, r.width() - Caret::kWidth)), r.minY() + height - line,
                               Caret::kWidth, line));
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
    // Resigning still asks the delegate, so it may refuse and the view stays first responder
    // though not editable.
    if (!on && isFirstResponder()) resignFirstResponder();
}

bool TextView::becomeFirstResponder() {
    // A second call while editing succeeds without asking the delegate again.
    if (editing_ && isFirstResponder()) return true;
    if (!canBecomeFirstResponder()) return false;
    // A strong reference keeps the view alive if a delegate callback drops the last other owner.
    auto keep = self();
    if (auto d = delegate(); d && !d->textViewShouldBeginEditing(*this)) return false;
    // Fails when the current first responder refuses to resign.
    if (!View::becomeFirstResponder()) return false;
    editing_ = true;
    placeCaret();
    if (auto d = delegate()) d->textViewDidBeginEditing(*this);
    return true;
}

bool TextView::resignFirstResponder() {
    if (!isFirstResponder()) return true;
    auto keep = self();
    if (auto d = delegate(); d && !d->textViewShouldEndEditing(*this)) return false;
    // Clears the root's first responder before editing ends, so placeCaret inside finishEditing
    // finds no first responder.
    View::resignFirstResponder();
    finishEditing();
    return true;
}

// A forced loss skips the delegate's should-end question but still reports the end.
void TextView::didLoseFirstResponder() { finishEditing(); }

void TextView::finishEditing() {
    // The guard makes didEnd fire once, whichever path reaches here first.
    if (!editing_) return;
    editing_ = false;
    placeCaret();
    if (auto d = delegate()) d->textViewDidEndEditing(*this);
}

bool TextView::replaceCharactersInRange(Range range, const std::string& text) {
    auto keep = self();
    // An edit from outside begins editing first and fails if the delegate or the responder chain
    // refuses.
    if (!isFirstResponder() && !becomeFirstResponder()) return false;
    if (auto d = delegate(); d && !d->shouldChangeTextInRange(*this, range, text)) return false;
    std::string next = textinput::replace(text_, range, text);
    // An edit that leaves the text equal, such as replacing an empty range with "", returns false
    // and posts nothing.
    if (next == text_) return false;
    text_ = std::move(next);
    updateContentSize();
    scrollCaretToVisible();
    if (auto d = delegate()) d->textViewDidChange(*this);
    // The notification's object is a std::shared_ptr<TextView> held in std::any.
    fnd::NotificationCenter::defaultCenter()->post(textDidChangeNotification,
                                                   std::any(std::static_pointer_cast<TextView>(self())));
    return true;
}

bool TextView::insertText(const std::string& text) {
    // Typing always appends at the end. There is no selection or insertion point.
    if (text.empty()) return false;
    return replaceCharactersInRange(textinput::endRange(text_), text);
}

bool TextView::deleteBackward() {
    if (text_.empty()) return false;
    // Removes one whole grapheme from the end.
    return replaceCharactersInRange(textinput::lastCharacterRange(text_), "");
}

void TextView::touchesBegan(const TouchList&, const Event&) {}

void TextView::touchesEnded(const TouchList&, const Event&) {
    // A touch lifted on an editable view begins editing.
    if (editable_ && !isFirstResponder()) becomeFirstResponder();
}

void TextView::drawRect(gfx::Canvas& canvas, const Rect&) {
    if (text_.empty()) return;
    Rect r = textRect();
    // The drawing height is the content height less the insets, matching what updateContentSize
    // measured.
    r.size.height = std::max(0.0, contentSize().height - inset_.top - inset_.bottom);
    gfx::TextOptions o;
    o.width = r.width();
    // Natural alignment is drawn as left-aligned.
    o.alignment = alignment_ == TextAlignment::Natural ? TextAlignment::Left : alignment_;
    o.font = font_;
    o.color = textColor_;
    canvas.drawText(AttributedString(text_), r, o);
}

} // namespace ui
