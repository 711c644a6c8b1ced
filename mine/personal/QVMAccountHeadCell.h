#pragma once

#include <memory>
#include <optional>
#include <string>

#include "shell/base/QVMBaseCell.h"
#include "shell/widgets/QVMRemoteImage.h"

namespace ui {
class ImageView;
class Label;
} // namespace ui

// The account details' avatar row (loaded from its interface file): a
// caption and the round head picture on the right.
class QVMAccountHeadCell : public QVMBaseCell {
    QVM_CELL_CLASS(QVMAccountHeadCell, QVMBaseCell)

public:
    static constexpr double kCellHeight = 82;
    static constexpr const char* kPlaceholderImage = "head";
    static constexpr const char* kCaption = "头像";

    static double cellHeight() { return kCellHeight; }
    double instanceCellHeight() const override;

    void loadInterface();
    void awakeFromNib() override;

    const std::shared_ptr<ui::ImageView>& HeadImageView() const { return headImageView_; }

    // The picture at the address over the placeholder; none keeps what it shows.
    void loadHeadPic(const std::optional<std::string>& headPic);
    // A picture of the device's own, at once.
    void showPicture(const gfx::ImagePtr& picture);

private:
    std::shared_ptr<ui::ImageView> headImageView_;
    std::shared_ptr<ui::Label> captionLabel_;
    QVMRemoteImage remote_;
};
