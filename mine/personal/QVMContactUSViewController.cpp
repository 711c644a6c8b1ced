/*
 * Serves the contact table from dataArray(), which is rebuilt from QVMServiceContact on every
 * call. The section count, row counts and cell contents all read it, and kLooks supplies each
 * row's icon size at the same indices. Cells are recycled through QVMContactUSCell, whose
 * prepareForReuse restores the default value colour and highlight. Selecting the hotline records
 * an event, checks that the device can open the tel URL, and asks for confirmation before
 * dialling.
 */
#include "mine/personal/QVMContactUSViewController.h"

#include "Tool/Category/UIColor/UIColor+ColorExtension.h"
#include "core/services/HTObservePointRecoder.h"
#include "mine/personal/QVMContactUSCell.h"
#include "mine/personal/QVMServiceContact.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "shell/widgets/QVMAlertController.h"

FND_REGISTER_CLASS(QVMContactUSViewController);

namespace {

struct RowLook {
    double iconWidth, iconHeight;
};

// Icon sizes by section and row, as the rows of dataArray.
constexpr RowLook kLooks[2][3] = {{{20, 18}, {18, 20}, {20, 18}}, {{23, 19}, {23, 19}, {0, 0}}};

constexpr double kFirstHeaderHeight = 20;
constexpr double kHeaderHeight = 10;

bool isHotline(const ui::IndexPath& ip) { return ip.section == 0 && ip.row == 0; }

} // namespace

std::vector<std::vector<QVMContactUSViewController::Row>> QVMContactUSViewController::dataArray() {
    return {
        {{"custom-service", "客服电话", QVMServiceContact::hotline()},
         {"myqq", "在线客服", QVMServiceContact::qq()},
         {"mail", "客服邮箱", QVMServiceContact::email()}},
        {{"mywechat", "微信公众号", QVMServiceContact::wechat()}, {"mysina", "新浪微博", QVMServiceContact::weibo()}},
    };
}

std::string QVMContactUSViewController::callURL() { return "tel://" + QVMServiceContact::hotline(); }

void QVMContactUSViewController::viewDidLoad() {
    QVMBaseTableViewController::viewDidLoad();
    setTitle(kTitle);
    QVMContactUSCell::registerWithTableView(*tableView);
}

int QVMContactUSViewController::numberOfSections(ui::TableView&) { return static_cast<int>(dataArray().size()); }

int QVMContactUSViewController::numberOfRowsInSection(ui::TableView&, int section) {
    const auto rows = dataArray();
    // A section outside dataArray gets zero rows rather than an out-of-range index.
    return section >= 0 && section < static_cast<int>(rows.size()) ? static_cast<int>(rows[section].size()) : 0;
}

std::shared_ptr<ui::TableViewCell> QVMContactUSViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                                   const ui::IndexPath& ip) {
    auto cell = QVMContactUSCell::cellForRowAtIndexPath(ip, table);
    const auto rows = dataArray();
    // With no cell or an index outside dataArray, the cell comes back unconfigured, possibly null.
    if (!cell || ip.section < 0 || ip.section >= static_cast<int>(rows.size()) || ip.row < 0 ||
        ip.row >= static_cast<int>(rows[ip.section].size()))
        return cell;
    const Row& row = rows[ip.section][ip.row];
    cell->leftImageView()->setImage(gfx::Image::named(row[0]));
    cell->leftLabel()->setText(row[1]);
    cell->rightLabel()->setText(row[2]);
    // Same indices as the row: (1, 0), the WeChat row, gets a 23 by 19 icon.
    const RowLook& look = kLooks[ip.section][ip.row];
    cell->widthConstraint()->setConstant(look.iconWidth);
    cell->heightConstraint()->setConstant(look.iconHeight);
    // Each row changes only one of the two looks and relies on prepareForReuse for the other. For
    // example, a former hotline cell reused for the mail row gets its grey value back from the
    // reset and then loses its highlight here.
    if (isHotline(ip)) cell->rightLabel()->setTextColor(ext::colorWithHEX(kHotlineColor));
    else cell->delightClickStatus();
    return cell;
}

std::optional<double> QVMContactUSViewController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) {
    return QVMContactUSCell::cellHeight();
}

std::optional<double> QVMContactUSViewController::heightForHeaderInSection(ui::TableView&, int section) {
    return section == 0 ? kFirstHeaderHeight : kHeaderHeight;
}

ui::ViewPtr QVMContactUSViewController::viewForHeaderInSection(ui::TableView& table, int section) {
    // Uses the same height the table reserves for the header, so the view and the gap agree.
    return viewForHeaderFooterDefautlViewWithHeight(*heightForHeaderInSection(table, section));
}

void QVMContactUSViewController::didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& ip) {
    if (!isHotline(ip)) return;
    // Recorded before the canOpenURL check, so the tap is counted even on devices that cannot
    // call.
    HTObservePointRecoder::sharedRecoder()->recoderstatusWithKey(std::string(kCallEvent));
    auto app = ui::Application::sharedApplication();
    const std::string url = callURL();
    // A device that cannot call shows nothing.
    if (!app->canOpenURL(url)) return;
    auto alert = QVMAlertController::alertWithTitle(
        "拨打", QVMServiceContact::hotline(), "取消", [](const std::string&) {}, {"确定"}, [url](long index) {
            if (index == 0) ui::Application::sharedApplication()->openURL(url);
        });
    presentViewController(alert, true);
}
