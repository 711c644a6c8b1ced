#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/device/CaptureTypes.h"

namespace dev {

class CaptureMetadataOutput;
class CaptureSession;

// Receives the codes seen by a running session, on the main queue.
class CaptureMetadataOutputObjectsDelegate {
public:
    virtual ~CaptureMetadataOutputObjectsDelegate() = default;
    virtual void didOutputMetadataObjects(CaptureMetadataOutput& output, const std::vector<MetadataObject>& objects) = 0;
};

// A session output that recognises machine-readable codes.
class CaptureMetadataOutput : public std::enable_shared_from_this<CaptureMetadataOutput> {
public:
    static std::shared_ptr<CaptureMetadataOutput> create();

    // Empty until the output is in a session that has a camera input.
    std::vector<std::string> availableMetadataObjectTypes() const;
    std::vector<std::string> metadataObjectTypes() const;
    // Refused (false, nothing changed) when a type is not available.
    bool setMetadataObjectTypes(const std::vector<std::string>& types);

    // Where in the picture codes are recognised (0..1; the whole picture by
    // default). A code counts when its centre lies inside.
    CaptureRect rectOfInterest() const;
    void setRectOfInterest(const CaptureRect& rect);

    // Held weakly; called on the main queue.
    void setMetadataObjectsDelegate(const std::weak_ptr<CaptureMetadataOutputObjectsDelegate>& delegate);
    std::shared_ptr<CaptureMetadataOutputObjectsDelegate> metadataObjectsDelegate() const;

private:
    friend class CaptureSession;
    CaptureMetadataOutput() = default;
    // The objects this output reports, of those found in a picture.
    std::vector<MetadataObject> select(const std::vector<MetadataObject>& found) const;

    mutable std::mutex mutex_;
    std::vector<std::string> types_;
    CaptureRect rectOfInterest_{0, 0, 1, 1};
    std::weak_ptr<CaptureMetadataOutputObjectsDelegate> delegate_;
    std::weak_ptr<CaptureSession> session_; // guarded by the sessions' membership lock
};

} // namespace dev
