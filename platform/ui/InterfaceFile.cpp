/*
 * Keeps a process-wide map from names to builders, guarded by one mutex. load copies the builder
 * out under the lock, runs it without the lock, drops any null views it returned, and awakens each
 * remaining tree, children before their parent.
 */
#include "platform/ui/InterfaceFile.h"

#include <map>
#include <mutex>

namespace ui {

namespace {
struct Files {
    std::mutex mutex;
    std::map<std::string, InterfaceFile::Builder> builders;
};
Files& files() {
    // A function-local static, so it is created on first use, and that first use is thread-safe.
    static Files f;
    return f;
}

void awaken(const ViewPtr& view) {
    // The subview list is copied before recursing, so changes made by awakeFromNib do not disturb
    // the loop.
    auto children = view->subviews();
    for (auto& c : children) awaken(c);
    view->awakeFromNib();
}
} // namespace

void InterfaceFile::registerBuilder(const std::string& name, Builder builder) {
    std::lock_guard lock(files().mutex);
    // Registering a name again replaces its builder.
    files().builders[name] = std::move(builder);
}

bool InterfaceFile::exists(const std::string& name) {
    std::lock_guard lock(files().mutex);
    return files().builders.count(name) > 0;
}

std::vector<ViewPtr> InterfaceFile::load(const std::string& name, const std::shared_ptr<void>& owner) {
    Builder builder;
    {
        std::lock_guard lock(files().mutex);
        auto it = files().builders.find(name);
        if (it == files().builders.end()) return {};
        // Copied so it runs without the lock; a builder can then call load or registerBuilder
        // without deadlocking.
        builder = it->second;
    }
    auto views = builder(owner);
    // Null entries are dropped, so loadView's back() is always a real view.
    std::erase(views, nullptr);
    for (auto& v : views) awaken(v);
    return views;
}

} // namespace ui
