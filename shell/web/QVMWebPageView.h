#pragma once

#include <memory>
#include <string>

#include "platform/ui/View.h"
#include "platform/web/EnginePageView.h"

namespace ui {
class Label;
}

// Where a web view sits in the screen's view tree: it has the web view's
// frame and background. A page of the engine shows in it as drawn; a
// headless page shows its title and address.
class QVMWebPageView : public ui::View {
public:
    static std::shared_ptr<QVMWebPageView> create(const ui::Rect& frame);
    explicit QVMWebPageView(const ui::Rect& frame);

    void showPage(const std::string& title, const std::string& address);
    std::string pageTitle() const;
    std::string pageAddress() const;
    // The engine page to show, when the web view has one.
    void showEngine(web::EnginePageView::Source source);
    std::shared_ptr<web::EnginePageView> enginePage() const { return enginePage_; }

    void layoutSubviews() override;

private:
    void build();
    void showLabels();

    std::shared_ptr<ui::Label> titleLabel_;
    std::shared_ptr<ui::Label> addressLabel_;
    std::shared_ptr<web::EnginePageView> enginePage_;
};
