/*
 * Lays settings out in two sections: one logo row, then one row for each title in dataArray.
 * Tapping a second-section row pushes the feedback or push-settings screen onto the navigation
 * controller, or opens the store URL. The feedback tap is recorded as an event first. Row heights
 * come from the two cell classes.
 */
#include "mine/settings/QVMSettingViewController.h"

#include "core/services/HTObservePointRecoder.h"
#include "mine/settings/QVMFeedBackViewController.h"
#include "mine/settings/QVMPushSettingViewController.h"
#include "mine/settings/QVMSettingLogoCell.h"
#include "platform/ui/Application.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "shell/app/QVMTabBarController.h"
#include "shell/widgets/QVMLoginNormalCell.h"

FND_REGISTER_CLASS(QVMSettingViewController);

const std::vector<std::string>& QVMSettingViewController::dataArray() {
    // Filled on first use. The order of the three titles must match the cases 0, 1 and 2 in
    // didSelectRowAtIndexPath.
    if (dataArray_.empty()) dataArray_ = {"意见反馈", "消息推送", "给个好评"};
    return dataArray_;
}

void QVMSettingViewController::viewDidLoad() {
    QVMBaseTableViewController::viewDidLoad();
    setTitle(kTitle);
    QVMLoginNormalCell::registerWithTableView(*tableView);
    QVMSettingLogoCell::registerWithTableView(*tableView);
}

int QVMSettingViewController::numberOfRowsInSection(ui::TableView&, int section) {
    if (section == 0) return 1;
    if (section == 1) return static_cast<int>(dataArray().size());
    return 0;
}

std::shared_ptr<ui::TableViewCell> QVMSettingViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                                 const ui::IndexPath& ip) {
    if (ip.section == 0) {
        auto cell = QVMSettingLogoCell::cellForRowAtIndexPath(ip, table);
        // The logo row gets the full-width bottom line.
        if (cell) cell->showOutBottomLine();
        return cell;
    }
    auto cell = QVMLoginNormalCell::cellForRowAtIndexPath(ip, table);
    const auto& titles = dataArray();
    // A null cell, or a row outside the titles, comes back without any text or line set.
    if (!cell || ip.row < 0 || ip.row >= static_cast<int>(titles.size())) return cell;
    cell->leftLabel()->setText(titles[ip.row]);
    // The last row has the cell's own full-width line, made again in case
    // the cell held an inset one in an earlier row.
    if (ip.row < 2) cell->spaceBottomLineConstant(kLineInset);
    else cell->showOutBottomLine();
    return cell;
}

std::optional<double> QVMSettingViewController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& ip) {
    if (ip.section == 0) return QVMSettingLogoCell::cellHeight();
    if (ip.section == 1) return QVMLoginNormalCell::cellHeight();
    // Sections other than 0 and 1 get kNoSpacing.
    return static_cast<double>(kNoSpacing);
}

void QVMSettingViewController::didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& ip) {
    if (ip.section != 1) return;
    switch (ip.row) {
    case 0:
        // The tap is recorded under kFeedbackEvent before the feedback screen is pushed.
        HTObservePointRecoder::sharedRecoder()->recoderstatusWithKey(std::string(kFeedbackEvent));
        feedBack();
        break;
    case 1: messagePush(); break;
    case 2: rateInStore(); break;
    default: break;
    }
}

void QVMSettingViewController::feedBack() { push(std::make_shared<QVMFeedBackViewController>()); }

void QVMSettingViewController::messagePush() { push(std::make_shared<QVMPushSettingViewController>()); }

void QVMSettingViewController::rateInStore() {
    ui::Application::sharedApplication()->openURL(QVMTabBarController::appStoreURL());
}

void QVMSettingViewController::push(const ui::ViewControllerPtr& screen) {
    // Without a navigation controller, the new screen is dropped and nothing is shown.
    if (auto nav = navigationController()) nav->pushViewController(screen, true);
}
