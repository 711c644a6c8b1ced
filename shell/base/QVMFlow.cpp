/*
 * Forwards a message or a dismissal to the flow's navigation controller while it still exists, and
 * does nothing once it is gone.
 */
#include "shell/base/QVMFlow.h"

#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"
#include "shell/base/QVMBaseViewController.h"

void QVMFlow::showHudWithText(const std::string& text) const {
    if (auto nav = nav_.lock()) ui::ProgressHUD::showText(nav->view(), text, QVMBaseViewController::kHudDuration);
}

void QVMFlow::dismiss(bool animated) const {
    if (auto nav = nav_.lock()) nav->dismissViewControllerAnimated(animated);
}
