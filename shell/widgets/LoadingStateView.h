#pragma once

#include <functional>
#include <memory>

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/View.h"

enum LoadingState : long {
    LoadingStateNetworkError = 1,
    LoadingStateNoData = 2,
    LoadingStateFundSearchNoData = 4,
};

// Fills a page that has nothing to show: a network failure with a retry
// button, an empty list, a fund search without result. Laid out by its
// interface file "LoadingStateView".
class LoadingStateView : public ui::View {
public:
    static constexpr const char* kInterfaceFile = "LoadingStateView";

    // Loads the interface file and returns its view.
    static std::shared_ptr<LoadingStateView> create();
    LoadingStateView() = default;

    // Outlets.
    std::shared_ptr<ui::ImageView> imageView;
    std::shared_ptr<ui::Label> stateLabel;
    ui::LayoutConstraintPtr imageWidthConstraint;
    ui::LayoutConstraintPtr imageHightConstraint;
    std::shared_ptr<ui::ImageView> stateImageView;
    std::shared_ptr<ui::Button> clickButton;

    // The retry action.
    std::function<void()> touchBlock;

    long loadingState() const { return loadingState_; }
    // Setting the current state again changes nothing.
    void setLoadingState(long state);
    // Applies a state; an unknown one only clears the picture.
    void reloadLoadingState(long state);
    void buttonClick();

    void awakeFromNib() override;
    void layoutSubviews() override;

private:
    long loadingState_ = 0;
};
