/*
 * Fills the banner carousel with the pictures of the model's banners and maps each tapped picture
 * back to its banner's place in the list. It falls back to the bundled pictures when none can be
 * shown. shownBanners_ is rebuilt on every update and is what links carousel positions to banner
 * positions.
 */
#include "products/home/QVMAdScrollViewCell.h"

#include "platform/graphics/Screen.h"
#include "products/home/QVMHomeModel.h"
#include "products/home/QVMWheelModel.h"
#include "shell/advert/HTADScrollView.h"
#include "shell/widgets/QVMCellInterface.h"

QVM_REGISTER_CELL_FILE(QVMAdScrollViewCell);

double QVMAdScrollViewCell::cellHeight() {
    const double width = gfx::Screen::main()->size().width;
    // E.g. a 375-point-wide screen gives 194, a 414-point one about 214.2.
    return width * 194 / 375;
}

void QVMAdScrollViewCell::awakeFromNib() {
    KKTableViewBaseCell::awakeFromNib();
    contentView()->addSubview(adScrollView());
}

const std::shared_ptr<HTADScrollView>& QVMAdScrollViewCell::adScrollView() {
    if (adScrollView_) return adScrollView_;
    const double width = gfx::Screen::main()->size().width;
    adScrollView_ = HTADScrollView::initWithFrame(ui::Rect(0, 0, width, cellHeight()), {}, std::nullopt);
    std::weak_ptr<QVMAdScrollViewCell> weak = std::static_pointer_cast<QVMAdScrollViewCell>(self());
    adScrollView_->setTouchBlock([weak](long index) {
        if (auto cell = weak.lock()) cell->pictureTapped(index);
    });
    return adScrollView_;
}

void QVMAdScrollViewCell::updateCellWithSource(const std::shared_ptr<BaseModel>& model) {
    auto home = std::dynamic_pointer_cast<QVMHomeModel>(model);
    std::vector<std::string> urls;
    shownBanners_.clear();
    if (home) {
        for (size_t i = 0; i < home->wheelArray.size(); ++i) {
            const auto& banner = home->wheelArray[i];
            if (!banner || banner->picUrl.empty()) continue;
            urls.push_back(banner->picUrl);
            // Skipped banners leave gaps: with [A, B without picture, C] the urls are A and C, and
            // shownBanners_ is 0, 2.
            shownBanners_.push_back(static_cast<long>(i));
        }
    }
    if (urls.empty())
        adScrollView()->refreshViewWithLoaclPic({std::begin(kLocalPictures), std::end(kLocalPictures)}, std::nullopt);
    else
        adScrollView()->refreshView(urls, std::nullopt);
}

void QVMAdScrollViewCell::pictureTapped(long index) {
    long position = index;
    if (!shownBanners_.empty()) {
        // Taps past the shown pictures are ignored; in the example above, picture 1 reports banner
        // 2.
        if (index < 0 || static_cast<size_t>(index) >= shownBanners_.size()) return;
        position = shownBanners_[static_cast<size_t>(index)];
    }
    callDetail(source, position, std::nullopt);
}
