#pragma once

#include <memory>
#include <vector>

#include "shell/base/KKTableViewBaseCell.h"

class HTADScrollView;

// The banner row: a carousel of the banners' pictures, or the two local
// pictures when no banner has a usable address. A tap reports the tapped
// banner's position in the row's banner list (a local picture its own).
class QVMAdScrollViewCell : public KKTableViewBaseCell {
    QVM_CELL_CLASS(QVMAdScrollViewCell, KKTableViewBaseCell)

public:
    static constexpr const char* kLocalPictures[] = {"banner_01", "banner_02"};

    // Screen width × 194 / 375.
    static double cellHeight();
    double instanceCellHeight() const override { return cellHeight(); }

    void loadInterface() {}
    void awakeFromNib() override;

    // Made on first use.
    const std::shared_ptr<HTADScrollView>& adScrollView();

    // The row's QVMHomeModel.
    void updateCellWithSource(const std::shared_ptr<BaseModel>& model) override;

    // Positions in the banner list of the pictures shown; empty for the local pictures.
    const std::vector<long>& shownBanners() const { return shownBanners_; }

private:
    void pictureTapped(long index);

    std::shared_ptr<HTADScrollView> adScrollView_;
    std::vector<long> shownBanners_;
};
