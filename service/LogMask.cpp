/*
 * Masks secrets in a request before it is logged. A value's treatment comes from its lowercased
 * name: masked whole, cut to its last four, shown as a phone number, or left as is. Query strings,
 * form bodies and cookies are split into name=value pairs and masked pair by pair; parameters and
 * headers by their own names; other bodies go through the logger's redaction.
 */
#include "service/LogMask.h"

#include <algorithm>
#include <cctype>

#include "platform/foundation/Log.h"
#include "platform/net/URLParts.h"

namespace svc {

namespace {

enum class Kind { None, Whole, LastFour, Phone, PhoneIfNumber };

std::string lower(std::string s) {
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool contains(const std::string& s, const char* part) { return s.find(part) != std::string::npos; }

// The substring checks for secrets run first, so a name like "mobiletoken" is masked whole, not as
// a phone.
Kind kindOf(const std::string& rawName) {
    const std::string name = lower(rawName);
    static const char* const kCodes[] = {"validcode", "mcode",     "verifycode", "smscode",      "checkcode",
                                         "vcode",     "mobilecode", "captcha",   "validatecode", "realname"};
    // Session cookies ("H5SESSION" of the H5 pages) are bearer secrets too.
    if (contains(name, "password") || contains(name, "pwd") || contains(name, "token") || contains(name, "purse") ||
        contains(name, "session"))
        return Kind::Whole;
    for (const char* c : kCodes)
        if (name == c) return Kind::Whole;
    if (name == "depositaccount" || contains(name, "cardno") || name == "bankcard" || name == "idnumber" ||
        name == "idno" || name == "idcard")
        return Kind::LastFour;
    if (contains(name, "mobile") || name == "mobleno" || name == "phone" || name == "phoneno" || name == "tel")
        return Kind::Phone;
    // A login ID may be the phone number.
    if (name == "loginid" || name == "username") return Kind::PhoneIfNumber;
    return Kind::None;
}

std::string lastFour(const std::string& value) {
    // "6222021234" (10 characters) becomes six stars then "1234"; four or fewer characters are all
    // starred.
    if (value.size() <= 4) return std::string(value.size(), '*');
    return std::string(value.size() - 4, '*') + value.substr(value.size() - 4);
}

std::string phone(const std::string& value) {
    // "13800138000" becomes "138****8000"; fewer than 8 characters are all starred.
    if (value.size() < 8) return std::string(value.size(), '*');
    return value.substr(0, 3) + "****" + value.substr(value.size() - 4);
}

std::string mask(const std::string& name, const std::string& value) {
    if (value.empty()) return value;
    switch (kindOf(name)) {
    case Kind::Whole: return "***";
    case Kind::LastFour: return lastFour(value);
    case Kind::Phone: return phone(value);
    case Kind::PhoneIfNumber:
        // Only all-digit values are masked as phones; an empty value never reaches here.
        return value.find_first_not_of("0123456789") == std::string::npos ? phone(value) : value;
    case Kind::None: break;
    }
    return value;
}

// "a=1&password=..": each value masked by its name, the rest left as sent.
std::string maskPairs(const std::string& text, char separator) {
    std::string out;
    size_t pos = 0;
    // The `<=` lets an empty text or a trailing separator yield its last, empty part; the break
    // after it ends the loop.
    while (pos <= text.size()) {
        size_t end = text.find(separator, pos);
        if (end == std::string::npos) end = text.size();
        std::string part = text.substr(pos, end - pos);
        const auto eq = part.find('=');
        if (eq != std::string::npos) {
            size_t nameStart = part.find_first_not_of(' ');
            // Leading spaces are skipped, as cookies follow "; ", and the name is percent-decoded
            // before its kind is chosen.
            const std::string name = net::percentDecode(part.substr(nameStart == std::string::npos ? 0 : nameStart,
                                                                    eq - std::min(eq, nameStart)));
            const std::string value = net::percentDecode(part.substr(eq + 1));
            const std::string masked = mask(name, value);
            // A part is rewritten only when masking changed its value, so other pairs keep their
            // original encoding.
            if (masked != value) part = part.substr(0, eq + 1) + masked;
        }
        out += part;
        if (end == text.size()) break;
        out += separator;
        pos = end + 1;
    }
    return out;
}

bool isFormBody(const ServiceRequest& r) {
    return r.header("Content-Type").find("application/x-www-form-urlencoded") != std::string::npos;
}

} // namespace

std::string maskedValue(const std::string& name, const std::string& value) { return mask(name, value); }

ServiceRequest maskedForLog(const ServiceRequest& request) {
    ServiceRequest out = request;
    out.query = maskPairs(request.query, '&');
    for (auto& [name, value] : out.params) value = mask(name, value);
    for (auto& [name, value] : out.headers) {
        const std::string low = lower(name);
        // Cookies are split on ';' so each is masked by its own name; Authorization is masked
        // whole whatever its scheme.
        if (low == "cookie") value = maskPairs(value, ';');
        else if (low == "authorization") value = "***";
        else value = mask(name, value);
    }
    // Form bodies by their fields; anything else (JSON, analytics lines) by
    // the logger's list of secret keys.
    out.body = isFormBody(request) ? maskPairs(request.body, '&') : fnd::Log::redact(request.body);
    return out;
}

} // namespace svc
