// The animation half of View: blocks on the main run loop's clock.
#include <algorithm>

#include "platform/foundation/Registry.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/View.h"

namespace ui {

namespace {

// One animation block: the views changed inside it and the completion to call once its timer
// fires.
struct AnimationRecord {
    std::vector<std::weak_ptr<View>> views;
    std::vector<const View*> identities;
    std::function<void(bool)> completion;
    std::shared_ptr<fnd::Timer> timer;
    bool done = false;

    // A view matches only while its weak reference is alive, so a new view at a freed address is
    // not taken for an old one.
    bool touches(const View* v) const {
        for (size_t i = 0; i < identities.size(); ++i)
            if (identities[i] == v && !views[i].expired()) return true;
        return false;
    }
};

// Process state of the animation system; reset with the registry.
struct AnimationState {
    std::vector<std::shared_ptr<AnimationRecord>> active;
    // Records of the blocks now running, innermost last; changes are noted against the top one.
    std::vector<AnimationRecord*> stack;
    // Depth of nested performWithoutAnimation calls; any value above 0 suppresses recording.
    int disabled = 0;
};

std::shared_ptr<AnimationState> state() { return fnd::shared<AnimationState>(); }

void finish(const std::shared_ptr<AnimationRecord>& rec, bool finished) {
    // The timer and removeAllAnimations can both reach a record; done makes the completion run
    // once.
    if (rec->done) return;
    rec->done = true;
    if (rec->timer) rec->timer->invalidate();
    auto st = state();
    // Leaving active before the completion means hasAnimations already answers false inside it.
    std::erase(st->active, rec);
    if (rec->completion) rec->completion(finished);
}

void run(double duration, double delay, std::function<void()> animations, std::function<void(bool)> completion) {
    auto st = state();
    auto rec = std::make_shared<AnimationRecord>();
    rec->completion = std::move(completion);
    // Pushed for the length of the block, so noteAnimatedChange calls made by animations land in
    // this record.
    st->stack.push_back(rec.get());
    if (animations) animations();
    st->stack.pop_back();
    st->active.push_back(rec);
    std::weak_ptr<AnimationRecord> weak = rec;
    // Fires once at delay plus duration, each clamped at 0: a delay of -1 with a duration of 0.3
    // fires at 0.3.
    rec->timer = fnd::MainQueue::after(std::max(0.0, delay) + std::max(0.0, duration), [weak] {
        if (auto r = weak.lock()) finish(r, true);
    });
}

} // namespace

void View::animateWithDuration(double duration, std::function<void()> animations,
                               std::function<void(bool)> completion) {
    run(duration, 0, std::move(animations), std::move(completion));
}

void View::animateWithDuration(double duration, double delay, AnimationOptions, std::function<void()> animations,
                               std::function<void(bool)> completion) {
    run(duration, delay, std::move(animations), std::move(completion));
}

void View::animateWithDuration(double duration, double delay, double, double, AnimationOptions,
                               std::function<void()> animations, std::function<void(bool)> completion) {
    // A spring settles within its duration; only the end state is kept.
    run(duration, delay, std::move(animations), std::move(completion));
}

void View::performWithoutAnimation(const std::function<void()>& changes) {
    auto st = state();
    // A counter rather than a flag, so nested calls restore the outer state correctly.
    ++st->disabled;
    if (changes) changes();
    --st->disabled;
}

bool View::inAnimationBlock() {
    auto st = state();
    return !st->stack.empty() && st->disabled == 0;
}

void View::noteAnimatedChange() {
    // A view with no owning shared_ptr is skipped, since self() needs one.
    if (weak_from_this().expired()) return;
    auto st = state();
    if (st->stack.empty() || st->disabled > 0) return;
    auto* rec = st->stack.back();
    // Each view is recorded once per block, however many changes it makes.
    if (rec->touches(this)) return;
    rec->identities.push_back(this);
    rec->views.push_back(self());
}

bool View::hasAnimations() const {
    auto st = state();
    for (auto& r : st->active)
        if (r->touches(this)) return true;
    return false;
}

void View::removeAllAnimations() {
    auto st = state();
    // Iterates a copy because matching records are erased from active inside the loop.
    auto list = st->active;
    for (auto& r : list) {
        if (!r->touches(this)) continue;
        // The completion hears "not finished" on a later turn, as on the platform.
        if (r->timer) r->timer->invalidate();
        std::erase(st->active, r);
        // The record leaves active at once, so hasAnimations turns false before the completion is
        // heard.
        fnd::MainQueue::async([r] { finish(r, false); });
    }
}

} // namespace ui
