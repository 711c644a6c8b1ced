#pragma once

#include <optional>
#include <vector>

#include "shell/widgets/ChartModel.h"
#include "shell/widgets/QVMChartComponentView.h"

// A chart view that holds its points.
class QVMChartDataView : public QVMChartComponentView {
public:
    using QVMChartComponentView::QVMChartComponentView;

    std::vector<ChartModel> arr_rates;
    // What the x and the y drawing read; both are the points.
    std::vector<ChartModel> x_arr_rates;
    std::vector<ChartModel> y_arr_rates;

    // No list: nothing changes.
    void updateTrendList(const std::optional<std::vector<ChartModel>>& list);
};
