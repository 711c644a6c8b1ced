#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/LayoutConstraint.h"

// A product entry of the mine page's grids: icon, title and the holding
// below it. Its own three views stand in for the button's image view and
// title label, which it never uses; the page tells entries apart by title.
class QVMMineCellButton : public ui::Button {
public:
    static constexpr double kIconSide = 50;

    // Laid out as for a logged-in user; grey while touched.
    static std::shared_ptr<QVMMineCellButton> create(const ui::Rect& frame = {});
    explicit QVMMineCellButton(const ui::Rect& frame) : ui::Button(frame) {}

    const gfx::ImagePtr& icon() const { return icon_; }
    const std::string& title() const { return title_; }
    const std::string& subTitle() const { return subTitle_; }
    // Each stores the value and shows it at once.
    void setIcon(gfx::ImagePtr icon);
    void setTitle(const std::string& title);
    void setSubTitle(const std::string& subTitle);

    // Made on first use.
    const std::shared_ptr<ui::ImageView>& imageView();
    const std::shared_ptr<ui::Label>& titleLabel();
    const std::shared_ptr<ui::Label>& subTitleLabel();

    // Logged in: icon and title raised, the holding shown below the title;
    // logged out: icon and title centred, no holding.
    void updateSubviewsFrame(bool logined);

private:
    void build();

    gfx::ImagePtr icon_;
    std::string title_;
    std::string subTitle_;
    std::shared_ptr<ui::ImageView> imageView_;
    std::shared_ptr<ui::Label> titleLabel_;
    std::shared_ptr<ui::Label> subTitleLabel_;
    std::vector<ui::LayoutConstraintPtr> constraints_;
};
