#pragma once

#include "core/network/QVMNetworkClient.h"

// The request for the service's version file on the static-content host.
struct QVMVersionFileRequest {
    static constexpr const char* kVersionPath = "/static/app/update/zoq_ios_update.json";

    // GET static base + kVersionPath; the block gets the client's reply and
    // error unchanged.
    static void checkVersion(QVMResponseBlock block);
};
