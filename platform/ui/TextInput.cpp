/*
 * Edits UTF-8 text addressed by UTF-16 ranges and runs the blinking caret view. The range helpers
 * convert UTF-16 positions to byte offsets through fnd::text and count whole graphemes for
 * deletion and masking. A Caret is made on demand by whileEditing while its input is being edited.
 * place attaches it to its owner and restarts a repeating main-run-loop timer that toggles its
 * visibility. remove or the destructor stops that timer.
 */
#include "platform/ui/TextInput.h"

#include <utility>

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Text.h"

namespace ui::textinput {

// Both ends are clamped to the UTF-16 length before conversion. For "abc" (length 3) and range {2,
// 5}: start 2, end min(7, 3) = 3, so only the byte of "c" is replaced.
std::string replace(const std::string& text, Range range, const std::string& with) {
    size_t len = fnd::text::utf16Length(text);
    size_t start = std::min(range.location, len);
    size_t end = std::min(start + range.length, len);
    size_t a = fnd::text::byteOffset(text, start);
    size_t b = fnd::text::byteOffset(text, end);
    // Keeps the tail from starting before the head ends, so substr never duplicates bytes.
    if (b < a) b = a;
    return text.substr(0, a) + with + text.substr(b);
}

// Measures the final grapheme in UTF-16 units. For "ab😀" the length is 4 and the emoji takes 2,
// giving {2, 2}. Empty text gives the empty range at 0.
Range lastCharacterRange(const std::string& text) {
    auto parts = fnd::text::graphemes(text);
    if (parts.empty()) return {0, 0};
    size_t last = fnd::text::utf16Length(parts.back());
    size_t len = fnd::text::utf16Length(text);
    return {len - last, last};
}

Range endRange(const std::string& text) { return {fnd::text::utf16Length(text), 0}; }

std::string masked(const std::string& text) {
    std::string out;
    size_t n = fnd::text::graphemeCount(text);
    // Counts graphemes, not bytes or UTF-16 units, so a multi-unit emoji still shows as one
    // bullet.
    for (size_t i = 0; i < n; ++i) out += "\u2022";
    return out;
}

} // namespace ui::textinput

namespace ui {

std::shared_ptr<Caret> Caret::create() {
    auto c = std::make_shared<Caret>();
    // The caret never takes touches, so hit testing passes through it to the text beneath.
    c->setUserInteractionEnabled(false);
    return c;
}

Caret* Caret::whileEditing(std::shared_ptr<Caret>& slot, bool editing) {
    if (!editing) {
        if (slot) slot->remove();
        return nullptr;
    }
    // Made once and kept in the caller's slot, so repeated placements reuse the same view.
    if (!slot) slot = create();
    return slot.get();
}

Caret::~Caret() {
    // Stops the repeating timer, which would otherwise stay registered on the run loop after the
    // caret is gone.
    if (blink_) blink_->invalidate();
}

void Caret::place(const ViewPtr& owner, const Rect& rect) {
    // Re-adding only when the owner differs avoids move callbacks on every edit.
    if (superview() != owner) owner->addSubview(self());
    setFrame(rect);
    setBackgroundColor(owner->tintColor());
    setHidden(false);
    // The old timer is stopped before a new one starts, so two timers never toggle in turn. The
    // restart leaves the caret shown for a full kBlink after each edit.
    if (blink_) blink_->invalidate();
    // The timer holds the caret weakly so it does not keep the caret alive. Once the caret is
    // gone, the timer invalidates itself.
    std::weak_ptr<View> weak = self();
    blink_ = fnd::Timer::create(kBlink, true, [weak](fnd::Timer& t) {
        auto caret = weak.lock();
        if (!caret) return t.invalidate();
        caret->setHidden(!caret->isHidden());
    });
    // Added in the common modes, so it keeps firing in every mode that set covers, not only the
    // default one.
    fnd::RunLoop::main().addTimer(blink_, fnd::RunLoopMode::Common);
}

void Caret::remove() {
    // The member is cleared before invalidating, so a later remove or the destructor finds no
    // timer.
    if (blink_) std::exchange(blink_, nullptr)->invalidate();
    removeFromSuperview();
}

} // namespace ui
