/*
 * Builds the native login screen in code, wires its controls and notifications, and runs the login
 * through the handler classes. A login tap checks the fields and posts them. A reply with a
 * passportId stores the session and fetches the account overview. Only a good overview leads on to
 * phone binding, the gesture offer, or straight to the success callback. The captcha row stays
 * hidden until a failed reply asks for it, and showing it moves the login button down through one
 * constraint. Taps and notifications hold the screen weakly, but network replies and the logo
 * animation hold it strongly, so a pending reply keeps the screen alive.
 */
#include "account/login/QVMLoginViewController.h"

#include <cstdio>
#include <cstdlib>

#include <nlohmann/json.hpp>

#include "Tool/Category/NSDate/NSDate+Extension.h"
#include "Tool/Category/UIColor/UIColor+ColorExtension.h"
#include "account/common/QVMAccountViews.h"
#include "account/common/QVMScreenInterface.h"
#include "account/gesture/QVMGestureComponentViewController.h"
#include "account/login/QVMLoginHandler.h"
#include "account/password/QVMFindPasswordViewController.h"
#include "account/phone/QVMPhoneAuthenViewController.h"
#include "core/models/QVMMyInfoModel.h"
#include "core/network/QVMConfig.h"
#include "core/network/QVMNetworkClient.h"
#include "core/services/HTObservePointRecoder.h"
#include "core/services/QVMServiceHandler.h"
#include "core/session/QVMAccountInfo.h"
#include "core/session/QVMMyHandler.h"
#include "core/session/QVMUser.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Screen.h"
#include "platform/net/HTTPClient.h"
#include "platform/net/ImageLoader.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"

using nlohmann::json;

FND_REGISTER_CLASS(QVMLoginViewController);

namespace {

constexpr uint32_t kButtonColor = 0xF56B67;
constexpr uint32_t kTextColor = 0x333333;
constexpr uint32_t kLinkColor = 0x666666;
constexpr uint32_t kBorderColor = 0xDDDDDD;
constexpr double kRowHeight = 50;
// Gap between the password row and the captcha row. kButtonTopWithCaptcha is this gap, plus one
// kRowHeight, plus kButtonTopWithoutCaptcha: 10 + 50 + 37 = 97.
constexpr double kCaptchaGap = 10;
// Grey, so it shows on the white rows.
constexpr const char* kClearImage = "text_clear";

// Registers buildInterface under kInterfaceFile during static initialisation. loadView asks for
// the same name, so the two must stay equal.
const bool kInterfaceRegistered =
    account::registerScreenInterface<QVMLoginViewController>(QVMLoginViewController::kInterfaceFile);

// Every text field of the screen shares this font and text colour; only the frame and placeholder
// differ.
std::shared_ptr<ui::TextField> field(const ui::Rect& frame, const std::string& placeholder) {
    auto f = ui::TextField::create(frame);
    f->setPlaceholder(placeholder);
    f->setFont(gfx::Font::systemFont(15));
    f->setTextColor(ext::colorWithHEX(kTextColor));
    return f;
}

std::shared_ptr<ui::Button> imageButton(const ui::Rect& frame, const char* image) {
    auto b = ui::Button::create(frame);
    b->setImage(gfx::Image::named(image), ui::ControlStateNormal);
    return b;
}

std::shared_ptr<ui::Button> textButton(const ui::Rect& frame, const std::string& title, uint32_t color) {
    auto b = ui::Button::create(frame);
    b->setTitle(title, ui::ControlStateNormal);
    b->setTitleColor(ext::colorWithHEX(color), ui::ControlStateNormal);
    b->titleLabel()->setFont(gfx::Font::systemFont(14));
    return b;
}

// A white band of one row height. Only its width and height matter, since account::place sets its
// position through constraints.
ui::ViewPtr row(double width) {
    auto r = ui::View::create(ui::Rect(0, 0, width, kRowHeight));
    r->setBackgroundColor(gfx::Color::whiteColor());
    return r;
}

// The value under a key of the login reply, as text; none when absent.
std::optional<std::string> text(const json& data, const char* key) {
    // An absent key gives nullopt. A present value goes through fnd::jsonToString, whose result is
    // returned as it stands.
    auto it = data.find(key);
    return it == data.end() ? std::nullopt : fnd::jsonToString(*it);
}

// None or "".
bool isEmpty(const std::optional<std::string>& value) { return !value || value->empty(); }

} // namespace

// --- interface file

std::vector<ui::ViewPtr> QVMLoginViewController::buildInterface() {
    // Every horizontal position is derived from the screen width. On a 375-point screen the name
    // field is 305 wide and its clear button starts at 330.
    const double width = gfx::Screen::main()->size().width;
    auto root = ui::View::create(ui::Rect(0, 0, width, gfx::Screen::main()->size().height));
    // The logo moves up out of sight while a field is edited.
    root->setClipsToBounds(true);

    logoImageView_ = ui::ImageView::create(gfx::Image::named("logo"));
    // Centred horizontally: (375 - 60) / 2 = 157.5 on a 375-point screen.
    logoImageView_->setFrame(ui::Rect((width - 60) / 2, kLogoTopAtRest, 60, 60));
    root->addSubview(logoImageView_);

    auto nameRow = row(width);
    userNameField_ = field(ui::Rect(15, 0, width - 70, kRowHeight), "用户名/手机号");
    nameCloseButton_ = imageButton(ui::Rect(width - 45, 12, 26, 26), kClearImage);
    nameRow->addSubview(userNameField_);
    nameRow->addSubview(nameCloseButton_);
    root->addSubview(nameRow);

    auto passwordRow = row(width);
    // 40 points narrower than the name field, which leaves room for the eye button at width - 90
    // before the clear button at width - 45.
    passwordField_ = field(ui::Rect(15, 0, width - 110, kRowHeight), "登录密码");
    securityButton_ = imageButton(ui::Rect(width - 90, 10, 30, 30), "eye-close");
    passwordCloseButton_ = imageButton(ui::Rect(width - 45, 12, 26, 26), kClearImage);
    passwordRow->addSubview(passwordField_);
    passwordRow->addSubview(securityButton_);
    passwordRow->addSubview(passwordCloseButton_);
    root->addSubview(passwordRow);

    picView_ = row(width);
    // The captcha field ends where its clear button starts (width - 175). The 120-wide image
    // button then ends 15 points from the right edge.
    imageField_ = field(ui::Rect(15, 0, width - 190, kRowHeight), "验证码");
    closeBtn_ = imageButton(ui::Rect(width - 175, 12, 26, 26), kClearImage);
    verifyImageButton_ = ui::Button::create(ui::Rect(width - 135, 5, 120, 40));
    verifyImageButton_->layer()->setBorderWidth(1);
    verifyImageButton_->layer()->setBorderColor(ext::colorWithHEX(kBorderColor));
    picView_->addSubview(imageField_);
    picView_->addSubview(closeBtn_);
    picView_->addSubview(verifyImageButton_);
    root->addSubview(picView_);

    loginButton_ = textButton(ui::Rect(15, 0, width - 30, 44), "登录", 0xFFFFFF);
    loginButton_->titleLabel()->setFont(gfx::Font::systemFont(17));
    loginButton_->setBackgroundColor(ext::colorWithHEX(kButtonColor));
    loginButton_->layer()->setCornerRadius(5);
    root->addSubview(loginButton_);
    quickRegister_ = textButton(ui::Rect(15, 0, 80, 30), "快速注册", kButtonColor);
    forgetPassword_ = textButton(ui::Rect(width - 95, 0, 80, 30), "忘记密码", kLinkColor);
    root->addSubview(quickRegister_);
    root->addSubview(forgetPassword_);

    using A = ui::LayoutAttribute;
    // Kept because moveLogo replaces this constraint; the field must always point at the active
    // one.
    logoTopConstraint_ = account::place(logoImageView_, root, A::Top, kLogoTopAtRest);
    account::place(nameRow, logoImageView_, A::Bottom, 35);
    account::place(passwordRow, nameRow, A::Bottom, 1);
    account::place(picView_, passwordRow, A::Bottom, kCaptchaGap);
    // Anchored to the password row, not the captcha row. Hiding or showing the captcha therefore
    // only changes this constant: 37 without the captcha, 97 with it.
    buttonTopConstraint_ = account::place(loginButton_, passwordRow, A::Bottom, kButtonTopWithoutCaptcha);
    account::place(quickRegister_, loginButton_, A::Bottom, 15);
    account::place(forgetPassword_, loginButton_, A::Bottom, 15);
    return {root};
}

// loadScreenInterface gets this screen, so buildInterface runs and fills the outlets before
// anything reads them.
void QVMLoginViewController::loadView() { setView(account::loadScreenInterface(strongSelf(), kInterfaceFile)); }

void QVMLoginViewController::viewDidLoad() {
    QVMBaseViewController::viewDidLoad();
    setTitle("登录");
    // Runs after the base setup and after the view exists, because every step of the wiring uses
    // the outlets.
    actionFromNib();
}

// --- wiring

void QVMLoginViewController::actionFromNib() {
    showLeftItemButton();
    // toggleSecureEntry keeps its state in secureInteger; resetting it here matches the field
    // starting as secure text.
    secureInteger = 0;
    // Taps, gestures and notifications capture the screen weakly, so they do not keep it alive.
    // Each handler does nothing once the screen is gone.
    std::weak_ptr<QVMLoginViewController> weak = strongSelf();
    auto target = self();
    const std::pair<std::shared_ptr<ui::Button>, int> tagged[] = {
        {securityButton_, kSecurityTag}, {loginButton_, kLoginTag}, {quickRegister_, kRegisterTag}, {forgetPassword_, kForgetTag}};
    for (const auto& [button, tag] : tagged) {
        button->setTag(tag);
        // The tag set just above is what buttonClick switches on to tell the four buttons apart.
        button->addTarget(target, "buttonClick:", ui::ControlEventTouchUpInside, [weak](ui::Control& sender) {
            if (auto s = weak.lock()) s->buttonClick(sender.tag());
        });
    }
    passwordField_->setSecureTextEntry(true);
    view()->addGestureRecognizer(ui::TapGestureRecognizer::create([weak](ui::GestureRecognizer&) {
        if (auto s = weak.lock()) s->touchView();
    }));

    // Starts with the captcha row hidden and the login button at its no-captcha offset.
    hideVerifyImage();
    // The screen is the delegate of all three fields, so starting or ending any edit moves the
    // logo.
    for (const auto& f : {userNameField_, passwordField_, imageField_}) f->setDelegate(strongSelf());
    securityButton_->setHidden(true);

    auto center = fnd::NotificationCenter::defaultCenter();
    // The notification comes from any text field in the app; textChanged only acts when the sender
    // is one of this screen's fields. The tokens stay in observers_ for the life of the screen.
    observers_.push_back(center->addObserver(ui::TextField::textDidChangeNotification, [weak](const fnd::Notification& n) {
        auto s = weak.lock();
        if (auto sender = std::any_cast<std::shared_ptr<ui::TextField>>(&n.object); s && sender) s->textChanged(*sender);
    }));
    // Another screen can end the login by posting this name, which runs the success callback.
    observers_.push_back(center->addObserver(kLoginSuccessNotification, [weak](const fnd::Notification&) {
        if (auto s = weak.lock()) s->loginAction();
    }));

    const std::pair<std::shared_ptr<ui::Button>, int> clears[] = {{nameCloseButton_, kNameCloseTag},
                                                                  {passwordCloseButton_, kPasswordCloseTag}};
    for (const auto& [button, tag] : clears) {
        button->setHidden(true);
        button->setTag(tag);
        button->addTarget(target, "closeButtonClick:", ui::ControlEventTouchUpInside, [weak](ui::Control& sender) {
            if (auto s = weak.lock()) s->closeButtonClick(sender.tag());
        });
    }
    closeBtn_->setHidden(true);
    // The captcha field's clear button has no tag; it has its own handler.
    closeBtn_->addTarget(target, "phoneCloseButtonClick", ui::ControlEventTouchUpInside, [weak] {
        if (auto s = weak.lock()) s->phoneCloseButtonClick();
    });
    // Tapping the captcha picture fetches a new one.
    verifyImageButton_->addTarget(target, "verifyImageButton:", ui::ControlEventTouchUpInside, [weak] {
        if (auto s = weak.lock()) s->verifyImageButton();
    });
}

// --- fields

void QVMLoginViewController::textChanged(const std::shared_ptr<ui::TextField>& sender) {
    // An empty text hides the field's helper buttons, and any text shows them. The eye button and
    // the password clear button always change together.
    const bool empty = sender->text().empty();
    if (sender == userNameField_) {
        nameCloseButton_->setHidden(empty);
    } else if (sender == passwordField_) {
        securityButton_->setHidden(empty);
        passwordCloseButton_->setHidden(empty);
    } else if (sender == imageField_) {
        closeBtn_->setHidden(empty);
    }
}

// Clearing a field here also hides its buttons directly, leaving the same state textChanged gives
// for an empty text.
void QVMLoginViewController::closeButtonClick(int tag) {
    if (tag == kNameCloseTag) {
        userNameField_->setText("");
        nameCloseButton_->setHidden(true);
    } else if (tag == kPasswordCloseTag) {
        passwordField_->setText("");
        securityButton_->setHidden(true);
        passwordCloseButton_->setHidden(true);
    }
}

void QVMLoginViewController::phoneCloseButtonClick() {
    imageField_->setText("");
    closeBtn_->setHidden(true);
}

void QVMLoginViewController::touchView() { view()->endEditing(true); }

void QVMLoginViewController::textFieldDidBeginEditing(ui::TextField&) {
    // The sign of the constant tells the two positions apart: 40 at rest and -60 while editing. A
    // field that starts editing while the logo is already up does nothing.
    if (logoTopConstraint_->constant() > 0) moveLogo(kLogoTopEditing);
}

void QVMLoginViewController::textFieldDidEndEditing(ui::TextField&) {
    if (logoTopConstraint_->constant() < 0) moveLogo(kLogoTopAtRest);
}

// The old constraint is deactivated and a new one pinned. layoutIfNeeded inside the animation
// block is what animates the move, and the strong capture keeps the screen until it runs.
void QVMLoginViewController::moveLogo(double constant) {
    auto root = view();
    auto screen = strongSelf();
    ui::View::animateWithDuration(kLogoAnimation, [screen, root, constant] {
        screen->logoTopConstraint_->setActive(false);
        screen->logoTopConstraint_ = account::pinTop(screen->logoImageView_, root, ui::LayoutAttribute::Top, constant);
        root->layoutIfNeeded();
    });
}

// --- buttons

void QVMLoginViewController::buttonClick(int tag) {
    switch (tag) {
    case kSecurityTag:
        // Shows or hides the password text and updates the eye button, using secureInteger as the
        // toggle state.
        account::toggleSecureEntry(*passwordField_, *securityButton_, secureInteger);
        break;
    case kLoginTag:
        view()->endEditing(true);
        checkLogin();
        break;
    case kRegisterTag:
        HTObservePointRecoder::recorderStatusWithKey(kRegisterEvent);
        view()->endEditing(true);
        showRegisterViewController();
        break;
    case kForgetTag: {
        view()->endEditing(true);
        HTObservePointRecoder::recorderStatusWithKey(kForgetEvent);
        // Tells the recovery screen that the login password, not the trade password, is being
        // found.
        auto find = std::make_shared<QVMFindPasswordViewController>();
        find->fromVC = QVMVerifyPurposeFindLoginPassword;
        pushScreen(find);
        break;
    }
    default: break;
    }
}

void QVMLoginViewController::pushScreen(const ui::ViewControllerPtr& screen) {
    // Without a navigation controller nothing is pushed and the tap has no effect.
    if (auto nav = navigationController()) nav->pushViewController(screen, true);
}

// --- captcha

bool QVMLoginViewController::isVerifyImageShown() const { return picView_ && !picView_->isHidden(); }

void QVMLoginViewController::showVerifyImage() {
    picView_->setHidden(false);
    // 97 = 10 gap + 50 captcha row + 37, so the login button clears the row.
    buttonTopConstraint_->setConstant(kButtonTopWithCaptcha);
    // Every showing fetches a fresh image, even if the row was already visible.
    refreshVerifyImage();
}

void QVMLoginViewController::hideVerifyImage() {
    picView_->setHidden(true);
    buttonTopConstraint_->setConstant(kButtonTopWithoutCaptcha);
}

void QVMLoginViewController::verifyImageButton() { refreshVerifyImage(); }

std::string QVMLoginViewController::verifyImageURL() {
    char stamp[64];
    // Seconds since the reference date, printed with %f. A clock reading of 978307260.5 gives the
    // suffix 60.500000, so each request gets a new address.
    std::snprintf(stamp, sizeof stamp, "%f", fnd::Clock::shared().now() - kReferenceDate);
    return QVMConfig::captchaBase() + kCaptchaPath + stamp;
}

void QVMLoginViewController::refreshVerifyImage() {
    // Only the button is held, and weakly. A closed screen, an error or data that does not decode
    // leaves the image as it was.
    std::weak_ptr<ui::Button> button = verifyImageButton_;
    net::ImageLoader::Options options;
    // The image's cookie ties the captcha to this client.
    options.handleCookies = true;
    net::ImageLoader::shared()->load(verifyImageURL(), options,
                                     [button](const std::string& data, const std::optional<fnd::Error>& error, bool) {
                                         auto b = button.lock();
                                         if (!b || error) return;
                                         if (auto image = gfx::Image::decode(data)) b->setImage(image, ui::ControlStateNormal);
                                     });
}

// --- login

void QVMLoginViewController::checkLogin() {
    view()->endEditing(true);
    // Checked in order, and only the first missing value is reported. The captcha is required only
    // while its row is visible.
    if (userNameField_->text().empty()) {
        showHudWithText("请填写用户名");
    } else if (passwordField_->text().empty()) {
        showHudWithText("请填写密码");
    } else if (isVerifyImageShown() && imageField_->text().empty()) {
        showHudWithText("请填写验证码");
    } else {
        login();
    }
}

void QVMLoginViewController::login() {
    showWaitingWithText("登录中");
    auto screen = strongSelf();
    // The captcha text is sent even when the row is hidden, in which case it is usually empty.
    QVMLoginHandler::loginWithUserName(userNameField_->text(), passwordField_->text(), imageField_->text(),
                                       [screen](const json& reply, const std::optional<fnd::Error>& error) {
                                           screen->loginReply(reply, error);
                                       });
}

void QVMLoginViewController::loginReply(const json& reply, const std::optional<fnd::Error>& error) {
    dismissWait();
    // Looked up before the error branch, because a failed reply can still carry showVerifyCode.
    const json* data = fnd::jsonObject(reply, "data");
    if (error) {
        // A reply that is not an object gets the generic failure message. An object with a nonzero
        // retcode shows its msg. An object with retcode 0 shows no message at all.
        if (!reply.is_object())
            showHudWithText("登录失败");
        else if (fnd::jsonInteger(reply, "retcode") != 0)
            showHudWithValue(reply.value("msg", json()));
        // Only the value 1 shows the captcha. Nothing in this screen hides the row again after it
        // is shown.
        if (data && data->contains("showVerifyCode") && fnd::jsonInteger(*data, "showVerifyCode") == 1)
            showVerifyImage();
        return;
    }
    // A session needs its user: anything less is a failed login, and nothing is stored.
    if (!data || isEmpty(text(*data, "passportId"))) {
        showHudWithText("登录失败");
        return;
    }
    // The login event is recorded only after a passportId is present, before the overview is
    // fetched.
    HTObservePointRecoder::recorderStatusWithKey(kLoginEvent);
    storeUserInfomation(*data);
}

void QVMLoginViewController::storeUserInfomation(const json& data) {
    // The session is stored before the overview request is sent.
    QVMLoginHandler::storeLoginData(data);
    auto screen = strongSelf();
    QVMMyHandler::getAccountInfoWithBlock([screen](const json& reply, const std::optional<fnd::Error>& error) {
        screen->accountInfoReply(reply, error);
    });
}

void QVMLoginViewController::accountInfoReply(const json& reply, const std::optional<fnd::Error>& error) {
    // Any failure in the overview, including a nonzero retcode, undoes the login, so a session
    // stored a moment ago does not stay.
    if (error || !reply.is_object() || fnd::jsonInteger(reply, "retcode") != 0) {
        // A refused session (-401) has logged out already.
        if (QVMUser::sharedUser()->isLogin()) QVMUser::sharedUser()->quitLogin();
        showHudWithText("获取信息失败");
        return;
    }
    // Success is reported as soon as the overview's retcode is 0, before its data is parsed.
    showHudWithText("登录成功");
    // An overview without its data changes nothing stored.
    if (const json* data = fnd::jsonObject(reply, "data")) {
        userInfoModel = QVMMyInfoModel::fromJSON(*data);
        if (userInfoModel) QVMAccountInfo::sharedAccount()->configAccountModel(*userInfoModel);
    }
    // The follow-up steps run whether or not the overview carried data or parsed into a model.
    actionAfterLogin();
    // The push registration's result is ignored.
    QVMServiceHandler::loginWithPushWithBlock([](const json&, const std::optional<fnd::Error>&) {});
}

// --- after login

void QVMLoginViewController::actionAfterLogin() {
    // A user without a phone goes to phone binding. The success callback is not called on this
    // path.
    if (isEmpty(QVMUser::sharedUser()->phone())) {
        pushScreen(std::make_shared<QVMPhoneAuthenViewController>());
        return;
    }
    gestureSetting();
}

void QVMLoginViewController::gestureSetting() {
    auto user = QVMUser::sharedUser();
    if (user->hasGesturePassword()) {
        loginAction();
        return;
    }
    // The stored value is the time the gesture offer was last skipped. When none is stored, the
    // offer is shown at once.
    const json stored = fnd::UserDefaults::standardUserDefaults()->objectForKey(kGestureIntervalKey);
    const auto storedText = stored.is_null() ? std::nullopt : fnd::jsonToString(stored);
    if (!storedText) {
        pushScreen(QVMGestureComponentViewController::initWithType(QVMGestureTypeLoginSetup));
        return;
    }
    // Whole seconds on both sides; compared so that no stored value can overflow.
    const long long now = static_cast<long long>(ext::now());
    const long long skipped = std::strtoll(storedText->c_str(), nullptr, 10);
    // For example, with now at 90000, a stored 1000 is below 90000 - 86400 = 3600, so the offer
    // comes back; a stored 5000 is not below it, so the login simply finishes. A logged-out user
    // always finishes.
    if (user->isLogin() && skipped < now - kGestureOfferInterval && !user->hasGesturePassword())
        pushScreen(QVMGestureComponentViewController::initWithType(QVMGestureTypeLoginSetup));
    else
        loginAction();
}

void QVMLoginViewController::loginAction() {
    // The callback is copied before the call, so the call does not run the member itself.
    if (auto success = loginSuccessBlock) success();
}

// --- closing

void QVMLoginViewController::leftButtonClick() {
    // Runs the cancel callback first, then cancels all network work, then closes the screen.
    if (auto cancel = loginCancelBlock) cancel();
    // Every pending request of the client goes, not only this screen's.
    QVMNetworkClient::sharedClient()->operationQueue()->cancelAllOperations();
    dismissWait();
    dismissViewControllerAnimated(true);
}
