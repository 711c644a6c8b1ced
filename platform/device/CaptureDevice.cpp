/*
 * Simulates the phone's back camera on top of a shared CameraEnvironment that holds availability,
 * the authorization state, the user's prepared answer and the one lazily made camera, all under
 * its own mutex. A picture given to a device is stored as its current frame, then passed to every
 * live attached session that has the device as an input, through CaptureSession::cameraSaw.
 * Injected metadata takes the same path with a null frame. Sessions are held weakly, and expired
 * ones are pruned whenever sessions attach or detach.
 */
#include "platform/device/CaptureDevice.h"

#include <algorithm>

#include "platform/device/CaptureFrame.h"
#include "platform/device/CaptureSession.h"
#include "platform/foundation/Registry.h"
#include "platform/foundation/RunLoop.h"

namespace dev {

namespace {

// The phone's camera facts; a shared instance, so every test starts afresh.
struct CameraEnvironment {
    std::mutex mutex;
    bool available = true;
    AuthorizationStatus status = AuthorizationStatus::NotDetermined;
    bool answer = true;
    std::shared_ptr<CaptureDevice> camera;
};

std::shared_ptr<CameraEnvironment> environment() { return fnd::shared<CameraEnvironment>(); }

} // namespace

// Only NotDetermined is resolved, from the prepared answer, and the result is stored. Any other
// status is returned unchanged, so after setAuthorizationStatus(Denied) access stays refused even
// when the answer is true.
AuthorizationStatus CaptureDevice::resolveAccess() {
    auto env = environment();
    std::lock_guard lock(env->mutex);
    if (env->status == AuthorizationStatus::NotDetermined)
        env->status = env->answer ? AuthorizationStatus::Authorized : AuthorizationStatus::Denied;
    return env->status;
}

CaptureDevice::CaptureDevice() : uniqueID_("camera.back.0"), localizedName_("Back Camera") {}

// One device is made on first request and the same instance is returned until
// setCameraAvailable(false) drops it. A later request then makes a new instance, while inputs that
// already hold the old one keep it.
std::shared_ptr<CaptureDevice> CaptureDevice::defaultDeviceWithMediaType(MediaType type) {
    if (type != MediaType::Video) return nullptr;
    auto env = environment();
    std::lock_guard lock(env->mutex);
    if (!env->available) return nullptr;
    if (!env->camera) env->camera = std::make_shared<CaptureDevice>();
    return env->camera;
}

AuthorizationStatus CaptureDevice::authorizationStatusForMediaType(MediaType) {
    auto env = environment();
    std::lock_guard lock(env->mutex);
    return env->status;
}

void CaptureDevice::requestAccessForMediaType(MediaType, std::function<void(bool)> handler) {
    // The status is resolved now, before the post, so the handler gets the outcome as of this
    // call. A null handler still records the user's answer.
    const bool granted = resolveAccess() == AuthorizationStatus::Authorized;
    if (handler) fnd::MainQueue::async([handler = std::move(handler), granted] { handler(granted); });
}

void CaptureDevice::setCameraAvailable(bool available) {
    auto env = environment();
    std::lock_guard lock(env->mutex);
    env->available = available;
    // Dropping the stored camera makes the next defaultDeviceWithMediaType return a fresh device.
    if (!available) env->camera.reset();
}

void CaptureDevice::setAuthorizationStatus(AuthorizationStatus status) {
    auto env = environment();
    std::lock_guard lock(env->mutex);
    env->status = status;
}

void CaptureDevice::setAccessAnswer(bool granted) {
    auto env = environment();
    std::lock_guard lock(env->mutex);
    env->answer = granted;
}

void CaptureDevice::attach(const std::shared_ptr<CaptureSession>& session) {
    std::lock_guard lock(mutex_);
    // Expired entries are pruned first, so the duplicate check below only compares live sessions
    // and the list does not grow with dead ones.
    std::erase_if(sessions_, [](const auto& w) { return w.expired(); });
    for (const auto& w : sessions_)
        if (w.lock() == session) return;
    sessions_.push_back(session);
}

// The session is matched by raw pointer; entries that no longer lock are removed in the same pass.
void CaptureDevice::detach(const CaptureSession* session) {
    std::lock_guard lock(mutex_);
    std::erase_if(sessions_, [session](const auto& w) {
        auto s = w.lock();
        return !s || s.get() == session;
    });
}

// Strong references are copied out under the lock so that callers can call into sessions after
// this device's lock is released.
std::vector<std::shared_ptr<CaptureSession>> CaptureDevice::liveSessions() {
    std::vector<std::shared_ptr<CaptureSession>> out;
    std::lock_guard lock(mutex_);
    for (const auto& w : sessions_)
        if (auto s = w.lock()) out.push_back(std::move(s));
    return out;
}

void CaptureDevice::captureFrame(const CaptureFrame& frame) {
    {
        // The copy is made before locking to keep the critical section short. current_ is replaced
        // even when no session is attached.
        auto picture = std::make_shared<const CaptureFrame>(frame);
        std::lock_guard lock(mutex_);
        current_ = std::move(picture);
    }
    // Sessions receive the caller's frame, not the stored copy; each session ignores it unless it
    // is running with a camera input.
    for (const auto& s : liveSessions())
        if (s->usesDevice(this)) s->cameraSaw(&frame, {});
}

std::shared_ptr<const CaptureFrame> CaptureDevice::currentFrame() const {
    std::lock_guard lock(mutex_);
    return current_;
}

bool CaptureDevice::captureImageFile(const std::string& path) {
    // Decoded as RGBA so the stored current frame keeps colour for previews; scanning converts to
    // grey later.
    auto frame = CaptureFrame::fromFile(path, CaptureFrame::Format::RGBA);
    if (!frame) return false;
    captureFrame(*frame);
    return true;
}

void CaptureDevice::injectMetadataObject(const std::string& stringValue, const std::string& type) {
    // Bounds {0,0,1,1} put the centre at (0.5, 0.5), so the object passes any rect of interest
    // that holds that point. The null frame below tells sessions to skip scanning and use this
    // list as found.
    const std::vector<MetadataObject> objects{{type, stringValue, {0, 0, 1, 1}}};
    for (const auto& s : liveSessions())
        if (s->usesDevice(this)) s->cameraSaw(nullptr, objects);
}

} // namespace dev
