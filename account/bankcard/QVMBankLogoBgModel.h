#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/models/BaseModel.h"

// One entry of the bank configuration file: a bank channel's logo and the
// colour scheme of its cards.
class QVMBankLogoBgModel : public fnd::Mapped<QVMBankLogoBgModel, BaseModel> {
public:
    std::string iconName;    // absolute address of the logo
    std::string leftColor;   // kept; the cards are drawn from colorType
    std::string rightColor;  // kept; the cards are drawn from colorType
    std::string colorType;   // "red", "green" or "blue"
    std::string channelNo;   // the bank channel the entry belongs to

    static void mapKeys(fnd::KeyMap<QVMBankLogoBgModel>& m) {
        m("iconName", &QVMBankLogoBgModel::iconName)("leftColor", &QVMBankLogoBgModel::leftColor)(
            "rightColor", &QVMBankLogoBgModel::rightColor)("colorType", &QVMBankLogoBgModel::colorType)(
            "channelNo", &QVMBankLogoBgModel::channelNo);
    }

    // The first entry, in file order, of that channel number; none for an
    // empty channel number or when no entry has it.
    static std::shared_ptr<QVMBankLogoBgModel> lookup(const std::vector<std::shared_ptr<QVMBankLogoBgModel>>& entries,
                                                      const std::string& channelNo) {
        if (channelNo.empty()) return nullptr;
        for (const auto& entry : entries)
            if (entry && entry->channelNo == channelNo) return entry;
        return nullptr;
    }
};

using QVMBankLogoBgList = std::vector<std::shared_ptr<QVMBankLogoBgModel>>;
