#pragma once

#include <memory>
#include <string>

#include "platform/foundation/Model.h"

// One advert of the advert query: its picture and the link a tap opens.
// "#" in either field means none.
class ZOQADImageModel : public fnd::Mapped<ZOQADImageModel> {
public:
    static constexpr const char* kNone = "#";

    std::string picurl;
    std::string piclink;

    static void mapKeys(fnd::KeyMap<ZOQADImageModel>& m) {
        m("picurl", &ZOQADImageModel::picurl)("piclink", &ZOQADImageModel::piclink);
    }

    // Empty or "#".
    static bool isNone(const std::string& value) { return value.empty() || value == kNone; }
};
