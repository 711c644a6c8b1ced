#pragma once

#include <memory>
#include <vector>

#include "platform/ui/CollectionView.h"
#include "shell/base/KKTableViewBaseCell.h"

class QVMFundModel;

// The home fund strip: every fund of the row, side by side, scrolling
// freely sideways. Selecting fund i reports (the row, i, nothing).
class QVMFundCollectionViewCell : public KKTableViewBaseCell,
                                  public ui::CollectionViewDataSource,
                                  public ui::CollectionViewDelegate {
    QVM_CELL_CLASS(QVMFundCollectionViewCell, KKTableViewBaseCell)

public:
    static constexpr double kCellHeight = 179;
    static constexpr double kGapAfterLast = 10;

    static double cellHeight() { return kCellHeight; }
    double instanceCellHeight() const override { return kCellHeight; }

    void loadInterface() {}
    void awakeFromNib() override;
    // Adds the strip, pinned to the cell's edges, and registers its item file.
    void actionAfterNib();

    // Made on first use.
    const std::shared_ptr<ui::CollectionView>& collectionView();
    std::vector<std::shared_ptr<QVMFundModel>> fundList;

    // The row's QVMHomeModel with its fundList.
    void updateCellWithSource(const std::shared_ptr<BaseModel>& model) override;

    int numberOfItemsInSection(ui::CollectionView&, int section) override;
    std::shared_ptr<ui::CollectionViewCell> cellForItemAtIndexPath(ui::CollectionView&, const ui::IndexPath&) override;
    void didSelectItemAtIndexPath(ui::CollectionView&, const ui::IndexPath&) override;

private:
    std::shared_ptr<ui::CollectionView> collectionView_;
};
