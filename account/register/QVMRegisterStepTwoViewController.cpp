/*
 * Runs the SMS-code step. It builds its views in code, sends a code each time the screen appears,
 * and runs a one-second repeating timer that counts the resend button down and offers a voice call
 * part-way. The timer is made once and afterwards only paused and restarted through its fire date,
 * so setTimeCount alone keeps timeCount_ and the button's look in step. On "确定" the typed code
 * goes to the request chosen by fromVC. The reply then either changes or binds the phone on the
 * user session, or pushes the next screen with the verified code.
 */
#include "account/register/QVMRegisterStepTwoViewController.h"

#include <nlohmann/json.hpp>

#include "Tool/Category/NSString/NSString+BFExtension.h"
#include "Tool/Category/UIColor/UIColor+ColorExtension.h"
#include "account/common/QVMAccountViews.h"
#include "account/common/QVMScreenInterface.h"
#include "account/login/QVMLoginHandler.h"
#include "account/phone/QVMPhoneAbountViewController.h"
#include "account/register/QVMRegisterStepThreeViewController.h"
#include "core/services/HTObservePointRecoder.h"
#include "core/session/QVMUser.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TextField.h"

using nlohmann::json;

FND_REGISTER_CLASS(QVMRegisterStepTwoViewController);

namespace {

// A paused timer waits for this date (seconds since 1970, year 4001).
constexpr double kDistantFuture = 64092211200.0;
constexpr uint32_t kHintColor = 0x999999;
constexpr uint32_t kTextColor = 0x333333;

// Registers this type under kInterfaceFile, the same name loadView passes to loadScreenInterface;
// the bool is kept only so the call runs during static initialization.
const bool kInterfaceRegistered =
    account::registerScreenInterface<QVMRegisterStepTwoViewController>(QVMRegisterStepTwoViewController::kInterfaceFile);

std::shared_ptr<ui::Label> label(const ui::Rect& frame, const std::string& text, double size, uint32_t color) {
    auto l = ui::Label::create(frame);
    l->setText(text);
    l->setFont(gfx::Font::systemFont(size));
    l->setTextColor(ext::colorWithHEX(color));
    return l;
}

// The reply's message, when it is one.
void showMessage(QVMBaseViewController& screen, const json& reply) {
    // Replies that are not objects, or that lack "msg", show nothing, so an error without a
    // message passes silently.
    if (reply.is_object() && reply.contains("msg")) screen.showHudWithValue(reply["msg"]);
}

} // namespace

QVMRegisterStepTwoViewController::~QVMRegisterStepTwoViewController() {
    // The timer's block would otherwise invalidate it only on its next tick, and that tick never
    // comes while the timer is paused at kDistantFuture.
    if (timer_) timer_->invalidate();
}

std::vector<ui::ViewPtr> QVMRegisterStepTwoViewController::buildInterface() {
    const double width = gfx::Screen::main()->size().width;
    auto root = ui::View::create(ui::Rect(0, 0, width, gfx::Screen::main()->size().height));

    // Starts empty; viewWillAppear fills it only when a non-empty phone was set.
    reminderLabel_ = label(ui::Rect(15, 15, width - 30, 20), "", 14, kHintColor);
    root->addSubview(reminderLabel_);

    auto row = ui::View::create(ui::Rect(0, 45, width, 50));
    row->setBackgroundColor(gfx::Color::whiteColor());
    // The code entry field ends at width - 160, leaving room for the clear button at width - 155
    // and the resend button at width - 120.
    validateLabel_ = ui::TextField::create(ui::Rect(15, 0, width - 175, 50));
    validateLabel_->setPlaceholder("请输入短信验证码");
    validateLabel_->setFont(gfx::Font::systemFont(15));
    validateLabel_->setTextColor(ext::colorWithHEX(kTextColor));
    validateLabel_->setKeyboardType(ui::KeyboardType::NumberPad);
    row->addSubview(validateLabel_);
    closeButton_ = ui::Button::create(ui::Rect(width - 155, 12, 26, 26));
    closeButton_->setImage(gfx::Image::named("text_clear"), ui::ControlStateNormal);
    row->addSubview(closeButton_);
    resendButton_ = ui::Button::create(ui::Rect(width - 120, 10, 105, 30));
    resendButton_->titleLabel()->setFont(gfx::Font::systemFont(13));
    row->addSubview(resendButton_);
    root->addSubview(row);

    // The voice offer and the after-call message share one frame at y 100; setTimeCount,
    // voiceButton and buttonClick show at most one of them at a time.
    voiceVerify_ = ui::View::create(ui::Rect(0, 100, width, 30));
    voiceVerify_->addSubview(label(ui::Rect(15, 5, 150, 20), "收不到短信验证码？", 13, kHintColor));
    voiceButton_ = ui::Button::create(ui::Rect(160, 0, 120, 30));
    voiceButton_->setTitle("语音验证码", ui::ControlStateNormal);
    voiceButton_->setTitleColor(ext::colorWithHEX(kActiveColor), ui::ControlStateNormal);
    voiceButton_->titleLabel()->setFont(gfx::Font::systemFont(13));
    voiceVerify_->addSubview(voiceButton_);
    root->addSubview(voiceVerify_);

    afterSendVoiceView_ = ui::View::create(ui::Rect(0, 100, width, 30));
    afterSendVoiceView_->addSubview(label(ui::Rect(15, 5, width - 30, 20), "请注意接听来电，电话将告诉您验证码", 13, kHintColor));
    root->addSubview(afterSendVoiceView_);

    // Sits at y 145, below the shared voice row (100 to 130), so showing either row does not move
    // it.
    okButton_ = account::actionButton(ui::Rect(15, 145, width - 30, 44), "确定");
    root->addSubview(okButton_);
    return {root};
}

void QVMRegisterStepTwoViewController::loadView() {
    setView(account::loadScreenInterface(strongSelf(), kInterfaceFile));
}

void QVMRegisterStepTwoViewController::viewDidLoad() {
    QVMBaseViewController::viewDidLoad();
    // Other purposes set no title here.
    if (fromVC == QVMVerifyPurposeRegister || fromVC == QVMVerifyPurposeFindLoginPassword) setTitle("验证手机号码");
    actionFromNib();
}

void QVMRegisterStepTwoViewController::actionFromNib() {
    showLeftItemButton();
    // Each handler captures only a weak pointer, so the buttons hold no reference to the screen
    // and a tap after it is released does nothing.
    std::weak_ptr<QVMRegisterStepTwoViewController> weak = strongSelf();
    auto target = self();
    // Starts in the idle, active look; setTimeCount greys it once the countdown begins.
    resendButton_->setTitle(kIdleTitle, ui::ControlStateNormal);
    resendButton_->setTitleColor(ext::colorWithHEX(kActiveColor), ui::ControlStateNormal);
    resendButton_->layer()->setBorderWidth(1);
    resendButton_->layer()->setBorderColor(ext::colorWithHEX(kBorderColor));
    resendButton_->layer()->setCornerRadius(10);
    resendButton_->addTarget(target, "buttonClick", ui::ControlEventTouchUpInside, [weak] {
        if (auto s = weak.lock()) s->buttonClick();
    });
    voiceButton_->addTarget(target, "voiceButton:", ui::ControlEventTouchUpInside, [weak] {
        if (auto s = weak.lock()) s->voiceButton();
    });
    // Both voice rows start hidden; the offer appears only when the countdown reaches
    // kVoiceOfferAt.
    voiceVerify_->setHidden(true);
    afterSendVoiceView_->setHidden(true);
    okButton_->addTarget(target, "okButtonClick", ui::ControlEventTouchUpInside, [weak] {
        if (auto s = weak.lock()) s->okButtonClick();
    });
    // Hidden until the field holds text; the observer kept in textObserver_ shows it, and
    // phoneCloseButtonClick hides it again when clearing.
    closeButton_->setHidden(true);
    closeButton_->addTarget(target, "phoneCloseButtonClick", ui::ControlEventTouchUpInside, [weak] {
        if (auto s = weak.lock()) s->phoneCloseButtonClick();
    });
    textObserver_ = account::showWhileFilled(validateLabel_, {closeButton_});
}

void QVMRegisterStepTwoViewController::viewWillAppear(bool animated) {
    QVMBaseViewController::viewWillAppear(animated);
    // An absent or empty phone leaves the reminder blank; the number is shown masked through
    // showSecurePhone.
    if (phone && !phone->empty())
        reminderLabel_->setText("请输入" + ext::showSecurePhone(*phone) + "的验证码");
}

void QVMRegisterStepTwoViewController::viewDidAppear(bool animated) {
    QVMBaseViewController::viewDidAppear(animated);
    // Runs on every appearance, so coming back from a later step asks for a fresh code and
    // restarts the countdown.
    buttonClick();
}

const std::shared_ptr<fnd::Timer>& QVMRegisterStepTwoViewController::timer() {
    // Made once on first use and then reused, because ending a countdown only pauses it.
    if (!timer_) {
        std::weak_ptr<QVMRegisterStepTwoViewController> weak = strongSelf();
        timer_ = fnd::Timer::scheduled(kTickInterval, true, [weak](fnd::Timer& t) {
            // Once the screen is gone, the timer invalidates itself on its next tick.
            if (auto s = weak.lock()) s->timeAction();
            else t.invalidate();
        });
    }
    return timer_;
}

// Worked through: setTimeCount(60) disables the button, then fire() ticks straight to 59, which is
// what the user sees first. At 40 the voice offer appears, and at 0 the button is enabled again.
void QVMRegisterStepTwoViewController::buttonClick() {
    voiceVerify_->setHidden(true);
    afterSendVoiceView_->setHidden(true);
    setTimeCount(kCountdownSeconds);
    // The first tick at once, the next on the loop's next pass, then one a second.
    timer()->setFireDate(fnd::Clock::shared().now());
    timer()->fire();
    auto screen = strongSelf();
    // The request goes out alongside the running countdown; only a failure is reported.
    QVMLoginHandler::getVerifyCode(phone, fromVC, [screen](const json& reply, const std::optional<fnd::Error>& error) {
        // A non-object reply, or a resultCode other than 0, counts as failure just like a
        // transport error.
        if (error || !reply.is_object() || fnd::jsonInteger(reply, "resultCode") != 0)
            screen->showHudWithText("获取验证码失败");
    });
}

// Greys the button for every count first, then either ends the countdown or shows the seconds
// left.
void QVMRegisterStepTwoViewController::setTimeCount(long count) {
    timeCount_ = count;
    const auto grey = gfx::Color::lightGrayColor();
    resendButton_->layer()->setBorderColor(grey);
    resendButton_->setTitleColor(grey, ui::ControlStateNormal);
    // Zero or below ends the countdown. The timer is paused, not stopped, so the next buttonClick
    // restarts it by moving its fire date, and the grey just set gives way to the active colour.
    if (count < 1) {
        timer()->setFireDate(kDistantFuture);
        resendButton_->setEnabled(true);
        resendButton_->setTitle(kIdleTitle, ui::ControlStateNormal);
        resendButton_->layer()->setBorderColor(ext::colorWithHEX(kActiveColor));
        resendButton_->setTitleColor(ext::colorWithHEX(kActiveColor), ui::ControlStateNormal);
        return;
    }
    // Matches exactly 40, which a countdown from 60 dropping by one per tick reaches once.
    if (count == kVoiceOfferAt) {
        voiceVerify_->setHidden(false);
        afterSendVoiceView_->setHidden(true);
    }
    resendButton_->setEnabled(false);
    resendButton_->setTitle(std::to_string(count) + "秒", ui::ControlStateNormal);
}

// One second less per tick; setTimeCount decides what the new value means.
void QVMRegisterStepTwoViewController::timeAction() { setTimeCount(timeCount_ - 1); }

// Swaps the offer for the answer-the-call message. The wait is dismissed on any end of the
// request, and no failure is shown.
void QVMRegisterStepTwoViewController::voiceButton() {
    voiceVerify_->setHidden(true);
    afterSendVoiceView_->setHidden(false);
    showWaitingWithText(std::nullopt);
    auto screen = strongSelf();
    QVMLoginHandler::getVerifyVoiceCode(phone, fromVC,
                                        [screen](const json&, const std::optional<fnd::Error>&) { screen->dismissWait(); });
}

void QVMRegisterStepTwoViewController::phoneCloseButtonClick() {
    validateLabel_->setText("");
    closeButton_->setHidden(true);
}

void QVMRegisterStepTwoViewController::okButtonClick() {
    // Ends editing first, so the keyboard goes away whatever the outcome.
    view()->endEditing(true);
    const std::string code = validateLabel_->text();
    // Only emptiness is checked locally; the service judges the code itself.
    if (code.empty()) {
        showHudWithText("请输入验证码");
        return;
    }
    // Captured strongly, so the screen stays alive until each reply arrives.
    auto screen = strongSelf();
    switch (fromVC) {
    case QVMVerifyPurposeChangePhoneNew:
    case QVMVerifyPurposeChangePhoneByTradePassword: {
        const QVMFlow flow = this->flow();
        // In order: an error with a reply shows its msg, if any. An error without one, or a
        // non-object reply, shows the failure text. An object reply changes the phone only when
        // retcode is 0; any other retcode shows nothing.
        auto done = [screen, flow](const json& reply, const std::optional<fnd::Error>& error) {
            // An end with neither reply nor error is no success either.
            if (error && !reply.is_null()) showMessage(*screen, reply);
            else if (error || !reply.is_object()) screen->showHudWithText("修改手机号失败");
            else if (fnd::jsonInteger(reply, "retcode") == 0) screen->phoneChanged(flow);
        };
        // The trade-password route also sends tradePassword as it was given.
        if (fromVC == QVMVerifyPurposeChangePhoneNew)
            QVMLoginHandler::modifyOldPhoneToNewPhone(phone, code, done);
        else
            QVMLoginHandler::modifyByTradePasswordToNewPhone(phone, code, tradePassword, done);
        break;
    }
    case QVMVerifyPurposeBindPhone: {
        // The bind closes the flow, which outlives this step when the user
        // goes back before the answer.
        const QVMFlow flow = this->flow();
        QVMLoginHandler::mobileBind(phone, code, [screen, flow](const json& reply,
                                                                const std::optional<fnd::Error>& error) {
            if (error) {
                showMessage(*screen, reply);
                return;
            }
            // Bound only when the service said so.
            if (!reply.is_object()) return;
            // Any object reply is taken as success; no result code is read here.
            flow.showHudWithText("补全手机号成功");
            // The session keeps the phone as this step received it, not a value from the reply.
            QVMUser::sharedUser()->setPhone(screen->phone);
            HTObservePointRecoder::sharedRecoder()->recoderstatusWithKey(std::string(kBindEvent));
            // The close waits kCloseDelay (1 second), so the success message can be seen first.
            fnd::MainQueue::after(kCloseDelay, [flow] { flow.dismiss(true); });
        });
        break;
    }
    default:
        // Every other purpose, registration among them, checks the code alone before going on.
        QVMLoginHandler::verifyCode(
            phone, code, fromVC, [screen, code](const json& reply, const std::optional<fnd::Error>& error) {
                if (error) {
                    showMessage(*screen, reply);
                    return;
                }
                // Verified only by an answer that says so.
                if (!reply.is_object() || fnd::jsonInteger(reply, "resultCode", -1) != 0) return;
                HTObservePointRecoder::sharedRecoder()->recoderstatusWithKey(std::string(kVerifiedEvent));
                // Proving the old phone leads to the screen for the new one; every other purpose
                // goes to the set-password step.
                if (screen->fromVC == QVMVerifyPurposeVerifyOldPhone) {
                    auto next = std::make_shared<QVMPhoneAbountViewController>();
                    next->fromVC = QVMVerifyPurposeVerifyOldPhone;
                    if (auto nav = screen->navigationController()) nav->pushViewController(next, true);
                } else {
                    screen->nextStep(code);
                }
            });
        break;
    }
}

void QVMRegisterStepTwoViewController::phoneChanged(const QVMFlow& flow) {
    flow.showHudWithText("修改手机号成功");
    QVMUser::sharedUser()->setPhone(phone);
    // Captures only the flow, so the return still happens if this screen has been released.
    fnd::MainQueue::after(kCloseDelay, [flow] { backToAccountInfoViewController(flow); });
}

void QVMRegisterStepTwoViewController::nextStep(const std::string& code) {
    auto next = std::make_shared<QVMRegisterStepThreeViewController>();
    // Step three gets the code the service just accepted, with phone and fromVC; its secureInteger
    // stays at the default.
    next->verifyCode = code;
    next->phone = phone;
    next->fromVC = fromVC;
    if (auto nav = navigationController()) nav->pushViewController(next, true);
}

void QVMRegisterStepTwoViewController::backToAccountInfoViewController(const QVMFlow& flow) {
    // If no class is registered under that name, nothing is popped and the user stays where they
    // are.
    if (const fnd::ClassInfo* details = fnd::ClassInfo::fromString(kAccountInfoScreen))
        popToTopMost(flow.navigationController(), *details);
}
