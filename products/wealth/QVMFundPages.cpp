/*
 * Builds a fund's H5 archive and pay URLs on the API base, percent-encoding the fund code; the pay
 * URL adds a fixed return parameter.
 */
#include "products/wealth/QVMFundPages.h"

#include "Tool/Category/NSString/NSString+PercentEncoding.h"
#include "core/network/QVMConfig.h"

namespace fundpages {

std::string archiveURL(const std::string& fundCode) {
    return QVMConfig::apiBase() + "/m/archives/fund/" + ext::urlEncode(fundCode);
}

std::string payURL(const std::string& fundCode) {
    return QVMConfig::apiBase() + "/m/fjq/pay/fund_pay.do?fundcode=" + ext::urlEncode(fundCode) +
           "&__fundBuyBackUrl__=app_licai_fund";
}

} // namespace fundpages
