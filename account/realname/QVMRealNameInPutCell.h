#pragma once

#include <functional>
#include <memory>

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/TextField.h"
#include "shell/base/KKTableViewBaseCell.h"

class InputDetailModel;
namespace ui {
class Button;
class Label;
} // namespace ui

// A label, a text input and its clear button. Label and placeholder follow
// the row and the row's screen class. The cell is its input's delegate.
class QVMRealNameInPutCell : public KKTableViewBaseCell, public ui::TextFieldDelegate {
    QVM_CELL_CLASS(QVMRealNameInPutCell, KKTableViewBaseCell)

public:
    static constexpr double kCellHeight = 60;
    // From this many characters (UTF-16 units) on, every change reports false.
    static constexpr size_t kLongInput = 15;

    static double cellHeight() { return kCellHeight; }
    double instanceCellHeight() const override { return kCellHeight; }

    void loadInterface();
    void awakeFromNib() override;

    const std::shared_ptr<ui::Label>& leftLabel() const { return leftLabel_; }
    const std::shared_ptr<ui::TextField>& inputTextField() const { return inputTextField_; }
    const std::shared_ptr<ui::Button>& closeButton() const { return closeButton_; }
    // true when editing begins, false on a change that leaves a long input.
    std::function<void(bool)> fieldBeginResignerBlock;

    void updateCellWithSource(const std::shared_ptr<BaseModel>& model) override;
    // Label text from iconName, placeholder from inputContent.
    void configWithModel(const InputDetailModel& model);
    void resignKeyBoard();
    void cleanInput();
    void changeText();

    void textFieldDidBeginEditing(ui::TextField&) override;

private:
    void report(bool beginning);

    std::shared_ptr<ui::Label> leftLabel_;
    std::shared_ptr<ui::TextField> inputTextField_;
    std::shared_ptr<ui::Button> closeButton_;
    fnd::ObserverToken textObserver_;
};
