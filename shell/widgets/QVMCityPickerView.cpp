/*
 * A two-column province and city picker on a dimmed full-screen overlay. It flattens the entries
 * into a province list and a key-to-list dictionary. Picking a province reloads the city column
 * from that dictionary. Layout places the panel above or below the bottom edge according to the
 * shown flag, which showInView animates. OK passes the picked province and the city value in the
 * same row to the block, then hides the panel.
 */
#include "shell/widgets/QVMCityPickerView.h"

#include "Tool/Category/UIColor/UIColor+ColorExtension.h"
#include "platform/foundation/Log.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"

namespace {
constexpr const char* kValueSuffix = "value";
constexpr double kButtonWidth = 50;
constexpr double kButtonHeight = 26;
constexpr double kButtonMargin = 15;

// The entry's province name: the key whose name + "value" is the other key.
std::string provinceName(const QVMCityPickerView::Province& entry) {
    // For {"Hubei": …, "Hubeivalue": …}, "Hubei" is returned because its "value" twin exists.
    for (const auto& [key, cities] : entry)
        if (entry.count(key + kValueSuffix)) return key;
    if (entry.empty()) return "";
    // With no pair, the first key in map order is used, minus a trailing "value": "Xvalue" alone
    // gives "X".
    std::string key = entry.begin()->first;
    size_t n = std::string(kValueSuffix).size();
    if (key.size() >= n && key.compare(key.size() - n, n, kValueSuffix) == 0) key.resize(key.size() - n);
    return key;
}

template <class T>
const T* at(const std::vector<T>& list, int index) {
    // Negative or past-the-end rows, such as the −1 an empty column reports, give null.
    return index >= 0 && size_t(index) < list.size() ? &list[size_t(index)] : nullptr;
}

std::optional<std::string> textAt(const std::vector<std::string>& list, int index) {
    const std::string* s = at(list, index);
    return s ? std::optional<std::string>(*s) : std::nullopt;
}
} // namespace

std::shared_ptr<QVMCityPickerView> QVMCityPickerView::initWithNumOfList(int, ProvinceList arr, PickerBlock block) {
    auto view = std::make_shared<QVMCityPickerView>();
    // Data and block are stored before build, because building reads arr_ to fill the wheel.
    view->didPicker_ = std::move(block);
    view->arr_ = std::move(arr);
    view->build();
    return view;
}

QVMCityPickerView::QVMCityPickerView() : ui::View(gfx::Screen::main()->bounds()) {}

void QVMCityPickerView::build() {
    dimmingView_ = ui::View::create(bounds());
    dimmingView_->setBackgroundColor(ui::Color::blackColor().withAlpha(0.5));
    // The tap and button actions capture a weak pointer, so they never keep the picker alive.
    std::weak_ptr<QVMCityPickerView> weak = std::static_pointer_cast<QVMCityPickerView>(self());
    dimmingView_->addGestureRecognizer(ui::TapGestureRecognizer::create([weak](ui::GestureRecognizer&) {
        if (auto picker = weak.lock()) picker->hidePickerView();
    }));
    addSubview(dimmingView_);

    pickerView_ = ui::PickerView::create();
    pickerView_->setShowsSelectionIndicator(false);
    initPicker();
    addSubview(pickerView_);

    choiceView_ = ui::View::create();
    choiceView_->setBackgroundColor(ui::Color::whiteColor());
    cancelBtn_ = ui::Button::create();
    cancelBtn_->setTitle("取消", ui::ControlStateNormal);
    cancelBtn_->setTitleColor(ui::Color::blackColor(), ui::ControlStateNormal);
    cancelBtn_->titleLabel()->setFont(gfx::Font::systemFont(10));
    cancelBtn_->layer()->setBorderWidth(1);
    cancelBtn_->layer()->setBorderColor(ext::colorWithHEX(0x939597));
    cancelBtn_->layer()->setCornerRadius(3);
    cancelBtn_->addTarget(self(), "hidePickerView", ui::ControlEventTouchUpInside, [weak] {
        if (auto picker = weak.lock()) picker->hidePickerView();
    });
    okBtn_ = ui::Button::create();
    okBtn_->setTitle("确定", ui::ControlStateNormal);
    okBtn_->setTitleColor(ui::Color::whiteColor(), ui::ControlStateNormal);
    okBtn_->titleLabel()->setFont(gfx::Font::systemFont(10));
    okBtn_->setBackgroundColor(ui::Color::redColor());
    okBtn_->layer()->setCornerRadius(3);
    okBtn_->addTarget(self(), "okBtnClick", ui::ControlEventTouchUpInside, [weak] {
        if (auto picker = weak.lock()) picker->okBtnClick();
    });
    choiceView_->addSubview(cancelBtn_);
    choiceView_->addSubview(okBtn_);
    addSubview(choiceView_);
    // shown_ is still false here, so this first layout parks the panel below the bottom edge.
    layoutIfNeeded();
}

void QVMCityPickerView::initPicker() {
    for (const auto& entry : arr_) {
        provinceArray_.push_back(provinceName(entry));
        // All entries merge into one dictionary, so a key repeated in a later entry replaces the
        // earlier list.
        for (const auto& [key, list] : entry) dict_[key] = list;
    }
    // The wheel starts on the first province.
    selectProvince(0);
    // The city lists are filled before the picker gets its data source, so column 1 has rows at
    // its first load.
    auto me = std::static_pointer_cast<QVMCityPickerView>(self());
    pickerView_->setDataSource(me);
    pickerView_->setDelegate(me);
    pickerView_->setBackgroundColor(ext::colorWithHEX(0xF2F2F2));
}

void QVMCityPickerView::selectProvince(int row) {
    const std::string* name = at(provinceArray_, row);
    // An unknown row or a missing key leaves both city lists empty.
    cityArray_ = name && dict_.count(*name) ? dict_[*name] : std::vector<std::string>();
    cityValueArray_ =
        name && dict_.count(*name + kValueSuffix) ? dict_[*name + kValueSuffix] : std::vector<std::string>();
}

int QVMCityPickerView::numberOfRowsInComponent(ui::PickerView&, int component) {
    return int(component == 0 ? provinceArray_.size() : cityArray_.size());
}

std::optional<std::string> QVMCityPickerView::titleForRow(ui::PickerView&, int row, int component) {
    return textAt(component == 0 ? provinceArray_ : cityArray_, row);
}

void QVMCityPickerView::didSelectRow(ui::PickerView&, int row, int component) {
    if (component == 0) {
        selectProvince(row);
        // Keeps the city row where the new province has it, else its last city.
        pickerView_->reloadComponent(1);
    }
    // Picking a city only logs the selection.
    logSelection();
}

void QVMCityPickerView::logSelection() const {
    auto province = textAt(provinceArray_, pickerView_->selectedRowInComponent(0));
    auto city = textAt(cityArray_, pickerView_->selectedRowInComponent(1));
    // Missing names print as "(null)".
    fnd::logf("province=%s,city=%s", province.value_or("(null)").c_str(), city.value_or("(null)").c_str());
}

void QVMCityPickerView::layoutSubviews() {
    ui::Rect b = bounds();
    dimmingView_->setFrame(b);
    // For a height of 800 the wheel is 320 high: top 800 when hidden, 480 when shown, with the
    // 40-high bar at 440 and its buttons at y 7.
    double wheelHeight = b.height() * kWheelShare;
    double wheelTop = shown_ ? b.height() - wheelHeight : b.height();
    pickerView_->setFrame(ui::Rect(0, wheelTop, b.width(), wheelHeight));
    choiceView_->setFrame(ui::Rect(0, wheelTop - kBarHeight, b.width(), kBarHeight));
    double y = (kBarHeight - kButtonHeight) / 2;
    cancelBtn_->setFrame(ui::Rect(kButtonMargin, y, kButtonWidth, kButtonHeight));
    okBtn_->setFrame(ui::Rect(b.width() - kButtonMargin - kButtonWidth, y, kButtonWidth, kButtonHeight));
}

void QVMCityPickerView::showInView(const ui::ViewPtr& host) {
    if (!host) return;
    // Laying out hidden first gives the animation a starting point below the screen; alpha is
    // reset because hiding left it at 0.
    shown_ = false;
    setAlpha(1);
    setFrame(ui::Rect(0, 0, host->bounds().width(), host->bounds().height()));
    host->addSubview(self());
    setNeedsLayout();
    layoutIfNeeded();
    ui::View::animateWithDuration(kSlideDuration, [this] {
        shown_ = true;
        setNeedsLayout();
        layoutIfNeeded();
    });
}

void QVMCityPickerView::hidePickerView() {
    if (!superview()) return;
    std::weak_ptr<ui::View> weak = self();
    ui::View::animateWithDuration(
        kSlideDuration, [this] { setAlpha(0); },
        [weak](bool) {
            // The view is removed only after the fade completes, and only if it still exists then.
            if (auto view = weak.lock()) view->removeFromSuperview();
        });
}

void QVMCityPickerView::okBtnClick() {
    if (!didPicker_) return;
    // Empty columns have no selected row: nothing is read, nothing is passed.
    auto province = textAt(provinceArray_, pickerView_->selectedRowInComponent(0));
    // The city row indexes the value list, which is kept in the same order as the names.
    auto value = textAt(cityValueArray_, pickerView_->selectedRowInComponent(1));
    // The block is copied, so it stays alive while it runs even if the picker is released.
    auto block = didPicker_;
    block(province, value);
    hidePickerView();
}
