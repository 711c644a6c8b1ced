#pragma once

#include <string>

namespace dev {

// A rectangle: points for layer frames, 0..1 of the picture for the
// metadata output's rectangle of interest and the objects' bounds.
struct CaptureRect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    bool operator==(const CaptureRect&) const = default;
    bool contains(double px, double py) const {
        return px >= x && py >= y && px <= x + width && py <= y + height;
    }
};

// Metadata object types, spelled as the platform does.
inline constexpr const char* kMetadataObjectTypeQRCode = "org.iso.QRCode";
inline constexpr const char* kMetadataObjectTypeEAN13Code = "org.gs1.EAN-13";
inline constexpr const char* kMetadataObjectTypeEAN8Code = "org.gs1.EAN-8";
inline constexpr const char* kMetadataObjectTypeCode128Code = "org.iso.Code128";

// One machine-readable code seen in a frame.
struct MetadataObject {
    std::string type;
    std::string stringValue;
    CaptureRect bounds; // in the picture, 0..1
};

// Session presets.
inline constexpr const char* kCaptureSessionPresetHigh = "AVCaptureSessionPresetHigh";
inline constexpr const char* kCaptureSessionPresetMedium = "AVCaptureSessionPresetMedium";
inline constexpr const char* kCaptureSessionPresetLow = "AVCaptureSessionPresetLow";
inline constexpr const char* kCaptureSessionPresetPhoto = "AVCaptureSessionPresetPhoto";
inline constexpr const char* kCaptureSessionPreset640x480 = "AVCaptureSessionPreset640x480";
inline constexpr const char* kCaptureSessionPreset1280x720 = "AVCaptureSessionPreset1280x720";
inline constexpr const char* kCaptureSessionPreset1920x1080 = "AVCaptureSessionPreset1920x1080";
inline constexpr const char* kCaptureSessionPreset3840x2160 = "AVCaptureSessionPreset3840x2160";

enum class MediaType { Video, Audio };

enum class AuthorizationStatus { NotDetermined, Restricted, Denied, Authorized };

// Camera error codes (domain kCaptureErrorDomain).
inline constexpr const char* kCaptureErrorDomain = "AVFoundationErrorDomain";
inline constexpr long kCaptureErrorDeviceNotConnected = -11814;
inline constexpr long kCaptureErrorNotAuthorized = -11852;

enum class VideoGravity { Resize, ResizeAspect, ResizeAspectFill };

} // namespace dev
