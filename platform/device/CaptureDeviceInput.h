#pragma once

#include <memory>

namespace fnd {
struct Error;
}

namespace dev {

class CaptureDevice;
class CaptureSession;

// The camera as a session input. Creating one fails when there is no camera
// or access is refused.
class CaptureDeviceInput {
public:
    // None, with *error filled (when given), on failure.
    static std::shared_ptr<CaptureDeviceInput> deviceInputWithDevice(const std::shared_ptr<CaptureDevice>& device,
                                                                     fnd::Error* error = nullptr);

    const std::shared_ptr<CaptureDevice>& device() const { return device_; }

private:
    friend class CaptureSession;
    explicit CaptureDeviceInput(std::shared_ptr<CaptureDevice> device) : device_(std::move(device)) {}

    std::shared_ptr<CaptureDevice> device_;
    std::weak_ptr<CaptureSession> session_; // guarded by the sessions' membership lock
};

} // namespace dev
