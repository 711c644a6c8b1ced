#pragma once

#include <memory>
#include <optional>
#include <string>

#include "account/bankcard/QVMBankModel.h"
#include "core/models/BaseModel.h"

// What the add-card form collected, built in code: handed to the
// verification screen and to the send-code and bind requests. A missing
// value leaves its form field out.
class QVMCardInputModel : public fnd::Mapped<QVMCardInputModel, BaseModel> {
public:
    std::shared_ptr<QVMBankModel> bankModel;   // the chosen bank
    std::optional<std::string> deposityCity;   // the region shown on the form
    std::optional<std::string> cardNumber;     // as typed
    std::optional<std::string> phone;          // reserved at the bank, as typed
};
