#include "shell/base/QVMTapGate.h"

#include <map>
#include <mutex>

#include "core/network/QVMRequestCause.h"
#include "platform/foundation/Registry.h"
#include "platform/ui/ActionGate.h"

namespace {

// The cause of each sender's last tap, held weakly: it lives while that tap
// has a request out.
struct PendingTaps {
    struct Entry {
        std::weak_ptr<void> sender;
        std::weak_ptr<void> cause;
    };
    std::map<const void*, Entry> bySender;

    const Entry* waiting(const std::shared_ptr<void>& sender) {
        for (auto it = bySender.begin(); it != bySender.end();) {
            if (it->second.cause.expired() || it->second.sender.expired()) it = bySender.erase(it);
            else ++it;
        }
        auto it = bySender.find(sender.get());
        return it != bySender.end() && it->second.sender.lock() == sender ? &it->second : nullptr;
    }
};

void gate(const std::shared_ptr<void>& sender, const std::function<void()>& run) {
    // An action run from inside another tap's action or from an answer
    // belongs to that cause.
    if (!sender || QVMRequestCause::current()) {
        run();
        return;
    }
    auto pending = fnd::shared<PendingTaps>();
    if (pending->waiting(sender)) return;
    auto cause = QVMRequestCause::make();
    pending->bySender[sender.get()] = {sender, cause};
    QVMRequestCause::Scope scope(std::move(cause));
    run();
}

} // namespace

void QVMTapGate::install() {
    static std::once_flag once;
    std::call_once(once, [] { ui::setActionGate(gate); });
}

bool QVMTapGate::isWaiting(const std::shared_ptr<void>& sender) {
    return sender && fnd::shared<PendingTaps>()->waiting(sender) != nullptr;
}
