#pragma once

#include <mutex>
#include <string>
#include <vector>

namespace sdk {

// One call made on an SDK stand-in: its name and its arguments as text.
struct RecordedCall {
    std::string name;
    std::vector<std::string> args;
    bool operator==(const RecordedCall&) const = default;
};

// The calls an SDK stand-in received, in order, for tests to read.
class CallRecorder {
public:
    void record(std::string name, std::vector<std::string> args = {}) {
        std::lock_guard lock(mutex_);
        calls_.push_back({std::move(name), std::move(args)});
    }
    std::vector<RecordedCall> calls() const {
        std::lock_guard lock(mutex_);
        return calls_;
    }
    // The names alone, in order.
    std::vector<std::string> names() const {
        std::lock_guard lock(mutex_);
        std::vector<std::string> out;
        for (const auto& c : calls_) out.push_back(c.name);
        return out;
    }
    void clear() {
        std::lock_guard lock(mutex_);
        calls_.clear();
    }

private:
    mutable std::mutex mutex_;
    std::vector<RecordedCall> calls_;
};

} // namespace sdk
