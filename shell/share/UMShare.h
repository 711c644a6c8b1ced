#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/Image.h"
#include "platform/sdk/ShareService.h"
#include "shell/share/UMShareView.h"

namespace ui {
class LayoutConstraint;
class View;
class Window;
} // namespace ui

// The client's one entry to the sharing service: shows the share panel from
// the bottom of the key window over a dimmed background, posts to the picked
// network and broadcasts the outcome as "UMSharedCallBack" (object: the int
// 0 for success, 1 for failure). Lives for the process.
class UMShare : public UMShareViewDelegate, public std::enable_shared_from_this<UMShare> {
public:
    static constexpr const char* kSharedCallBackNotification = "UMSharedCallBack";
    // A text this long or longer is cut to one character less.
    static constexpr size_t kShareTextLimit = 140;
    static constexpr double kShowDelay = 0.25;
    static constexpr double kSlideDuration = 0.25;

    static std::shared_ptr<UMShare> sharedUMObject();

    // Shows the panel; a null image shares the app's "logo".
    void sharedToURL(const std::string& url, const std::string& title, std::weak_ptr<const void> delegate,
                     gfx::ImagePtr image, const std::string& sharedText);

    void UMShareViewDidSelected(long index, UMShareView& shareView) override;
    void UMSahreViewCancel() override;
    void removeShareView();
    void sharedSuccess();
    void sharedFailed();
    // The sharing service's UI-delegate completion (the client never registers for it).
    void didFinishGetUMSocialDataInViewController(const sdk::ShareService::Response& response);

    std::shared_ptr<UMShareView> shareView();
    std::shared_ptr<ui::View> backView();
    // The application's key window of this moment.
    std::shared_ptr<ui::Window> window();
    std::shared_ptr<ui::LayoutConstraint> topShareViewConstraint() const { return topShareViewConstraint_; }

    const std::string& url() const { return url_; }
    const std::string& title() const { return title_; }
    const std::string& shareText() const { return shareText_; }
    const gfx::ImagePtr& image() const { return image_; }

    // The share text as posted: 140 UTF-16 units or more keep their first 139,
    // never half a character.
    static std::string cutShareText(const std::string& text);

private:
    UMShare() = default;
    void afterShareAction();
    void placePanel(double offsetFromBottom);

    std::shared_ptr<UMShareView> shareView_;
    std::shared_ptr<ui::LayoutConstraint> topShareViewConstraint_;
    std::vector<std::shared_ptr<ui::LayoutConstraint>> panelConstraints_;
    std::shared_ptr<ui::View> backView_;
    std::weak_ptr<ui::Window> window_;
    std::string url_, title_, shareText_;
    gfx::ImagePtr image_;
    std::weak_ptr<const void> delegate_;
};
