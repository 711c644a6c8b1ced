#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/PickerView.h"
#include "platform/ui/View.h"

namespace ui {
class Button;
}

// A province and a city in two linked wheel columns, on a panel that slides
// up from the bottom of a screen over a dimmed background. Made for one pick:
// once hidden it is gone, and the owner makes a new one for the next.
class QVMCityPickerView : public ui::View, public ui::PickerViewDataSource, public ui::PickerViewDelegate {
public:
    // One entry per province: its name → the city names, and the name
    // followed by "value" → the city values in the same order.
    using Province = std::map<std::string, std::vector<std::string>>;
    using ProvinceList = std::vector<Province>;
    // The picked province name and city value; either is none when the
    // columns had nothing to pick.
    using PickerBlock = std::function<void(const std::optional<std::string>& province,
                                           const std::optional<std::string>& value)>;

    static constexpr double kBarHeight = 40;
    static constexpr double kWheelShare = 0.4;
    static constexpr double kSlideDuration = 0.3;

    // The column count is ignored: the wheel always has two.
    static std::shared_ptr<QVMCityPickerView> initWithNumOfList(int columns, ProvinceList arr, PickerBlock block);
    QVMCityPickerView();

    const ProvinceList& arr() const { return arr_; }
    const std::vector<std::string>& provinceArray() const { return provinceArray_; }
    const std::vector<std::string>& cityArray() const { return cityArray_; }
    const std::vector<std::string>& cityValueArray() const { return cityValueArray_; }
    const std::shared_ptr<ui::PickerView>& pickerView() const { return pickerView_; }
    const ui::ViewPtr& choiceView() const { return choiceView_; }
    const ui::ViewPtr& dimmingView() const { return dimmingView_; }
    const std::shared_ptr<ui::Button>& cancelBtn() const { return cancelBtn_; }
    const std::shared_ptr<ui::Button>& okBtn() const { return okBtn_; }

    // Covers the host view and slides the panel up over 0.3 s.
    void showInView(const ui::ViewPtr& host);
    // Fades out over 0.3 s, then leaves the host; nothing when not shown.
    void hidePickerView();
    void okBtnClick();

    // Wheel data.
    int numberOfComponents(ui::PickerView&) override { return 2; }
    int numberOfRowsInComponent(ui::PickerView&, int component) override;
    std::optional<std::string> titleForRow(ui::PickerView&, int row, int component) override;
    void didSelectRow(ui::PickerView&, int row, int component) override;

    void layoutSubviews() override;

private:
    void build();
    void initPicker();
    void selectProvince(int row);
    void logSelection() const;

    ProvinceList arr_;
    PickerBlock didPicker_;
    std::vector<std::string> provinceArray_;
    std::map<std::string, std::vector<std::string>> dict_;
    std::vector<std::string> cityArray_, cityValueArray_;
    std::shared_ptr<ui::PickerView> pickerView_;
    ui::ViewPtr choiceView_;
    ui::ViewPtr dimmingView_;
    std::shared_ptr<ui::Button> cancelBtn_, okBtn_;
    bool shown_ = false;
};
