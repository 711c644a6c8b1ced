#pragma once

#include <memory>

#include "mine/personal/QVMHotlineFooterView.h"

// Under the personal page's rows: "安全退出" as a full-width white row, then
// the hotline strip.
class QVMPersonalFooterView : public QVMHotlineFooterView {
public:
    static constexpr const char* kExitTitle = "安全退出";
    static constexpr double kHeight = 163;
    static constexpr double kExitTop = 30;
    static constexpr double kExitHeight = 53;
    static constexpr double kStripTop = 83;

    static std::shared_ptr<QVMPersonalFooterView> create(const ui::Rect& frame);
    explicit QVMPersonalFooterView(const ui::Rect& frame);

    // Made on first use.
    const std::shared_ptr<ui::Button>& exitButton();

    void layoutSubviews() override;

private:
    std::shared_ptr<ui::Button> exitButton_;
};
