/*
 * Builds alert and action-sheet controllers whose buttons forward taps to caller-supplied
 * callbacks. The single-button alert wraps a plain callback. The two choice builders share one
 * helper that adds a leading cancel-word button and then one button per title, differing only in
 * the controller style and the style of that first button. The controllers are returned
 * unpresented.
 */
#include "shell/widgets/QVMAlertController.h"

namespace {

// Shared by the alert and sheet builders: the cancel button always comes first, in firstStyle,
// followed by the titled buttons in the order given.
std::shared_ptr<ui::AlertController> makeChoice(ui::AlertControllerStyle style, ui::AlertActionStyle firstStyle,
                                                const std::string& title, const std::string& message,
                                                const std::string& cancelTitle, QVMAlertController::WordClick click,
                                                const std::vector<std::string>& titles,
                                                QVMAlertController::IndexClick indexClick) {
    auto alert = ui::AlertController::create(title, message, style);
    // The callback is captured by value, so it outlives the caller's copy; an empty callback makes
    // the tap do nothing.
    alert->addAction(ui::AlertAction::create(cancelTitle, firstStyle, [click](ui::AlertAction&) {
        if (click) click(QVMAlertController::kCancelWord);
    }));
    // With no titles, only the cancel button is added.
    for (size_t i = 0; i < titles.size(); ++i) {
        // The index is captured per button, so with titles {"A","B"} a tap on "B" calls
        // indexClick(1), never the loop's final value.
        const long index = static_cast<long>(i);
        alert->addAction(ui::AlertAction::create(titles[i], ui::AlertActionStyle::Default,
                                                 [indexClick, index](ui::AlertAction&) {
                                                     if (indexClick) indexClick(index);
                                                 }));
    }
    return alert;
}

} // namespace

std::shared_ptr<ui::AlertController> QVMAlertController::alertWithTitle(const std::string& title,
                                                                        const std::string& message,
                                                                        const std::string& buttonTitle, Click click) {
    // An empty click makes the single button only dismiss the alert.
    auto alert = ui::AlertController::create(title, message, ui::AlertControllerStyle::Alert);
    alert->addAction(ui::AlertAction::create(buttonTitle, ui::AlertActionStyle::Default, [click](ui::AlertAction&) {
        if (click) click();
    }));
    return alert;
}

std::shared_ptr<ui::AlertController> QVMAlertController::alertWithTitle(const std::string& title,
                                                                        const std::string& message,
                                                                        const std::string& cancelTitle, WordClick click,
                                                                        const std::vector<std::string>& titles,
                                                                        IndexClick indexClick) {
    // The alert variant keeps its first button in the default style.
    return makeChoice(ui::AlertControllerStyle::Alert, ui::AlertActionStyle::Default, title, message, cancelTitle,
                      std::move(click), titles, std::move(indexClick));
}

std::shared_ptr<ui::AlertController> QVMAlertController::sheetWithTitle(const std::string& title,
                                                                        const std::string& message,
                                                                        const std::string& cancelTitle, WordClick click,
                                                                        const std::vector<std::string>& titles,
                                                                        IndexClick indexClick) {
    // The sheet variant gives its first button the cancel style.
    return makeChoice(ui::AlertControllerStyle::ActionSheet, ui::AlertActionStyle::Cancel, title, message,
                      cancelTitle, std::move(click), titles, std::move(indexClick));
}
