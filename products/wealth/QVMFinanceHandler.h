#pragma once

#include <optional>
#include <string>

#include "core/network/QVMHandler.h"

// The four requests of the wealth tab: the fund list, the fixed-term list
// and the two fund searches. Each hands the client's (reply, error) to its
// callback, except that an ending without a reply object (a spent refresh
// budget, a page that is not JSON) arrives as an error: no caller may take
// it for a successful reply. A missing callback is never called.
class QVMFinanceHandler : public QVMHandler {
public:
    using Text = std::optional<std::string>;

    static constexpr const char* kFundListPath = "/mapi/fjq/fund/fundList";
    static constexpr const char* kTPKQueryListPath = "/mapi/tpk/appContract/queryList";
    static constexpr const char* kHotSearchPath = "/mapi/fjq/fund/hotSearch";
    static constexpr const char* kCodeSearchPath = "/mapi/fjq/fund/code";

    // Negative numbers and missing texts leave their parameter out; "canbuy"
    // is always sent as true.
    static void financeFundListWithFundType(long long fundType, const Text& sortfield, const Text& riskType,
                                            const Text& fundCode, long long page, long long pageSize,
                                            const Text& keyword, const Text& producttype, QVMResponseBlock block);
    // "pageNum" and "defaultSize" always; a missing code leaves its key out.
    static void financeTPKQueryListCplx(const Text& cplx, const Text& tzqx, const Text& nhsy, long long page,
                                        long long pageSize, QVMResponseBlock block);
    static void searchDefaultHotSearchWithblock(QVMResponseBlock block);
    static void searchFundWithKey(const std::string& key, QVMResponseBlock block);
};
