/*
 * Builds the mine page's wallet row in code: create makes the cell, puts the panel and the band in
 * the content view and the title, balance and two buttons on the panel, then lays them out once.
 * Each subview getter makes its view on first use and keeps it, so the layout and later updates
 * all reach the same instances. The title's two constraints are kept apart from the rest, so
 * setSubviewsProperties can swap them for the login state without touching any other constraint.
 * The withdraw button's colours follow its enabled flag, which is set again each time
 * setSubviewsProperties runs.
 */
#include "mine/page/QVMMineWalletCell.h"

#include "Tool/Category/UIColor/UIColor+ColorExtension.h"
#include "Tool/Category/UIImage/UIImage+Help.h"
#include "core/session/QVMUser.h"
#include "mine/assets/QVMAssetModel.h"
#include "mine/page/QVMMineLayout.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"

FND_REGISTER_CLASS(QVMMineWalletCell);

namespace {
// Colours as 0xRRGGBB values for ext::colorWithHEX; the two touch colours become the buttons'
// highlighted and selected backgrounds, and kDisabled is the withdraw button's fill and border
// while it is off.
constexpr uint32_t kTitleColor = 0x37434F;
constexpr uint32_t kBalanceColor = 0xA5A5A5;
constexpr uint32_t kAccent = 0xFC6368;
constexpr uint32_t kRechargeTouch = 0xFF7979;
constexpr uint32_t kWithdrawTouch = 0xFEDEDF;
constexpr uint32_t kDisabled = 0xCECECE;
constexpr uint32_t kBand = 0xF2F2F2;
// The panel stops kBandHeight above the content's bottom and the band fills that gap.
constexpr double kBandHeight = 10;
constexpr double kInset = 15;
// Both buttons are 60 by 30; the recharge button sits 20 in from the panel's right and the
// withdraw button 20 left of the recharge button.
constexpr double kButtonWidth = 60;
constexpr double kButtonHeight = 30;
constexpr double kButtonRight = 20;

// Makes one wallet button: its title and title colour, a flat background, and a one-colour image
// for the highlighted and selected states, so a touch shows as a change of fill. The corner radius
// needs clipsToBounds, or the background images would draw past the rounded corners. Each button
// gets a kAccent border here; setWithdrawEnabled recolours the withdraw button's border later.
std::shared_ptr<ui::Button> walletButton(const char* title, uint32_t titleHex, uint32_t backgroundHex,
                                         uint32_t touchHex) {
    auto button = ui::Button::buttonWithType(ui::ButtonType::Custom);
    button->setTitle(std::string(title), ui::ControlStateNormal);
    button->setTitleColor(ext::colorWithHEX(titleHex), ui::ControlStateNormal);
    button->titleLabel()->setFont(gfx::Font::systemFont(15));
    button->setBackgroundColor(ext::colorWithHEX(backgroundHex));
    auto touched = ext::imageWithColor(ext::colorWithHEX(touchHex));
    button->setBackgroundImage(touched, ui::ControlStateHighlighted);
    button->setBackgroundImage(touched, ui::ControlStateSelected);
    button->layer()->setCornerRadius(3);
    button->setClipsToBounds(true);
    button->layer()->setBorderWidth(1);
    button->layer()->setBorderColor(ext::colorWithHEX(kAccent));
    return button;
}

} // namespace

// Every subview is added before layoutPageSubviews, because its constraints link views that must
// already share a hierarchy; the panel joins the content view before its own children. Selection
// style None gives the row no selection colour while touch highlight stays on.
std::shared_ptr<QVMMineWalletCell> QVMMineWalletCell::create(const std::string& reuseIdentifier) {
    auto cell = std::make_shared<QVMMineWalletCell>();
    cell->setReuseIdentifier(reuseIdentifier);
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    cell->setHighlightEnabled(true);
    const auto& content = cell->contentView();
    content->addSubview(cell->walletBgView());
    content->addSubview(cell->lineView());
    const auto& panel = cell->walletBgView();
    panel->addSubview(cell->titleLabel());
    panel->addSubview(cell->balanceLabel());
    panel->addSubview(cell->rechargeButton());
    panel->addSubview(cell->withdrawButton());
    cell->layoutPageSubviews();
    return cell;
}

// The panel is made on first use and kept, like every getter below, so each later call returns the
// same view.
const ui::ViewPtr& QVMMineWalletCell::walletBgView() {
    if (!walletBgView_) walletBgView_ = ui::View::create();
    return walletBgView_;
}

const std::shared_ptr<ui::Label>& QVMMineWalletCell::titleLabel() {
    if (!titleLabel_) {
        titleLabel_ = ui::Label::create();
        titleLabel_->setText(kTitle);
        titleLabel_->setFont(gfx::Font::systemFont(15));
        titleLabel_->setTextColor(ext::colorWithHEX(kTitleColor));
    }
    return titleLabel_;
}

const std::shared_ptr<ui::Label>& QVMMineWalletCell::balanceLabel() {
    if (!balanceLabel_) {
        balanceLabel_ = ui::Label::create();
        // Shows 0.00 until setSubviewsProperties writes a real balance.
        balanceLabel_->setText("0.00");
        balanceLabel_->setFont(gfx::Font::systemFont(13));
        balanceLabel_->setTextColor(ext::colorWithHEX(kBalanceColor));
    }
    return balanceLabel_;
}

const std::shared_ptr<ui::Button>& QVMMineWalletCell::rechargeButton() {
    // Recharge has the title in 0xFFFFFF on a kAccent fill; withdraw below swaps those two
    // colours.
    if (!rechargeButton_) rechargeButton_ = walletButton(kRechargeTitle, 0xFFFFFF, kAccent, kRechargeTouch);
    return rechargeButton_;
}

const std::shared_ptr<ui::Button>& QVMMineWalletCell::withdrawButton() {
    if (!withdrawButton_) withdrawButton_ = walletButton(kWithdrawTitle, kAccent, 0xFFFFFF, kWithdrawTouch);
    return withdrawButton_;
}

const ui::ViewPtr& QVMMineWalletCell::lineView() {
    if (!lineView_) {
        lineView_ = ui::View::create();
        lineView_->setBackgroundColor(ext::colorWithHEX(kBand));
    }
    return lineView_;
}

// The panel is pinned to the content's top, left and right and ends kBandHeight above its bottom,
// while the band runs from the panel's bottom to the content's bottom; with a 78-point content
// view the panel is 68 high and the band 10. The balance sits kInset from the panel's left and
// bottom, and both buttons are centred vertically, laid out from the right. The title is left to
// placeTitle, which starts it 16 below the panel's top.
void QVMMineWalletCell::layoutPageSubviews() {
    using namespace mine_layout;
    const ui::ViewPtr& content = contentView();
    const ui::ViewPtr panel = constrained(walletBgView()), line = constrained(lineView()),
                      balance = constrained(balanceLabel()), recharge = constrained(rechargeButton()),
                      withdraw = constrained(withdrawButton());
    ui::LayoutConstraint::activateConstraints({
        equal(panel, A::Top, content),
        equal(panel, A::Left, content),
        equal(panel, A::Right, content),
        equal(panel, A::Bottom, content, -kBandHeight),
        equal(line, A::Top, panel, A::Bottom),
        equal(line, A::Left, content),
        equal(line, A::Right, content),
        equal(line, A::Bottom, content),
        equal(balance, A::Left, panel, kInset),
        equal(balance, A::Bottom, panel, -kInset),
        fixed(recharge, A::Width, kButtonWidth),
        fixed(recharge, A::Height, kButtonHeight),
        equal(recharge, A::CenterY, panel),
        equal(recharge, A::Right, panel, -kButtonRight),
        fixed(withdraw, A::Width, kButtonWidth),
        fixed(withdraw, A::Height, kButtonHeight),
        equal(withdraw, A::CenterY, panel),
        equal(withdraw, A::Right, recharge, A::Left, -kButtonRight),
    });
    placeTitle(16);
}

void QVMMineWalletCell::placeTitle(std::optional<double> top) {
    using namespace mine_layout;
    const ui::ViewPtr panel = walletBgView(), title = constrained(titleLabel());
    // The old title constraints are deactivated first; adding a second top or centre constraint
    // beside them would over-constrain the title.
    ui::LayoutConstraint::deactivateConstraints(titleConstraints_);
    // The left edge is made again each time, kInset from the panel's left, so the title stays
    // aligned with the balance. With top 15 the title sits 15 below the panel's top; with none it
    // is centred vertically.
    titleConstraints_ = {equal(title, A::Left, panel, kInset),
                         top ? equal(title, A::Top, panel, *top) : equal(title, A::CenterY, panel)};
    ui::LayoutConstraint::activateConstraints(titleConstraints_);
}

// The login state is read from the shared user rather than passed in, so the row only matches a
// login or logout once this is called again.
void QVMMineWalletCell::setSubviewsProperties(const std::optional<double>& balance) {
    if (QVMUser::sharedUser()->isLogin()) {
        // Logged in, the title moves to kInset below the top, leaving the panel's bottom to the
        // balance.
        placeTitle(kInset);
        balanceLabel()->setHidden(false);
        balanceLabel()->setText(QVMAssetModel::moneyText(balance));
        // A missing balance counts as 0, and 0 is not above 0.001, so withdraw turns off; a
        // balance of 0.01 turns it on.
        setWithdrawEnabled(balance.value_or(0) > kWithdrawThreshold);
    } else {
        placeTitle(std::nullopt);
        balanceLabel()->setHidden(true);
        // Logged out, withdraw stays enabled whatever the balance.
        setWithdrawEnabled(true);
    }
}

// Sets the flag and the look together: enabled shows the title in kAccent on 0xFFFFFF with a
// kAccent border, disabled shows the title in 0xFFFFFF on a kDisabled fill and border.
void QVMMineWalletCell::setWithdrawEnabled(bool enabled) {
    const auto& button = withdrawButton();
    button->setEnabled(enabled);
    button->setBackgroundColor(ext::colorWithHEX(enabled ? 0xFFFFFF : kDisabled));
    button->setTitleColor(ext::colorWithHEX(enabled ? kAccent : 0xFFFFFF), ui::ControlStateNormal);
    button->layer()->setBorderColor(ext::colorWithHEX(enabled ? kAccent : kDisabled));
}
