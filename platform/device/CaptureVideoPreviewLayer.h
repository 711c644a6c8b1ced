#pragma once

#include <memory>

#include "platform/device/CaptureTypes.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Layer.h"

namespace dev {

class CaptureFrame;
class CaptureSession;

// The camera's picture on screen: a layer that draws what its session's
// camera sees now, placed in its bounds by the video gravity and cut to
// them; black while the camera has seen nothing.
class CaptureVideoPreviewLayer : public ui::Layer {
public:
    static std::shared_ptr<CaptureVideoPreviewLayer> layerWithSession(std::shared_ptr<CaptureSession> session);

    const std::shared_ptr<CaptureSession>& session() const { return session_; }
    VideoGravity videoGravity() const { return gravity_; }
    void setVideoGravity(VideoGravity gravity) { gravity_ = gravity; }

    // Where a picture of this pixel size goes in the bounds (aspect kept
    // unless the gravity is Resize); empty for an empty picture.
    ui::Rect pictureRect(ui::Size picture) const;
    // The camera's current picture, or null (no camera input, nothing seen yet).
    std::shared_ptr<const CaptureFrame> currentFrame() const;

    void drawInContext(gfx::Canvas& canvas) const override;

private:
    explicit CaptureVideoPreviewLayer(std::shared_ptr<CaptureSession> session);

    std::shared_ptr<CaptureSession> session_;
    VideoGravity gravity_ = VideoGravity::ResizeAspect;
    // The picture last drawn and its bitmap: an unchanged picture is converted once.
    mutable std::shared_ptr<const CaptureFrame> drawnFrame_;
    mutable gfx::ImagePtr drawnImage_;
};

} // namespace dev
