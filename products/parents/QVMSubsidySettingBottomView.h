#pragma once

#include <memory>

#include "platform/ui/View.h"

namespace ui {
class Button;
}

// The bar under the subsidy settings: "终止" and "修改", side by side. The
// stop button is one point wider than half the screen so the two borders
// overlap into one line.
class QVMSubsidySettingBottomView : public ui::View {
public:
    static constexpr double kHeight = 47;

    // init
    static std::shared_ptr<QVMSubsidySettingBottomView> create();
    QVMSubsidySettingBottomView() = default;

    // Made on first use; neither has an action.
    std::shared_ptr<ui::Button> stopButton();
    std::shared_ptr<ui::Button> modifyButton();

private:
    void build();

    std::shared_ptr<ui::Button> stopButton_, modifyButton_;
};
