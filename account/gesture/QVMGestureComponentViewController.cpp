#include "account/gesture/QVMGestureComponentViewController.h"

#include "Tool/Category/NSDate/NSDate+Extension.h"
#include "Tool/Category/UIColor/UIColor+ColorExtension.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"

FND_REGISTER_CLASS(QVMGestureComponentViewController);

namespace {
constexpr uint32_t kSkipColor = 0x1889CD;
} // namespace

std::shared_ptr<QVMGestureComponentViewController> QVMGestureComponentViewController::initWithType(long type) {
    auto screen = std::make_shared<QVMGestureComponentViewController>();
    screen->gestureType_ = type;
    return screen;
}

void QVMGestureComponentViewController::viewDidLoad() {
    QVMBaseViewController::viewDidLoad();
    switch (gestureType_) {
    case QVMGestureTypeSet: setTitle("设置手势密码"); break;
    case QVMGestureTypeModify: setTitle("修改手势密码"); break;
    case QVMGestureTypeClose: setTitle("关闭手势密码"); break;
    default: break;
    }
    const double width = gfx::Screen::main()->size().width;
    skipButton_ = ui::Button::create(ui::Rect(width - 80, 30, 60, 30));
    skipButton_->setTitle("跳过", ui::ControlStateNormal);
    skipButton_->setTitleColor(ext::colorWithHEX(kSkipColor), ui::ControlStateNormal);
    skipButton_->titleLabel()->setFont(gfx::Font::systemFont(16));
    std::weak_ptr<QVMGestureComponentViewController> weak =
        std::static_pointer_cast<QVMGestureComponentViewController>(self());
    skipButton_->addTarget(self(), "skipClick", ui::ControlEventTouchUpInside, [weak] {
        if (auto screen = weak.lock()) screen->skipClick();
    });
    view()->addSubview(skipButton_);
}

void QVMGestureComponentViewController::viewWillAppear(bool animated) {
    QVMBaseViewController::viewWillAppear(animated);
    // The set-up after login shows no bar.
    if (gestureType_ == QVMGestureTypeLoginSetup)
        if (auto nav = navigationController()) nav->setNavigationBarHidden(true, false);
}

void QVMGestureComponentViewController::skipClick() {
    auto defaults = fnd::UserDefaults::standardUserDefaults();
    defaults->setString(ext::timeStamp(ext::now()), kGestureIntervalKey);
    defaults->synchronize();
    fnd::NotificationCenter::defaultCenter()->post(kLoginSuccessNotification);
}
