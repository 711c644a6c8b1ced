/*
 * Keeps one process-wide table from class name to ClassInfo, filled by each info's constructor,
 * and builds the class-value operations on the parent links. Creation runs the factory, then
 * castTo walks from the made class up to the target, applying each link's upcast on the way. The
 * table itself holds only raw pointers, and every access to it takes the one mutex.
 */
#include "platform/foundation/ClassInfo.h"

#include <map>
#include <mutex>

namespace fnd {

namespace {
struct Names {
    std::mutex mutex;
    std::map<std::string, const ClassInfo*> byName;
    std::vector<std::unique_ptr<ClassInfo>> defined; // infos made by define()
};

// Process-wide: classes exist for the whole process, like the platform's.
Names& names() {
    // Allocated once and never freed, so no destruction order at exit can leave it dangling.
    static Names* n = new Names();
    return *n;
}
} // namespace

ClassInfo::ClassInfo(std::string name, const ClassInfo* parent, Factory factory, Upcast upcast)
    : name_(std::move(name)), parent_(parent), factory_(std::move(factory)), upcast_(std::move(upcast)) {
    registerInfo(this);
}

void ClassInfo::registerInfo(const ClassInfo* info) {
    auto& n = names();
    std::lock_guard lock(n.mutex);
    n.byName.emplace(info->name_, info); // the first class of a name keeps it
}

bool ClassInfo::isSubclassOf(const ClassInfo& other) const {
    for (const ClassInfo* c = this; c; c = c->parent_)
        if (c == &other) return true;
    return false;
}

std::shared_ptr<void> ClassInfo::castTo(const std::shared_ptr<void>& self, const ClassInfo& target) const {
    std::shared_ptr<void> p = self;
    // E.g. C→B→A with target A: C's upcast turns a C pointer into a B pointer, B's upcast turns
    // that into an A pointer, and then A matches.
    for (const ClassInfo* c = this; c && p; c = c->parent_) {
        if (c == &target) return p;
        if (!c->parent_) break;
        // Infos without an upcast (made by define) share one pointer along the chain.
        if (c->upcast_) p = c->upcast_(p);
    }
    return nullptr;
}

std::shared_ptr<void> ClassInfo::createAs(const ClassInfo& target) const {
    if (!factory_ || !isSubclassOf(target)) return nullptr;
    return castTo(factory_(), target);
}

const ClassInfo& ClassInfo::define(const std::string& name, const ClassInfo* parent, Factory factory) {
    // An existing name wins: its parent and factory are kept, and the arguments passed here are
    // dropped.
    if (const ClassInfo* existing = fromString(name)) return *existing;
    auto info = std::make_unique<ClassInfo>(name, parent, std::move(factory));
    const ClassInfo* raw = info.get();
    auto& n = names();
    std::lock_guard lock(n.mutex);
    // The table holds raw pointers, so this vector is what keeps a defined info alive.
    n.defined.push_back(std::move(info));
    return *raw;
}

const ClassInfo* ClassInfo::fromString(const std::string& name) {
    auto& n = names();
    std::lock_guard lock(n.mutex);
    auto it = n.byName.find(name);
    return it == n.byName.end() ? nullptr : it->second;
}

std::vector<std::string> ClassInfo::registeredNames() {
    auto& n = names();
    std::lock_guard lock(n.mutex);
    std::vector<std::string> out;
    for (const auto& [name, info] : n.byName) out.push_back(name);
    return out;
}

const ClassInfo& Object::classInfo() {
    static const ClassInfo info("NSObject", nullptr, [] { return std::static_pointer_cast<void>(std::make_shared<Object>()); });
    return info;
}

} // namespace fnd
