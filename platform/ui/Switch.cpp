/*
 * Fixes the control's size at 51 × 31 however it is framed, flips the state on each tap, and draws
 * a rounded track with a round thumb.
 */
#include "platform/ui/Switch.h"

#include "platform/graphics/Canvas.h"

namespace ui {

std::shared_ptr<Switch> Switch::create(const Rect& frame) { return std::make_shared<Switch>(frame); }

Switch::Switch(const Rect& frame) : Control(Rect(frame.origin, {51, 31})) {}

void Switch::setFrame(const Rect& frame) { Control::setFrame(Rect(frame.origin, {51, 31})); }

void Switch::setOn(bool on, bool) { on_ = on; }

void Switch::didTapInside() {
    on_ = !on_;
    sendActionsForControlEvents(ControlEventValueChanged);
}

void Switch::drawRect(gfx::Canvas& canvas, const Rect&) {
    Rect b = bounds();
    double r = b.height() / 2;
    // An unset on tint falls back to a fixed green; the off track is a fixed gray.
    Color track = on_ ? onTint_.value_or(Color::fromHex(0x4CD964)) : Color::fromHex(0xE5E5EA);
    canvas.fillRoundedRect(b, r, track);
    // The thumb is inset 2 points: at height 31 it is 27 across and starts at maxX − 29 when on.
    Rect thumb(on_ ? b.maxX() - b.height() + 2 : b.minX() + 2, b.minY() + 2, b.height() - 4, b.height() - 4);
    canvas.fillEllipse(thumb, thumbTint_.value_or(Color::whiteColor()));
}

} // namespace ui
