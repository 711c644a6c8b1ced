#pragma once

#include <memory>

#include "platform/ui/View.h"

namespace ui {
class Button;
class ImageView;
class Label;
} // namespace ui

// Under the platform rows: the hotline strip, an icon, "禾澜通全国服务热线："
// and the number as a button, centred as one group.
class QVMMinePlatformFooterView : public ui::View {
public:
    static constexpr const char* kDescription = "禾澜通全国服务热线：";
    static constexpr double kHeight = 50;
    // The strip's top below the footer's top.
    static constexpr double kStripTop = 10;

    static std::shared_ptr<QVMMinePlatformFooterView> create(const ui::Rect& frame);
    explicit QVMMinePlatformFooterView(const ui::Rect& frame);

    // Each made on first use.
    const ui::ViewPtr& desBgView();
    const std::shared_ptr<ui::ImageView>& icon();
    const std::shared_ptr<ui::Label>& descriptionLabel();
    const std::shared_ptr<ui::Button>& telButton();

    void layoutSubviews() override;

private:
    ui::ViewPtr desBgView_;
    std::shared_ptr<ui::ImageView> icon_;
    std::shared_ptr<ui::Label> descriptionLabel_;
    std::shared_ptr<ui::Button> telButton_;
};
