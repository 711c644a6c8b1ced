#pragma once

#include <memory>
#include <optional>
#include <string>

class ZOQADImageContainerModel;
class ZOQAirAdView;
namespace ui {
class ViewController;
}

// The home pop-over advert of the tab bar controller: which position to ask
// for (a new install until its advert has been shown, then the returning-user
// position), whether the answer is due (each returning-user picture once),
// the picture's download and one display, and its link opened on the host's
// navigation stack.
class QVMHomePopoverAdvert : public std::enable_shared_from_this<QVMHomePopoverAdvert> {
public:
    static constexpr const char* kUserInstalledAPPLaunchKey = "kUserInstalledAPPLaunch";
    static constexpr const char* kOldUserCurrentAdvertLinkKey = "kOldUserCurrentAdvertLink";

    // The host's navigation controller opens the link.
    static std::shared_ptr<QVMHomePopoverAdvert> create(std::weak_ptr<ui::ViewController> host);
    explicit QVMHomePopoverAdvert(std::weak_ptr<ui::ViewController> host) : host_(std::move(host)) {}
    ~QVMHomePopoverAdvert();

    // The view while one is on screen; no new request is made while it is
    // set, nor while a request or its picture's download is under way.
    const std::shared_ptr<ZOQAirAdView>& adView() const { return adView_; }

    // The position the next request asks for.
    static std::string currentPosition();
    void requestAD();
    void showAdImageView(const ZOQADImageContainerModel& model, const std::string& position);
    void showAdPopoverViewWithFilePath(const std::optional<std::string>& fileName, const std::string& picLink);
    void openAdController(const std::string& link);
    void disMissPopoverWithCloseType(long type);

private:
    std::weak_ptr<QVMHomePopoverAdvert> weakSelf() { return weak_from_this(); }
    void dismiss(const std::shared_ptr<ZOQAirAdView>& view, long type);

    std::weak_ptr<ui::ViewController> host_;
    std::shared_ptr<ZOQAirAdView> adView_;
    bool pending_ = false;
};
