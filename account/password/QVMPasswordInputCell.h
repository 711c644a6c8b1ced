#pragma once

#include <memory>

#include "platform/foundation/NotificationCenter.h"
#include "shell/base/KKTableViewBaseCell.h"

namespace ui {
class Button;
class Label;
class TextField;
} // namespace ui

// A password row: label, secure input, a clear button while it holds text and
// an eye that shows or hides the text. Label and placeholder follow the row
// and the row's screen class.
class QVMPasswordInputCell : public KKTableViewBaseCell {
    QVM_CELL_CLASS(QVMPasswordInputCell, KKTableViewBaseCell)

public:
    static constexpr double kCellHeight = 50;

    static double cellHeight() { return kCellHeight; }
    double instanceCellHeight() const override { return kCellHeight; }

    void loadInterface();
    void awakeFromNib() override;

    const std::shared_ptr<ui::Label>& leftLabel() const { return leftLabel_; }
    const std::shared_ptr<ui::TextField>& inputTextField() const { return inputTextField_; }
    const std::shared_ptr<ui::Button>& closeButton() const { return closeButton_; }
    const std::shared_ptr<ui::Button>& secureButton() const { return secureButton_; }

    void updateCellWithSource(const std::shared_ptr<BaseModel>& model) override;
    // Empties the input and hides itself.
    void closeClick();
    // Secure becomes plain ("eye-open") and plain secure ("eye-close").
    void secureClick();

private:
    std::shared_ptr<ui::Label> leftLabel_;
    std::shared_ptr<ui::TextField> inputTextField_;
    std::shared_ptr<ui::Button> closeButton_, secureButton_;
    fnd::ObserverToken textObserver_;
};
