#pragma once

#include <optional>
#include <string>

#include "core/models/BaseModel.h"

// One bank channel: a bank that can be bound (the supported-bank list) or a
// card the user has bound (the own-card list). Texts the reply leaves out
// read as empty; numbers it leaves out stay none.
class QVMBankModel : public fnd::Mapped<QVMBankModel, BaseModel> {
public:
    using Number = std::optional<double>;

    std::string sname;            // bank name on rows and cards
    std::string singleLimitDesc;  // per-payment limit, as shown
    std::string dayLimitDesc;     // daily limit, as shown
    std::string monthLimitDesc;   // monthly limit, as shown
    Number channelid;             // payment channel, sent as "channelid"
    std::string tailNo;           // last digits of a bound card
    std::string payType;          // kind of payment of a bound card, as shown
    Number channelStatus;         // 1: the card's channel is open
    std::string channelNo;        // links the bank to its logo entry

    static void mapKeys(fnd::KeyMap<QVMBankModel>& m);

    // The integer value of channelid (0 when none).
    long long channelInteger() const;
    // Open exactly when the status's integer value is 1.
    bool isChannelOpen() const;
};
