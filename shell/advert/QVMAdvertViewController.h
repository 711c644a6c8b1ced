#pragma once

#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "shell/base/QVMBaseViewController.h"

namespace fnd {
class Timer;
}
namespace gfx {
class Image;
using ImagePtr = std::shared_ptr<Image>;
} // namespace gfx
namespace ui {
class Button;
class ImageView;
} // namespace ui

// The launch advert. At every launch the advert of the next launch is fetched
// and its picture cached in "Documents/adPic.jpg"; a launch that finds the
// file shows it full screen for 5 s with a skip button, and a tap opens its
// link in the H5 page host, behind the gesture lock when one is due.
class QVMAdvertViewController : public QVMBaseViewController {
    FND_CLASS(QVMAdvertViewController, QVMBaseViewController)

public:
    static constexpr const char* kPicLinkKey = "adPicLink";
    static constexpr const char* kPicFileURLKey = "adPicFileUrl";
    static constexpr const char* kEnterBackgroundKey = "enterBackGround";
    static constexpr double kShowDuration = 5.0;
    // A tap asks for the gesture pattern once this much time has passed since "enterBackGround".
    static constexpr long long kLockIdleSeconds = 2;
    // After a login asked for from the advert is cancelled.
    static constexpr double kCancelledLoginDelay = 2.0;

    static std::shared_ptr<QVMAdvertViewController> initWithDismissBlock(Block dismissBlock);
    QVMAdvertViewController() = default;
    ~QVMAdvertViewController() override;

    // "<home>/Documents/adPic.jpg".
    static std::string adImagePath();
    // Whether the cached picture is there and decodes whole. One that does
    // not (cut short, overwritten, empty) is deleted with its keys, so the
    // launch goes on without it and the next query fetches it again. The
    // picture is decoded here, at the screen's size, for the screen to take.
    static bool hasCachedPicture();
    // Starts decoding the cached picture for the screen on a worker; the
    // next hasCachedPicture of the same bytes takes that picture.
    static void decodeCachedPictureAhead();
    // The cached picture for the screen: the one hasCachedPicture decoded
    // when the file is still the same, else decoded now (null if broken).
    static gfx::ImagePtr takeCachedPicture();
    // Asks for the advert of the next launch and caches or deletes its picture.
    static void requestLaunchAdImage();
    // Caches the picture of an advert item ("picurl", "piclink").
    static void downLoadImage(const nlohmann::json& item);
    // Deletes the cached picture; its keys go only when the file did.
    static void deleteAdsImage();
    // Whole seconds since the stored "enterBackGround" (a missing value counts as 0).
    static long long idleSeconds();
    // Stores "enterBackGround" = now.
    static void storeEnterBackgroundTime();

    Block dismissBlock;
    bool needDissappear = false;
    bool isClick = false;

    std::shared_ptr<ui::ImageView> adImageView();
    std::shared_ptr<ui::Button> dismissButton();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    void clickDismiss();
    void dismissAction();
    void imageClick();

private:
    void pushAdvertPage(const std::string& link);
    void askForLogin();
    void runDismissBlock();

    std::shared_ptr<ui::ImageView> adImageView_;
    std::shared_ptr<ui::Button> dismissButton_;
    std::shared_ptr<fnd::Timer> closeTimer_;
    std::shared_ptr<fnd::Timer> cancelTimer_;
};
