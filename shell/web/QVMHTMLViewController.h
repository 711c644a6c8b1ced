#pragma once

#include <memory>
#include <string>

#include "shell/web/QVMWKWebViewController.h"

// The registration agreement: the HTML text in `url`, shown without a base
// address under the title "注册协议". Made with plain init by the
// registration screen.
class QVMHTMLViewController : public QVMWKWebViewController {
    FND_CLASS(QVMHTMLViewController, QVMWKWebViewController)

public:
    static constexpr const char* kTitle = "注册协议";
    static constexpr const char* kAgreementResource = "registerAgreement";

    QVMHTMLViewController() = default;

    // The text of the app resource "registerAgreement.html" ("" when missing).
    static std::string registerAgreementHTML();

    void viewDidLoad() override;

protected:
    void loadPage() override;
};
