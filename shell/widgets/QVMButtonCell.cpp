/*
 * A table cell holding one full-width action button. The registered builder sizes the cell and
 * calls loadInterface to create the button with its default title and red background; awakeFromNib
 * then wires the tap and rounds the corners. When the row's model is applied, the title and colour
 * are taken from the last rule whose screen matches the cell's target. A tap runs the framework's
 * detail callback and then the optional block.
 */
#include "shell/widgets/QVMButtonCell.h"

#include <optional>
#include <string>

#include "Tool/Category/UIColor/UIColor+ColorExtension.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/Button.h"
#include "shell/base/QVMScreenClasses.h"
#include "shell/widgets/QVMCellInterface.h"

namespace {
constexpr const char* kNextTitle = "下一步";
constexpr uint32_t kParentYellow = 0xFFC21C;

// Maps one screen class to a button title and an optional background colour; with no colour, the
// current background stays.
struct ButtonRule {
    const fnd::ClassInfo& (*screen)();
    const char* title;
    std::optional<uint32_t> background;
};

// In order; where two match, the later wins.
const ButtonRule kRules[] = {
    {screen::QVMPhoneAuthenDetailViewController, "修改手机号", std::nullopt},
    {screen::QVMModifyByTradePasswordViewController, kNextTitle, std::nullopt},
    {screen::QVMModifyLoginPasswordViewController, "确定", std::nullopt},
    {screen::QVMResetTradePasswordViewController, "确定", std::nullopt},
    {screen::QVMParentPhoneViewController, kNextTitle, kParentYellow},
    {screen::QVMParentAccountStepOneViewController, kNextTitle, kParentYellow},
    {screen::QVMParentAccountStepTwoViewController, kNextTitle, kParentYellow},
};
} // namespace

QVM_REGISTER_CELL_FILE(QVMButtonCell);

// The frame spans the screen less 15 on each side: a 375-wide screen gives a 345×44 button at (15,
// 20).
void QVMButtonCell::loadInterface() {
    double width = gfx::Screen::main()->size().width;
    authenButton_ = ui::Button::create(ui::Rect(15, 20, width - 30, 44));
    authenButton_->setTitle("提交", ui::ControlStateNormal);
    authenButton_->setTitleColor(ui::Color::whiteColor(), ui::ControlStateNormal);
    authenButton_->titleLabel()->setFont(gfx::Font::systemFont(17));
    authenButton_->setBackgroundColor(ext::colorWithHEX(0xF56B67));
    contentView()->addSubview(authenButton_);
}

void QVMButtonCell::awakeFromNib() {
    KKTableViewBaseCell::awakeFromNib();
    // The action captures a weak pointer so the button, which the cell owns, does not keep the
    // cell alive.
    std::weak_ptr<QVMButtonCell> weak = std::static_pointer_cast<QVMButtonCell>(self());
    authenButton_->addTarget(self(), "authenClick", ui::ControlEventTouchUpInside, [weak] {
        if (auto cell = weak.lock()) cell->authenClick();
    });
    authenButton_->layer()->setCornerRadius(5);
    authenButton_->setClipsToBounds(true);
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    hidenBottomLine();
}

void QVMButtonCell::updateCellWithSource(const std::shared_ptr<BaseModel>&) {
    // The loop never breaks, so when two rules match, the later one wins.
    const ButtonRule* match = nullptr;
    for (const auto& rule : kRules)
        if (screen::is(target, rule.screen())) match = &rule;
    // With no matching screen, the title and colour from loadInterface or an earlier update
    // remain.
    if (!match || !authenButton_) return;
    authenButton_->setTitle(match->title, ui::ControlStateNormal);
    if (match->background) authenButton_->setBackgroundColor(ext::colorWithHEX(*match->background));
}

void QVMButtonCell::configWith(const std::any&) {
    if (authenButton_) authenButton_->setTitle(kNextTitle, ui::ControlStateNormal);
}

void QVMButtonCell::authenClick() {
    callDetail(std::any(source), std::any(), indexPath);
    if (buttonClickBlock) {
        // The block is copied first, so it stays alive even if it replaces buttonClickBlock while
        // it runs.
        auto block = buttonClickBlock;
        block();
    }
}
