#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/Types.h"
#include "platform/ui/ViewController.h"

// The shell's one seam to the advert screens (launch advert, guide pages,
// pop-over view and its download): the delegate and the tab bar reach them
// only through here.
namespace app_adverts {

// Fetches the launch advert shown at the next start.
void requestLaunchAdImage();
// The launch-advert screen; null when it cannot be made.
ui::ViewControllerPtr makeLaunchAdvert(std::function<void()> dismiss);
// Shows the guide pages; `gone` runs once they have gone. The result keeps
// them alive; null when there are none to show (then `gone` is not called).
std::shared_ptr<void> showGuidePages(std::function<void()> gone);

// The pop-over picture: downloaded into "Documents/Advert/HomePopover";
// the completion gets the file name.
void downloadPopover(const std::string& url, std::function<void(bool ok, const std::string& fileName)> done);
// A pop-over view over the whole screen for the picture at `path`, already shown.
ui::ViewPtr showPopover(const std::string& path, std::function<void()> tapImage, std::function<void()> tapClose);
// Type 1: the close button; 0: a tap on the picture.
void dismissPopover(const ui::ViewPtr& view, int type, std::function<void()> completion);

} // namespace app_adverts
