/*
 * Runs an SMS-code row whose resend button counts down once per second. sendingVerifyButtonState
 * sets the count to 60 and disables the grey button. Each timer tick, through timeAction, shows
 * the count and lowers it. A tick that finds zero turns the button back into an enabled red resend
 * button. A tap restarts the count and then hands the request to sendVerifyButtonBlock, and
 * layoutRow keeps the button against the right margin on each layout.
 */
#include "shell/widgets/QVMVerificationCell.h"

#include <algorithm>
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
    sendVerifyButton_ = ui::Button::create(ui::Rect(0, 13, kButtonWidth, 30));
    sendVerifyButton_->titleLabel()->setFont(gfx::Font::systemFont(13));
    sendVerifyButton_->setTitle("获取验证码", ui::ControlStateNormal);
    content->addSubview(sendVerifyButton_);
    layoutRow();
}

void QVMVerificationCell::layoutSubviews() {
    QVMBaseCell::layoutSubviews();
    layoutRow();
}

// The button keeps its margin from the right edge on every width; the field
// ends before it (on a 375-point row: field 15-215, button 235-360).
void QVMVerificationCell::layoutRow() {
    // Does nothing until loadInterface has created both views.
    if (!verifyField_ || !sendVerifyButton_) return;
    const double width = contentView()->bounds().width();
    const double buttonX = width - kMargin - kButtonWidth;
    sendVerifyButton_->setFrame(ui::Rect(buttonX, 13, kButtonWidth, 30));
    // A narrower row shrinks the field: at 320 points the button starts at 180 and the field is
    // 145 wide. At 175 points or less the field width clamps to 0.
    verifyField_->setFrame(ui::Rect(kMargin, 13, std::clamp(buttonX - 20 - kMargin, 0.0, 200.0), 30));
}

void QVMVerificationCell::awakeFromNib() {
    QVMBaseCell::awakeFromNib();
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    // The count is set to 60 before the first tick, so that tick shows 60 and leaves 59. The
    // button turns idle when a later tick finds the count at 0, sixty seconds on.
    sendingVerifyButtonState();
    // A fresh row assumes a code has just been sent.
    timer()->fire();
    std::weak_ptr<QVMVerificationCell> weak = std::static_pointer_cast<QVMVerificationCell>(self());
    sendVerifyButton_->addTarget(self(), "sendVerifyButtonClick", ui::ControlEventTouchUpInside, [weak] {
        if (auto cell = weak.lock()) cell->sendVerifyButtonClick();
    });
}

// Made once and kept: later calls return the same timer, which a restart moves rather than
// replaces.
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
    // Moves the next tick to now instead of waiting out the current second; the state below
    // restarts the count at 60.
    timer()->setFireDate(fnd::Clock::shared().now());
    sendingVerifyButtonState();
    if (sendVerifyButtonBlock) {
        // Runs a copy, so the block stays alive even if running it replaces sendVerifyButtonBlock.
        auto block = sendVerifyButtonBlock;
        block();
    }
}

void QVMVerificationCell::applyLook(const std::string& title, uint32_t hex, bool enabled) {
    if (!sendVerifyButton_) return;
    sendVerifyButton_->setTitle(title, ui::ControlStateNormal);
    sendVerifyButton_->setTitleColor(ext::colorWithHEX(hex), ui::ControlStateNormal);
    // The border takes the title colour: grey while counting, red when idle.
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
    // Once the count is below 1 the countdown is over. The repeating timer keeps calling here, and
    // each such tick only reapplies the idle look.
    if (remainderTime_ < 1) {
        resetVerifyButtonState();
        return;
    }
    if (sendVerifyButton_) sendVerifyButton_->setTitle(countingTitle(remainderTime_), ui::ControlStateNormal);
    --remainderTime_;
}
