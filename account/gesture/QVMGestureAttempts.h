#pragma once

#include <functional>
#include <memory>
#include <string>

namespace ui {
class AlertController;
}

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
    // are spent) counts as a failure.
    static Outcome check(const std::string& path);
    // "错误次数1，您还可以重试4次"
    static std::string retryPrompt(const Outcome& outcome);
    // The alert after the last try. Its button removes the stored pattern
    // (while the user id is known), logs out, then runs `then`.
    static std::shared_ptr<ui::AlertController> exhaustedAlert(std::function<void()> then);
};
