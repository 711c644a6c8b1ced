#include "mine/personal/QVMPersonalViewController.h"

#include <nlohmann/json.hpp>

#include "account/bankcard/QVMMyBankCardListViewController.h"
#include "account/password/QVMAccountSafeViewController.h"
#include "account/password/QVMResetTradePasswordViewController.h"
#include "core/models/QVMLoginNormalBaseModel.h"
#include "core/models/QVMMyInfoModel.h"
#include "core/services/HTObservePointRecoder.h"
#include "core/session/QVMAccountInfo.h"
#include "core/session/QVMMyHandler.h"
#include "core/session/QVMUser.h"
#include "mine/personal/QVMAccountInfoViewController.h"
#include "mine/personal/QVMLoginHeadCell.h"
#include "platform/foundation/Json.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "shell/widgets/QVMLoginNormalCell.h"

FND_REGISTER_CLASS(QVMPersonalViewController);

void QVMPersonalViewController::viewDidLoad() {
    KKTableViewController::viewDidLoad();
    setTitle(kTitle);
    QVMLoginHeadCell::registerWithTableView(*tableView);
    QVMLoginNormalCell::registerWithTableView(*tableView);
    personDataSource_ = KKTableViewDataSource::create();
    std::weak_ptr<QVMPersonalViewController> weak = strongSelf();
    personDataSource_->attachClassTapBlock(QVMLoginHeadCell::classInfo(), [weak](auto&&...) {
        if (auto screen = weak.lock()) screen->headClick();
    });
    personDataSource_->attachClassTapBlock(
        QVMLoginNormalCell::classInfo(),
        [weak](const std::any&, const std::any&, const std::optional<ui::IndexPath>& indexPath) {
            auto screen = weak.lock();
            if (screen && indexPath) screen->didPressedItem(*indexPath);
        });
    localData();
}

void QVMPersonalViewController::viewWillAppear(bool animated) {
    KKTableViewController::viewWillAppear(animated);
    // The head row follows the current user (a phone bound since).
    if (tableView) tableView->reloadData();
    if (QVMUser::sharedUser()->isLogin())
        getAccountInfo();
    else
        userInfoModel.reset();
}

void QVMPersonalViewController::localData() {
    auto head = std::make_shared<BaseViewModel>();
    head->cellClass = &QVMLoginHeadCell::classInfo();
    head->flexibleHeight = QVMLoginHeadCell::cellHeight();
    auto menuRow = [](const char* title, const std::shared_ptr<QVMMyInfoModel>& info) {
        auto model = std::make_shared<QVMLoginNormalBaseModel>();
        model->title = title;
        model->userInfoModel = info;
        auto row = std::make_shared<BaseViewModel>();
        row->baseModel = model;
        row->cellClass = &QVMLoginNormalCell::classInfo();
        row->flexibleHeight = QVMLoginNormalCell::cellHeight();
        return row;
    };
    auto safe = menuRow(kAccountSafeTitle, userInfoModel);
    // Without the coupon row above it the cell would read this row's place
    // as the coupon count's, so it carries no overview.
    auto cards = menuRow(kBankCardTitle, nullptr);
    personDataSource_->setRows(std::make_shared<KKSections>(KKSections{{head}, {safe, cards}}));
    setDataSource(personDataSource_);
}

void QVMPersonalViewController::getAccountInfo() {
    auto screen = strongSelf();
    QVMMyHandler::getAccountInfoWithBlock([screen](const nlohmann::json& reply, const std::optional<fnd::Error>& error) {
        // A failure keeps the last overview.
        if (!error && reply.is_object()) screen->doWithResponseData(reply);
        else screen->localData();
    });
}

void QVMPersonalViewController::doWithResponseData(const nlohmann::json& reply) {
    const nlohmann::json* data = fnd::jsonObject(reply, "data");
    if (auto model = data ? QVMMyInfoModel::fromJSON(*data) : nullptr) {
        userInfoModel = model;
        QVMMyHandler::applyAccountOverview(reply, std::nullopt);
        if (model->headPic) QVMUser::sharedUser()->setHeadPic(model->headPic);
    }
    localData();
}

void QVMPersonalViewController::headClick() {
    auto details = std::make_shared<QVMAccountInfoViewController>();
    details->setHidesBottomBarWhenPushed(true);
    if (auto nav = navigationController()) nav->pushViewController(details, true);
}

void QVMPersonalViewController::didPressedItem(const ui::IndexPath& indexPath) {
    if (indexPath.section != kAccountSection) return;
    if (indexPath.row == kAccountSafeRow) myAccountSafe();
    else if (indexPath.row == kBankCardRow) showCards();
}

void QVMPersonalViewController::afterLogin(std::function<void(QVMPersonalViewController&)> action) {
    if (QVMUser::sharedUser()->isLogin()) {
        action(*this);
        return;
    }
    std::weak_ptr<QVMPersonalViewController> weak = strongSelf();
    showLoginViewController([weak, action] {
        auto screen = weak.lock();
        if (!screen) return;
        screen->dismissViewControllerAnimated(true, [weak, action] {
            if (auto s = weak.lock()) action(*s);
        });
    });
}

void QVMPersonalViewController::myAccountSafe() {
    afterLogin([](QVMPersonalViewController& screen) { screen.accountSafe(); });
}

void QVMPersonalViewController::accountSafe() {
    HTObservePointRecoder::sharedRecoder()->recoderstatusWithKey(std::string(kAccountSafeEvent));
    auto safe = std::make_shared<QVMAccountSafeViewController>();
    safe->setHidesBottomBarWhenPushed(true);
    if (userInfoModel && userInfoModel->transpwSetting && *userInfoModel->transpwSetting != 0)
        safe->tradePasswordSetting = true;
    if (auto nav = navigationController()) nav->pushViewController(safe, true);
}

void QVMPersonalViewController::showCards() {
    afterLogin([](QVMPersonalViewController& screen) { screen.myBankList(); });
}

void QVMPersonalViewController::myBankList() {
    auto account = QVMAccountInfo::sharedAccount();
    if (account->isCertificated()) {
        if (account->whetherSetTranspwsetting())
            pushToBankViewController();
        else
            setTradePasswordThenCards();
        return;
    }
    std::weak_ptr<QVMPersonalViewController> weak = strongSelf();
    showUserCertDoWithPush(
        [weak] {
            auto screen = weak.lock();
            if (!screen) return;
            if (QVMAccountInfo::sharedAccount()->whetherSetTranspwsetting())
                screen->pushToBankViewController();
            else
                screen->setTradePasswordThenCards();
        },
        [weak] {
            if (auto screen = weak.lock()) screen->popToViewController();
        });
}

void QVMPersonalViewController::setTradePasswordThenCards() {
    auto trade = std::make_shared<QVMResetTradePasswordViewController>();
    std::weak_ptr<QVMPersonalViewController> weak = strongSelf();
    trade->setTradeSuccess = [weak] {
        if (auto screen = weak.lock()) screen->pushToBankViewController();
    };
    if (auto nav = navigationController()) nav->pushViewController(trade, true);
}

void QVMPersonalViewController::pushToBankViewController() {
    auto list = std::make_shared<QVMMyBankCardListViewController>();
    std::weak_ptr<QVMPersonalViewController> weak = strongSelf();
    list->leftClickBlock = [weak] {
        if (auto screen = weak.lock()) screen->popToViewController();
    };
    if (auto nav = navigationController()) nav->pushViewController(list, true);
}
