/*
 * Builds views the account screens share: the main form button, views whose visibility follows a
 * text field's contents through text-change notifications, and the show/hide toggle of a password
 * field, driven by a caller-kept tap count.
 */
#include "account/common/QVMAccountViews.h"

#include <any>

#include "Tool/Category/UIColor/UIColor+ColorExtension.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/Layer.h"
#include "platform/ui/TextField.h"

namespace account {

std::shared_ptr<ui::Button> actionButton(const ui::Rect& frame, const std::string& title) {
    auto button = ui::Button::create(frame);
    button->setTitle(title, ui::ControlStateNormal);
    button->setTitleColor(gfx::Color::whiteColor(), ui::ControlStateNormal);
    button->titleLabel()->setFont(gfx::Font::systemFont(17));
    // The background colour is given as a hex value, with corners rounded by 5.
    button->setBackgroundColor(ext::colorWithHEX(0xF56B67));
    button->layer()->setCornerRadius(5);
    return button;
}

fnd::ObserverToken showWhileFilled(const std::shared_ptr<ui::TextField>& field,
                                   std::vector<std::weak_ptr<ui::View>> views) {
    std::weak_ptr<ui::TextField> weakField = field;
    // The observer receives every text-change notification; the filtering is done inside the
    // block, and the returned token keeps the registration alive.
    return fnd::NotificationCenter::defaultCenter()->addObserver(
        ui::TextField::textDidChangeNotification, [weakField, views](const fnd::Notification& n) {
            // any_cast on a pointer yields null when the notification object is not a TextField
            // shared_ptr, so other senders are ignored.
            auto sender = std::any_cast<std::shared_ptr<ui::TextField>>(&n.object);
            auto f = weakField.lock();
            // A released field, or a change from another field, leaves the views as they are.
            if (!sender || !f || *sender != f) return;
            // Views are held weakly and released ones are skipped; all remaining views are hidden
            // together while the text is empty.
            for (const auto& v : views)
                if (auto view = v.lock()) view->setHidden(f->text().empty());
        });
}

void toggleSecureEntry(ui::TextField& field, ui::Button& eye, long long& count) {
    // The count is bumped before the test: the first tap gives 1, so the text is shown; the second
    // gives 2, so it is hidden again.
    ++count;
    const bool plain = count % 2 == 1;
    eye.setImage(gfx::Image::named(plain ? "eye-open" : "eye-close"), ui::ControlStateNormal);
    const std::string typed = field.text();
    // The text is emptied before the mode switch and restored after it, so the typed text is kept
    // across the change.
    field.setText("");
    field.setSecureTextEntry(!plain);
    field.setText(typed);
}

} // namespace account
