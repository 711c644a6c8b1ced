#pragma once

#include "platform/foundation/ClassInfo.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/InterfaceFile.h"

// In a cell's .cpp: registers the class name and the cell's interface file,
// whose builder makes the cell at its own height (so lines drawn at the
// bottom on waking sit at the row's bottom), then its subviews and outlets
// through the cell's loadInterface(); loading the file then calls awakeFromNib.
#define QVM_REGISTER_CELL_FILE(Self)                                                                 \
    FND_REGISTER_CLASS(Self);                                                                         \
    [[maybe_unused]] static const bool qvmCellFileRegistered_##Self =                                 \
        (::ui::InterfaceFile::registerView<Self>(#Self,                                               \
                                                 [](Self& cell) {                                     \
                                                     cell.setFrame(::ui::Rect(                        \
                                                         0, 0, ::gfx::Screen::main()->size().width,   \
                                                         cell.instanceCellHeight()));                 \
                                                     cell.loadInterface();                            \
                                                 }),                                                  \
         true)
