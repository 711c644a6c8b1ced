/*
 * Shows the account details: a head section with the avatar and an info section with the phone and
 * real-name rows, filled from the account overview that is fetched on each appearance. Tapping the
 * avatar offers camera or library. The picked picture is recompressed off the main queue, then
 * uploaded in two steps: a file upload that yields a file name, then a second call with that name.
 * picks_ tokens let only the latest pick pass each stage. overviewsSinceSave_ stops an overview
 * requested before a save from clearing the saved picture, which the head cell shows in place of
 * headPic until a later overview clears it.
 */
#include "mine/personal/QVMAccountInfoViewController.h"

#include <nlohmann/json.hpp>

#include "Tool/Category/NSString/NSString+BFExtension.h"
#include "Tool/Category/UIColor/UIColor+ColorExtension.h"
#include "account/phone/QVMPhoneAuthenDetailViewController.h"
#include "account/realname/QVMRealNameAuthenticatedViewController.h"
#include "account/realname/QVMRealNameAuthenticatingViewController.h"
#include "core/models/QVMMyInfoModel.h"
#include "core/session/QVMMyHandler.h"
#include "core/session/QVMUser.h"
#include "mine/personal/QVMAccountHeadCell.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "shell/widgets/QVMAlertController.h"
#include "shell/widgets/QVMLoginNormalCell.h"

FND_REGISTER_CLASS(QVMAccountInfoViewController);

namespace {
// Height for any section other than the head and info sections, which have no rows.
constexpr double kNoRowHeight = 0.01;
} // namespace

void QVMAccountInfoViewController::viewDidLoad() {
    QVMBaseTableViewController::viewDidLoad();
    setTitle(kTitle);
    // Both cell types are registered once at load, so cellForRowAtIndexPath can dequeue them.
    QVMAccountHeadCell::registerWithTableView(*tableView);
    QVMLoginNormalCell::registerWithTableView(*tableView);
}

void QVMAccountInfoViewController::viewWillAppear(bool animated) {
    QVMBaseTableViewController::viewWillAppear(animated);
    // The bar tint goes back to white on each appearance, undoing the library tint that
    // sheetClickWithIndex may have set for the picker.
    ui::NavigationBar::appearance().tintColor = gfx::Color::whiteColor();
    // The overview is fetched again on each appearance, so changes made on the pages pushed from
    // here show on return.
    getAccountInfo();
}

void QVMAccountInfoViewController::getAccountInfo() {
    // The callback holds the page strongly, so the page lives until the reply arrives.
    auto screen = strongSelf();
    QVMMyHandler::getAccountInfoWithBlock(
        [screen, sinceSave = overviewsSinceSave_.current()](const nlohmann::json& reply,
                                                            const std::optional<fnd::Error>& error) {
            // A failure changes nothing: the page keeps what it shows.
            if (error) return;
            // An overview requested after the last save clears the saved picture, so the server's
            // headPic is used again; one requested before the save keeps it. If the reply holds no
            // usable overview, the picture taken out is put back.
            auto saved = screen->savedPicture_;
            if (sinceSave.isLatest()) screen->savedPicture_.reset();
            if (!screen->doWithResponseData(reply)) screen->savedPicture_ = saved;
        });
}

bool QVMAccountInfoViewController::doWithResponseData(const nlohmann::json& reply) {
    // No usable overview (no "data" object, nothing in it) is no answer.
    auto model = QVMMyHandler::applyAccountOverviewModel(reply, std::nullopt);
    if (!model) return false;
    userInfoModel = model;
    // The shared user's head picture changes only when the overview carries one; an absent one
    // leaves it as it is.
    if (model->headPic) QVMUser::sharedUser()->setHeadPic(model->headPic);
    // checked needs idChecked both present and non-zero; a missing value or 0 reads as not
    // verified.
    checked = model->idChecked && *model->idChecked != 0;
    idNumber = model->idNumber;
    headPic = model->headPic;
    // Before the view loads tableView can be null; the fields are updated all the same.
    if (tableView) tableView->reloadData();
    return true;
}

int QVMAccountInfoViewController::numberOfRowsInSection(ui::TableView&, int section) {
    // One avatar row, two info rows (phone and real name, by their row constants), none in any
    // other section.
    if (section == kHeadSection) return 1;
    return section == kInfoSection ? 2 : 0;
}

std::optional<double> QVMAccountInfoViewController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& ip) {
    if (ip.section == kHeadSection) return QVMAccountHeadCell::cellHeight();
    if (ip.section == kInfoSection) return QVMLoginNormalCell::cellHeight();
    return kNoRowHeight;
}

std::shared_ptr<ui::TableViewCell> QVMAccountInfoViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                                      const ui::IndexPath& ip) {
    if (ip.section == kHeadSection) {
        auto cell = QVMAccountHeadCell::cellForRowAtIndexPath(ip, table);
        if (!cell) return nullptr;
        // A freshly saved picture wins over headPic, whose address can still name the old picture
        // until a later overview arrives.
        if (savedPicture_) cell->showPicture(savedPicture_);
        else cell->loadHeadPic(headPic);
        return cell;
    }
    auto cell = QVMLoginNormalCell::cellForRowAtIndexPath(ip, table);
    if (!cell) return nullptr;
    if (ip.row == kPhoneRow) {
        const auto phone = QVMUser::sharedUser()->phone();
        cell->leftLabel()->setText("手机认证");
        // An absent or empty phone reads 未认证; any other phone is shown masked by showSecurePhone.
        cell->rightLabel()->setText(phone && !phone->empty() ? ext::showSecurePhone(*phone) : "未认证");
    } else {
        cell->leftLabel()->setText("实名认证");
        // The ID number shows, masked, only when checked; a checked account with no number passes
        // an empty string.
        cell->rightLabel()->setText(checked ? ext::hidenIdCardNumber(idNumber.value_or("")) : "未实名");
    }
    return cell;
}

void QVMAccountInfoViewController::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) {
    QVMBaseTableViewController::didSelectRowAtIndexPath(table, ip);
    if (ip.section == kHeadSection) {
        showAvatarSheet();
    } else if (ip.section == kInfoSection && ip.row == kRealNameRow) {
        pushRealName();
    } else if (ip.section == kInfoSection && ip.row == kPhoneRow) {
        // Every push needs a navigation controller; without one the tap does nothing.
        if (auto nav = navigationController())
            nav->pushViewController(std::make_shared<QVMPhoneAuthenDetailViewController>(), true);
    }
}

void QVMAccountInfoViewController::pushRealName() {
    auto nav = navigationController();
    if (!nav) return;
    // A verified user sees the verified page with the current model; anyone else gets the form.
    if (checked) {
        auto page = std::make_shared<QVMRealNameAuthenticatedViewController>();
        page->userInfoModel = userInfoModel;
        nav->pushViewController(page, true);
        return;
    }
    auto form = std::make_shared<QVMRealNameAuthenticatingViewController>();
    std::weak_ptr<QVMAccountInfoViewController> weak = strongSelf();
    // The form's success callback holds the page weakly, so the pushed form does not keep this
    // page alive.
    form->certSuccessBlock = [weak] {
        if (auto screen = weak.lock()) screen->popToViewController();
    };
    nav->pushViewController(form, true);
}

void QVMAccountInfoViewController::showAvatarSheet() {
    std::weak_ptr<QVMAccountInfoViewController> weak = strongSelf();
    // The sheet's callback holds the page weakly; index 0 is the camera title and 1 the library
    // title, in the order they are passed.
    auto sheet = QVMAlertController::sheetWithTitle("", "", kCancelTitle, nullptr, {kCameraTitle, kLibraryTitle},
                                                    [weak](long index) {
                                                        if (auto screen = weak.lock()) screen->sheetClickWithIndex(index);
                                                    });
    presentViewController(sheet, true);
}

void QVMAccountInfoViewController::sheetClickWithIndex(long index) {
    using Source = ui::ImagePickerControllerSourceType;
    auto picker = ui::ImagePickerController::create();
    // Index 0 tries the camera; any other index tries the library and tints the navigation bar
    // kLibraryTint, which viewWillAppear resets.
    if (index == 0) {
        // No camera: the picker stays on its default, the photo library.
        if (ui::ImagePickerController::isSourceTypeAvailable(Source::Camera)) picker->setSourceType(Source::Camera);
    } else if (ui::ImagePickerController::isSourceTypeAvailable(Source::PhotoLibrary)) {
        picker->setSourceType(Source::PhotoLibrary);
        ui::NavigationBar::appearance().tintColor = ext::colorWithHEX(kLibraryTint);
    }
    picker->setDelegate(strongSelf());
    // With editing allowed the picker returns editedImage, the only image that
    // didFinishPickingMediaWithInfo goes on to upload.
    picker->setAllowsEditing(true);
    picker->view()->setBackgroundColor(gfx::Color::clearColor());
    presentViewController(picker, true);
}

bool QVMAccountInfoViewController::didFinishPickingMediaWithInfo(ui::ImagePickerController& picker,
                                                                 const ui::ImagePickerMediaInfo& info) {
    if (info.editedImage) {
        // Decoding, scaling and the recompression run on a worker, so the
        // page stays responsive; the upload follows on the main queue. A
        // later pick takes over at once, this one's preparation included.
        const auto pick = picks_.issue();
        auto screen = strongSelf();
        fnd::GlobalQueue::async([screen, pick, edited = info.editedImage] {
            // Encoding at kJPEGQuality and decoding again yields an image built from the
            // compressed bytes; an empty encoding or a failed decode leaves it null and shows the
            // failure text.
            const std::string jpeg = edited->jpegData(kJPEGQuality);
            auto recompressed = jpeg.empty() ? nullptr : gfx::Image::decode(jpeg);
            fnd::MainQueue::async([screen, pick, recompressed] {
                // A pick overtaken while it was being prepared is dropped without any message.
                if (!pick.isLatest()) return;
                if (!recompressed) {
                    screen->showHudWithText(kUploadFailedText);
                    return;
                }
                screen->selectedImage = recompressed;
                screen->uploadImage();
            });
        });
    } else if (info.originalImage && picker.allowsEditing()) {
        // A picture too large to crop: refused as an upload that failed.
        showHudWithText(kUploadFailedText);
    }
    // The picker is dismissed in every case, including when no image came back.
    picker.dismissViewControllerAnimated(true);
    return true;
}

void QVMAccountInfoViewController::uploadImage() {
    // Both upload steps capture picks_.current() when they are called, so a newer pick issued in
    // between stops each step.
    auto screen = strongSelf();
    QVMMyHandler::uploadHeadImageWithImage(
        selectedImage,
        [screen, pick = picks_.current()](const nlohmann::json& reply, const std::optional<fnd::Error>&) {
            // A later pick has taken over: this one goes no further.
            if (!pick.isLatest()) return;
            // The proxy's reply carries no result code: the reply decides, not the error beside it.
            if (auto name = QVMMyHandler::uploadedFileName(reply)) screen->uploadHeadImageSecond(*name);
            else screen->showHudWithText(kUploadFailedText);
        });
}

void QVMAccountInfoViewController::uploadHeadImageSecond(const std::string& filename) {
    auto screen = strongSelf();
    // The picture is captured now, so a later selectedImage does not change what this save stores
    // or shows.
    auto picture = selectedImage;
    QVMMyHandler::uploadHeadImageWithSecond(
        filename, [screen, pick = picks_.current(), picture](const nlohmann::json&,
                                                             const std::optional<fnd::Error>& error) {
            if (!pick.isLatest()) return;
            if (error) {
                screen->showHudWithText(kUploadFailedText);
                return;
            }
            // On success the picture is kept and overviewsSinceSave_ is invalidated, so overviews
            // already in flight leave it alone; the next overview requested clears it.
            screen->savedPicture_ = picture;
            screen->overviewsSinceSave_.invalidate();
            if (!screen->tableView) return;
            // The visible head cell, if there is one, is updated in place without a reload; a cell
            // made later takes savedPicture_ in cellForRowAtIndexPath.
            auto cell = std::dynamic_pointer_cast<QVMAccountHeadCell>(
                screen->tableView->cellForRowAtIndexPath(ui::IndexPath{kHeadSection, 0}));
            if (cell) cell->showPicture(picture);
        });
}
