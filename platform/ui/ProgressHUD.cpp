/*
 * Builds and manages HUD overlays that cover a host view. The static helpers create HUDs, find
 * them among the host's direct subviews and hide them. build assembles a bezel holding a spinner
 * and two labels, and layoutSubviews sizes that bezel to its visible parts and centres it. Hiding
 * goes through hideAnimated, either at once or after a fade, and ends in finishHide, which removes
 * the HUD when asked and runs the completion. A delayed hide is a main-queue timer holding only a
 * weak reference, so a HUD released first never hides.
 */
#include "platform/ui/ProgressHUD.h"

#include <algorithm>

#include "platform/foundation/RunLoop.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Label.h"

namespace ui {

namespace {
constexpr double kMargin = 20;
}

std::shared_ptr<ProgressHUD> ProgressHUD::showHUDAddedTo(const ViewPtr& view, bool animated) {
    if (!view) return nullptr;
    // The HUD takes the host's current bounds, and its autoresizing mask keeps it covering the
    // host as the host resizes.
    auto hud = std::make_shared<ProgressHUD>(view->bounds());
    // build comes first: the text accessors and setters reach label_ and details_ directly, and
    // those exist only after build.
    hud->build();
    view->addSubview(hud);
    hud->show(animated);
    return hud;
}

std::shared_ptr<ProgressHUD> ProgressHUD::showText(const ViewPtr& view, const std::string& text, double seconds) {
    auto hud = showHUDAddedTo(view, true);
    if (!hud) return nullptr;
    hud->setMode(ProgressHUDMode::Text);
    hud->setLabelText(text);
    // The hide countdown starts as the HUD appears, so `seconds` counts from then, and the fade
    // adds kFadeDuration on top.
    hud->hideAnimated(true, seconds);
    return hud;
}

std::vector<std::shared_ptr<ProgressHUD>> ProgressHUD::HUDsForView(const ViewPtr& view) {
    std::vector<std::shared_ptr<ProgressHUD>> out;
    if (!view) return out;
    // Only direct subviews are checked, and the result keeps the host's subview order.
    for (auto& s : view->subviews())
        if (auto h = std::dynamic_pointer_cast<ProgressHUD>(s)) out.push_back(h);
    return out;
}

bool ProgressHUD::hideHUDForView(const ViewPtr& view, bool animated) {
    auto huds = HUDsForView(view);
    // Walks from the last subview backwards and hides only the first HUD still shown. A HUD
    // already fading is passed over, so a second call reaches the next one.
    for (auto it = huds.rbegin(); it != huds.rend(); ++it)
        if ((*it)->isShown()) {
            (*it)->hideAnimated(animated);
            return true;
        }
    return false;
}

ProgressHUD::ProgressHUD(const Rect& frame) : View(frame) {
    // Touches pass through to the host's content beneath.
    setUserInteractionEnabled(false);
    setAutoresizingMask(FlexibleWidth | FlexibleHeight);
}

ProgressHUD::~ProgressHUD() {
    if (hideTimer_) hideTimer_->invalidate();
}

void ProgressHUD::build() {
    bezel_ = View::create();
    bezel_->setBackgroundColor(Color(0, 0, 0, 0.8));
    bezel_->layer()->setCornerRadius(5);
    spinner_ = ActivityIndicatorView::create(ActivityIndicatorStyle::WhiteLarge);
    spinner_->startAnimating();
    label_ = Label::create();
    label_->setTextColor(Color::whiteColor());
    label_->setFont(gfx::Font::boldSystemFont(16));
    label_->setTextAlignment(TextAlignment::Center);
    label_->setNumberOfLines(0);
    details_ = Label::create();
    details_->setTextColor(Color::whiteColor());
    details_->setFont(gfx::Font::boldSystemFont(12));
    details_->setTextAlignment(TextAlignment::Center);
    details_->setNumberOfLines(0);
    bezel_->addSubview(spinner_);
    bezel_->addSubview(label_);
    bezel_->addSubview(details_);
    addSubview(bezel_);
    // Lays out once here so the bezel has a frame even before any text or mode is set.
    layoutSubviews();
}

void ProgressHUD::setMode(ProgressHUDMode m) {
    mode_ = m;
    layoutSubviews();
}

const std::string& ProgressHUD::labelText() const { return label_->text(); }

void ProgressHUD::setLabelText(const std::string& text) {
    label_->setText(text);
    layoutSubviews();
}

const std::string& ProgressHUD::detailsLabelText() const { return details_->text(); }

void ProgressHUD::setDetailsLabelText(const std::string& text) {
    details_->setText(text);
    layoutSubviews();
}

void ProgressHUD::layoutSubviews() {
    if (!bezel_) return;
    Rect b = bounds();
    // Text wraps within the host width less two margins on each side; a host narrower than 80
    // points gives a width of 0.
    double maxW = std::max(0.0, b.width() - 4 * kMargin);
    bool spin = mode_ == ProgressHUDMode::Indeterminate;
    spinner_->setHidden(!spin);
    Size ss = spin ? spinner_->sizeThatFits({}) : Size{};
    // An empty label adds no size, so a HUD with one text has no gap for the other. A height of
    // 1e6 leaves wrapping effectively unbounded.
    Size ls = label_->text().empty() ? Size{} : label_->sizeThatFits({maxW, 1e6});
    Size ds = details_->text().empty() ? Size{} : details_->sizeThatFits({maxW, 1e6});
    // Example: a spinner 37 wide, a label 120 wide, no details and a host 320 wide. maxW is 240,
    // so w = min(240, 120) + 40 = 160, and heights stack with a 20-point margin above and below.
    double w = std::min(maxW, std::max({ss.width, ls.width, ds.width})) + 2 * kMargin;
    double h = ss.height + ls.height + ds.height + 2 * kMargin;
    double y = kMargin;
    spinner_->setFrame(Rect((w - ss.width) / 2, y, ss.width, ss.height));
    y += ss.height;
    label_->setFrame(Rect(kMargin, y, w - 2 * kMargin, ls.height));
    y += ls.height;
    details_->setFrame(Rect(kMargin, y, w - 2 * kMargin, ds.height));
    // Centred in the host; a box taller than the host gets a negative y and overflows both edges
    // equally.
    bezel_->setFrame(Rect((b.width() - w) / 2, (b.height() - h) / 2, w, h));
}

void ProgressHUD::show(bool) {
    shown_ = true;
    setAlpha(1);
}

void ProgressHUD::hideAnimated(bool animated) {
    // A second hide, or a hide on a HUD never shown, does nothing. shown_ drops at once, so
    // isShown and hideHUDForView treat a fading HUD as gone.
    if (!shown_) return;
    shown_ = false;
    // A pending delayed hide is cancelled so it does not fire later against this already hidden
    // HUD.
    if (hideTimer_) hideTimer_->invalidate();
    hideTimer_.reset();
    if (!animated) return finishHide();
    // Only a weak reference rides in the completion, so a HUD released during the fade never
    // reaches finishHide.
    std::weak_ptr<ProgressHUD> weak = std::static_pointer_cast<ProgressHUD>(self());
    View::animateWithDuration(kFadeDuration, [this] { setAlpha(0); }, [weak](bool) {
        if (auto h = weak.lock()) h->finishHide();
    });
}

void ProgressHUD::hideAnimated(bool animated, double afterDelay) {
    // A newer delayed hide replaces the pending one rather than adding a second.
    if (hideTimer_) hideTimer_->invalidate();
    std::weak_ptr<ProgressHUD> weak = std::static_pointer_cast<ProgressHUD>(self());
    hideTimer_ = fnd::MainQueue::after(afterDelay, [weak, animated] {
        if (auto h = weak.lock()) {
            // The timer is dropped before hiding so that hideAnimated does not invalidate the
            // timer that is firing now.
            h->hideTimer_.reset();
            h->hideAnimated(animated);
        }
    });
}

void ProgressHUD::finishHide() {
    // Holds a strong reference, since removeFromSuperview may drop the host's reference, which
    // could be the last, before the completion runs.
    auto keep = self();
    if (removeOnHide_) removeFromSuperview();
    // Moving the completion out runs it at most once and lets it install a new one.
    if (auto fn = std::move(completion_)) fn();
}

} // namespace ui
