#pragma once

#include <memory>
#include <vector>

#include "account/bankcard/QVMBankLogo.h"
#include "account/bankcard/QVMBankLogoBgModel.h"
#include "platform/ui/LayoutConstraint.h"
#include "shell/base/QVMBaseCell.h"

class QVMBankModel;
namespace ui {
class ImageView;
class Label;
} // namespace ui

// A bound card, drawn as a card in its bank's colours: logo, bank name,
// payment type, masked number and the limits, or a notice that its payment
// channel is closed.
class QVMCardDetailInfoCell : public QVMBaseCell {
    QVM_CELL_CLASS(QVMCardDetailInfoCell, QVMBaseCell)

public:
    static constexpr double kCellHeight = 126;
    static constexpr double kCardCornerRadius = 8;
    static constexpr const char* kMaskedNumberPrefix = "＊＊＊ ＊＊＊＊ ＊＊＊＊ ";
    static constexpr const char* kClosedText = "支付通道关闭,暂不能使用该卡支付";

    static double cellHeight() { return kCellHeight; }
    double instanceCellHeight() const override { return kCellHeight; }

    void loadInterface();
    void awakeFromNib() override;
    // Never tinted; the touch is still tracked, so the row can be selected.
    void setHighlighted(bool on, bool animated) override { ui::TableViewCell::setHighlighted(on, animated); }
    using QVMBaseCell::setHighlighted;

    const ui::ViewPtr& cardBackView() const { return cardBackView_; }
    const std::shared_ptr<ui::ImageView>& logoImageView() const { return logoImageView_; }
    const std::shared_ptr<ui::Label>& cardName() const { return cardName_; }
    const std::shared_ptr<ui::Label>& cardPayStyle() const { return cardPayStyle_; }
    const std::shared_ptr<ui::Label>& cardNumber() const { return cardNumber_; }
    const std::shared_ptr<ui::Label>& cardDesc() const { return cardDesc_; }
    const std::shared_ptr<ui::ImageView>& descImageView() const { return descImageView_; }
    const std::shared_ptr<ui::ImageView>& closeImageView() const { return closeImageView_; }
    const ui::LayoutConstraintPtr& cardDescLeadingConstraint() const { return cardDescLeadingConstraint_; }

    // Made on first use and kept: (left, right) of each colour type.
    const std::vector<ui::Color>& greenGradientArray();
    const std::vector<ui::Color>& redGradientArray();
    const std::vector<ui::Color>& blueGradientArray();

    void configWithModel(const QVMBankModel& model, const QVMBankLogoBgList& bankLogoBg);
    static std::shared_ptr<QVMBankLogoBgModel> getBankLogoBgModel(const QVMBankLogoBgList& entries,
                                                                  const QVMBankModel& model);
    // Rounds the card's top corners.
    void cornerBackView();
    // One gradient under everything on the card: the entry's colour type, blue without an entry.
    void gradientView(const std::shared_ptr<QVMBankLogoBgModel>& entry);
    // No screen calls these two.
    void closeCardState();
    void normalCardState();

private:
    void showClosedState(bool closed, double offset);

    ui::ViewPtr cardBackView_;
    std::shared_ptr<ui::ImageView> logoImageView_;
    std::shared_ptr<ui::Label> cardName_, cardPayStyle_, cardNumber_, cardDesc_;
    std::shared_ptr<ui::ImageView> descImageView_, closeImageView_;
    ui::LayoutConstraintPtr cardDescLeadingConstraint_;
    std::vector<ui::Color> green_, red_, blue_;
    QVMRemoteImage logo_;
};
