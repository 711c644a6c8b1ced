#pragma once

#include <memory>

#include "platform/ui/View.h"

namespace ui {
class Button;
class ImageView;
class Label;
} // namespace ui

// A table footer ending in the hotline strip: an icon, "禾澜通全国服务热线："
// and the number as a button, centred as one group, on a strip that runs
// from `stripTop` to the footer's bottom.
class QVMHotlineFooterView : public ui::View {
public:
    static constexpr const char* kDescription = "禾澜通全国服务热线：";

    QVMHotlineFooterView(const ui::Rect& frame, double stripTop);

    // Each made on first use.
    const ui::ViewPtr& desBgView();
    const std::shared_ptr<ui::ImageView>& icon();
    const std::shared_ptr<ui::Label>& descriptionLabel();
    const std::shared_ptr<ui::Button>& telButton();

    void layoutSubviews() override;

private:
    double stripTop_;
    ui::ViewPtr desBgView_;
    std::shared_ptr<ui::ImageView> icon_;
    std::shared_ptr<ui::Label> descriptionLabel_;
    std::shared_ptr<ui::Button> telButton_;
};
