#include "mine/personal/QVMAccountInfoViewController.h"

#include <nlohmann/json.hpp>

#include "Tool/Category/NSString/NSString+BFExtension.h"
#include "account/phone/QVMPhoneAuthenDetailViewController.h"
#include "account/realname/QVMRealNameAuthenticatedViewController.h"
#include "account/realname/QVMRealNameAuthenticatingViewController.h"
#include "core/models/QVMMyInfoModel.h"
#include "core/session/QVMMyHandler.h"
#include "core/session/QVMUser.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "shell/widgets/QVMLoginNormalCell.h"

FND_REGISTER_CLASS(QVMAccountInfoViewController);

void QVMAccountInfoViewController::viewDidLoad() {
    QVMBaseTableViewController::viewDidLoad();
    setTitle(kTitle);
    QVMLoginNormalCell::registerWithTableView(*tableView);
}

void QVMAccountInfoViewController::viewWillAppear(bool animated) {
    QVMBaseTableViewController::viewWillAppear(animated);
    getAccountInfo();
}

void QVMAccountInfoViewController::getAccountInfo() {
    std::weak_ptr<QVMAccountInfoViewController> weak = std::static_pointer_cast<QVMAccountInfoViewController>(self());
    QVMMyHandler::getAccountInfoWithBlock([weak](const nlohmann::json& reply, const std::optional<fnd::Error>& error) {
        auto screen = weak.lock();
        // A failure changes nothing: the page keeps what it shows.
        if (!screen || !QVMMyHandler::applyAccountOverview(reply, error)) return;
        screen->doWithResponseData(reply);
    });
}

void QVMAccountInfoViewController::doWithResponseData(const nlohmann::json& reply) {
    const auto data = reply.find("data");
    auto model = data != reply.end() ? QVMMyInfoModel::fromJSON(*data) : nullptr;
    if (!model) return;
    userInfoModel = model;
    if (model->headPic) QVMUser::sharedUser()->setHeadPic(model->headPic);
    checked = model->idChecked && *model->idChecked != 0;
    idNumber = model->idNumber;
    headPic = model->headPic;
    if (tableView) tableView->reloadData();
}

int QVMAccountInfoViewController::numberOfRowsInSection(ui::TableView&, int section) {
    return section == kInfoSection ? 2 : 0;
}

std::optional<double> QVMAccountInfoViewController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) {
    return QVMLoginNormalCell::cellHeight();
}

std::shared_ptr<ui::TableViewCell> QVMAccountInfoViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                                      const ui::IndexPath& ip) {
    auto cell = QVMLoginNormalCell::cellForRowAtIndexPath(ip, table);
    if (!cell) return nullptr;
    if (ip.row == kPhoneRow) {
        const auto phone = QVMUser::sharedUser()->phone();
        cell->leftLabel()->setText("手机认证");
        cell->rightLabel()->setText(phone && !phone->empty() ? ext::showSecurePhone(*phone) : "未认证");
    } else {
        cell->leftLabel()->setText("实名认证");
        cell->rightLabel()->setText(checked ? ext::hidenIdCardNumber(idNumber.value_or("")) : "未实名");
    }
    return cell;
}

void QVMAccountInfoViewController::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) {
    QVMBaseTableViewController::didSelectRowAtIndexPath(table, ip);
    if (ip.section != kInfoSection) return;
    if (ip.row == kRealNameRow) {
        pushRealName();
    } else if (ip.row == kPhoneRow) {
        if (auto nav = navigationController())
            nav->pushViewController(std::make_shared<QVMPhoneAuthenDetailViewController>(), true);
    }
}

void QVMAccountInfoViewController::pushRealName() {
    auto nav = navigationController();
    if (!nav) return;
    if (checked) {
        auto page = std::make_shared<QVMRealNameAuthenticatedViewController>();
        page->userInfoModel = userInfoModel;
        nav->pushViewController(page, true);
        return;
    }
    auto form = std::make_shared<QVMRealNameAuthenticatingViewController>();
    std::weak_ptr<QVMAccountInfoViewController> weak = std::static_pointer_cast<QVMAccountInfoViewController>(self());
    form->certSuccessBlock = [weak] {
        if (auto screen = weak.lock()) screen->popToViewController();
    };
    nav->pushViewController(form, true);
}
