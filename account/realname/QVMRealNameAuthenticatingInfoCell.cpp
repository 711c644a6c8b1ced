/*
 * Fills the grey explanation row that most account screens put above their inputs.
 * updateCellWithSource picks the text by the screen the row is shown for. The real-name screen and
 * the change-choice screen are checked first. Every other screen is looked up in kTextRules. The
 * change-choice screen has two info rows: a fixed notice at row 0 and, in the hotline row, a
 * notice with the hotline number in colour. layoutSubviews stretches the label over whatever
 * height the row ends up with.
 */
#include "account/realname/QVMRealNameAuthenticatingInfoCell.h"

#include "Tool/Category/NSString/NSString+BFExtension.h"
#include "Tool/Category/UIColor/UIColor+ColorExtension.h"
#include "core/network/QVMConfig.h"
#include "core/session/QVMAccountInfo.h"
#include "core/session/QVMUser.h"
#include "platform/foundation/Text.h"
#include "platform/graphics/AttributedString.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/Label.h"
#include "shell/base/QVMScreenClasses.h"
#include "shell/widgets/QVMCellInterface.h"

QVM_REGISTER_CELL_FILE(QVMRealNameAuthenticatingInfoCell);

namespace {

constexpr double kMargin = 15;
constexpr const char* kHotlineBefore = "如无法自助修改，请拨打人工客服";
constexpr const char* kHotlineAfter = "，由客服协助您进行修改";

struct TextRule {
    const fnd::ClassInfo& (*screen)();
    int lines;
    const char* text;
};

// Screens whose every row shows one text.
const TextRule kTextRules[] = {
    {screen::QVMPhoneAuthenDetailViewController, 0, "手机号是您在禾澜通理财的重要凭证，请谨慎修改"},
    {screen::QVMPhoneAuthenViewController, 0, "请补全手机号码，用于登录及接收账户资产变动通知"},
    {screen::QVMModifyByTradePasswordViewController, 1, "请输入禾澜通交易密码，完成身份验证"},
    {screen::QVMPhoneAbountViewController, 1, "请输入需要绑定的新手机号"},
    {screen::QVMResetTradePasswordViewController, 0, "交易密码用于资金交易和重要信息变更时使用(非银行卡密码)"},
};

// With no phone, an empty string is masked.
std::string maskedUserPhone() { return ext::showSecurePhone(QVMUser::sharedUser()->phone().value_or("")); }

} // namespace

void QVMRealNameAuthenticatingInfoCell::loadInterface() {
    const double width = gfx::Screen::main()->size().width;
    // The starting frame uses the screen width; layoutSubviews replaces it with the row's real
    // size.
    infoLabel_ = ui::Label::create(ui::Rect(kMargin, 0, width - 2 * kMargin, kCellHeight));
    infoLabel_->setNumberOfLines(kFileLines);
    contentView()->addSubview(infoLabel_);
}

void QVMRealNameAuthenticatingInfoCell::awakeFromNib() {
    KKTableViewBaseCell::awakeFromNib();
    infoLabel_->setFont(gfx::Font::systemFont(14));
    infoLabel_->setTextColor(ext::colorWithHEX(0x939597));
    hidenBottomLine();
}

// The text fills the row, whatever height the row has.
void QVMRealNameAuthenticatingInfoCell::layoutSubviews() {
    KKTableViewBaseCell::layoutSubviews();
    // layoutSubviews can run before loadInterface has created the label.
    if (!infoLabel_) return;
    const auto bounds = contentView()->bounds();
    // In a row narrower than 30 points the width would go negative, so it is clamped to 0.
    infoLabel_->setFrame(ui::Rect(kMargin, 0, std::max(0.0, bounds.width() - 2 * kMargin), bounds.height()));
}

void QVMRealNameAuthenticatingInfoCell::updateCellWithSource(const std::shared_ptr<BaseModel>&) {
    // Without an indexPath, row is -1, which matches neither row 0 nor the hotline row.
    const int row = indexPath ? indexPath->row : -1;
    if (screen::is(target, screen::QVMRealNameAuthenticatingViewController())) {
        infoLabel_->setText("根据监管部门要求，请先填写您的身份信息，账户号:" + maskedUserPhone());
        return;
    }
    if (screen::is(target, screen::QVMModifyAuthenPhoneViewController())) {
        // This reads the account's current setting rather than the screen's own
        // withTradePassword_. It matches the screen's hotline row only while the setting has not
        // changed since the rows were built: 3 with the trade-password route, 2 without.
        const int hotlineRow = QVMAccountInfo::sharedAccount()->whetherSetTranspwsetting() ? 3 : 2;
        if (row == 0) {
            infoLabel_->setNumberOfLines(0);
            infoLabel_->setText("您正在修改禾澜通账户绑定的手机号，请进行身份验证");
        } else if (row == hotlineRow) {
            showHotlineNotice();
        }
        return;
    }
    for (const auto& rule : kTextRules) {
        if (!screen::is(target, rule.screen())) continue;
        infoLabel_->setNumberOfLines(rule.lines);
        infoLabel_->setText(rule.text);
        return;
    }
}

void QVMRealNameAuthenticatingInfoCell::showHotlineNotice() {
    const std::string hotline = QVMConfig::hotline();
    gfx::AttributedString text(kHotlineBefore);
    // The start is measured in the attributed string's own length units, after the prefix. The
    // prefix here is 15 characters, so the hotline's colour starts at 15.
    const size_t start = text.length();
    text.append(hotline);
    // The range length is the hotline's UTF-16 length. Example: a 12-digit number colours the
    // range {15, 12} and leaves the closing text in the normal colour.
    text.addColor(gfx::Range{start, fnd::text::utf16Length(hotline)}, ext::colorWithHEX(kHotlineColor));
    text.append(kHotlineAfter);
    infoLabel_->setNumberOfLines(2);
    infoLabel_->setAttributedText(text);
}

void QVMRealNameAuthenticatingInfoCell::configWithDictionary(const std::optional<std::string>& phone) {
    infoLabel_->setNumberOfLines(0);
    // A missing phone is masked as an empty string, so the sentence is still shown.
    infoLabel_->setText("请填写" + ext::showSecurePhone(phone.value_or("")) + "收到的短信验证码");
}
