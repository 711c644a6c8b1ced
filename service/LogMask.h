#pragma once

#include <string>

#include "service/ServiceRequest.h"

namespace svc {

// A request as the log may show it: passwords (their MD5s), codes, tokens and
// purse values masked whole, card and ID numbers to their last four, phone
// numbers as 138****8000, in the parameters, the query, a form or JSON body,
// the headers and the cookies.
ServiceRequest maskedForLog(const ServiceRequest& request);

// One value by its parameter, header or cookie name ("" when it is no secret).
std::string maskedValue(const std::string& name, const std::string& value);

} // namespace svc
