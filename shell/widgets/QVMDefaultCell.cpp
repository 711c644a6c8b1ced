#include "shell/widgets/QVMDefaultCell.h"

QVM_REGISTER_CELL(QVMDefaultCell);

void QVMDefaultCell::awakeFromNib() {
    QVMBaseCell::awakeFromNib();
    setBackgroundColor(ui::Color::clearColor());
}
