#pragma once

#include <memory>
#include <string>

#include "platform/ui/View.h"

namespace ui {

enum class WaitingHUDStyle { Light = 0, Dark = 1, Custom = 2 };
// None lets touches through; every other mask blocks them (Black and Custom dim the screen).
enum class WaitingHUDMaskType { None = 1, Clear = 2, Black = 3, Gradient = 4, Custom = 5 };
enum class WaitingHUDAnimationType { Flat = 0, Native = 1 };

// The one waiting indicator of the process: a spinner with an optional
// status text over the key window, behind a mask that blocks touches
// (unless the mask type is None). Whoever shows it, anyone may dismiss it.
class WaitingHUD {
public:
    static constexpr double kFadeDuration = 0.15;

    static void setDefaultStyle(WaitingHUDStyle style);
    static void setDefaultMaskType(WaitingHUDMaskType mask);
    static void setDefaultAnimationType(WaitingHUDAnimationType type);
    static WaitingHUDStyle defaultStyle();
    static WaitingHUDMaskType defaultMaskType();
    static WaitingHUDAnimationType defaultAnimationType();

    static void show();
    static void showWithStatus(const std::string& status);
    static void dismiss();

    static bool isVisible();
    static std::string status();
    // The overlay while it is on screen (fading included), else null.
    static ViewPtr overlay();
};

} // namespace ui
