/*
 * Registers a table page that only sets its title. At static initialization it also registers a
 * builder for the interface file named after QVMInvestForParentsView. The builder sizes the view
 * to the screen, dims it, places two square pictures and a close button, and fills the view's weak
 * outlets.
 */
#include "products/parents/QVMInvestForParentsViewController.h"

#include "platform/graphics/Image.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/InterfaceFile.h"

FND_REGISTER_CLASS(QVMInvestForParentsViewController);

namespace {

// The interface file: a dimmed page with two pictures side by side and a
// close button under them.
[[maybe_unused]] const bool kInvestForParentsFile = (ui::InterfaceFile::registerView<QVMInvestForParentsView>(
                                        "QVMInvestForParentsView",
                                        [](QVMInvestForParentsView& view) {
                                            const ui::Size screen = gfx::Screen::main()->size();
                                            view.setFrame(ui::Rect(0, 0, screen.width, screen.height));
                                            view.setBackgroundColor(ui::Color(0, 0, 0, 0.6));
                                            // Worked example: on a 375-wide screen, side = (375 -
                                            // 60) / 2 = 157.5, so the pictures sit at x 20 and
                                            // 197.5 with 20-point gaps at both edges and between
                                            // them; the close button is centred at y 220 + side,
                                            // 20 points under the pictures' bottom.
                                            const double side = (screen.width - 60) / 2;
                                            auto left = ui::ImageView::create(ui::Rect(20, 200, side, side));
                                            auto right = ui::ImageView::create(ui::Rect(40 + side, 200, side, side));
                                            auto close = ui::Button::create(
                                                ui::Rect((screen.width - 34) / 2, 220 + side, 34, 34));
                                            close->setImage(gfx::Image::named("ad_close"), ui::ControlStateNormal);
                                            view.addSubview(left);
                                            view.addSubview(right);
                                            view.addSubview(close);
                                            // The outlets are weak, so they do not by themselves
                                            // keep the pictures and the button alive.
                                            view.leftImageView = left;
                                            view.rightImageView = right;
                                            view.closeButton = close;
                                        }),
                                    true);

} // namespace

// Only the title is added; the table keeps the base class's setup.
void QVMInvestForParentsViewController::viewDidLoad() {
    KKTableViewController::viewDidLoad();
    setTitle(kTitle);
}
