#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/View.h"
#include "products/home/QVMHomeText.h"

class QVMFundModel;
namespace ui {
class Label;
}

// A fund tile of the four-fund row (a row no screen shows): name, return
// since January, caption. A tap runs touchAction.
class HomeFundPartView : public ui::View {
public:
    static constexpr const char* kInterfaceFile = "HomeFundPartView";

    // As a row's interface file makes it: the tile's own file loaded and pinned inside.
    static std::shared_ptr<HomeFundPartView> initWithCoder(const ui::Rect& frame);
    explicit HomeFundPartView(const ui::Rect& frame = {}) : ui::View(frame) {}

    // Outlets (filled by the tile's file).
    std::shared_ptr<ui::Label> topLabel, midLabel, bottomLabel;
    std::function<void()> touchAction;

    void loadNib();
    void awakeFromNib() override;
    // The midLabel turns green when the one-year return is below 0, else keeps its file colour.
    void configWithModel(const std::shared_ptr<QVMFundModel>& fund);
    void tapClick();

    static gfx::AttributedString changePercentStyle(const std::string& text) { return home::changePercentStyle(text); }

private:
    bool tapAdded_ = false;
};
