/*
 * A two-entry row built from parallel title and icon lists. Only the first entry ever receives a
 * holding.
 */
#include "mine/page/QVMMineDiscoverCell.h"

#include "Tool/Category/UIColor/UIColor+ColorExtension.h"
#include "mine/assets/QVMAssetModel.h"
#include "mine/page/QVMMineCellButton.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Screen.h"

FND_REGISTER_CLASS(QVMMineDiscoverCell);

std::vector<std::string> QVMMineDiscoverCell::intelligenceTitles() { return {"父母理财", ""}; }

std::vector<std::string> QVMMineDiscoverCell::intelligenceIcons() { return {"jijinfn", ""}; }

std::shared_ptr<QVMMineDiscoverCell> QVMMineDiscoverCell::create(const std::string& reuseIdentifier) {
    auto cell = std::make_shared<QVMMineDiscoverCell>();
    cell->setReuseIdentifier(reuseIdentifier);
    cell->build();
    return cell;
}

void QVMMineDiscoverCell::build() {
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    // Each column is half the width plus one point. At a width of 375 the entries start at 0 and
    // 188.5, each 188.5 wide and 70 high.
    const double column = gfx::Screen::main()->size().width / 2 + 1;
    const auto titles = intelligenceTitles(), icons = intelligenceIcons();
    // Titles and icons are read at the same index, so the two lists must stay the same length. An
    // empty icon name gives the entry no image.
    for (size_t i = 0; i < titles.size(); ++i)
        addButton(ui::Rect(column * static_cast<double>(i), 0, column, 70), titles[i],
                  icons[i].empty() ? nullptr : gfx::Image::named(icons[i]));
}

void QVMMineDiscoverCell::setModel(const std::shared_ptr<QVMAssetModel>& model) {
    // Nothing happens if the row has no first entry. A null summary leaves that entry's subtitle
    // empty.
    if (auto button = buttonWithIndex(0)) button->setSubTitle(model ? QVMAssetModel::moneyText(model->fmlcTotal) : "");
}

void QVMMineDiscoverCell::setHighlighted(bool on, bool animated) {
    QVMBaseCell::setHighlighted(on, animated);
    // The grey is set again after every highlight change, whether it turns on or off.
    contentView()->setBackgroundColor(ext::colorWithHEX(0xF2F2F2));
}
