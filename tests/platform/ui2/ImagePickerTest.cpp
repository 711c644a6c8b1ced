/*
 * Tests the image picker against files written to its photo library directory and a capture device
 * fed by hand. The checks cover which files show, what a tap hands the delegate, thumbnail
 * decoding and memory use, cancel handling, and camera availability. present builds a picker with
 * a source and an editing flag, presents it from the window's root without animation and runs the
 * clock for one second. photoView finds an image view by its image's name, and the recording
 * delegate's answers flag decides whether it takes on the dismissal or leaves it to the picker.
 */
#include <sys/resource.h>

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/device/CaptureDevice.h"
#include "platform/device/CaptureFrame.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/FileManager.h"
#include "platform/graphics/Image.h"
#include "platform/testing/HarvestTest.h"
#include "platform/testing/UIDriver.h"
#include "platform/ui/ImagePickerController.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Window.h"
#include "tests/platform/graphics/PNGMaker.h"

using namespace ui;
using harness::UIDriver;
using Source = ImagePickerControllerSourceType;

namespace {

// Reads the process's peak resident size so far; since it never falls, the rise across a step
// shows the most that step held at once.
long peakResidentKB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

class RecordingPickerDelegate : public ImagePickerControllerDelegate {
public:
    // Returned from both callbacks; per the tests, true leaves the picker presented for the
    // delegate to dismiss, and false makes the picker dismiss itself.
    bool answers = true;
    std::vector<ImagePickerMediaInfo> picks;
    int cancels = 0;

    bool didFinishPickingMediaWithInfo(ImagePickerController&, const ImagePickerMediaInfo& info) override {
        picks.push_back(info);
        return answers;
    }
    bool imagePickerControllerDidCancel(ImagePickerController&) override {
        ++cancels;
        return answers;
    }
};

// A picture whose left half is red and right half blue, `w` by `h` pixels.
gfx::ImagePtr halves(int w, int h) {
    std::vector<uint32_t> px(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) px[size_t(y) * size_t(w) + size_t(x)] = x < w / 2 ? 0xFFFF0000 : 0xFF0000FF;
    return gfx::Image::fromPixels(w, h, std::move(px));
}

class ImagePickerTest : public harness::HarvestTest {
protected:
    void SetUp() override {
        HarvestTest::SetUp();
        window = Window::create();
        root = std::make_shared<ViewController>();
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        delegate = std::make_shared<RecordingPickerDelegate>();
    }

    std::shared_ptr<ImagePickerController> present(Source source, bool editing = true) {
        auto picker = ImagePickerController::create();
        picker->setSourceType(source);
        picker->setAllowsEditing(editing);
        picker->setDelegate(delegate);
        root->presentViewController(picker, false);
        // Running a second lets the presentation and any queued work settle before the caller
        // checks anything.
        runFor(1);
        return picker;
    }

    static std::shared_ptr<ImageView> photoView(const std::string& name) {
        for (auto& v : UIDriver::findAll<ImageView>())
            if (v->image() && v->image()->name() == name) return v;
        return nullptr;
    }

    std::shared_ptr<Window> window;
    std::shared_ptr<ViewController> root;
    std::shared_ptr<RecordingPickerDelegate> delegate;
};

TEST_F(ImagePickerTest, TheLibraryShowsItsPicturesByNameAndATapPicksTheCentreSquare) {
    const std::string photos = ImagePickerController::photoLibraryDirectory();
    ASSERT_TRUE(halves(40, 20)->writePNG(fnd::FileManager::join(photos, "wide.png")));
    ASSERT_TRUE(fnd::FileManager::writeFile(fnd::FileManager::join(photos, "tall.JPG"),
                                            halves(10, 30)->jpegData(0.9)));
    ASSERT_TRUE(fnd::FileManager::writeFile(fnd::FileManager::join(photos, "notes.txt"), "not a picture"));
    ASSERT_TRUE(fnd::FileManager::writeFile(fnd::FileManager::join(photos, "broken.png"), "not a png"));
    // Three files count: the .png, the upper-case .JPG and the broken .png, while the .txt is left
    // out, so files are chosen by extension, not by whether their data decodes.
    EXPECT_EQ(ImagePickerController::photoLibraryFiles().size(), 3u);
    EXPECT_TRUE(ImagePickerController::isSourceTypeAvailable(Source::PhotoLibrary));

    auto picker = present(Source::PhotoLibrary);
    EXPECT_EQ(root->presentedViewController(), picker);
    EXPECT_TRUE(UIDriver::findByText(ImagePickerController::kLibraryTitle));
    ASSERT_TRUE(photoView("tall"));
    ASSERT_TRUE(photoView("wide"));
    EXPECT_FALSE(photoView("broken"));

    ASSERT_TRUE(UIDriver::tap(photoView("wide")));
    ASSERT_EQ(delegate->picks.size(), 1u);
    const auto& info = delegate->picks[0];
    EXPECT_EQ(info.originalImage->name(), "wide");
    // With editing on, the crop is the centred square of side min(40, 20) = 20, starting at x =
    // (40 - 20) / 2 = 10.
    EXPECT_EQ(info.cropRect, Rect(10, 0, 20, 20));
    ASSERT_TRUE(info.editedImage);
    EXPECT_EQ(info.editedImage->pixelWidth(), 20);
    EXPECT_EQ(info.editedImage->pixelHeight(), 20);
    // The crop holds the middle: red on its left, blue on its right.
    EXPECT_EQ(info.editedImage->pixelAt(0, 10), gfx::Color::redColor());
    EXPECT_EQ(info.editedImage->pixelAt(19, 10), gfx::Color::blueColor());
    // A delegate that answers is the one to dismiss it.
    runFor(1);
    EXPECT_EQ(root->presentedViewController(), picker);

    // Without editing there is no crop; a delegate that does not answer
    // leaves the picker to dismiss itself.
    picker->dismissViewControllerAnimated(false);
    runFor(1);
    delegate->answers = false;
    picker = present(Source::PhotoLibrary, false);
    ASSERT_TRUE(UIDriver::tap(photoView("tall")));
    ASSERT_EQ(delegate->picks.size(), 2u);
    // Without editing no edited image is given.
    EXPECT_FALSE(delegate->picks[1].editedImage);
    runFor(1);
    // The delegate returned false, so the picker dismissed itself once the clock ran.
    EXPECT_FALSE(root->presentedViewController());
}

TEST_F(ImagePickerTest, TheGridShowsPlaceholdersThenThumbnailsDecodedOffTheMainThreadAtTheirSize) {
    const std::string photos = ImagePickerController::photoLibraryDirectory();
    // A 16384 by 16384 PNG (a gigabyte as a bitmap, a few kilobytes as a file),
    // a JPEG larger than a cell, and a PNG cut short.
    ASSERT_TRUE(fnd::FileManager::writeFile(fnd::FileManager::join(photos, "huge.png"), testpng::halvesPNG(16384)));
    ASSERT_TRUE(fnd::FileManager::writeFile(fnd::FileManager::join(photos, "photo.jpg"), halves(1200, 800)->jpegData(0.9)));
    const std::string png = halves(400, 400)->pngData();
    ASSERT_TRUE(fnd::FileManager::writeFile(fnd::FileManager::join(photos, "cut.png"), png.substr(0, png.size() / 3)));
    // Taken after the files are written, so only the picker's own decoding counts toward the rise.
    const long peakBefore = peakResidentKB();

    present(Source::PhotoLibrary);
    // Until the workers' results reach the main queue each cell shows a placeholder named after its photo.
    for (const char* name : {"huge", "photo", "cut"}) {
        auto cell = photoView(name);
        ASSERT_TRUE(cell) << name;
        // A placeholder is 1 pixel wide, which sets it apart from a real thumbnail.
        EXPECT_EQ(cell->image()->pixelWidth(), 1) << name;
    }
    // Draining the global queue finishes the decode work, and running until idle then delivers the
    // results queued to the main thread.
    fnd::GlobalQueue::drain();
    runUntilIdle();
    // Thumbnails are square, with a side equal to the cell's width in points times scale 2.
    const int side = int(photoView("huge")->frame().width() * 2);  // the cell's pixels at scale 2
    for (const char* name : {"huge", "photo"}) {
        SCOPED_TRACE(name);
        auto thumbnail = photoView(name)->image();
        EXPECT_EQ(thumbnail->pixelWidth(), side);
        EXPECT_EQ(thumbnail->pixelHeight(), side);
        EXPECT_EQ(thumbnail->scale(), 2);
        EXPECT_FALSE(thumbnail->isBroken());
    }
    // The centre squares: black and white halves, red and blue halves.
    auto huge = photoView("huge")->image();
    // Sampled a quarter and three quarters across at mid-height, one point on each side of the
    // colour split.
    EXPECT_LT(huge->pixelAt(side / 4, side / 2).red(), 0.1);
    EXPECT_GT(huge->pixelAt(side * 3 / 4, side / 2).red(), 0.9);
    auto photo = photoView("photo")->image();
    EXPECT_GT(photo->pixelAt(side / 4, side / 2).red(), 0.8);
    EXPECT_GT(photo->pixelAt(side * 3 / 4, side / 2).blue(), 0.8);
    // The broken one keeps its placeholder.
    EXPECT_EQ(photoView("cut")->image()->pixelWidth(), 1);
    // Never the whole bitmap (a gigabyte) at once.
    EXPECT_LT(peakResidentKB() - peakBefore, 300L * 1024);

    // A tap still hands over the picture itself.
    ASSERT_TRUE(UIDriver::tap(photoView("huge")));
    ASSERT_EQ(delegate->picks.size(), 1u);
    // The pick carries the full picture, 16384 pixels wide, not the thumbnail.
    EXPECT_EQ(delegate->picks[0].originalImage->pixelWidth(), 16384);
}

TEST_F(ImagePickerTest, CancelGoesToTheDelegateOrDismisses) {
    auto picker = present(Source::PhotoLibrary);
    // The empty-library text shows when no photos are listed.
    EXPECT_TRUE(UIDriver::findByText(ImagePickerController::kEmptyLibraryText));
    // As the cancel count shows, this bar item tap reaches imagePickerControllerDidCancel.
    ASSERT_TRUE(UIDriver::tapBarItem(false));
    EXPECT_EQ(delegate->cancels, 1);
    runFor(1);
    // The delegate answered true, so the picker stays presented.
    EXPECT_EQ(root->presentedViewController(), picker);

    delegate->answers = false;
    ASSERT_TRUE(UIDriver::tapBarItem(false));
    EXPECT_EQ(delegate->cancels, 2);
    runFor(1);
    EXPECT_FALSE(root->presentedViewController());
    EXPECT_TRUE(delegate->picks.empty());
}

TEST_F(ImagePickerTest, TheCameraIsThereWhileItShowsAPicture) {
    // A camera that shows nothing yet, or no camera at all: not available,
    // and the picker stays on the library.
    EXPECT_FALSE(ImagePickerController::isSourceTypeAvailable(Source::Camera));
    auto picker = ImagePickerController::create();
    picker->setSourceType(Source::Camera);
    // Setting an unavailable source is ignored, and the picker keeps the library.
    EXPECT_EQ(picker->sourceType(), Source::PhotoLibrary);
    EXPECT_FALSE(picker->takePicture());

    auto camera = dev::CaptureDevice::defaultDeviceWithMediaType();
    ASSERT_TRUE(camera);
    // A 30 by 10 RGBA frame has 4 bytes per pixel; the left 15 columns get the red channel, the
    // right 15 the blue one, and all get full alpha.
    dev::CaptureFrame frame(30, 10, dev::CaptureFrame::Format::RGBA, 0);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 30; ++x) frame.row(y)[x * 4 + (x < 15 ? 0 : 2)] = 255, frame.row(y)[x * 4 + 3] = 255;
    camera->captureFrame(frame);
    // Once the device has captured a frame, the camera source counts as available.
    EXPECT_TRUE(ImagePickerController::isSourceTypeAvailable(Source::Camera));

    present(Source::Camera);
    auto preview = UIDriver::find<ImageView>();
    ASSERT_TRUE(preview && preview->image());
    EXPECT_EQ(preview->image()->pixelWidth(), 30);
    ASSERT_TRUE(UIDriver::tapText(ImagePickerController::kShutterTitle));
    ASSERT_EQ(delegate->picks.size(), 1u);
    EXPECT_EQ(delegate->picks[0].originalImage->pixelWidth(), 30);
    // The centred square of a 30 by 10 frame has side 10 and starts at x = (30 - 10) / 2 = 10.
    EXPECT_EQ(delegate->picks[0].cropRect, Rect(10, 0, 10, 10));
    // Within the crop, column 4 is frame column 14, the last red one, and column 5 is frame column
    // 15, the first blue one.
    EXPECT_EQ(delegate->picks[0].editedImage->pixelAt(4, 5), gfx::Color::redColor());
    EXPECT_EQ(delegate->picks[0].editedImage->pixelAt(5, 5), gfx::Color::blueColor());
    ASSERT_TRUE(UIDriver::tapText(ImagePickerController::kCancelTitle));
    EXPECT_EQ(delegate->cancels, 1);

    // Turning the camera off makes it unavailable again, even though a frame was already captured.
    dev::CaptureDevice::setCameraAvailable(false);
    EXPECT_FALSE(ImagePickerController::isSourceTypeAvailable(Source::Camera));
}

} // namespace
