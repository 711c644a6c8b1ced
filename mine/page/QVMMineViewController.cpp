#include "mine/page/QVMMineViewController.h"

#include "Tool/Category/UIColor/UIColor+ColorExtension.h"
#include "core/session/QVMUser.h"
#include "mine/personal/QVMPersonalViewController.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "shell/advert/QVMShadeGuideView.h"

FND_REGISTER_CLASS(QVMMineViewController);

namespace {

// Heights at 667 points, scaled with the screen.
constexpr double kUnLoginHeight = 168;
constexpr double kLoginedHeight = 193;
constexpr double kDesignHeight = 667;
constexpr double kDesignWidth = 375;

// The headers' red gradient, top left to bottom right.
ui::ViewPtr gradientHeader(double designHeight) {
    const auto size = gfx::Screen::main()->size();
    auto header = ui::View::create(ui::Rect(0, 0, size.width, size.height * designHeight / kDesignHeight));
    header->setBackgroundColor(ext::colorWithHEX(0xFC6368));
    auto gradient = ui::GradientLayer::create();
    gradient->setColors({ext::colorWithHEX(0xEF634A), ext::colorWithHEX(0xDE2E43)});
    gradient->setStartPoint({0, 0});
    gradient->setEndPoint({1, 1});
    gradient->setFrame(header->bounds());
    header->layer()->addSublayer(gradient);
    return header;
}

std::shared_ptr<ui::Label> whiteLabel(const std::string& text, double size) {
    auto label = ui::Label::create();
    label->setText(text);
    label->setFont(gfx::Font::systemFont(size));
    label->setTextColor(gfx::Color::whiteColor());
    label->setTextAlignment(ui::TextAlignment::Center);
    return label;
}

} // namespace

void QVMMineViewController::viewDidLoad() {
    QVMBaseTableViewController::viewDidLoad();
    setTitle("我的");
    // A tab root has nothing to go back to.
    hideLeftItemButton();
    shadeView_ = QVMShadeGuideView::showOnce(QVMShadeGuideModuleMine, kShadeShowedKey);
}

void QVMMineViewController::viewWillAppear(bool animated) {
    QVMBaseTableViewController::viewWillAppear(animated);
    tableView->setTableHeaderView(QVMUser::sharedUser()->isLogin() ? loginedHeader() : unLoginHeader());
    showNavigationLeftButton();
}

ui::ViewPtr QVMMineViewController::unLoginHeader() {
    auto header = gradientHeader(kUnLoginHeight);
    const double width = header->bounds().width();
    const double side = width * 95 / kDesignWidth, avatarSide = width * 70 / kDesignWidth;
    auto area = ui::View::create(ui::Rect((width - side) / 2, (header->bounds().height() - side) / 2, side, side));
    auto avatar = ui::ImageView::create(gfx::Image::named("Mine_Avatar_Icon"));
    avatar->setFrame(ui::Rect((side - avatarSide) / 2, 0, avatarSide, avatarSide));
    avatar->layer()->setCornerRadius(30);
    avatar->setClipsToBounds(true);
    area->addSubview(avatar);
    auto prompt = whiteLabel(kLoginPrompt, 13);
    prompt->setFrame(ui::Rect(-20, side - 18, side + 40, 18));
    area->addSubview(prompt);
    std::weak_ptr<QVMMineViewController> weak = std::static_pointer_cast<QVMMineViewController>(self());
    area->addGestureRecognizer(ui::TapGestureRecognizer::create([weak](ui::GestureRecognizer&) {
        if (auto screen = weak.lock()) screen->tapHeaderImage();
    }));
    header->addSubview(area);
    return header;
}

ui::ViewPtr QVMMineViewController::loginedHeader() {
    auto header = gradientHeader(kLoginedHeight);
    const double width = header->bounds().width();
    auto name = whiteLabel(QVMUser::sharedUser()->userName().value_or(""), 18);
    name->setFrame(ui::Rect(0, header->bounds().height() * 30 / kLoginedHeight, width, 30));
    header->addSubview(name);
    return header;
}

void QVMMineViewController::tapHeaderImage() {
    std::weak_ptr<QVMMineViewController> weak = std::static_pointer_cast<QVMMineViewController>(self());
    showLoginViewController([weak] {
        if (auto screen = weak.lock()) screen->dismissViewControllerAnimated(true);
    });
}

void QVMMineViewController::showNavigationLeftButton() {
    if (!QVMUser::sharedUser()->isLogin()) {
        hideLeftItemButton();
        return;
    }
    std::weak_ptr<QVMMineViewController> weak = std::static_pointer_cast<QVMMineViewController>(self());
    navigationItem()->setLeftBarButtonItem(ui::BarButtonItem::initWithImage(
        gfx::Image::named("Mine_Personal_Icon"), ui::BarButtonItemStyle::Plain, self(), "didPressedLeftButton",
        [weak](ui::BarButtonItem&) {
            if (auto screen = weak.lock()) screen->didPressedLeftButton();
        }));
}

void QVMMineViewController::didPressedLeftButton() {
    // The login state may have changed since the item was set.
    if (!QVMUser::sharedUser()->isLogin()) return;
    auto personal = std::make_shared<QVMPersonalViewController>();
    personal->setHidesBottomBarWhenPushed(true);
    if (auto nav = navigationController()) nav->pushViewController(personal, true);
}
