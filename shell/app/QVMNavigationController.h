#pragma once

#include <memory>

#include "platform/ui/NavigationController.h"

// Every navigation stack of the client: an opaque dark bar with white items.
class QVMNavigationController : public ui::NavigationController {
    FND_CLASS(QVMNavigationController, ui::NavigationController)

public:
    static std::shared_ptr<QVMNavigationController> create(const ui::ViewControllerPtr& root = nullptr);
    QVMNavigationController() = default;

    void viewDidLoad() override;
};
