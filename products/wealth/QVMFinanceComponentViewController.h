#pragma once

#include <cstdint>
#include <memory>

#include <nlohmann/json_fwd.hpp>

#include "platform/foundation/NotificationCenter.h"
#include "shell/base/QVMBaseViewController.h"

class QVMFundViewController;
class QVMQueryViewController;
namespace ui {
class BarButtonItem;
class SegmentedControl;
} // namespace ui

// The wealth tab's root: the fixed-term list and the fund list as child
// screens, switched by a two-segment control in the navigation bar; while
// the fund list shows, a search item on the right opens fund search. The
// home page and H5 pages that leave with a product target bring the user
// here on one list or the other.
class QVMFinanceComponentViewController : public QVMBaseViewController {
    FND_CLASS(QVMFinanceComponentViewController, QVMBaseViewController)

public:
    enum class State { Query, Fund };

    static constexpr double kSegmentWidth = 100;
    static constexpr const char* kQueryTitle = "恒岚计";
    static constexpr const char* kFundTitle = "基金理财";
    static constexpr const char* kFundEvent = "zoq_click_licai_jijin";
    static constexpr const char* kQueryEvent = "zoq_click_licai_tpk";
    static constexpr const char* kSearchEvent = "zoq_click_jjlc_ss";
    static constexpr const char* kInEvent = "zoq_licai_in";
    static constexpr const char* kOutEvent = "zoq_licai_out";

    static std::shared_ptr<QVMFinanceComponentViewController> create();
    QVMFinanceComponentViewController();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // Made on first use; the child's view takes this screen's frame.
    const std::shared_ptr<QVMQueryViewController>& queryVC();
    const std::shared_ptr<QVMFundViewController>& fundVC();
    const ui::ViewControllerPtr& currentVC() const { return currentVC_; }
    const std::shared_ptr<ui::SegmentedControl>& segmentControler();
    const std::shared_ptr<ui::BarButtonItem>& searchItem();
    const std::shared_ptr<ui::BarButtonItem>& scanButtonItem();
    int64_t currentSegmentIndx() const { return currentSegmentIndx_; }
    State state() const { return currentSegmentIndx_ == 0 ? State::Query : State::Fund; }

    void turnToQueryState();
    void turnToFundState();
    void originTurnToQueryState() {}
    void originTurnToFundState() {}
    void segmentClick(ui::SegmentedControl& control);
    void replaceController(const ui::ViewControllerPtr& oldController, const ui::ViewControllerPtr& newController);
    // "licai_tpk" and "licai_fund" select this tab and that list, reset; others are ignored.
    void h5TurnToTPK(const nlohmann::json& object);
    void searchButtonClick();
    void scanItemClick();

private:
    void turnToState(int index);
    void placeSegmentControl();
    template <typename Child>
    void makeChild(std::shared_ptr<Child>& child);

    std::shared_ptr<QVMQueryViewController> queryVC_;
    std::shared_ptr<QVMFundViewController> fundVC_;
    ui::ViewControllerPtr currentVC_;
    std::shared_ptr<ui::SegmentedControl> segmentControler_;
    std::shared_ptr<ui::BarButtonItem> searchItem_;
    std::shared_ptr<ui::BarButtonItem> scanButtonItem_;
    int64_t currentSegmentIndx_ = 0;
    fnd::ObserverToken exitObserver_;
};
