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
