#include "shell/app/AppAdverts.h"

#include "platform/foundation/RunLoop.h"
#include "platform/ui/View.h"

// Until the advert screens are linked in, the launch shows neither guide
// pages nor a launch advert, and pop-overs are never downloaded.
namespace app_adverts {

void requestLaunchAdImage() {}

ui::ViewControllerPtr makeLaunchAdvert(std::function<void()>) { return nullptr; }

std::shared_ptr<void> showGuidePages(std::function<void()>) { return nullptr; }

void downloadPopover(const std::string&, std::function<void(bool, const std::string&)> done) {
    if (done) fnd::MainQueue::async([done] { done(false, {}); });
}

ui::ViewPtr showPopover(const std::string&, std::function<void()>, std::function<void()>) { return nullptr; }

void dismissPopover(const ui::ViewPtr& view, int, std::function<void()> completion) {
    if (view) view->removeFromSuperview();
    if (completion) completion();
}

} // namespace app_adverts
