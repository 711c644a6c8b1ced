#pragma once

#include <functional>
#include <memory>

#include "shell/base/QVMBaseCell.h"

namespace fnd {
class Timer;
}
namespace ui {
class Button;
class TextField;
} // namespace ui

// A form row with an SMS-code field and a resend button that counts down 60
// one-second ticks after each sending. The screen sends the code request when
// the cell calls sendVerifyButtonBlock. Ticks run in the run loop's default
// mode only, so they wait while the user drags. The timer ends with the cell.
class QVMVerificationCell : public QVMBaseCell {
    QVM_CELL_CLASS(QVMVerificationCell, QVMBaseCell)

public:
    static constexpr double kCellHeight = 56;
    static constexpr long kCountdown = 60;
    static constexpr double kTickInterval = 1.0;
    static constexpr double kMargin = 15;
    static constexpr double kButtonWidth = 125;

    QVMVerificationCell() = default;
    ~QVMVerificationCell() override;

    static double cellHeight() { return kCellHeight; }
    double instanceCellHeight() const override { return kCellHeight; }

    // The interface file: the field and the button.
    void loadInterface();
    void awakeFromNib() override;
    void layoutSubviews() override;

    const std::shared_ptr<ui::TextField>& verifyField() const { return verifyField_; }
    const std::shared_ptr<ui::Button>& sendVerifyButton() const { return sendVerifyButton_; }
    std::function<void()> sendVerifyButtonBlock;
    void setSendVerifyButtonBlock(std::function<void()> block) { sendVerifyButtonBlock = std::move(block); }
    long remainderTime() const { return remainderTime_; }

    // Restarts the count at 60 with a tick now, then runs the block.
    void sendVerifyButtonClick();
    // The same; the screen calls it each time it hands out the row.
    void config() { sendVerifyButtonClick(); }
    // Counting: disabled grey button. Idle: enabled red "重新获取".
    void sendingVerifyButtonState();
    void resetVerifyButtonState();
    // One tick of the countdown.
    void timeAction();
    // Made on first use: repeating, 1 s, default mode of the main run loop.
    const std::shared_ptr<fnd::Timer>& timer();

private:
    void applyLook(const std::string& title, uint32_t hex, bool enabled);
    void layoutRow();

    std::shared_ptr<ui::TextField> verifyField_;
    std::shared_ptr<ui::Button> sendVerifyButton_;
    std::shared_ptr<fnd::Timer> timer_;
    long remainderTime_ = 0;
};
