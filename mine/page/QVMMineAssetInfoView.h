#pragma once

#include <memory>
#include <vector>

#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/View.h"

namespace ui {
class Button;
class ImageView;
class Label;
} // namespace ui

// The asset summary of the logged-in header: the total with its caption,
// and a lower band with the wave, the arrow and the previous day's and
// overall income. Above the band the arrow opens a strip with the amount
// waiting for confirmation. It shows what it is given and sends nothing.
class QVMMineAssetInfoView : public ui::View {
public:
    static constexpr const char* kTotalCaption = "总金额（元）";
    static constexpr const char* kLastIncomeCaption = "昨日收益（元）";
    static constexpr const char* kTotalIncomeCaption = "总收益（元）";
    static constexpr const char* kTransitCaption = "转入待确认（元）";
    static constexpr const char* kWaveImage = "Mine_HeaderView_Bg";
    static constexpr const char* kArrowDownImage = "jiantou_down";
    static constexpr const char* kArrowUpImage = "jiantou_up";

    static std::shared_ptr<QVMMineAssetInfoView> create();
    QVMMineAssetInfoView() = default;

    // Each made on first use.
    const std::shared_ptr<ui::ImageView>& waveBgImageView();
    const std::shared_ptr<ui::Label>& totalAssetLabel();
    const std::shared_ptr<ui::Label>& subDescribLabel1();
    const ui::ViewPtr& bottomView();
    const std::shared_ptr<ui::Button>& arrowButton();
    const std::shared_ptr<ui::Label>& yetProfitLabel();
    const std::shared_ptr<ui::Label>& subDescribLabel2();
    const ui::ViewPtr& vLineView();
    const std::shared_ptr<ui::Label>& totalProfitLabel();
    const std::shared_ptr<ui::Label>& subDescribLabel3();
    const ui::ViewPtr& waitConfirmView();
    const std::shared_ptr<ui::Label>& confirmMoneyLabel();
    const std::shared_ptr<ui::Label>& confirmLabel();

    // The strip right above the band (shown), or back under it.
    void updateSubviews(bool show);

private:
    void build();
    void layoutPageSubviews();

    std::shared_ptr<ui::ImageView> waveBgImageView_;
    std::shared_ptr<ui::Label> totalAssetLabel_, subDescribLabel1_;
    ui::ViewPtr bottomView_;
    std::shared_ptr<ui::Button> arrowButton_;
    std::shared_ptr<ui::Label> yetProfitLabel_, subDescribLabel2_;
    ui::ViewPtr vLineView_;
    std::shared_ptr<ui::Label> totalProfitLabel_, subDescribLabel3_;
    ui::ViewPtr waitConfirmView_;
    std::shared_ptr<ui::Label> confirmMoneyLabel_, confirmLabel_;
    std::vector<ui::LayoutConstraintPtr> stripConstraints_;
};
