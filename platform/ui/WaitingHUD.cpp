/*
 * Keeps one waiting indicator in the state reached through fnd::shared, which every WaitingHUD
 * entry point reads and writes. Both show calls go through present, which builds the overlay view
 * tree on first use and afterwards only restyles it, sets the status and moves it onto the key
 * window. dismiss fades the overlay out and removes it in the animation's completion. A generation
 * counter, bumped by both, lets a late fade completion tell whether a newer show has happened
 * since.
 */
#include "platform/ui/WaitingHUD.h"

#include "platform/foundation/Registry.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Window.h"

namespace ui {

namespace {
struct WaitingHUDState {
    WaitingHUDStyle style = WaitingHUDStyle::Light;
    WaitingHUDMaskType mask = WaitingHUDMaskType::None;
    WaitingHUDAnimationType animation = WaitingHUDAnimationType::Flat;
    ViewPtr overlay;
    std::shared_ptr<Label> label;
    std::string status;
    bool visible = false;
    unsigned generation = 0;
};

std::shared_ptr<WaitingHUDState> state() { return fnd::shared<WaitingHUDState>(); }

void present(const std::string& status) {
    auto st = state();
    // Invalidates any fade started by an earlier dismiss: if that dismiss left 5, this makes 6, so
    // its completion no longer matches and the overlay stays.
    ++st->generation;
    st->status = status;
    st->visible = true;
    auto window = Window::keyWindow();
    if (!st->overlay) {
        st->overlay = View::create();
        st->overlay->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
        auto bezel = View::create(Rect(0, 0, 120, 120));
        // The bezel is found again by this tag on every present, since the state keeps no pointer
        // to it.
        bezel->setTag(1);
        bezel->layer()->setCornerRadius(14);
        auto spinner = ActivityIndicatorView::create(ActivityIndicatorStyle::WhiteLarge);
        spinner->setFrame(Rect(42, 30, 37, 37));
        spinner->startAnimating();
        bezel->addSubview(spinner);
        st->label = Label::create(Rect(8, 76, 104, 36));
        st->label->setTextAlignment(TextAlignment::Center);
        st->label->setNumberOfLines(2);
        st->label->setFont(gfx::Font::systemFont(15));
        bezel->addSubview(st->label);
        st->overlay->addSubview(bezel);
    }
    auto& o = st->overlay;
    bool dark = st->style == WaitingHUDStyle::Dark;
    o->viewWithTag(1)->setBackgroundColor(dark ? Color(0, 0, 0, 0.8) : Color(1, 1, 1, 0.9));
    st->label->setTextColor(dark ? Color::whiteColor() : Color::blackColor());
    st->label->setText(status);
    // Black, Custom and Gradient dim the screen; Clear blocks touches without dimming, and None
    // takes no touches at all.
    bool dims = st->mask == WaitingHUDMaskType::Black || st->mask == WaitingHUDMaskType::Custom ||
                st->mask == WaitingHUDMaskType::Gradient;
    o->setBackgroundColor(dims ? std::optional<Color>(Color(0, 0, 0, 0.5)) : std::nullopt);
    o->setUserInteractionEnabled(st->mask != WaitingHUDMaskType::None);
    // Resets the alpha that a running dismiss fade may have lowered.
    o->setAlpha(1);
    // With no key window the state still reads visible, but the overlay is neither sized nor
    // moved.
    if (window) {
        o->setFrame(window->bounds());
        o->viewWithTag(1)->setCenter({window->bounds().midX(), window->bounds().midY()});
        // Detaching it from any other superview first means a change of key window moves the
        // overlay to the new window.
        if (o->superview() != window) o->removeFromSuperview();
        window->addSubview(o);
    }
}
} // namespace

void WaitingHUD::setDefaultStyle(WaitingHUDStyle style) { state()->style = style; }
void WaitingHUD::setDefaultMaskType(WaitingHUDMaskType mask) { state()->mask = mask; }
void WaitingHUD::setDefaultAnimationType(WaitingHUDAnimationType type) { state()->animation = type; }
WaitingHUDStyle WaitingHUD::defaultStyle() { return state()->style; }
WaitingHUDMaskType WaitingHUD::defaultMaskType() { return state()->mask; }
WaitingHUDAnimationType WaitingHUD::defaultAnimationType() { return state()->animation; }

void WaitingHUD::show() { present(""); }

void WaitingHUD::showWithStatus(const std::string& status) { present(status); }

void WaitingHUD::dismiss() {
    auto st = state();
    // Dismissing when nothing is shown does nothing, so it never bumps the generation.
    if (!st->visible) return;
    st->visible = false;
    st->status.clear();
    unsigned gen = ++st->generation;
    auto overlay = st->overlay;
    if (!overlay) return;
    // The mask stops taking touches at once; the view fades out on the clock.
    overlay->setUserInteractionEnabled(false);
    // The completion holds the state only weakly but the overlay strongly, so the view lives until
    // it is removed.
    std::weak_ptr<WaitingHUDState> weak = st;
    View::animateWithDuration(kFadeDuration, [overlay] { overlay->setAlpha(0); }, [weak, gen, overlay](bool) {
        auto s = weak.lock();
        if (s && s->generation == gen) overlay->removeFromSuperview();
    });
}

bool WaitingHUD::isVisible() { return state()->visible; }

std::string WaitingHUD::status() { return state()->status; }

ViewPtr WaitingHUD::overlay() {
    auto st = state();
    // The overlay counts as on screen while it has a superview, which lasts through the fade until
    // the completion removes it.
    return st->overlay && st->overlay->superview() ? st->overlay : nullptr;
}

} // namespace ui
