#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "shell/advert/QVMVerticalBanner.h"
#include "shell/base/KKTableViewBaseCell.h"

class QVMNoticeModel;

// The notice row: a vertical ticker of the carousel notices' titles (a
// notice without a title is left out). Selecting a title reports the
// position of its notice in the row's notice list.
class QVMHomeNoticeCell : public KKTableViewBaseCell,
                          public QVMVerticalBannerDataSource,
                          public QVMVerticalBannerDelegate {
    QVM_CELL_CLASS(QVMHomeNoticeCell, KKTableViewBaseCell)

public:
    static constexpr double kCellHeight = 45;
    static constexpr uint32_t kTitleColor = 0x404D5B;
    static constexpr double kTitleSize = 14;

    static double cellHeight() { return kCellHeight; }
    double instanceCellHeight() const override { return kCellHeight; }

    void loadInterface();
    void awakeFromNib() override;

    // Outlet.
    std::shared_ptr<QVMVerticalBanner> verticalBanner;
    // Told the ticker position of a selected title; set by no screen.
    std::function<void(long index)> didSelectBlock;
    // The titles shown.
    std::vector<std::string> adsArray;

    // The row's QVMHomeModel.
    void updateCellWithSource(const std::shared_ptr<BaseModel>& model) override;
    // Keeps the titled notices and reloads the ticker.
    void configWithModel(const std::vector<std::shared_ptr<QVMNoticeModel>>& notices);

    long numberOfItemsInBanner(QVMVerticalBanner& banner) override;
    ui::ViewPtr viewForItemAtIndex(QVMVerticalBanner& banner, long index) override;
    void didSelectIndex(QVMVerticalBanner& banner, long index) override;

private:
    // The notice position of each title.
    std::vector<long> positions_;
};
