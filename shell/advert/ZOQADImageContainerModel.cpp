/*
 * Maps the advert reply onto the container model; a data value that is not an object, or has no
 * list, leaves ads empty.
 */
#include "shell/advert/ZOQADImageContainerModel.h"

#include <nlohmann/json.hpp>

void ZOQADImageContainerModel::mapKeys(fnd::KeyMap<ZOQADImageContainerModel>& m) {
    m("retcode", &ZOQADImageContainerModel::retCode)("msg", &ZOQADImageContainerModel::resultMsg);
    m.custom("data", [](ZOQADImageContainerModel& model, const nlohmann::json& data) {
        model.ads.clear();
        if (data.is_object() && data.contains("list")) model.ads = ZOQADImageModel::arrayFromJSON(data["list"]);
    });
}
