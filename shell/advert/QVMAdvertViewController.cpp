/*
 * Caches the launch advert's picture and shows it full screen with a skip button and a timed
 * close. A process-wide record, keyed by the file's size and hash, holds whether the bytes decode
 * whole and the picture decoded at screen size. This lets a launch check, show and compare the
 * file with one decode: decodeCachedPictureAhead starts the decode on a worker, hasCachedPicture
 * waits for it and keeps it, and takeCachedPicture hands it to the screen. requestLaunchAdImage
 * then fetches the next launch's advert and replaces or deletes the file and its two keys.
 */
#include "shell/advert/QVMAdvertViewController.h"

#include <cmath>
#include <cstdlib>
#include <future>
#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>

#include "Tool/Category/NSDate/NSDate+Extension.h"
#include "account/gesture/QVMGestureNormalLoginViewController.h"
#include "core/session/QVMUser.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Registry.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/ImageThumbnail.h"
#include "platform/graphics/Screen.h"
#include "platform/net/HTTPClient.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "shell/advert/QVMAdvertQuery.h"
#include "shell/advert/ZOQADImageModel.h"
#include "shell/web/QVMBaseWebViewController.h"

namespace {

std::shared_ptr<fnd::UserDefaults> defaults() { return fnd::UserDefaults::standardUserDefaults(); }

// Gives empty for a non-object item, a missing key or a value that is not a string, such as a
// numeric "picurl".
std::string textOf(const nlohmann::json& item, const char* key) {
    if (!item.is_object() || !item.contains(key)) return {};
    const auto& v = item[key];
    return v.is_string() ? v.get<std::string>() : std::string();
}

// Deletes the cached picture; true when a file was there and is gone.
bool deleteCachedFile() {
    // The keys are left alone when there is no file or the removal fails, so a link stays with a
    // picture that is still on disk.
    const std::string path = QVMAdvertViewController::adImagePath();
    if (!fnd::FileManager::fileExists(path)) return false;
    if (!fnd::FileManager::removeItem(path)) {
        fnd::logf("delete file failure");
        return false;
    }
    fnd::logf("delete file success");
    fnd::UserDefaults::Batch preferences(defaults());  // one write for both
    defaults()->removeObjectForKey(QVMAdvertViewController::kPicLinkKey);
    defaults()->removeObjectForKey(QVMAdvertViewController::kPicFileURLKey);
    return true;
}

// What this process knows of the cached picture's bytes (by their hash):
// whether they decode whole and, until the advert screen takes it, the
// picture decoded at the screen's size. A launch checks the file, shows it
// and compares it with the advert query's answer on one decode.
struct CheckedPicture {
    // Stays false until the first check, so matches fails for any bytes before then.
    bool known = false;
    size_t size = 0;
    size_t hash = 0;
    bool whole = false;
    gfx::ImagePtr picture;
    // A decode for the screen started ahead, of the bytes of this size and hash.
    std::shared_future<gfx::ImagePtr> ahead;
    size_t aheadSize = 0;
    size_t aheadHash = 0;

    // The size is compared before the hash, so bytes of another length are never hashed.
    bool matches(const std::string& bytes) const {
        return known && bytes.size() == size && std::hash<std::string_view>()(bytes) == hash;
    }
};

std::shared_ptr<CheckedPicture> checkedPicture() { return fnd::shared<CheckedPicture>(); }

// The screen's size in pixels.
std::pair<int, int> screenPixels() {
    const auto screen = gfx::Screen::main();
    const double scale = screen->scale();
    const auto size = screen->bounds().size;
    // Rounded up so the picture covers a partial last pixel; for example, 375 pt at scale 2.5 is
    // 937.5 and becomes 938 pixels.
    return {int(std::ceil(size.width * scale)), int(std::ceil(size.height * scale))};
}

gfx::ImagePtr decodedForTheScreen(const std::string& bytes) {
    const auto [width, height] = screenPixels();
    return gfx::decodedToCover(bytes, width, height, gfx::Screen::main()->isShown());
}

// The decode started ahead when it was of these bytes, else one made now.
gfx::ImagePtr decodedForTheScreen(CheckedPicture& checked, const std::string& bytes) {
    // The pending decode is taken out in every case, so a stale one for other bytes is dropped;
    // get() waits for the worker if it has not finished.
    auto ahead = std::exchange(checked.ahead, {});
    if (ahead.valid() && checked.aheadSize == bytes.size() && checked.aheadHash == std::hash<std::string_view>()(bytes))
        return ahead.get();
    return decodedForTheScreen(bytes);
}

// Whether the cached file decodes whole; `keep`: decoded for the screen and
// kept for it, else checked at the least cost.
bool checkCachedPicture(bool keep) {
    const std::string path = QVMAdvertViewController::adImagePath();
    const auto bytes = fnd::FileManager::readFile(path);
    if (!bytes) return false;
    auto checked = checkedPicture();
    // Decodes again when the record is of other bytes, or when the screen needs a picture and only
    // a cheap check was made before. For example, downLoadImage's check leaves whole true with no
    // picture, so the next launch's keep call decodes.
    if (!checked->matches(*bytes) || (keep && checked->whole && !checked->picture)) {
        gfx::ImagePtr picture = keep ? decodedForTheScreen(*checked, *bytes) : nullptr;
        checked->known = true;
        checked->size = bytes->size();
        checked->hash = std::hash<std::string_view>()(*bytes);
        // With keep, a failed decode (null) marks the bytes broken; without it, only decodesWhole
        // is asked and no picture is kept.
        checked->whole = keep ? picture != nullptr : gfx::decodesWhole(*bytes);
        checked->picture = picture;
    }
    if (checked->whole) return true;
    fnd::logf("cached advert picture broken: deleted");
    // The broken file goes with its keys, so the next readFile finds nothing and the caller
    // returns false at once.
    deleteCachedFile();
    return false;
}

} // namespace

std::shared_ptr<QVMAdvertViewController> QVMAdvertViewController::initWithDismissBlock(Block block) {
    auto screen = std::make_shared<QVMAdvertViewController>();
    screen->dismissBlock = std::move(block);
    screen->isClick = false;
    return screen;
}

// Stops any pending close or cancelled-login timer so neither fires after the screen is gone.
QVMAdvertViewController::~QVMAdvertViewController() {
    if (closeTimer_) closeTimer_->invalidate();
    if (cancelTimer_) cancelTimer_->invalidate();
}

std::string QVMAdvertViewController::adImagePath() { return fnd::FileManager::homeDirectory() + "/Documents/adPic.jpg"; }

bool QVMAdvertViewController::hasCachedPicture() { return checkCachedPicture(true); }

void QVMAdvertViewController::decodeCachedPictureAhead() {
    auto bytes = fnd::FileManager::readFile(adImagePath());
    if (!bytes) return;
    auto checked = checkedPicture();
    // There is nothing to start when these bytes are known and either their screen picture is held
    // or they are known to be broken.
    if (checked->matches(*bytes) && (checked->picture || !checked->whole)) return;  // known already
    auto done = std::make_shared<std::promise<gfx::ImagePtr>>();
    // Recorded before the worker starts, so a hasCachedPicture right after finds this future and
    // waits on it instead of decoding a second time.
    checked->ahead = done->get_future().share();
    checked->aheadSize = bytes->size();
    checked->aheadHash = std::hash<std::string_view>()(*bytes);
    // The screen size and shown state are read here on the calling thread; the worker only decodes
    // the moved bytes and fulfils the promise.
    fnd::GlobalQueue::async([done, bytes = std::move(*bytes), size = screenPixels(), now = gfx::Screen::main()->isShown()] {
        done->set_value(gfx::decodedToCover(bytes, size.first, size.second, now));
    });
}

gfx::ImagePtr QVMAdvertViewController::takeCachedPicture() {
    const auto bytes = fnd::FileManager::readFile(adImagePath());
    if (!bytes) return nullptr;
    auto checked = checkedPicture();
    // Handing the picture over clears it from the record, so its memory belongs to the image view
    // alone and a second take decodes anew.
    if (checked->matches(*bytes) && checked->picture) return std::exchange(checked->picture, nullptr);
    return decodedForTheScreen(*bytes);
}

// --- cache

void QVMAdvertViewController::requestLaunchAdImage() {
    // Only the reply counts: a list that comes with an error beside it (a
    // reply without a result code) is still the advert for the next launch.
    QVMAdvertQuery::queryAdvert(QVMAdvertQuery::kLaunchPosition,
                                [](const nlohmann::json& reply, const std::optional<fnd::Error>&) {
                                    // The list is looked up only through objects, so any other
                                    // reply shape leaves it null and the cached advert is deleted.
                                    const nlohmann::json* list = nullptr;
                                    if (reply.is_object() && reply.contains("data") &&
                                        reply["data"].is_object() && reply["data"].contains("list"))
                                        list = &reply["data"]["list"];
                                    // Only the first item is used; an empty list or a first item
                                    // that is not an object means no advert at the next launch.
                                    if (list && list->is_array() && !list->empty() && list->front().is_object())
                                        downLoadImage(list->front());
                                    else
                                        deleteAdsImage();
                                });
}

void QVMAdvertViewController::downLoadImage(const nlohmann::json& item) {
    const std::string piclink = textOf(item, "piclink");
    const std::string picurl = textOf(item, "picurl");
    const std::string path = adImagePath();
    // A broken picture counts as none: it is fetched again.
    const bool exists = checkCachedPicture(false);
    const std::string stored = defaults()->stringForKey(kPicFileURLKey);

    // Skips the download when a whole picture from the same URL is cached; a file without the
    // stored URL key is fetched again.
    if (exists && defaults()->containsKey(kPicFileURLKey) && stored == picurl) return;  // already cached
    // Removes the old picture and both keys before fetching, so a failed fetch leaves no trace of
    // the old advert.
    if (exists) deleteCachedFile();
    if (ZOQADImageModel::isNone(picurl)) {  // nothing to fetch: no advert next time
        deleteAdsImage();
        return;
    }

    net::HTTPRequest request;
    request.url = picurl;
    // The response is always written to the cache path, and the completion decides whether it
    // stays.
    net::HTTPClient::shared()->download(
        std::move(request), [path](const net::HTTPResponse&) { return path; },
        [picurl, piclink](const net::HTTPResponse& response, const std::string&, const std::optional<fnd::Error>& error) {
            // An error page is no picture, nor is a body that does not decode whole.
            if (error || response.statusCode < 200 || response.statusCode >= 300 || !checkCachedPicture(false)) {
                // Deletes what was written along with any keys; a body that did not decode has
                // already been deleted by checkCachedPicture.
                deleteAdsImage();
                return;
            }
            fnd::UserDefaults::Batch preferences(defaults());  // one write for both
            // This URL is what the next query compares against to skip an unchanged picture.
            defaults()->setString(picurl, kPicFileURLKey);
            // A picture without a link must not inherit the link of an earlier one.
            if (ZOQADImageModel::isNone(piclink))
                defaults()->removeObjectForKey(kPicLinkKey);
            else
                defaults()->setString(piclink, kPicLinkKey);
        });
}

void QVMAdvertViewController::deleteAdsImage() { deleteCachedFile(); }

long long QVMAdvertViewController::idleSeconds() {
    const std::string now = ext::timeStamp(ext::now());
    const std::string stored = defaults()->stringForKey(kEnterBackgroundKey);
    // Parses both stamps as decimal seconds: a stored "100" with now "103" gives 3. A missing
    // stored value parses as 0, which gives the whole current stamp, so the lock is due.
    return std::strtoll(now.c_str(), nullptr, 10) - std::strtoll(stored.c_str(), nullptr, 10);
}

void QVMAdvertViewController::storeEnterBackgroundTime() {
    defaults()->setString(ext::timeStamp(ext::now()), kEnterBackgroundKey);
    defaults()->synchronize();
}

// --- screen

std::shared_ptr<ui::ImageView> QVMAdvertViewController::adImageView() {
    if (!adImageView_) {
        adImageView_ = ui::ImageView::create(gfx::Screen::main()->bounds());
        // A picture made for another screen's shape fills this one without
        // being squashed: its overflow is cut.
        adImageView_->setContentMode(ui::ContentMode::ScaleAspectFill);
        adImageView_->setClipsToBounds(true);
    }
    return adImageView_;
}

std::shared_ptr<ui::Button> QVMAdvertViewController::dismissButton() {
    if (!dismissButton_) dismissButton_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
    return dismissButton_;
}

void QVMAdvertViewController::viewDidLoad() {
    QVMBaseViewController::viewDidLoad();
    // The callbacks hold the screen weakly, so the tap, the skip button and the timer never keep
    // it alive.
    std::weak_ptr<QVMAdvertViewController> weak = std::static_pointer_cast<QVMAdvertViewController>(self());

    auto picture = adImageView();
    picture->setImage(takeCachedPicture());  // checked whole before this screen is made
    picture->setUserInteractionEnabled(true);
    picture->addGestureRecognizer(ui::TapGestureRecognizer::create([weak](ui::GestureRecognizer&) {
        if (auto screen = weak.lock()) screen->imageClick();
    }));
    view()->addSubview(picture);

    const double width = gfx::Screen::main()->bounds().size.width;
    auto skip = dismissButton();
    // The button is 62 x 30 pt and sits 25 pt in from the right edge, at x = 288 on a 375 pt wide
    // screen; a 15 pt radius on a 30 pt height rounds both ends fully.
    skip->setFrame(ui::Rect(width - 87, 30, 62, 30));
    skip->setTitle("跳过", ui::ControlStateNormal);
    skip->setTitleColor(ui::Color::whiteColor(), ui::ControlStateNormal);
    skip->titleLabel()->setFont(gfx::Font::systemFont(15));
    skip->layer()->setBorderWidth(1);
    skip->layer()->setBorderColor(ui::Color::whiteColor());
    skip->layer()->setCornerRadius(15);
    skip->setClipsToBounds(true);
    skip->addTarget(self(), "clickDismiss", ui::ControlEventTouchUpInside, [weak] {
        if (auto screen = weak.lock()) screen->clickDismiss();
    });
    view()->addSubview(skip);

    // Set here; an image tap that opens a link clears it, after which neither skip nor the timer
    // leaves the advert.
    needDissappear = true;
    // After 5 s the advert closes itself unless the skip button already did.
    closeTimer_ = fnd::MainQueue::after(kShowDuration, [weak] {
        if (auto screen = weak.lock()) screen->dismissAction();
    });
}

void QVMAdvertViewController::viewWillAppear(bool animated) {
    QVMBaseViewController::viewWillAppear(animated);
    if (auto nav = navigationController()) nav->setNavigationBarHidden(true, animated);
}

void QVMAdvertViewController::clickDismiss() {
    if (!needDissappear) return;
    // Marks the skip, so the timer firing later does not run the dismiss block a second time.
    isClick = true;
    runDismissBlock();
}

void QVMAdvertViewController::dismissAction() {
    if (!needDissappear || isClick) return;
    runDismissBlock();
}

void QVMAdvertViewController::runDismissBlock() {
    // Calls a copy of the block, and only when one is set.
    if (auto block = dismissBlock) block();
}

void QVMAdvertViewController::imageClick() {
    // A tap on a picture without a link, or with a link the model reads as none, does nothing and
    // leaves skip and the timer working.
    if (!defaults()->containsKey(kPicLinkKey)) return;
    const std::string link = defaults()->stringForKey(kPicLinkKey);
    if (ZOQADImageModel::isNone(link)) return;
    needDissappear = false;

    auto user = QVMUser::sharedUser();
    // The pattern is asked only of a logged-in user with a gesture password who has been idle at
    // least 2 s: 3 s since backgrounding asks, 1 s does not.
    if (user->isLogin() && user->hasGesturePassword() && idleSeconds() >= kLockIdleSeconds) {
        std::weak_ptr<QVMAdvertViewController> weak = std::static_pointer_cast<QVMAdvertViewController>(self());
        auto unlock = std::make_shared<QVMGestureNormalLoginViewController>();
        unlock->correctGestureBlock = [weak, link] {
            // Restarts the idle count, so the unlock just made is not asked for again at once.
            storeEnterBackgroundTime();
            auto screen = weak.lock();
            if (!screen) return;
            // When the unlock screen is still presented, the advert page is pushed only after it
            // is gone.
            if (screen->presentedViewController())
                screen->dismissViewControllerAnimated(true, [weak, link] {
                    if (auto s = weak.lock()) s->pushAdvertPage(link);
                });
            else
                screen->pushAdvertPage(link);
        };
        // The unlock screen's other block dismisses it, logs the user out and then asks for a
        // fresh login.
        unlock->gestureClickBlock = [weak] {
            auto screen = weak.lock();
            if (!screen) return;
            screen->dismissViewControllerAnimated(true, [weak] {
                QVMUser::sharedUser()->quitLogin();
                if (auto s = weak.lock()) s->askForLogin();
            });
        };
        presentViewController(unlock, true);
        return;
    }
    pushAdvertPage(link);
}

void QVMAdvertViewController::pushAdvertPage(const std::string& link) {
    auto page = QVMBaseWebViewController::initWithString(link);
    page->fromVC = QVMWebFromLaunchAdvert;
    // Outside a navigation controller, the tap opens nothing.
    if (auto nav = navigationController()) nav->pushViewController(page, true);
}

void QVMAdvertViewController::askForLogin() {
    std::weak_ptr<QVMAdvertViewController> weak = std::static_pointer_cast<QVMAdvertViewController>(self());
    showH5LoginViewController(
        [weak] {
            // Skip and timer are off since the tap: leave the advert as the skip button does.
            auto screen = weak.lock();
            if (!screen) return;
            screen->dismissViewControllerAnimated(true, [weak] {
                if (auto s = weak.lock()) s->runDismissBlock();
            });
        },
        [weak] {
            auto screen = weak.lock();
            if (!screen) return;
            // A cancelled login leaves the advert after 2 s; the timer is kept so the destructor
            // can stop it.
            screen->cancelTimer_ = fnd::MainQueue::after(kCancelledLoginDelay, [weak] {
                if (auto s = weak.lock()) s->runDismissBlock();
            });
        });
}
