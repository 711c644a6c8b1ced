/*
 * Builds the discover page's only row, a button cell that opens the discover screen at the cell's
 * own height, and appends it as a one-row section.
 */
#include "products/parents/QVMDiscoverHandler.h"

#include "shell/base/QVMScreenClasses.h"
#include "shell/widgets/QVMButtonCell.h"

void QVMDiscoverHandler::getDiscoverInfo() {
    auto row = std::make_shared<BaseViewModel>();
    row->cellClass = &QVMButtonCell::classInfo();
    row->vcClass = &screen::QVMDiscoverViewController();
    row->flexibleHeight = QVMButtonCell::cellHeight();
    dataArray->push_back({row});
}
