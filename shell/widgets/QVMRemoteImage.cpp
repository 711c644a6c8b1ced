#include "shell/widgets/QVMRemoteImage.h"

#include "platform/net/HTTPClient.h"
#include "platform/net/ImageLoader.h"
#include "platform/ui/ImageView.h"

QVMRemoteImage::~QVMRemoteImage() { cancel(); }

void QVMRemoteImage::cancel() {
    ++*serial_;
    if (task_) task_->cancel();
    task_.reset();
}

void QVMRemoteImage::show(const std::shared_ptr<ui::ImageView>& view, gfx::ImagePtr picture) {
    cancel();
    if (view) view->setImage(std::move(picture));
}

void QVMRemoteImage::load(const std::shared_ptr<ui::ImageView>& view, const std::string& url,
                          gfx::ImagePtr placeholder) {
    show(view, std::move(placeholder));
    if (!view || url.empty()) return;
    std::weak_ptr<ui::ImageView> weak = view;
    std::weak_ptr<unsigned> serial = serial_;
    const unsigned mine = *serial_;
    task_ = net::ImageLoader::shared()->load(
        url, {}, [weak, serial, mine](const std::string& data, const std::optional<fnd::Error>& error, bool) {
            auto current = serial.lock();
            auto v = weak.lock();
            if (!current || *current != mine || !v || error) return;
            if (auto image = gfx::Image::decode(data)) v->setImage(image);
        });
}
