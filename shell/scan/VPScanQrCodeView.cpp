/*
 * Runs the camera for the scanner and reports the first QR code it sees. When the view is about to
 * get a superview, it sets up the capture session once. That setup computes scanRect with the
 * mask's square, adds the reminder label and puts the camera picture beneath everything. Once the
 * view has a superview, it adds a mask view over itself in that superview. The metadata callback
 * stops the line and the session before it passes the code's text to the delegate; startScan
 * restarts both. If the camera input cannot be made, an alert is shown and no session is created.
 */
#include "shell/scan/VPScanQrCodeView.h"

#include "platform/device/CaptureDevice.h"
#include "platform/device/CaptureDeviceInput.h"
#include "platform/device/CaptureSession.h"
#include "platform/device/CaptureVideoPreviewLayer.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Log.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Label.h"
#include "platform/ui/Window.h"
#include "shell/scan/VPScanMaskView.h"

namespace {

constexpr double kRemindGap = 30;
constexpr double kRemindHeight = 25;

// Where a system alert goes: the front-most screen of the key window.
ui::ViewControllerPtr alertHost() {
    // Starts at the key window's root controller and follows presented controllers to the top one.
    // The result is null when there is no key window or no root.
    auto window = ui::Window::keyWindow();
    auto host = window ? window->rootViewController() : nullptr;
    while (host && host->presentedViewController()) host = host->presentedViewController();
    return host;
}

} // namespace

VPScanQrCodeView::VPScanQrCodeView(const ui::Rect& frame, double maskViewWidth, const ui::Color& borderColor)
    : ui::View(frame), maskWidth(maskViewWidth), maskBorderColor(borderColor) {}

VPScanQrCodeView::~VPScanQrCodeView() {
    // Leaving without a result: the camera stops with its view.
    if (captureSession) captureSession->stopRunning();
    fnd::logf("dealloc");
}

const std::shared_ptr<ui::Label>& VPScanQrCodeView::remind() {
    if (!remind_) {
        remind_ = ui::Label::create(
            ui::Rect(scanRect.x(), scanRect.y() - kRemindGap, scanRect.width(), kRemindHeight));
        // The font scales with screen width: 15 points on a 375-point-wide screen, 16 on a
        // 400-point one.
        remind_->setFont(gfx::Font::systemFont(gfx::Screen::main()->size().width * 15 / 375));
        remind_->setTextColor(ui::Color::whiteColor());
        remind_->setTextAlignment(ui::TextAlignment::Center);
        remind_->setBackgroundColor(ui::Color::clearColor());
        remind_->setText(kRemindText);
    }
    return remind_;
}

void VPScanQrCodeView::willMoveToSuperview(const ui::ViewPtr& newSuperview) {
    ui::View::willMoveToSuperview(newSuperview);
    // The flag is set before any failure path, so a failed camera setup is not tried again on
    // later moves.
    if (newSuperview && !cameraSetUp_) setUpCamera();
}

void VPScanQrCodeView::didMoveToSuperview() {
    ui::View::didMoveToSuperview();
    if (superview() && !maskView) setUpMask();
}

void VPScanQrCodeView::setUpCamera() {
    cameraSetUp_ = true;
    if (maskWidth <= 0) maskWidth = kDefaultMaskWidth;
    fnd::Error error;
    auto device = dev::CaptureDevice::defaultDeviceWithMediaType(dev::MediaType::Video);
    auto input = dev::CaptureDeviceInput::deviceInputWithDevice(device, &error);
    if (!input) {
        showCameraRefused();
        fnd::logf("打开摄像头错误：%s", error.localizedDescription().c_str());
        return;
    }
    metadataOutput = dev::CaptureMetadataOutput::create();
    captureSession = dev::CaptureSession::create();
    captureSession->setSessionPreset(dev::kCaptureSessionPreset1920x1080);
    // The input and the output are each added only if the session accepts them; otherwise the
    // session runs without them.
    if (captureSession->canAddInput(input)) captureSession->addInput(input);
    if (captureSession->canAddOutput(metadataOutput)) captureSession->addOutput(metadataOutput);

    const ui::Rect b = bounds();
    // Uses the bounds at this moment, so the frame given to the constructor decides where the scan
    // window and the reminder fall.
    scanRect = VPScanMaskView::windowRect(b.size, maskWidth);
    addSubview(remind());
    // Codes count anywhere in the picture, not only inside the window.
    metadataOutput->setRectOfInterest({0, 0, 1, 1});

    // The camera's picture, below everything else the view shows.
    videoPreviewLayer = dev::CaptureVideoPreviewLayer::layerWithSession(captureSession);
    videoPreviewLayer->setVideoGravity(dev::VideoGravity::ResizeAspectFill);
    videoPreviewLayer->setFrame(layer()->bounds());
    layer()->insertSublayer(videoPreviewLayer, 0);

    // The view itself receives the detected codes through its didOutputMetadataObjects.
    metadataOutput->setMetadataObjectsDelegate(std::static_pointer_cast<VPScanQrCodeView>(self()));
    metadataOutput->setMetadataObjectTypes({dev::kMetadataObjectTypeQRCode});
    captureSession->startRunning();
}

void VPScanQrCodeView::showCameraRefused() {
    auto alert = ui::AlertController::create("", kCameraRefusedMessage, ui::AlertControllerStyle::Alert);
    alert->addAction(ui::AlertAction::create(kCameraRefusedButton, ui::AlertActionStyle::Default));
    if (auto host = alertHost()) host->presentViewController(alert, true);
}

void VPScanQrCodeView::setUpMask() {
    auto parent = superview();
    // The mask takes this view's bounds rectangle as its frame in the superview. Because it is
    // added after this view, it draws over the preview.
    maskView = std::make_shared<VPScanMaskView>(bounds(), maskWidth);
    maskView->borderColor = maskBorderColor;
    maskView->setBackgroundColor(ui::Color::clearColor());
    parent->addSubview(maskView);
}

void VPScanQrCodeView::startScan() {
    if (maskView) maskView->scanStartAnimation();
    if (captureSession) captureSession->startRunning();
}

void VPScanQrCodeView::didOutputMetadataObjects(dev::CaptureMetadataOutput&,
                                                const std::vector<dev::MetadataObject>& objects) {
    // Only the first object in a batch counts. If that object is not a QR code, the batch is
    // ignored and scanning continues.
    if (objects.empty()) return;
    const auto& first = objects.front();
    if (first.type != dev::kMetadataObjectTypeQRCode) return;
    // Scanning halts before the delegate is told. The delegate calls startScan to scan again. With
    // no delegate, the scanner stays stopped.
    if (maskView) maskView->stopAnimation();
    if (captureSession) captureSession->stopRunning();
    if (auto d = delegate()) d->vpScanQrCodeCompletedWithResult(first.stringValue);
}
