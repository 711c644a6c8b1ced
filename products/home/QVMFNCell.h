#pragma once

#include <array>
#include <memory>
#include <string>

#include "shell/base/KKTableViewBaseCell.h"
#include "shell/widgets/QVMRemoteImage.h"

namespace ui {
class ImageView;
class Label;
} // namespace ui

// The function-entry row: four slots of icon, title and one-line
// description. A list of four entries or more fills slot k from entry k − 1,
// each only for its own kind ("tpk", "jijin", "zn"; slot 4 none) or "h5";
// otherwise a slot keeps what it shows. A tap on slot k reports k.
class QVMFNCell : public KKTableViewBaseCell {
    QVM_CELL_CLASS(QVMFNCell, KKTableViewBaseCell)

public:
    static constexpr double kCellHeight = 93;
    static constexpr size_t kSlots = 4;

    struct Slot {
        const char* kind;        // the slot's own kind; null: h5 only
        const char* placeholder; // the icon until a remote one arrives
        const char* title;       // the default look
        const char* desc;
        const char* icon;
    };
    static const std::array<Slot, kSlots>& slots();

    static double cellHeight() { return kCellHeight; }
    double instanceCellHeight() const override { return kCellHeight; }

    ~QVMFNCell() override;

    void loadInterface();
    void awakeFromNib() override;

    // Outlets: images, titles and descriptions of slots 1 to 4.
    std::shared_ptr<ui::ImageView> tpk, jijin, fjq, kestu;
    std::shared_ptr<ui::Label> oneLabel, twoLabel, threeLabel, fourLabel;
    std::shared_ptr<ui::Label> oneDescLabel, twoDescLabel, threeDescLabel, fourDescLabel;

    // The row's QVMHomeModel.
    void updateCellWithSource(const std::shared_ptr<BaseModel>& model) override;

    void tpkButtonClick() { tpkClick(); }
    void jijinButtonClick() { jijinClick(); }
    void fjqButtonClick() { fjqClick(); }
    void kestuButtonClick() { kestuClick(); }
    void tpkClick();
    void jijinClick();
    void fjqClick();
    void kestuClick();

private:
    std::array<std::shared_ptr<ui::ImageView>, kSlots> images() const { return {tpk, jijin, fjq, kestu}; }
    std::array<std::shared_ptr<ui::Label>, kSlots> titles() const {
        return {oneLabel, twoLabel, threeLabel, fourLabel};
    }
    std::array<std::shared_ptr<ui::Label>, kSlots> descs() const {
        return {oneDescLabel, twoDescLabel, threeDescLabel, fourDescLabel};
    }
    void loadIcon(size_t slot, const std::string& url, const char* placeholder);

    // An older fill's picture never lands after a newer fill's.
    std::array<QVMRemoteImage, kSlots> icons_;
};
