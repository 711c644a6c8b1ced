#pragma once

#include <memory>

#include "shell/base/KKTableViewController.h"

class QVMParentOpenAccountHandler;

// Step two of opening an account for a parent: the bank (its row opens the
// bank choice), the card number, the region and the phone number kept at the
// bank. It goes on with whatever was typed; nothing is kept or handed on.
class QVMParentAccountStepTwoViewController : public KKTableViewController {
    FND_CLASS(QVMParentAccountStepTwoViewController, KKTableViewController)

public:
    static constexpr int kBankRow = 1;
    static constexpr int kCardNumberRow = 2;
    static constexpr int kPhoneRow = 4;
    static constexpr double kCardNumberOffset = 60;
    static constexpr double kPhoneOffset = 160;

    QVMParentAccountStepTwoViewController() = default;

    std::shared_ptr<QVMParentOpenAccountHandler> handler;

    void viewDidLoad() override;
    void registerCell();
    void cellAction();
    void animationWithScollHeight(double height);
    void closeResignerKeyBoard();
    void willDisplayCell(ui::TableView&, ui::TableViewCell& cell, const ui::IndexPath& indexPath) override;
};
