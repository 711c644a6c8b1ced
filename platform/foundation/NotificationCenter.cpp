/*
 * Delivers named notifications to registered blocks. addObserver stores each block under a fresh
 * id and returns an ObserverToken holding that id and a weak pointer to the center. The token
 * removes its entry when it is destroyed or moved over, and does nothing once the center is gone.
 * post copies the matching blocks under mutex_ and calls them unlocked, so a block may add or
 * remove observers or post again.
 */
#include "platform/foundation/NotificationCenter.h"

#include <nlohmann/json.hpp>

#include "platform/foundation/Registry.h"

namespace fnd {

const nlohmann::json& Notification::info() const {
    static const nlohmann::json empty = nlohmann::json::object();
    // Without userInfo an empty object is returned, so callers can look up keys without a null
    // check.
    return userInfo ? *userInfo : empty;
}

ObserverToken::ObserverToken(std::weak_ptr<NotificationCenter> center, uint64_t id)
    : center_(std::move(center)), id_(id) {}

ObserverToken::~ObserverToken() { remove(); }

ObserverToken::ObserverToken(ObserverToken&& other) noexcept
    : center_(std::move(other.center_)), id_(other.id_) {
    // Id 0 marks a token that removes nothing, so the moved-from token's destructor leaves the
    // entry alone.
    other.id_ = 0;
}

ObserverToken& ObserverToken::operator=(ObserverToken&& other) noexcept {
    if (this != &other) {
        remove();
        center_ = std::move(other.center_);
        id_ = other.id_;
        other.id_ = 0;
    }
    return *this;
}

void ObserverToken::remove() {
    if (id_ == 0) return;
    if (auto center = center_.lock()) center->removeObserver(id_);
    id_ = 0;
    center_.reset();
}

bool ObserverToken::isActive() const { return id_ != 0 && !center_.expired(); }

std::shared_ptr<NotificationCenter> NotificationCenter::defaultCenter() { return fnd::shared<NotificationCenter>(); }

ObserverToken NotificationCenter::addObserver(const std::string& name, Block block) {
    std::lock_guard lock(mutex_);
    const uint64_t id = nextId_++;
    entries_.push_back({id, name, std::make_shared<Block>(std::move(block))});
    return ObserverToken(weak_from_this(), id);
}

void NotificationCenter::removeObserver(uint64_t id) {
    std::shared_ptr<Block> doomed; // released after unlocking: the block may own tokens
    std::lock_guard lock(mutex_);
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        if (it->id == id) {
            doomed = std::move(it->block);
            entries_.erase(it);
            break;
        }
    }
}

void NotificationCenter::post(const std::string& name, std::any object,
                              std::shared_ptr<const nlohmann::json> userInfo) {
    Notification note{name, std::move(object), std::move(userInfo)};
    std::vector<std::pair<uint64_t, std::shared_ptr<Block>>> targets;
    {
        std::lock_guard lock(mutex_);
        for (const auto& e : entries_)
            if (e.name.empty() || e.name == name) targets.emplace_back(e.id, e.block);
    }
    for (auto& [id, block] : targets) {
        bool stillObserving = false;
        {
            std::lock_guard lock(mutex_);
            // Rechecked before each call, so a block removed by an earlier block in this same post
            // is skipped. One added meanwhile is not called until the next post.
            for (const auto& e : entries_)
                if (e.id == id) stillObserving = true;
        }
        if (stillObserving && *block) (*block)(note);
    }
}

void NotificationCenter::postWithUserInfo(const std::string& name, const nlohmann::json& userInfo, std::any object) {
    post(name, std::move(object), std::make_shared<const nlohmann::json>(userInfo));
}

size_t NotificationCenter::observerCount(const std::string& name) const {
    std::lock_guard lock(mutex_);
    size_t n = 0;
    for (const auto& e : entries_)
        if (e.name == name) ++n;
    return n;
}

} // namespace fnd
