#include "products/robo/QVMRoboAdvisorViewController.h"

#include "core/services/QVMRoboAdvisorHandler.h"

FND_REGISTER_CLASS(QVMRoboAdvisorViewController);

void QVMRoboAdvisorViewController::viewDidLoad() {
    QVMBaseViewController::viewDidLoad();
    setTitle("智能");
    // A tab root has nothing to go back to.
    hideLeftItemButton();
}

void QVMRoboAdvisorViewController::viewWillAppear(bool animated) {
    QVMBaseViewController::viewWillAppear(animated);
    QVMRoboAdvisorHandler::shareInstance()->getRoboAdvisorSwicth([] {});
}
