#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/device/CaptureTypes.h"

namespace dev {

class CaptureDevice;
class CaptureDeviceInput;
class CaptureFrame;
class CaptureMetadataOutput;

// Connects the camera input to outputs. While running, each picture the
// camera sees is scanned for the outputs' code types and the codes go to
// each output's delegate on the main queue. Thread-safe.
class CaptureSession : public std::enable_shared_from_this<CaptureSession> {
public:
    static std::shared_ptr<CaptureSession> create();

    std::string sessionPreset() const;
    bool canSetSessionPreset(const std::string& preset) const;
    // Refused (false, unchanged) for an unknown preset.
    bool setSessionPreset(const std::string& preset);

    // An input or output belongs to one session at a time; one input per device.
    bool canAddInput(const std::shared_ptr<CaptureDeviceInput>& input) const;
    bool addInput(const std::shared_ptr<CaptureDeviceInput>& input);
    void removeInput(const std::shared_ptr<CaptureDeviceInput>& input);
    bool canAddOutput(const std::shared_ptr<CaptureMetadataOutput>& output) const;
    bool addOutput(const std::shared_ptr<CaptureMetadataOutput>& output);
    void removeOutput(const std::shared_ptr<CaptureMetadataOutput>& output);
    std::vector<std::shared_ptr<CaptureDeviceInput>> inputs() const;
    std::vector<std::shared_ptr<CaptureMetadataOutput>> outputs() const;

    void startRunning();
    // Results already on their way to the main queue are dropped, so nothing
    // arrives after stopRunning returns.
    void stopRunning();
    bool isRunning() const;

private:
    friend class CaptureDevice;
    friend class CaptureMetadataOutput;
    CaptureSession() = default;
    static std::shared_ptr<CaptureSession> owner(const CaptureMetadataOutput& output);
    bool canAddInputLocked(const CaptureDeviceInput& input) const;
    bool hasCameraInputLocked() const;
    bool hasCameraInput() const;
    bool usesDevice(const CaptureDevice* device) const;
    // From the camera: a picture to scan, or objects already found.
    void cameraSaw(const CaptureFrame* frame, const std::vector<MetadataObject>& injected);
    void deliver(const std::shared_ptr<CaptureMetadataOutput>& output, std::vector<MetadataObject> objects,
                 uint64_t run);

    mutable std::mutex mutex_;
    std::string preset_ = kCaptureSessionPresetHigh;
    std::vector<std::shared_ptr<CaptureDeviceInput>> inputs_;
    std::vector<std::shared_ptr<CaptureMetadataOutput>> outputs_;
    bool running_ = false;
    uint64_t run_ = 0; // changes at each start and stop
};

} // namespace dev
