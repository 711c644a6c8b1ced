#pragma once

#include <any>
#include <functional>
#include <memory>

#include "shell/base/KKTableViewBaseCell.h"

namespace ui {
class Button;
}

// The full-width action button under a form. Its title and colour follow the
// screen class of its row; other screens keep the interface file's look.
class QVMButtonCell : public KKTableViewBaseCell {
    QVM_CELL_CLASS(QVMButtonCell, KKTableViewBaseCell)

public:
    static constexpr double kCellHeight = 80;
    static constexpr double kParentPhoneCellHeight = 160;

    static double cellHeight() { return kCellHeight; }
    static double parentPhoneCellHeight() { return kParentPhoneCellHeight; }
    double instanceCellHeight() const override { return kCellHeight; }

    void loadInterface();
    void awakeFromNib() override;

    const std::shared_ptr<ui::Button>& authenButton() const { return authenButton_; }
    // For screens that build their table without the framework.
    std::function<void()> buttonClickBlock;

    // The row never shows the touch tint.
    void setHighlighted(bool, bool) override {}
    using KKTableViewBaseCell::setHighlighted;
    void updateCellWithSource(const std::shared_ptr<BaseModel>& model) override;
    // The add-card form's title; the argument is not read.
    void configWith(const std::any& value = {});
    // The framework's detail callback first, then buttonClickBlock.
    void authenClick();

private:
    std::shared_ptr<ui::Button> authenButton_;
};
