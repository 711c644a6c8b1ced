/*
 * Defines registerAllEndpoints, which adds every endpoint family's routes to one Service by
 * calling each family's function once. The order of the calls is the order in which routes enter
 * the service, so it decides which prefix route matches first.
 */
#include "service/endpoints/Endpoints.h"

namespace svc {

void registerAllEndpoints(Service& service) {
    registerAdminEndpoints(service);
    registerStaticEndpoints(service);
    registerLoginEndpoints(service);
    registerFormTokenEndpoints(service);
    registerAccountEndpoints(service);
    registerPushEndpoints(service);
    registerCollectEndpoints(service);
    registerPayPageEndpoints(service);
    registerWalletPageEndpoints(service);
    registerRiskTestPageEndpoints(service);
    // Before the "/m/" catch-all of the H5 pages: prefix routes match in order.
    registerContentPageEndpoints(service);
    registerH5PageEndpoints(service);
    registerAdvertEndpoints(service);
    registerCaptchaEndpoints(service);
    registerSMSCodeEndpoints(service);
    registerAccountFormEndpoints(service);
    registerIdentityEndpoints(service);
    registerPasswordEndpoints(service);
    registerProductEndpoints(service);
    registerFundEndpoints(service);
    registerAssetEndpoints(service);
    registerBankEndpoints(service);
    registerNoticeEndpoints(service);
    registerHomeProductEndpoints(service);
}

} // namespace svc
