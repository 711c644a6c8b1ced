#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/device/CaptureTypes.h"

namespace dev {

class CaptureFrame;
class CaptureSession;

// The phone's back camera. What it "sees" is fed in by tests or the driver:
// frames from image files, or metadata objects injected directly. Every
// running session that has the camera as input receives them.
class CaptureDevice : public std::enable_shared_from_this<CaptureDevice> {
public:
    // The back camera, or none when the phone has no camera or the type is not video.
    static std::shared_ptr<CaptureDevice> defaultDeviceWithMediaType(MediaType type = MediaType::Video);
    static AuthorizationStatus authorizationStatusForMediaType(MediaType type = MediaType::Video);
    // When not yet determined, the user answers (see setAccessAnswer) and the
    // status is kept; the handler runs on the main queue with the outcome.
    static void requestAccessForMediaType(MediaType type, std::function<void(bool granted)> handler);

    // Test settings; every test starts with a camera, access not yet asked
    // for and a user who grants it.
    static void setCameraAvailable(bool available);
    static void setAuthorizationStatus(AuthorizationStatus status);
    static void setAccessAnswer(bool granted);

    const std::string& uniqueID() const { return uniqueID_; }
    const std::string& localizedName() const { return localizedName_; }
    bool hasMediaType(MediaType type) const { return type == MediaType::Video; }

    // Shows the camera a picture; its codes reach the running sessions and
    // it stays the camera's current picture (what previews draw).
    void captureFrame(const CaptureFrame& frame);
    // A PNG or JPEG file as the next picture, in colour; false when it cannot be read.
    bool captureImageFile(const std::string& path);
    // The picture the camera sees now; null before the first one.
    std::shared_ptr<const CaptureFrame> currentFrame() const;
    // As if a code with this text were in the picture (bounds: the whole picture).
    void injectMetadataObject(const std::string& stringValue,
                              const std::string& type = kMetadataObjectTypeQRCode);

    CaptureDevice();

private:
    friend class CaptureDeviceInput;
    friend class CaptureSession;
    // Asks the user when not yet determined; the answer is kept.
    static AuthorizationStatus resolveAccess();
    void attach(const std::shared_ptr<CaptureSession>& session);
    void detach(const CaptureSession* session);
    std::vector<std::shared_ptr<CaptureSession>> liveSessions();

    std::string uniqueID_;
    std::string localizedName_;
    mutable std::mutex mutex_;
    std::vector<std::weak_ptr<CaptureSession>> sessions_;
    std::shared_ptr<const CaptureFrame> current_;
};

} // namespace dev
