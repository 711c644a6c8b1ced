/*
 * Fills a title/value row of the account menus from a QVMLoginNormalBaseModel. When the model
 * carries an activity dictionary, section 1 shows the activity name and description in the
 * activity colour, and the values move to section 2. Otherwise the values sit in section 1, where
 * rows 1 to 3 show the coupon count, the card count and the risk-level text. On the trade-password
 * screen, rows 0 and 1 get fixed titles instead of the model's.
 */
#include "shell/widgets/QVMLoginNormalCell.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "Tool/Category/UIColor/UIColor+ColorExtension.h"
#include "core/models/QVMLoginNormalBaseModel.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/Label.h"
#include "shell/base/QVMScreenClasses.h"
#include "shell/widgets/QVMCellInterface.h"

namespace {
constexpr uint32_t kValueColor = 0xA5A5A5;

// "%@张" of a number object: whole numbers without decimals; a missing
// number leaves the value empty.
std::string countText(const std::optional<double>& n) {
    if (!n) return "";
    char buf[64];
    // Whole numbers print every digit where %g would switch to exponent form: 1234567 gives
    // "1234567张" rather than "1.23457e+06张", while 2.5 gives "2.5张".
    if (std::floor(*n) == *n && std::fabs(*n) < 1e15) std::snprintf(buf, sizeof buf, "%.0f张", *n);
    else std::snprintf(buf, sizeof buf, "%g张", *n);
    return buf;
}
} // namespace

QVM_REGISTER_CELL_FILE(QVMLoginNormalCell);

void QVMLoginNormalCell::loadInterface() {
    double width = gfx::Screen::main()->size().width;
    leftLabel_ = ui::Label::create(ui::Rect(15, 16, 180, 21));
    leftLabel_->setFont(gfx::Font::systemFont(15));
    leftLabel_->setTextColor(ext::colorWithHEX(0x37434F));
    contentView()->addSubview(leftLabel_);
    rightLabel_ = ui::Label::create(ui::Rect(width - 195, 16, 165, 21));
    rightLabel_->setFont(gfx::Font::systemFont(14));
    rightLabel_->setTextColor(ext::colorWithHEX(kValueColor));
    rightLabel_->setTextAlignment(ui::TextAlignment::Right);
    contentView()->addSubview(rightLabel_);
}

void QVMLoginNormalCell::awakeFromNib() {
    KKTableViewBaseCell::awakeFromNib();
    rightLabel_->setText("");
}

void QVMLoginNormalCell::updateCellWithSource(const std::shared_ptr<BaseModel>& model) {
    auto m = std::dynamic_pointer_cast<QVMLoginNormalBaseModel>(model);
    // Both fall to -1 without an index path, so no section or row branch below matches.
    int section = indexPath ? indexPath->section : -1;
    int row = indexPath ? indexPath->row : -1;
    leftLabel_->setText(m ? m->title : "");
    rightLabel_->setText("");
    // A reused row does not keep the activity colour.
    rightLabel_->setTextColor(ext::colorWithHEX(kValueColor));

    if (m) {
        int valueSection = 1;
        if (m->activeDictionary) {
            valueSection = 2;
            if (section == 1) {
                // A key missing from the dictionary gives an empty text.
                auto text = [&](const char* key) {
                    auto it = m->activeDictionary->find(key);
                    return it == m->activeDictionary->end() ? std::string() : it->second;
                };
                leftLabel_->setText(text("name"));
                rightLabel_->setText(text("desc"));
                rightLabel_->setTextColor(ext::colorWithHEX(kActivityColor));
            }
        }
        if (m->userInfoModel && section == valueSection) {
            const auto& info = *m->userInfoModel;
            if (row == 1) rightLabel_->setText(countText(info.couponAmount));
            else if (row == 2) rightLabel_->setText(countText(info.cardAmount));
            else if (row == 3) rightLabel_->setText(info.riskLevelDesc.value_or(""));
        }
    }

    // This check runs last, so these titles replace the model's title on that screen.
    if (screen::is(target, screen::QVMTradePasswordViewController())) {
        if (row == 0) leftLabel_->setText("修改交易密码");
        else if (row == 1) leftLabel_->setText("找回交易密码");
    }
}
