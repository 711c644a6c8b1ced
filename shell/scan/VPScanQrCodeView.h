#pragma once

#include <memory>
#include <string>

#include "platform/device/CaptureMetadataOutput.h"
#include "platform/ui/View.h"

namespace dev {
class CaptureSession;
class CaptureVideoPreviewLayer;
} // namespace dev
namespace ui {
class Label;
}
class VPScanMaskView;

class VPScanQrCodeViewDelegate {
public:
    virtual ~VPScanQrCodeViewDelegate() = default;
    virtual void vpScanQrCodeCompletedWithResult(const std::string& /*result*/) {}
};

// The camera view of the scanner: runs the capture session, places the scan
// window and its reminder, and puts the mask over itself. It stops at the
// first QR code and hands its text to the delegate.
class VPScanQrCodeView : public ui::View, public dev::CaptureMetadataOutputObjectsDelegate {
public:
    static constexpr double kDefaultMaskWidth = 240;
    static constexpr const char* kCameraRefusedMessage = "请在系统设置中开启相机（设置>隐私>相机>开启）";
    static constexpr const char* kCameraRefusedButton = "知道了";
    static constexpr const char* kRemindText = "对准二维码到框内即可扫描";

    VPScanQrCodeView(const ui::Rect& frame, double maskViewWidth, const ui::Color& borderColor);
    ~VPScanQrCodeView() override;

    double maskWidth;
    ui::Color maskBorderColor;
    std::shared_ptr<VPScanQrCodeViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<VPScanQrCodeViewDelegate> delegate) { delegate_ = std::move(delegate); }
    std::shared_ptr<dev::CaptureSession> captureSession;
    std::shared_ptr<VPScanMaskView> maskView;
    std::shared_ptr<dev::CaptureVideoPreviewLayer> videoPreviewLayer;
    std::shared_ptr<dev::CaptureMetadataOutput> metadataOutput;
    ui::Rect scanRect;
    std::shared_ptr<ui::Label> scanLabel;

    // The reminder label, made on first use.
    const std::shared_ptr<ui::Label>& remind();
    // Restarts the line and the session after a result.
    void startScan();

    void willMoveToSuperview(const ui::ViewPtr& newSuperview) override;
    void didMoveToSuperview() override;
    void didOutputMetadataObjects(dev::CaptureMetadataOutput& output,
                                  const std::vector<dev::MetadataObject>& objects) override;

private:
    void setUpCamera();
    void setUpMask();
    void showCameraRefused();

    std::weak_ptr<VPScanQrCodeViewDelegate> delegate_;
    std::shared_ptr<ui::Label> remind_;
    bool cameraSetUp_ = false;
};
