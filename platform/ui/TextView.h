#pragma once

#include <memory>
#include <string>

#include "platform/graphics/Font.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextInput.h"

namespace ui {

class TextView;

// Every method is optional; the defaults allow everything.
class TextViewDelegate {
public:
    virtual ~TextViewDelegate() = default;
    virtual bool textViewShouldBeginEditing(TextView&) { return true; }
    virtual void textViewDidBeginEditing(TextView&) {}
    virtual bool textViewShouldEndEditing(TextView&) { return true; }
    virtual void textViewDidEndEditing(TextView&) {}
    // The range is in UTF-16 units of the current text; the return key
    // arrives here as "\n".
    virtual bool shouldChangeTextInRange(TextView&, Range, const std::string&) { return true; }
    virtual void textViewDidChange(TextView&) {}
};

// Several lines of editable text, edited like a text field: user edits go
// through the delegate with UTF-16 ranges, then textViewDidChange and the
// text-changed notification (object: std::shared_ptr<ui::TextView>).
// It scrolls its text: an edit brings the caret (at the end) into view.
class TextView : public ScrollView {
public:
    static constexpr const char* textDidChangeNotification = "UITextViewTextDidChangeNotification";

    static std::shared_ptr<TextView> create(const Rect& frame = {});
    explicit TextView(const Rect& frame = {});

    const std::string& text() const { return text_; }
    void setText(const std::string& text);
    Color textColor() const { return textColor_; }
    void setTextColor(const Color& c) { textColor_ = c; }
    const gfx::Font& font() const { return font_; }
    void setFont(const gfx::Font& f);
    TextAlignment textAlignment() const { return alignment_; }
    void setTextAlignment(TextAlignment a) { alignment_ = a; }
    bool isEditable() const { return editable_; }
    void setEditable(bool on);
    KeyboardType keyboardType() const { return keyboard_; }
    void setKeyboardType(KeyboardType k) { keyboard_ = k; }
    ReturnKeyType returnKeyType() const { return returnKey_; }
    void setReturnKeyType(ReturnKeyType r) { returnKey_ = r; }
    EdgeInsets textContainerInset() const { return inset_; }
    void setTextContainerInset(const EdgeInsets& i);

    std::shared_ptr<TextViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<TextViewDelegate> d) { delegate_ = std::move(d); }
    bool isEditing() const { return editing_; }

    bool insertText(const std::string& text);
    bool deleteBackward();
    bool replaceCharactersInRange(Range range, const std::string& text);

    bool canBecomeFirstResponder() const override { return editable_; }
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    void didLoseFirstResponder() override;
    // Takes its touches (they do not travel up the chain).
    void touchesBegan(const TouchList& touches, const Event& event) override;
    void touchesEnded(const TouchList& touches, const Event& event) override;
    void drawRect(gfx::Canvas& canvas, const Rect& rect) override;
    // Scrolls so that the caret's line shows.
    void scrollCaretToVisible();

protected:
    void boundsDidChange() override;

private:
    void finishEditing();
    // The text's box in content coordinates.
    Rect textRect() const;
    void updateContentSize();
    // The caret after the last character while editing, else none.
    void placeCaret();
    double lastLineWidth() const;

    std::string text_;
    Color textColor_ = Color::blackColor();
    gfx::Font font_ = gfx::Font::systemFont(12);
    TextAlignment alignment_ = TextAlignment::Natural;
    bool editable_ = true;
    KeyboardType keyboard_ = KeyboardType::Default;
    ReturnKeyType returnKey_ = ReturnKeyType::Default;
    EdgeInsets inset_{8, 0, 8, 0};
    std::weak_ptr<TextViewDelegate> delegate_;
    bool editing_ = false;
    double measuredWidth_ = -1;
    std::shared_ptr<Caret> caret_;
};

} // namespace ui
