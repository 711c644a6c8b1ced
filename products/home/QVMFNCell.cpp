/*
 * Lays out four equal-width slots of icon, title and description in code, gives each icon a tap
 * that reports its one-based slot, and overwrites slots from the home model's function entries.
 * The slots() table supplies each slot's default look, its own kind and its placeholder. images(),
 * titles() and descs() read the outlets that loadInterface fills, in the same slot order, so
 * awakeFromNib and updateCellWithSource need loadInterface to have run first.
 */
#include "products/home/QVMFNCell.h"

#include "Tool/Category/UIColor/UIColor+ColorExtension.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "products/home/QVMFNDetailModel.h"
#include "products/home/QVMHomeModel.h"
#include "shell/widgets/QVMCellInterface.h"

QVM_REGISTER_CELL_FILE(QVMFNCell);

namespace {
constexpr double kIconSize = 40;
constexpr double kIconTop = 10;
constexpr uint32_t kTitleColor = 0x37434F;
constexpr uint32_t kDescColor = 0xA5A5A5;
} // namespace

const std::array<QVMFNCell::Slot, QVMFNCell::kSlots>& QVMFNCell::slots() {
    // Slot 4 has no kind and no placeholder, so only an "h5" entry can change it.
    static const std::array<Slot, kSlots> all = {{
        {"tpk", "henglanjifn", "恒岚计", "稳健收益", "henglanjifn"},
        {"jijin", "jijinfn", "基金", "精选好基", "jijinfn"},
        {"zn", "zhinengfn", "智能投顾", "省心配置", "zhinengfn"},
        {nullptr, nullptr, "投资课堂", "理财入门", "kestufn"},
    }};
    return all;
}

QVMFNCell::~QVMFNCell() = default;

void QVMFNCell::loadInterface() {
    // E.g. a 375-point screen gives slots of 93.75 points, each icon 26.875 points in from its
    // slot's left edge. The title sits at y 55 and the description at y 73, ending at 87, inside
    // the 93-point row.
    const double width = gfx::Screen::main()->size().width / kSlots;
    contentView()->setBackgroundColor(ui::Color::whiteColor());
    // Outlet pointers are listed in slot order so the new views land in the members that images(),
    // titles() and descs() return at the same index.
    std::array<std::shared_ptr<ui::ImageView>*, kSlots> iconOutlets = {&tpk, &jijin, &fjq, &kestu};
    std::array<std::shared_ptr<ui::Label>*, kSlots> titleOutlets = {&oneLabel, &twoLabel, &threeLabel, &fourLabel};
    std::array<std::shared_ptr<ui::Label>*, kSlots> descOutlets = {&oneDescLabel, &twoDescLabel, &threeDescLabel,
                                                                   &fourDescLabel};
    for (size_t k = 0; k < kSlots; ++k) {
        const double x = width * static_cast<double>(k);
        auto icon = ui::ImageView::create(ui::Rect(x + (width - kIconSize) / 2, kIconTop, kIconSize, kIconSize));
        icon->setImage(gfx::Image::named(slots()[k].icon));
        contentView()->addSubview(icon);
        auto title = ui::Label::create(ui::Rect(x, kIconTop + kIconSize + 5, width, 17));
        title->setFont(gfx::Font::systemFont(14));
        title->setTextColor(ext::colorWithHEX(kTitleColor));
        title->setTextAlignment(ui::TextAlignment::Center);
        title->setText(slots()[k].title);
        contentView()->addSubview(title);
        auto desc = ui::Label::create(ui::Rect(x, kIconTop + kIconSize + 23, width, 14));
        desc->setFont(gfx::Font::systemFont(11));
        desc->setTextColor(ext::colorWithHEX(kDescColor));
        desc->setTextAlignment(ui::TextAlignment::Center);
        desc->setText(slots()[k].desc);
        contentView()->addSubview(desc);
        *iconOutlets[k] = icon;
        *titleOutlets[k] = title;
        *descOutlets[k] = desc;
    }
}

void QVMFNCell::awakeFromNib() {
    KKTableViewBaseCell::awakeFromNib();
    setHighlightEnabled(false);
    std::weak_ptr<QVMFNCell> weak = std::static_pointer_cast<QVMFNCell>(self());
    // Member pointers let one loop give each icon its own handler; the weak capture means a tap
    // after the cell is gone has no effect.
    const std::array<void (QVMFNCell::*)(), kSlots> actions = {&QVMFNCell::tpkButtonClick, &QVMFNCell::jijinButtonClick,
                                                               &QVMFNCell::fjqButtonClick,
                                                               &QVMFNCell::kestuButtonClick};
    const auto icons = images();
    for (size_t k = 0; k < kSlots; ++k) {
        icons[k]->setUserInteractionEnabled(true);
        icons[k]->addGestureRecognizer(
            ui::TapGestureRecognizer::create([weak, action = actions[k]](ui::GestureRecognizer&) {
                if (auto cell = weak.lock()) (cell.get()->*action)();
            }));
    }
}

void QVMFNCell::updateCellWithSource(const std::shared_ptr<BaseModel>& model) {
    auto home = std::dynamic_pointer_cast<QVMHomeModel>(model);
    // A list shorter than four changes nothing; entries past the fourth are never read.
    if (!home || home->fnDetailArray.size() < kSlots) return;
    const auto titleLabels = titles();
    const auto descLabels = descs();
    for (size_t k = 0; k < kSlots; ++k) {
        const auto& entry = home->fnDetailArray[k];
        if (!entry) continue;
        const Slot& slot = slots()[k];
        const bool own = slot.kind && entry->type == slot.kind;
        // E.g. a "zn" entry at index 1 (the "jijin" slot) is skipped and the slot keeps its look;
        // an "h5" entry fits any slot but loads with no placeholder.
        if (!own && entry->type != "h5") continue;
        loadIcon(k, entry->iconUrl, own ? slot.placeholder : nullptr);
        titleLabels[k]->setText(entry->iconName);
        descLabels[k]->setText(entry->desc);
    }
}

void QVMFNCell::loadIcon(size_t slot, const std::string& url, const char* placeholder) {
    icons_[slot].load(images()[slot], url, placeholder ? gfx::Image::named(placeholder) : nullptr);
}

void QVMFNCell::tpkClick() {
    // Slots report 1 to 4, one more than their index in slots().
    callDetail(source, 1L, std::nullopt);
}
void QVMFNCell::jijinClick() {
    callDetail(source, 2L, std::nullopt);
}
void QVMFNCell::fjqClick() {
    callDetail(source, 3L, std::nullopt);
}
void QVMFNCell::kestuClick() {
    callDetail(source, 4L, std::nullopt);
}
