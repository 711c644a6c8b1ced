#pragma once

#include <memory>

#include "platform/ui/View.h"

namespace ui {
class Button;
class ImageView;
} // namespace ui

class UMShareView;

class UMShareViewDelegate {
public:
    virtual ~UMShareViewDelegate() = default;
    // index: 0 WeChat chat, 1 WeChat moments, 2 QQ, 3 QZone, 4 Weibo.
    virtual void UMShareViewDidSelected(long index, UMShareView& shareView) = 0;
    virtual void UMSahreViewCancel() = 0;
};

// The share panel: five network pictures and a cancel button, laid out in
// its interface file "UMShareView".
class UMShareView : public ui::View {
public:
    static constexpr const char* kInterfaceFile = "UMShareView";
    static constexpr double kPanelHeight = 250;

    UMShareView();

    // Registers the interface file's builder (once per process).
    static void registerInterfaceFile();

    std::shared_ptr<ui::ImageView> weChatView() const { return weChatView_.lock(); }
    std::shared_ptr<ui::ImageView> weChatFriendsView() const { return weChatFriendsView_.lock(); }
    std::shared_ptr<ui::ImageView> qqView() const { return qqView_.lock(); }
    std::shared_ptr<ui::ImageView> qqQzoneView() const { return qqQzoneView_.lock(); }
    std::shared_ptr<ui::ImageView> sinaView() const { return sinaView_.lock(); }
    std::shared_ptr<ui::Button> cancelButton() const { return cancelButton_.lock(); }

    // Not retained.
    void setUmDelegate(std::weak_ptr<UMShareViewDelegate> d) { umDelegate_ = std::move(d); }
    std::shared_ptr<UMShareViewDelegate> umDelegate() const { return umDelegate_.lock(); }

    void awakeFromNib() override;

    void weChatAction() { select(0); }
    void weChatFriendsAction() { select(1); }
    void qqAction() { select(2); }
    void qqQzoneAction() { select(3); }
    void sinaAction() { select(4); }
    void cancelClick();

private:
    void build();
    void select(long index);

    std::weak_ptr<ui::ImageView> weChatView_, weChatFriendsView_, qqView_, qqQzoneView_, sinaView_;
    std::weak_ptr<ui::Button> cancelButton_;
    std::weak_ptr<UMShareViewDelegate> umDelegate_;
};
