#pragma once

#include <memory>

#include "platform/ui/View.h"

namespace ui {
class Button;
class TextField;
} // namespace ui

class QVMSearchViewTextFieldDelegate {
public:
    virtual ~QVMSearchViewTextFieldDelegate() = default;
    virtual void cancelButtonClick() = 0;
};

// The search bar of fund search, placed in the navigation bar: a rounded box
// around the field and a cancel button.
class QVMSearchView : public ui::View {
public:
    static constexpr const char* kInterfaceFile = "QVMSearchView";
    static constexpr const char* kCancelTitle = "取消";

    std::shared_ptr<ui::TextField> searchField;
    ui::ViewPtr searchView;
    std::shared_ptr<ui::Button> cancelButton;
    std::weak_ptr<QVMSearchViewTextFieldDelegate> searchDelegate;

    void build();
    void awakeFromNib() override;
    void layoutSubviews() override;
    void cancelClick();
};
