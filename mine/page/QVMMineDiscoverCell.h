#pragma once

#include <memory>
#include <string>
#include <vector>

#include "mine/page/QVMMineButtonsCell.h"

// The parents' finance row: "父母理财" and an empty entry beside it. It lies
// in a section the mine page never shows.
class QVMMineDiscoverCell : public QVMMineButtonsCell {
    QVM_CELL_CLASS(QVMMineDiscoverCell, QVMMineButtonsCell)

public:
    static constexpr const char* kReuseIdentifier = "QVMMineDiscoverCellIdentifier";
    static constexpr double kCellHeight = 80;

    static double cellHeight() { return kCellHeight; }
    double instanceCellHeight() const override { return kCellHeight; }

    static std::shared_ptr<QVMMineDiscoverCell> create(const std::string& reuseIdentifier = kReuseIdentifier);

    static std::vector<std::string> intelligenceTitles();
    // Image names; the empty name shows no picture.
    static std::vector<std::string> intelligenceIcons();

    // The first entry's holding (parents' finance), empty for no summary;
    // the second entry has none.
    void setModel(const std::shared_ptr<QVMAssetModel>& model) override;

    // The row stays grey, touched or not.
    using QVMBaseCell::setHighlighted;
    void setHighlighted(bool on, bool animated) override;

private:
    void build();
};
