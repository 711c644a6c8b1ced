#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/ViewController.h"

namespace ui {

class Button;
class TextField;

enum class AlertControllerStyle { ActionSheet = 0, Alert = 1 };
enum class AlertActionStyle { Default = 0, Cancel = 1, Destructive = 2 };

class AlertAction {
public:
    using Handler = std::function<void(AlertAction&)>;
    static std::shared_ptr<AlertAction> create(const std::string& title, AlertActionStyle style, Handler handler = {});

    const std::string& title() const { return title_; }
    AlertActionStyle style() const { return style_; }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool on) { enabled_ = on; }
    const Handler& handler() const { return handler_; }

private:
    std::string title_;
    AlertActionStyle style_ = AlertActionStyle::Default;
    bool enabled_ = true;
    Handler handler_;
};

// An alert or action sheet. It is presented over the screen (the presenter
// stays visible and hears no disappearance). A tap on an action's button
// dismisses the alert, then runs the action's handler.
class AlertController : public ViewController {
    FND_CLASS_NAMED("UIAlertController", AlertController, ViewController)

public:
    static std::shared_ptr<AlertController> create(const std::string& title, const std::string& message,
                                                   AlertControllerStyle style);
    AlertController();

    const std::string& message() const { return message_; }
    void setMessage(const std::string& m) { message_ = m; }
    AlertControllerStyle preferredStyle() const { return style_; }

    void addAction(const std::shared_ptr<AlertAction>& action);
    const std::vector<std::shared_ptr<AlertAction>>& actions() const { return actions_; }
    // Alerts only.
    void addTextFieldWithConfigurationHandler(std::function<void(TextField&)> configure = {});
    const std::vector<std::shared_ptr<TextField>>& textFields() const { return fields_; }

    // The buttons in the order they are shown (a cancel action goes first in
    // a two-button alert, last otherwise).
    std::vector<std::shared_ptr<AlertAction>> displayedActions() const;
    const std::vector<std::shared_ptr<Button>>& actionButtons() { loadViewIfNeeded(); return buttons_; }
    // Taps the button of the first action with that title; false when none.
    bool tapActionWithTitle(const std::string& title);
    void runAction(const std::shared_ptr<AlertAction>& action);

    void loadView() override;

private:
    std::string message_;
    AlertControllerStyle style_ = AlertControllerStyle::Alert;
    std::vector<std::shared_ptr<AlertAction>> actions_;
    std::vector<std::shared_ptr<TextField>> fields_;
    std::vector<std::shared_ptr<Button>> buttons_;
    bool acted_ = false;
};

} // namespace ui
