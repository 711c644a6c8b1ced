#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/graphics/Font.h"
#include "platform/ui/Control.h"
#include "platform/ui/TextInput.h"

namespace ui {

class TextField;

// Every method is optional; the defaults allow everything.
class TextFieldDelegate {
public:
    virtual ~TextFieldDelegate() = default;
    virtual bool textFieldShouldBeginEditing(TextField&) { return true; }
    virtual void textFieldDidBeginEditing(TextField&) {}
    virtual bool textFieldShouldEndEditing(TextField&) { return true; }
    virtual void textFieldDidEndEditing(TextField&) {}
    // The range is in UTF-16 units of the current text.
    virtual bool shouldChangeCharactersInRange(TextField&, Range, const std::string&) { return true; }
    virtual bool textFieldShouldClear(TextField&) { return true; }
    virtual bool textFieldShouldReturn(TextField&) { return true; }
};

enum class TextFieldViewMode { Never, WhileEditing, UnlessEditing, Always };
enum class TextBorderStyle { None, Line, Bezel, RoundedRect };

// One line of editable text. Typing goes through the delegate's
// should-change check with UTF-16 ranges; user edits send editing-changed
// and post the text-changed notification (object: the field, as
// std::shared_ptr<ui::TextField>); setText does neither, as on the platform.
// Secure entry shows bullets and keeps the text when toggled.
class TextField : public Control {
public:
    static constexpr const char* textDidChangeNotification = "UITextFieldTextDidChangeNotification";
    static constexpr const char* textDidBeginEditingNotification = "UITextFieldTextDidBeginEditingNotification";
    static constexpr const char* textDidEndEditingNotification = "UITextFieldTextDidEndEditingNotification";

    static std::shared_ptr<TextField> create(const Rect& frame = {});
    explicit TextField(const Rect& frame = {}) : Control(frame) {}

    const std::string& text() const { return text_; }
    void setText(const std::string& text) {
        text_ = text;
        setNeedsLayout();
    }
    const std::string& placeholder() const { return placeholder_; }
    void setPlaceholder(const std::string& p);
    const std::optional<AttributedString>& attributedPlaceholder() const { return attributedPlaceholder_; }
    void setAttributedPlaceholder(std::optional<AttributedString> p);
    Color textColor() const { return textColor_; }
    void setTextColor(const Color& c) { textColor_ = c; }
    const gfx::Font& font() const { return font_; }
    void setFont(const gfx::Font& f) { font_ = f; }
    TextAlignment textAlignment() const { return alignment_; }
    void setTextAlignment(TextAlignment a) { alignment_ = a; }
    bool isSecureTextEntry() const { return secure_; }
    void setSecureTextEntry(bool on) { secure_ = on; }
    KeyboardType keyboardType() const { return keyboard_; }
    void setKeyboardType(KeyboardType k) { keyboard_ = k; }
    ReturnKeyType returnKeyType() const { return returnKey_; }
    void setReturnKeyType(ReturnKeyType r) { returnKey_ = r; }
    TextBorderStyle borderStyle() const { return border_; }
    void setBorderStyle(TextBorderStyle b) { border_ = b; }
    bool clearsOnBeginEditing() const { return clearsOnBegin_; }
    void setClearsOnBeginEditing(bool on) { clearsOnBegin_ = on; }

    const ViewPtr& leftView() const { return leftView_; }
    void setLeftView(ViewPtr v);
    TextFieldViewMode leftViewMode() const { return leftMode_; }
    void setLeftViewMode(TextFieldViewMode m) { leftMode_ = m; setNeedsLayout(); }
    const ViewPtr& rightView() const { return rightView_; }
    void setRightView(ViewPtr v);
    TextFieldViewMode rightViewMode() const { return rightMode_; }
    void setRightViewMode(TextFieldViewMode m) { rightMode_ = m; setNeedsLayout(); }
    TextFieldViewMode clearButtonMode() const { return clearMode_; }
    void setClearButtonMode(TextFieldViewMode m) { clearMode_ = m; }
    // Whether the clear button shows now, and where.
    bool isClearButtonVisible() const;
    Rect clearButtonRect() const;
    Rect textRect() const;

    std::shared_ptr<TextFieldDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<TextFieldDelegate> d) { delegate_ = std::move(d); }
    bool isEditing() const { return editing_; }

    // User input (what the keyboard does). Each asks to become first
    // responder first and returns whether the text changed.
    bool insertText(const std::string& text);
    bool deleteBackward();
    bool replaceCharactersInRange(Range range, const std::string& text);
    // The return key: asks the delegate, then sends editing-did-end-on-exit.
    bool pressReturn();
    // The clear button: asks the delegate, then empties the field.
    bool clearText();

    bool canBecomeFirstResponder() const override { return isEnabled(); }
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    void didLoseFirstResponder() override;

    void touchesEnded(const TouchList& touches, const Event& event) override;
    void layoutSubviews() override;
    void drawRect(gfx::Canvas& canvas, const Rect& rect) override;
    Size sizeThatFits(Size size) const override;

private:
    bool showsView(TextFieldViewMode mode) const;
    void textChangedByUser();
    void finishEditing();
    // The caret at the end of the text while editing, else none.
    void placeCaret();

    std::string text_;
    std::string placeholder_;
    std::optional<AttributedString> attributedPlaceholder_;
    Color textColor_ = Color::blackColor();
    gfx::Font font_ = gfx::Font::systemFont(17);
    TextAlignment alignment_ = TextAlignment::Natural;
    bool secure_ = false;
    KeyboardType keyboard_ = KeyboardType::Default;
    ReturnKeyType returnKey_ = ReturnKeyType::Default;
    TextBorderStyle border_ = TextBorderStyle::None;
    bool clearsOnBegin_ = false;
    ViewPtr leftView_, rightView_;
    TextFieldViewMode leftMode_ = TextFieldViewMode::Never;
    TextFieldViewMode rightMode_ = TextFieldViewMode::Never;
    TextFieldViewMode clearMode_ = TextFieldViewMode::Never;
    std::weak_ptr<TextFieldDelegate> delegate_;
    bool editing_ = false;
    std::shared_ptr<Caret> caret_;
};

} // namespace ui
