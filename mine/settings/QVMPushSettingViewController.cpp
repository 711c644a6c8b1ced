/*
 * Shows two fixed rows in a table that doesn't scroll: the push-status cell, filled with
 * pushStatus each time it is built, and a default cell. Heights come from each cell class, and any
 * other row gets kNoSpacing.
 */
#include "mine/settings/QVMPushSettingViewController.h"

#include "mine/settings/QVMPushCell.h"
#include "platform/ui/Application.h"
#include "platform/ui/Label.h"
#include "shell/widgets/QVMDefaultCell.h"

FND_REGISTER_CLASS(QVMPushSettingViewController);

std::string QVMPushSettingViewController::pushStatus() {
    // Any nonzero type mask counts as on. A mask of 0, with every kind of notification off, shows
    // kOff.
    return ui::Application::sharedApplication()->currentUserNotificationSettings().types != 0 ? kOn : kOff;
}

void QVMPushSettingViewController::viewDidLoad() {
    QVMListTableViewController::viewDidLoad();
    setTitle(kTitle);
    showHeader(false);
    showFooter(false);
    tableView->setShowsVerticalScrollIndicator(false);
    tableView->setScrollEnabled(false);
    // Both cell classes are registered here, before the table asks for rows, so the
    // cellForRowAtIndexPath helpers can dequeue them.
    QVMPushCell::registerWithTableView(*tableView);
    QVMDefaultCell::registerWithTableView(*tableView);
}

int QVMPushSettingViewController::numberOfRowsInSection(ui::TableView&, int) { return 2; }

std::shared_ptr<ui::TableViewCell> QVMPushSettingViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                                     const ui::IndexPath& ip) {
    if (ip.row == 0) {
        auto cell = QVMPushCell::cellForRowAtIndexPath(ip, table);
        // The system setting is read again on every build of the row, so a rebuilt row shows any
        // change the user made outside the client.
        if (cell) cell->rightLabel()->setText(pushStatus());
        return cell;
    }
    return QVMDefaultCell::cellForRowAtIndexPath(ip, table);
}

std::optional<double> QVMPushSettingViewController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& ip) {
    if (ip.row == 0) return QVMPushCell::cellHeight();
    if (ip.row == 1) return QVMDefaultCell::cellHeight();
    return static_cast<double>(kNoSpacing);
}
