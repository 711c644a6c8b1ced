/*
 * Builds an alert or action sheet from the actions and text fields added before its view loads.
 * loadView stacks the title, message, fields and buttons in a rounded box over a dimmed
 * full-screen root. Buttons follow displayedActions, and each calls back through weak pointers
 * into runAction. runAction lets only the first enabled action through, dismissing first when
 * presented and running the handler once dismissal completes. tapActionWithTitle drives that same
 * path by title.
 */
#include "platform/ui/AlertController.h"

#include <algorithm>

#include "platform/graphics/Screen.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Touch.h"

namespace ui {

namespace {
constexpr double kAlertWidth = 270;
constexpr double kButtonHeight = 44;
constexpr double kPad = 16;
} // namespace

std::shared_ptr<AlertAction> AlertAction::create(const std::string& title, AlertActionStyle style, Handler handler) {
    auto a = std::make_shared<AlertAction>();
    a->title_ = title;
    a->style_ = style;
    a->handler_ = std::move(handler);
    return a;
}

std::shared_ptr<AlertController> AlertController::create(const std::string& title, const std::string& message,
                                                         AlertControllerStyle style) {
    auto a = std::make_shared<AlertController>();
    a->setTitle(title);
    a->message_ = message;
    a->style_ = style;
    return a;
}

// Being shown over the full screen keeps the presenter's view in place behind the dimmed root.
AlertController::AlertController() { setModalPresentationStyle(ModalPresentationStyle::OverFullScreen); }

void AlertController::addAction(const std::shared_ptr<AlertAction>& action) {
    if (action) actions_.push_back(action);
}

void AlertController::addTextFieldWithConfigurationHandler(std::function<void(TextField&)> configure) {
    // Action sheets ignore text fields; the configure handler is not called either.
    if (style_ != AlertControllerStyle::Alert) return;
    // This frame is only a start; loadView sets each field's final frame.
    auto f = TextField::create(Rect(0, 0, kAlertWidth - 2 * kPad, 30));
    f->setBorderStyle(TextBorderStyle::Line);
    f->setFont(gfx::Font::systemFont(13));
    if (configure) configure(*f);
    fields_.push_back(f);
}

std::vector<std::shared_ptr<AlertAction>> AlertController::displayedActions() const {
    std::vector<std::shared_ptr<AlertAction>> out, cancel;
    // Splits out cancel actions, keeping insertion order within each group.
    for (auto& a : actions_) (a->style() == AlertActionStyle::Cancel ? cancel : out).push_back(a);
    // An alert with [OK, Cancel] shows [Cancel, OK]; [A, Cancel, B] shows [A, B, Cancel]. A sheet
    // always puts cancel last.
    if (style_ == AlertControllerStyle::Alert && out.size() + cancel.size() == 2 && !cancel.empty())
        out.insert(out.begin(), cancel.begin(), cancel.end());
    else
        out.insert(out.end(), cancel.begin(), cancel.end());
    return out;
}

void AlertController::loadView() {
    Rect screen = gfx::Screen::main()->bounds();
    auto root = View::create(screen);
    root->setBackgroundColor(Color(0, 0, 0, 0.4));
    bool sheet = style_ == AlertControllerStyle::ActionSheet;
    // A sheet spans the screen minus 8 points on each side.
    double w = sheet ? screen.width() - 16 : kAlertWidth;
    // The box starts with zero height and gets its final height from y once every row is placed.
    auto box = View::create(Rect(0, 0, w, 0));
    box->setBackgroundColor(Color::withWhite(0.97));
    box->layer()->setCornerRadius(13);
    box->setClipsToBounds(true);
    double y = kPad;
    auto addLabel = [&](const std::string& text, gfx::Font font) {
        // An empty title or message adds neither a label nor its spacing.
        if (text.empty()) return;
        auto l = Label::create(Rect(kPad, y, w - 2 * kPad, 0));
        l->setText(text);
        l->setFont(font);
        l->setNumberOfLines(0);
        l->setTextAlignment(TextAlignment::Center);
        // The near-unbounded height lets the label wrap to as many lines as the text needs.
        Size s = l->sizeThatFits({w - 2 * kPad, 1e6});
        l->setFrame(Rect(kPad, y, w - 2 * kPad, s.height));
        box->addSubview(l);
        y += s.height + 4;
    };
    addLabel(title(), gfx::Font::boldSystemFont(17));
    addLabel(message_, gfx::Font::systemFont(13));
    for (auto& f : fields_) {
        f->setFrame(Rect(kPad, y + 4, w - 2 * kPad, 30));
        box->addSubview(f);
        y += 38;
    }
    y += 8;
    auto shown = displayedActions();
    // Two buttons in an alert share one row, each half the box width; otherwise they stack full
    // width.
    bool sideBySide = !sheet && shown.size() == 2;
    // The controller holds buttons_, and each button holds its closure, so a strong capture here
    // would form a cycle.
    std::weak_ptr<AlertController> weak = std::static_pointer_cast<AlertController>(self());
    // Cleared so that a reload leaves buttons_ index-aligned with displayedActions.
    buttons_.clear();
    for (size_t i = 0; i < shown.size(); ++i) {
        auto& a = shown[i];
        auto b = Button::create();
        b->setTitle(a->title(), ControlStateNormal);
        b->setTitleColor(a->style() == AlertActionStyle::Destructive ? Color::fromHex(0xFF3B30) : Color::fromHex(0x007AFF),
                         ControlStateNormal);
        // The enabled state is copied when the view loads; runAction still checks the action
        // itself.
        b->setEnabled(a->isEnabled());
        if (sideBySide)
            b->setFrame(Rect(static_cast<double>(i) * w / 2, y, w / 2, kButtonHeight));
        else
            b->setFrame(Rect(0, y + static_cast<double>(i) * kButtonHeight, w, kButtonHeight));
        std::weak_ptr<AlertAction> wa = a;
        b->addTarget(nullptr, "", ControlEventTouchUpInside, [weak, wa] {
            auto alert = weak.lock();
            auto action = wa.lock();
            if (alert && action) alert->runAction(action);
        });
        box->addSubview(b);
        buttons_.push_back(b);
    }
    // Three stacked buttons add 132 points; a side-by-side pair adds 44.
    y += sideBySide ? kButtonHeight : kButtonHeight * static_cast<double>(shown.size());
    // A sheet sits 8 points above the screen's bottom; an alert is centred vertically.
    double boxY = sheet ? screen.height() - y - 8 : (screen.height() - y) / 2;
    box->setFrame(Rect((screen.width() - w) / 2, boxY, w, y));
    root->addSubview(box);
    setView(root);
}

bool AlertController::tapActionWithTitle(const std::string& title) {
    if (acted_) return false;
    auto shown = displayedActions();
    auto& buttons = actionButtons();
    // Pairing by index works because loadView built the buttons from the same displayedActions
    // order.
    for (size_t i = 0; i < shown.size() && i < buttons.size(); ++i)
        if (shown[i]->title() == title) {
            if (!shown[i]->isEnabled()) return false;
            // A button in a window is tapped through the touch path, so its touch-up-inside
            // handling runs. Otherwise the action is run directly.
            if (buttons[i]->window())
                TouchSequence::tapView(buttons[i]);
            else
                runAction(shown[i]);
            return true;
        }
    return false;
}

void AlertController::runAction(const std::shared_ptr<AlertAction>& action) {
    // Once any action has run, later taps and disabled actions are dropped.
    if (acted_ || !action->isEnabled()) return;
    acted_ = true;
    // Holds a strong reference to the controller until this call returns.
    auto keep = self();
    auto run = [action] {
        if (action->handler()) action->handler()(*action);
    };
    // When presented, the handler runs in the dismissal's completion, after the alert is gone;
    // otherwise it runs at once.
    if (presentingViewController())
        dismissViewControllerAnimated(true, run);
    else
        run();
}

} // namespace ui
