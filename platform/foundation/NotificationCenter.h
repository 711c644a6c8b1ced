#pragma once

#include <any>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace fnd {

class NotificationCenter;

// One posted notification: its name, the posting object and the user info.
struct Notification {
    std::string name;
    std::any object;
    std::shared_ptr<const nlohmann::json> userInfo; // null when none was given

    // The user info, or an empty object.
    const nlohmann::json& info() const;
};

// Returned by addObserver; removes the observer when destroyed or reset.
// Move-only: keep it as a member of the screen that observes.
class ObserverToken {
public:
    ObserverToken() = default;
    ~ObserverToken();
    ObserverToken(ObserverToken&& other) noexcept;
    ObserverToken& operator=(ObserverToken&& other) noexcept;
    ObserverToken(const ObserverToken&) = delete;
    ObserverToken& operator=(const ObserverToken&) = delete;

    // Removes the observer now (safe to call twice).
    void remove();
    bool isActive() const;

private:
    friend class NotificationCenter;
    ObserverToken(std::weak_ptr<NotificationCenter> center, uint64_t id);
    std::weak_ptr<NotificationCenter> center_;
    uint64_t id_ = 0;
};

// Synchronous broadcast of named events. Observers run on the posting thread,
// in the order they were added. Removing an observer (any observer) while a
// notification is delivered is safe: a removed observer is not called again.
// A block removed on one thread may still be finishing a call made on another
// just before; post on the main thread what touches screens.
class NotificationCenter : public std::enable_shared_from_this<NotificationCenter> {
public:
    using Block = std::function<void(const Notification&)>;

    static std::shared_ptr<NotificationCenter> defaultCenter();
    NotificationCenter() = default;

    // An empty name observes every notification.
    [[nodiscard]] ObserverToken addObserver(const std::string& name, Block block);

    void post(const std::string& name, std::any object = {},
              std::shared_ptr<const nlohmann::json> userInfo = nullptr);
    // Copies userInfo.
    void postWithUserInfo(const std::string& name, const nlohmann::json& userInfo, std::any object = {});

    size_t observerCount(const std::string& name) const;

private:
    friend class ObserverToken;
    struct Entry {
        uint64_t id;
        std::string name;
        std::shared_ptr<Block> block;
    };
    void removeObserver(uint64_t id);

    mutable std::mutex mutex_;
    std::vector<Entry> entries_;
    uint64_t nextId_ = 1;
};

} // namespace fnd
