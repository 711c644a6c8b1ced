/*
 * The notice row builds a tag label and a vertical banner in code, then serves as the banner's
 * data source and delegate. Filling the row copies the titled notices into adsArray and records
 * each one's index in the notice list in positions_, keeping the two in step. The banner asks for
 * a count and a label per index, and a selection maps the ticker index back to the notice
 * position. awakeFromNib needs verticalBanner, which only loadInterface creates.
 */
#include "products/home/QVMHomeNoticeCell.h"

#include "Tool/Category/UIColor/UIColor+ColorExtension.h"
#include "core/store/QVMNoticeModel.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/InterfaceFile.h"
#include "platform/ui/Label.h"
#include "products/home/QVMHomeModel.h"
#include "shell/widgets/QVMCellInterface.h"

QVM_REGISTER_CELL_FILE(QVMHomeNoticeCell);

namespace {
constexpr double kTagLeft = 15;
constexpr double kTagWidth = 36;
constexpr double kTagHeight = 18;
constexpr uint32_t kAccent = 0xFC6368;
} // namespace

void QVMHomeNoticeCell::loadInterface() {
    const double width = gfx::Screen::main()->size().width;
    contentView()->setBackgroundColor(ui::Color::whiteColor());
    // The tag before the ticker.
    auto tag = ui::Label::create(ui::Rect(kTagLeft, (kCellHeight - kTagHeight) / 2, kTagWidth, kTagHeight));
    tag->setText("公告");
    tag->setFont(gfx::Font::systemFont(12));
    tag->setTextColor(ext::colorWithHEX(kAccent));
    tag->setTextAlignment(ui::TextAlignment::Center);
    tag->layer()->setBorderColor(ext::colorWithHEX(kAccent));
    tag->layer()->setBorderWidth(1);
    tag->layer()->setCornerRadius(3);
    contentView()->addSubview(tag);
    // The banner starts 15 + 36 + 10 = 61 pt in and stops 15 pt from the right, so it is 299 pt
    // wide on a 375 pt screen.
    const double left = kTagLeft + kTagWidth + 10;
    verticalBanner = ui::InterfaceFile::loadView<QVMVerticalBanner>(QVMVerticalBanner::kInterfaceFile);
    verticalBanner->setFrame(ui::Rect(left, 0, width - left - 15, kCellHeight));
    contentView()->addSubview(verticalBanner);
}

void QVMHomeNoticeCell::awakeFromNib() {
    KKTableViewBaseCell::awakeFromNib();
    auto me = std::static_pointer_cast<QVMHomeNoticeCell>(self());
    // Weak references mean the banner holds no owning reference to the cell that owns it.
    verticalBanner->setDelegate(std::weak_ptr<QVMVerticalBannerDelegate>(me));
    verticalBanner->setDatasource(std::weak_ptr<QVMVerticalBannerDataSource>(me));
}

void QVMHomeNoticeCell::updateCellWithSource(const std::shared_ptr<BaseModel>& model) {
    auto home = std::dynamic_pointer_cast<QVMHomeModel>(model);
    // A model that is null or not a QVMHomeModel clears the ticker.
    configWithModel(home ? home->adsArray : std::vector<std::shared_ptr<QVMNoticeModel>>{});
}

void QVMHomeNoticeCell::configWithModel(const std::vector<std::shared_ptr<QVMNoticeModel>>& notices) {
    adsArray.clear();
    positions_.clear();
    for (size_t i = 0; i < notices.size(); ++i) {
        // Skipped notices keep their index: for notices [A, untitled, C], adsArray becomes [A, C]
        // and positions_ becomes [0, 2].
        if (!notices[i] || notices[i]->adsTitle.empty()) continue;
        adsArray.push_back(notices[i]->adsTitle);
        positions_.push_back(static_cast<long>(i));
    }
    verticalBanner->reloadData();
}

long QVMHomeNoticeCell::numberOfItemsInBanner(QVMVerticalBanner&) {
    return static_cast<long>(adsArray.size());
}

ui::ViewPtr QVMHomeNoticeCell::viewForItemAtIndex(QVMVerticalBanner&, long index) {
    auto label = ui::Label::create();
    label->setFont(gfx::Font::systemFont(kTitleSize));
    label->setTextColor(ext::colorWithHEX(kTitleColor));
    // An index out of range gets a label with no text rather than an out-of-bounds read.
    if (index >= 0 && static_cast<size_t>(index) < adsArray.size())
        label->setText(adsArray[static_cast<size_t>(index)]);
    return label;
}

void QVMHomeNoticeCell::didSelectIndex(QVMVerticalBanner&, long index) {
    if (index < 0 || static_cast<size_t>(index) >= positions_.size()) return;
    // didSelectBlock receives the ticker index, while callDetail receives the notice position from
    // positions_.
    if (didSelectBlock) didSelectBlock(index);
    callDetail(source, positions_[static_cast<size_t>(index)], std::nullopt);
}
