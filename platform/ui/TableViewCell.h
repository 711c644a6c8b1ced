#pragma once

#include <memory>
#include <string>

#include "platform/foundation/ClassInfo.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/PressDelay.h"
#include "platform/ui/View.h"

namespace ui {

class TableView;

enum class TableViewCellStyle { Default, Value1, Value2, Subtitle };
enum class TableViewCellAccessoryType { None, DisclosureIndicator, DetailDisclosureButton, Checkmark, DetailButton };
enum class TableViewCellSelectionStyle { None, Blue, Gray, Default };

// A row of a table: a content view with a text label, a detail label (in
// the styles that have one) and an image view, an accessory, a selection
// style and a bottom separator. Touches highlight it and select its row; as
// in a scroll view on the phone, the highlight waits kHighlightDelay, so a
// touch that turns into a scroll before that never lights the cell.
class TableViewCell : public View {
    FND_ROOT_CLASS_NAMED("UITableViewCell", TableViewCell)

public:
    static constexpr double kHighlightDelay = PressDelay::kDelay;

    static std::shared_ptr<TableViewCell> create() { return std::make_shared<TableViewCell>(); }
    ~TableViewCell() override;
    TableViewCell() : TableViewCell(TableViewCellStyle::Default, "") {}
    TableViewCell(TableViewCellStyle style, const std::string& reuseIdentifier);

    TableViewCellStyle style() const { return style_; }
    const std::string& reuseIdentifier() const { return reuseIdentifier_; }
    void setReuseIdentifier(const std::string& id) { reuseIdentifier_ = id; }

    // Made on first read (views cannot be attached inside constructors).
    const ViewPtr& contentView();
    std::shared_ptr<Label> textLabel();
    // Null in the default style, which has none.
    std::shared_ptr<Label> detailTextLabel();
    std::shared_ptr<ImageView> imageView();
    // Without making them.
    bool hasTextLabel() const { return static_cast<bool>(textLabel_); }
    bool hasDetailTextLabel() const { return static_cast<bool>(detailLabel_); }

    TableViewCellAccessoryType accessoryType() const { return accessory_; }
    void setAccessoryType(TableViewCellAccessoryType t) { accessory_ = t; setNeedsLayout(); }
    const ViewPtr& accessoryView() const { return accessoryView_; }
    void setAccessoryView(ViewPtr v);
    TableViewCellSelectionStyle selectionStyle() const { return selectionStyle_; }
    void setSelectionStyle(TableViewCellSelectionStyle s) { selectionStyle_ = s; }
    const ViewPtr& selectedBackgroundView() const { return selectedBackground_; }
    void setSelectedBackgroundView(ViewPtr v) { selectedBackground_ = std::move(v); }

    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool on) { setHighlighted(on, false); }
    virtual void setHighlighted(bool on, bool animated);
    bool isSelected() const { return selected_; }
    void setSelected(bool on) { setSelected(on, false); }
    virtual void setSelected(bool on, bool animated);
    virtual void prepareForReuse() {}

    // The separator the table draws at the bottom.
    const ViewPtr& separatorView() const { return separator_; }
    void applySeparator(bool visible, const Color& color, const EdgeInsets& inset);

    std::shared_ptr<TableView> tableView() const { return table_.lock(); }
    void setTableView(const std::shared_ptr<TableView>& t) { table_ = t; }

    void layoutSubviews() override;
    void touchesBegan(const TouchList& touches, const Event& event) override;
    void touchesMoved(const TouchList& touches, const Event& event) override;
    void touchesEnded(const TouchList& touches, const Event& event) override;
    void touchesCancelled(const TouchList& touches, const Event& event) override;

private:
    void showSelectionLook();
    void stopPress();

    TableViewCellStyle style_;
    std::string reuseIdentifier_;
    ViewPtr contentView_;
    std::shared_ptr<Label> textLabel_, detailLabel_;
    std::shared_ptr<ImageView> imageView_;
    TableViewCellAccessoryType accessory_ = TableViewCellAccessoryType::None;
    ViewPtr accessoryView_;
    ViewPtr accessoryMark_;
    TableViewCellSelectionStyle selectionStyle_ = TableViewCellSelectionStyle::Default;
    ViewPtr selectedBackground_;
    ViewPtr separator_;
    EdgeInsets separatorInset_;
    bool highlighted_ = false;
    bool selected_ = false;
    // A touch is on the cell; the delay lights it once the touch has stayed.
    bool pressed_ = false;
    PressDelay pressDelay_;
    std::weak_ptr<TableView> table_;
};

} // namespace ui
