#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/ClassInfo.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/InterfaceFile.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/TableViewCell.h"

namespace ui {
class TableView;
}

// Declares a cell class: its class value, and the class operations that
// depend on it (a static member cannot know the class it is called through).
// The cell's interface file and reuse identifier are the class's name.
#define QVM_CELL_CLASS(Self, Parent)                                                                  \
    FND_CLASS(Self, Parent)                                                                           \
public:                                                                                               \
    static std::string cellReuseIdentifier() { return classInfo().name(); }                          \
    static void registerWithTableView(::ui::TableView& table) { registerCellClass(classInfo(), table); } \
    static std::shared_ptr<Self> cellForRowAtIndexPath(const ::ui::IndexPath& indexPath, ::ui::TableView& table) { \
        return std::dynamic_pointer_cast<Self>(dequeueCell(classInfo(), indexPath, table));          \
    }                                                                                                 \
                                                                                                      \
private:

// In the cell's .cpp: registers the class name and a plain interface file
// (the cell made with its default constructor, then awakeFromNib). Cells
// whose file builds subviews register their own builder instead.
#define QVM_REGISTER_CELL(Self)                                                                      \
    FND_REGISTER_CLASS(Self);                                                                         \
    [[maybe_unused]] static const bool qvmCellFileRegistered_##Self =                                 \
        (::ui::InterfaceFile::registerView<Self>(#Self), true)

// The base table cell: loaded from the interface file named after its class,
// 44 points high, with a thin bottom line in four variants and a grey tint
// while touched (cells loaded from their file only).
class QVMBaseCell : public ui::TableViewCell {
    QVM_CELL_CLASS(QVMBaseCell, ui::TableViewCell)

public:
    static constexpr double kCellHeight = 44;

    QVMBaseCell();

    // Registers the interface file named after `cellClass` under that name.
    static void registerCellClass(const fnd::ClassInfo& cellClass, ui::TableView& table);
    // A cell of that class dequeued for the row; register the class first.
    static std::shared_ptr<ui::TableViewCell> dequeueCell(const fnd::ClassInfo& cellClass,
                                                          const ui::IndexPath& indexPath, ui::TableView& table);

    // The class operation; subclasses hide it with their own height.
    static double cellHeight() { return kCellHeight; }
    // The same as an instance operation.
    virtual double instanceCellHeight() const { return kCellHeight; }

    void awakeFromNib() override;

    bool highlightEnabled() const { return highlightEnabled_; }
    void setHighlightEnabled(bool on) { highlightEnabled_ = on; }
    const ui::ViewPtr& bottomLine() const { return bottomLine_; }

    // Each variant replaces the current line.
    void showOutBottomLine();
    void showInBottomLine();
    void spaceBottomLineConstant(double left);
    void spaceBottomLineConstantLeft(double left, double offset);
    void hidenBottomLine();

    using ui::TableViewCell::setHighlighted;
    void setHighlighted(bool on, bool animated) override;

    // "%.1f" for whole numbers and one-decimal numbers, else "%.2f", decided
    // in single precision as the callers hand floats.
    static std::string formatFloat(float value);

private:
    ui::ViewPtr makeBottomLine(const ui::Rect& frame, uint32_t hex);

    std::optional<ui::Color> normalColor_;
    bool highlightEnabled_ = false;
    bool tinted_ = false;
    ui::ViewPtr bottomLine_;
    // The pins of a line placed by constraints; they go with the line.
    std::vector<ui::LayoutConstraintPtr> bottomLineConstraints_;
};
