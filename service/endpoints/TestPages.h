#pragma once

namespace svc {

class Service;

// Routes for the client's network tests, registered by the tests themselves:
// "/__test/reply" answers with the body, content type, status and encoding
// it is asked for (HTML pages, GBK bodies, JSON with any status, images);
// "/__test/redirect" redirects where it is told (redirect tests).
void registerTestPageEndpoints(Service& service);

} // namespace svc
