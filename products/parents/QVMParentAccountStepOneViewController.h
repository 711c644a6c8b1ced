#pragma once

#include <memory>

#include "shell/base/KKTableViewController.h"

class QVMParentOpenAccountHandler;

// Step one of opening an account for a parent: the parent's name, ID number
// and a trade password for the parent. Checked on the device only; nothing
// typed is kept or handed on.
class QVMParentAccountStepOneViewController : public KKTableViewController {
    FND_CLASS(QVMParentAccountStepOneViewController, KKTableViewController)

public:
    // Rows of the form.
    static constexpr int kNameRow = 1;
    static constexpr int kIdNumberRow = 2;
    // Where the table scrolls when a field starts editing.
    static constexpr double kNameOffset = 80;
    static constexpr double kIdNumberOffset = 140;
    static constexpr double kPasswordOffset = 160;
    static constexpr size_t kMinPasswordLength = 6;

    QVMParentAccountStepOneViewController() = default;

    std::shared_ptr<QVMParentOpenAccountHandler> handler;

    void viewDidLoad() override;
    void registerCell();
    void cellAction();
    // The three checks, then step two.
    void nextStep();
    void animationWithScollHeight(double height);
    void closeResignerKeyBoard();
    void willDisplayCell(ui::TableView&, ui::TableViewCell& cell, const ui::IndexPath& indexPath) override;
};
