#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "core/network/QVMHandler.h"

class QVMMyInfoModel;
namespace gfx {
class Image;
}

// The account requests: the overview, the activity entry, feedback and the
// two-step head-picture upload. Each hands the client's (reply, error) on.
class QVMMyHandler : public QVMHandler {
public:
    static constexpr const char* kOverviewPath = "/mapi/user/userInfoOverview";
    static constexpr const char* kAppActPath = "/cms/act/appAct";
    static constexpr const char* kFeedbackPath = "/cms/feedback/submit";
    static constexpr const char* kUploadPath = "/proxy/upfile/upload";
    static constexpr const char* kSaveHeadPicPath = "/mapi/user/saveHeadPic";
    static constexpr long long kUploadSizeMax = 10485760; // 10 MiB

    static void getAccountInfoWithBlock(QVMResponseBlock block);
    static void getAppActiveInfoWithBlock(QVMResponseBlock block);
    // "content" and "contactType", each only when given. A request that ends
    // with neither reply nor error arrives as an error: it is no success.
    static void feedBackWithContent(const std::optional<std::string>& content, const std::optional<std::string>& phone,
                                    QVMResponseBlock block);
    // Multipart: "backJson", "sizeMax", "channel" and the PNG as part "file",
    // named by the current time ("%f.png"). The proxy answers {"flag",
    // "filename"} without a result code, so its reply comes beside an error.
    static void uploadHeadImageWithImage(const std::shared_ptr<gfx::Image>& image, QVMResponseBlock block);
    // Saves the uploaded name as the head picture; neither reply nor error arrives as an error.
    static void uploadHeadImageWithSecond(const std::optional<std::string>& filename, QVMResponseBlock block);

    // Both steps: the upload, then the save of the name it gave. The
    // completion gets the stored name, or none when either step failed.
    static void uploadAndSaveHeadImage(const std::shared_ptr<gfx::Image>& image,
                                       std::function<void(const std::optional<std::string>& filename)> done);
    // The stored name of an upload reply: "flag" 1 and a non-empty "filename".
    static std::optional<std::string> uploadedFileName(const nlohmann::json& reply);

    // Puts an overview reply into the account info. A reply that carries no
    // "data" object, a "data" with none of the sixteen keys, a failure, or an
    // end with neither changes nothing.
    static bool applyAccountOverview(const nlohmann::json& reply, const std::optional<fnd::Error>& error);
    // The same, giving the overview it applied (none when it applied nothing).
    static std::shared_ptr<QVMMyInfoModel> applyAccountOverviewModel(const nlohmann::json& reply,
                                                                     const std::optional<fnd::Error>& error);
    // The overview request, applied as above; then the block with the reply and error.
    static void refreshAccountInfoWithBlock(QVMResponseBlock block);
};
