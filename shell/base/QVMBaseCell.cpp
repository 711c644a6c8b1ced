/*
 * Implements the base cell: registration and dequeuing by class name, a grey tint while touched,
 * one replaceable bottom line placed by frame or by constraints, and a number formatter. Only
 * cells loaded from their interface file get the tint and the full-width outer line, both set in
 * awakeFromNib. Every line variant goes through makeBottomLine, which first removes the previous
 * line and its constraints.
 */
#include "shell/base/QVMBaseCell.h"

#include <algorithm>

#include <cmath>
#include <cstdio>

#include "Tool/Category/UIColor/UIColor+ColorExtension.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/TableView.h"

namespace {
constexpr uint32_t kOuterLineColor = 0xDFDFDF;
constexpr uint32_t kInnerLineColor = 0xECECEC;
constexpr uint32_t kHighlightColor = 0xEEEEEE;
constexpr double kLineAlpha = 0.5;
constexpr double kLineHeight = 1;
} // namespace

QVM_REGISTER_CELL(QVMBaseCell);

QVMBaseCell::QVMBaseCell() {
    // With selection style None the table adds no selection colour; touch feedback comes only from
    // setHighlighted.
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
}

void QVMBaseCell::registerCellClass(const fnd::ClassInfo& cellClass, ui::TableView& table) {
    // The file and the reuse identifier share the class name, which dequeueCell looks up.
    table.registerNib(cellClass.name(), cellClass.name());
}

std::shared_ptr<ui::TableViewCell> QVMBaseCell::dequeueCell(const fnd::ClassInfo& cellClass,
                                                            const ui::IndexPath& indexPath, ui::TableView& table) {
    return table.dequeueReusableCellWithIdentifier(cellClass.name(), indexPath);
}

void QVMBaseCell::awakeFromNib() {
    ui::TableViewCell::awakeFromNib();
    highlightEnabled_ = true;
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    showOutBottomLine();
}

ui::ViewPtr QVMBaseCell::makeBottomLine(const ui::Rect& frame, uint32_t hex) {
    if (bottomLine_) bottomLine_->removeFromSuperview();
    // A replaced line's pins would outlive it and hang on nothing.
    ui::LayoutConstraint::deactivateConstraints(bottomLineConstraints_);
    bottomLineConstraints_.clear();
    bottomLine_ = ui::View::create(frame);
    bottomLine_->setBackgroundColor(ext::colorWithHEX(hex));
    bottomLine_->setAlpha(kLineAlpha);
    return bottomLine_;
}

void QVMBaseCell::showOutBottomLine() {
    // On the cell, not its content view: an accessory narrows the content
    // view, and the line still runs to the screen's edge.
    const double y = frame().height() - kLineHeight;
    addSubview(makeBottomLine(ui::Rect(0, y, gfx::Screen::main()->size().width, kLineHeight), kOuterLineColor));
}

void QVMBaseCell::showInBottomLine() {
    // Position and width are read from the frame at the moment of the call.
    const double y = frame().height() - kLineHeight;
    addSubview(makeBottomLine(ui::Rect(0, y, frame().width(), kLineHeight), kInnerLineColor));
}

void QVMBaseCell::spaceBottomLineConstant(double left) {
    // Inset on the left, it ends at the cell's right edge, not past it.
    const double y = frame().height() - kLineHeight;
    // With width 320 and left 15, the line starts at x 15 and is 305 wide; a left past the width
    // gives width 0.
    addSubview(makeBottomLine(ui::Rect(left, y, std::max(0.0, frame().width() - left), kLineHeight), kInnerLineColor));
}

void QVMBaseCell::spaceBottomLineConstantLeft(double left, double offset) {
    // The frame is only a starting value; the constraints below place the line at the left inset,
    // flush with the trailing and bottom edges, 1 point high.
    auto line = makeBottomLine(ui::Rect(left, frame().height() - offset, frame().width(), kLineHeight),
                               kInnerLineColor);
    addSubview(line);
    // Turning off autoresizing translation keeps the frame from adding constraints that clash with
    // the pins.
    line->setTranslatesAutoresizingMaskIntoConstraints(false);
    using ui::LayoutAttribute;
    using ui::LayoutConstraint;
    using ui::LayoutRelation;
    auto cell = self();
    bottomLineConstraints_ = {
        LayoutConstraint::constraintWithItem(line, LayoutAttribute::Leading, LayoutRelation::Equal, cell,
                                             LayoutAttribute::Leading, 1, left),
        LayoutConstraint::constraintWithItem(line, LayoutAttribute::Trailing, LayoutRelation::Equal, cell,
                                             LayoutAttribute::Trailing, 1, 0),
        LayoutConstraint::constraintWithItem(line, LayoutAttribute::Bottom, LayoutRelation::Equal, cell,
                                             LayoutAttribute::Bottom, 1, 0),
        LayoutConstraint::constraintWithItem(line, LayoutAttribute::Height, LayoutRelation::Equal, nullptr,
                                             LayoutAttribute::NotAnAttribute, 1, kLineHeight),
    };
    LayoutConstraint::activateConstraints(bottomLineConstraints_);
}

void QVMBaseCell::hidenBottomLine() {
    if (bottomLine_) bottomLine_->setHidden(true);
}

void QVMBaseCell::setHighlighted(bool on, bool animated) {
    ui::TableViewCell::setHighlighted(on, animated);
    const auto& content = contentView();
    if (on && highlightEnabled_) {
        // The background at touch start is saved so the tint can be undone to the cell's own
        // colour, with white used when none was saved.
        normalColor_ = content->backgroundColor();
        // tinted_ records that this cell applied the tint, so the restore still runs if the
        // highlight is turned off mid-touch; with neither flag set, the background is left alone.
        tinted_ = true;
        content->setBackgroundColor(ext::colorWithHEX(kHighlightColor));
    } else if (highlightEnabled_ || tinted_) {
        // A cell without the highlight keeps its own background on touch.
        content->setBackgroundColor(normalColor_.value_or(ui::Color::whiteColor()));
        tinted_ = false;
    }
}

std::string QVMBaseCell::formatFloat(float value) {
    char text[64];
    // For 3 this prints "3.0", for 2.5 (25 has no fraction) "2.5", and for 2.25 (22.5 has one)
    // "2.25".
    const bool whole = std::fmod(value, 1.0f) == 0.0f;
    const float tenfold = value * 10.0f;
    const bool oneDecimal = std::fmod(tenfold, 1.0f) == 0.0f;
    std::snprintf(text, sizeof text, whole || oneDecimal ? "%.1f" : "%.2f", static_cast<double>(value));
    return text;
}
