#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Types.h"

namespace ui {
class Button;
class TextField;
class View;
} // namespace ui

// Pieces the account screens' interface files share.
namespace account {

// The red, rounded main button under a form ("下一步", "确定").
std::shared_ptr<ui::Button> actionButton(const ui::Rect& frame, const std::string& title);

// Shows the views exactly while the field holds text (clear and eye buttons),
// on every change the user makes; keep the token as long as the screen.
[[nodiscard]] fnd::ObserverToken showWhileFilled(const std::shared_ptr<ui::TextField>& field,
                                                 std::vector<std::weak_ptr<ui::View>> views);

// The eye button of a password field: one more tap on `count`; an odd count
// shows the text ("eye-open"), an even one hides it ("eye-close"). The text
// is taken out and put back so that it redraws in the new mode.
void toggleSecureEntry(ui::TextField& field, ui::Button& eye, long long& count);

} // namespace account
