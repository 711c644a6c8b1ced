/*
 * Sends the home page's requests, keeps each reply's parsed values, and rebuilds the table's
 * sections from them. requestHomeNetwork numbers each load and pairs each request with a reader
 * through a fixed step table. Each reply passes through readReply, which records per request the
 * newest load already read. A dispatch group calls loadDidFinish once every step has both started
 * and answered. loadDidFinish rebuilds with getHomeInfo before running the loaded callback, and
 * getHomeInfo reads only stored values, so a failed request leaves the earlier data on screen.
 */
#include "products/home/QVMHomeHandler.h"

#include <nlohmann/json.hpp>

#include "account/realname/QVMRealNameNormalCell.h"
#include "core/network/QVMConfig.h"
#include "core/store/QVMNoticeModel.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Log.h"
#include "products/home/QVMAdScrollViewCell.h"
#include "products/home/QVMFNCell.h"
#include "products/home/QVMFNDetailModel.h"
#include "products/home/QVMFundCollectionViewCell.h"
#include "products/home/QVMFundModel.h"
#include "products/home/QVMHomeBottomCell.h"
#include "products/home/QVMHomeModel.h"
#include "products/home/QVMHomeNoticeCell.h"
#include "products/home/QVMHomeQueryModel.h"
#include "products/home/QVMRecommendCell.h"
#include "products/home/QVMSMVCell.h"
#include "products/home/QVMT0Cell.h"
#include "products/home/QVMTPKCell.h"
#include "products/home/QVMWheelModel.h"
#include "shell/base/QVMScreenClasses.h"
#include "shell/widgets/QVMLRCell.h"
#include "shell/widgets/QVMLRModel.h"

using nlohmann::json;

namespace {

// Every POST goes through replyObjectRequired, so a reply without an object reaches the block as
// an error and is never read.
void post(const char* path, const json& params, QVMResponseBlock block) {
    QVMNetworkClient::sharedClient()->POST(QVMConfig::apiURL(path), params,
                                           QVMHandler::replyObjectRequired(std::move(block)));
}

// "data"."key" of a reply, or null.
const json* dataMember(const json& reply, const char* key) {
    // A reply that is not an object, or that lacks "data", gives null, and the reader then stores
    // nothing for that key.
    const json* data = reply.is_object() ? fnd::jsonObject(reply, "data") : nullptr;
    if (!data) return nullptr;
    auto it = data->find(key);
    return it == data->end() ? nullptr : &*it;
}

// The array adapter: nothing when the value is no array.
template <class T>
QVMHomeHandler::List<T> listOf(const json* value) {
    // A successful reply whose value is missing or is not an array stores nullopt, replacing what
    // was held. getHomeInfo then shows an empty list or leaves out the row.
    if (!value || !value->is_array()) return std::nullopt;
    return T::arrayFromJSON(*value);
}

// Only an object counts as a product summary: a null or another value is none.
QVMHomeHandler::Dictionary dictionaryOf(const json* value) {
    // The object is copied into a shared const value, so the table's models can hold it after the
    // handler replaces its own copy.
    if (!value || !value->is_object()) return nullptr;
    return std::make_shared<const json>(*value);
}

template <class T>
std::vector<std::shared_ptr<T>> orEmpty(const QVMHomeHandler::List<T>& list) {
    // Turns "no list" into an empty vector for the rows that are always shown.
    return list ? *list : std::vector<std::shared_ptr<T>>{};
}

// Every home row is tied to the home screen class; a row without a model gets a null baseModel.
BaseViewModelPtr row(const fnd::ClassInfo& cellClass, double height, std::shared_ptr<BaseModel> model = nullptr) {
    auto r = std::make_shared<BaseViewModel>();
    r->cellClass = &cellClass;
    r->flexibleHeight = height;
    r->vcClass = &screen::QVMZOQHomeViewController();
    r->baseModel = std::move(model);
    return r;
}

std::shared_ptr<QVMLRModel> heading(const char* title, int number) {
    auto model = std::make_shared<QVMLRModel>();
    model->ltitle = title;
    model->number = number;
    return model;
}

} // namespace

// The sections array is made once here; getHomeInfo only refills it, so anyone holding dataArray
// sees each rebuild.
QVMHomeHandler::QVMHomeHandler() : dataArray(std::make_shared<KKSections>()) {}

// --- requests

void QVMHomeHandler::requestBannerImageListWithParentCode(const std::optional<std::string>& parentCode,
                                                          QVMResponseBlock block) {
    json params = json::object();
    // With no parent code, the key is left out and the parameters stay an empty object.
    if (parentCode) params["parentcode"] = *parentCode;
    post(kAdvertPath, params, std::move(block));
}

void QVMHomeHandler::requestCarouselNoticeWithBlock(QVMResponseBlock block) {
    // The first page of ten notices.
    post(kCarouselNoticePath, {{"platid", 2}, {"page", 1}, {"pagesize", 10}}, std::move(block));
}

void QVMHomeHandler::requestAnnouncementsWithBlock(QVMResponseBlock block) {
    post(kAnnouncementsPath, {{"platid", 2}, {"page", 1}, {"pagesize", 10}}, std::move(block));
}

void QVMHomeHandler::requestHotProductList(QVMResponseBlock block) {
    // The hot-product request sends null parameters.
    post(kHotProductPath, nullptr, std::move(block));
}

void QVMHomeHandler::requestFNDetailList(QVMResponseBlock block) {
    // The function entries come from a static file fetched with GET, not from the API.
    QVMNetworkClient::sharedClient()->GET(QVMConfig::staticURL(kFNDetailPath), nullptr,
                                          QVMHandler::replyObjectRequired(std::move(block)));
}

// --- one load

void QVMHomeHandler::requestHomeNetwork() {
    using Start = void (*)(QVMResponseBlock);
    struct Step {
        Request request;
        Start start;
        Reader reader;
    };
    // The static table runs the steps in this order for every load. Each step ties a request's
    // slot in readLoad_ to its starter and reader.
    static const Step steps[] = {
        {Banner, [](QVMResponseBlock b) { requestBannerImageListWithParentCode(kBannerParentCode, std::move(b)); },
         &QVMHomeHandler::doWithAdvertResponseData},
        {Carousel, &requestCarouselNoticeWithBlock, &QVMHomeHandler::doWithAdsResponseData},
        {HotProduct, &requestHotProductList, &QVMHomeHandler::doWithResponseData},
        {Announcements, &requestAnnouncementsWithBlock, &QVMHomeHandler::doWithAnnouncementsResponseData},
        {FNDetail, &requestFNDetailList, &QVMHomeHandler::doWithFNDetailInfoResponseData},
    };
    auto group = fnd::DispatchGroup::create();
    // Load numbers start at 1, so the zeroed readLoad_ never blocks the first replies.
    const uint64_t load = ++loadCount_;
    auto weak = weakSelf();
    for (const Step& step : steps) {
        // Entered by hand and left by the callback, on top of the task's own
        // enter and leave: the end waits for both.
        group->enter();
        QVMResponseBlock block = [weak, group, load, step](const json& reply, const std::optional<fnd::Error>& error) {
            // On an error, or when the handler is gone, nothing is read and the stored values
            // stay.
            if (!error)
                if (auto self = weak.lock()) self->readReply(step.request, load, step.reader, reply);
            // leave runs on every path, so the group still finishes when a request fails.
            group->leave();
        };
        group->enter();
        // The task only starts the request: the client builds and sends it
        // thread-safely and calls back on the main queue.
        fnd::GlobalQueue::async([start = step.start, block = std::move(block), group]() mutable {
            // The block is moved into the starter, which passes it to the client. The task's own
            // leave follows once the request has started, not when it answers.
            start(std::move(block));
            group->leave();
        });
    }
    // The notify runs only after all ten enters are matched, five by the tasks and five by the
    // callbacks.
    group->notify([weak] {
        if (auto self = weak.lock()) self->loadDidFinish();
    });
}

void QVMHomeHandler::readReply(Request request, uint64_t load, Reader reader, const json& reply) {
    // Example: load 2's banner reply is read first, setting the banner slot to 2. Load 1's reply
    // then arrives with 1 < 2 and is dropped. A reply of the same load passes.
    if (load < readLoad_[request]) return;
    readLoad_[request] = load;
    (this->*reader)(reply);
}

void QVMHomeHandler::loadDidFinish() {
    // The table is rebuilt before the callback, so the callback sees the new sections.
    getHomeInfo();
    if (auto block = loadFinishedBlock()) {
        // The callback gets no reply and no error, only the news that the load has ended.
        block(nullptr, nullptr);
        return;
    }
    fnd::logf("%s", kNoLoadedBlockLog);
}

// --- readers

void QVMHomeHandler::doWithAdvertResponseData(const json& reply) {
    // An absent "retcode" reads as 0; any other code keeps the banners.
    if (reply.is_object() && fnd::jsonInteger(reply, "retcode") != 0) return;
    // A reply with retcode 0 but no list array clears the stored banners.
    wheelArray = listOf<QVMWheelModel>(dataMember(reply, "list"));
}

void QVMHomeHandler::doWithAdsResponseData(const json& reply) {
    adsArray = listOf<QVMNoticeModel>(dataMember(reply, "list"));
}

void QVMHomeHandler::doWithResponseData(const json& reply) {
    // One hot-product reply sets all four values. Any one it lacks is cleared, not kept from
    // before.
    fundList = listOf<QVMFundModel>(dataMember(reply, "fundlist"));
    tpkList = listOf<QVMHomeQueryModel>(dataMember(reply, "tpklist"));
    smvDic = dictionaryOf(dataMember(reply, "smvdate"));
    queryDic = dictionaryOf(dataMember(reply, "newdate"));
}

void QVMHomeHandler::doWithAnnouncementsResponseData(const json& reply) {
    announcements = listOf<QVMNoticeModel>(dataMember(reply, "list"));
}

void QVMHomeHandler::doWithFNDetailInfoResponseData(const json& reply) {
    // For this file, "data" itself is the array, not an object holding a "list".
    const json* data = reply.is_object() ? fnd::jsonArray(reply, "data") : nullptr;
    fnDetailArray = listOf<QVMFNDetailModel>(data);
}

// --- the table

void QVMHomeHandler::getHomeInfo() {
    auto& sections = *dataArray;
    // The sections are cleared and refilled in place, so the shared array is never replaced.
    sections.clear();

    auto banner = std::make_shared<QVMHomeModel>();
    banner->wheelArray = orEmpty(wheelArray);
    auto ticker = std::make_shared<QVMHomeModel>();
    ticker->adsArray = orEmpty(adsArray);
    auto entries = std::make_shared<QVMHomeModel>();
    entries->fnDetailArray = orEmpty(fnDetailArray);
    // The first section always has its three rows, even when their lists are empty.
    sections.push_back({row(QVMAdScrollViewCell::classInfo(), QVMAdScrollViewCell::cellHeight(), banner),
                        row(QVMHomeNoticeCell::classInfo(), QVMHomeNoticeCell::cellHeight(), ticker),
                        row(QVMFNCell::classInfo(), QVMFNCell::cellHeight(), entries)});

    // The real-name row always leads the recommended section and has no model.
    std::vector<BaseViewModelPtr> recommended{
        row(QVMRealNameNormalCell::classInfo(), QVMRealNameNormalCell::homeCellHeight())};
    // A new-user product wins: its cell gets both products. The seven-day cell is used only when
    // there is no new-user product, and with neither there is no second row.
    if (queryDic) {
        auto model = std::make_shared<QVMHomeModel>();
        model->smvDic = smvDic;
        model->queryDic = queryDic;
        recommended.push_back(row(QVMRecommendCell::classInfo(), QVMRecommendCell::cellHeight(), model));
    } else if (smvDic) {
        auto model = std::make_shared<QVMHomeModel>();
        model->smvDic = smvDic;
        recommended.push_back(row(QVMSMVCell::classInfo(), QVMSMVCell::cellHeight(), model));
    }
    sections.push_back(std::move(recommended));

    std::vector<BaseViewModelPtr> funds{
        row(QVMLRCell::classInfo(), QVMLRCell::homeCellHeight(), heading("基金", QVMLRModel::kFundsHeading))};
    // The fund strip appears whenever a fund list was stored, even an empty one. With none stored,
    // only the heading is left.
    if (fundList) {
        auto model = std::make_shared<QVMHomeModel>();
        model->fundList = *fundList;
        funds.push_back(row(QVMFundCollectionViewCell::classInfo(), QVMFundCollectionViewCell::cellHeight(), model));
    }
    sections.push_back(std::move(funds));

    // The ordinary heading height here, not the home one.
    std::vector<BaseViewModelPtr> fixedTerm{
        row(QVMLRCell::classInfo(), QVMLRCell::cellHeight(), heading("恒岚计精选", QVMLRModel::kFixedTermHeading))};
    if (tpkList) {
        // One row per product, at most three: a shorter list is never read past its end.
        for (size_t i = 0; i < tpkList->size() && i < kFixedTermRows; ++i) {
            auto model = std::make_shared<QVMHomeModel>();
            model->queryModel = (*tpkList)[i];
            fixedTerm.push_back(row(QVMTPKCell::classInfo(), QVMTPKCell::cellHeight(), model));
        }
    }
    sections.push_back(std::move(fixedTerm));

    // The last two sections each hold a single row without a model.
    sections.push_back({row(QVMT0Cell::classInfo(), QVMT0Cell::cellHeight())});
    sections.push_back({row(QVMHomeBottomCell::classInfo(), QVMHomeBottomCell::cellHeight())});
}
