/*
 * Drives the personal page as a table that is rebuilt, never patched: localData clears dataArray
 * and refills it from the login state, userInfoModel and activeDictionary, then hands it to
 * personDataSource_. Each appearance starts the overview and activity requests, and every reply
 * writes its field and calls localData, so the rows reflect both latest answers whatever order
 * they arrive in. Menu taps reach didPressedItem, which maps section and row to an action; account
 * actions pass through afterLogin, and the card and risk paths step through certification, trade
 * password and card binding.
 */
#include "mine/personal/QVMPersonalViewController.h"

#include <map>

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
#include "mine/personal/HeadBaseModel.h"
#include "mine/personal/MyBaseViewModel.h"
#include "mine/personal/QVMAccountInfoViewController.h"
#include "mine/personal/QVMContactUSViewController.h"
#include "mine/personal/QVMLoginHeadCell.h"
#include "mine/personal/QVMLoginNoCheckedCell.h"
#include "mine/personal/QVMPersonalFooterView.h"
#include "mine/personal/QVMServiceContact.h"
#include "mine/settings/QVMSettingViewController.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TableView.h"
#include "shell/web/QVMBaseWebViewController.h"
#include "shell/widgets/QVMAlertController.h"
#include "shell/widgets/QVMLoginNormalCell.h"

FND_REGISTER_CLASS(QVMPersonalViewController);

namespace {

// Indices into titleArray; the invitation group is left out of the table while no activity runs,
// which shifts the sections after it.
enum class Group { Invitation = 0, Account = 1, Platform = 2 };

// True only for a present, non-zero value: 1.0 gives true, 0 or no value gives false.
bool isSet(const std::optional<double>& flag) { return flag && *flag != 0; }

// What the menu cell shows of the activity: texts as they are, numbers as their text.
std::map<std::string, std::string> activityTexts(const nlohmann::json& activity) {
    std::map<std::string, std::string> out;
    for (const auto& [key, value] : activity.items()) {
        // Booleans, nulls, arrays and objects are dropped; a number keeps its JSON text, so 5
        // becomes "5" and 2.5 becomes "2.5".
        if (value.is_string()) out[key] = value.get<std::string>();
        else if (value.is_number()) out[key] = value.dump();
    }
    return out;
}

} // namespace

const std::vector<std::vector<std::string>>& QVMPersonalViewController::titleArray() {
    // Built on first call; the three groups line up with the Group values.
    if (titleArray_.empty())
        titleArray_ = {{kInviteTitle},
                       {kAccountSafeTitle, kCouponsTitle, kBankCardTitle, kRiskTitle},
                       {kHelpCenterTitle, kContactUsTitle, kAboutUsTitle, kSafetyTitle}};
    return titleArray_;
}

const std::shared_ptr<QVMPersonalFooterView>& QVMPersonalViewController::footerView() {
    if (!footerView_)
        footerView_ = QVMPersonalFooterView::create(
            ui::Rect(0, 0, gfx::Screen::main()->size().width, QVMPersonalFooterView::kHeight));
    return footerView_;
}

void QVMPersonalViewController::viewDidLoad() {
    KKTableViewController::viewDidLoad();
    setTitle(kTitle);
    tableView->setTableFooterView(footerView());
    // Every callback below holds this weak pointer, so buttons, tap blocks and the observer do not
    // keep the page alive.
    std::weak_ptr<QVMPersonalViewController> weak = strongSelf();
    footerView()->telButton()->addTarget(self(), "didPressedCustomerService", ui::ControlEventTouchUpInside, [weak] {
        if (auto page = weak.lock()) page->didPressedCustomerService();
    });
    footerView()->exitButton()->addTarget(self(), "didPressetExitButton", ui::ControlEventTouchUpInside, [weak] {
        if (auto page = weak.lock()) page->didPressetExitButton();
    });
    dataArray = std::make_shared<KKSections>();
    // All three cell classes are registered before any row names one of them through cellClass.
    QVMLoginNormalCell::registerWithTableView(*tableView);
    QVMLoginHeadCell::registerWithTableView(*tableView);
    QVMLoginNoCheckedCell::registerWithTableView(*tableView);
    personDataSource_ = KKTableViewDataSource::create();
    // The head and not-checked head cells share one tap action; which of them shows depends on the
    // overview's idChecked.
    auto head = [weak](auto&&...) {
        if (auto page = weak.lock()) page->headClick();
    };
    personDataSource_->attachClassTapBlock(QVMLoginHeadCell::classInfo(), head);
    personDataSource_->attachClassTapBlock(QVMLoginNoCheckedCell::classInfo(), head);
    personDataSource_->attachClassTapBlock(
        QVMLoginNormalCell::classInfo(),
        [weak](const std::any&, const std::any&, const std::optional<ui::IndexPath>& indexPath) {
            auto page = weak.lock();
            if (page && indexPath) page->didPressedItem(*indexPath);
        });
    // A logout while the page shows (a session the service refused) shows the
    // logged-out rows, none of the last user's figures; the rows are rebuilt
    // once the logout has cleared the user (it tells before it clears).
    logoutObserver_ = fnd::NotificationCenter::defaultCenter()->addObserver(
        QVMUser::kLogOutNotification, [weak](const fnd::Notification&) {
            auto page = weak.lock();
            if (!page) return;
            page->userInfoModel.reset();
            fnd::MainQueue::async([weak] {
                if (auto shown = weak.lock()) shown->localData();
            });
        });
    // The first rows come from whatever the fields hold now, before any request has answered.
    localData();
}

void QVMPersonalViewController::viewWillAppear(bool animated) {
    KKTableViewController::viewWillAppear(animated);
    // Logged out, both fields are dropped so no earlier user's figures or activity show; the
    // activity is still asked for in either case.
    if (QVMUser::sharedUser()->isLogin()) {
        getAccountInfo();
    } else {
        userInfoModel.reset();
        activeDictionary.reset();
    }
    getActiveInfo();
    loadNavigationRightButton();
}

void QVMPersonalViewController::viewWillDisappear(bool animated) {
    KKTableViewController::viewWillDisappear(animated);
    // The settings item is removed here and added again on each appearance by
    // loadNavigationRightButton.
    navigationItem()->setRightBarButtonItem(nullptr);
}

bool QVMPersonalViewController::whetherActive(const nlohmann::json* activity) {
    // A null pointer, a non-object or an empty object counts as no activity.
    if (!activity || !activity->is_object() || activity->empty()) return false;
    // Present is enough: a "url" that is no text shows the row and opens nothing.
    return activity->contains("url") && activity->contains("name");
}

void QVMPersonalViewController::localData() {
    dataArray->clear();
    // Read once, so the invitation section and every row's activity texts agree within one
    // rebuild.
    const bool active = isActive();

    auto headModel = std::make_shared<HeadBaseModel>();
    // Logged in, the head carries the overview, which may be none yet; logged out, it carries the
    // login title.
    if (QVMUser::sharedUser()->isLogin()) headModel->userInfoModel = userInfoModel;
    else headModel->title = kLoginTitle;
    auto head = std::make_shared<MyBaseViewModel>();
    head->baseModel = headModel;
    // The not-checked cell only when an overview exists and its idChecked is unset or zero; no
    // overview gives the regular head cell.
    head->cellClass = userInfoModel && !isSet(userInfoModel->idChecked) ? &QVMLoginNoCheckedCell::classInfo()
                                                                        : &QVMLoginHeadCell::classInfo();
    head->flexibleHeight = QVMLoginHeadCell::cellHeight();
    // The head is always section 0, so the menu sections start at 1.
    dataArray->push_back({head});

    const auto& groups = titleArray();
    for (size_t g = 0; g < groups.size(); ++g) {
        // Without an activity the invitation group is skipped: account rows become section 1 and
        // platform rows section 2; with one, they are 2 and 3.
        if (static_cast<Group>(g) == Group::Invitation && !active) continue;
        std::vector<BaseViewModelPtr> section;
        for (const auto& title : groups[g]) {
            auto model = std::make_shared<QVMLoginNormalBaseModel>();
            model->title = title;
            model->userInfoModel = userInfoModel;
            // active guarantees activeDictionary points to an object, so this read has a value;
            // each row gets its own converted copy.
            if (active) model->activeDictionary = activityTexts(*activeDictionary);
            auto row = std::make_shared<MyBaseViewModel>();
            row->baseModel = model;
            row->cellClass = &QVMLoginNormalCell::classInfo();
            row->flexibleHeight = QVMLoginNormalCell::cellHeight();
            section.push_back(row);
        }
        dataArray->push_back(std::move(section));
    }
    // The data source is set again after every rebuild so the table takes the new rows.
    personDataSource_->setRows(dataArray);
    setDataSource(personDataSource_);
}

void QVMPersonalViewController::getAccountInfo() {
    // The reply block holds the page strongly, so the page lives until the answer arrives.
    auto page = strongSelf();
    QVMMyHandler::getAccountInfoWithBlock([page](const nlohmann::json& reply, const std::optional<fnd::Error>& error) {
        // A failure keeps the last overview.
        if (error) page->localData();
        else page->doWithResponseData(reply);
    });
}

void QVMPersonalViewController::doWithResponseData(const nlohmann::json& reply) {
    // No usable overview (no "data" object, nothing in it) counts as a failure.
    if (auto model = QVMMyHandler::applyAccountOverviewModel(reply, std::nullopt)) {
        userInfoModel = model;
        // Only a present picture is copied to the shared user; a missing one leaves the stored
        // picture as it was.
        if (model->headPic) QVMUser::sharedUser()->setHeadPic(model->headPic);
    }
    // Rows are rebuilt even without a usable overview, from the previous one.
    localData();
}

void QVMPersonalViewController::getActiveInfo() {
    auto page = strongSelf();
    QVMMyHandler::getAppActiveInfoWithBlock([page](const nlohmann::json& reply, const std::optional<fnd::Error>& error) {
        // An ending with neither reply nor error is no answer either.
        const bool answered = !error && reply.is_object();
        if (answered && reply.contains("data")) page->activeDictionary = std::make_shared<nlohmann::json>(reply["data"]);
        else page->activeDictionary.reset();
        page->localData();
    });
}

void QVMPersonalViewController::loadNavigationRightButton() {
    std::weak_ptr<QVMPersonalViewController> weak = strongSelf();
    // The item's block captures the weak pointer; the target and selector name are passed
    // alongside.
    navigationItem()->setRightBarButtonItem(ui::BarButtonItem::initWithImage(
        gfx::Image::named(kSettingIcon), ui::BarButtonItemStyle::Plain, self(), "didPressedNavigationRightButton",
        [weak](ui::BarButtonItem&) {
            if (auto page = weak.lock()) page->didPressedNavigationRightButton();
        }));
}

void QVMPersonalViewController::didPressedNavigationRightButton() {
    pushHidingBottomBar(std::make_shared<QVMSettingViewController>());
}

void QVMPersonalViewController::didPressedItem(const ui::IndexPath& indexPath) {
    // Worked example: with an activity, section 1 is the invitation, and section 3 row 1 gives
    // group 2, row 1, so contactUS; without one, section 2 row 0 gives group 2, row 0, so
    // helpCenter.
    const int shift = isActive() ? 1 : 0;
    if (shift && indexPath.section == 1) {
        inviteFriends();
        return;
    }
    const int group = indexPath.section - shift;
    using Action = void (QVMPersonalViewController::*)();
    static const std::map<std::pair<int, int>, Action> actions = {
        {{1, 0}, &QVMPersonalViewController::myAccountSafe},  {{1, 1}, &QVMPersonalViewController::openMyCoupons},
        {{1, 2}, &QVMPersonalViewController::showCards},      {{1, 3}, &QVMPersonalViewController::riskTolerance},
        {{2, 0}, &QVMPersonalViewController::helpCenter},     {{2, 1}, &QVMPersonalViewController::contactUS},
        {{2, 2}, &QVMPersonalViewController::aboutUS},        {{2, 3}, &QVMPersonalViewController::safetyPage},
    };
    // A pair not in the table, such as a row past the fourth, does nothing.
    auto it = actions.find({group, indexPath.row});
    if (it != actions.end()) (this->*(it->second))();
}

void QVMPersonalViewController::headClick() {
    // Logged out, the head records the login key, opens the login and dismisses it when it
    // completes.
    if (!QVMUser::sharedUser()->isLogin()) {
        HTObservePointRecoder::recorderStatusWithKey(kLoginEvent);
        std::weak_ptr<QVMPersonalViewController> weak = strongSelf();
        // The page rebuilds itself when it shows again.
        showLoginViewController([weak] {
            if (auto page = weak.lock()) page->dismissViewControllerAnimated(true);
        });
        return;
    }
    auto details = std::make_shared<QVMAccountInfoViewController>();
    // Without an overview the details page is pushed with its own defaults.
    if (userInfoModel) {
        details->checked = isSet(userInfoModel->idChecked);
        details->idNumber = userInfoModel->idNumber;
        details->headPic = userInfoModel->headPic;
        details->userInfoModel = userInfoModel;
    }
    pushHidingBottomBar(details);
}

void QVMPersonalViewController::inviteFriends() {
    HTObservePointRecoder::recorderStatusWithKey(kInviteEvent);
    inviteFriendsH5();
}

void QVMPersonalViewController::inviteFriendsH5() {
    // Nothing opens unless the activity holds a non-empty string under "url", even though the row
    // shows for any url value.
    if (!activeDictionary || !activeDictionary->is_object()) return;
    auto url = activeDictionary->find("url");
    if (url == activeDictionary->end() || !url->is_string() || url->get_ref<const std::string&>().empty()) return;
    // The page host applies its own host check to the address.
    pushHidingBottomBar(QVMBaseWebViewController::initWithString(url->get<std::string>()));
}

void QVMPersonalViewController::afterLogin(std::function<void(QVMPersonalViewController&, bool)> action) {
    // Already logged in, the action runs at once with true.
    if (QVMUser::sharedUser()->isLogin()) {
        action(*this, true);
        return;
    }
    std::weak_ptr<QVMPersonalViewController> weak = strongSelf();
    showLoginViewController([weak, action] {
        auto page = weak.lock();
        if (!page) return;
        // The action waits for the login screen's dismissal to finish and then gets false; if the
        // page is gone by then it never runs.
        page->dismissViewControllerAnimated(true, [weak, action] {
            if (auto p = weak.lock()) action(*p, false);
        });
    });
}

void QVMPersonalViewController::myAccountSafe() {
    afterLogin([](QVMPersonalViewController& page, bool) { page.accountSafe(); });
}

void QVMPersonalViewController::accountSafe() {
    HTObservePointRecoder::recorderStatusWithKey(kAccountSafeEvent);
    auto safe = std::make_shared<QVMAccountSafeViewController>();
    // The flag is raised only for an overview whose transpwSetting is non-zero; otherwise the
    // safety page keeps its default.
    if (userInfoModel && isSet(userInfoModel->transpwSetting)) safe->tradePasswordSetting = true;
    pushHidingBottomBar(safe);
}

void QVMPersonalViewController::openMyCoupons() {
    afterLogin([](QVMPersonalViewController& page, bool) { page.openH5(kCouponsPath, kCouponsEvent); });
}

void QVMPersonalViewController::showCards() {
    afterLogin([](QVMPersonalViewController& page, bool loggedInBefore) {
        // A tap that had to log in first records nothing.
        if (loggedInBefore) HTObservePointRecoder::recorderStatusWithKey(kBankCardEvent);
        page.myBankList();
    });
}

void QVMPersonalViewController::myBankList() {
    auto account = QVMAccountInfo::sharedAccount();
    // These checks read the shared account info, not this page's userInfoModel.
    if (account->isCertificated()) {
        if (account->whetherSetTranspwsetting()) pushToBankViewController();
        else setTradePasswordThenCards();
        return;
    }
    std::weak_ptr<QVMPersonalViewController> weak = strongSelf();
    // The first block reads the trade password state again before choosing the card list or the
    // password step; the second pops back to this page.
    showUserCertDoWithPush(
        [weak] {
            auto page = weak.lock();
            if (!page) return;
            if (QVMAccountInfo::sharedAccount()->whetherSetTranspwsetting()) page->pushToBankViewController();
            else page->setTradePasswordThenCards();
        },
        [weak] {
            if (auto page = weak.lock()) page->popToViewController();
        });
}

void QVMPersonalViewController::setTradePasswordThenCards() {
    auto trade = std::make_shared<QVMResetTradePasswordViewController>();
    std::weak_ptr<QVMPersonalViewController> weak = strongSelf();
    // Once the trade password is set, the card list follows.
    trade->setTradeSuccess = [weak] {
        if (auto page = weak.lock()) page->pushToBankViewController();
    };
    pushHidingBottomBar(trade);
}

void QVMPersonalViewController::pushToBankViewController() {
    auto list = std::make_shared<QVMMyBankCardListViewController>();
    std::weak_ptr<QVMPersonalViewController> weak = strongSelf();
    // The list's left button returns through popToViewController.
    list->leftClickBlock = [weak] {
        if (auto page = weak.lock()) page->popToViewController();
    };
    pushHidingBottomBar(list);
}

void QVMPersonalViewController::riskTolerance() {
    afterLogin([](QVMPersonalViewController& page, bool) { page.checkAccountOpen(); });
}

void QVMPersonalViewController::checkAccountOpen() {
    // A missing overview counts as not certified, so a logged-in user whose overview never arrived
    // sees the real-name alert.
    if (!userInfoModel || !isSet(userInfoModel->idChecked)) {
        loginWithNoIdCheck();
    } else if (!isSet(userInfoModel->accountOpened)) {
        loginWithNoAccountOpen();
    } else {
        HTObservePointRecoder::recorderStatusWithKey(kRiskEvent);
        pushToH5(kRiskTestPath);
    }
}

void QVMPersonalViewController::loginWithNoIdCheck() {
    std::weak_ptr<QVMPersonalViewController> weak = strongSelf();
    // The button callback ignores the index it receives.
    auto alert = QVMAlertController::alertWithTitle("", kNoIdCheckMessage, "取消", nullptr, {"确定"}, [weak](long) {
        auto page = weak.lock();
        if (!page) return;
        page->showUserCertDo(
            [weak] {
                // Certified now: the card is what is missing, asked without looking again.
                if (auto p = weak.lock())
                    p->dismissViewControllerAnimated(true, [weak] {
                        // Once the form is dismissed the card alert follows directly, without
                        // loading the overview again.
                        if (auto q = weak.lock()) q->loginWithNoAccountOpen();
                    });
            },
            [weak] {
                if (auto p = weak.lock()) p->dismissViewControllerAnimated(true);
            });
    });
    presentViewController(alert, true);
}

void QVMPersonalViewController::loginWithNoAccountOpen() {
    std::weak_ptr<QVMPersonalViewController> weak = strongSelf();
    auto alert = QVMAlertController::alertWithTitle("", kNoAccountOpenMessage, "取消", nullptr, {"确定"}, [weak](long) {
        // Confirming goes through myBankList, which handles certification and the trade password
        // before the card list.
        if (auto page = weak.lock()) page->myBankList();
    });
    presentViewController(alert, true);
}

void QVMPersonalViewController::helpCenter() { openH5(kHelpCenterPath, kHelpCenterEvent); }

void QVMPersonalViewController::contactUS() {
    HTObservePointRecoder::recorderStatusWithKey(kContactUsEvent);
    pushHidingBottomBar(std::make_shared<QVMContactUSViewController>());
}

void QVMPersonalViewController::aboutUS() { openH5(kAboutUsPath, kAboutUsEvent); }

void QVMPersonalViewController::safetyPage() { openH5(kSafetyPath, kSafetyEvent); }

void QVMPersonalViewController::openH5(const std::string& path, const std::optional<std::string>& trackAction) {
    if (trackAction) HTObservePointRecoder::sharedRecoder()->recoderstatusWithKey(trackAction);
    pushToH5(path);
}

void QVMPersonalViewController::didPressetExitButton() {
    // The logout key is recorded on the tap, before and regardless of the confirmation.
    HTObservePointRecoder::recorderStatusWithKey(kLogoutEvent);
    std::weak_ptr<QVMPersonalViewController> weak = strongSelf();
    auto alert = QVMAlertController::alertWithTitle(kLogoutTitle, "", "取消", nullptr, {"确定"}, [weak](long) {
        // The user is logged out even when the page is already gone; the pop happens only with a
        // page and a navigation controller.
        QVMUser::sharedUser()->quitLogin();
        auto page = weak.lock();
        if (auto nav = page ? page->navigationController() : nullptr) nav->popViewControllerAnimated(true);
    });
    presentViewController(alert, true);
}

void QVMPersonalViewController::didPressedCustomerService() { QVMServiceContact::dialHotline(view()); }

std::optional<double> QVMPersonalViewController::heightForHeaderInSection(ui::TableView&, int) {
    return kSectionHeaderHeight;
}

std::optional<double> QVMPersonalViewController::heightForFooterInSection(ui::TableView&, int) {
    return kSectionFooterHeight;
}

