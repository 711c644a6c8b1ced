/*
 * Checks a drawn pattern against the current user's stored one and keeps the failure count on the
 * user object, so the count carries across screens. It then turns the result into a success, a
 * retry prompt or the logout alert. respond is the entry point for checking screens: it calls
 * check and picks one of the three outcomes from the tries left.
 */
#include "account/gesture/QVMGestureAttempts.h"

#include <algorithm>
#include <cstdio>

#include "account/gesture/QVMGestureLayout.h"
#include "core/session/QVMUser.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"
#include "shell/widgets/QVMAlertController.h"

long QVMGestureAttempts::attemptsLeft() {
    // Clamped at zero, so a count past the limit reads as no tries left.
    return std::max(0L, kMaxAttempts - QVMUser::sharedUser()->gestureFailureCount());
}

QVMGestureAttempts::Outcome QVMGestureAttempts::check(const std::string& path, long leftOnScreen) {
    auto user = QVMUser::sharedUser();
    Outcome out;
    // The session ended under the screen: with no user to count for, the
    // screen counts its own tries, and nothing can match.
    if (!user->gestureKey()) {
        // For example, 5 left on screen gives left 4 and failures 1, while 0 or less gives left 0
        // and failures 5.
        out.left = std::clamp(leftOnScreen - 1, 0L, kMaxAttempts - 1);
        out.failures = kMaxAttempts - out.left;
        return out;
    }
    // Spent tries stay spent: the pattern is not even compared.
    if (attemptsLeft() > 0 && user->verifyGesturePassword(path)) {
        user->resetGestureFailures();
        out.correct = true;
        return out;
    }
    out.failures = user->addGestureFailure();
    // For example, a third failure leaves 5 − 3 = 2.
    out.left = std::max(0L, kMaxAttempts - out.failures);
    return out;
}

std::string QVMGestureAttempts::retryPrompt(const Outcome& outcome) {
    char text[96];
    // The error count is derived from the tries left, so left 2 reports 3 errors and 2 retries.
    std::snprintf(text, sizeof text, "错误次数%ld，您还可以重试%ld次", kMaxAttempts - outcome.left, outcome.left);
    return text;
}

std::shared_ptr<ui::AlertController> QVMGestureAttempts::exhaustedAlert(std::function<void()> then) {
    return QVMAlertController::alertWithTitle(
        "手势密码错误超过5次", "由于手势密码错误超过5次，您将退出登录，请重新登录设置新的手势密码", "我知道了",
        [then = std::move(then)] {
            auto user = QVMUser::sharedUser();
            user->clearGesturePassword();
            user->quitLogin();
            if (then) then();
        });
}

long QVMGestureAttempts::respond(const std::string& path, long leftOnScreen, ui::ViewController& screen,
                                 ui::Label& prompt, const std::function<void()>& correct,
                                 const std::function<void()>& retry, std::function<void()> exhausted) {
    const Outcome outcome = check(path, leftOnScreen);
    if (outcome.correct) {
        if (correct) correct();
    } else if (outcome.left > 0) {
        gesture_layout::setPrompt(prompt, retryPrompt(outcome), true);
        if (retry) retry();
    } else {
        gesture_layout::setPrompt(prompt, "", true);
        screen.presentViewController(exhaustedAlert(std::move(exhausted)), true);
    }
    // A correct pattern returns 5, because Outcome starts with every try left.
    return outcome.left;
}
