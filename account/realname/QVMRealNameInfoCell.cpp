/*
 * Shows a round head picture on the read-only real-name page. loadInterface centres a 60-point
 * image view showing the placeholder, and awakeFromNib rounds it. An update loads the overview's
 * picture URL through the shared image loader and sets the decoded image when it arrives. The
 * running task is kept so that a newer update or the cell's destruction can cancel it.
 */
#include "account/realname/QVMRealNameInfoCell.h"

#include "account/realname/QVMRealNameAuthenticatedViewController.h"
#include "account/realname/QVMRealNameNormalModel.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Screen.h"
#include "platform/net/HTTPClient.h"
#include "platform/net/ImageLoader.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Layer.h"
#include "shell/widgets/QVMCellInterface.h"

QVM_REGISTER_CELL_FILE(QVMRealNameInfoCell);

namespace {
constexpr double kPictureSide = 60;
constexpr const char* kNoPicture = "#";
} // namespace

QVMRealNameInfoCell::~QVMRealNameInfoCell() {
    // Cancelling here stops a load that would otherwise finish after the cell is gone.
    if (task_) task_->cancel();
}

void QVMRealNameInfoCell::loadInterface() {
    const double width = gfx::Screen::main()->size().width;
    realNameImageView_ = ui::ImageView::create(
        ui::Rect((width - kPictureSide) / 2, (kCellHeight - kPictureSide) / 2, kPictureSide, kPictureSide));
    realNameImageView_->setImage(gfx::Image::named(kPlaceholderImage));
    contentView()->addSubview(realNameImageView_);
}

void QVMRealNameInfoCell::awakeFromNib() {
    KKTableViewBaseCell::awakeFromNib();
    // A radius of half the 60-point side, together with clipping, makes the picture a circle.
    realNameImageView_->layer()->setCornerRadius(30);
    realNameImageView_->setClipsToBounds(true);
}

void QVMRealNameInfoCell::updateCellWithSource(const std::shared_ptr<BaseModel>& model) {
    if (target != &QVMRealNameAuthenticatedViewController::classInfo()) return;
    auto row = std::dynamic_pointer_cast<QVMRealNameNormalModel>(model);
    const auto& info = row ? row->userInfoModel : nullptr;
    // With no model, no URL or the "#" marker, the view keeps whatever image it already shows.
    if (!info || !info->headPic || *info->headPic == kNoPicture) return;
    // Resetting to the placeholder first keeps a reused cell from showing the previous picture
    // while the new one loads.
    realNameImageView_->setImage(gfx::Image::named(kPlaceholderImage));
    if (task_) task_->cancel();
    // The callback holds the view weakly, so a late reply after the view is gone does nothing. An
    // error or undecodable data leaves the placeholder.
    std::weak_ptr<ui::ImageView> weak = realNameImageView_;
    task_ = net::ImageLoader::shared()->load(
        *info->headPic, {}, [weak](const std::string& data, const std::optional<fnd::Error>& error, bool) {
            auto view = weak.lock();
            if (!view || error) return;
            if (auto image = gfx::Image::decode(data)) view->setImage(image);
        });
}
