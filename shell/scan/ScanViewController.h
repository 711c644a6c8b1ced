#pragma once

#include <memory>
#include <optional>
#include <string>

#include "shell/base/QVMBaseViewController.h"
#include "shell/scan/VPScanQrCodeView.h"

// The QR scanner screen. A code of the service itself (an http(s) address on
// exactly the API host) opens its page in the client or switches to the
// robo-advisor tab; any other text is a foreign link that opens outside the
// client only after the user confirms it.
class ScanViewController : public QVMBaseViewController, public VPScanQrCodeViewDelegate {
    FND_CLASS(ScanViewController, QVMBaseViewController)

public:
    static constexpr const char* kTitle = "二维码";
    static constexpr double kScanWindowSide = 222;
    static constexpr const char* kForeignLinkMessage = "可能存在风险，是否打开链接?";
    static constexpr const char* kCancelTitle = "取消";
    static constexpr const char* kConfirmTitle = "确定";
    static constexpr long kRoboAdvisorTab = 2;

    static std::shared_ptr<ScanViewController> create() { return std::make_shared<ScanViewController>(); }
    ScanViewController() = default;

    std::shared_ptr<VPScanQrCodeView> scanView;

    void viewDidLoad() override;

    // The result rule.
    void vpScanQrCodeCompletedWithResult(const std::string& result) override;
    // The own-link rule: "_nid" and "_url" values from the "&"-separated pieces.
    void handlerWithDestinationStr(const std::string& text);
    void doJumpWithNativeID(const std::optional<std::string>& nativeID, const std::optional<std::string>& wapURL);

    // An address of the API host (QVMHostCheck), with nothing anywhere in it
    // that parsers could read two ways (blanks, backslashes, quotes).
    static bool isOwnLink(const std::string& text);
    // A page path from a "_url" value: it must start with "/" and keep the
    // API host once joined to the API base. None otherwise.
    static std::optional<std::string> pageURLForPath(const std::string& path);

private:
    void pushPage(const std::string& url);
    void confirmForeignLink(const std::string& text);
};
