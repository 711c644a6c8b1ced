#pragma once

#include <optional>

#include "platform/ui/Control.h"

namespace ui {

// An on/off switch of the platform's fixed size (51 × 31). A tap toggles it
// and sends value-changed; setOn does not send.
class Switch : public Control {
public:
    static std::shared_ptr<Switch> create(const Rect& frame = {});
    explicit Switch(const Rect& frame = {});

    bool isOn() const { return on_; }
    void setOn(bool on, bool animated = false);
    std::optional<Color> onTintColor() const { return onTint_; }
    void setOnTintColor(std::optional<Color> c) { onTint_ = c; }
    std::optional<Color> thumbTintColor() const { return thumbTint_; }
    void setThumbTintColor(std::optional<Color> c) { thumbTint_ = c; }

    void setFrame(const Rect& frame) override;
    Size sizeThatFits(Size) const override { return {51, 31}; }
    void drawRect(gfx::Canvas& canvas, const Rect& rect) override;

protected:
    void didTapInside() override;

private:
    bool on_ = false;
    std::optional<Color> onTint_;
    std::optional<Color> thumbTint_;
};

} // namespace ui
