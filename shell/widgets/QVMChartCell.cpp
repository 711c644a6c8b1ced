/*
 * A table cell that fills itself with a line chart. awakeFromNib creates the chart and pins it to
 * every edge. updateCellWithSource then feeds the chart a fixed set of sample points.
 */
#include "shell/widgets/QVMChartCell.h"

#include "platform/ui/LayoutConstraint.h"
#include "shell/widgets/QVMLineChartView.h"

QVM_REGISTER_CELL(QVMChartCell);

void QVMChartCell::awakeFromNib() {
    KKTableViewBaseCell::awakeFromNib();
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    // The starting frame is the cell's width by 260; the constraints below then keep it matched to
    // the cell.
    profitChartView = std::make_shared<QVMLineChartView>(ui::Rect(0, 0, frame().width(), kCellHeight));
    addSubview(profitChartView);
    profitChartView->setTranslatesAutoresizingMaskIntoConstraints(false);
    const std::map<std::string, ui::ViewPtr> views{{"chart", profitChartView}};
    auto pins = ui::LayoutConstraint::constraintsWithVisualFormat("H:|-0-[chart]-0-|", {}, views);
    auto vertical = ui::LayoutConstraint::constraintsWithVisualFormat("V:|-0-[chart]-0-|", {}, views);
    pins.insert(pins.end(), vertical.begin(), vertical.end());
    ui::LayoutConstraint::activateConstraints(pins);
}

void QVMChartCell::updateCellWithSource(const std::shared_ptr<BaseModel>& /*model*/) {
    // Nine rates become points indexed 0 to 8, each carrying the same string.
    static const double kRates[] = {0.22, -0.22, 0.62, 0.72, 0.42, 0.66, 0.71, 0.92, 0.62};
    std::vector<ChartModel> sample;
    long index = 0;
    for (double rate : kRates) sample.push_back({index++, rate, "12342112332"});
    profitChartView->updateTrendList(sample);
}
