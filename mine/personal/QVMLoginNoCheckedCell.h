#pragma once

#include <memory>

#include "shell/base/KKTableViewBaseCell.h"
#include "shell/widgets/QVMRemoteImage.h"

namespace ui {
class ImageView;
class Label;
} // namespace ui

// The personal page's head row (loaded from its interface file) for a user
// not yet certified: the round head picture, the masked phone (the login
// name without a phone) and a badge saying real-name authentication is not
// done (model: HeadBaseModel).
class QVMLoginNoCheckedCell : public KKTableViewBaseCell {
    QVM_CELL_CLASS(QVMLoginNoCheckedCell, KKTableViewBaseCell)

public:
    static constexpr double kCellHeight = 80;
    static constexpr const char* kPlaceholderImage = "head";
    static constexpr const char* kBadgeText = "未实名";

    static double cellHeight() { return kCellHeight; }
    double instanceCellHeight() const override { return kCellHeight; }

    void loadInterface();
    void awakeFromNib() override;
    void layoutSubviews() override;

    const std::shared_ptr<ui::ImageView>& head() const { return head_; }
    const std::shared_ptr<ui::Label>& nameLabel() const { return nameLabel_; }
    const std::shared_ptr<ui::Label>& noCheckedLabel() const { return noCheckedLabel_; }

    void updateCellWithSource(const std::shared_ptr<BaseModel>& model) override;

private:
    std::shared_ptr<ui::ImageView> head_;
    std::shared_ptr<ui::Label> nameLabel_, noCheckedLabel_;
    QVMRemoteImage remote_;
};
