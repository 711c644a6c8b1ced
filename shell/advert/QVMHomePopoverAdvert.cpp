#include "shell/advert/QVMHomePopoverAdvert.h"

#include <nlohmann/json.hpp>

#include "platform/foundation/UserDefaults.h"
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
    if (adView_) return;
    const std::string position = currentPosition();
    auto weak = weakSelf();
    QVMAdvertQuery::queryAdvert(position, [weak, position](const nlohmann::json& reply,
                                                           const std::optional<fnd::Error>& error) {
        auto self = weak.lock();
        if (!self || error || !reply.is_object()) return;
        auto model = ZOQADImageContainerModel::fromJSON(reply);
        if (model) self->showAdImageView(*model, position);
    });
}

void QVMHomePopoverAdvert::showAdImageView(const ZOQADImageContainerModel& model, const std::string& position) {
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
    auto weak = weakSelf();
    QVMAdvertPopoverHandler::downloadHomeAdvertPopoverWithUrl(
        picurl, [weak, newInstall, picurl, piclink](bool success, const std::optional<std::string>& fileName) {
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
    adView_ = ZOQAirAdView::create(gfx::Screen::main()->bounds(), path);
    auto weak = weakSelf();
    adView_->tapImageBlock = [weak, picLink] {
        auto self = weak.lock();
        if (!self) return;
        self->disMissPopoverWithCloseType(ZOQAirAdView::kTapPicture);
        self->openAdController(picLink);
    };
    adView_->tapCloseBlock = [weak] {
        if (auto self = weak.lock()) self->disMissPopoverWithCloseType(ZOQAirAdView::kTapClose);
    };
    adView_->show();
}

void QVMHomePopoverAdvert::disMissPopoverWithCloseType(long type) {
    auto view = adView_;
    if (!view) return;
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
