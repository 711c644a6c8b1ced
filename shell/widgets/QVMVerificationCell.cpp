#include "shell/widgets/QVMVerificationCell.h"

#include <string>

#include "Tool/Category/UIColor/UIColor+ColorExtension.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Button.h"
#include "platform/ui/TextField.h"
#include "shell/widgets/QVMCellInterface.h"

namespace {
constexpr uint32_t kCountingColor = 0xA5A5A5;
constexpr uint32_t kIdleColor = 0xF56B67;
constexpr const char* kIdleTitle = "重新获取";

std::string countingTitle(long seconds) { return std::to_string(seconds) + "秒后重新获取"; }
} // namespace

QVM_REGISTER_CELL_FILE(QVMVerificationCell);

QVMVerificationCell::~QVMVerificationCell() {
    if (timer_) timer_->invalidate();
}

void QVMVerificationCell::loadInterface() {
    const auto& content = contentView();
    verifyField_ = ui::TextField::create(ui::Rect(15, 13, 200, 30));
    verifyField_->setPlaceholder("请输入验证码");
    verifyField_->setFont(gfx::Font::systemFont(15));
    verifyField_->setKeyboardType(ui::KeyboardType::NumberPad);
    content->addSubview(verifyField_);
    sendVerifyButton_ = ui::Button::create(ui::Rect(235, 13, 125, 30));
    sendVerifyButton_->titleLabel()->setFont(gfx::Font::systemFont(13));
    sendVerifyButton_->setTitle("获取验证码", ui::ControlStateNormal);
    content->addSubview(sendVerifyButton_);
}

void QVMVerificationCell::awakeFromNib() {
    QVMBaseCell::awakeFromNib();
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    sendingVerifyButtonState();
    // A fresh row assumes a code has just been sent.
    timer()->fire();
    std::weak_ptr<QVMVerificationCell> weak = std::static_pointer_cast<QVMVerificationCell>(self());
    sendVerifyButton_->addTarget(self(), "sendVerifyButtonClick", ui::ControlEventTouchUpInside, [weak] {
        if (auto cell = weak.lock()) cell->sendVerifyButtonClick();
    });
}

const std::shared_ptr<fnd::Timer>& QVMVerificationCell::timer() {
    if (!timer_) {
        // The timer holds the cell weakly and the cell ends it: a row that
        // goes away stops counting.
        std::weak_ptr<QVMVerificationCell> weak = std::static_pointer_cast<QVMVerificationCell>(self());
        timer_ = fnd::Timer::scheduled(kTickInterval, true, [weak](fnd::Timer& t) {
            if (auto cell = weak.lock()) cell->timeAction();
            else t.invalidate();
        });
    }
    return timer_;
}

void QVMVerificationCell::sendVerifyButtonClick() {
    timer()->setFireDate(fnd::Clock::shared().now());
    sendingVerifyButtonState();
    if (sendVerifyButtonBlock) {
        auto block = sendVerifyButtonBlock;
        block();
    }
}

void QVMVerificationCell::applyLook(const std::string& title, uint32_t hex, bool enabled) {
    if (!sendVerifyButton_) return;
    sendVerifyButton_->setTitle(title, ui::ControlStateNormal);
    sendVerifyButton_->setTitleColor(ext::colorWithHEX(hex), ui::ControlStateNormal);
    sendVerifyButton_->layer()->setBorderWidth(1);
    sendVerifyButton_->layer()->setBorderColor(ext::colorWithHEX(hex));
    sendVerifyButton_->layer()->setCornerRadius(5);
    sendVerifyButton_->setClipsToBounds(true);
    sendVerifyButton_->setEnabled(enabled);
}

void QVMVerificationCell::sendingVerifyButtonState() {
    remainderTime_ = kCountdown;
    applyLook(countingTitle(kCountdown), kCountingColor, false);
}

void QVMVerificationCell::resetVerifyButtonState() { applyLook(kIdleTitle, kIdleColor, true); }

void QVMVerificationCell::timeAction() {
    if (remainderTime_ < 1) {
        resetVerifyButtonState();
        return;
    }
    if (sendVerifyButton_) sendVerifyButton_->setTitle(countingTitle(remainderTime_), ui::ControlStateNormal);
    --remainderTime_;
}
