/*
 * Shows the account-security table: a password section with the login and trade password rows, and
 * a gesture section. The gesture section's second row appears only while a gesture password is
 * set. Row titles live in dataArray, and the gesture section is rebuilt whenever the gesture value
 * changes. The trade row's right text and the switch follow tradePasswordSetting and
 * gestureValue_, which are read again on each appearance. Taps push the change screens; the trade
 * row first checks certification and whether a trade password exists.
 */
#include "account/password/QVMAccountSafeViewController.h"

#include "account/gesture/QVMGestureComponentViewController.h"
#include "account/password/QVMLoginSlideCell.h"
#include "account/password/QVMModifyLoginPasswordViewController.h"
#include "account/password/QVMResetTradePasswordViewController.h"
#include "account/password/QVMTradePasswordViewController.h"
#include "core/session/QVMAccountInfo.h"
#include "core/session/QVMUser.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TableView.h"
#include "shell/widgets/QVMLoginNormalCell.h"

FND_REGISTER_CLASS(QVMAccountSafeViewController);

void QVMAccountSafeViewController::viewDidLoad() {
    QVMBaseTableViewController::viewDidLoad();
    setTitle(kTitle);
    // The password titles are fixed. The second, empty list is filled by buildGestureSection just
    // below.
    dataArray = {{"登录密码", "交易密码"}, {}};
    buildGestureSection();
    QVMLoginNormalCell::registerWithTableView(*tableView);
    QVMLoginSlideCell::registerWithTableView(*tableView);
}

void QVMAccountSafeViewController::viewWillAppear(bool animated) {
    QVMBaseTableViewController::viewWillAppear(animated);
    // The flag first: the gesture value reloads the table.
    tradePasswordSetting = QVMAccountInfo::sharedAccount()->whetherSetTranspwsetting();
    setGestureValue(QVMUser::sharedUser()->hasGesturePassword());
}

void QVMAccountSafeViewController::setGestureValue(bool value) {
    gestureValue_ = value;
    buildGestureSection();
    // The table may not exist yet during viewDidLoad, in which case only the titles change.
    if (tableView) tableView->reloadData();
}

void QVMAccountSafeViewController::buildGestureSection() {
    // Grows the list if it is short, then rebuilds the gesture titles from scratch. Turning the
    // gesture off therefore drops the modify row.
    if (dataArray.size() <= kGestureSection) dataArray.resize(kGestureSection + 1);
    dataArray[kGestureSection] = {"手势密码"};
    if (gestureValue_) dataArray[kGestureSection].push_back("修改手势密码");
}

int QVMAccountSafeViewController::numberOfRowsInSection(ui::TableView&, int section) {
    // The password section always has two rows, whatever its title list holds.
    if (section == kPasswordSection) return 2;
    if (section == kGestureSection && dataArray.size() > kGestureSection)
        return static_cast<int>(dataArray[kGestureSection].size());
    return 0;
}

std::optional<double> QVMAccountSafeViewController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& ip) {
    // Only the switch row uses the slide cell's height; every other row uses the plain cell's.
    return ip.section == kGestureSection && ip.row == kGestureSwitchRow ? QVMLoginSlideCell::cellHeight()
                                                                        : QVMLoginNormalCell::cellHeight();
}

std::shared_ptr<ui::TableViewCell> QVMAccountSafeViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                                      const ui::IndexPath& ip) {
    std::string title;
    // Negative or out-of-range positions leave the title empty instead of reading past the lists.
    if (ip.section >= 0 && ip.row >= 0 && static_cast<size_t>(ip.section) < dataArray.size()) {
        const auto& titles = dataArray[static_cast<size_t>(ip.section)];
        if (static_cast<size_t>(ip.row) < titles.size()) title = titles[static_cast<size_t>(ip.row)];
    }
    if (ip.section == kGestureSection && ip.row == kGestureSwitchRow) {
        auto cell = QVMLoginSlideCell::cellForRowAtIndexPath(ip, table);
        if (!cell) return nullptr;
        cell->leftLabel()->setText(title);
        cell->rightSwitch()->setOn(gestureValue_);
        // The line is inset while the modify row follows, and runs full width when the switch row
        // is the last row.
        if (gestureValue_) cell->spaceBottomLineConstant(kLineInset);
        else cell->showOutBottomLine();
        std::weak_ptr<QVMAccountSafeViewController> weak = strongSelf();
        cell->rightSwitch()->addTarget(self(), "switchAction:", ui::ControlEventValueChanged,
                                       [weak](ui::Control& sender) {
                                           auto screen = weak.lock();
                                           auto s = dynamic_cast<ui::Switch*>(&sender);
                                           // The cast checks that the sender really is a switch
                                           // before its state is read.
                                           if (screen && s) screen->switchChanged(s->isOn());
                                       });
        return cell;
    }
    auto cell = QVMLoginNormalCell::cellForRowAtIndexPath(ip, table);
    if (!cell) return nullptr;
    cell->leftLabel()->setText(title);
    cell->rightLabel()->setText("");
    // The login row always offers "修改", with an inset line because the trade row follows it.
    if (ip.section == kPasswordSection && ip.row == kLoginPasswordRow) {
        cell->rightLabel()->setText("修改");
        cell->spaceBottomLineConstant(kLineInset);
        return cell;
    }
    // The trade row offers "修改" once a trade password is set, and "设置" otherwise.
    if (ip.section == kPasswordSection && ip.row == kTradePasswordRow)
        cell->rightLabel()->setText(tradePasswordSetting ? "修改" : "设置");
    // A reused cell goes back to its interface file's line.
    cell->showOutBottomLine();
    return cell;
}

std::optional<double> QVMAccountSafeViewController::heightForHeaderInSection(ui::TableView&, int) {
    return kHeaderHeight;
}

ui::ViewPtr QVMAccountSafeViewController::viewForHeaderInSection(ui::TableView&, int) {
    return viewForHeaderFooterDefautlViewWithHeight(kHeaderHeight);
}

void QVMAccountSafeViewController::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) {
    // The base class handles the tap first, then the row picks which screen to push.
    QVMBaseTableViewController::didSelectRowAtIndexPath(table, ip);
    if (ip.section == kPasswordSection && ip.row == kLoginPasswordRow)
        push(std::make_shared<QVMModifyLoginPasswordViewController>());
    else if (ip.section == kPasswordSection && ip.row == kTradePasswordRow)
        tradePasswordClick();
    else if (ip.section == kGestureSection && ip.row == kModifyGestureRow)
        push(QVMGestureComponentViewController::initWithType(QVMGestureTypeModify));
}

void QVMAccountSafeViewController::push(const ui::ViewControllerPtr& screen) {
    if (auto nav = navigationController()) nav->pushViewController(screen, true);
}

void QVMAccountSafeViewController::tradePasswordClick() {
    auto account = QVMAccountInfo::sharedAccount();
    // A certified account goes to the change screen if it has a trade password, or to the first
    // setting otherwise. An uncertified account goes through certification first: success leads to
    // the first setting, and the other outcome pops back.
    if (account->isCertificated()) {
        if (account->whetherSetTranspwsetting())
            push(std::make_shared<QVMTradePasswordViewController>());
        else
            pushFirstTradePassword();
        return;
    }
    std::weak_ptr<QVMAccountSafeViewController> weak = strongSelf();
    showUserCertDoWithPush(
        [weak] {
            // Marked as set here too: otherwise the row would offer a second
            // first setting, which could replace the password without the old one.
            if (auto screen = weak.lock()) screen->pushFirstTradePassword();
        },
        [weak] {
            if (auto screen = weak.lock()) screen->popToViewController();
        });
}

void QVMAccountSafeViewController::pushFirstTradePassword() {
    auto setting = std::make_shared<QVMResetTradePasswordViewController>();
    std::weak_ptr<QVMAccountSafeViewController> weak = strongSelf();
    // On success the account is marked as having a trade password (1), so the row shows "修改" on
    // the next appearance; then the screen pops back.
    setting->setTradeSuccess = [weak] {
        QVMAccountInfo::sharedAccount()->setTranspwSetting(1);
        if (auto screen = weak.lock()) screen->popToViewController();
    };
    push(setting);
}

void QVMAccountSafeViewController::switchChanged(bool on) {
    // The switch position picks between setting up and closing the gesture. The switch is set from
    // the user's real state again when this screen reappears.
    push(QVMGestureComponentViewController::initWithType(on ? QVMGestureTypeSet : QVMGestureTypeClose));
}
