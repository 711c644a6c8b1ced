#pragma once

#include <memory>
#include <string>

#include "platform/ui/View.h"

namespace ui {
class Button;
class ImageView;
class Label;
} // namespace ui

// Lengths designed for a 375-point-wide screen: as designed on the 667- and
// 736-point-high screens, scaled by the width on any other.
double QVMSubsidyScaledLength(double length);

// The red head of the subsidy settings: the plan's band (name, arrow, a
// button over it) over the accumulated subsidy and the number paid.
class QVMSubsidyHeaderView : public ui::View {
public:
    static constexpr const char* kPlanName = "父母安享计划";
    static constexpr const char* kTotalCaption = "累计补贴金额（元）";
    static constexpr const char* kSampleTotal = "1,500.25";
    static constexpr const char* kSampleCount = "成功补贴3次";
    static constexpr double kHeight = 150;
    static constexpr double kPlanHeight = 60;

    // initWithFrame:
    static std::shared_ptr<QVMSubsidyHeaderView> create(const ui::Rect& frame);
    explicit QVMSubsidyHeaderView(const ui::Rect& frame) : ui::View(frame) {}

    // Made on first use.
    ui::ViewPtr planView();
    std::shared_ptr<ui::Label> planLabel();
    std::shared_ptr<ui::ImageView> arrowImageView();
    std::shared_ptr<ui::Button> detailButton();
    ui::ViewPtr hLineView();
    ui::ViewPtr subsidyView();
    std::shared_ptr<ui::Label> titleLabel();
    std::shared_ptr<ui::Label> totalLabel();
    ui::ViewPtr vLineView();
    std::shared_ptr<ui::Label> countLabel();

    const std::string& totalSubsidy() const { return totalSubsidy_; }
    // Keeps the amount and shows its money text ("12,344.89").
    void setTotalSubsidy(const std::string& amount);
    const std::string& subsidyCount() const { return subsidyCount_; }
    // Takes nothing: the count stays empty and its label keeps the sample.
    void setSubsidyCount(const std::string&) {}

    void layoutPageSubviews();

private:
    void build();

    ui::ViewPtr planView_, hLineView_, subsidyView_, vLineView_;
    std::shared_ptr<ui::Label> planLabel_, titleLabel_, totalLabel_, countLabel_;
    std::shared_ptr<ui::ImageView> arrowImageView_;
    std::shared_ptr<ui::Button> detailButton_;
    std::string totalSubsidy_, subsidyCount_;
};
