/*
 * Builds a camera input for a session, failing with a filled error when there is no device or when
 * access, resolved here and prompting if still undetermined, is not Authorized.
 */
#include "platform/device/CaptureDeviceInput.h"

#include "platform/device/CaptureDevice.h"
#include "platform/foundation/Error.h"

namespace dev {

std::shared_ptr<CaptureDeviceInput> CaptureDeviceInput::deviceInputWithDevice(const std::shared_ptr<CaptureDevice>& device,
                                                                              fnd::Error* error) {
    if (!device) {
        if (error)
            *error = fnd::Error(kCaptureErrorDomain, kCaptureErrorDeviceNotConnected, "Cannot Record",
                                {{"NSLocalizedFailureReason", "No camera is available."}});
        return nullptr;
    }
    // Creating an input is what resolves a NotDetermined status, using the prepared answer, so
    // this call alone can grant or deny access.
    if (CaptureDevice::resolveAccess() != AuthorizationStatus::Authorized) {
        if (error)
            *error = fnd::Error(kCaptureErrorDomain, kCaptureErrorNotAuthorized, "Cannot use " + device->localizedName(),
                                {{"NSLocalizedFailureReason", "This app is not authorized to use " + device->localizedName() + "."}});
        return nullptr;
    }
    return std::shared_ptr<CaptureDeviceInput>(new CaptureDeviceInput(device));
}

} // namespace dev
