#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include <nlohmann/json_fwd.hpp>

// One screen's total-asset requests, of which only the latest counts: an
// answer that a later request has overtaken, or that was on its way when the
// user logged out, is dropped and its block never runs.
class QVMAssetSummaryRequest {
public:
    // `succeeded` is false for a server or transport error, and for an end
    // without a reply object (a spent refresh budget), which is no success.
    using Block = std::function<void(const nlohmann::json& reply, bool succeeded)>;

    // Sends the request; the block keeps what it holds until the answer.
    void send(Block block);
    // Drops the answers of every request sent so far (at logout).
    void invalidate() { ++*latest_; }

private:
    // Shared with the answers, so they can tell whether they are the latest
    // without keeping their sender.
    std::shared_ptr<uint64_t> latest_ = std::make_shared<uint64_t>(0);
};
