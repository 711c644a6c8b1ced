/*
 * Builds the platform page footer: the base hotline view alone, its strip placed kStripTop, 10
 * points, below the footer's top.
 */
#include "mine/personal/QVMMinePlatformFooterView.h"

#include "platform/ui/Button.h"

std::shared_ptr<QVMMinePlatformFooterView> QVMMinePlatformFooterView::create(const ui::Rect& frame) {
    auto footer = std::make_shared<QVMMinePlatformFooterView>(frame);
    footer->telButton(); // builds the strip
    return footer;
}

QVMMinePlatformFooterView::QVMMinePlatformFooterView(const ui::Rect& frame) : QVMHotlineFooterView(frame, kStripTop) {}
