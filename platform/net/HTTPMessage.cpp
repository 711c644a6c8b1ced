/*
 * Holds the header list, scope matching and the response helpers that parse Content-Type and pick
 * a download's file name. Every name lookup goes through sameName, so names match regardless of
 * case while fields keep their order and spelling. Parameter parsing is shared by setContentType
 * and suggestedFilename through headerParameter.
 */
#include "platform/net/HTTPMessage.h"

#include <algorithm>
#include <cctype>

#include "platform/foundation/Text.h"
#include "platform/net/URLParts.h"

namespace net {

namespace {

std::string lower(std::string s) {
    // The cast to unsigned char keeps std::tolower defined for bytes above 0x7f.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

// For example, "  a b \r\n" becomes "a b"; an all-whitespace string gives "".
std::string trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

std::string unquote(std::string s) {
    s = trim(s);
    // Strips a single pair of surrounding quotes after trimming; escapes inside are left as they
    // are.
    if (s.size() >= 2 && s.front() == '"' && s.back() == '"') s = s.substr(1, s.size() - 2);
    return s;
}

// The value of one parameter of a header value ("attachment; filename=a.zip").
std::optional<std::string> headerParameter(const std::string& value, const std::string& name) {
    // Splits on ';' and returns the first part whose trimmed, lower-cased name equals `name`, so
    // callers pass `name` in lower case. Parts without '=' are skipped.
    size_t pos = 0;
    while (pos < value.size()) {
        size_t semi = value.find(';', pos);
        std::string part = value.substr(pos, semi == std::string::npos ? std::string::npos : semi - pos);
        auto eq = part.find('=');
        if (eq != std::string::npos && lower(trim(part.substr(0, eq))) == name) return unquote(part.substr(eq + 1));
        if (semi == std::string::npos) break;
        pos = semi + 1;
    }
    return std::nullopt;
}

} // namespace

bool HTTPHeaders::sameName(std::string_view a, std::string_view b) {
    // Field names are ASCII tokens: no locale.
    return a.size() == b.size() && fnd::text::equalsIgnoreCase(a, b);
}

bool HeaderScope::covers(const std::string& name) const {
    return std::any_of(fields.begin(), fields.end(), [&](const std::string& f) { return HTTPHeaders::sameName(f, name); });
}

// For example, [A:1, a:2, B:3] with set("A","x") becomes [A:x, B:3]: the first field keeps its
// spelling and place.
void HTTPHeaders::set(const std::string& name, const std::string& value) {
    auto it = std::find_if(fields_.begin(), fields_.end(), [&](const Field& f) { return sameName(f.first, name); });
    if (it == fields_.end()) {
        fields_.emplace_back(name, value);
        return;
    }
    it->second = value;
    auto next = it + 1;
    // Only fields after the replaced one are searched, since it is the first match.
    fields_.erase(std::remove_if(next, fields_.end(), [&](const Field& f) { return sameName(f.first, name); }),
                  fields_.end());
}

void HTTPHeaders::add(const std::string& name, const std::string& value) { fields_.emplace_back(name, value); }

void HTTPHeaders::remove(const std::string& name) {
    fields_.erase(std::remove_if(fields_.begin(), fields_.end(), [&](const Field& f) { return sameName(f.first, name); }),
                  fields_.end());
}

bool HTTPHeaders::has(const std::string& name) const { return find(name).has_value(); }

std::string HTTPHeaders::value(const std::string& name) const { return find(name).value_or(""); }

std::optional<std::string> HTTPHeaders::find(const std::string& name) const {
    for (const auto& f : fields_)
        if (sameName(f.first, name)) return f.second;
    return std::nullopt;
}

std::vector<std::string> HTTPHeaders::values(const std::string& name) const {
    std::vector<std::string> out;
    for (const auto& f : fields_)
        if (sameName(f.first, name)) out.push_back(f.second);
    return out;
}

void HTTPResponse::setContentType(const std::string& contentType) {
    auto semi = contentType.find(';');
    // For example, "Text/HTML; Charset=\"UTF-8\"" gives mimeType "text/html" and charset "utf-8".
    // Without ';', substr takes the whole value and charset is "".
    mimeType = lower(trim(contentType.substr(0, semi)));
    charset = semi == std::string::npos ? "" : lower(headerParameter(contentType.substr(semi + 1), "charset").value_or(""));
}

std::string HTTPResponse::suggestedFilename() const {
    std::string name;
    if (auto disposition = headers.find("Content-Disposition")) {
        auto semi = disposition->find(';');
        // Only the text after the first ';' is searched, so the disposition type itself is never
        // read as a parameter.
        if (semi != std::string::npos) name = headerParameter(disposition->substr(semi + 1), "filename").value_or("");
    }
    if (name.empty()) {
        std::string path = URLParts::parse(finalURL.empty() ? url : finalURL).path;
        // When there is no '/', rfind gives npos and npos + 1 wraps to 0, taking the whole path.
        // For example, "/files/a%20b.png" gives "a b.png".
        name = percentDecode(path.substr(path.rfind('/') + 1));
    }
    name = safeFileName(name);
    // Falls back to "unknown" when nothing safe remains.
    return name.empty() ? "unknown" : name;
}

std::string safeFileName(const std::string& name) {
    std::string last = name;
    auto slash = last.find_last_of("/\\");
    if (slash != std::string::npos) last = last.substr(slash + 1);
    // Keeps only what follows the last '/' or '\'; then control bytes are dropped. For example,
    // "../x/\x01a.txt" becomes "a.txt".
    last.erase(std::remove_if(last.begin(), last.end(), [](unsigned char c) { return c < 0x20 || c == 0x7f; }), last.end());
    last = trim(last);
    // A lone "." or ".." would name a directory, so it gives "".
    if (last == "." || last == "..") return {};
    return last;
}

std::string formURLEncode(const std::vector<std::pair<std::string, std::string>>& params) {
    std::string out;
    // Pairs keep their order; an empty list gives "".
    for (const auto& [name, value] : params) {
        if (!out.empty()) out += '&';
        out += percentEncode(name) + "=" + percentEncode(value);
    }
    return out;
}

} // namespace net
