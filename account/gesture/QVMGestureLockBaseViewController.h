#pragma once

#include <memory>
#include <string>

#include "account/gesture/HVWLockView.h"
#include "account/gesture/SmallHVWLockView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"
#include "shell/base/QVMBaseViewController.h"

// The common look of the set, modify and close screens: the thumbnail, the
// prompt and the pattern pad under it.
class QVMGestureLockBaseViewController : public QVMBaseViewController, public HVWLockViewDelegate {
    FND_CLASS(QVMGestureLockBaseViewController, QVMBaseViewController)

public:
    QVMGestureLockBaseViewController() = default;

    // Made on first use.
    std::shared_ptr<SmallHVWLockView> littlePasswordView();
    std::shared_ptr<ui::Label> textLabel();
    std::shared_ptr<HVWLockView> drawView();
    // The thumbnail's distance from the top of the view, set at load.
    ui::LayoutConstraintPtr littleTopConstraint;

    void viewDidLoad() override;

    // The prompt in red, or in grey.
    void showErrorLabelString(const std::string& text);
    void showRightLabelString(const std::string& text);
    // Echoes a path ("0125") on the thumbnail.
    void setTrackArray(const std::string& path);

protected:
    // The screen (pad and buttons) takes no touches on its way out, so
    // nothing leaves it a second time.
    void stopTouches();

private:
    std::shared_ptr<SmallHVWLockView> littlePasswordView_;
    std::shared_ptr<ui::Label> textLabel_;
    std::shared_ptr<HVWLockView> drawView_;
};
