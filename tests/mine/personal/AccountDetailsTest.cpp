/*
 * Tests the account details page. It checks the avatar row and its action sheet, how the camera or
 * photo library is chosen, and the navigation bar tint around the picker. It then follows a picked
 * photo through the upload and save-name requests and the next overview, and checks failure
 * messages, overlapping picks, huge or broken files, and overview replies with no usable data. The
 * fixture writes a sample photo into the picker's library before each test. Each test logs in,
 * pushes the page and settles, and only then taps or calls page methods, because the rows and
 * requests exist only after that.
 */
#include <sys/resource.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "Tool/Category/UIColor/UIColor+ColorExtension.h"
#include "core/models/QVMMyInfoModel.h"
#include "core/session/QVMMyHandler.h"
#include "mine/personal/QVMAccountHeadCell.h"
#include "mine/personal/QVMAccountInfoViewController.h"
#include "platform/device/CaptureDevice.h"
#include "platform/device/CaptureFrame.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Image.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/ImagePickerController.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/TableView.h"
#include "service/Envelope.h"
#include "shell/widgets/QVMLoginNormalCell.h"
#include "tests/mine/MineScreenFixture.h"
#include "tests/platform/graphics/PNGMaker.h"

namespace {

using harness::UIDriver;
using Source = ui::ImagePickerControllerSourceType;

// A photo 60 by 40 pixels: red on the left third, green in the middle, blue on the right.
gfx::ImagePtr thirds() {
    // Row-major buffer: pixel (x, y) sits at y * 60 + x, so (25, 3) is index 205, which is green
    // because 20 <= 25 < 40.
    std::vector<uint32_t> px(60 * 40);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x) px[size_t(y) * 60 + size_t(x)] = x < 20 ? 0xFFFF0000 : x < 40 ? 0xFF00FF00 : 0xFF0000FF;
    return gfx::Image::fromPixels(60, 40, std::move(px));
}

// Shared helpers for the account page tests. They are built on the mine screen fixture's login,
// push, settle, request log and message log.
class AccountDetailsTest : public MineScreenTest {
protected:
    void SetUp() override {
        MineScreenTest::SetUp();
        // The library needs this file so pickFromLibrary can find an image view named "thirds" in
        // the picker's grid.
        ASSERT_TRUE(thirds()->writePNG(
            fnd::FileManager::join(ui::ImagePickerController::photoLibraryDirectory(), "thirds.png")));
    }

    // The details of the demo user, their first overview in.
    std::shared_ptr<QVMAccountInfoViewController> openDetails() {
        // The page depends on the logged-in user, so it must not be pushed before logIn. settle
        // lets the page's first overview request answer before the caller inspects the rows.
        logIn();
        auto page = push<QVMAccountInfoViewController>();
        settle();
        return page;
    }
    static std::shared_ptr<QVMAccountHeadCell> avatarRow(const std::shared_ptr<QVMAccountInfoViewController>& page) {
        // Section 0, row 0 is the avatar row. The cast gives null if that cell is not a
        // QVMAccountHeadCell, which is why callers ASSERT on it first.
        return std::dynamic_pointer_cast<QVMAccountHeadCell>(page->tableView->cellForRowAtIndexPath({0, 0}));
    }
    static std::string value(const std::shared_ptr<QVMAccountInfoViewController>& page, int row) {
        // Section 1 holds the plain rows. An empty string means either no cell at that index or a
        // cell of another type, so "" never proves an empty value on its own.
        auto cell = std::dynamic_pointer_cast<QVMLoginNormalCell>(page->tableView->cellForRowAtIndexPath({1, row}));
        return cell ? cell->rightLabel()->text() : "";
    }
    std::shared_ptr<ui::ImagePickerController> picker() const {
        // Null when nothing is presented or the presented controller is not an image picker.
        return std::dynamic_pointer_cast<ui::ImagePickerController>(stack->presentedViewController());
    }
    // The avatar sheet's button, then the picker's transition.
    void choose(const std::string& button) {
        // top() is cast without a check, so the account page must be the top of the stack when
        // choose is called. The first runFor(1) lets the sheet appear before its action is tapped.
        ASSERT_TRUE(UIDriver::tap(avatarRow(std::static_pointer_cast<QVMAccountInfoViewController>(top()))));
        runFor(1);
        ASSERT_TRUE(UIDriver::tapAlertAction(button));
        runFor(1);
    }
    // The photo "thirds" picked from the library, the picker gone, the replies in.
    void pickFromLibrary() {
        choose(QVMAccountInfoViewController::kLibraryTitle);
        // Takes the first image view whose image is named "thirds". If none is found nothing is
        // tapped, and the caller's later assertions fail instead of this loop.
        for (auto& v : UIDriver::findAll<ui::ImageView>())
            if (v->image() && v->image()->name() == "thirds") {
                ASSERT_TRUE(UIDriver::tap(v));
                break;
            }
        runFor(1);
        // runFor lets the picker dismiss, and settle lets the upload and save replies arrive.
        settle();
    }
    void replaceRoute(const std::string& path, nlohmann::json body) {
        // body is captured by value so the handler still has it after this call returns. From then
        // on every POST to the path answers with that body, whatever the request.
        service().route("POST", path, [body](const svc::ServiceRequest&) { return svc::ServiceReply::json(body); });
    }
};

TEST_F(AccountDetailsTest, TheAvatarRowAndItsSheet) {
    auto page = openDetails();
    ASSERT_TRUE(avatarRow(page));
    // Row heights come from each cell class's own cellHeight, so a change there shows up in both
    // places at once.
    EXPECT_EQ(page->tableView->rectForRowAtIndexPath({0, 0}).height(), QVMAccountHeadCell::cellHeight());
    EXPECT_EQ(page->tableView->rectForRowAtIndexPath({1, 1}).height(), QVMLoginNormalCell::cellHeight());
    // The demo user has no picture yet: the placeholder.
    EXPECT_EQ(avatarRow(page)->HeadImageView()->image(), gfx::Image::named("head"));
    EXPECT_EQ(avatarRow(page)->HeadImageView()->layer()->cornerRadius(), 30);

    ASSERT_TRUE(UIDriver::tap(avatarRow(page)));
    runFor(1);
    auto sheet = UIDriver::visibleAlert();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->preferredStyle(), ui::AlertControllerStyle::ActionSheet);
    EXPECT_EQ(sheet->title(), "");
    EXPECT_EQ(sheet->message(), "");
    std::vector<std::string> titles;
    for (auto& a : sheet->displayedActions()) titles.push_back(a->title());
    // Order matters: the vector comparison checks the displayed order as well as the titles.
    EXPECT_EQ(titles, (std::vector<std::string>{"拍照", "从相册中选择", "取消"}));
    ASSERT_TRUE(UIDriver::tapAlertAction("取消"));
    runFor(1);
    EXPECT_FALSE(stack->presentedViewController());
}

TEST_F(AccountDetailsTest, TheCameraWhenThereIsOneElseTheLibraryWithoutTheTint) {
    const auto white = gfx::Color::whiteColor();
    const auto blue = ext::colorWithHEX(QVMAccountInfoViewController::kLibraryTint);
    openDetails();
    // The appearance tint is global, so it is checked before, during and after each picker.
    EXPECT_EQ(ui::NavigationBar::appearance().tintColor, white);

    // A phone whose camera shows nothing: "拍照" opens the library, untinted.
    choose("拍照");
    ASSERT_TRUE(picker());
    EXPECT_EQ(picker()->sourceType(), Source::PhotoLibrary);
    EXPECT_TRUE(picker()->allowsEditing());
    EXPECT_EQ(picker()->view()->backgroundColor(), gfx::Color::clearColor());
    EXPECT_EQ(ui::NavigationBar::appearance().tintColor, white);
    ASSERT_TRUE(UIDriver::tapBarItem(false)); // "取消"
    runFor(1);
    EXPECT_FALSE(stack->presentedViewController());

    // "从相册中选择" tints the bars while the picker is up; back on the page they are white.
    choose("从相册中选择");
    EXPECT_EQ(picker()->sourceType(), Source::PhotoLibrary);
    EXPECT_EQ(ui::NavigationBar::appearance().tintColor, blue);
    ASSERT_TRUE(UIDriver::tapBarItem(false));
    runFor(1);
    EXPECT_EQ(ui::NavigationBar::appearance().tintColor, white);

    // With a picture before the camera, "拍照" opens the camera.
    dev::CaptureDevice::defaultDeviceWithMediaType()->captureFrame(dev::CaptureFrame(40, 40));
    choose("拍照");
    EXPECT_EQ(picker()->sourceType(), Source::Camera);
    EXPECT_EQ(ui::NavigationBar::appearance().tintColor, white);
    ASSERT_TRUE(UIDriver::tapText(ui::ImagePickerController::kShutterTitle));
    runFor(1);
    settle();
    // The shutter tap alone leads to exactly one save request, so the whole upload chain runs from
    // the camera path too.
    EXPECT_EQ(requests(QVMMyHandler::kSaveHeadPicPath).size(), 1u);
}

TEST_F(AccountDetailsTest, TheUploadAsTheStandInReceivesItThenTheServersAddress) {
    auto page = openDetails();
    pickFromLibrary();
    EXPECT_FALSE(stack->presentedViewController());
    ASSERT_TRUE(page->selectedImage);
    // The centre square of the photo, recompressed.
    EXPECT_EQ(page->selectedImage->pixelWidth(), 40);
    EXPECT_EQ(page->selectedImage->pixelHeight(), 40);

    const auto uploads = requests(QVMMyHandler::kUploadPath);
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(uploads[0].param("backJson"), "1");
    EXPECT_EQ(uploads[0].param("sizeMax"), "10485760");
    EXPECT_EQ(uploads[0].param("channel"), "hp");
    ASSERT_EQ(uploads[0].files.size(), 1u);
    EXPECT_EQ(uploads[0].files[0].name, "file");
    EXPECT_EQ(uploads[0].files[0].contentType, "image/png");
    auto sent = gfx::Image::decode(uploads[0].files[0].content);
    ASSERT_TRUE(sent);
    // Decoding what was sent proves the file part holds the cropped 40 pixel picture, not the 60
    // pixel original.
    EXPECT_EQ(sent->pixelWidth(), 40);
    const auto saves = requests(QVMMyHandler::kSaveHeadPicPath);
    ASSERT_EQ(saves.size(), 1u);
    // rfind with start position 0 only matches at the front, so this is a prefix test for "hp_".
    EXPECT_EQ(saves[0].param("filename").rfind("hp_", 0), 0u);
    EXPECT_TRUE(messages().empty());

    // The page's next appearance loads the server's address for it.
    page->viewWillAppear(false);
    settle();
    const auto address = page->headPic.value_or("");
    // The address must contain the saved filename under /proxy/upfile/hp/, so the overview answers
    // with the name the save request used.
    EXPECT_NE(address.find("/proxy/upfile/hp/" + saves[0].param("filename")), std::string::npos);
    EXPECT_EQ(QVMUser::sharedUser()->headPic(), address);
    auto shown = avatarRow(page)->HeadImageView()->image();
    ASSERT_TRUE(shown);
    // The row's image is a different object from selectedImage at 40 pixels, so after the overview
    // it shows the picture loaded from the address.
    EXPECT_NE(shown, page->selectedImage);
    EXPECT_EQ(shown->pixelWidth(), 40);
}

TEST_F(AccountDetailsTest, BothStepsShowThePickedPictureAtOnce) {
    auto page = openDetails();
    // Round-tripping through jpegData at the page's own quality gives the same kind of image a
    // real pick would hand over.
    page->selectedImage = gfx::Image::decode(thirds()->jpegData(QVMAccountInfoViewController::kJPEGQuality));
    page->uploadImage();
    settle();
    EXPECT_EQ(avatarRow(page)->HeadImageView()->image(), page->selectedImage);
    // A reload before an overview names the new address keeps it.
    page->tableView->reloadData();
    // reloadData rebuilds the cell, so the picture must live on the page rather than only in the
    // old cell.
    EXPECT_EQ(avatarRow(page)->HeadImageView()->image(), page->selectedImage);
    EXPECT_TRUE(messages().empty());
    // Nothing is kept on the device until the next overview.
    EXPECT_EQ(page->headPic, std::optional<std::string>(""));
}

TEST_F(AccountDetailsTest, AFailedStepShowsTheMessageAndKeepsThePicture) {
    auto page = openDetails();
    const auto placeholder = gfx::Image::named("head");
    // what labels the case in failure output. arrange makes one step fail. saves is how many save
    // requests that failure still lets through.
    struct Case {
        const char* what;
        std::function<void()> arrange;
        size_t saves;
    };
    // The second case replaces the proxy for good, so it comes last.
    const std::vector<Case> cases = {
        {"save refused",
         [&] { service().state().forceEnvelopeCode(QVMMyHandler::kSaveHeadPicPath, 1, 1, "图片不存在"); }, 1},
        {"flag 0", [&] { replaceRoute(QVMMyHandler::kUploadPath, {{"flag", 0}, {"msg", "文件格式错误"}}); }, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Counting from before keeps the second case's count separate from the first's.
        const size_t before = requests(QVMMyHandler::kSaveHeadPicPath).size();
        c.arrange();
        page->selectedImage = thirds();
        page->uploadImage();
        settle();
        // A refused save still sends its request (1). An upload answered with flag 0 stops before
        // any save (0).
        EXPECT_EQ(requests(QVMMyHandler::kSaveHeadPicPath).size() - before, c.saves);
        EXPECT_EQ(messages(), std::vector<std::string>{"上传失败"});
        // The placeholder stays and selectedImage is kept, so a failure shows the message without
        // changing the row.
        EXPECT_EQ(avatarRow(page)->HeadImageView()->image(), placeholder);
        EXPECT_TRUE(page->selectedImage);
        // Clearing the log lets the next case expect exactly one message again.
        clearMessages();
    }
}

TEST_F(AccountDetailsTest, OnlyTheLatestPickReachesTheRow) {
    auto page = openDetails();
    auto first = thirds();
    auto second = gfx::Image::withColor(gfx::Color::blueColor(), {30, 30});
    page->selectedImage = first;
    page->uploadImage();
    // A second pick before the first upload has answered.
    page->didFinishPickingMediaWithInfo(*ui::ImagePickerController::create(), {second, second, {}});
    settle();
    // Both picks reach the upload endpoint. Only the second, 30 by 30, is saved and shown, so the
    // first upload's answer is dropped when it comes back.
    EXPECT_EQ(requests(QVMMyHandler::kUploadPath).size(), 2u);
    // The first goes no further than its upload.
    const auto saves = requests(QVMMyHandler::kSaveHeadPicPath);
    ASSERT_EQ(saves.size(), 1u);
    EXPECT_EQ(avatarRow(page)->HeadImageView()->image(), page->selectedImage);
    EXPECT_EQ(page->selectedImage->pixelWidth(), 30);
    EXPECT_TRUE(messages().empty());

    // A pick without an edited picture uploads nothing.
    page->didFinishPickingMediaWithInfo(*ui::ImagePickerController::create(), {first, nullptr, {}});
    settle();
    // With a null second element the upload count stays at 2 and selectedImage keeps the 30 pixel
    // picture.
    EXPECT_EQ(requests(QVMMyHandler::kUploadPath).size(), 2u);
    EXPECT_EQ(page->selectedImage->pixelWidth(), 30);
}

long peakResidentKB() {
    // ru_maxrss is the largest resident size the process has reached and never goes down, so a
    // difference of two readings measures only new growth.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// A temporary stream writes the bytes in binary mode and closes when the statement ends, so the
// file is complete before the picker reads it.
void writeFile(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

TEST_F(AccountDetailsTest, AHugePictureUploadsItsCentreAt640PixelsWhileThePageKeepsTurning) {
    const std::string big = testpng::halvesPNG(16384);
    // 2u << 20 is 2,097,152 bytes, so the file on disk stays small however large its pixel size.
    EXPECT_LT(big.size(), 2u << 20);
    writeFile(fnd::FileManager::join(ui::ImagePickerController::photoLibraryDirectory(), "big.png"), big);
    auto page = openDetails();
    const long peakBefore = peakResidentKB();
    choose(QVMAccountInfoViewController::kLibraryTitle);
    std::shared_ptr<ui::ImageView> photo;
    for (auto& v : UIDriver::findAll<ui::ImageView>())
        if (v->image() && v->image()->name() == "big") photo = v;
    ASSERT_TRUE(photo);
    // The grid holds a placeholder or a thumbnail, never the picture's bitmap.
    EXPECT_LE(photo->image()->pixelWidth(), 256);
    ASSERT_FALSE(page->selectedImage);
    ASSERT_TRUE(UIDriver::tap(photo));
    // The tap returns at once; the main loop turns while a worker prepares the picture.
    EXPECT_FALSE(page->selectedImage);
    auto turns = std::make_shared<int>(0);
    auto turn = std::make_shared<std::function<void()>>();
    *turn = [turns, weakPage = std::weak_ptr(page), weakTurn = std::weak_ptr(turn)] {
        ++*turns;
        // A short pause per turn keeps the count (and the freed memory the
        // sanitizer holds back) small; the result does not hang on it.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        auto p = weakPage.lock();
        if (p && !p->selectedImage)
            if (auto t = weakTurn.lock()) fnd::MainQueue::async(*t);
    };
    fnd::MainQueue::async(*turn);
    // Waits up to 120 for the picture. More than 10 turns in that time shows the main queue kept
    // running while the picture was being prepared.
    ASSERT_TRUE(waitFor([&] { return page->selectedImage != nullptr; }, 120));
    EXPECT_GT(*turns, 10);
    runFor(1);
    settle();
    const auto uploads = requests(QVMMyHandler::kUploadPath);
    ASSERT_EQ(uploads.size(), 1u);
    auto sent = gfx::Image::decode(uploads[0].files.at(0).content);
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->pixelWidth(), 640);
    EXPECT_EQ(sent->pixelHeight(), 640);
    // The centre square of black and white halves, scaled.
    EXPECT_LT(sent->pixelAt(100, 320).red(), 0.1);
    EXPECT_GT(sent->pixelAt(540, 320).red(), 0.9);
    EXPECT_EQ(requests(QVMMyHandler::kSaveHeadPicPath).size(), 1u);
    EXPECT_TRUE(messages().empty());
    // A bitmap of the whole picture would take a gigabyte.
    EXPECT_LT(peakResidentKB() - peakBefore, 300L * 1024);
}

TEST_F(AccountDetailsTest, APictureTooLargeToDecodeIsRefusedFromItsHeader) {
    // A JPEG whose header claims 9000 by 9000 pixels: 81 megapixels.
    std::string jpeg = thirds()->jpegData(0.9);
    // 0xFF 0xC0 is the JPEG baseline frame marker. After it come two length bytes and one
    // precision byte, so height is big-endian at +5 and +6 and width at +7 and +8.
    const auto sof = jpeg.find("\xFF\xC0");
    ASSERT_NE(sof, std::string::npos);
    // 9000 >> 8 is 35 and 9000 & 0xFF is 40, and 35 * 256 + 40 = 9000.
    jpeg[sof + 5] = char(9000 >> 8);
    jpeg[sof + 6] = char(9000 & 0xFF);
    jpeg[sof + 7] = char(9000 >> 8);
    jpeg[sof + 8] = char(9000 & 0xFF);
    writeFile(fnd::FileManager::join(ui::ImagePickerController::photoLibraryDirectory(), "huge.jpg"), jpeg);
    auto page = openDetails();
    choose(QVMAccountInfoViewController::kLibraryTitle);
    std::shared_ptr<ui::ImageView> photo;
    for (auto& v : UIDriver::findAll<ui::ImageView>())
        if (v->image() && v->image()->name() == "huge") photo = v;
    ASSERT_TRUE(photo);
    ASSERT_TRUE(UIDriver::tap(photo));
    runFor(1);
    settle();
    EXPECT_EQ(messages(), std::vector<std::string>{"上传失败"});
    // The refusal comes before any upload request, judged from the header alone.
    EXPECT_TRUE(requests(QVMMyHandler::kUploadPath).empty());
    EXPECT_FALSE(stack->presentedViewController());
}

TEST_F(AccountDetailsTest, APictureThatDoesNotDecodeWholeIsRefusedAndTheOldAvatarKept) {
    // A PNG cut to a third of its bytes: its header lists it.
    const std::string png = thirds()->pngData();
    writeFile(fnd::FileManager::join(ui::ImagePickerController::photoLibraryDirectory(), "cut.png"),
              png.substr(0, png.size() / 3));
    auto page = openDetails();
    const auto before = avatarRow(page)->HeadImageView()->image();
    choose(QVMAccountInfoViewController::kLibraryTitle);
    std::shared_ptr<ui::ImageView> photo;
    for (auto& v : UIDriver::findAll<ui::ImageView>())
        if (v->image() && v->image()->name() == "cut") photo = v;
    ASSERT_TRUE(photo);
    ASSERT_TRUE(UIDriver::tap(photo));
    // The global queue is drained before the main loop turns, so the failed decode is finished
    // when runFor and settle run.
    fnd::GlobalQueue::drain();
    runFor(1);
    settle();
    EXPECT_EQ(messages(), std::vector<std::string>{"上传失败"});
    EXPECT_TRUE(requests(QVMMyHandler::kUploadPath).empty());
    // The row keeps the image it had before the pick, with no upload sent.
    EXPECT_EQ(avatarRow(page)->HeadImageView()->image(), before);
    EXPECT_FALSE(stack->presentedViewController());
}

TEST_F(AccountDetailsTest, AnOverviewWithoutUsableDataKeepsWhatTheOpenerGave) {
    logIn();
    auto page = std::make_shared<QVMAccountInfoViewController>();
    // These stand in for what an opener would pass. Each overview reply below must leave them
    // untouched.
    page->checked = true;
    page->idNumber = "110101199003077777";
    page->headPic = "";
    const std::vector<nlohmann::json> replies = {
        {{"retcode", 0}, {"data", nlohmann::json::object()}},
        {{"retcode", 0}, {"data", "none"}},
        {{"retcode", 0}},
    };
    for (const auto& reply : replies) {
        SCOPED_TRACE(reply.dump());
        replaceRoute(QVMMyHandler::kOverviewPath, reply);
        // The first pass pushes the page, which loads its view. Later passes call viewWillAppear
        // directly to request the overview again.
        if (!page->isViewLoaded()) push(page);
        else page->viewWillAppear(false);
        settle();
        EXPECT_TRUE(page->checked);
        // The 18-character number is shown with its first six and last four kept and the eight
        // between masked.
        EXPECT_EQ(value(page, 1), "110101********7777");
        EXPECT_FALSE(page->userInfoModel);
    }
    // A refresh budget spent on -402 ends with neither reply nor error.
    service().state().forceEnvelopeCode(QVMMyHandler::kOverviewPath, -402, 10);
    page->viewWillAppear(false);
    settle();
    EXPECT_EQ(value(page, 1), "110101********7777");
    // Row 0 shows the logged-in user's masked phone, which the failed refresh leaves as it was.
    EXPECT_EQ(value(page, 0), "138****8000");
    EXPECT_TRUE(page->checked);
}

} // namespace
