#pragma once

#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "shell/base/QVMBaseCell.h"

class HomeFundPartView;
class QVMFundModel;

// A row of four fund tiles. No screen shows it.
class QVMHomeFundCell : public QVMBaseCell {
    QVM_CELL_CLASS(QVMHomeFundCell, QVMBaseCell)

public:
    static constexpr double kCellHeight = 220;

    static double cellHeight() { return kCellHeight; }
    double instanceCellHeight() const override { return kCellHeight; }

    void loadInterface();
    void awakeFromNib() override;

    // Outlets.
    std::shared_ptr<HomeFundPartView> oneView, twoView, threeView, fourView;
    std::vector<std::shared_ptr<HomeFundPartView>> viewArray;
    std::function<void(int32_t index)> touchView;

    // Tile i shows fund i and reports i when tapped; only the four tiles are filled.
    void configWithModelArray(const std::vector<std::shared_ptr<QVMFundModel>>& funds);
};
