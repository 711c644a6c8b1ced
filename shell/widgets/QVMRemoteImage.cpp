#include "shell/widgets/QVMRemoteImage.h"

#include "platform/net/HTTPClient.h"
#include "platform/net/ImageLoader.h"
#include "platform/ui/ImageView.h"

QVMRemoteImage::~QVMRemoteImage() { cancel(); }

void QVMRemoteImage::cancel() {
    loads_.invalidate();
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
    task_ = net::ImageLoader::shared()->load(
        url, {}, [weak, ticket = loads_.current()](const std::string& data, const std::optional<fnd::Error>& error,
                                                   bool) {
            auto v = weak.lock();
            if (!ticket.isLatest() || !v || error) return;
            if (auto image = gfx::Image::decode(data)) v->setImage(image);
        });
}
