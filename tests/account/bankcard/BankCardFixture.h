/*
 * Shared base for the bank-card tests, built on the account-safety fixture. It builds bank and
 * logo-entry models from JSON the way the service returns them, reduces a logged request to its
 * sorted form fields, and forms logo addresses under the service's static base. `H` names the
 * handler whose requests and paths the tests check.
 */
#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "Tool/Category/UIColor/UIColor+ColorExtension.h"
#include "account/bankcard/QVMBankLogoBgModel.h"
#include "account/bankcard/QVMBankModel.h"
#include "account/bankcard/QVMParentOpenAccountHandler.h"
#include "tests/account/password/AccountSafetyFixture.h"

// The bank-card screens, cells and requests against the stand-in.
class BankCardTest : public AccountSafetyTest {
protected:
    using H = QVMParentOpenAccountHandler;

    // A bank as the supported-bank list gives it.
    static std::shared_ptr<QVMBankModel> bank(long long channel, const std::string& channelNo = "HHB",
                                              const std::string& name = "黄河银行") {
        // A bank from the supported-bank list carries a channel id but no tail number or status,
        // so it counts as closed.
        return QVMBankModel::fromJSON({{"sname", name},
                                       {"channelid", channel},
                                       {"channelno", channelNo},
                                       {"singlelimitdesc", "单笔2万"},
                                       {"daylimitdesc", "单日5万"},
                                       {"monthlimitdesc", "单月50万"}});
    }
    static std::shared_ptr<QVMBankLogoBgModel> entry(const std::string& channelNo, const std::string& colorType,
                                                     const std::string& icon = "") {
        // An empty `icon` still sends the `iconName` key, with an empty value.
        return QVMBankLogoBgModel::fromJSON({{"channelNo", channelNo}, {"colorType", colorType}, {"iconName", icon}});
    }
    // The sorted form fields of a logged request, without the form token.
    static std::vector<std::pair<std::string, std::string>> fields(const svc::ServiceRequest& r) {
        // The two form-token fields are left out, so callers compare only business fields and
        // check the token separately.
        std::vector<std::pair<std::string, std::string>> out;
        for (const auto& p : r.params)
            if (p.first != "wqz.token.name" && p.first != "wqz.token") out.push_back(p);
        // Pairs sort by key first, so the expected lists must be in key order.
        std::sort(out.begin(), out.end());
        return out;
    }
    std::string logoURL(const std::string& file) {
        // Builds the address under the logo configuration directory of the service's static base,
        // e.g. `logo_hh.png` gives `<staticBase>/static/app/bankConfig/logo_hh.png`.
        return service().staticBase() + "/static/app/bankConfig/" + file;
    }
};
