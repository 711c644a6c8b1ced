#pragma once

#include <functional>

#include <nlohmann/json_fwd.hpp>

#include "core/network/QVMLatestRequest.h"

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
    void invalidate() { requests_.invalidate(); }

private:
    QVMLatestRequest requests_;
};
