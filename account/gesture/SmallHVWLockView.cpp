/*
 * Builds a 3 by 3 thumbnail of nodes that ignore touches and echo a drawn pattern. create adds the
 * nine nodes in order, so the subview index equals the node number. layoutSubviews places them and
 * refills buttonArray_, which setTrackArray uses to select nodes. Clearing and the error look go
 * through node() and trackArray_ instead. errorShow swaps each selected node's image for the error
 * one, and cleanButtonSelected puts the normal image back.
 */
#include "account/gesture/SmallHVWLockView.h"

#include "platform/graphics/Image.h"

namespace {
constexpr int kNodeCount = 9;
} // namespace

SmallHVWLockButton::SmallHVWLockButton(int node) : ui::Button(ui::Rect(), ui::ButtonType::Custom) {
    setTag(node);
    setUserInteractionEnabled(false);
    setBackgroundImage(gfx::Image::named(kNormalImage), ui::ControlStateNormal);
    setBackgroundImage(gfx::Image::named(kSelectedImage), ui::ControlStateSelected);
}

std::shared_ptr<SmallHVWLockView> SmallHVWLockView::create(const ui::Rect& frame) {
    auto thumbnail = std::make_shared<SmallHVWLockView>(frame);
    for (int i = 0; i < kNodeCount; ++i) thumbnail->addSubview(std::make_shared<SmallHVWLockButton>(i));
    return thumbnail;
}

SmallHVWLockView::SmallHVWLockView(const ui::Rect& frame) : ui::View(frame) {
    setBackgroundColor(gfx::Color::withWhite(1, 0));
}

std::shared_ptr<SmallHVWLockButton> SmallHVWLockView::node(int number) const {
    // A number outside 0 to subview count minus 1 gives null, and so does a subview that is not a
    // node.
    if (number < 0 || static_cast<size_t>(number) >= subviews().size()) return nullptr;
    return std::dynamic_pointer_cast<SmallHVWLockButton>(subviews()[static_cast<size_t>(number)]);
}

void SmallHVWLockView::layoutSubviews() {
    ui::View::layoutSubviews();
    buttonArray_.clear();
    // Four equal gaps around three nodes: a 100-wide view gives (100 - 42) / 4 = 14.5, so node 4
    // (row 1, column 1) lands at x = 14.5 + 28.5 = 43.
    const double margin = (bounds().width() - 3 * kNodeSide) * 0.25;
    for (int i = 0; i < kNodeCount; ++i) {
        auto button = node(i);
        if (!button) continue;
        const int column = i % 3, row = i / 3;
        button->setFrame(ui::Rect(margin + column * (margin + kNodeSide), margin + row * (margin + kNodeSide),
                                  kNodeSide, kNodeSide));
        buttonArray_.push_back(button);
    }
}

void SmallHVWLockView::setTrackArray(const std::vector<int>& track) {
    // The old pattern is cleared first, error images included, before the new one is stored.
    cleanButtonSelected();
    trackArray_ = track;
    // Before the first layout there are no nodes to mark.
    for (int n : track)
        if (n >= 0 && static_cast<size_t>(n) < buttonArray_.size()) buttonArray_[static_cast<size_t>(n)]->setSelected(true);
}

void SmallHVWLockView::cleanButtonSelected() {
    // Nothing is shown while no pattern is held.
    if (!trackArray_) return;
    for (int n : *trackArray_) {
        if (auto button = node(n)) {
            button->setSelected(false);
            // Puts back the normal selected image that errorShow may have replaced.
            button->setBackgroundImage(gfx::Image::named(SmallHVWLockButton::kSelectedImage), ui::ControlStateSelected);
        }
    }
}

void SmallHVWLockView::resetTrackingState() {
    cleanButtonSelected();
    // After this, errorShow and cleanButtonSelected do nothing until a pattern is set again.
    trackArray_.reset();
    setNeedsDisplay();
}

void SmallHVWLockView::errorShow() {
    if (!trackArray_) return;
    for (int n : *trackArray_)
        if (auto button = node(n))
            button->setBackgroundImage(gfx::Image::named(SmallHVWLockButton::kErrorImage), ui::ControlStateSelected);
    setNeedsDisplay();
}
