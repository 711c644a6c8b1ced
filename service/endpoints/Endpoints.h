/*
 * Declares one route-registration function per endpoint family, plus registerAllEndpoints, which
 * calls them all on a single Service. Callers include this header and the Service header, then
 * make that one call.
 */
#pragma once

namespace svc {

// Every function here takes the service by reference only, so this forward declaration is enough
// and the header pulls in no service headers.
class Service;

// Each endpoint family registers its routes; a new family adds its function here
// and one line to registerAllEndpoints.
void registerAdminEndpoints(Service& service);
void registerStaticEndpoints(Service& service);
void registerLoginEndpoints(Service& service);
void registerFormTokenEndpoints(Service& service);
void registerAccountEndpoints(Service& service);
void registerPushEndpoints(Service& service);
void registerCollectEndpoints(Service& service);
void registerH5PageEndpoints(Service& service);
void registerPayPageEndpoints(Service& service);
void registerWalletPageEndpoints(Service& service);
void registerRiskTestPageEndpoints(Service& service);
void registerContentPageEndpoints(Service& service);
void registerAdvertEndpoints(Service& service);
void registerCaptchaEndpoints(Service& service);
void registerSMSCodeEndpoints(Service& service);
void registerAccountFormEndpoints(Service& service);
void registerIdentityEndpoints(Service& service);
void registerPasswordEndpoints(Service& service);
void registerProductEndpoints(Service& service);
void registerFundEndpoints(Service& service);
void registerAssetEndpoints(Service& service);
void registerBankEndpoints(Service& service);
void registerNoticeEndpoints(Service& service);
void registerHomeProductEndpoints(Service& service);

// Registers every family above on the same service; the order of the calls matters where prefix
// routes overlap.
void registerAllEndpoints(Service& service);

} // namespace svc
