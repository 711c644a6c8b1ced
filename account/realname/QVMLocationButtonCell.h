#pragma once

#include <functional>
#include <memory>

#include "platform/ui/LayoutConstraint.h"
#include "shell/base/KKTableViewBaseCell.h"

namespace ui {
class Button;
}

// One text button in a row: the real-name form's skip button.
class QVMLocationButtonCell : public KKTableViewBaseCell {
    QVM_CELL_CLASS(QVMLocationButtonCell, KKTableViewBaseCell)

public:
    static constexpr double kMargin = 20;
    static constexpr const char* kSkipTitle = "暂不实名";

    void loadInterface();
    void awakeFromNib() override;

    const std::shared_ptr<ui::Button>& btn() const { return btn_; }
    // The button's distance from the row's right edge.
    const ui::LayoutConstraintPtr& btnTrailingConstraint() const { return btnTrailingConstraint_; }
    std::function<void()> buttonClickBlock;

    void updateCellWithSource(const std::shared_ptr<BaseModel>& model) override;
    // true: the button moves to the left side; false: 20 points from the right edge.
    void showLeft(bool left);
    // "收不到验证码?" at the right.
    void config();
    // The framework's detail callback, then buttonClickBlock.
    void btnClick();

private:
    std::shared_ptr<ui::Button> btn_;
    ui::LayoutConstraintPtr btnTrailingConstraint_;
};
