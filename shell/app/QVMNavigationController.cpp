/*
 * Gives every navigation stack of the client an opaque bar with a dark tint, the black style and
 * white titles and items.
 */
#include "shell/app/QVMNavigationController.h"

#include "Tool/Category/UIColor/UIColor+ColorExtension.h"
#include "platform/graphics/Color.h"
#include "platform/ui/NavigationBar.h"

FND_REGISTER_CLASS(QVMNavigationController);

std::shared_ptr<QVMNavigationController> QVMNavigationController::create(const ui::ViewControllerPtr& root) {
    auto nav = std::make_shared<QVMNavigationController>();
    // A null root leaves the stack empty.
    if (root) nav->setRootViewController(root);
    return nav;
}

void QVMNavigationController::viewDidLoad() {
    ui::NavigationController::viewDidLoad();
    auto bar = navigationBar();
    bar->setTranslucent(false);
    bar->setBarTintColor(ext::colorWithHEX(0x37434F));
    bar->setBarStyle(ui::BarStyle::Black);
    // The black style's white title.
    bar->setTitleTextAttributes({std::nullopt, gfx::Color::whiteColor()});
    // This is a global appearance change, so it also reaches bars created elsewhere.
    ui::NavigationBar::appearance().tintColor = gfx::Color::whiteColor();
}
