#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/graphics/AttributedString.h"
#include "shell/base/KKTableViewBaseCell.h"

namespace ui {
class ImageView;
class Label;
} // namespace ui

// An icon and a text: the payment-agreement check row of the add-card form,
// the password advice of the modify-login-password screen.
class QVMIconTextInfoCell : public KKTableViewBaseCell {
    QVM_CELL_CLASS(QVMIconTextInfoCell, KKTableViewBaseCell)

public:
    static constexpr double kInstanceHeight = 30;
    static constexpr const char* kAgreementName = "《快捷支付业务服务协议》";

    // The class height stays the base cell's 44.
    double instanceCellHeight() const override { return kInstanceHeight; }

    void loadInterface();
    void awakeFromNib() override;

    const std::shared_ptr<ui::ImageView>& leftImageView() const { return leftImageView_; }
    const std::shared_ptr<ui::Label>& contentLabel() const { return contentLabel_; }
    std::function<void()> clickBlock;

    void updateCellWithSource(const std::shared_ptr<BaseModel>& model) override;
    // The check box and the agreement text; a tap on the text runs labelClick.
    void configAddBankInfo();
    // The text with its first agreement name in link blue.
    static gfx::AttributedString agreementAttributeString(const std::string& text);
    void labelClick();

private:
    std::shared_ptr<ui::ImageView> leftImageView_;
    std::shared_ptr<ui::Label> contentLabel_;
    bool tapAttached_ = false;
};
