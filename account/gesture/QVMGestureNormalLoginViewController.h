#pragma once

#include <memory>
#include <string>

#include "account/gesture/HVWLockView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "shell/base/QVMBaseViewController.h"

namespace net {
class HTTPTask;
}

// The gesture unlock screen, presented without a navigation controller. It
// only checks the pattern; its presenter's callbacks decide what follows.
class QVMGestureNormalLoginViewController : public QVMBaseViewController, public HVWLockViewDelegate {
    FND_CLASS(QVMGestureNormalLoginViewController, QVMBaseViewController)

public:
    static constexpr int kForgetPasswordTag = 10;
    static constexpr int kOtherAccountTag = 11;
    static constexpr const char* kHeadPlaceholder = "head";

    QVMGestureNormalLoginViewController() = default;
    ~QVMGestureNormalLoginViewController() override;

    // Tries left (shared with the modify and close screens).
    long inputCount = 0;
    // Made on first use.
    std::shared_ptr<ui::ImageView> headImageView();
    std::shared_ptr<ui::Label> textLabel();
    std::shared_ptr<HVWLockView> drawView();
    std::shared_ptr<ui::Button> forgetPasswordButton();
    std::shared_ptr<ui::Button> otherAccountLogin();

    // Run by the "forgot pattern" and "other account" buttons.
    Block gestureClickBlock;
    // Run after a correct pattern, once the screen is gone.
    Block correctGestureBlock;

    void viewDidLoad() override;
    void didFinishedWithPath(HVWLockView& pad, const std::string& path) override;
    // "忘记手势密码" also removes this user's pattern, since its presenter
    // logs the user out; both then run gestureClickBlock.
    void buttonClick(const std::shared_ptr<ui::Button>& button);
    // Dismisses the screen, then runs correctGestureBlock.
    void correctAction();
    void showErrorLabelString(const std::string& text);
    void showRightLabelString(const std::string& text);

private:
    std::shared_ptr<ui::Button> makeButton(const std::string& title, int tag);
    void loadHeadPicture();

    std::shared_ptr<ui::ImageView> headImageView_;
    std::shared_ptr<ui::Label> textLabel_;
    std::shared_ptr<HVWLockView> drawView_;
    std::shared_ptr<ui::Button> forgetPasswordButton_;
    std::shared_ptr<ui::Button> otherAccountLogin_;
    std::shared_ptr<net::HTTPTask> headTask_;
};
