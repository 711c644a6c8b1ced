/*
 * Checks a reply and turns its body into JSON or text. validateResponse produces at most one
 * error; when both its checks fail, the content-type error's domain and code are nested inside the
 * status error. responseObjectForResponse runs validation first. It stops on a content-type
 * failure, or when no error slot is given. Otherwise it decodes the body in its declared charset,
 * using UTF-8 when none is known, strips control characters and tries a container parse. When
 * decoding fails it falls back to GB18030. The acceptable content types are the only per-instance
 * state.
 */
#include "core/network/QVMSONResponseSerializer.h"

#include <cerrno>
#include <iconv.h>

#include <nlohmann/json.hpp>

#include "platform/foundation/Json.h"
#include "platform/foundation/Text.h"

namespace {

using nlohmann::json;

// An empty charset counts as UTF-8, so a reply that names none is decoded as UTF-8.
bool isUTF8Name(const std::string& charset) {
    return charset.empty() || charset == "utf-8" || charset == "utf8";
}

// Into UTF-8; none on an invalid or truncated sequence or an unknown set.
std::optional<std::string> convert(std::string_view bytes, const char* from) {
    return fnd::text::convertCharset(bytes, from, "UTF-8");
}

// Only an object or an array is JSON here; one nested too deep is malformed.
std::optional<json> parseContainer(std::string_view text) {
    // Empty text is never JSON, so the parser is skipped.
    if (text.empty()) return std::nullopt;
    json value = fnd::parseJSONValue(text);
    // is_discarded marks a failed parse; a valid scalar such as 42 or "x" is still refused here.
    if (value.is_discarded() || !(value.is_object() || value.is_array())) return std::nullopt;
    return value;
}

fnd::Error serializationError(long code, std::string description, const net::HTTPResponse& response) {
    // Each error carries the URL, status, MIME type and raw body, so a caller can inspect the
    // reply that failed.
    fnd::Error e(QVMSONResponseSerializer::kErrorDomain, code, std::move(description));
    e.userInfo[QVMSONResponseSerializer::kFailingURLKey] = response.url;
    e.userInfo[QVMSONResponseSerializer::kStatusCodeKey] = std::to_string(response.statusCode);
    e.userInfo[QVMSONResponseSerializer::kMIMETypeKey] = response.mimeType;
    e.userInfo[QVMSONResponseSerializer::kBodyKey] = response.body;
    return e;
}

// True when the error itself has the code in this domain, or records it as its underlying error,
// which is how validateResponse nests a content-type failure inside a status failure.
bool hasCode(const std::optional<fnd::Error>& e, long code) {
    if (!e) return false;
    if (e->domain == QVMSONResponseSerializer::kErrorDomain && e->code == code) return true;
    auto d = e->userInfo.find(QVMSONResponseSerializer::kUnderlyingDomainKey);
    auto c = e->userInfo.find(QVMSONResponseSerializer::kUnderlyingCodeKey);
    return d != e->userInfo.end() && c != e->userInfo.end() && d->second == QVMSONResponseSerializer::kErrorDomain &&
           c->second == std::to_string(code);
}

// Whether a Cc or Cf character beyond ASCII may be present: their UTF-8 forms
// all start with one of these lead bytes (C1 controls, U+00AD, U+06xx-08xx,
// U+180E, U+20xx, U+FEFF and U+FFF9-FFFB, the supplementary planes). CJK text
// never does, so most replies skip the full scan.
bool mayHoldWideControls(std::string_view s) {
    for (unsigned char b : s)
        if (b == 0xC2 || (b >= 0xD8 && b <= 0xE2) || b == 0xEF || b >= 0xF0) return true;
    return false;
}

} // namespace

QVMSONResponseSerializer::QVMSONResponseSerializer() : contentTypes_{"application/json", "text/json", "text/javascript"} {}

std::string QVMSONResponseSerializer::stringByRemovingControlCharacters(std::string_view text) {
    if (mayHoldWideControls(text)) return fnd::text::removeControlAndFormat(text);
    // Only ASCII controls can be present: copy the runs between them.
    std::string out;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c != 0x7F) continue;
        // Reserves only at the first control character found, so text without any skips the early
        // allocation.
        if (start == 0) out.reserve(text.size());
        // Copies the run before the control character and skips it: for "a\tb" this appends "a"
        // here, and the append after the loop adds "b".
        out.append(text.substr(start, i - start));
        start = i + 1;
    }
    out.append(text.substr(start));
    return out;
}

bool QVMSONResponseSerializer::isKnownCharset(const std::string& charset) {
    if (isUTF8Name(charset)) return true;
    iconv_t cd = iconv_open("UTF-8", charset.c_str());
    // iconv_open returns (iconv_t)-1 for a conversion it cannot make; the handle is only a probe
    // and is closed at once.
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    iconv_close(cd);
    return true;
}

std::optional<std::string> QVMSONResponseSerializer::decode(std::string_view bytes, const std::string& charset) {
    if (isUTF8Name(charset)) {
        // UTF-8 bytes are checked, not converted. Invalid bytes give none, which sends the caller
        // to the GB18030 path.
        if (!fnd::text::isValidUtf8(bytes)) return std::nullopt;
        return std::string(bytes);
    }
    return convert(bytes, charset.c_str());
}

std::string QVMSONResponseSerializer::localizedStringForStatusCode(long code) {
    switch (code) {
    case 400: return "bad request";
    case 401: return "unauthorized";
    case 402: return "payment required";
    case 403: return "forbidden";
    case 404: return "not found";
    case 405: return "method not allowed";
    case 408: return "request timed out";
    case 409: return "conflict";
    case 410: return "no longer exists";
    case 413: return "request too large";
    case 429: return "too many requests";
    case 500: return "internal server error";
    case 501: return "unimplemented";
    case 502: return "bad gateway";
    case 503: return "service unavailable";
    case 504: return "gateway timed out";
    default: break;
    }
    // Codes not listed fall back to their class; anything outside 100–499, such as 0 or 600, reads
    // as "server error".
    if (code >= 100 && code < 200) return "informational";
    if (code >= 200 && code < 300) return "success";
    if (code >= 300 && code < 400) return "redirected";
    if (code >= 400 && code < 500) return "client error";
    return "server error";
}

bool QVMSONResponseSerializer::validateResponse(const net::HTTPResponse& response,
                                                std::optional<fnd::Error>* error) const {
    bool valid = true;
    std::optional<fnd::Error> failure;
    // A reply with neither a MIME type nor a body passes the type check.
    const bool typeMissingWithoutBody = response.mimeType.empty() && response.body.empty();
    if (!contentTypes_.count(response.mimeType) && !typeMissingWithoutBody) {
        // With an empty body a refused type still sets valid to false but leaves no error.
        if (!response.body.empty())
            failure = serializationError(fnd::url_error::kCannotDecodeContentData,
                                         "Request failed: unacceptable content-type: " + response.mimeType, response);
        valid = false;
    }
    if (!isAcceptableStatusCode(response.statusCode)) {
        fnd::Error status = serializationError(fnd::url_error::kBadServerResponse,
                                               "Request failed: " + localizedStringForStatusCode(response.statusCode) +
                                                   " (" + std::to_string(response.statusCode) + ")",
                                               response);
        // When both checks fail, the status error is the one returned, and the type error survives
        // only as its underlying domain and code.
        if (failure) {
            status.userInfo[kUnderlyingDomainKey] = failure->domain;
            status.userInfo[kUnderlyingCodeKey] = std::to_string(failure->code);
        }
        failure = std::move(status);
        valid = false;
    }
    if (error) *error = std::move(failure);
    return valid;
}

json QVMSONResponseSerializer::responseObjectForResponse(const net::HTTPResponse& response,
                                                         std::optional<fnd::Error>* error) const {
    std::optional<fnd::Error> validation;
    if (!validateResponse(response, &validation)) {
        // When an error slot is given, only a content-type failure stops parsing: a 500 with a
        // JSON body still returns the object, with the status error beside it.
        if (!error || hasCode(validation, fnd::url_error::kCannotDecodeContentData)) {
            if (error) *error = std::move(validation);
            return nullptr;
        }
    }
    if (error) *error = validation; // a status error stays beside the result

    // A charset name the platform does not know is treated as UTF-8.
    const std::string charset = isKnownCharset(response.charset) ? response.charset : std::string();
    const std::optional<std::string> decoded = decode(response.body, charset);

    std::optional<std::string> text;   // T
    std::optional<json> lastParse;     // the last JSON parse of D
    bool textParsed = false;           // T is the bytes that gave lastParse
    if (decoded) {
        text = stringByRemovingControlCharacters(*decoded);
        lastParse = parseContainer(*text);
        textParsed = lastParse.has_value();
    }
    // Only bytes that did not decode take the GB18030 path; the parse there reads the raw body,
    // not the converted text.
    if (!textParsed) {
        if (decoded) {
            // Text that decoded is kept as it is; re-reading its UTF-8 bytes
            // as GB18030 would only garble it.
        } else {
            text = convert(response.body, "GB18030");
            lastParse = parseContainer(response.body);
        }
    }

    // Depth is checked only when no parse succeeded; it reads the text if there is any, else the
    // raw body.
    if (!textParsed && !fnd::jsonDepthWithin(text ? std::string_view(*text) : std::string_view(response.body))) {
        // JSON nested past the limit is malformed, not a text reply.
        if (error) {
            fnd::Error e = serializationError(fnd::url_error::kCannotDecodeContentData,
                                              "The data couldn't be read because it isn't in the correct format.",
                                              response);
            e.userInfo[kFailureReasonKey] = "Arrays and objects nested deeper than " +
                                            std::to_string(fnd::kJSONMaxDepth) + " levels";
            *error = std::move(e);
        }
        return nullptr;
    }
    // With no text (GB18030 conversion also failed) or a single space, whatever the raw-body parse
    // gave is returned, or null.
    if (!text || *text == " ") return lastParse ? std::move(*lastParse) : json(nullptr);
    // Text left empty after control removal, such as a body of only "\r\n", gives null without an
    // error.
    if (text->empty()) return nullptr;
    if (textParsed) return std::move(*lastParse);
    // A second parse attempt; for GB18030-converted text this is its first.
    if (auto value = parseContainer(*text)) return std::move(*value);
    if (!fnd::text::isValidUtf8(*text)) {
        if (error) {
            fnd::Error e(kErrorDomain, fnd::url_error::kCannotDecodeContentData, "Data failed decoding as a UTF-8 string");
            e.userInfo[kFailureReasonKey] = "Could not decode string: " + *text;
            *error = std::move(e);
        }
        return nullptr;
    }
    // Anything left comes back as a JSON string, so a non-JSON body such as "OK" returns "OK"
    // instead of an error.
    return json(std::move(*text));
}

namespace ext {

// Each accessor returns the header text as value() gives it; only Content-Length is converted to a
// number.
std::string connection(const net::HTTPHeaders& headers) { return headers.value("Connection"); }

double contentLength(const net::HTTPHeaders& headers) { return fnd::textDoubleValue(headers.value("Content-Length")); }

std::string contentType(const net::HTTPHeaders& headers) { return headers.value("Content-Type"); }

} // namespace ext
