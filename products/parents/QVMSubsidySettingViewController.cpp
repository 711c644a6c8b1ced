/*
 * Builds the subsidy settings page. viewDidLoad adds the table and the bottom bar, then
 * layoutPageSubviews pins both to the page. Each piece is made by its getter on first use and
 * cached in a member. The table getter's first call therefore also makes the protocol object and
 * the header view and wires them in. The table shows its single card row through
 * QVMSubsidySettingProtocol and stops exactly where the fixed-height bar begins.
 */
#include "products/parents/QVMSubsidySettingViewController.h"

#include "Tool/Category/UIColor/UIColor+ColorExtension.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/LayoutConstraint.h"
#include "products/parents/QVMSubsidyHeaderView.h"
#include "products/parents/QVMSubsidyInfoCell.h"
#include "products/parents/QVMSubsidySettingBottomView.h"

FND_REGISTER_CLASS(QVMSubsidySettingViewController);

std::shared_ptr<ui::TableViewCell> QVMSubsidySettingProtocol::cellForRowAtIndexPath(ui::TableView& table,
                                                                                    const ui::IndexPath&) {
    // A free cell with the info cell's identifier is reused. Only when none is free is a new one
    // made, under the same identifier so later dequeues can find it.
    auto cell = table.dequeueReusableCellWithIdentifier(QVMSubsidyInfoCell::kReuseIdentifier);
    if (!cell) cell = QVMSubsidyInfoCell::create(QVMSubsidyInfoCell::kReuseIdentifier);
    return cell;
}

std::shared_ptr<ui::TableView> QVMSubsidySettingViewController::tableView() {
    if (!tableView_) {
        tableView_ = ui::TableView::create({}, ui::TableViewStyle::Plain);
        tableView_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
        tableView_->setBackgroundColor(ext::colorWithHEX(0xF2F2F2));
        // The one protocol object serves as both data source and delegate, and protocol_ keeps a
        // shared owner of it for the controller's lifetime.
        tableView_->setDataSource(protocol());
        tableView_->setDelegate(protocol());
        // Calling headerView here makes the red header the first time the table is built.
        tableView_->setTableHeaderView(headerView());
        // A fixed 315-point row holds the card; no height is computed per row.
        tableView_->setRowHeight(kRowHeight);
    }
    return tableView_;
}

std::shared_ptr<QVMSubsidyHeaderView> QVMSubsidySettingViewController::headerView() {
    if (!headerView_) {
        const double width = gfx::Screen::main()->size().width;
        // The header is as wide as the screen, and its height is the header's kHeight passed
        // through QVMSubsidyScaledLength.
        headerView_ = QVMSubsidyHeaderView::create(
            ui::Rect(0, 0, width, QVMSubsidyScaledLength(QVMSubsidyHeaderView::kHeight)));
        headerView_->setBackgroundColor(ext::colorWithHEX(0xFC6368));
    }
    return headerView_;
}

std::shared_ptr<QVMSubsidySettingBottomView> QVMSubsidySettingViewController::bottomView() {
    if (!bottomView_) bottomView_ = QVMSubsidySettingBottomView::create();
    return bottomView_;
}

std::shared_ptr<QVMSubsidySettingProtocol> QVMSubsidySettingViewController::protocol() {
    if (!protocol_) protocol_ = std::make_shared<QVMSubsidySettingProtocol>();
    return protocol_;
}

void QVMSubsidySettingViewController::viewDidLoad() {
    QVMBaseViewController::viewDidLoad();
    setTitle(kTitle);
    view()->addSubview(tableView());
    view()->addSubview(bottomView());
    // Layout must come after both addSubview calls, because the constraints relate the table and
    // the bar to the page view.
    layoutPageSubviews();
}

void QVMSubsidySettingViewController::layoutPageSubviews() {
    using A = ui::LayoutAttribute;
    auto page = view();
    auto table = tableView();
    auto bar = bottomView();
    table->setTranslatesAutoresizingMaskIntoConstraints(false);
    bar->setTranslatesAutoresizingMaskIntoConstraints(false);
    auto to = [&](const ui::ViewPtr& v, A attr, double constant) {
        return ui::LayoutConstraint::constraintWithItem(v, attr, ui::LayoutRelation::Equal, page, attr, 1, constant);
    };
    // The table's bottom sits 47 points above the page's bottom, and the bar is 47 points high and
    // pinned to that bottom. The two meet edge to edge, so changing kHeight moves both together.
    ui::LayoutConstraint::activateConstraints({
        to(table, A::Top, 0), to(table, A::Left, 0), to(table, A::Bottom, -QVMSubsidySettingBottomView::kHeight),
        to(table, A::Right, 0),
        to(bar, A::Left, 0), to(bar, A::Bottom, 0), to(bar, A::Right, 0),
        ui::LayoutConstraint::constraintWithItem(bar, A::Height, ui::LayoutRelation::Equal, nullptr,
                                                 A::NotAnAttribute, 1, QVMSubsidySettingBottomView::kHeight),
    });
}
