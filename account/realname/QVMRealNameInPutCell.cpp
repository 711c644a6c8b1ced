/*
 * An input row with a label, a text field and a clear button that appears only while the field has
 * text. loadInterface creates the views, and awakeFromNib must come after it, because it wires the
 * button, the text-change notification and the field delegate. updateCellWithSource picks the
 * label and placeholder first by row index and then by screen class. Text changes and the start of
 * editing reach the owner through fieldBeginResignerBlock.
 */
#include "account/realname/QVMRealNameInPutCell.h"

#include <any>
#include <optional>

#include "Tool/Category/UIColor/UIColor+ColorExtension.h"
#include "core/models/InputDetailModel.h"
#include "platform/foundation/Text.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "shell/base/QVMScreenClasses.h"
#include "shell/widgets/QVMCellInterface.h"

QVM_REGISTER_CELL_FILE(QVMRealNameInPutCell);

namespace {

struct InputRule {
    const char* label;
    const char* placeholder;
};

// By screen class; these override the row rules.
struct ScreenRule {
    // A function returning the class description, called on each update rather than stored.
    const fnd::ClassInfo& (*screen)();
    InputRule texts;
};

// The loop checks every entry without stopping, so if several match, the last matching one wins.
// An empty placeholder leaves the field without a hint.
const ScreenRule kScreenRules[] = {
    {screen::QVMPhoneAuthenViewController, {"手机号", "请输入常用手机号"}},
    {screen::QVMModifyByTradePasswordViewController, {"交易密码", ""}},
    {screen::QVMPhoneAbountViewController, {"新手机号", "请输入常用手机号"}},
};

std::optional<InputRule> rowRule(int row) {
    // Rows 1 and 2 are the name and ID rows the real-name form builds. Any other row, including -1
    // for a missing index path, gets no row rule.
    if (row == 1) return InputRule{"真实姓名", "2-4位中文姓名"};
    if (row == 2) return InputRule{"身份证号", "18位身份证号码"};
    return std::nullopt;
}

} // namespace

void QVMRealNameInPutCell::loadInterface() {
    const double width = gfx::Screen::main()->size().width;
    leftLabel_ = ui::Label::create(ui::Rect(15, 20, 80, 20));
    leftLabel_->setFont(gfx::Font::systemFont(15));
    leftLabel_->setTextColor(ext::colorWithHEX(0x37434F));
    contentView()->addSubview(leftLabel_);
    // The field ends at width - 45 and the button spans width - 40 to width - 20. On a 375-point
    // screen, for example, the field covers 100 to 330 and the button 335 to 355.
    inputTextField_ = ui::TextField::create(ui::Rect(100, 15, width - 145, 30));
    inputTextField_->setFont(gfx::Font::systemFont(15));
    contentView()->addSubview(inputTextField_);
    closeButton_ = ui::Button::create(ui::Rect(width - 40, 20, 20, 20));
    closeButton_->setImage(gfx::Image::named("text_clear"), ui::ControlStateNormal);
    contentView()->addSubview(closeButton_);
}

void QVMRealNameInPutCell::awakeFromNib() {
    KKTableViewBaseCell::awakeFromNib();
    auto me = std::static_pointer_cast<QVMRealNameInPutCell>(self());
    std::weak_ptr<QVMRealNameInPutCell> weak = me;
    // Hidden until the first text change reports a non-empty field.
    closeButton_->setHidden(true);
    closeButton_->addTarget(me, "cleanInput", ui::ControlEventTouchUpInside, [weak] {
        if (auto cell = weak.lock()) cell->cleanInput();
    });
    // Only this cell's own input.
    std::weak_ptr<ui::TextField> field = inputTextField_;
    // The notification is posted for every text field, so the sender is compared with this cell's
    // own field. any_cast on a pointer gives null when the object is not a text field, and such
    // notifications are ignored.
    textObserver_ = fnd::NotificationCenter::defaultCenter()->addObserver(
        ui::TextField::textDidChangeNotification, [weak, field](const fnd::Notification& n) {
            auto sender = std::any_cast<std::shared_ptr<ui::TextField>>(&n.object);
            auto cell = weak.lock();
            if (cell && sender && *sender && *sender == field.lock()) cell->changeText();
        });
    inputTextField_->setDelegate(me);
}

void QVMRealNameInPutCell::updateCellWithSource(const std::shared_ptr<BaseModel>&) {
    // When neither rule applies, the function returns before touching the views. A reused cell
    // then keeps the texts it showed before.
    std::optional<InputRule> texts = rowRule(indexPath ? indexPath->row : -1);
    for (const auto& rule : kScreenRules)
        if (screen::is(target, rule.screen())) texts = rule.texts;
    if (!texts) return;
    leftLabel_->setText(texts->label);
    inputTextField_->setPlaceholder(texts->placeholder);
}

void QVMRealNameInPutCell::configWithModel(const InputDetailModel& model) {
    leftLabel_->setText(model.iconName);
    inputTextField_->setPlaceholder(model.inputContent);
}

void QVMRealNameInPutCell::resignKeyBoard() { inputTextField_->resignFirstResponder(); }

void QVMRealNameInPutCell::cleanInput() {
    inputTextField_->setText("");
    // Hides the button directly instead of waiting for a change notification after the
    // programmatic clear.
    closeButton_->setHidden(true);
}

void QVMRealNameInPutCell::changeText() {
    const std::string& text = inputTextField_->text();
    closeButton_->setHidden(text.empty());
    // Measured in UTF-16 units, so a Chinese character counts as one. With an 18-character ID
    // number, the changes that reach lengths 15, 16, 17 and 18 each report false.
    if (fnd::text::utf16Length(text) >= kLongInput) report(false);
}

void QVMRealNameInPutCell::textFieldDidBeginEditing(ui::TextField&) { report(true); }

void QVMRealNameInPutCell::report(bool beginning) {
    if (!fieldBeginResignerBlock) return;
    // Called through a copy so that the block can reassign fieldBeginResignerBlock while it runs.
    auto block = fieldBeginResignerBlock; // the block may replace itself
    block(beginning);
}
