/*
 * Builds a full-screen coach-mark overlay for one of two modules and removes it on the first
 * touch. The module picks, at build time, either a half-dimmed view holding one mark (mine) or a
 * dimmed background that stops a tab bar's height above the bottom and holds four marks (home).
 * layoutSubviews then places the marks from the main screen's size. showOnce checks a boolean
 * preference, then builds and shows the overlay; YES is stored under the key only from
 * dismissBlock, so the mark comes back on every load until it is touched.
 */
#include "shell/advert/QVMShadeGuideView.h"

#include "core/session/QVMUser.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/Window.h"
#include "shell/app/AppDelegate.h"
#include "shell/app/QVMTabBarController.h"

namespace {
gfx::Size screenSize() { return gfx::Screen::main()->size(); }
} // namespace

// build adds the subviews after construction; layout dereferences the icon and background
// pointers, so a view made with the constructor alone must not be laid out.
std::shared_ptr<QVMShadeGuideView> QVMShadeGuideView::initGuideViewModule(long module) {
    auto view = std::make_shared<QVMShadeGuideView>(module);
    view->build();
    return view;
}

// The frame comes from the main screen's size at construction and is not updated later.
QVMShadeGuideView::QVMShadeGuideView(long module)
    : ui::View(ui::Rect({0, 0}, screenSize())), module_(module) {}

std::shared_ptr<QVMShadeGuideView> QVMShadeGuideView::showOnce(long module, const char* preferenceKey) {
    auto defaults = fnd::UserDefaults::standardUserDefaults();
    // Already seen: returns nullptr without touching the preference.
    if (defaults->boolForKey(preferenceKey)) return nullptr;
    auto view = initGuideViewModule(module);
    // The key is copied into a std::string, so the block does not depend on the caller's pointer
    // outliving this call.
    std::string key = preferenceKey;
    // The preference is written only when a touch closes the overlay; calling disMiss directly
    // leaves the key unset.
    view->dismissBlock = [key] {
        auto d = fnd::UserDefaults::standardUserDefaults();
        d->setBool(true, key);
        d->synchronize();
    };
    view->show();
    return view;
}

void QVMShadeGuideView::build() {
    // Only the two connector images (indices 1 and 3) are made stretchable, since they take the
    // computed height L.
    auto image = [](const char* name, bool stretch) {
        auto img = gfx::Image::named(name);
        if (img && stretch) img = img->stretchable(0, 40);
        auto iv = ui::ImageView::create(img);
        return iv;
    };
    // The home overlay stays clear; only homeGuideBgView_ is dimmed, and it ends above the tab
    // bar. The clear part over the tab bar still takes the closing touch.
    setBackgroundColor(gfx::Color::clearColor());
    if (module_ == QVMShadeGuideModuleMine) {
        setBackgroundColor(gfx::Color(0, 0, 0, 0.5));
        mineGuideIcon_ = image("MineShadeIcon", false);
        addSubview(mineGuideIcon_);
    } else if (module_ == QVMShadeGuideModuleHome) {
        homeGuideBgView_ = ui::View::create();
        homeGuideBgView_->setBackgroundColor(gfx::Color(0, 0, 0, 0.5));
        // Touches on the marks and the dimming close the overlay itself.
        homeGuideBgView_->setUserInteractionEnabled(false);
        addSubview(homeGuideBgView_);
        const char* names[] = {"HomeShadeIcon1", "HomeShadeIcon2", "HomeShadeIcon3", "HomeShadeIcon4"};
        for (int i = 0; i < 4; ++i) {
            homeIcons_[i] = image(names[i], i == 1 || i == 3);
            homeGuideBgView_->addSubview(homeIcons_[i]);
        }
    }
    setNeedsLayout();
}

void QVMShadeGuideView::layoutSubviews() {
    ui::View::layoutSubviews();
    // Any other module gets no layout: the overlay is clear and empty but still closes on a touch.
    if (module_ == QVMShadeGuideModuleHome) layoutHomeGuidePageSubviews();
    else if (module_ == QVMShadeGuideModuleMine) layoutMineGuidePageSubviews();
}

void QVMShadeGuideView::layoutHomeGuidePageSubviews() {
    const double W = screenSize().width, H = screenSize().height;
    // On a 375×667 screen, the circle mark starts at 375*194/375+41 = 235.
    const double bannerBottom = W * 194 / 375 + 41;
    // L fills the space left over by the 50 points of gaps (10, 15, 15, 10). At 375×667 that is
    // (618-338-91)/2 = 94.5, so the lower connector runs from 513.5 to 608 and ends 10 above the
    // background's 618.
    const double L = (H - kTabBarHeight - (bannerBottom + 103) - 50 - 41) / 2;
    const ui::Rect bg(0, 0, bounds().width(), bounds().height() - kTabBarHeight);
    homeGuideBgView_->setFrame(bg);
    const double midX = bg.width() / 2;
    // All four marks share this centre line, a quarter of the half-width right of centre. At width
    // 375 that is 187.5+46.875 = 234.375.
    const double rightX = midX + W / 8;
    ui::Rect m1(rightX - 60, bannerBottom, 120, 103);
    // The upper connector joins the circle to the text under it, on their
    // centre line (the lower one shares it too).
    ui::Rect m2(rightX - 5.5, m1.maxY() + 10, 11, L);
    ui::Rect m3(rightX - 177.0 / 2, m2.maxY() + 15, 177, 41);
    ui::Rect m4(rightX - 5.5, bg.height() - 10 - L, 11, L);
    homeIcons_[0]->setFrame(m1);
    homeIcons_[1]->setFrame(m2);
    homeIcons_[2]->setFrame(m3);
    homeIcons_[3]->setFrame(m4);
}

void QVMShadeGuideView::layoutMineGuidePageSubviews() {
    const double W = screenSize().width, H = screenSize().height;
    // At 667 high, the mark's top is 247 when logged in and 222 otherwise; at 375×667 it is
    // 367×210.
    const double top = (QVMUser::sharedUser()->isLogin() ? H * 193 / 667 : H * 168 / 667) + 54;
    const double w = W * 367 / 375, h = H * 210 / 667;
    mineGuideIcon_->setFrame(ui::Rect(bounds().width() / 2 - w / 2, top, w, h));
}

void QVMShadeGuideView::show() {
    ui::ViewPtr host;
    // The tab bar controller's view is preferred; with no host at all, the overlay is never added.
    if (auto app = AppDelegate::shared(); app && app->tabController()) host = app->tabController()->view();
    if (!host) host = ui::Window::keyWindow();
    if (host) host->addSubview(self());
}

void QVMShadeGuideView::disMiss() {
    // Guards against a second touch during the fade repeating the callback or the animation.
    if (dismissing_) return;
    dismissing_ = true;
    // The closures hold the view weakly; if it is released before the fade ends, nothing is
    // removed twice.
    std::weak_ptr<ui::View> weak = self();
    ui::View::animateWithDuration(
        kFadeDuration, [weak] { if (auto v = weak.lock()) v->setAlpha(0); },
        [weak](bool) { if (auto v = weak.lock()) v->removeFromSuperview(); });
}

void QVMShadeGuideView::touchesBegan(const ui::TouchList&, const ui::Event&) {
    if (dismissing_) return;
    // Runs once per overlay, before the fade starts.
    if (dismissBlock) dismissBlock();
    disMiss();
}
