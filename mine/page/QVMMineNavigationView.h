#pragma once

#include <cstdint>
#include <memory>

#include "platform/ui/View.h"

namespace ui {
class Button;
class Label;
} // namespace ui

// The mine page's own bar: "我的账户" between a tab-style left button and a
// hidden message button. The page configures it on every appearance; the
// navigation controller's bar is what shows.
class QVMMineNavigationView : public ui::View {
public:
    static constexpr const char* kTitle = "我的账户";

    static std::shared_ptr<QVMMineNavigationView> create(const ui::Rect& frame);
    explicit QVMMineNavigationView(const ui::Rect& frame) : ui::View(frame), height_(frame.height()) {}

    // Each made on first use.
    const std::shared_ptr<ui::Label>& titleLabel();
    const std::shared_ptr<ui::Button>& leftButton();
    const std::shared_ptr<ui::Button>& rightButton();

    int64_t buttonType() const { return buttonType_; }
    // 0: "dh_my" on the left button; any other value: "dh_my_select".
    void setButtonType(int64_t type);

private:
    void build();
    void layoutPageSubviews();

    std::shared_ptr<ui::Label> titleLabel_;
    std::shared_ptr<ui::Button> leftButton_, rightButton_;
    int64_t buttonType_ = 0;
    // The height of the frame it was made with.
    double height_ = 0;
};
