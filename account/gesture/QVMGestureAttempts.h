#pragma once

#include <functional>
#include <memory>
#include <string>

namespace ui {
class AlertController;
class Label;
class ViewController;
} // namespace ui

// The check of a drawn pattern against the stored one, shared by the unlock,
// modify and close screens: five tries per user, counted across screens and
// launches, and reset only by a correct pattern.
class QVMGestureAttempts {
public:
    static constexpr long kMaxAttempts = 5;

    struct Outcome {
        bool correct = false;
        long failures = 0;  // after this attempt
        long left = kMaxAttempts;
    };

    // Tries left for the current user now.
    static long attemptsLeft();
    // A right pattern resets the count; a wrong one (or any, once the tries
    // are spent) counts as a failure. Without a logged-in user the tries are
    // the screen's own: `leftOnScreen` less one.
    static Outcome check(const std::string& path, long leftOnScreen);
    // "错误次数1，您还可以重试4次"
    static std::string retryPrompt(const Outcome& outcome);
    // The alert after the last try. Its button removes the stored pattern
    // (while the user id is known), logs out, then runs `then`.
    static std::shared_ptr<ui::AlertController> exhaustedAlert(std::function<void()> then);

    // A checking screen's answer to a drawn pattern: a right one runs
    // `correct`; a wrong one shows the count in red on `prompt` and runs
    // `retry`; the last one empties the prompt and presents the alert from
    // `screen`, whose button ends with `exhausted`. Returns the tries left.
    static long respond(const std::string& path, long leftOnScreen, ui::ViewController& screen, ui::Label& prompt,
                        const std::function<void()>& correct, const std::function<void()>& retry,
                        std::function<void()> exhausted);
};
