/*
 * Connects camera inputs to metadata outputs and routes what a camera sees to the outputs'
 * delegates. Membership of inputs and outputs is recorded on both sides under the file-wide
 * gMembership lock, always taken after the session's own mutex. Adding an input attaches the
 * session to its device, and the device then calls cameraSaw. cameraSaw scans once for the union
 * of all outputs' types and posts each output's selection to the main queue. A run counter bumped
 * on each start and stop lets a posted delivery notice that the session was stopped or restarted
 * meanwhile and drop itself.
 */
#include "platform/device/CaptureSession.h"

#include <algorithm>

#include "platform/device/CaptureDevice.h"
#include "platform/device/CaptureDeviceInput.h"
#include "platform/device/CaptureFrame.h"
#include "platform/device/CaptureMetadataOutput.h"
#include "platform/device/CaptureScanner.h"
#include "platform/foundation/RunLoop.h"

namespace dev {

namespace {

// Guards which session each input and output belongs to. Taken after a
// session's own lock, never before it.
std::mutex gMembership;

// setSessionPreset accepts only these names and only records the name; nothing else in this file
// reads it.
constexpr const char* kPresets[] = {
    kCaptureSessionPresetHigh,      kCaptureSessionPresetMedium,    kCaptureSessionPresetLow,
    kCaptureSessionPresetPhoto,     kCaptureSessionPreset640x480,   kCaptureSessionPreset1280x720,
    kCaptureSessionPreset1920x1080, kCaptureSessionPreset3840x2160,
};

template <class T>
bool contains(const std::vector<std::shared_ptr<T>>& v, const std::shared_ptr<T>& x) {
    return std::find(v.begin(), v.end(), x) != v.end();
}

} // namespace

std::shared_ptr<CaptureSession> CaptureSession::create() { return std::shared_ptr<CaptureSession>(new CaptureSession()); }

std::string CaptureSession::sessionPreset() const {
    std::lock_guard lock(mutex_);
    return preset_;
}

bool CaptureSession::canSetSessionPreset(const std::string& preset) const {
    return std::any_of(std::begin(kPresets), std::end(kPresets), [&](const char* p) { return preset == p; });
}

bool CaptureSession::setSessionPreset(const std::string& preset) {
    if (!canSetSessionPreset(preset)) return false;
    std::lock_guard lock(mutex_);
    preset_ = preset;
    return true;
}

// Holding the session's lock and the membership lock.
bool CaptureSession::canAddInputLocked(const CaptureDeviceInput& input) const {
    // An input already in any session, including this one, is refused, and so is a second input
    // for a device this session already has.
    if (input.session_.lock()) return false;
    return std::none_of(inputs_.begin(), inputs_.end(), [&](const auto& i) { return i->device() == input.device(); });
}

bool CaptureSession::canAddInput(const std::shared_ptr<CaptureDeviceInput>& input) const {
    if (!input) return false;
    std::lock_guard lock(mutex_);
    std::lock_guard m(gMembership);
    return canAddInputLocked(*input);
}

bool CaptureSession::addInput(const std::shared_ptr<CaptureDeviceInput>& input) {
    if (!input) return false;
    {
        std::lock_guard lock(mutex_);
        std::lock_guard m(gMembership);
        if (!canAddInputLocked(*input)) return false;
        input->session_ = weak_from_this();
        inputs_.push_back(input);
    }
    // Attaching happens after both locks are released, so the device's lock is never taken under
    // the session's locks. shared_from_this relies on create being the only way to make a session.
    input->device()->attach(shared_from_this());
    return true;
}

void CaptureSession::removeInput(const std::shared_ptr<CaptureDeviceInput>& input) {
    {
        std::lock_guard lock(mutex_);
        if (!contains(inputs_, input)) return;
        std::erase(inputs_, input);
        std::lock_guard m(gMembership);
        input->session_.reset();
    }
    // Detaching by pointer also happens outside the session's locks; the device stops delivering
    // to this session from then on.
    input->device()->detach(this);
}

bool CaptureSession::canAddOutput(const std::shared_ptr<CaptureMetadataOutput>& output) const {
    if (!output) return false;
    std::lock_guard m(gMembership);
    return !output->session_.lock();
}

// The output's session_ is checked and set under gMembership, so a second add, to this or another
// session, returns false.
bool CaptureSession::addOutput(const std::shared_ptr<CaptureMetadataOutput>& output) {
    if (!output) return false;
    std::lock_guard lock(mutex_);
    std::lock_guard m(gMembership);
    if (output->session_.lock()) return false;
    output->session_ = weak_from_this();
    outputs_.push_back(output);
    return true;
}

void CaptureSession::removeOutput(const std::shared_ptr<CaptureMetadataOutput>& output) {
    std::lock_guard lock(mutex_);
    if (!contains(outputs_, output)) return;
    std::erase(outputs_, output);
    std::lock_guard m(gMembership);
    output->session_.reset();
}

std::vector<std::shared_ptr<CaptureDeviceInput>> CaptureSession::inputs() const {
    std::lock_guard lock(mutex_);
    return inputs_;
}

std::vector<std::shared_ptr<CaptureMetadataOutput>> CaptureSession::outputs() const {
    std::lock_guard lock(mutex_);
    return outputs_;
}

void CaptureSession::startRunning() {
    std::lock_guard lock(mutex_);
    if (running_) return;
    running_ = true;
    // run_ changes only on a real transition: start takes it 0→1, stop 1→2, a restart 2→3. A
    // delivery tagged 1 is then dropped because 3 ≠ 1.
    ++run_;
}

void CaptureSession::stopRunning() {
    std::lock_guard lock(mutex_);
    if (!running_) return;
    running_ = false;
    ++run_;
}

bool CaptureSession::isRunning() const {
    std::lock_guard lock(mutex_);
    return running_;
}

std::shared_ptr<CaptureSession> CaptureSession::owner(const CaptureMetadataOutput& output) {
    std::lock_guard m(gMembership);
    return output.session_.lock();
}

bool CaptureSession::hasCameraInputLocked() const {
    return std::any_of(inputs_.begin(), inputs_.end(), [](const auto& i) { return i->device()->hasMediaType(MediaType::Video); });
}

bool CaptureSession::hasCameraInput() const {
    std::lock_guard lock(mutex_);
    return hasCameraInputLocked();
}

bool CaptureSession::usesDevice(const CaptureDevice* device) const {
    std::lock_guard lock(mutex_);
    return std::any_of(inputs_.begin(), inputs_.end(), [device](const auto& i) { return i->device().get() == device; });
}

void CaptureSession::cameraSaw(const CaptureFrame* frame, const std::vector<MetadataObject>& injected) {
    std::vector<std::shared_ptr<CaptureMetadataOutput>> outputs;
    uint64_t run = 0;
    {
        std::lock_guard lock(mutex_);
        // Outputs and the run number are snapshotted under the lock, then the lock is released so
        // the slow scan runs unlocked.
        if (!running_ || !hasCameraInputLocked()) return;
        outputs = outputs_;
        run = run_;
    }
    std::vector<std::string> types;
    for (const auto& o : outputs)
        for (auto& t : o->metadataObjectTypes())
            if (std::find(types.begin(), types.end(), t) == types.end()) types.push_back(std::move(t));
    // With no output asking for any type, the frame is not scanned at all.
    if (types.empty()) return;
    // A null frame means the objects were injected. They skip the scanner's type filter, but
    // select below still filters them per output.
    const std::vector<MetadataObject> found = frame ? CaptureScanner::scan(*frame, types) : injected;
    for (const auto& o : outputs) {
        auto objects = o->select(found);
        // Each output gets only its own selection, and empty selections post nothing.
        if (!objects.empty()) deliver(o, std::move(objects), run);
    }
}

void CaptureSession::deliver(const std::shared_ptr<CaptureMetadataOutput>& output, std::vector<MetadataObject> objects,
                             uint64_t run) {
    // The session and output are captured weakly, so a delivery for either one destroyed before
    // the main queue runs is dropped.
    fnd::MainQueue::async([weakSelf = weak_from_this(), weakOutput = std::weak_ptr(output), objects = std::move(objects), run] {
        auto self = weakSelf.lock();
        auto out = weakOutput.lock();
        if (!self || !out) return;
        {
            // A stop (or a stop and a new start) since the picture was taken drops its result.
            std::lock_guard lock(self->mutex_);
            // The output must also still belong to this session; one removed since the scan gets
            // nothing.
            if (!self->running_ || self->run_ != run || !contains(self->outputs_, out)) return;
        }
        // The delegate is looked up at delivery time and called without the session's lock held.
        if (auto delegate = out->metadataObjectsDelegate()) delegate->didOutputMetadataObjects(*out, objects);
    });
}

} // namespace dev
