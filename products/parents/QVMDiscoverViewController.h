#pragma once

#include <memory>

#include "shell/base/KKTableViewController.h"

class QVMDiscoverHandler;

// "特色理财": the entry to opening an account for a parent, one button row
// whose tap pushes a fresh first step. It shows no back button, also when
// pushed. No screen opens it.
class QVMDiscoverViewController : public KKTableViewController {
    FND_CLASS(QVMDiscoverViewController, KKTableViewController)

public:
    static constexpr const char* kTitle = "特色理财";

    QVMDiscoverViewController() = default;

    std::shared_ptr<QVMDiscoverHandler> handler;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    // The button's action: the first step, pushed with the bottom bar hidden.
    void openAccountForParent();
};
