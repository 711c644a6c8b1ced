#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/Image.h"
#include "shell/base/QVMBaseCell.h"

class QVMAssetModel;
class QVMMineCellButton;

// What the mine page's two grids share: a row of product buttons that the
// page targets and tells apart by title, their holdings from the asset
// summary and their look for the login state.
class QVMMineButtonsCell : public QVMBaseCell {
    QVM_CELL_CLASS(QVMMineButtonsCell, QVMBaseCell)

public:
    using Buttons = std::vector<std::shared_ptr<QVMMineCellButton>>;

    const Buttons& buttons() const { return buttons_; }
    // The button at the index; nullptr when there is none.
    std::shared_ptr<QVMMineCellButton> buttonWithIndex(long index) const;
    // Writes the buttons' holdings from the summary (nullptr: none loaded).
    virtual void setModel(const std::shared_ptr<QVMAssetModel>& model) = 0;
    // Every button laid out for the current login state.
    void updatePageSubviews();

protected:
    // A white button with the icon and title, added to the row.
    void addButton(const ui::Rect& frame, const std::string& title, gfx::ImagePtr icon);
    // A 0xF2F2F2 line or band on the content view.
    ui::ViewPtr addSeparator(const ui::Rect& frame);

private:
    Buttons buttons_;
};
