#pragma once

#include <memory>
#include <string>

#include "shell/base/KKTableViewBaseCell.h"
#include "shell/widgets/QVMRemoteImage.h"

class QVMMyInfoModel;
namespace ui {
class ImageView;
class Label;
} // namespace ui

// The personal page's head row (loaded from its interface file) for a
// certified user or one without an overview yet: the round head picture and
// the masked name (model: HeadBaseModel).
class QVMLoginHeadCell : public KKTableViewBaseCell {
    QVM_CELL_CLASS(QVMLoginHeadCell, KKTableViewBaseCell)

public:
    static constexpr double kCellHeight = 80;
    static constexpr const char* kPlaceholderImage = "head";

    static double cellHeight() { return kCellHeight; }
    double instanceCellHeight() const override { return kCellHeight; }

    void loadInterface();
    void awakeFromNib() override;

    const std::shared_ptr<ui::ImageView>& headImageView() const { return headImageView_; }
    const std::shared_ptr<ui::Label>& headNameLabel() const { return headNameLabel_; }

    // With an overview: its picture (none, or an address with "#", keeps the
    // shown one) and, when it says whether the user is certified, the masked
    // real name or else the masked phone (the login name without a phone).
    // Without one: the model's title and the placeholder.
    void updateCellWithSource(const std::shared_ptr<BaseModel>& model) override;

    // The overview's phone masked, or the login name when it has none.
    static std::string phoneName(const QVMMyInfoModel& info);

private:
    std::shared_ptr<ui::ImageView> headImageView_;
    std::shared_ptr<ui::Label> headNameLabel_;
    QVMRemoteImage remote_;
};
