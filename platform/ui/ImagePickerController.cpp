/*
 * Builds the picture picker as a navigation controller whose one screen is either a library grid
 * or a camera view, chosen by source_. The screens hold the picker weakly and call back into
 * pickPhoto, pickImage, takePicture or cancel. Each pick goes through pick, which fills a media
 * info with an optional centre-square crop. finishPicking or cancel then asks the delegate, and
 * the picker dismisses itself when there is no delegate or it answers false. The library grid
 * lists the Photos folder each time it loads; each cell shows a placeholder until a thumbnail
 * decoded on a global queue is set on the main queue. create sets the root screen at once; a
 * picker built with the constructor gets its screen in loadView.
 */
#include "platform/ui/ImagePickerController.h"

#include <algorithm>
#include <cmath>

#include "platform/device/CaptureDevice.h"
#include "platform/device/CaptureFrame.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Text.h"
#include "platform/graphics/ImageThumbnail.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/ScrollView.h"

namespace ui {

namespace {

constexpr int kColumns = 4;
constexpr double kGap = 2;
// The grid's first row starts below the status bar and navigation bar together, so it is not
// covered by them.
constexpr double kBarBottom = NavigationBar::kStatusBarHeight + NavigationBar::kHeight;
constexpr double kCameraBarHeight = 96;
constexpr double kShutterSide = 66;

// Matches by extension only, ignoring case: "a.JPG" passes, while "a.gif" or a name with no
// extension does not. The file's contents are not checked here.
bool isPictureFile(const std::string& name) {
    const std::string ext = fnd::text::toLowerASCII(fnd::FileManager::pathExtension(name));
    return ext == "png" || ext == "jpg" || ext == "jpeg";
}

// The camera's current picture as an image; null when it shows none.
gfx::ImagePtr cameraPicture() {
    // Camera availability and the shutter both rely on this: no device, no frame or an empty frame
    // all give null.
    auto camera = dev::CaptureDevice::defaultDeviceWithMediaType();
    auto frame = camera ? camera->currentFrame() : nullptr;
    if (!frame || frame->empty()) return nullptr;
    return frame->image();
}

// The tap handler holds the picker weakly, so the bar item kept by the screen never keeps the
// picker alive; a tap after the picker is gone does nothing.
std::shared_ptr<BarButtonItem> cancelItem(const std::weak_ptr<ImagePickerController>& picker) {
    return BarButtonItem::initWithTitle(ImagePickerController::kCancelTitle, BarButtonItemStyle::Plain, nullptr, "",
                                        [picker](BarButtonItem&) {
                                            if (auto p = picker.lock()) p->cancel();
                                        });
}

// Fill colour of each grid cell until its thumbnail arrives.
constexpr uint32_t kPlaceholderRGB = 0xE5E5EA;

// Decodes the cell's thumbnail on a worker, at the cell's pixel size, and
// shows it on the main queue; a photo that does not decode keeps the placeholder.
void loadThumbnail(const std::shared_ptr<ImageView>& cell, const std::string& path, int pixels, double scale,
                   const std::string& name) {
    // Only a weak reference crosses threads, so a queued decode never keeps a cell alive.
    std::weak_ptr<ImageView> weak = cell;
    fnd::GlobalQueue::async([weak, path, pixels, scale, name] {
        if (weak.expired()) return;  // the grid has gone
        auto thumbnail = gfx::thumbnailFromFile(path, pixels);
        if (!thumbnail) return;
        // Setting the screen scale makes a thumbnail of side*scale pixels report the cell's size
        // in points. The name keeps the cell's image named after the photo, as the placeholder
        // was.
        thumbnail = thumbnail->withScale(scale)->withName(name);
        // The image is set on the main queue, and the cell is checked again because it may have
        // been freed while the thumbnail was decoding.
        fnd::MainQueue::async([weak, thumbnail] {
            if (auto shown = weak.lock()) shown->setImage(thumbnail);
        });
    });
}

// The library as a grid of square pictures, four to a row.
class ImagePickerLibraryViewController : public ViewController {
    FND_CLASS(ImagePickerLibraryViewController, ViewController)

public:
    // Weak, so this screen, held by the picker's stack, and the picker do not own each other.
    std::weak_ptr<ImagePickerController> picker;

    void viewDidLoad() override {
        setTitle(ImagePickerController::kLibraryTitle);
        navigationItem()->setRightBarButtonItem(cancelItem(picker));
        auto root = view();
        root->setBackgroundColor(Color::whiteColor());
        const Rect b = root->bounds();
        auto scroll = ScrollView::create(b);
        scroll->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
        root->addSubview(scroll);
        // Read on every load; an empty folder shows the empty-library label instead of a grid.
        const auto files = ImagePickerController::photoLibraryFiles();
        if (files.empty()) {
            auto empty = Label::create(Rect(0, kBarBottom + 40, b.width(), 24));
            empty->setText(ImagePickerController::kEmptyLibraryText);
            empty->setTextAlignment(TextAlignment::Center);
            empty->setTextColor(Color::grayColor());
            scroll->addSubview(empty);
            return;
        }
        // Example: a width of 320 gives floor((320 - 6) / 4) = floor(78.5) = 78. A row then spans
        // 4*78 + 3*2 = 318, leaving 2 points on the right.
        const double side = std::floor((b.width() - kGap * (kColumns - 1)) / kColumns);
        const double scale = gfx::Screen::main()->scale();
        // At scale 2 a 78-point cell gives 156 pixels, the size each thumbnail is decoded at.
        const int pixels = int(std::lround(side * scale));
        int i = 0;
        for (const auto& path : files) {
            auto photo = ImagePickerController::photoNamed(path);
            // An unreadable file is skipped without leaving a gap, because i counts only the cells
            // that are shown.
            if (!photo) continue;
            // Example: with side 78, i = 5 is column 1 and row 1, so x = 80 and y = kBarBottom +
            // 80.
            const double x = (i % kColumns) * (side + kGap), y = kBarBottom + (i / kColumns) * (side + kGap);
            auto cell = ImageView::create(Rect(x, y, side, side));
            // A placeholder named after the photo until its thumbnail is ready.
            cell->setImage(gfx::Image::withColor(gfx::Color::fromHex(kPlaceholderRGB))->withName(photo->name()));
            loadThumbnail(cell, path, pixels, scale, photo->name());
            cell->setContentMode(ContentMode::ScaleAspectFill);
            cell->setClipsToBounds(true);
            // ImageView's constructor turns interaction off, so it is turned back on here for the
            // tap recognizer.
            cell->setUserInteractionEnabled(true);
            std::weak_ptr<ImagePickerController> weak = picker;
            // The path and photo are captured by value, so each cell picks its own file; the
            // picker is held weakly.
            cell->addGestureRecognizer(TapGestureRecognizer::create([weak, path, photo](GestureRecognizer&) {
                if (auto p = weak.lock()) p->pickPhoto(path, photo);
            }));
            scroll->addSubview(cell);
            ++i;
        }
        // Ceiling division: 5 cells give (5 + 3) / 4 = 2 rows.
        const int rows = (i + kColumns - 1) / kColumns;
        // The height counts the bar offset plus one side and one gap for each row.
        scroll->setContentSize(Size{b.width(), kBarBottom + rows * (side + kGap)});
    }
};

// The camera: what it sees, and under it "取消" and the shutter.
class ImagePickerCameraViewController : public ViewController {
    FND_CLASS(ImagePickerCameraViewController, ViewController)

public:
    std::weak_ptr<ImagePickerController> picker;

    // Hides the bar without animation each time this screen appears; setSourceType shows it again.
    void viewWillAppear(bool) override {
        if (auto nav = navigationController()) nav->setNavigationBarHidden(true, false);
    }

    void viewDidLoad() override {
        auto root = view();
        root->setBackgroundColor(Color::blackColor());
        const Rect b = root->bounds();
        auto preview = ImageView::create(Rect(0, 0, b.width(), b.height() - kCameraBarHeight));
        preview->setContentMode(ContentMode::ScaleAspectFit);
        // Set once, when the view loads; it may be null, which leaves the preview black.
        preview->setImage(cameraPicture());
        root->addSubview(preview);

        auto bar = View::create(Rect(0, b.height() - kCameraBarHeight, b.width(), kCameraBarHeight));
        bar->setBackgroundColor(Color::blackColor());
        root->addSubview(bar);
        std::weak_ptr<ImagePickerController> weak = picker;
        // A 44-point button centred vertically in the 96-point bar: y = (96 - 44) / 2 = 26.
        auto cancel = Button::create(Rect(12, (kCameraBarHeight - 44) / 2, 60, 44));
        cancel->setTitle(ImagePickerController::kCancelTitle, ControlStateNormal);
        cancel->setTitleColor(Color::whiteColor(), ControlStateNormal);
        cancel->addTarget(nullptr, "", ControlEventTouchUpInside, [weak] {
            if (auto p = weak.lock()) p->cancel();
        });
        bar->addSubview(cancel);
        auto shutter = Button::create(
            Rect((b.width() - kShutterSide) / 2, (kCameraBarHeight - kShutterSide) / 2, kShutterSide, kShutterSide));
        shutter->setTitle(ImagePickerController::kShutterTitle, ControlStateNormal);
        shutter->setTitleColor(Color::blackColor(), ControlStateNormal);
        shutter->setBackgroundColor(Color::whiteColor());
        // A radius of half the side rounds the square button into a circle.
        shutter->layer()->setCornerRadius(kShutterSide / 2);
        shutter->addTarget(nullptr, "", ControlEventTouchUpInside, [weak] {
            if (auto p = weak.lock()) p->takePicture();
        });
        bar->addSubview(shutter);
    }
};

FND_REGISTER_CLASS(ImagePickerLibraryViewController);
FND_REGISTER_CLASS(ImagePickerCameraViewController);

} // namespace

FND_REGISTER_CLASS(ImagePickerController);

std::shared_ptr<ImagePickerController> ImagePickerController::create() {
    // The picker is owned by a shared_ptr before makeSourceScreen runs, because that method calls
    // self() to give the screen its weak reference.
    auto picker = std::make_shared<ImagePickerController>();
    picker->setRootViewController(picker->makeSourceScreen());
    return picker;
}

ImagePickerController::ImagePickerController() = default;

bool ImagePickerController::isSourceTypeAvailable(ImagePickerControllerSourceType type) {
    // The camera counts as available only while cameraPicture returns an image. Every other source
    // counts as available, and SavedPhotosAlbum gets the library screen.
    if (type == ImagePickerControllerSourceType::Camera) return static_cast<bool>(cameraPicture());
    return true;
}

std::string ImagePickerController::photoLibraryDirectory() {
    const std::string dir = fnd::FileManager::join(fnd::FileManager::homeDirectory(), "Photos");
    // Runs on every lookup, so the folder exists before its contents are listed.
    fnd::FileManager::createDirectory(dir);
    return dir;
}

std::vector<std::string> ImagePickerController::photoLibraryFiles() {
    const std::string dir = photoLibraryDirectory();
    std::vector<std::string> out;
    for (const auto& name : fnd::FileManager::contentsOfDirectory(dir))
        if (isPictureFile(name)) out.push_back(fnd::FileManager::join(dir, name));
    return out;
}

gfx::ImagePtr ImagePickerController::photoNamed(const std::string& path) {
    auto image = gfx::imageFromFileLazily(path);
    if (!image) return nullptr;
    std::string name = fnd::FileManager::lastPathComponent(path);
    // Only the last extension is removed, and a leading dot is kept: "a.b.jpg" becomes "a.b",
    // while ".jpg" stays ".jpg".
    if (auto dot = name.rfind('.'); dot != std::string::npos && dot > 0) name.erase(dot);
    return image->withName(name);
}

void ImagePickerController::setSourceType(ImagePickerControllerSourceType type) {
    // The same source or an unavailable one changes nothing, and the current stack is kept.
    if (type == source_ || !isSourceTypeAvailable(type)) return;
    source_ = type;
    // Replaces the whole stack without animation, then shows the bar again, since the camera
    // screen hides it.
    setViewControllers({makeSourceScreen()}, false);
    setNavigationBarHidden(false, false);
}

ViewControllerPtr ImagePickerController::makeSourceScreen() {
    std::weak_ptr<ImagePickerController> weak = std::static_pointer_cast<ImagePickerController>(self());
    if (source_ == ImagePickerControllerSourceType::Camera) {
        auto camera = std::make_shared<ImagePickerCameraViewController>();
        camera->picker = weak;
        return camera;
    }
    auto library = std::make_shared<ImagePickerLibraryViewController>();
    library->picker = weak;
    return library;
}

void ImagePickerController::loadView() {
    // A picker made with the constructor has no screen yet, so one for the current source is added
    // before the base class builds the view.
    if (viewControllers().empty()) setRootViewController(makeSourceScreen());
    NavigationController::loadView();
}

namespace {

// The centre square of a picture upright.
Rect centreSquare(const gfx::Image& picture) {
    const Size size = picture.size();
    const double scale = picture.scale();
    // In pixels. Example: 1000x750 points at scale 1 gives side 750 and the rect (125, 0, 750,
    // 750).
    const int w = int(std::lround(size.width * scale)), h = int(std::lround(size.height * scale)), side = std::min(w, h);
    return Rect((w - side) / 2, (h - side) / 2, side, side);
}

} // namespace

void ImagePickerController::pickImage(const gfx::ImagePtr& original) {
    // pick calls the lambda before it returns, so capturing by reference is enough.
    pick(original, [&] { return gfx::centreSquareScaled(original, kEditedSide); });
}

void ImagePickerController::pickPhoto(const std::string& path, const gfx::ImagePtr& photo) {
    // From the file: a photo is read for its square alone, not decoded whole.
    pick(photo, [&] { return gfx::centreSquareScaledFromFile(path, kEditedSide); });
}

void ImagePickerController::pick(const gfx::ImagePtr& original, const std::function<gfx::ImagePtr()>& edited) {
    // A null picture is ignored: there is no delegate call and no dismissal.
    if (!original) return;
    ImagePickerMediaInfo info;
    info.originalImage = original;
    // Without editing, editedImage stays null and cropRect keeps its default.
    if (allowsEditing_) {
        // The crop rect is always computed from the original's size, even when the edited image is
        // read from the file.
        info.cropRect = centreSquare(*original);
        info.editedImage = edited();
    }
    finishPicking(info);
}

void ImagePickerController::finishPicking(const ImagePickerMediaInfo& info) {
    auto self = std::static_pointer_cast<ImagePickerController>(this->self());
    auto d = delegate();
    // A delegate that answers true does the dismissing itself; with no delegate or an answer of
    // false, the picker dismisses itself with animation.
    if (!d || !d->didFinishPickingMediaWithInfo(*self, info)) dismissViewControllerAnimated(true);
}

void ImagePickerController::cancel() {
    auto self = std::static_pointer_cast<ImagePickerController>(this->self());
    auto d = delegate();
    // Follows the same rule as finishPicking, through the cancel callback instead.
    if (!d || !d->imagePickerControllerDidCancel(*self)) dismissViewControllerAnimated(true);
}

bool ImagePickerController::takePicture() {
    auto picture = cameraPicture();
    // Without a picture nothing is picked; otherwise this acts exactly like pickImage.
    if (!picture) return false;
    pickImage(picture);
    return true;
}

} // namespace ui
