#pragma once

#include <memory>

#include "shell/base/KKTableViewBaseCell.h"

namespace ui {
class Label;
}

// The head of the bank choice: the card holder's name and a hint.
class QVMCardHolderInfoCell : public KKTableViewBaseCell {
    QVM_CELL_CLASS(QVMCardHolderInfoCell, KKTableViewBaseCell)

public:
    static constexpr double kCellHeight = 64;
    static constexpr const char* kFileTitle = "持卡人";

    static double cellHeight() { return kCellHeight; }
    double instanceCellHeight() const override { return kCellHeight; }

    void loadInterface();
    void awakeFromNib() override;

    const std::shared_ptr<ui::Label>& cardtitle() const { return cardtitle_; }
    const std::shared_ptr<ui::Label>& cardContent() const { return cardContent_; }
    const ui::ViewPtr& backView() const { return backView_; }

    void updateCellWithSource(const std::shared_ptr<BaseModel>& model) override;
    // "持卡人：" and the real name of a logged-in user; else the file's title.
    void config();

private:
    std::shared_ptr<ui::Label> cardtitle_, cardContent_;
    ui::ViewPtr backView_;
};
