#pragma once

#include <memory>
#include <vector>

#include "shell/base/QVMBaseViewController.h"

namespace ui {
class Button;
class NavigationController;
} // namespace ui

// "添加银行卡": the card could not be bound. Back to the card list, or a call
// to the service hotline.
class QVMAddBankCardFailViewController : public QVMBaseViewController {
    FND_CLASS(QVMAddBankCardFailViewController, QVMBaseViewController)

public:
    static constexpr const char* kTitle = "添加银行卡";
    static constexpr const char* kInterfaceFile = "QVMAddBankCardFailViewController";

    QVMAddBankCardFailViewController() = default;

    const std::shared_ptr<ui::Button>& finishedButton() const { return finishedButton_; }
    const std::shared_ptr<ui::Button>& callButton() const { return callButton_; }

    void loadView() override;
    void viewDidLoad() override;
    std::vector<ui::ViewPtr> buildInterface();

    // Pops to the top-most card list on the stack; none: nothing.
    void finishButtonClick();
    // Offers to call the hotline.
    void callPhoneClick();

    // Pops the stack, animated, to its top-most card list; false when there is none.
    static bool popToCardList(const std::shared_ptr<ui::NavigationController>& nav);

private:
    std::shared_ptr<ui::Button> finishedButton_, callButton_;
};
