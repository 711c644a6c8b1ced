#pragma once

#include "platform/ui/View.h"

// Single parts of a view's frame. A setter reads the frame, replaces one part
// and sets the frame again; the other parts stay.
namespace ext {

double left(const ui::View& view);
void setLeft(ui::View& view, double x);
double top(const ui::View& view);
void setTop(ui::View& view, double y);
// x + width; the setter moves x to value − width.
double right(const ui::View& view);
void setRight(ui::View& view, double right);
// y + height; the setter moves y to value − height.
double bottom(const ui::View& view);
void setBottom(ui::View& view, double bottom);
// Through the view's centre, not its frame.
double centerX(const ui::View& view);
void setCenterX(ui::View& view, double x);
double centerY(const ui::View& view);
void setCenterY(ui::View& view, double y);
double width(const ui::View& view);
void setWidth(ui::View& view, double width);
double height(const ui::View& view);
void setHeight(ui::View& view, double height);
ui::Point origin(const ui::View& view);
void setOrigin(ui::View& view, ui::Point origin);
ui::Size size(const ui::View& view);
void setSize(ui::View& view, ui::Size size);

// Sum of left (top) of the view and of every ancestor up to the top of its
// hierarchy; scroll offsets are not taken into account.
double ttScreenX(const ui::View& view);
double ttScreenY(const ui::View& view);
// The same sum minus the content offset of every scroll view in the chain,
// the view itself included.
double screenViewX(const ui::View& view);
double screenViewY(const ui::View& view);
ui::Rect screenFrame(const ui::View& view);

// The view itself when it is the first responder, else the first found in
// its subviews, in order, depth first; null when none.
ui::ViewPtr findFirstResponder(ui::View& view);

} // namespace ext
