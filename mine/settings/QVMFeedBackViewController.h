#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "shell/base/QVMBaseViewController.h"

namespace ui {
class Button;
class Label;
} // namespace ui

// "意见反馈": a free text of at most 500 characters and a mobile number,
// checked, sent with one request; the screen leaves one second after a
// success.
class QVMFeedBackViewController : public QVMBaseViewController,
                                  public ui::TextViewDelegate,
                                  public ui::TextFieldDelegate {
    FND_CLASS(QVMFeedBackViewController, QVMBaseViewController)

public:
    static constexpr const char* kInterfaceFile = "QVMFeedBackViewController";
    static constexpr const char* kTitle = "意见反馈";
    static constexpr const char* kPlaceholder = "请输入您的反馈意见（500字以内）";
    static constexpr const char* kPhonePlaceholder = "请输入您的手机号码";
    static constexpr const char* kSubmitTitle = "提交";
    static constexpr const char* kNoContentMessage = "请输入您的反馈意见";
    static constexpr const char* kBadPhoneMessage = "请输入正确的手机号";
    static constexpr const char* kSuccessMessage = "提交成功";
    static constexpr const char* kFailureMessage = "提交失败";
    // In UTF-16 units, as the platform counts text.
    static constexpr size_t kMaxLength = 500;
    static constexpr double kLeaveDelay = 1.0;
    static constexpr double kKeyboardAnimation = 0.3;
    // The text view's top below the view's top, at rest and while the phone is typed.
    static constexpr double kTextViewTopAtRest = 10;
    static constexpr double kTextViewTopRaised = -50;

    QVMFeedBackViewController() = default;

    // Outlets of the interface file.
    const std::shared_ptr<ui::TextView>& textView() const { return textView_; }
    const std::shared_ptr<ui::Label>& placeLabel() const { return placeLabel_; }
    const std::shared_ptr<ui::TextField>& textField() const { return textField_; }
    const ui::ViewPtr& FieldView() const { return fieldView_; }
    const ui::LayoutConstraintPtr& textViewTopConstraint() const { return textViewTopConstraint_; }
    // The submit button of the file ("提交").
    const std::shared_ptr<ui::Button>& submitControl() const { return submitButton_; }

    std::vector<ui::ViewPtr> buildInterface();
    void loadView() override;
    void viewDidLoad() override;
    void actionFromNib();

    void submitButton(ui::Control& sender);
    void tapView();
    void resignKeyBoard();
    void viewUp();
    void viewDown();

    void textViewDidBeginEditing(ui::TextView&) override;
    void textViewDidEndEditing(ui::TextView&) override;
    bool shouldChangeTextInRange(ui::TextView&, ui::Range range, const std::string& text) override;
    void textViewDidChange(ui::TextView&) override;
    void textFieldDidBeginEditing(ui::TextField&) override;
    void textFieldDidEndEditing(ui::TextField&) override;
    bool textFieldShouldClear(ui::TextField&) override { return true; }

private:
    std::shared_ptr<QVMFeedBackViewController> strongSelf() {
        return std::static_pointer_cast<QVMFeedBackViewController>(self());
    }
    void submit();
    void moveTextView(double top);
    void submitted(bool success);

    std::shared_ptr<ui::TextView> textView_;
    std::shared_ptr<ui::Label> placeLabel_;
    std::shared_ptr<ui::TextField> textField_;
    ui::ViewPtr fieldView_;
    ui::LayoutConstraintPtr textViewTopConstraint_;
    std::shared_ptr<ui::Button> submitButton_;
};
