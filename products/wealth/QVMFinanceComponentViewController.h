#pragma once

#include <nlohmann/json_fwd.hpp>

#include "platform/foundation/NotificationCenter.h"
#include "shell/base/QVMBaseViewController.h"

class QVMQueryViewController;

// The wealth tab's root ("理财") with its fixed-term and fund lists. For now:
// the tab item, the fixed-term list as its one child, and the return from H5
// pages to one of the two lists.
class QVMFinanceComponentViewController : public QVMBaseViewController {
    FND_CLASS(QVMFinanceComponentViewController, QVMBaseViewController)

public:
    enum class State { Query, Fund };

    static std::shared_ptr<QVMFinanceComponentViewController> create();
    QVMFinanceComponentViewController();

    void viewDidLoad() override;

    void turnToQueryState() { state_ = State::Query; }
    void turnToFundState() { state_ = State::Fund; }
    State state() const { return state_; }
    // The fixed-term list, made with the view.
    const std::shared_ptr<QVMQueryViewController>& queryVC() const { return queryVC_; }
    // "licai_tpk" and "licai_fund" select this tab and its list; others are ignored.
    void H5ChangeToTabbarSelect(const nlohmann::json& object);

private:
    State state_ = State::Query;
    std::shared_ptr<QVMQueryViewController> queryVC_;
    fnd::ObserverToken exitObserver_;
};
