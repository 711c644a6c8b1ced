#pragma once

#include <memory>
#include <string>

#include "platform/ui/View.h"

namespace fnd {
class Timer;
}

namespace ui {

enum class KeyboardType {
    Default,
    ASCIICapable,
    NumbersAndPunctuation,
    URL,
    NumberPad,
    PhonePad,
    NamePhonePad,
    EmailAddress,
    DecimalPad,
};

enum class ReturnKeyType { Default, Go, Google, Join, Next, Route, Search, Send, Yahoo, Done, EmergencyCall };

// Posted when a keyboard comes up for a text input and when it goes (no
// object); a headless run has no keyboard and never posts them.
namespace keyboard {
inline constexpr const char* willShowNotification = "UIKeyboardWillShowNotification";
inline constexpr const char* didShowNotification = "UIKeyboardDidShowNotification";
inline constexpr const char* willHideNotification = "UIKeyboardWillHideNotification";
inline constexpr const char* didHideNotification = "UIKeyboardDidHideNotification";
} // namespace keyboard

// Text editing in UTF-16 ranges, shared by text fields and text views.
namespace textinput {

// The text with the range replaced. The range is clamped to the text; its
// ends never fall inside a character.
std::string replace(const std::string& text, Range range, const std::string& with);
// The range of the last whole character (what the delete key removes).
Range lastCharacterRange(const std::string& text);
// The empty range at the end (where typing goes).
Range endRange(const std::string& text);
// One bullet per character, as secure entry shows text.
std::string masked(const std::string& text);

} // namespace textinput

// The caret of the field being edited: a thin bar in the tint colour that
// blinks on the app's clock and shows steadily again after each edit.
class Caret : public View {
public:
    static constexpr double kBlink = 0.5;
    static constexpr double kWidth = 2;

    static std::shared_ptr<Caret> create();
    // The caret an input keeps in `slot`, made on first use, while the input
    // is being edited; otherwise the caret is taken out and null comes back.
    static Caret* whileEditing(std::shared_ptr<Caret>& slot, bool editing);
    ~Caret() override;

    // Into `owner` at `rect` (the owner's coordinates), shown, blinking anew.
    void place(const ViewPtr& owner, const Rect& rect);
    // Out of its owner, the blink stopped.
    void remove();

private:
    std::shared_ptr<fnd::Timer> blink_;
};

} // namespace ui
