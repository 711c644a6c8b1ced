/*
 * Checks a pattern and hands the outcome to blocks set by its presenter. viewDidLoad builds the
 * head picture, two bottom buttons, the prompt and the pad from lazy getters, reads the shared
 * tries left and starts loading the user's head picture. Each finished stroke goes to
 * QVMGestureAttempts::respond with three callbacks. A correct pattern dismisses the screen and
 * then runs correctGestureBlock, a wrong one clears the pad, and the third dismisses without
 * running any block. Both bottom buttons run gestureClickBlock through buttonClick.
 */
#include "account/gesture/QVMGestureNormalLoginViewController.h"

#include "Tool/Category/UIColor/UIColor+ColorExtension.h"
#include "account/gesture/QVMGestureAttempts.h"
#include "account/gesture/QVMGestureLayout.h"
#include "core/session/QVMUser.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Screen.h"
#include "platform/net/HTTPClient.h"
#include "platform/net/ImageLoader.h"

FND_REGISTER_CLASS(QVMGestureNormalLoginViewController);

using namespace gesture_layout;
using A = ui::LayoutAttribute;

namespace {
constexpr double kHeadSide = 60;
constexpr double kButtonInset = 20;
} // namespace

QVMGestureNormalLoginViewController::~QVMGestureNormalLoginViewController() {
    // Stops a head-picture load still running when the screen is destroyed.
    if (headTask_) headTask_->cancel();
}

std::shared_ptr<ui::ImageView> QVMGestureNormalLoginViewController::headImageView() {
    if (!headImageView_) {
        headImageView_ = ui::ImageView::create(gfx::Image::named(kHeadPlaceholder));
        // Half the 60-point side, so with clipping the head shows as a circle.
        headImageView_->layer()->setCornerRadius(kHeadSide / 2);
        headImageView_->setClipsToBounds(true);
    }
    return headImageView_;
}

std::shared_ptr<ui::Label> QVMGestureNormalLoginViewController::textLabel() {
    if (!textLabel_) textLabel_ = makePromptLabel("");
    return textLabel_;
}

std::shared_ptr<HVWLockView> QVMGestureNormalLoginViewController::drawView() {
    if (!drawView_) {
        drawView_ = HVWLockView::create();
        // The pad reports each finished stroke to this screen's didFinishedWithPath.
        drawView_->delegate = std::dynamic_pointer_cast<QVMGestureNormalLoginViewController>(self());
    }
    return drawView_;
}

std::shared_ptr<ui::Button> QVMGestureNormalLoginViewController::makeButton(const std::string& title, int tag) {
    auto button = ui::Button::create();
    button->setTitle(title, ui::ControlStateNormal);
    button->setTag(tag);
    button->setTitleColor(ext::colorWithHEX(kPromptColor), ui::ControlStateNormal);
    // Screens wider than 320 points get 16-point titles; 320 or narrower get 14.
    button->titleLabel()->setFont(gfx::Font::systemFont(gfx::Screen::main()->size().width > 320 ? 16 : 14));
    std::weak_ptr<QVMGestureNormalLoginViewController> weak =
        std::static_pointer_cast<QVMGestureNormalLoginViewController>(self());
    std::weak_ptr<ui::Button> weakButton = button;
    // The action holds both the screen and the button weakly, so neither is kept alive by it; if
    // either is gone a tap does nothing.
    button->addTarget(self(), "buttonClick:", ui::ControlEventTouchUpInside, [weak, weakButton] {
        auto screen = weak.lock();
        auto b = weakButton.lock();
        if (screen && b) screen->buttonClick(b);
    });
    return button;
}

std::shared_ptr<ui::Button> QVMGestureNormalLoginViewController::forgetPasswordButton() {
    if (!forgetPasswordButton_) forgetPasswordButton_ = makeButton("忘记手势密码", kForgetPasswordTag);
    return forgetPasswordButton_;
}

std::shared_ptr<ui::Button> QVMGestureNormalLoginViewController::otherAccountLogin() {
    if (!otherAccountLogin_) otherAccountLogin_ = makeButton("其他账户登录", kOtherAccountTag);
    return otherAccountLogin_;
}

void QVMGestureNormalLoginViewController::viewDidLoad() {
    QVMBaseViewController::viewDidLoad();
    auto root = view();
    ui::ViewPtr head = headImageView(), forget = forgetPasswordButton(), other = otherAccountLogin();
    for (const auto& v : {head, forget, other}) {
        v->setTranslatesAutoresizingMaskIntoConstraints(false);
        root->addSubview(v);
    }
    // The head sits the scaled 60 plus 44 points below the top; both buttons sit 20 points in from
    // the bottom corners, forget on the left and other account on the right.
    ui::LayoutConstraint::activateConstraints({
        equal(head, A::Top, root, A::Top, heightScaled(60) + 44),
        equal(head, A::CenterX, root, A::CenterX),
        fixed(head, A::Width, kHeadSide),
        fixed(head, A::Height, kHeadSide),
        equal(forget, A::Left, root, A::Left, kButtonInset),
        equal(forget, A::Bottom, root, A::Bottom, -kButtonInset),
        equal(other, A::Right, root, A::Right, -kButtonInset),
        equal(other, A::Bottom, root, A::Bottom, -kButtonInset),
    });
    placePromptAndPad(root, head, textLabel(), drawView());
    // Read at each load from the count shared with the other gesture screens.
    inputCount = QVMGestureAttempts::attemptsLeft();
    textLabel()->setText("校验手势密码");
    loadHeadPicture();
}

void QVMGestureNormalLoginViewController::loadHeadPicture() {
    const auto address = QVMUser::sharedUser()->headPic();
    // With no address or an empty one the placeholder stays and no load starts.
    if (!address || address->empty()) return;
    std::weak_ptr<QVMGestureNormalLoginViewController> weak =
        std::static_pointer_cast<QVMGestureNormalLoginViewController>(self());
    headTask_ = net::ImageLoader::shared()->load(
        *address, {}, [weak](const std::string& data, const std::optional<fnd::Error>& error, bool) {
            auto screen = weak.lock();
            // A failed load, or one finishing after the screen is gone, leaves the image as it is.
            if (!screen || error) return;
            // Data that does not decode also keeps the placeholder.
            if (auto image = gfx::Image::decode(data)) screen->headImageView()->setImage(image);
        });
}

void QVMGestureNormalLoginViewController::didFinishedWithPath(HVWLockView& pad, const std::string& path) {
    // Weak, so the dismiss callback does nothing once the screen is gone.
    std::weak_ptr<ui::ViewController> weak = self();
    inputCount = QVMGestureAttempts::respond(
        path, inputCount, *this, *textLabel(), [this] { correctAction(); }, [&pad] { pad.resetDrawView(); },
        [weak] {
            if (auto screen = weak.lock()) screen->dismissViewControllerAnimated(true);
        });
}

void QVMGestureNormalLoginViewController::correctAction() {
    auto screen = std::static_pointer_cast<QVMGestureNormalLoginViewController>(self());
    // screen is captured strongly, so the completion can still read correctGestureBlock after the
    // dismissal.
    dismissViewControllerAnimated(true, [screen] {
        if (auto block = screen->correctGestureBlock) block();
    });
}

void QVMGestureNormalLoginViewController::buttonClick(const std::shared_ptr<ui::Button>& button) {
    // Any other tag, such as the other-account button, skips the clearing and only runs the block.
    if (button && button->tag() == kForgetPasswordTag) QVMUser::sharedUser()->clearGesturePassword();
    if (auto block = gestureClickBlock) block();
}

void QVMGestureNormalLoginViewController::showErrorLabelString(const std::string& text) {
    // The last argument picks the error look; showRightLabelString passes false for the normal
    // one.
    setPrompt(*textLabel(), text, true);
}

void QVMGestureNormalLoginViewController::showRightLabelString(const std::string& text) {
    setPrompt(*textLabel(), text, false);
}
