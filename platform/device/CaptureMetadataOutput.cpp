/*
 * Holds a metadata output's requested code types, its rect of interest and a weak delegate, all
 * under one mutex. The owning session fills in session_ and calls select, which filters a
 * picture's found objects by type and by whether each object's centre lies in the rect of
 * interest. The available types come from the scanner, but only once the output belongs to a
 * session with a camera input.
 */
#include "platform/device/CaptureMetadataOutput.h"

#include <algorithm>

#include "platform/device/CaptureScanner.h"
#include "platform/device/CaptureSession.h"

namespace dev {

std::shared_ptr<CaptureMetadataOutput> CaptureMetadataOutput::create() {
    return std::shared_ptr<CaptureMetadataOutput>(new CaptureMetadataOutput());
}

std::vector<std::string> CaptureMetadataOutput::availableMetadataObjectTypes() const {
    // The owner is read through the session's membership lock; no lock of this output is held
    // while doing so.
    auto session = CaptureSession::owner(*this);
    if (!session || !session->hasCameraInput()) return {};
    return CaptureScanner::supportedTypes();
}

std::vector<std::string> CaptureMetadataOutput::metadataObjectTypes() const {
    std::lock_guard lock(mutex_);
    return types_;
}

// All or nothing: one unavailable type refuses the whole list. An empty list is always accepted,
// while any non-empty list fails before the output is in a session with a camera.
bool CaptureMetadataOutput::setMetadataObjectTypes(const std::vector<std::string>& types) {
    const auto available = availableMetadataObjectTypes();
    for (const auto& t : types)
        if (std::find(available.begin(), available.end(), t) == available.end()) return false;
    std::lock_guard lock(mutex_);
    types_ = types;
    return true;
}

CaptureRect CaptureMetadataOutput::rectOfInterest() const {
    std::lock_guard lock(mutex_);
    return rectOfInterest_;
}

void CaptureMetadataOutput::setRectOfInterest(const CaptureRect& rect) {
    std::lock_guard lock(mutex_);
    rectOfInterest_ = rect;
}

void CaptureMetadataOutput::setMetadataObjectsDelegate(const std::weak_ptr<CaptureMetadataOutputObjectsDelegate>& delegate) {
    std::lock_guard lock(mutex_);
    delegate_ = delegate;
}

std::shared_ptr<CaptureMetadataOutputObjectsDelegate> CaptureMetadataOutput::metadataObjectsDelegate() const {
    std::lock_guard lock(mutex_);
    return delegate_.lock();
}

std::vector<MetadataObject> CaptureMetadataOutput::select(const std::vector<MetadataObject>& found) const {
    std::lock_guard lock(mutex_);
    std::vector<MetadataObject> out;
    for (const auto& o : found) {
        if (std::find(types_.begin(), types_.end(), o.type) == types_.end()) continue;
        // Only the centre is tested: bounds {0.1, 0.2, 0.4, 0.4} have centre (0.3, 0.4), so the
        // object counts for any rect holding that point even if its edges fall outside.
        if (!rectOfInterest_.contains(o.bounds.x + o.bounds.width / 2, o.bounds.y + o.bounds.height / 2)) continue;
        out.push_back(o);
    }
    return out;
}

} // namespace dev
