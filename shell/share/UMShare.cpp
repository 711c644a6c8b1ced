/*
 * Shows the share panel, posts the chosen content to a network and broadcasts the outcome.
 * sharedToURL stores the content and adds the dimmed back view to the key window with the panel
 * inside it. It pins the panel to the window's width and a 250-point height, with its top on the
 * window's bottom edge, and after kShowDelay it slides the panel up by its height. Picking a
 * target sets up the sharing service, posts, and removes the panel at once. Cancelling slides the
 * panel down and removes it when the slide ends. Deferred callbacks hold this object only weakly.
 */
#include "shell/share/UMShare.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Registry.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Text.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/Application.h"
#include "platform/ui/InterfaceFile.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/Window.h"

namespace {

struct Target {
    const char* platform;
    bool withURL; // Weibo: the URL joins the text and goes as a resource
};

// The row order matches the panel's picture indices 0 to 4. Only the Weibo row sends the URL as a
// resource.
constexpr Target kTargets[] = {
    {"wxsession", false}, {"wxtimeline", false}, {"qq", false}, {"qzone", false}, {"sina", true},
};

} // namespace

std::shared_ptr<UMShare> UMShare::sharedUMObject() {
    // fnd::shared is given a factory for the single instance. The constructor is private, so
    // std::make_shared cannot reach it.
    return fnd::shared<UMShare>([] { return std::shared_ptr<UMShare>(new UMShare()); });
}

std::shared_ptr<UMShareView> UMShare::shareView() {
    if (!shareView_) {
        // Registration comes before loading so that the builder runs when the interface file is
        // loaded.
        UMShareView::registerInterfaceFile();
        shareView_ = ui::InterfaceFile::loadView<UMShareView>(UMShareView::kInterfaceFile);
    }
    return shareView_;
}

std::shared_ptr<ui::View> UMShare::backView() {
    if (!backView_) {
        // Made at the main screen's bounds when first used and coloured 70% black.
        backView_ = ui::View::create(gfx::Screen::main()->bounds());
        backView_->setBackgroundColor(ui::Color(0, 0, 0, 0.7));
    }
    return backView_;
}

std::shared_ptr<ui::Window> UMShare::window() {
    auto key = ui::Application::sharedApplication()->keyWindow();
    // Kept weakly so that placePanel and the slide animations later act on the same window.
    window_ = key;
    return key;
}

std::string UMShare::cutShareText(const std::string& text) {
    // Example: a 139-unit text comes back unchanged, while a 140-unit text is passed to
    // truncateGraphemes with a limit of 139.
    if (fnd::text::utf16Length(text) < kShareTextLimit) return text;
    return fnd::text::truncateGraphemes(text, kShareTextLimit - 1);
}

void UMShare::sharedToURL(const std::string& url, const std::string& title, std::weak_ptr<const void> delegate,
                          gfx::ImagePtr image, const std::string& sharedText) {
    if (!image) image = gfx::Image::named("logo");
    url_ = url;
    title_ = title;
    shareText_ = sharedText;
    image_ = std::move(image);
    delegate_ = std::move(delegate);

    auto panel = shareView();
    auto win = window();
    // Without a panel or a key window nothing is shown, but the content has already been stored.
    if (!panel || !win) return;
    panel->setUmDelegate(weak_from_this());
    auto back = backView();
    win->addSubview(back);
    back->addSubview(panel);

    // Removes the constraints from the previous call so that repeated shares do not pile up
    // duplicate width and height constraints.
    win->removeConstraints(panelConstraints_);
    panel->setTranslatesAutoresizingMaskIntoConstraints(false);
    panelConstraints_ = ui::LayoutConstraint::constraintsWithVisualFormat("|-0-[view]-0-|", {}, {{"view", panel}});
    panelConstraints_.push_back(ui::LayoutConstraint::constraintWithItem(
        panel, ui::LayoutAttribute::Height, ui::LayoutRelation::Equal, nullptr, ui::LayoutAttribute::NotAnAttribute,
        1, UMShareView::kPanelHeight));
    win->addConstraints(panelConstraints_);
    // Offset 0 puts the panel's top on the window's bottom edge, out of sight. The layout pass
    // applies this before the delayed slide animates from there.
    placePanel(0);
    win->layoutIfNeeded();

    std::weak_ptr<UMShare> weak = weak_from_this();
    // After the delay the panel slides in. afterShareAction skips the slide if the panel was
    // picked or cancelled in the meantime.
    fnd::MainQueue::after(kShowDelay, [weak] {
        if (auto self = weak.lock()) self->afterShareAction();
    });
}

// Replaces the constraint that places the panel's top edge: `offset` above
// the window's bottom.
void UMShare::placePanel(double offset) {
    auto win = window_.lock();
    if (!win || !shareView_) return;
    if (topShareViewConstraint_) win->removeConstraint(topShareViewConstraint_);
    topShareViewConstraint_ =
        ui::LayoutConstraint::constraintWithItem(shareView_, ui::LayoutAttribute::Top, ui::LayoutRelation::Equal, win,
                                                 ui::LayoutAttribute::Bottom, 1, -offset);
    win->addConstraint(topShareViewConstraint_);
}

void UMShare::afterShareAction() {
    // Cancelled or picked before the slide began.
    if (!shareView_ || !shareView_->superview()) return;
    std::weak_ptr<UMShare> weak = weak_from_this();
    ui::View::animateWithDuration(kSlideDuration, [weak] {
        auto self = weak.lock();
        if (!self) return;
        self->placePanel(UMShareView::kPanelHeight);
        if (auto win = self->window_.lock()) win->layoutIfNeeded();
    });
}

void UMShare::UMShareViewDidSelected(long index, UMShareView&) {
    auto service = sdk::ShareService::shared();
    // Every network's settings are rewritten on each pick, whichever target was chosen.
    service->setContentSettings("wxsession", {url_, title_});
    service->setContentSettings("wxtimeline", {url_, title_});
    service->setMessageType(sdk::ShareService::Network::WeChat, 0);
    service->setExtendedTitle(title_);
    // The cut text is stored back, so a later pick posts the same shortened text.
    shareText_ = cutShareText(shareText_);
    service->setContentSettings("qq", {url_, title_});
    service->setContentSettings("qzone", {url_, title_});
    service->setMessageType(sdk::ShareService::Network::QQ, 0);

    // An index outside 0–4 posts nothing but still removes the panel.
    if (index >= 0 && index < static_cast<long>(std::size(kTargets))) {
        const Target& target = kTargets[index];
        std::string text = shareText_;
        std::optional<sdk::ShareService::URLResource> resource;
        if (target.withURL) {
            // For Weibo the URL is appended straight onto the text with no separator, and is also
            // sent as a resource.
            text += url_;
            resource = sdk::ShareService::URLResource{url_, 0};
        }
        std::weak_ptr<UMShare> weak = weak_from_this();
        service->post(target.platform, text, image_, resource, delegate_,
                      [weak](const sdk::ShareService::Response& response) {
                          auto self = weak.lock();
                          if (!self) return;
                          if (response.code == sdk::ShareService::kSuccess) self->sharedSuccess();
                          else self->sharedFailed();
                      });
    }
    // The panel is removed at once, without the slide-down that cancel uses. The post's outcome
    // arrives later through the weak callback.
    removeShareView();
}

void UMShare::UMSahreViewCancel() {
    std::weak_ptr<UMShare> weak = weak_from_this();
    ui::View::animateWithDuration(
        kSlideDuration,
        [weak] {
            auto self = weak.lock();
            if (!self) return;
            self->placePanel(0);
            if (auto win = self->window_.lock()) win->layoutIfNeeded();
        },
        [weak](bool) {
            // Removal waits until the slide-down has finished.
            if (auto self = weak.lock()) self->removeShareView();
        });
}

void UMShare::removeShareView() {
    if (shareView_) shareView_->removeFromSuperview();
    if (backView_) backView_->removeFromSuperview();
}

void UMShare::sharedSuccess() { fnd::NotificationCenter::defaultCenter()->post(kSharedCallBackNotification, 0); }

void UMShare::sharedFailed() { fnd::NotificationCenter::defaultCenter()->post(kSharedCallBackNotification, 1); }

void UMShare::didFinishGetUMSocialDataInViewController(const sdk::ShareService::Response& response) {
    if (response.code == sdk::ShareService::kSuccess) {
        // Logs the first key of the response data, or an empty name when the data is empty.
        fnd::logf("share to sns name is %s", response.data.empty() ? "" : response.data.begin()->first.c_str());
        sharedSuccess();
    } else {
        sharedFailed();
    }
}
