/*
 * Builds the common gesture screen: a thumbnail pinned near the top, with the prompt and the
 * pattern pad placed under it. Each getter makes its part lazily, so viewDidLoad and subclasses
 * share the same instances. The pad reports each finished path to this screen as its delegate.
 */
#include "account/gesture/QVMGestureLockBaseViewController.h"

#include "account/gesture/QVMGestureLayout.h"

FND_REGISTER_CLASS(QVMGestureLockBaseViewController);

using namespace gesture_layout;
using A = ui::LayoutAttribute;

std::shared_ptr<SmallHVWLockView> QVMGestureLockBaseViewController::littlePasswordView() {
    if (!littlePasswordView_) littlePasswordView_ = SmallHVWLockView::create();
    return littlePasswordView_;
}

std::shared_ptr<ui::Label> QVMGestureLockBaseViewController::textLabel() {
    if (!textLabel_) textLabel_ = makePromptLabel("绘制手势密码");
    return textLabel_;
}

std::shared_ptr<HVWLockView> QVMGestureLockBaseViewController::drawView() {
    if (!drawView_) {
        drawView_ = HVWLockView::create();
        // The pad holds this screen only through a weak pointer, so the pad does not keep its own
        // screen alive.
        drawView_->delegate = std::dynamic_pointer_cast<QVMGestureLockBaseViewController>(self());
    }
    return drawView_;
}

void QVMGestureLockBaseViewController::viewDidLoad() {
    QVMBaseViewController::viewDidLoad();
    auto root = view();
    ui::ViewPtr thumbnail = littlePasswordView();
    thumbnail->setTranslatesAutoresizingMaskIntoConstraints(false);
    root->addSubview(thumbnail);
    const double side = widthScaled(60);
    // Kept so subclasses can move the thumbnail; for example, on a 667-high screen the gap is 60 ×
    // 667 / 568 ≈ 70.5.
    littleTopConstraint = equal(thumbnail, A::Top, root, A::Top, heightScaled(60));
    ui::LayoutConstraint::activateConstraints({
        littleTopConstraint,
        equal(thumbnail, A::CenterX, root, A::CenterX),
        fixed(thumbnail, A::Width, side),
        fixed(thumbnail, A::Height, side),
    });
    placePromptAndPad(root, thumbnail, textLabel(), drawView());
}

void QVMGestureLockBaseViewController::showErrorLabelString(const std::string& text) {
    setPrompt(*textLabel(), text, true);
}

void QVMGestureLockBaseViewController::showRightLabelString(const std::string& text) {
    setPrompt(*textLabel(), text, false);
}

void QVMGestureLockBaseViewController::setTrackArray(const std::string& path) {
    std::vector<int> track;
    // Each digit becomes its node number: "0125" gives {0, 1, 2, 5}.
    for (char c : path) track.push_back(c - '0');
    littlePasswordView()->setTrackArray(track);
}

// Turning off the root view blocks touches to every subview, the pad and buttons included.
void QVMGestureLockBaseViewController::stopTouches() { view()->setUserInteractionEnabled(false); }
