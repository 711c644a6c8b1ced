#pragma once

#include <memory>
#include <string>

#include "platform/ui/View.h"

namespace ui {
class Label;
}

// Where a headless web view sits in the screen's view tree: it has the web
// view's frame and background and shows the page's title and address (the
// page engine does no layout).
class QVMWebPageView : public ui::View {
public:
    static std::shared_ptr<QVMWebPageView> create(const ui::Rect& frame);
    explicit QVMWebPageView(const ui::Rect& frame);

    void showPage(const std::string& title, const std::string& address);
    std::string pageTitle() const;
    std::string pageAddress() const;

    void layoutSubviews() override;

private:
    void build();

    std::shared_ptr<ui::Label> titleLabel_;
    std::shared_ptr<ui::Label> addressLabel_;
};
