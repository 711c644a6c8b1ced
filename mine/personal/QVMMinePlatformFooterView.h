#pragma once

#include <memory>

#include "mine/personal/QVMHotlineFooterView.h"

// Under the platform rows: the hotline strip alone.
class QVMMinePlatformFooterView : public QVMHotlineFooterView {
public:
    static constexpr double kHeight = 50;
    // The strip's top below the footer's top.
    static constexpr double kStripTop = 10;

    static std::shared_ptr<QVMMinePlatformFooterView> create(const ui::Rect& frame);
    explicit QVMMinePlatformFooterView(const ui::Rect& frame);
};
