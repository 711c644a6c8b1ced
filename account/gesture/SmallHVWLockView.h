#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/View.h"

// One node of the thumbnail; its tag is its node number; it takes no touches.
class SmallHVWLockButton : public ui::Button {
public:
    static constexpr const char* kNormalImage = "little_normal";
    static constexpr const char* kSelectedImage = "little_high";
    static constexpr const char* kErrorImage = "little_hight_error";

    explicit SmallHVWLockButton(int node);
};

// The thumbnail above a pad: nine small nodes that echo a pattern.
class SmallHVWLockView : public ui::View {
public:
    static constexpr double kNodeSide = 14;

    // The thumbnail with its nine nodes (tags 0 to 8, subview index = node number).
    static std::shared_ptr<SmallHVWLockView> create(const ui::Rect& frame = {});
    explicit SmallHVWLockView(const ui::Rect& frame = {});

    // The pattern shown (node numbers), none when empty.
    const std::optional<std::vector<int>>& trackArray() const { return trackArray_; }
    // The nodes in node-number order, filled at each layout pass (empty before the first).
    const std::vector<std::shared_ptr<SmallHVWLockButton>>& buttonArray() const { return buttonArray_; }
    std::shared_ptr<SmallHVWLockButton> node(int number) const;

    // Shows a pattern in place of the one shown.
    void setTrackArray(const std::vector<int>& track);
    // Un-shows the pattern held.
    void cleanButtonSelected();
    // The empty thumbnail.
    void resetTrackingState();
    // The error look for the pattern shown.
    void errorShow();

    void layoutSubviews() override;

private:
    std::optional<std::vector<int>> trackArray_;
    std::vector<std::shared_ptr<SmallHVWLockButton>> buttonArray_;
};
