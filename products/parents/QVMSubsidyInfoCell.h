#pragma once

#include <memory>
#include <string>

#include "shell/base/QVMBaseCell.h"

class QVMSubsidyInfoView;

// The one row of the subsidy settings: the plan's card inside grey margins.
class QVMSubsidyInfoCell : public QVMBaseCell {
    QVM_CELL_CLASS(QVMSubsidyInfoCell, QVMBaseCell)

public:
    static constexpr const char* kReuseIdentifier = "QVMSubsidyInfoCellIdentfier";

    // initWithStyle:reuseIdentifier:
    static std::shared_ptr<QVMSubsidyInfoCell> create(const std::string& reuseIdentifier);

    // Made on first use.
    std::shared_ptr<QVMSubsidyInfoView> infoView();

    using QVMBaseCell::setHighlighted;
    // The margins stay grey whatever the state.
    void setHighlighted(bool on, bool animated) override;

private:
    void layoutPageSubviews();

    std::shared_ptr<QVMSubsidyInfoView> infoView_;
};
