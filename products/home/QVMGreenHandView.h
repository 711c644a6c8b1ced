#pragma once

#include <functional>
#include <memory>

#include <nlohmann/json_fwd.hpp>

#include "platform/ui/View.h"
#include "products/home/QVMHomeText.h"

namespace ui {
class Label;
}

// One card of the recommendation row: a tag, the product's name, its rate
// and term. Filled either as the product for new users or as the
// seven-day product; a tap runs the click of the way it was filled.
class QVMGreenHandView : public ui::View {
public:
    static constexpr const char* kInterfaceFile = "QVMGreenHandView";

    // As the row's interface file makes it: the card's own file loaded and pinned inside.
    static std::shared_ptr<QVMGreenHandView> initWithCoder(const ui::Rect& frame);
    explicit QVMGreenHandView(const ui::Rect& frame = {}) : ui::View(frame) {}

    // Outlets (filled by the card's file).
    std::shared_ptr<ui::Label> greenHandLabel, titleLabel, profitLabel, dayLabel;

    std::function<void()> smvClick;
    std::function<void()> newqueryClick;

    // The one-decimal rule and the card's rate style.
    static std::string formatFloat(float value) { return home::formatFloat(value); }
    static gfx::AttributedString changePercentStyle(const std::string& text) { return home::changePercentStyle(text); }

    void loadNib();
    void awakeFromNib() override;
    // The title spans the card beside the tag; a card too narrow for it
    // there gives the title the top row and moves the tag to the bottom.
    void layoutSubviews() override;

    // "contractname", "period", "interestStr" + "interestaddStr" (the total rate).
    void configWithNewQuery(const std::shared_ptr<const nlohmann::json>& query);
    // "assetname", "period", "interest".
    void configWithSMVInfo(const std::shared_ptr<const nlohmann::json>& smv);
    void newqueryViewClick();
    void smvViewClick();

private:
    enum class Filled { None, NewQuery, SMV };
    Filled filled_ = Filled::None;
    bool tapAdded_ = false;
};
