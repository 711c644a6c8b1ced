/*
 * Copies one point list into all three lists and redraws; passing no list changes nothing.
 */
#include "shell/widgets/QVMChartDataView.h"

void QVMChartDataView::updateTrendList(const std::optional<std::vector<ChartModel>>& list) {
    if (!list) return;
    arr_rates = *list;
    x_arr_rates = *list;
    y_arr_rates = *list;
    setNeedsDisplay();
}
