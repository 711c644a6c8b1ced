#pragma once

#include <memory>

#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"

// Measures and pieces the gesture screens share.
namespace gesture_layout {

constexpr uint32_t kPromptColor = 0x939597;
constexpr uint32_t kErrorColor = 0xF84A56;
constexpr double kPromptGap = 18;     // from the picture above to the prompt
constexpr double kPromptHeight = 15;
constexpr double kPadGap = 20;        // from the prompt to the pad

// W × n / 375 and H × n / 568 of the main screen.
double widthScaled(double n);
double heightScaled(double n);

using ui::constraints::equal;
using ui::constraints::fixed;

// The prompt: centred, system 15 pt, grey, clear background.
std::shared_ptr<ui::Label> makePromptLabel(const std::string& text);
// Adds the prompt across `root` under `above` and the square pad
// (W × 280 / 375) centred under the prompt.
void placePromptAndPad(const ui::ViewPtr& root, const ui::ViewPtr& above, const ui::ViewPtr& label,
                       const ui::ViewPtr& pad);
void setPrompt(ui::Label& label, const std::string& text, bool error);

} // namespace gesture_layout
