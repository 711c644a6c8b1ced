#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/Image.h"
#include "platform/ui/NavigationController.h"

namespace ui {

class ImagePickerController;

enum class ImagePickerControllerSourceType { PhotoLibrary = 0, Camera = 1, SavedPhotosAlbum = 2 };

// What a pick hands over: the picture as taken or chosen, and with editing
// allowed the user's crop of it (the centre square, scaled to at most
// kEditedSide pixels a side, its pixels made when first used) and where it
// lies. A picture too large to crop has no edited image.
struct ImagePickerMediaInfo {
    gfx::ImagePtr originalImage;
    gfx::ImagePtr editedImage;
    Rect cropRect;  // in the original's pixels
};

// Both optional: an answer of false means "not implemented", and the picker
// then dismisses itself.
class ImagePickerControllerDelegate {
public:
    virtual ~ImagePickerControllerDelegate() = default;
    virtual bool didFinishPickingMediaWithInfo(ImagePickerController&, const ImagePickerMediaInfo&) { return false; }
    virtual bool imagePickerControllerDidCancel(ImagePickerController&) { return false; }
};

// The system's picture picker. The photo library is the pictures (PNG and
// JPEG) in the sandbox's Photos folder, shown by their file names: each is
// an image view whose image is named after its file, and a tap picks it.
// The grid shows a placeholder until each thumbnail, decoded on a worker at
// the cell's size, is ready.
// The camera is available while the camera stand-in shows a picture; its
// shutter takes that picture. Editing crops the centre square. "取消" leaves.
class ImagePickerController : public NavigationController {
    FND_CLASS_NAMED("UIImagePickerController", ImagePickerController, NavigationController)

public:
    static constexpr const char* kCancelTitle = "取消";
    static constexpr const char* kShutterTitle = "拍照";
    static constexpr const char* kLibraryTitle = "照片";
    static constexpr const char* kEmptyLibraryText = "无照片";
    // The side of the square an edit hands back at most, as the crop editor's screen-sized square.
    static constexpr int kEditedSide = 640;

    // Starts on the photo library.
    static std::shared_ptr<ImagePickerController> create();
    ImagePickerController();

    static bool isSourceTypeAvailable(ImagePickerControllerSourceType type);
    // <sandbox>/Photos, made on first use.
    static std::string photoLibraryDirectory();
    // The library's pictures: paths of its PNG and JPEG files, by name.
    static std::vector<std::string> photoLibraryFiles();
    // A library picture, named after its file without the extension, read
    // from its header (size, EXIF orientation), its bitmap decoded when first
    // drawn; null when the file cannot be read.
    static gfx::ImagePtr photoNamed(const std::string& path);

    ImagePickerControllerSourceType sourceType() const { return source_; }
    // Shows that source's screen (an unavailable source is ignored).
    void setSourceType(ImagePickerControllerSourceType type);
    bool allowsEditing() const { return allowsEditing_; }
    void setAllowsEditing(bool on) { allowsEditing_ = on; }
    std::shared_ptr<ImagePickerControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<ImagePickerControllerDelegate> d) { delegate_ = std::move(d); }

    // The user's two ways out (the picker's screens call them).
    void pickImage(const gfx::ImagePtr& original);
    // A library picture: its edit is read from the file, in bounded memory.
    void pickPhoto(const std::string& path, const gfx::ImagePtr& photo);
    void cancel();
    // The camera's shutter: the picture the camera shows now; false without one.
    bool takePicture();

    void loadView() override;

private:
    ViewControllerPtr makeSourceScreen();
    // The pick with, when editing is allowed, its crop made by `edited`.
    void pick(const gfx::ImagePtr& original, const std::function<gfx::ImagePtr()>& edited);
    void finishPicking(const ImagePickerMediaInfo& info);

    ImagePickerControllerSourceType source_ = ImagePickerControllerSourceType::PhotoLibrary;
    bool allowsEditing_ = false;
    std::weak_ptr<ImagePickerControllerDelegate> delegate_;
};

} // namespace ui
