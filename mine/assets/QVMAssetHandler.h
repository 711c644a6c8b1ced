#pragma once

#include <functional>
#include <optional>
#include <string>

#include "core/network/QVMHandler.h"

// The mine page's two requests besides the account data. Class operations
// only: the handler keeps no state.
class QVMAssetHandler : public QVMHandler {
public:
    static constexpr const char* kTotalAssetPath = "/mapi/fjq/asset/totalAsset";

    // The advert's picture address and link, each none when missing.
    using AdBlock = std::function<void(const std::optional<std::string>& picurl, const std::optional<std::string>& piclink)>;

    // POST with no form fields; the client's (reply, error) go to the block
    // unchanged. The caller maps "data" into a QVMAssetModel.
    static void getTotalAssetWithBlock(QVMResponseBlock block);
    // The mine advert ("ycgl_zhgg"): the first advert's picture and link, or
    // (none, none) for a failure, an empty list or no answer at all. The
    // block runs once.
    static void getMyAdWithBlock(AdBlock block);
};
