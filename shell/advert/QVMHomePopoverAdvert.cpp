#include "shell/advert/QVMHomePopoverAdvert.h"

#include <nlohmann/json.hpp>

#include "platform/foundation/FileManager.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/ImageThumbnail.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewController.h"
#include "shell/advert/QVMAdvertPopoverHandler.h"
#include "shell/advert/QVMAdvertQuery.h"
#include "shell/advert/ZOQADImageContainerModel.h"
#include "shell/advert/ZOQAirAdView.h"
#include "shell/web/QVMBaseWebViewController.h"

namespace {

std::shared_ptr<fnd::UserDefaults> defaults() { return fnd::UserDefaults::standardUserDefaults(); }

} // namespace

std::shared_ptr<QVMHomePopoverAdvert> QVMHomePopoverAdvert::create(std::weak_ptr<ui::ViewController> host) {
    return std::make_shared<QVMHomePopoverAdvert>(std::move(host));
}

QVMHomePopoverAdvert::~QVMHomePopoverAdvert() {
    if (adView_) adView_->removeFromSuperview();
}

std::string QVMHomePopoverAdvert::currentPosition() {
    return defaults()->boolForKey(kUserInstalledAPPLaunchKey) ? QVMAdvertQuery::kPopoverOldPosition
                                                               : QVMAdvertQuery::kPopoverNewPosition;
}

void QVMHomePopoverAdvert::requestAD() {
    // One pop-over at a time: a second request while the first is asked,
    // downloaded or shown would leave a view on screen that nothing closes.
    if (adView_ || pending_) return;
    pending_ = true;
    const std::string position = currentPosition();
    auto weak = weakSelf();
    QVMAdvertQuery::queryAdvert(position, [weak, position](const nlohmann::json& reply,
                                                           const std::optional<fnd::Error>& error) {
        auto self = weak.lock();
        if (!self) return;
        self->pending_ = false;
        if (error || !reply.is_object()) return;
        auto model = ZOQADImageContainerModel::fromJSON(reply);
        if (model) self->showAdImageView(*model, position);
    });
}

void QVMHomePopoverAdvert::showAdImageView(const ZOQADImageContainerModel& model, const std::string& position) {
    if (adView_ || pending_) return;
    auto ad = model.firstAd();
    if (!ad || ZOQADImageModel::isNone(ad->picurl)) return;
    const std::string picurl = ad->picurl;
    const std::string piclink = ad->piclink;
    const bool newInstall = position == QVMAdvertQuery::kPopoverNewPosition;
    if (!newInstall) {
        if (position != QVMAdvertQuery::kPopoverOldPosition) return;
        // Each returning-user picture is shown once.
        if (defaults()->containsKey(kOldUserCurrentAdvertLinkKey) &&
            defaults()->stringForKey(kOldUserCurrentAdvertLinkKey) == picurl)
            return;
    }
    pending_ = true;
    auto weak = weakSelf();
    QVMAdvertPopoverHandler::downloadHomeAdvertPopoverWithUrl(
        picurl, [weak, newInstall, picurl, piclink](bool success, const std::optional<std::string>& fileName) {
            if (auto self = weak.lock()) self->pending_ = false;
            if (!success) return;  // the flags stay: the same position is asked for next time
            if (newInstall)
                defaults()->setBool(true, kUserInstalledAPPLaunchKey);
            else
                defaults()->setString(picurl, kOldUserCurrentAdvertLinkKey);
            defaults()->synchronize();
            auto self = weak.lock();
            if (self)
                self->showAdPopoverViewWithFilePath(fileName, piclink);
            else if (fileName)
                QVMAdvertPopoverHandler::deleteAdvertWithImagePath(*fileName);
        });
}

void QVMHomePopoverAdvert::showAdPopoverViewWithFilePath(const std::optional<std::string>& fileName,
                                                         const std::string& picLink) {
    if (!fileName) return;
    const std::string path = QVMAdvertPopoverHandler::pathForFileName(*fileName);
    if (path.empty()) return;
    // One is on screen already, or the file is no picture (cut short, an
    // error page): this one is never shown, rather than a dimmed screen
    // without a picture.
    // A PNG is read to its end without its bitmap and decoded when first
    // drawn; another picture's one decode both checks it and is what the view shows.
    auto picture = adView_ ? nullptr : gfx::imageFromFileCheckedWhole(path);
    if (!picture) {
        QVMAdvertPopoverHandler::deleteAdvertWithImagePath(*fileName);
        return;
    }
    auto view = ZOQAirAdView::create(gfx::Screen::main()->bounds(), path, std::move(picture));
    adView_ = view;
    // Each view's buttons dismiss that view, whatever the pop-over shows later.
    auto weak = weakSelf();
    std::weak_ptr<ZOQAirAdView> weakView = view;
    view->tapImageBlock = [weak, weakView, picLink] {
        auto self = weak.lock();
        auto view = weakView.lock();
        if (!self || !view) return;
        self->dismiss(view, ZOQAirAdView::kTapPicture);
        self->openAdController(picLink);
    };
    view->tapCloseBlock = [weak, weakView] {
        auto self = weak.lock();
        auto view = weakView.lock();
        if (self && view) self->dismiss(view, ZOQAirAdView::kTapClose);
    };
    view->show();
}

void QVMHomePopoverAdvert::disMissPopoverWithCloseType(long type) {
    if (adView_) dismiss(adView_, type);
}

void QVMHomePopoverAdvert::dismiss(const std::shared_ptr<ZOQAirAdView>& view, long type) {
    auto weak = weakSelf();
    view->disMissWithTapClosed(type, [weak, view] {
        auto self = weak.lock();
        if (self && self->adView_ == view) self->adView_.reset();
    });
}

void QVMHomePopoverAdvert::openAdController(const std::string& link) {
    if (ZOQADImageModel::isNone(link)) return;
    auto host = host_.lock();
    auto nav = host ? host->navigationController() : nullptr;
    if (!nav) return;
    auto page = QVMBaseWebViewController::initWithString(link);
    page->setHidesBottomBarWhenPushed(true);
    nav->pushViewController(page, true);
}
