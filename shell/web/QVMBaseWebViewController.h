#pragma once

#include <memory>
#include <string>

#include "shell/base/QVMBaseViewController.h"

// The H5 page host: opens `url` with the client's headers and the script
// bridge. For now it keeps the address it is made with.
class QVMBaseWebViewController : public QVMBaseViewController {
    FND_CLASS(QVMBaseWebViewController, QVMBaseViewController)

public:
    static std::shared_ptr<QVMBaseWebViewController> initWithString(const std::string& url);
    QVMBaseWebViewController() = default;

    // The address to load.
    std::string url;
};
