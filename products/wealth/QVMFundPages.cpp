#include "products/wealth/QVMFundPages.h"

#include "Tool/Category/NSString/NSString+PercentEncoding.h"
#include "core/network/QVMConfig.h"
#include "platform/ui/NavigationController.h"
#include "shell/web/QVMBaseWebViewController.h"

namespace fundpages {

std::string archiveURL(const std::string& fundCode) {
    return QVMConfig::apiBase() + "/m/archives/fund/" + ext::urlEncode(fundCode);
}

std::string payURL(const std::string& fundCode) {
    return QVMConfig::apiBase() + "/m/fjq/pay/fund_pay.do?fundcode=" + ext::urlEncode(fundCode) +
           "&__fundBuyBackUrl__=app_licai_fund";
}

void push(const std::shared_ptr<ui::NavigationController>& nav, const std::string& url) {
    if (!nav) return;
    auto page = QVMBaseWebViewController::initWithString(url);
    page->setHidesBottomBarWhenPushed(true);
    nav->pushViewController(page, true);
}

} // namespace fundpages
