#pragma once

#include <string>

#include <nlohmann/json_fwd.hpp>

#include "core/network/QVMNetworkClient.h"

// The advert query: one endpoint for every advert position.
struct QVMAdvertQuery {
    static constexpr const char* kPath = "/mapi/tpk/appAdvert/queryAdvert";
    static constexpr const char* kPositionParameter = "parentcode";

    // Positions.
    static constexpr const char* kLaunchPosition = "yxgl_advertinfo_tpk_app_ios_hdy";
    static constexpr const char* kPopoverNewPosition = "app_qdtcgg_new";
    static constexpr const char* kPopoverOldPosition = "app_qdtcgg_old";
    static constexpr const char* kBannerPosition = "yxgl_advertinfo_tpk_app_banner";
    static constexpr const char* kMinePosition = "ycgl_zhgg";

    // POST on the API base with "parentcode" = the position; reply and error
    // go to the block unchanged.
    static void queryAdvert(const std::string& position, QVMResponseBlock block);
};
