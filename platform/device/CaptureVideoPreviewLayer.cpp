/*
 * Draws the live camera picture of a session into a layer. On each draw it asks the session for
 * its inputs, takes the current frame of the first input whose device carries video, and converts
 * that frame to a bitmap only when the frame object differs from the one drawn last. The bitmap is
 * placed by pictureRect according to the video gravity and clipped to the layer's bounds.
 */
#include "platform/device/CaptureVideoPreviewLayer.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/device/CaptureDevice.h"
#include "platform/device/CaptureDeviceInput.h"
#include "platform/device/CaptureFrame.h"
#include "platform/device/CaptureSession.h"
#include "platform/graphics/Canvas.h"

namespace dev {

std::shared_ptr<CaptureVideoPreviewLayer> CaptureVideoPreviewLayer::layerWithSession(
    std::shared_ptr<CaptureSession> session) {
    return std::shared_ptr<CaptureVideoPreviewLayer>(new CaptureVideoPreviewLayer(std::move(session)));
}

CaptureVideoPreviewLayer::CaptureVideoPreviewLayer(std::shared_ptr<CaptureSession> session)
    : session_(std::move(session)) {
    // With no frame the draw method returns before painting, so this background is what shows
    // until the camera delivers a picture.
    setBackgroundColor(ui::Color::blackColor());
}

ui::Rect CaptureVideoPreviewLayer::pictureRect(ui::Size picture) const {
    const ui::Rect b = bounds();
    if (picture.width <= 0 || picture.height <= 0) return {};
    if (gravity_ == VideoGravity::Resize) return b;
    // Example with bounds 300x200 at the origin and a 640x480 picture: sx is 0.46875 and sy is
    // 0.4167. ResizeAspect takes the smaller scale, giving a 266.7x200 rectangle at x 16.7.
    // ResizeAspectFill takes the larger, giving 300x225 at y -12.5, which overhangs the bounds.
    const double sx = b.width() / picture.width, sy = b.height() / picture.height;
    const double s = gravity_ == VideoGravity::ResizeAspectFill ? std::max(sx, sy) : std::min(sx, sy);
    const double w = picture.width * s, h = picture.height * s;
    return ui::Rect(b.midX() - w / 2, b.midY() - h / 2, w, h);
}

std::shared_ptr<const CaptureFrame> CaptureVideoPreviewLayer::currentFrame() const {
    if (!session_) return nullptr;
    // Only the first input with a video device is used; later inputs are never looked at.
    for (const auto& input : session_->inputs())
        if (input->device()->hasMediaType(MediaType::Video)) return input->device()->currentFrame();
    return nullptr;
}

void CaptureVideoPreviewLayer::drawInContext(gfx::Canvas& canvas) const {
    auto frame = currentFrame();
    if (!frame || frame->empty()) return;
    // Frames are compared by pointer, so a new frame object forces a fresh conversion even if its
    // pixels are unchanged.
    if (frame != drawnFrame_) {
        drawnImage_ = frame->image();
        drawnFrame_ = frame;
    }
    if (!drawnImage_) return;
    canvas.save();
    // The clip trims the overhang that ResizeAspectFill produces.
    canvas.clipToRect(bounds());
    canvas.drawImage(*drawnImage_, pictureRect({double(frame->width()), double(frame->height())}));
    canvas.restore();
}

} // namespace dev
