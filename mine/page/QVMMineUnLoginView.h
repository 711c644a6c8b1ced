#pragma once

#include <functional>
#include <memory>

#include "platform/ui/View.h"

namespace ui {
class GestureRecognizer;
class ImageView;
class Label;
} // namespace ui

// The mine page's header for a logged-out user: an avatar placeholder and
// "登录/注册" on a red gradient; a tap on them runs the page's block.
class QVMMineUnLoginView : public ui::View {
public:
    static constexpr const char* kPrompt = "登录/注册";
    static constexpr const char* kAvatarImage = "Mine_Avatar_Icon";

    using Block = std::function<void()>;

    static std::shared_ptr<QVMMineUnLoginView> create(const ui::Rect& frame);
    explicit QVMMineUnLoginView(const ui::Rect& frame) : ui::View(frame) {}

    // Each made on first use.
    const ui::ViewPtr& gestureView();
    const std::shared_ptr<ui::ImageView>& avatarImageView();
    const std::shared_ptr<ui::Label>& remindLabel();
    Block tapHeaderImageBlock;

    // Runs the block when one is set.
    void tapImageView(ui::GestureRecognizer& recognizer);

private:
    void build();
    void layoutPageSubviews();

    ui::ViewPtr gestureView_;
    std::shared_ptr<ui::ImageView> avatarImageView_;
    std::shared_ptr<ui::Label> remindLabel_;
};
