#pragma once

#include "platform/foundation/ClassInfo.h"
#include "platform/ui/InterfaceFile.h"

// In a cell's .cpp: registers the class name and the cell's interface file,
// whose builder makes the cell, then its subviews and outlets through the
// cell's loadInterface(); loading the file then calls awakeFromNib.
#define QVM_REGISTER_CELL_FILE(Self)                                                                 \
    FND_REGISTER_CLASS(Self);                                                                         \
    [[maybe_unused]] static const bool qvmCellFileRegistered_##Self =                                 \
        (::ui::InterfaceFile::registerView<Self>(#Self, [](Self& cell) { cell.loadInterface(); }), true)
