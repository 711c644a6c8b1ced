#pragma once

#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "core/network/QVMLatestRequest.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ImagePickerController.h"
#include "shell/base/QVMBaseTableViewController.h"

class QVMMyInfoModel;

// The account details ("账户详情"): the head picture, which the user changes
// from the camera or the photo library, the bound phone and the real-name
// state, from the account overview fetched on every appearance. The phone
// row leads to the bound phone and its change; the real-name row to the
// read-only page once certified, else to the form.
class QVMAccountInfoViewController : public QVMBaseTableViewController, public ui::ImagePickerControllerDelegate {
    FND_CLASS(QVMAccountInfoViewController, QVMBaseTableViewController)

public:
    static constexpr const char* kTitle = "账户详情";
    static constexpr int kHeadSection = 0;
    static constexpr int kInfoSection = 1;
    static constexpr int kPhoneRow = 0;
    static constexpr int kRealNameRow = 1;
    static constexpr const char* kCameraTitle = "拍照";
    static constexpr const char* kLibraryTitle = "从相册中选择";
    static constexpr const char* kCancelTitle = "取消";
    static constexpr const char* kUploadFailedText = "上传失败";
    // The bars' item colour while the photo library is up.
    static constexpr uint32_t kLibraryTint = 0x1889CD;
    // What the picked picture is recompressed to before its upload.
    static constexpr double kJPEGQuality = 0.001;

    QVMAccountInfoViewController() = default;

    // Filled by the opener, then from each overview.
    bool checked = false;
    std::optional<std::string> idNumber;
    std::optional<std::string> headPic;
    std::shared_ptr<QVMMyInfoModel> userInfoModel;
    // The last pick, recompressed; in memory only.
    gfx::ImagePtr selectedImage;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    void getAccountInfo();
    // Applies an overview reply and reloads the rows; false (nothing
    // changed) when the reply holds no usable overview.
    bool doWithResponseData(const nlohmann::json& reply);

    int numberOfSections(ui::TableView&) override { return 2; }
    int numberOfRowsInSection(ui::TableView&, int section) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;
    void didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;

    // The sheet of the avatar row: "拍照" (0) or "从相册中选择" (1).
    void showAvatarSheet();
    void sheetClickWithIndex(long index);
    bool didFinishPickingMediaWithInfo(ui::ImagePickerController& picker,
                                       const ui::ImagePickerMediaInfo& info) override;
    // The file, then its name as the head picture. Only the latest pick's
    // outcome reaches the row or shows a message; an older one goes no further.
    void uploadImage();
    void uploadHeadImageSecond(const std::string& filename);

private:
    std::shared_ptr<QVMAccountInfoViewController> strongSelf() {
        return std::static_pointer_cast<QVMAccountInfoViewController>(self());
    }
    void pushRealName();

    // Each pick makes the uploads of earlier ones stale; an upload carries the
    // ticket of its own pick.
    QVMLatestRequest picks_;
    // A picture whose upload succeeded shows until an overview asked for
    // after that success answers (one asked for before may still name the
    // old picture): a save makes the tickets of the overviews asked so far stale.
    gfx::ImagePtr savedPicture_;
    QVMLatestRequest overviewsSinceSave_;
};
