#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/network/QVMHandler.h"
#include "shell/base/KKTableViewDataSource.h"

class QVMFNDetailModel;
class QVMFundModel;
class QVMHomeQueryModel;
class QVMNoticeModel;
class QVMWheelModel;

// Loads what the home page shows and turns it into its table. One load sends
// five requests side by side from the global queue (banners, carousel
// notices, hot products, announcements, function entries); when all five
// have answered, the main queue rebuilds the six sections from what the
// handler holds and runs the loaded callback once. A stored value is
// replaced only by a successful reply; a reply is dropped when a later
// load's reply to the same request has already been read, so a slow earlier
// load never brings older data back. Readers, rebuild and callback run on
// the main thread.
class QVMHomeHandler : public QVMHandler {
public:
    template <class T>
    using List = std::optional<std::vector<std::shared_ptr<T>>>;
    using Dictionary = std::shared_ptr<const nlohmann::json>;

    static constexpr const char* kAdvertPath = "/mapi/tpk/appAdvert/queryAdvert";
    static constexpr const char* kCarouselNoticePath = "/cms/notice/homepageList";
    static constexpr const char* kAnnouncementsPath = "/cms/notice/historyList";
    static constexpr const char* kHotProductPath = "/mapi/fjq/fund/hotProduct";
    static constexpr const char* kFNDetailPath = "/static/app/config/fn/fn_detail_config.json";
    static constexpr const char* kBannerParentCode = "yxgl_advertinfo_tpk_app_banner";
    static constexpr const char* kNoLoadedBlockLog = "没有写网络加载完成的事件";
    // The fixed-term rows show at most this many products.
    static constexpr size_t kFixedTermRows = 3;

    static std::shared_ptr<QVMHomeHandler> create() { return std::make_shared<QVMHomeHandler>(); }
    QVMHomeHandler();

    // The home table: one array object for the handler's life, refilled by getHomeInfo.
    const KKSectionsPtr dataArray;
    List<QVMNoticeModel> announcements;
    List<QVMFundModel> fundList;
    List<QVMHomeQueryModel> tpkList;
    Dictionary smvDic;   // the seven-day product, as received
    Dictionary queryDic; // the product for new users, as received
    List<QVMNoticeModel> adsArray;
    List<QVMWheelModel> wheelArray;
    List<QVMFNDetailModel> fnDetailArray;

    // The five requests; each callback gets the client's (reply, error), but
    // an ending without a reply object counts as an error. Safe from any thread.
    static void requestBannerImageListWithParentCode(const std::optional<std::string>& parentCode,
                                                     QVMResponseBlock block);
    static void requestCarouselNoticeWithBlock(QVMResponseBlock block);
    static void requestAnnouncementsWithBlock(QVMResponseBlock block);
    static void requestHotProductList(QVMResponseBlock block);
    static void requestFNDetailList(QVMResponseBlock block);

    // One full load (main thread).
    void requestHomeNetwork();
    // Rebuilds the six sections from the stored values.
    void getHomeInfo();

    // Reply readers: each replaces its values with what the reply holds.
    void doWithAdvertResponseData(const nlohmann::json& reply);
    void doWithAdsResponseData(const nlohmann::json& reply);
    void doWithResponseData(const nlohmann::json& reply);
    void doWithAnnouncementsResponseData(const nlohmann::json& reply);
    void doWithFNDetailInfoResponseData(const nlohmann::json& reply);

    // Loads started so far.
    uint64_t loadCount() const { return loadCount_; }

private:
    enum Request : size_t { Banner, Carousel, HotProduct, Announcements, FNDetail, kRequestCount };
    using Reader = void (QVMHomeHandler::*)(const nlohmann::json&);

    std::weak_ptr<QVMHomeHandler> weakSelf() { return std::static_pointer_cast<QVMHomeHandler>(shared_from_this()); }
    // Runs the reader unless a later load's reply to that request was read already.
    void readReply(Request request, uint64_t load, Reader reader, const nlohmann::json& reply);
    void loadDidFinish();

    uint64_t loadCount_ = 0;
    std::array<uint64_t, kRequestCount> readLoad_{};
};
