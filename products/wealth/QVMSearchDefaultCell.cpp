/*
 * Lays out and styles one row of the fund search list and fills it from a code-search hit.
 * loadInterface builds the label, a thin bottom line and the label's top constraint. awakeFromNib
 * sets the starting colour and font, and the changeTo methods restyle a reused row before the
 * controller writes its text. configWithModel needs key set by the caller first; it then writes
 * "code  name" and colours the key's first match.
 */
#include "products/wealth/QVMSearchDefaultCell.h"

#include "Tool/Category/UIColor/UIColor+ColorExtension.h"
#include "platform/foundation/Text.h"
#include "platform/graphics/AttributedString.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/Label.h"
#include "products/wealth/QVMSearchFundModel.h"
#include "shell/widgets/QVMCellInterface.h"

namespace {
constexpr double kMargin = 15;
constexpr double kLabelHeight = 20;
constexpr double kDefaultTop = 15;
constexpr double kSearchTop = 6;
constexpr double kHeadTop = 40;
} // namespace

QVM_REGISTER_CELL_FILE(QVMSearchDefaultCell);

void QVMSearchDefaultCell::loadInterface() {
    const double width = gfx::Screen::main()->size().width;
    setFrame(ui::Rect(0, 0, width, kCellHeight));
    const auto& content = contentView();
    content->setFrame(bounds());
    searchDefaultLabel = ui::Label::create(ui::Rect(kMargin, kHeadTop, width - 2 * kMargin, kLabelHeight));
    content->addSubview(searchDefaultLabel);
    // The line sits at 72.5, on the bottom edge of a 73-point head row, so it lies below a
    // 44-point row's frame.
    cellbottomLine = ui::View::create(ui::Rect(0, kHeaderHeight - 0.5, width, 0.5));
    cellbottomLine->setBackgroundColor(ext::colorWithHEX(0xF2F2F2));
    content->addSubview(cellbottomLine);
    // Kept so applyRowStyle can move the label: the constant starts at 40 and becomes 15 for hot
    // rows or 6 for search rows.
    textTopConstraint = ui::LayoutConstraint::constraintWithItem(searchDefaultLabel, ui::LayoutAttribute::Top,
                                                                 ui::LayoutRelation::Equal, content,
                                                                 ui::LayoutAttribute::Top, 1, kHeadTop);
    // The label spans the row, so a centred text sits in the middle.
    auto leading = ui::LayoutConstraint::constraintWithItem(searchDefaultLabel, ui::LayoutAttribute::Leading,
                                                            ui::LayoutRelation::Equal, content,
                                                            ui::LayoutAttribute::Leading, 1, kMargin);
    auto trailing = ui::LayoutConstraint::constraintWithItem(searchDefaultLabel, ui::LayoutAttribute::Trailing,
                                                             ui::LayoutRelation::Equal, content,
                                                             ui::LayoutAttribute::Trailing, 1, -kMargin);
    ui::LayoutConstraint::activateConstraints({textTopConstraint, leading, trailing});
}

void QVMSearchDefaultCell::awakeFromNib() {
    QVMBaseCell::awakeFromNib();
    hidenBottomLine();
    cellbottomLine->setHidden(true);
    searchDefaultLabel->setTextColor(ext::colorWithHEX(kLinkColor));
    searchDefaultLabel->setFont(gfx::Font::systemFont(15));
}

void QVMSearchDefaultCell::changeToHeadStyle() {
    searchDefaultLabel->setTextColor(ext::colorWithHEX(kMainText));
    searchDefaultLabel->setFont(gfx::Font::systemFont(16));
    hidenBottomLine();
    cellbottomLine->setHidden(false);
}

void QVMSearchDefaultCell::changeToDefaultStyle() { applyRowStyle(kLinkColor, kDefaultTop); }

void QVMSearchDefaultCell::changeToSearchDefaultStyle() { applyRowStyle(kMainText, kSearchTop); }

// With the 20-point label, top 15 places it from 15 to 35 in a 44-point row, and top 6 from 6 to
// 26.
void QVMSearchDefaultCell::applyRowStyle(uint32_t color, double top) {
    searchDefaultLabel->setTextColor(ext::colorWithHEX(color));
    searchDefaultLabel->setFont(gfx::Font::systemFont(15));
    textTopConstraint->setConstant(top);
    showInBottomLine();
    cellbottomLine->setHidden(true);
}

void QVMSearchDefaultCell::configWithModel(const std::shared_ptr<BaseModel>& item) {
    // Alignment is reset before the type check, so an item that is not a search hit still leaves a
    // left-aligned label.
    searchDefaultLabel->setTextAlignment(gfx::TextAlignment::Left);
    auto hit = std::dynamic_pointer_cast<QVMSearchFundModel>(item);
    if (!hit) return;
    const std::string text = hit->code + "  " + hit->name;
    // Without a key the label is not written at all; the controller clears it beforehand and sets
    // key for every search row.
    if (!key) return;
    searchDefaultLabel->setText(text);
    // An empty key marks nothing; otherwise only the first match is coloured, and find gives its
    // position as a byte offset.
    const size_t at = key->empty() ? std::string::npos : text.find(*key);
    gfx::AttributedString marked(text);
    if (at != std::string::npos) {
        // Ranges count UTF-16 units, as the label does.
        const size_t from = fnd::text::utf16Index(text, at);
        // Example in UTF-8: code "000001", name "华夏成长" and key "华夏" give byte offset 8 and a
        // 6-byte key, so bytes 8 to 14 become units 8 to 10 and the range is {8, 2}.
        const size_t to = fnd::text::utf16Index(text, at + key->size());
        marked.addColor({from, to - from}, ext::colorWithHEX(kKeyColor));
    }
    searchDefaultLabel->setAttributedText(marked);
}
