#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "account/bankcard/QVMBankLogoBgModel.h"
#include "core/network/QVMHandler.h"
#include "shell/base/KKTableViewDataSource.h"

class QVMBankModel;
class QVMCardInputModel;
class QVMProvinceModel;

// Every bank-card request of the client (class operations, called without an
// instance) and, as an instance, the rows of the four forms that open an
// account for a parent. Each request hands (reply, error) to its block
// exactly as the network client delivered them.
class QVMParentOpenAccountHandler : public QVMHandler {
public:
    using Text = std::optional<std::string>;

    static constexpr const char* kMyBankListPath = "/mapi/bank/mybanklist";
    static constexpr const char* kBankConfigPath = "/static/app/bankConfig/bankConfig.json";
    static constexpr const char* kBankListPath = "/mapi/bank/banklist";
    static constexpr const char* kRegionListPath = "/mapi/bank/regionlist";
    static constexpr const char* kOwnershipPath = "/ucenter/bank/getBankcardOwnership";
    static constexpr const char* kSendVerificationPath = "/ucenter/bank/sendVerification";
    static constexpr const char* kAddBankPath = "/ucenter/bank/addBankRs";
    static constexpr const char* kCCCode = "ZOQ_APP_IOS";
    // A form token that could not be had before binding.
    static constexpr const char* kBindErrorDomain = "签约失败";
    static constexpr long kBindErrorCode = -1;

    QVMParentOpenAccountHandler();

    // The sections of the last builder that ran.
    KKSectionsPtr dataArray;

    // POST "/mapi/bank/mybanklist" with "all" 1: the bound cards in "data" → "list".
    static void getMyBankList(QVMResponseBlock block);
    // GET the bank configuration on the static base: logo entries in "data".
    static void getBankLogoAndBg(QVMResponseBlock block);
    // POST "/mapi/bank/banklist": the banks that can be bound in "data" → "quick".
    static void getBankList(QVMResponseBlock block);
    // POST "/mapi/bank/regionlist" with the bank's "channelid": provinces in "data" → "list".
    static void getBankRegionListWith(const std::shared_ptr<QVMBankModel>& bank, QVMResponseBlock block);
    // POST "/ucenter/bank/getBankcardOwnership" with "depositaccount": "data" → "regionname".
    static void getBankCardOwnerShip(const Text& cardNumber, QVMResponseBlock block);
    // POST "/ucenter/bank/sendVerification": "channelid", "depositaccount", "mobileno".
    static void sendVerification(const QVMCardInputModel& model, QVMResponseBlock block);
    // A form token, then POST "/ucenter/bank/addBankRs" with the card, the SMS
    // code, the region, "cccode" and the token pair. Without a token: no
    // reply, an error in "签约失败" with code -1, and nothing is posted.
    static void addBankCardWithBankModel(const QVMCardInputModel& model, const Text& verifyCode, QVMResponseBlock block);

    // The models of a reply: "data" → key (none: "data" itself); no array, no models.
    static std::vector<std::shared_ptr<QVMBankModel>> bankModels(const nlohmann::json& reply, const char* key);
    static QVMBankLogoBgList logoEntries(const nlohmann::json& reply);
    static std::vector<std::shared_ptr<QVMProvinceModel>> provinces(const nlohmann::json& reply);

    // The parents' forms: each empties dataArray and adds its sections.
    void getParentPhoneInfo();
    void getParentOpenStepOneInfo();
    void getParentOpenStepTwoInfo();
    void getParentOpenStepThreeInfo();
};
