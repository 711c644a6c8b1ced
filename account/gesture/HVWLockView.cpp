/*
 * A 3×3 pattern pad made of nine node buttons that take no touches; the pad lays them out and
 * hit-tests their touch frames itself. Each touch callback adds newly touched nodes to
 * selectedButtons_, first adding any node passed over in a straight jump. drawRect strokes a line
 * through the selected centres and on to the finger until lift-off. On lift-off the tags become a
 * digit string for the weak delegate. The selection stays until the owner calls resetDrawView;
 * errorDrawView only recolours it.
 */
#include "account/gesture/HVWLockView.h"

#include <algorithm>
#include <cstdlib>

#include "Tool/Category/UIColor/UIColor+ColorExtension.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/Touch.h"

namespace {
constexpr int kNodeCount = 9;
constexpr double kLineWidth = 1.0;
} // namespace

// --- HVWLockButton

HVWLockButton::HVWLockButton(int node) : ui::Button(ui::Rect(), ui::ButtonType::Custom) {
    setTag(node);
    setUserInteractionEnabled(false);
    setBackgroundImage(gfx::Image::named(kNormalImage), ui::ControlStateNormal);
    setBackgroundImage(gfx::Image::named(kSelectedImage), ui::ControlStateSelected);
}

void HVWLockButton::layoutSubviews() {
    ui::Button::layoutSubviews();
    // Recentres the touch area on the button at the current node side, so a resize keeps
    // hit-testing in step with the drawn node.
    const double side = HVWLockView::nodeSide();
    const ui::Point c = center();
    touchFrame = ui::Rect(c.x - side / 2, c.y - side / 2, side, side);
}

// --- HVWLockView

std::shared_ptr<HVWLockView> HVWLockView::create(const ui::Rect& frame) {
    auto pad = std::make_shared<HVWLockView>(frame);
    // Subviews are added in node order, so node(i) finds a node by its subview index.
    for (int i = 0; i < kNodeCount; ++i) pad->addSubview(std::make_shared<HVWLockButton>(i));
    return pad;
}

HVWLockView::HVWLockView(const ui::Rect& frame) : ui::View(frame), strokeColor_(ext::colorWithHEX(kStrokeColor)) {
    setBackgroundColor(gfx::Color::withWhite(1, 0));
}

// Scales with the main screen width: on a 414-wide screen this is 414 × 64 / 375 ≈ 70.7.
double HVWLockView::nodeSide() { return gfx::Screen::main()->size().width * 64 / 375; }

std::shared_ptr<HVWLockButton> HVWLockView::node(int number) const {
    // A number out of range, or a subview that is not a node, gives null; every caller skips such
    // a node.
    if (number < 0 || static_cast<size_t>(number) >= subviews().size()) return nullptr;
    return std::dynamic_pointer_cast<HVWLockButton>(subviews()[static_cast<size_t>(number)]);
}

void HVWLockView::layoutSubviews() {
    ui::View::layoutSubviews();
    // Rows are spaced by the width-based margin: the pad is meant to be square.
    const double side = nodeSide();
    // Four equal gaps around three nodes fill the width: a 280-wide pad with 64-wide nodes gives
    // (280 − 192) / 4 = 22, so columns start at 22, 108 and 194.
    const double margin = (bounds().width() - 3 * side) * 0.25;
    for (int i = 0; i < kNodeCount; ++i) {
        auto button = node(i);
        if (!button) continue;
        const int column = i % 3, row = i / 3;
        const ui::Rect frame(margin + column * (side + margin), margin + row * (side + margin), side, side);
        button->setFrame(frame);
        // A move without a change of size lays out no node: keep its touch area with it.
        button->touchFrame = frame;
    }
}

bool HVWLockView::isSelectedNode(const HVWLockButton* button) const {
    return std::any_of(selectedButtons_.begin(), selectedButtons_.end(),
                       [button](const auto& b) { return b.get() == button; });
}

int HVWLockView::getMidIndex(int first, int current) {
    if (first < 0 || first >= kNodeCount || current < 0 || current >= kNodeCount) return -1;
    // Row and column offsets from the first node to the current one; for example, 0 to 8 gives dr
    // = 2 and dc = 2.
    const int dr = current / 3 - first / 3, dc = current % 3 - first % 3;
    // Two apart along a row, a column or a diagonal: the node in the middle.
    const bool rowStep = dr == 0 || std::abs(dr) == 2, columnStep = dc == 0 || std::abs(dc) == 2;
    if (!rowStep || !columnStep || (dr == 0 && dc == 0)) return -1;
    // When both offsets are 0 or ±2 the middle index is the average: 0 and 8 give 4, 2 and 6 give
    // 4, and 0 and 2 give 1. Nodes 0 and 5 (dr = 1) give -1, and so do neighbours.
    return (first + current) / 2;
}

void HVWLockView::dealSkipButton(const std::shared_ptr<HVWLockButton>& button) {
    if (selectedButtons_.empty() || !button) return;
    const int mid = getMidIndex(selectedButtons_.back()->tag(), button->tag());
    // Node 0 can never lie between two nodes, so this only turns away the -1 of a move with no
    // middle node.
    if (mid < 1) return;
    auto between = node(mid);
    if (!between) return;
    between->setSelected(true);
    // A middle node already in the path is lit again but not added a second time.
    if (!isSelectedNode(between.get())) selectedButtons_.push_back(between);
}

void HVWLockView::touchesBegan(const ui::TouchList& touches, const ui::Event& event) {
    // A new touch runs the same hit-test as a move, so a node under the first contact joins at
    // once; without a reset by the owner it extends the earlier selection.
    touchesMoved(touches, event);
    theEnd_ = false;
}

void HVWLockView::touchesMoved(const ui::TouchList& touches, const ui::Event& /*event*/) {
    if (touches.empty() || !touches.front()) return;
    const ui::Point p = touches.front()->locationInView(self());
    for (int i = 0; i < kNodeCount; ++i) {
        auto button = node(i);
        if (!button) continue;
        if (button->touchFrame.contains(p)) {
            button->setSelected(true);
            if (!isSelectedNode(button.get())) {
                // The skipped node joins before the new one, so the path keeps the order in which
                // the finger passed them.
                dealSkipButton(button);
                selectedButtons_.push_back(button);
            }
        }
        currentTouchLocation_ = p;
    }
    // Redraws even when no node was hit, so the line's loose end follows the finger.
    setNeedsDisplay();
}

void HVWLockView::touchesEnded(const ui::TouchList& /*touches*/, const ui::Event& /*event*/) {
    std::string path;
    // Tags 0 to 8 become '0' to '8'; for example, nodes 0, 1, 2, 5 give "0125". An empty selection
    // hands over an empty string.
    for (const auto& b : selectedButtons_) path += static_cast<char>('0' + b->tag());
    if (auto d = delegate.lock()) d->didFinishedWithPath(*this, path);
    // Set after the delegate call, so later redraws end the line at the last node instead of at
    // the finger.
    theEnd_ = true;
    setNeedsDisplay();
}

void HVWLockView::touchesCancelled(const ui::TouchList& /*touches*/, const ui::Event& /*event*/) {}

void HVWLockView::drawRect(gfx::Canvas& canvas, const ui::Rect& rect) {
    ui::View::drawRect(canvas, rect);
    if (selectedButtons_.empty()) return;
    canvas.beginPath();
    canvas.moveTo(selectedButtons_.front()->center());
    // Node centres are in the pad's own coordinates, the same space as the stored touch point.
    for (size_t i = 1; i < selectedButtons_.size(); ++i) canvas.lineTo(selectedButtons_[i]->center());
    if (!theEnd_) canvas.lineTo(currentTouchLocation_);
    canvas.setLineCap(gfx::LineCap::Round);
    canvas.setLineJoin(gfx::LineJoin::Bevel);
    canvas.strokePath(strokeColor_, kLineWidth);
}

void HVWLockView::resetDrawView() {
    for (const auto& b : selectedButtons_) {
        b->setSelected(false);
        // errorDrawView swaps in the error image for the selected state, so the normal selected
        // image is put back here before the nodes are used again.
        b->setBackgroundImage(gfx::Image::named(HVWLockButton::kSelectedImage), ui::ControlStateSelected);
    }
    selectedButtons_.clear();
    strokeColor_ = ext::colorWithHEX(kStrokeColor);
    setNeedsDisplay();
}

void HVWLockView::errorDrawView() {
    for (const auto& b : selectedButtons_)
        b->setBackgroundImage(gfx::Image::named(HVWLockButton::kErrorImage), ui::ControlStateSelected);
    strokeColor_ = ext::colorWithHEX(kErrorStrokeColor);
    setNeedsDisplay();
}
