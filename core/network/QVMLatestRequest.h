#pragma once

#include <cstdint>
#include <memory>
#include <utility>

// Only the latest answer counts: each request takes a ticket, and a later
// ticket or invalidate() makes every earlier one stale, so its answer is
// dropped. A ticket shares the count with its issuer, so an answer can tell
// whether it is the latest without keeping its sender; nothing but a later
// ticket or invalidate() makes it stale. Main thread only.
class QVMLatestRequest {
public:
    class Ticket {
    public:
        // A ticket never issued is never the latest.
        Ticket() = default;
        bool isLatest() const { return latest_ && *latest_ == number_; }

    private:
        friend class QVMLatestRequest;
        Ticket(std::shared_ptr<const uint64_t> latest, uint64_t number) : latest_(std::move(latest)), number_(number) {}

        std::shared_ptr<const uint64_t> latest_;
        uint64_t number_ = 0;
    };

    QVMLatestRequest() = default;
    QVMLatestRequest(const QVMLatestRequest&) = delete;
    QVMLatestRequest& operator=(const QVMLatestRequest&) = delete;

    // A new ticket; every one issued before is stale.
    Ticket issue() {
        invalidate();
        return current();
    }
    // The latest ticket, without making earlier copies of it stale: steps of
    // one request chain share it.
    Ticket current() const { return Ticket(latest_, *latest_); }
    // Makes every ticket issued so far stale.
    void invalidate() { ++*latest_; }

private:
    std::shared_ptr<uint64_t> latest_ = std::make_shared<uint64_t>(0);
};
