#pragma once

#include <optional>

#include "platform/ui/Control.h"

namespace ui {

// A row of page dots. A tap left of the current dot goes back one page,
// right of it forward one, and sends value-changed.
class PageControl : public Control {
public:
    static std::shared_ptr<PageControl> create(const Rect& frame = {});
    explicit PageControl(const Rect& frame = {}) : Control(frame) {}

    int numberOfPages() const { return pages_; }
    void setNumberOfPages(int n);
    int currentPage() const { return current_; }
    // Clamped to the pages.
    void setCurrentPage(int page);
    bool hidesForSinglePage() const { return hidesForSingle_; }
    void setHidesForSinglePage(bool on) { hidesForSingle_ = on; }
    std::optional<Color> pageIndicatorTintColor() const { return dotTint_; }
    void setPageIndicatorTintColor(std::optional<Color> c) { dotTint_ = c; }
    std::optional<Color> currentPageIndicatorTintColor() const { return currentTint_; }
    void setCurrentPageIndicatorTintColor(std::optional<Color> c) { currentTint_ = c; }

    // The size the dots of n pages need.
    Size sizeForNumberOfPages(int n) const;
    Size sizeThatFits(Size) const override { return sizeForNumberOfPages(pages_); }
    // Centre of dot i in the control's bounds.
    Point dotCenter(int i) const;
    void touchesEnded(const TouchList& touches, const Event& event) override;
    void drawRect(gfx::Canvas& canvas, const Rect& rect) override;

private:
    int pages_ = 0;
    int current_ = 0;
    bool hidesForSingle_ = false;
    std::optional<Color> dotTint_;
    std::optional<Color> currentTint_;
};

} // namespace ui
