#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/View.h"

class HVWLockView;

// One node of the pattern pad; its tag is its node number. It takes no
// touches itself: the pad hit-tests against touchFrame.
class HVWLockButton : public ui::Button {
public:
    static constexpr const char* kNormalImage = "gesture_node_normal";
    static constexpr const char* kSelectedImage = "gesture_node_highlighted";
    static constexpr const char* kErrorImage = "gesture_node_error";

    explicit HVWLockButton(int node);

    // Where a touch hits this node, in the pad's coordinates.
    ui::Rect touchFrame;

    void layoutSubviews() override;
};

class HVWLockViewDelegate {
public:
    virtual ~HVWLockViewDelegate() = default;
    // The finger lifted: the nodes drawn, in order, as digits "0" to "8".
    virtual void didFinishedWithPath(HVWLockView& /*pad*/, const std::string& /*path*/) {}
};

// The 3×3 pattern pad: tracks one finger, fills in a node the finger jumps
// over, draws the line and hands the delegate the path on lift-off. It never
// judges a pattern; its owner resets it or shows the error look.
class HVWLockView : public ui::View {
public:
    static constexpr uint32_t kStrokeColor = 0x1889CD;
    static constexpr uint32_t kErrorStrokeColor = 0xF84A56;

    // The pad with its nine nodes (tags 0 to 8, subview index = node number).
    static std::shared_ptr<HVWLockView> create(const ui::Rect& frame = {});
    explicit HVWLockView(const ui::Rect& frame = {});

    std::weak_ptr<HVWLockViewDelegate> delegate;

    // The nodes of the pattern being drawn, in the order they joined it.
    const std::vector<std::shared_ptr<HVWLockButton>>& selectedButtons() const { return selectedButtons_; }
    ui::Point currentTouchLocation() const { return currentTouchLocation_; }
    ui::Color strokeColor() const { return strokeColor_; }
    // Set once the finger has lifted; the line then stops at the last node.
    bool theEnd() const { return theEnd_; }
    std::shared_ptr<HVWLockButton> node(int number) const;

    // Back to the empty pad.
    void resetDrawView();
    // The error look for the current selection.
    void errorDrawView();

    // The node between two nodes that a straight move jumps over, or -1.
    static int getMidIndex(int first, int current);
    static bool whetherSkipWithFirst(int first, int current) { return getMidIndex(first, current) >= 0; }
    // Selects the node jumped over on the way to `button`, if any.
    void dealSkipButton(const std::shared_ptr<HVWLockButton>& button);

    void layoutSubviews() override;
    void drawRect(gfx::Canvas& canvas, const ui::Rect& rect) override;
    void touchesBegan(const ui::TouchList& touches, const ui::Event& event) override;
    void touchesMoved(const ui::TouchList& touches, const ui::Event& event) override;
    void touchesEnded(const ui::TouchList& touches, const ui::Event& event) override;
    // A cancelled touch reports nothing; the selection stays.
    void touchesCancelled(const ui::TouchList& touches, const ui::Event& event) override;

    // The side of a node on this screen (64 points on a 375-point screen).
    static double nodeSide();

private:
    bool isSelectedNode(const HVWLockButton* button) const;

    std::vector<std::shared_ptr<HVWLockButton>> selectedButtons_;
    ui::Point currentTouchLocation_;
    ui::Color strokeColor_;
    bool theEnd_ = false;
};
