// "/mapi/common/refreshToken": single-use form tokens for protected forms.
#include <nlohmann/json.hpp>

#include "service/Envelope.h"
#include "service/Service.h"
#include "service/endpoints/Endpoints.h"

namespace svc {

void registerFormTokenEndpoints(Service& service) {
    ServiceState& state = service.state();
    service.route("POST", "/mapi/common/refreshToken", [&state](const ServiceRequest& r) {
        // Returns the pair issueFormToken gives: the field name under "wqz.token.name" and its
        // value under "wqz.token".
        auto [name, token] = state.issueFormToken();
        return okReply(r.path, {{"wqz.token.name", name}, {"wqz.token", token}});
    });
}

} // namespace svc
