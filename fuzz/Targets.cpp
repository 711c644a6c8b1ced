/*
 * Holds the list of fuzz targets, the per-process set-up, the check routine and the Input reader
 * that every target uses. targets() gathers the eight entries defined in the targets' own files,
 * and find() looks one up by name. setUpProcess fixes the time zone, creates a fresh sandbox home
 * and switches to a virtual clock before any target runs, and deletes the sandbox at exit. check
 * aborts with a message unless a handler given to setCheckHandler takes the failure. Input hands
 * out the fuzz bytes in order and gives zeros once they run out.
 */
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>

#include "fuzz/FuzzTarget.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Sandbox.h"

namespace fuzz {

// Each target's file defines its entry.
extern const Target kReplyTarget;
extern const Target kURLTarget;
extern const Target kQRTarget;
extern const Target kDateTarget;
extern const Target kStringTarget;
extern const Target kScriptPackageTarget;
extern const Target kBridgeTarget;
extern const Target kServiceTarget;

namespace {
std::function<void(const char*)>& checkHandler() {
    static std::function<void(const char*)> handler;
    return handler;
}
} // namespace

const std::vector<Target>& targets() {
    // Built on the first call rather than at namespace scope, so the copies are taken when
    // targets() runs and not at a point set by the order in which files are initialised.
    static const std::vector<Target> all = {kReplyTarget,  kURLTarget,           kQRTarget,     kDateTarget,
                                            kStringTarget, kScriptPackageTarget, kBridgeTarget, kServiceTarget};
    return all;
}

const Target* find(std::string_view name) {
    for (const auto& t : targets())
        if (name == t.name) return &t;
    return nullptr;
}

void setUpProcess() {
    setenv("TZ", "Asia/Shanghai", 1);
    tzset();
    // In memory where the machine offers it: the file writes sync to disk.
    std::error_code ec;
    const auto parent = std::filesystem::is_directory("/dev/shm", ec) ? std::filesystem::path("/dev/shm")
                                                                       : std::filesystem::temp_directory_path();
    std::string home = (parent / "harvest-fuzz-XXXXXX").string();
    // mkdtemp fills in the XXXXXX in place, which is why it gets home.data(). Without a sandbox no
    // target can run, so a failure aborts.
    if (!mkdtemp(home.data())) {
        std::perror("harvest-fuzz: sandbox");
        std::abort();
    }
    fnd::Sandbox::setHome(home);
    fnd::Clock::shared().useVirtual(fnd::Clock::kVirtualEpoch);
    static std::string sandbox = home;
    std::atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(sandbox, ec);
    });
}

void check(bool holds, const char* what) {
    if (holds) return;
    if (checkHandler()) {
        checkHandler()(what);
        return;
    }
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}

void setCheckHandler(std::function<void(const char*)> handler) { checkHandler() = std::move(handler); }

// Past the end it returns 0 and does not advance, so a short input reads as zero-padded.
uint8_t Input::byte() { return pos_ < size_ ? data_[pos_++] : 0; }

double Input::number() {
    unsigned char bytes[sizeof(double)] = {};
    for (auto& b : bytes) b = byte();
    double d;
    std::memcpy(&d, bytes, sizeof d);
    return d;
}

// Stops after max characters or at a NUL. The NUL is consumed but left out: "ab\0cd" gives "ab",
// and the next read starts at 'c'.
std::string Input::text(size_t max) {
    std::string out;
    while (pos_ < size_ && out.size() < max) {
        const char c = static_cast<char>(data_[pos_++]);
        if (c == '\0') break;
        out += c;
    }
    return out;
}

std::string Input::rest() {
    std::string out(reinterpret_cast<const char*>(data_) + pos_, size_ - pos_);
    pos_ = size_;
    return out;
}

} // namespace fuzz
