#pragma once

#include <memory>

#include "shell/base/QVMBaseCell.h"

class QVMNoticeModel;
namespace ui {
class Label;
}

// One stored notice in the message centre: its title over as many lines as
// it needs (screen width − 20 wide) and its time. The title's colour is the
// read mark: grey once read, dark while unread.
class QVMMessageCell : public QVMBaseCell {
    QVM_CELL_CLASS(QVMMessageCell, QVMBaseCell)

public:
    static constexpr uint32_t kReadColor = 0x939597;
    static constexpr uint32_t kUnreadColor = 0x404D5B;

    void loadInterface();
    void awakeFromNib() override;
    void layoutSubviews() override;

    // Outlets.
    std::shared_ptr<ui::Label> adTitle, timeLabel;

    void configWithModel(const QVMNoticeModel& notice);
    // Fills the cell with the notice and answers its fitting height + 1.
    double cellHeightWithModel(const QVMNoticeModel& notice);

private:
    // The height the labels need, top and bottom margins included.
    double fittingHeight() const;
};
