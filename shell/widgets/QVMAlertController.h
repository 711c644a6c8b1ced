#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/AlertController.h"

// Makes ready alerts and action sheets whose buttons call back with a fixed
// word or a button index; the caller presents them.
class QVMAlertController {
public:
    static constexpr const char* kCancelWord = "cancel";

    using Click = std::function<void()>;
    using WordClick = std::function<void(const std::string&)>;
    using IndexClick = std::function<void(long)>;

    // One default-style button.
    static std::shared_ptr<ui::AlertController> alertWithTitle(const std::string& title, const std::string& message,
                                                               const std::string& buttonTitle, Click click);
    // First an ordinary button that passes "cancel", then one button per
    // title passing its position in `titles`.
    static std::shared_ptr<ui::AlertController> alertWithTitle(const std::string& title, const std::string& message,
                                                               const std::string& cancelTitle, WordClick click,
                                                               const std::vector<std::string>& titles,
                                                               IndexClick indexClick);
    // The same as an action sheet, with the first button in the cancel style.
    static std::shared_ptr<ui::AlertController> sheetWithTitle(const std::string& title, const std::string& message,
                                                               const std::string& cancelTitle, WordClick click,
                                                               const std::vector<std::string>& titles,
                                                               IndexClick indexClick);
};
