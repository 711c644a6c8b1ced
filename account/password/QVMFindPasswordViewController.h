#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "account/register/QVMPhoneEntryViews.h"
#include "account/register/QVMVerifyPurpose.h"
#include "platform/foundation/Error.h"
#include "shell/base/QVMBaseViewController.h"

// Step 1 of a forgotten login password: a registered mobile number leads on
// to the SMS step with this screen's purpose. Title and description follow
// the purpose, which the opener sets after creating the screen.
class QVMFindPasswordViewController : public QVMBaseViewController {
    FND_CLASS(QVMFindPasswordViewController, QVMBaseViewController)

public:
    static constexpr const char* kInterfaceFile = "QVMFindPasswordViewController";

    QVMFindPasswordViewController() = default;

    QVMVerifyPurpose fromVC = QVMVerifyPurposeFindLoginPassword;

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    void nextButton();
    void closeButtonClick();

    const std::shared_ptr<ui::TextField>& phoneField() const { return views_.phoneField; }
    const std::shared_ptr<ui::Label>& descLabel() const { return views_.descLabel; }
    const std::shared_ptr<ui::Button>& closeBtn() const { return views_.closeButton; }
    const std::shared_ptr<ui::Button>& nextButtonView() const { return views_.nextButton; }

    // The interface file's views, with this screen's outlets filled.
    std::vector<ui::ViewPtr> buildInterface();

private:
    std::shared_ptr<QVMFindPasswordViewController> strongSelf() {
        return std::static_pointer_cast<QVMFindPasswordViewController>(self());
    }
    void actionFromNib();
    void applyPurpose();
    void existReply(const std::string& phone, const std::optional<fnd::Error>& error);

    QVMPhoneEntryViews views_;
    fnd::ObserverToken textObserver_;
};
