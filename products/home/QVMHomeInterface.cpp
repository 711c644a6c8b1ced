/*
 * Helpers shared by the home rows: one loads an interface file into a host view and pins its last
 * top-level view to the host's edges with zero-margin constraints, the other builds a label from a
 * font size, a 0xRRGGBB colour and an alignment.
 */
#include "products/home/QVMHomeInterface.h"

#include "Tool/Category/UIColor/UIColor+ColorExtension.h"
#include "platform/ui/InterfaceFile.h"
#include "platform/ui/LayoutConstraint.h"

namespace home {

void loadPinnedInterface(const ui::ViewPtr& host, const std::string& file) {
    auto views = ui::InterfaceFile::load(file, host);
    // An empty file leaves the host untouched; when the file has several top-level views, only the
    // last one is added.
    if (views.empty()) return;
    const auto& content = views.back();
    // The view starts at the host's size before the constraints below take over its placement.
    content->setFrame(host->bounds());
    content->setTranslatesAutoresizingMaskIntoConstraints(false);
    host->addSubview(content);
    using ui::LayoutConstraint;
    LayoutConstraint::activateConstraints(
        LayoutConstraint::constraintsWithVisualFormat("H:|-0-[view]-0-|", {}, {{"view", content}}));
    LayoutConstraint::activateConstraints(
        LayoutConstraint::constraintsWithVisualFormat("V:|-0-[view]-0-|", {}, {{"view", content}}));
}

std::shared_ptr<ui::Label> makeLabel(const ui::Rect& frame, double size, uint32_t color, ui::TextAlignment alignment) {
    auto label = ui::Label::create(frame);
    label->setFont(gfx::Font::systemFont(size));
    label->setTextColor(ext::colorWithHEX(color));
    label->setTextAlignment(alignment);
    return label;
}

} // namespace home
