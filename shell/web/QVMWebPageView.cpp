/*
 * Holds a title label, an address label and, once showEngine runs, an engine page view. The labels
 * are built on create, and showPage rebuilds them if they are absent. showLabels hides both labels
 * while the engine page has an engine. It runs after showEngine, showPage and each layout, so the
 * labels come back if the engine goes away.
 */
#include "shell/web/QVMWebPageView.h"

#include "platform/graphics/Font.h"
#include "platform/ui/Label.h"

std::shared_ptr<QVMWebPageView> QVMWebPageView::create(const ui::Rect& frame) {
    auto view = std::make_shared<QVMWebPageView>(frame);
    view->build();
    return view;
}

QVMWebPageView::QVMWebPageView(const ui::Rect& frame) : View(frame) {}

void QVMWebPageView::build() {
    titleLabel_ = ui::Label::create();
    titleLabel_->setFont(gfx::Font::boldSystemFont(17));
    titleLabel_->setTextAlignment(ui::TextAlignment::Center);
    addressLabel_ = ui::Label::create();
    addressLabel_->setFont(gfx::Font::systemFont(12));
    addressLabel_->setTextColor(ui::Color::fromHex(0xA5A5A5));
    addressLabel_->setTextAlignment(ui::TextAlignment::Center);
    addressLabel_->setNumberOfLines(0);
    addSubview(titleLabel_);
    addSubview(addressLabel_);
    setNeedsLayout();
}

void QVMWebPageView::showPage(const std::string& title, const std::string& address) {
    if (!titleLabel_) build();
    titleLabel_->setText(title);
    addressLabel_->setText(address);
    showLabels();
}

void QVMWebPageView::showEngine(web::EnginePageView::Source source) {
    // The old engine page is removed before the new one is added, so only one engine page is a
    // subview at a time.
    if (enginePage_) enginePage_->removeFromSuperview();
    enginePage_ = web::EnginePageView::create(bounds(), std::move(source));
    enginePage_->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    addSubview(enginePage_);
    showLabels();
    setNeedsLayout();
}

void QVMWebPageView::showLabels() {
    // The engine draws the page itself.
    const bool drawn = enginePage_ && enginePage_->engine();
    if (titleLabel_) titleLabel_->setHidden(drawn);
    if (addressLabel_) addressLabel_->setHidden(drawn);
}

std::string QVMWebPageView::pageTitle() const { return titleLabel_ ? titleLabel_->text() : std::string(); }

std::string QVMWebPageView::pageAddress() const { return addressLabel_ ? addressLabel_->text() : std::string(); }

void QVMWebPageView::layoutSubviews() {
    View::layoutSubviews();
    const double width = bounds().width();
    // The labels are inset 15 on each side; a width of 375 gives labels 345 wide.
    if (titleLabel_) titleLabel_->setFrame(ui::Rect(15, 40, width - 30, 24));
    if (addressLabel_) addressLabel_->setFrame(ui::Rect(15, 70, width - 30, 48));
    // The engine page always fills the bounds, on top of the labels.
    if (enginePage_) enginePage_->setFrame(bounds());
    showLabels();
}
