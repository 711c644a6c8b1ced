#pragma once

#include <memory>
#include <string>

#include "core/network/QVMLatestRequest.h"
#include "platform/graphics/Image.h"

namespace net {
class HTTPTask;
}
namespace ui {
class ImageView;
}

// One image view's picture from an address, as a reused cell needs it: the
// placeholder at once, then the loaded picture; a new load or a set picture
// replaces the one still running, whose answer is then dropped.
class QVMRemoteImage {
public:
    QVMRemoteImage() = default;
    ~QVMRemoteImage();
    QVMRemoteImage(const QVMRemoteImage&) = delete;
    QVMRemoteImage& operator=(const QVMRemoteImage&) = delete;

    // An empty address shows the placeholder only.
    void load(const std::shared_ptr<ui::ImageView>& view, const std::string& url, gfx::ImagePtr placeholder);
    // Shows the picture now, dropping a running load.
    void show(const std::shared_ptr<ui::ImageView>& view, gfx::ImagePtr picture);
    void cancel();

private:
    std::shared_ptr<net::HTTPTask> task_;
    // Answers of earlier loads carry a stale ticket (a cached one comes on a later turn).
    QVMLatestRequest loads_;
};
