#include "shell/web/QVMBaseWebViewController.h"

FND_REGISTER_CLASS(QVMBaseWebViewController);

std::shared_ptr<QVMBaseWebViewController> QVMBaseWebViewController::initWithString(const std::string& url) {
    auto page = std::make_shared<QVMBaseWebViewController>();
    page->url = url;
    return page;
}
