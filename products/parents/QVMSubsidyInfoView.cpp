/*
 * Builds the subsidy card and its rows. The card is its own table's data source and delegate. It
 * serves one section of kRows rows under a blank 93-point header, each row a
 * QVMSubsidyInfoViewCell filled from the fixed titles and values lists. Each create builds the
 * view and then adds its lazily made subviews and constraints.
 */
#include "products/parents/QVMSubsidyInfoView.h"

#include "Tool/Category/UIColor/UIColor+ColorExtension.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"

// Only the term cell class is registered here.
FND_REGISTER_CLASS(QVMSubsidyInfoViewCell);

namespace {

using A = ui::LayoutAttribute;

ui::LayoutConstraintPtr equal(const ui::ViewPtr& a, A attr, const ui::ViewPtr& b, A other, double constant = 0) {
    return ui::LayoutConstraint::constraintWithItem(a, attr, ui::LayoutRelation::Equal, b, other, 1, constant);
}

ui::LayoutConstraintPtr fixed(const ui::ViewPtr& a, A attr, double constant) {
    return ui::LayoutConstraint::constraintWithItem(a, attr, ui::LayoutRelation::Equal, nullptr, A::NotAnAttribute,
                                                    1, constant);
}

// Both label kinds use a 14-point system font; only the hex colour differs.
std::shared_ptr<ui::Label> rowLabel(uint32_t color) {
    auto label = ui::Label::create();
    label->setTextColor(ext::colorWithHEX(color));
    label->setFont(gfx::Font::systemFont(14));
    return label;
}

} // namespace

// --- a term

std::shared_ptr<QVMSubsidyInfoViewCell> QVMSubsidyInfoViewCell::create(const std::string& reuseIdentifier) {
    auto cell = std::make_shared<QVMSubsidyInfoViewCell>();
    cell->setReuseIdentifier(reuseIdentifier);
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    cell->contentView()->addSubview(cell->titleLabel());
    cell->contentView()->addSubview(cell->descriptionLabel());
    cell->contentView()->addSubview(cell->lineView());
    // The constraints are added after the three subviews are in the content view.
    cell->layoutPageSubviews();
    return cell;
}

std::shared_ptr<ui::Label> QVMSubsidyInfoViewCell::titleLabel() {
    if (!titleLabel_) titleLabel_ = rowLabel(0xA5A5A5);
    return titleLabel_;
}

std::shared_ptr<ui::Label> QVMSubsidyInfoViewCell::descriptionLabel() {
    if (!descriptionLabel_) descriptionLabel_ = rowLabel(0x37434F);
    return descriptionLabel_;
}

ui::ViewPtr QVMSubsidyInfoViewCell::lineView() {
    if (!lineView_) {
        lineView_ = ui::View::create();
        lineView_->setBackgroundColor(ext::colorWithHEX(0xF2F2F2));
    }
    return lineView_;
}

void QVMSubsidyInfoViewCell::layoutPageSubviews() {
    auto content = contentView();
    for (auto& v : std::vector<ui::ViewPtr>{titleLabel(), descriptionLabel(), lineView()})
        v->setTranslatesAutoresizingMaskIntoConstraints(false);
    // The title and value sit on the vertical centre, 12 points in from opposite edges. The
    // 1-point divider runs from 12 points in to the right edge, 1 point above the bottom.
    ui::LayoutConstraint::activateConstraints({
        equal(titleLabel(), A::CenterY, content, A::CenterY),
        equal(titleLabel(), A::Left, content, A::Left, 12),
        equal(descriptionLabel(), A::CenterY, content, A::CenterY),
        equal(descriptionLabel(), A::Right, content, A::Right, -12),
        equal(lineView(), A::Left, content, A::Left, 12),
        equal(lineView(), A::Right, content, A::Right),
        equal(lineView(), A::Bottom, content, A::Bottom, -1),
        fixed(lineView(), A::Height, 1),
    });
}

// --- the card

std::shared_ptr<QVMSubsidyInfoView> QVMSubsidyInfoView::create(const ui::Rect& frame) {
    auto view = std::make_shared<QVMSubsidyInfoView>(frame);
    view->build();
    return view;
}

void QVMSubsidyInfoView::build() {
    // The card's layer gets the rounded corners and a centred shadow with offset 0, radius 5 and
    // opacity 0.5. The table, not the card, clips to the same radius, so the shadow outside the
    // card is not cut off.
    layer()->setCornerRadius(5);
    layer()->setShadowColor(ext::colorWithHEX(0xA5A5A5));
    layer()->setShadowOffset({0, 0});
    layer()->setShadowOpacity(0.5);
    layer()->setShadowRadius(5);
    auto table = tableView();
    addSubview(table);
    // layoutPageSubviews: the table on all four edges.
    table->setTranslatesAutoresizingMaskIntoConstraints(false);
    auto me = self();
    ui::LayoutConstraint::activateConstraints({equal(table, A::Top, me, A::Top), equal(table, A::Left, me, A::Left),
                                               equal(table, A::Bottom, me, A::Bottom),
                                               equal(table, A::Right, me, A::Right)});
}

std::shared_ptr<ui::TableView> QVMSubsidyInfoView::tableView() {
    if (!tableView_) {
        // The table is made with an empty frame; the constraints in build give it its size.
        tableView_ = ui::TableView::create({}, ui::TableViewStyle::Plain);
        tableView_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
        auto me = std::static_pointer_cast<QVMSubsidyInfoView>(self());
        // The card is cast from self() to fill both roles, the data source and the delegate.
        tableView_->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(me));
        tableView_->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(me));
        // Scrolling is off. The 93-point header and four 48-point rows make 285 points of content,
        // which stays in place.
        tableView_->setScrollEnabled(false);
        tableView_->layer()->setCornerRadius(5);
        tableView_->setClipsToBounds(true);
        tableView_->setRowHeight(kTableRowHeight);
    }
    return tableView_;
}

std::vector<std::string> QVMSubsidyInfoView::titles() { return {"补贴金额", "银行卡", "转出日期", "首次扣款日期"}; }

std::vector<std::string> QVMSubsidyInfoView::descriptionTitles() {
    return {"1,000元/月", "光大银行【5422】", "每月7号", "2016-10-07"};
}

int QVMSubsidyInfoView::numberOfRowsInSection(ui::TableView&, int) { return kRows; }

std::shared_ptr<ui::TableViewCell> QVMSubsidyInfoView::cellForRowAtIndexPath(ui::TableView& table,
                                                                              const ui::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<QVMSubsidyInfoViewCell>(
        table.dequeueReusableCellWithIdentifier(QVMSubsidyInfoViewCell::kReuseIdentifier));
    // The dequeue may give nothing or a cell of another type; in either case a new term cell is
    // made.
    if (!cell) cell = QVMSubsidyInfoViewCell::create(QVMSubsidyInfoViewCell::kReuseIdentifier);
    const auto row = static_cast<size_t>(indexPath.row);
    // The divider is hidden on the last row only, row 3 of four.
    cell->lineView()->setHidden(indexPath.row == kRows - 1);
    // Both lists are built anew for every cell shown.
    const auto t = titles();
    const auto d = descriptionTitles();
    // Reads stay inside the four terms.
    cell->titleLabel()->setText(row < t.size() ? t[row] : std::string());
    cell->descriptionLabel()->setText(row < d.size() ? d[row] : std::string());
    return cell;
}

std::optional<double> QVMSubsidyInfoView::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) {
    // Every row gets the term cell's 48 points.
    return QVMSubsidyInfoViewCell::cellHeight();
}

std::optional<double> QVMSubsidyInfoView::heightForHeaderInSection(ui::TableView&, int) { return kHeaderHeight; }

// A new blank view fills the header band on each call.
ui::ViewPtr QVMSubsidyInfoView::viewForHeaderInSection(ui::TableView&, int) { return ui::View::create(); }
