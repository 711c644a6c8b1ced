#pragma once

#include <cstddef>
#include <map>
#include <set>
#include <utility>
#include <vector>

namespace svc {

// Entries that stop counting at a time of their own, at most `capacity` of
// them: what anyone may add (codes, form tokens) stays bounded, and the ones
// that expire go as new ones come, the soonest to expire first.
template <class Key, class Value>
class ExpiringMap {
public:
    struct Entry {
        Value value;
        double expires = 0;
    };

    explicit ExpiringMap(size_t capacity) : capacity_(capacity) {}

    const Entry* find(const Key& key) const {
        auto it = entries_.find(key);
        return it == entries_.end() ? nullptr : &it->second;
    }
    // Puts the entry after dropping the expired ones and, when full, the one
    // that expires first; the keys dropped go to `dropped`.
    void put(const Key& key, Value value, double expires, double now, std::vector<Key>& dropped) {
        erase(key);
        purge(now, dropped);
        while (entries_.size() >= capacity_ && !order_.empty()) dropFirst(dropped);
        entries_[key] = {std::move(value), expires};
        order_.emplace(expires, key);
    }
    bool erase(const Key& key) {
        auto it = entries_.find(key);
        if (it == entries_.end()) return false;
        order_.erase({it->second.expires, key});
        entries_.erase(it);
        return true;
    }
    void purge(double now, std::vector<Key>& dropped) {
        while (!order_.empty() && order_.begin()->first <= now) dropFirst(dropped);
    }
    void clear() {
        entries_.clear();
        order_.clear();
    }
    size_t size() const { return entries_.size(); }
    size_t capacity() const { return capacity_; }
    auto begin() const { return entries_.begin(); }
    auto end() const { return entries_.end(); }

private:
    void dropFirst(std::vector<Key>& dropped) {
        Key key = order_.begin()->second;
        order_.erase(order_.begin());
        entries_.erase(key);
        dropped.push_back(std::move(key));
    }

    size_t capacity_;
    std::map<Key, Entry> entries_;
    std::set<std::pair<double, Key>> order_;
};

} // namespace svc
