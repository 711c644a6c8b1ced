/*
 * Runs the feedback screen. buildInterface makes the text view and its placeholder label, the
 * phone field and the submit button, chained by constraints, and loadView loads them through the
 * registered interface file. viewDidLoad then wires the delegates, a tap that hides the keyboard,
 * and the button. While text is typed, the placeholder hides and shows, and the text is cut to
 * kMaxLength UTF-16 units. Focusing the phone field animates the text view up by swapping its top
 * constraint. submit checks the content and the phone number and sends one request; on success the
 * screen leaves after kLeaveDelay if it is still on top.
 */
#include "mine/settings/QVMFeedBackViewController.h"

#include <nlohmann/json.hpp>

#include "Tool/Category/NSString/NSString+BFExtension.h"
#include "Tool/Category/UIColor/UIColor+ColorExtension.h"
#include "account/common/QVMScreenInterface.h"
#include "core/session/QVMMyHandler.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Text.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/NavigationController.h"

FND_REGISTER_CLASS(QVMFeedBackViewController);

namespace {

constexpr uint32_t kTextColor = 0x37434F;
constexpr uint32_t kPlaceholderColor = 0xA5A5A5;
constexpr uint32_t kButtonColor = 0xFC6368;
constexpr double kTextViewHeight = 160;
constexpr double kFieldHeight = 50;

// Registration runs during static initialisation, so the interface file's name maps to
// buildInterface before any screen loads. The (void) use in buildInterface keeps this variable
// referenced.
const bool kInterfaceRegistered = account::registerScreenInterface<QVMFeedBackViewController>(
    QVMFeedBackViewController::kInterfaceFile);

} // namespace

// --- interface file: the text, the phone row under it, the button under both

std::vector<ui::ViewPtr> QVMFeedBackViewController::buildInterface() {
    (void)kInterfaceRegistered;
    const auto size = gfx::Screen::main()->size();
    auto root = ui::View::create(ui::Rect(0, 0, size.width, size.height));
    // Clipping hides whatever the raised text view, whose top goes to -50, pushes above the root's
    // top edge.
    root->setClipsToBounds(true);

    textView_ = ui::TextView::create(ui::Rect(0, 0, size.width, kTextViewHeight));
    textView_->setFont(gfx::Font::systemFont(14));
    textView_->setTextColor(ext::colorWithHEX(kTextColor));
    textView_->setTextContainerInset({10, 10, 10, 10});
    root->addSubview(textView_);
    // The placeholder is a child of the text view, so it moves with it. Its 15,10 origin sits
    // inside the text's 10-point inset.
    placeLabel_ = ui::Label::create(ui::Rect(15, 10, size.width - 30, 20));
    placeLabel_->setText(kPlaceholder);
    placeLabel_->setFont(gfx::Font::systemFont(14));
    placeLabel_->setTextColor(ext::colorWithHEX(kPlaceholderColor));
    textView_->addSubview(placeLabel_);

    // The frames below start at y 0; the constraints at the end of this method set the real
    // vertical places.
    fieldView_ = ui::View::create(ui::Rect(0, 0, size.width, kFieldHeight));
    fieldView_->setBackgroundColor(gfx::Color::whiteColor());
    textField_ = ui::TextField::create(ui::Rect(15, 0, size.width - 30, kFieldHeight));
    textField_->setPlaceholder(kPhonePlaceholder);
    textField_->setFont(gfx::Font::systemFont(14));
    textField_->setTextColor(ext::colorWithHEX(kTextColor));
    fieldView_->addSubview(textField_);
    root->addSubview(fieldView_);

    submitButton_ = ui::Button::create(ui::Rect(15, 0, size.width - 30, 44));
    submitButton_->setTitle(std::string(kSubmitTitle), ui::ControlStateNormal);
    submitButton_->setTitleColor(gfx::Color::whiteColor(), ui::ControlStateNormal);
    submitButton_->titleLabel()->setFont(gfx::Font::systemFont(17));
    submitButton_->setBackgroundColor(ext::colorWithHEX(kButtonColor));
    submitButton_->layer()->setCornerRadius(5);
    root->addSubview(submitButton_);

    using A = ui::LayoutAttribute;
    // Only the text view's top constraint is kept, because moveTextView replaces it. The field
    // hangs 10 below the text view and the button 30 below the field, so both follow the text view
    // when it moves.
    textViewTopConstraint_ = account::place(textView_, root, A::Top, kTextViewTopAtRest);
    account::place(fieldView_, textView_, A::Bottom, 10);
    account::place(submitButton_, fieldView_, A::Bottom, 30);
    return {root};
}

void QVMFeedBackViewController::loadView() {
    setView(account::loadScreenInterface(strongSelf(), kInterfaceFile));
}

void QVMFeedBackViewController::viewDidLoad() {
    QVMBaseViewController::viewDidLoad();
    setTitle(kTitle);
    // actionFromNib uses the outlets, so it must run after loadView has built the interface.
    actionFromNib();
}

void QVMFeedBackViewController::actionFromNib() {
    textView_->setDelegate(strongSelf());
    textField_->setDelegate(strongSelf());
    // The tap and button handlers hold only a weak reference, so those closures don't keep the
    // screen alive; once it is gone they do nothing.
    std::weak_ptr<QVMFeedBackViewController> weak = strongSelf();
    view()->addGestureRecognizer(ui::TapGestureRecognizer::create([weak](ui::GestureRecognizer&) {
        if (auto s = weak.lock()) s->tapView();
    }));
    // The number pad lets only digits into the phone field.
    textField_->setKeyboardType(ui::KeyboardType::NumberPad);
    showLeftItemButton();
    submitButton_->addTarget(self(), "submitButton:", ui::ControlEventTouchUpInside, [weak](ui::Control& sender) {
        if (auto s = weak.lock()) s->submitButton(sender);
    });
}

// --- editing

void QVMFeedBackViewController::tapView() { resignKeyBoard(); }

void QVMFeedBackViewController::resignKeyBoard() {
    // Resigning both views covers whichever one is editing.
    textView_->resignFirstResponder();
    textField_->resignFirstResponder();
}

// The placeholder hides as soon as editing starts, even before any text is typed.
void QVMFeedBackViewController::textViewDidBeginEditing(ui::TextView&) { placeLabel_->setHidden(true); }

void QVMFeedBackViewController::textViewDidEndEditing(ui::TextView& tv) {
    // It comes back only if the text is still empty when editing ends.
    if (tv.text().empty()) placeLabel_->setHidden(false);
}

bool QVMFeedBackViewController::shouldChangeTextInRange(ui::TextView&, ui::Range range, const std::string&) {
    // Refuses any edit that starts at or past unit 500. For example, typing at location 500 is
    // refused, but a paste at 499 passes, and textViewDidChange then trims it.
    return range.location < kMaxLength;
}

// Runs after every change, so it catches pasted or inserted text that shouldChangeTextInRange let
// through because the edit began below the limit.
void QVMFeedBackViewController::textViewDidChange(ui::TextView& tv) {
    // The cut keeps whole visible characters: a flag, a skin tone, a family
    // or an accent across the limit goes whole.
    if (fnd::text::utf16Length(tv.text()) > kMaxLength) tv.setText(fnd::text::truncateGraphemes(tv.text(), kMaxLength));
}

// The text view's top goes from 10 to -50 while the phone is typed and back when typing ends. The
// field and button follow through their constraints.
void QVMFeedBackViewController::textFieldDidBeginEditing(ui::TextField&) { viewUp(); }

void QVMFeedBackViewController::textFieldDidEndEditing(ui::TextField&) { viewDown(); }

void QVMFeedBackViewController::viewUp() { moveTextView(kTextViewTopRaised); }

void QVMFeedBackViewController::viewDown() { moveTextView(kTextViewTopAtRest); }

// The old top constraint is switched off before the new one is made, so two top constraints never
// conflict. Running the swap and layoutIfNeeded inside the block animates the move over
// kKeyboardAnimation seconds.
void QVMFeedBackViewController::moveTextView(double top) {
    auto root = view();
    auto screen = strongSelf();
    ui::View::animateWithDuration(kKeyboardAnimation, [screen, root, top] {
        screen->textViewTopConstraint_->setActive(false);
        screen->textViewTopConstraint_ = account::pinTop(screen->textView_, root, ui::LayoutAttribute::Top, top);
        root->layoutIfNeeded();
    });
}

// --- submit

void QVMFeedBackViewController::submitButton(ui::Control&) { submit(); }

void QVMFeedBackViewController::submit() {
    // Only an empty text is refused; text made only of spaces is sent.
    const std::string content = textView_->text();
    if (content.empty()) {
        showHudWithText(kNoContentMessage);
        return;
    }
    const std::string phone = textField_->text();
    // The phone must be non-empty and pass isValidateTelPhoneNum; either failure shows the same
    // message.
    if (phone.empty() || !ext::isValidateTelPhoneNum(phone)) {
        showHudWithText(kBadPhoneMessage);
        return;
    }
    showWaitingWithText(std::nullopt);
    auto screen = strongSelf();
    // The callback holds the screen strongly, so submitted still runs if the user has left. Any
    // error counts as a failure, and the response body is not used.
    QVMMyHandler::feedBackWithContent(content, phone,
                                      [screen](const nlohmann::json&, const std::optional<fnd::Error>& error) {
                                          screen->submitted(!error);
                                      });
}

void QVMFeedBackViewController::submitted(bool success) {
    // The waiting indicator is dismissed before either message, so the two never show together.
    dismissWait();
    if (!success) {
        showHudWithText(kFailureMessage);
        return;
    }
    showHudWithText(kSuccessMessage);
    // The user may have gone back within the second: only this screen, on top, leaves.
    std::weak_ptr<QVMFeedBackViewController> weak = strongSelf();
    fnd::MainQueue::after(kLeaveDelay, [weak] {
        auto screen = weak.lock();
        // A screen that is already freed, or that has no navigation controller, does nothing.
        auto nav = screen ? screen->navigationController() : nullptr;
        if (nav && nav->topViewController() == screen) screen->leftButtonClick();
    });
}
