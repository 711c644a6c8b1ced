/*
 * Builds bar button items through three factories and runs their single action. The title and
 * image factories store content and style, then pass target, action name and callback to
 * setTarget. The custom-view factory sets no callback, so sendAction returns false until setTarget
 * is called. The target is held weakly. An item given no target still fires, but one whose target
 * has been destroyed stops firing. Title fonts are kept per control-state value, with no fallback
 * between states.
 */
#include "platform/ui/BarButtonItem.h"

#include "platform/ui/ActionGate.h"

namespace ui {

std::shared_ptr<BarButtonItem> BarButtonItem::initWithTitle(const std::string& title, BarButtonItemStyle style,
                                                            const std::shared_ptr<void>& target,
                                                            const std::string& action, Action fn) {
    auto item = std::make_shared<BarButtonItem>();
    item->title_ = title;
    item->style_ = style;
    item->setTarget(target, action, std::move(fn));
    return item;
}

std::shared_ptr<BarButtonItem> BarButtonItem::initWithImage(gfx::ImagePtr image, BarButtonItemStyle style,
                                                            const std::shared_ptr<void>& target,
                                                            const std::string& action, Action fn) {
    auto item = std::make_shared<BarButtonItem>();
    item->image_ = std::move(image);
    item->style_ = style;
    item->setTarget(target, action, std::move(fn));
    return item;
}

std::shared_ptr<BarButtonItem> BarButtonItem::initWithCustomView(ViewPtr view) {
    auto item = std::make_shared<BarButtonItem>();
    item->customView_ = std::move(view);
    return item;
}

void BarButtonItem::setTarget(const std::shared_ptr<void>& target, const std::string& action, Action fn) {
    target_ = target;
    // Kept separately because an empty weak_ptr and an expired one look alike later, and
    // sendAction must know whether a target was ever given.
    hasTarget_ = bool(target);
    action_ = action;
    fn_ = std::move(fn);
}

bool BarButtonItem::hasTarget(const std::shared_ptr<void>& target) const {
    return hasTarget_ && sameTarget(target_, target);
}

bool BarButtonItem::sendAction() {
    if (!enabled_ || !fn_ || (hasTarget_ && target_.expired())) return false;
    // Keeps the item alive while the callback, which receives *this, runs. This requires the item
    // to be owned by a shared_ptr, as all three factories arrange.
    auto keep = shared_from_this();
    // The callback is copied so it stays intact even if the action calls setTarget and replaces
    // fn_ mid-call.
    auto fn = fn_;
    runThroughActionGate(keep, [&] { fn(*this); });
    return true;
}

std::optional<gfx::Font> BarButtonItem::titleFont(unsigned state) const {
    auto it = titleFonts_.find(state);
    if (it == titleFonts_.end()) return std::nullopt;
    return it->second;
}

void BarButtonItem::setTitleFont(std::optional<gfx::Font> font, unsigned state) {
    if (font)
        titleFonts_.insert_or_assign(state, *font);
    else
        titleFonts_.erase(state);
}

} // namespace ui
