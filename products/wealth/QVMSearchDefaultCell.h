#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/LayoutConstraint.h"
#include "shell/base/QVMBaseCell.h"

class BaseModel;
namespace ui {
class Label;
}

// A row of fund search: the head row "热门搜索", a hot fund, or a code-search
// hit with the typed key marked at its first occurrence.
class QVMSearchDefaultCell : public QVMBaseCell {
    QVM_CELL_CLASS(QVMSearchDefaultCell, QVMBaseCell)

public:
    static constexpr double kCellHeight = 44;
    static constexpr double kHeaderHeight = 73;
    static constexpr uint32_t kKeyColor = 0xEC3F3B;
    static constexpr uint32_t kLinkColor = 0x1889CD;
    static constexpr uint32_t kMainText = 0x37434F;

    static double cellHeight() { return kCellHeight; }
    static double cellHeaderHeight() { return kHeaderHeight; }
    double instanceCellHeight() const override { return kCellHeight; }

    void loadInterface();
    void awakeFromNib() override;

    std::shared_ptr<ui::Label> searchDefaultLabel;
    ui::ViewPtr cellbottomLine;
    ui::LayoutConstraintPtr textTopConstraint;
    std::optional<std::string> key;

    void changeToHeadStyle();
    void changeToDefaultStyle();
    void changeToSearchDefaultStyle();
    // "code  name" of a code-search hit, the key marked; other items leave the label.
    void configWithModel(const std::shared_ptr<BaseModel>& item);

private:
    // An ordinary row: label colour and top distance, the inner bottom line.
    void applyRowStyle(uint32_t color, double top);
};
