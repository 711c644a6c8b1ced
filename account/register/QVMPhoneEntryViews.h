#pragma once

#include <memory>
#include <string>

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/View.h"

namespace ui {
class Button;
class Label;
class TextField;
} // namespace ui

// The views the two step-1 screens share in their interface files: an
// optional description, a phone row with its clear button, and "下一步".
struct QVMPhoneEntryViews {
    ui::ViewPtr root;
    std::shared_ptr<ui::Label> descLabel;  // only when asked for
    std::shared_ptr<ui::TextField> phoneField;
    std::shared_ptr<ui::Button> closeButton;
    std::shared_ptr<ui::Button> nextButton;

    static QVMPhoneEntryViews build(bool withDescription);
    // A link-style button under "下一步".
    std::shared_ptr<ui::Button> addLinkButton(const std::string& title) const;
    // Shows the clear button exactly while the field holds text.
    [[nodiscard]] fnd::ObserverToken watchClearButton() const;
};
