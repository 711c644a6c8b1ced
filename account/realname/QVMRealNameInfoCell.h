#pragma once

#include <memory>

#include "shell/base/KKTableViewBaseCell.h"

namespace net {
class HTTPTask;
}
namespace ui {
class ImageView;
}

// The round head picture of the read-only real-name page.
class QVMRealNameInfoCell : public KKTableViewBaseCell {
    QVM_CELL_CLASS(QVMRealNameInfoCell, KKTableViewBaseCell)

public:
    static constexpr double kCellHeight = 120;
    static constexpr const char* kPlaceholderImage = "head";

    ~QVMRealNameInfoCell() override;

    static double cellHeight() { return kCellHeight; }
    double instanceCellHeight() const override { return kCellHeight; }

    void loadInterface();
    void awakeFromNib() override;

    const std::shared_ptr<ui::ImageView>& realNameImageView() const { return realNameImageView_; }

    // On the read-only page: the overview's head picture ("#" is none).
    void updateCellWithSource(const std::shared_ptr<BaseModel>& model) override;

private:
    std::shared_ptr<ui::ImageView> realNameImageView_;
    std::shared_ptr<net::HTTPTask> task_;
};
