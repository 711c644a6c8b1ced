/*
 * Builds a table row whose content view, labels, image view, selection background and separator
 * are made only when first needed, then placed by layoutSubviews according to the cell style and
 * accessory. layoutSubviews finds the right edge left free by the accessory, sizes the content
 * view to it and lays the image and labels inside. Touch handlers arm a press delay that
 * highlights the cell later, and on touch end they flash the highlight and ask the owning table to
 * select the row. showSelectionLook adds or removes the grey background whenever the highlighted
 * or selected state changes.
 */
#include "platform/ui/TableViewCell.h"

#include <algorithm>
#include <utility>

#include "platform/graphics/Canvas.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/TableView.h"

namespace ui {

namespace {
// Horizontal gap used on both sides of the image, left of the labels and right of the accessory.
constexpr double kMargin = 15;
// Chevron width; it is also reserved, with 10 more points, for accessory types that draw no
// built-in mark.
constexpr double kAccessoryWidth = 8;
// Fill of the background shown while the cell is highlighted or selected.
const Color kSelectedColor = Color::fromHex(0xD9D9D9);

// The grey chevron of the disclosure accessory, or a check mark.
class AccessoryMark : public View {
public:
    // Interaction is off so touches on the mark fall through to the cell.
    AccessoryMark(const Rect& frame, bool check) : View(frame), check_(check) { setUserInteractionEnabled(false); }
    // Draws in its own bounds: the check runs from the left edge at 55% height down to the bottom
    // at 40% width, then up to the top-right corner; the chevron goes from the top-left corner to
    // the middle of the right edge and back to the bottom-left corner, each inset by 1 point.
    void drawRect(gfx::Canvas& canvas, const Rect&) override {
        Rect b = bounds();
        canvas.beginPath();
        if (check_) {
            canvas.moveTo({0, b.height() * 0.55});
            canvas.lineTo({b.width() * 0.4, b.height()});
            canvas.lineTo({b.width(), 0});
            canvas.strokePath(Color::fromHex(0x007AFF), 2);
        } else {
            canvas.moveTo({1, 1});
            canvas.lineTo({b.width() - 1, b.height() / 2});
            canvas.lineTo({1, b.height() - 1});
            canvas.strokePath(Color::fromHex(0xC7C7CC), 2);
        }
    }

    bool isCheck() const { return check_; }

private:
    bool check_;
};
} // namespace

// Starts as wide as the main screen and 44 points tall; the background is white.
TableViewCell::TableViewCell(TableViewCellStyle style, const std::string& reuseIdentifier)
    : View(Rect(0, 0, gfx::Screen::main()->size().width, 44)), style_(style), reuseIdentifier_(reuseIdentifier) {
    setBackgroundColor(Color::whiteColor());
}

// Made with the current bounds and autoresized with the cell; inserting it at index 0 keeps it
// below the accessory and separator views added later.
const ViewPtr& TableViewCell::contentView() {
    if (!contentView_) {
        contentView_ = View::create(bounds());
        contentView_->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
        insertSubview(contentView_, 0);
    }
    return contentView_;
}

std::shared_ptr<Label> TableViewCell::textLabel() {
    if (!textLabel_) {
        textLabel_ = Label::create();
        // Value2 uses a 12-point text label; every other style uses 17 points.
        textLabel_->setFont(gfx::Font::systemFont(style_ == TableViewCellStyle::Value2 ? 12 : 17));
        contentView()->addSubview(textLabel_);
        setNeedsLayout();
    }
    return textLabel_;
}

std::shared_ptr<Label> TableViewCell::detailTextLabel() {
    // Callers must handle null here, because Default cells never build a detail label.
    if (style_ == TableViewCellStyle::Default) return nullptr;
    if (!detailLabel_) {
        detailLabel_ = Label::create();
        bool subtitle = style_ == TableViewCellStyle::Subtitle;
        // Subtitle uses 12 points under the title; Value1 and Value2 use 17, and Value1 is grey
        // and right-aligned.
        detailLabel_->setFont(gfx::Font::systemFont(subtitle ? 12 : 17));
        if (style_ == TableViewCellStyle::Value1) {
            detailLabel_->setTextColor(Color::fromHex(0x8E8E93));
            detailLabel_->setTextAlignment(TextAlignment::Right);
        }
        contentView()->addSubview(detailLabel_);
        setNeedsLayout();
    }
    return detailLabel_;
}

std::shared_ptr<ImageView> TableViewCell::imageView() {
    if (!imageView_) {
        imageView_ = std::make_shared<ImageView>();
        contentView()->addSubview(imageView_);
        setNeedsLayout();
    }
    return imageView_;
}

// The old view leaves the cell first, so passing null simply removes the accessory.
void TableViewCell::setAccessoryView(ViewPtr v) {
    if (accessoryView_) accessoryView_->removeFromSuperview();
    accessoryView_ = std::move(v);
    if (accessoryView_) addSubview(accessoryView_);
    setNeedsLayout();
}

// The animated flag is ignored; existing labels take the highlighted state too.
void TableViewCell::setHighlighted(bool on, bool) {
    highlighted_ = on;
    if (textLabel_) textLabel_->setHighlighted(on);
    if (detailLabel_) detailLabel_->setHighlighted(on);
    showSelectionLook();
}

void TableViewCell::setSelected(bool on, bool) {
    selected_ = on;
    showSelectionLook();
}

// The background shows while the cell is highlighted or selected, unless the style is None. Hiding
// only detaches it, so the same view is reused. It is inserted at index 0, beneath the content
// view, and only when it is not already a subview.
void TableViewCell::showSelectionLook() {
    bool show = (highlighted_ || selected_) && selectionStyle_ != TableViewCellSelectionStyle::None;
    if (!show) {
        if (selectedBackground_) selectedBackground_->removeFromSuperview();
        return;
    }
    if (!selectedBackground_) {
        selectedBackground_ = View::create();
        selectedBackground_->setBackgroundColor(kSelectedColor);
    }
    selectedBackground_->setFrame(bounds());
    selectedBackground_->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    if (selectedBackground_->superview().get() != this) insertSubview(selectedBackground_, 0);
}

// The separator is not created until it is first asked to be visible. The line is one device pixel
// thick: at scale 2 on a 320x44 cell with left inset 15, the frame is (15, 43.5, 305, 0.5). The
// width never goes below zero.
void TableViewCell::applySeparator(bool visible, const Color& color, const EdgeInsets& inset) {
    if (!separator_) {
        if (!visible) return;
        separator_ = View::create();
        addSubview(separator_);
    }
    separator_->setHidden(!visible);
    separator_->setBackgroundColor(color);
    separatorInset_ = inset;
    double line = 1.0 / gfx::Screen::main()->scale();
    Rect b = bounds();
    separator_->setFrame(Rect(inset.left, b.height() - line, std::max(0.0, b.width() - inset.left - inset.right), line));
    // Brought to the front so the labels or the selection background cannot cover it.
    bringSubviewToFront(separator_);
}

// The content area ends left of the accessory. A custom accessory view keeps its own size,
// centered vertically with kMargin on the right. Other accessory types reserve a fixed strip: on a
// 320-wide cell, right = 320 - 15 - 8 - 10 = 287.
void TableViewCell::layoutSubviews() {
    View::layoutSubviews();
    Rect b = bounds();
    double right = b.width();
    if (accessoryView_) {
        Size s = accessoryView_->frame().size;
        accessoryView_->setFrame(Rect(b.width() - kMargin - s.width, (b.height() - s.height) / 2, s.width, s.height));
        right = accessoryView_->frame().x();
    } else if (accessory_ != TableViewCellAccessoryType::None) {
        right = b.width() - kMargin - kAccessoryWidth - 10;
    }
    // The built-in mark is drawn only for the disclosure and checkmark types, and only without a
    // custom accessory view.
    bool mark = !accessoryView_ && (accessory_ == TableViewCellAccessoryType::DisclosureIndicator ||
                                    accessory_ == TableViewCellAccessoryType::Checkmark);
    // Changed only when the accessory kind changes: adding views here would ask for another layout.
    bool check = accessory_ == TableViewCellAccessoryType::Checkmark;
    auto current = std::dynamic_pointer_cast<AccessoryMark>(accessoryMark_);
    if (accessoryMark_ && (!mark || current->isCheck() != check)) {
        accessoryMark_->removeFromSuperview();
        accessoryMark_.reset();
    }
    if (mark) {
        // A check is 14x11 and a chevron 8x13; on a 320x44 cell the chevron frame is (297, 15.5,
        // 8, 13).
        double w = check ? 14 : kAccessoryWidth, h = check ? 11 : 13;
        Rect f(b.width() - kMargin - w, (b.height() - h) / 2, w, h);
        if (!accessoryMark_) {
            accessoryMark_ = std::make_shared<AccessoryMark>(f, check);
            addSubview(accessoryMark_);
        } else if (accessoryMark_->frame() != f) {
            accessoryMark_->setFrame(f);
        }
    }
    auto& cv = contentView();
    cv->setFrame(Rect(0, 0, right, b.height()));
    double x = kMargin;
    // An image view counts only when it holds an image. The image is shown at its natural size,
    // vertically centered, and the text starts kMargin past it.
    if (imageView_ && imageView_->image()) {
        Size s = imageView_->image()->size();
        imageView_->setFrame(Rect(kMargin, (b.height() - s.height) / 2, s.width, s.height));
        x = imageView_->frame().maxX() + kMargin;
    }
    // Label width is clamped at zero; with right 287 and no image, w = 287 - 15 - 15 = 257.
    double w = std::max(0.0, right - x - kMargin);
    switch (style_) {
    // On a 44-point cell the title takes the top 24.2 points and the detail the next 17.6.
    case TableViewCellStyle::Subtitle:
        if (textLabel_) textLabel_->setFrame(Rect(x, 0, w, b.height() * 0.55));
        if (detailLabel_) detailLabel_->setFrame(Rect(x, b.height() * 0.55, w, b.height() * 0.4));
        break;
    // Both value styles give each label half of the width.
    case TableViewCellStyle::Value1:
    case TableViewCellStyle::Value2:
        if (textLabel_) textLabel_->setFrame(Rect(x, 0, w / 2, b.height()));
        if (detailLabel_) detailLabel_->setFrame(Rect(x + w / 2, 0, w / 2, b.height()));
        break;
    case TableViewCellStyle::Default:
        if (textLabel_) textLabel_->setFrame(Rect(x, 0, w, b.height()));
        break;
    }
    // Reapplies the separator's current settings so its frame follows the new bounds; an unset
    // color becomes clear.
    if (separator_) applySeparator(!separator_->isHidden(), separator_->backgroundColor().value_or(Color::clearColor()),
                                   separatorInset_);
    // The selection background tracks the bounds.
    if (selectedBackground_) selectedBackground_->setFrame(b);
}

TableViewCell::~TableViewCell() = default;

// Clears the pressed flag and cancels any pending delayed highlight.
void TableViewCell::stopPress() {
    pressed_ = false;
    pressDelay_.stop();
}

// Any earlier press is cancelled first. Nothing is armed without a table, when selection is off,
// when the cell has no index path, or when the table declines to highlight that row.
void TableViewCell::touchesBegan(const TouchList&, const Event&) {
    stopPress();
    auto table = tableView();
    if (!table || !table->allowsSelection()) return;
    auto ip = table->indexPathForCell(*this);
    if (!ip || !table->shouldHighlight(*ip)) return;
    pressed_ = true;
    // If it is not cancelled first, the delay highlights the cell through this callback.
    pressDelay_.start(self(), [](View& cell) { static_cast<TableViewCell&>(cell).setHighlighted(true, false); });
}

void TableViewCell::touchesMoved(const TouchList&, const Event&) {}

void TableViewCell::touchesEnded(const TouchList&, const Event&) {
    // Holds a strong reference to the cell for the rest of the call, which runs table selection
    // code.
    auto keep = self();
    // pressed_ is read before stopPress clears it.
    const bool pressed = pressed_;
    stopPress();
    if (!pressed) return;
    // A tap quicker than the delay still shows the highlight as the row is chosen.
    if (!highlighted_) setHighlighted(true, false);
    // The highlight is cleared before the table is told to select the row.
    setHighlighted(false, false);
    if (auto table = tableView())
        if (auto ip = table->indexPathForCell(*this)) table->userSelectRow(*ip);
}

void TableViewCell::touchesCancelled(const TouchList&, const Event&) {
    stopPress();
    // Unhighlights only if the delayed highlight had already fired.
    if (highlighted_) setHighlighted(false, false);
}

} // namespace ui
