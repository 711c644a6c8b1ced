#pragma once

#include <memory>
#include <vector>

#include "core/models/BaseModel.h"
#include "shell/advert/ZOQADImageModel.h"

// The reply of the advert query: "retcode", "msg" and the adverts of "data"."list".
class ZOQADImageContainerModel : public fnd::Mapped<ZOQADImageContainerModel, BaseModel> {
public:
    std::vector<std::shared_ptr<ZOQADImageModel>> ads;

    static void mapKeys(fnd::KeyMap<ZOQADImageContainerModel>& m);
    // The first advert, or nullptr.
    std::shared_ptr<ZOQADImageModel> firstAd() const { return ads.empty() ? nullptr : ads.front(); }
};
