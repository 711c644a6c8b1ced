/*
 * Sends the account requests through the shared network client and turns some of their replies
 * into stored state. The overview, activity, feedback and save requests post to paths built by
 * QVMConfig::apiURL. Feedback and the save wrap their block in replyObjectRequired, while the
 * upload sends a multipart form whose reply is read by uploadedFileName. uploadAndSaveHeadImage
 * chains the upload and the save. refreshAccountInfoWithBlock chains the overview request with
 * applyAccountOverviewModel, which writes the parsed model into QVMAccountInfo's shared account
 * before the caller's block runs.
 */
#include "core/session/QVMMyHandler.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "Tool/Category/NSMutableDictionary/NSMutableDictionary+Extern.h"
#include "core/models/QVMMyInfoModel.h"
#include "core/network/QVMConfig.h"
#include "core/session/QVMAccountInfo.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/Json.h"
#include "platform/graphics/Image.h"
#include "platform/net/MultipartForm.h"

namespace {

// Each request asks for the shared client when it is sent instead of holding one.
auto client() { return QVMNetworkClient::sharedClient(); }

} // namespace

void QVMMyHandler::getAccountInfoWithBlock(QVMResponseBlock block) {
    // No parameters are sent, and the block gets the client's reply and error unchanged;
    // refreshAccountInfoWithBlock wraps this request to apply the reply.
    client()->POST(QVMConfig::apiURL(kOverviewPath), nullptr, std::move(block));
}

void QVMMyHandler::getAppActiveInfoWithBlock(QVMResponseBlock block) {
    client()->POST(QVMConfig::apiURL(kAppActPath), nullptr, std::move(block));
}

void QVMMyHandler::feedBackWithContent(const std::optional<std::string>& content,
                                       const std::optional<std::string>& phone, QVMResponseBlock block) {
    nlohmann::json params = nlohmann::json::object();
    // The optionals go in as they are, so a call with neither value posts an empty object.
    ext::setMutableValue(params, content, "content");
    ext::setMutableValue(params, phone, "contactType");
    client()->POST(QVMConfig::apiURL(kFeedbackPath), params, replyObjectRequired(std::move(block)));
}

void QVMMyHandler::uploadHeadImageWithImage(const std::shared_ptr<gfx::Image>& image, QVMResponseBlock block) {
    nlohmann::json params = nlohmann::json::object();
    ext::setMutableValue(params, "1", "backJson");
    ext::setMutableValue(params, kUploadSizeMax, "sizeMax");
    ext::setMutableValue(params, "hp", "channel");
    // A null image still sends the request, with an empty PNG part; the bytes are encoded here so
    // the form lambda only holds a copy.
    const std::string png = image ? image->pngData() : std::string();
    client()->POST(
        QVMConfig::apiURL(kUploadPath), params,
        [png](net::MultipartForm& form) {
            form.addFileData("file", fnd::Date::timestampString(fnd::Date::now()) + ".png", "image/png", png);
        },
        std::move(block));
}

void QVMMyHandler::uploadHeadImageWithSecond(const std::optional<std::string>& filename, QVMResponseBlock block) {
    nlohmann::json params = nlohmann::json::object();
    ext::setMutableValue(params, filename, "filename");
    client()->POST(QVMConfig::apiURL(kSaveHeadPicPath), params, replyObjectRequired(std::move(block)));
}

std::optional<std::string> QVMMyHandler::uploadedFileName(const nlohmann::json& reply) {
    // Any non-object reply, including the null of a failed request, gives no name.
    if (!reply.is_object()) return std::nullopt;
    auto flag = reply.find("flag");
    auto name = reply.find("filename");
    // The flag goes through jsonToInteger, while the filename must be an actual non-empty JSON
    // string.
    if (flag == reply.end() || fnd::jsonToInteger(*flag) != 1 || name == reply.end() || !name->is_string() ||
        name->get_ref<const std::string&>().empty())
        return std::nullopt;
    return name->get<std::string>();
}

void QVMMyHandler::uploadAndSaveHeadImage(const std::shared_ptr<gfx::Image>& image,
                                          std::function<void(const std::optional<std::string>&)> done) {
    // The first step's reply carries no result code: read the reply, not the error beside it.
    uploadHeadImageWithImage(image, [done](const nlohmann::json& reply, const std::optional<fnd::Error>&) {
        // Only the reply decides: without a usable flag and filename this ends with no name, and
        // the save is never sent.
        const auto name = uploadedFileName(reply);
        if (!name) {
            if (done) done(std::nullopt);
            return;
        }
        // The name is captured by value so the completion can still hand it on after the outer
        // callback has returned; an error from the save gives none even though the upload stored
        // the file.
        uploadHeadImageWithSecond(*name, [done, name](const nlohmann::json&, const std::optional<fnd::Error>& error) {
            if (done) done(error ? std::nullopt : name);
        });
    });
}

bool QVMMyHandler::applyAccountOverview(const nlohmann::json& reply, const std::optional<fnd::Error>& error) {
    return applyAccountOverviewModel(reply, error) != nullptr;
}

std::shared_ptr<QVMMyInfoModel> QVMMyHandler::applyAccountOverviewModel(const nlohmann::json& reply,
                                                                        const std::optional<fnd::Error>& error) {
    // An error wins even when a reply object came with it.
    if (error || !reply.is_object()) return nullptr;
    auto data = reply.find("data");
    if (data == reply.end() || !data->is_object()) return nullptr;
    // An overview that names none of the fields has nothing to say: applying
    // it would wipe the stored account, certification included.
    const auto keys = QVMMyInfoModel::keyMap().keys();
    // For example {"data":{"other":1}} matches no key of the model's key map and returns null
    // without touching the account.
    if (std::none_of(keys.begin(), keys.end(), [&](const std::string& key) { return data->contains(key); }))
        return nullptr;
    auto model = QVMMyInfoModel::fromJSON(*data);
    if (!model) return nullptr;
    // Only a reply that passed every check above reaches this line and replaces the shared
    // account.
    QVMAccountInfo::sharedAccount()->configAccountModel(*model);
    return model;
}

void QVMMyHandler::refreshAccountInfoWithBlock(QVMResponseBlock block) {
    getAccountInfoWithBlock([block](const nlohmann::json& reply, const std::optional<fnd::Error>& error) {
        // The result is dropped: the caller's block runs with the raw reply whether or not
        // anything was applied.
        applyAccountOverview(reply, error);
        if (block) block(reply, error);
    });
}
