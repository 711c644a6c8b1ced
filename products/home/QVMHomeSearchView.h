#pragma once

#include <functional>
#include <memory>

#include "platform/ui/TextField.h"
#include "platform/ui/View.h"

namespace ui {
class Button;
}

// The bar over the home table: a search field that only opens fund search,
// a scan button and a message button (the unread badge is drawn on
// messageBtn; messageTopBtn, laid over it, takes the taps). Three looks
// follow the table's scroll offset: white, translucent and solid.
class QVMHomeSearchView : public ui::View, public ui::TextFieldDelegate {
public:
    static constexpr const char* kInterfaceFile = "QVMHomeSearchView";
    static constexpr double kHeight = 64;
    static constexpr const char* kPlaceholder = "搜索基金名称/代码";
    // The translucent look's background never passes this alpha.
    static constexpr double kMaxTranslucentAlpha = 0.7;

    QVMHomeSearchView() = default;

    // Outlets.
    std::shared_ptr<ui::Button> scanBtn;
    std::shared_ptr<ui::Button> messageBtn;
    std::shared_ptr<ui::TextField> searchField;
    std::shared_ptr<ui::Button> messageTopBtn;

    std::function<void()> touchFieldBlock;
    std::function<void()> messageClickBlock;
    std::function<void()> scanClickBlock;

    // The interface file's views.
    void build();
    void awakeFromNib() override;
    void layoutSubviews() override;

    void changeWhiteStyle();
    // Ratio 0 to 1: the background's alpha follows it up to 0.7.
    void changingWhiteStyle(double ratio);
    void changeBlackStyle();
    void scanButtonClick();
    void messageButtonClick();
    void textFieldDidBeginEditing(ui::TextField& field) override;

private:
    void applyLook(const char* searchIcon, const ui::Color& fieldColor, const ui::Color& placeholderColor,
                   const char* scanImage, const char* messageImage);
};
