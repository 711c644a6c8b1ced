#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "shell/base/QVMListTableViewController.h"

class QVMMessageCell;
class QVMNoticeModel;
namespace ui {
class BarButtonItem;
}

// "消息中心": the notices the home page stored, newest first, read again from
// the notice store on every appearance. A tap marks a notice read and opens
// its page when it has one; "全部已读" marks them all. The home page's badge
// follows at its next load.
class QVMMessageViewController : public QVMListTableViewController {
    FND_CLASS(QVMMessageViewController, QVMListTableViewController)

public:
    static constexpr const char* kTitle = "消息中心";
    static constexpr const char* kAllReadTitle = "全部已读";
    static constexpr const char* kListEvent = "zoq_click_gg_lb";

    QVMMessageViewController() = default;

    // Nothing until the first read of the store.
    std::optional<std::vector<std::shared_ptr<QVMNoticeModel>>> dataArray;
    // Built once.
    const std::shared_ptr<ui::BarButtonItem>& rightItem();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    void getLocalNoticeList();
    void allRead();

    int numberOfRowsInSection(ui::TableView&, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;
    void didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;

private:
    std::shared_ptr<QVMNoticeModel> noticeAt(const ui::IndexPath& indexPath) const;

    std::shared_ptr<ui::BarButtonItem> rightItem_;
    // One cell loaded from its file measures every row: the heights are
    // those of a fresh cell per row, without loading one per row.
    std::shared_ptr<QVMMessageCell> sizingCell_;
};
