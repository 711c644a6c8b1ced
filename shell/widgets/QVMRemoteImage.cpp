#include "shell/widgets/QVMRemoteImage.h"

#include <map>

#include "platform/foundation/Registry.h"
#include "platform/graphics/ImageThumbnail.h"
#include "platform/net/HTTPClient.h"
#include "platform/net/ImageLoader.h"
#include "platform/ui/ImageView.h"

namespace {

// Views showing the same bytes from one address share one decoded picture
// while any of them shows it (a carousel repeats its first and last
// pictures). Main thread only.
struct ShownPictures {
    struct Entry {
        std::weak_ptr<gfx::Image> image;
        std::string bytes;
    };
    std::map<std::string, Entry> byAddress;
};

gfx::ImagePtr decodedPicture(const std::string& url, const std::string& data) {
    auto shown = fnd::shared<ShownPictures>();
    if (auto it = shown->byAddress.find(url); it != shown->byAddress.end() && it->second.bytes == data)
        if (auto image = it->second.image.lock()) return image;
    // Bytes the loader found whole are decoded when first drawn: a picture
    // that is never shown costs its bytes, not its bitmap.
    auto image = net::ImageLoader::shared()->markedWhole(url, data) ? gfx::imageDecodedLazily(data)
                                                                    : gfx::Image::decode(data);
    if (!image) return nullptr;
    std::erase_if(shown->byAddress, [](const auto& entry) { return entry.second.image.expired(); });
    shown->byAddress[url] = {image, data};
    return image;
}

} // namespace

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
        url, {}, [weak, url, ticket = loads_.current()](const std::string& data,
                                                        const std::optional<fnd::Error>& error, bool) {
            auto v = weak.lock();
            if (!ticket.isLatest() || !v || error) return;
            if (auto image = decodedPicture(url, data)) v->setImage(image);
        });
}
