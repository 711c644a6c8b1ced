#pragma once

#include <memory>

#include "platform/device/CaptureTypes.h"

namespace dev {

class CaptureSession;

// What the camera preview needs to be drawn: the session it shows, its frame
// in points and how the picture fills it. The view layer places it.
class CaptureVideoPreviewLayer {
public:
    static std::shared_ptr<CaptureVideoPreviewLayer> layerWithSession(std::shared_ptr<CaptureSession> session) {
        return std::shared_ptr<CaptureVideoPreviewLayer>(new CaptureVideoPreviewLayer(std::move(session)));
    }

    const std::shared_ptr<CaptureSession>& session() const { return session_; }
    VideoGravity videoGravity() const { return gravity_; }
    void setVideoGravity(VideoGravity gravity) { gravity_ = gravity; }
    const CaptureRect& frame() const { return frame_; }
    void setFrame(const CaptureRect& frame) { frame_ = frame; }

private:
    explicit CaptureVideoPreviewLayer(std::shared_ptr<CaptureSession> session) : session_(std::move(session)) {}

    std::shared_ptr<CaptureSession> session_;
    VideoGravity gravity_ = VideoGravity::ResizeAspect;
    CaptureRect frame_;
};

} // namespace dev
