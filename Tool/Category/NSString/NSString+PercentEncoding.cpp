/*
 * Builds on the network percent-encoder and on urlDecodeUsingEncoding. For encoding, text is first
 * converted with iconv into the target character set, and the resulting bytes are then
 * percent-encoded. Query strings are split on "&" and "=" and put back together. Every decoder
 * here goes through urlDecodeUsingEncoding, so malformed text gives none. No state is kept between
 * calls.
 */
#include "Tool/Category/NSString/NSString+PercentEncoding.h"

#include <cerrno>
#include <iconv.h>

#include "Tool/Category/NSString/NSString+OAURLEncodingAdditions.h"
#include "platform/net/URLParts.h"

namespace ext {

namespace {

// UTF-8 text converted to another character set; none when a character has
// no place in it.
std::optional<std::string> convertFromUTF8(const std::string& text, const char* charset) {
    // An unknown character set makes opening fail, and that is reported as none, the same as an
    // unconvertible character.
    iconv_t cd = iconv_open(charset, "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    // iconv takes non-const input pointers, so the conversion works on a copy.
    std::string in = text;
    // GB18030 and Latin-1 need at most four bytes per character, and a UTF-8 character is at least
    // one byte, so this buffer is large enough. It is cut down afterwards to what iconv wrote.
    std::string out(text.size() * 4 + 8, '\0');
    char* inPtr = in.data();
    size_t inLeft = in.size();
    char* outPtr = out.data();
    size_t outLeft = out.size();
    const size_t rc = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    iconv_close(cd);
    // Input left over also gives none, so a partly converted text is never returned.
    if (rc == static_cast<size_t>(-1) || inLeft != 0) return std::nullopt;
    out.resize(out.size() - outLeft);
    return out;
}

// Empty pieces are kept: "a&&b" gives "a", "", "b", and an empty text gives one empty piece.
std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        const size_t at = text.find(separator, start);
        parts.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) return parts;
        start = at + 1;
    }
}

// Percent-encoding that leaves the given ASCII characters as they are.
std::string encodeKeeping(const std::string& text, const std::string& keep) {
    // Each stretch between kept characters is encoded, and each kept character is appended raw.
    // With keep "'%", "a b%20" gives "a%20b%20", so an existing escape survives.
    std::string out;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (keep.find(text[i]) == std::string::npos) continue;
        out += net::percentEncode(text.substr(start, i - start)) + text[i];
        start = i + 1;
    }
    return out + net::percentEncode(text.substr(start));
}

} // namespace

std::optional<std::string> URLEncodedString(const std::string& text, StringEncoding encoding) {
    // UTF-8 is already the text's own form, so no conversion is needed. Every other value of the
    // enum is GB18030.
    if (encoding == StringEncoding::UTF8) return URLEncodedString(text);
    auto bytes = convertFromUTF8(text, "GB18030");
    if (!bytes) return std::nullopt;
    return net::percentEncode(*bytes);
}

std::optional<std::string> URLGBKEncodedString(const std::string& text) {
    auto bytes = convertFromUTF8(text, "ISO-8859-1");
    if (!bytes) return std::nullopt;
    return net::percentEncode(*bytes);
}

std::string URLCFEncodedString(const std::string& text) { return URLEncodedString(text); }

std::optional<std::string> URLDecodedString(const std::string& text) {
    return urlDecodeUsingEncoding(text, StringEncoding::UTF8);
}

std::map<std::string, std::string> decodeURLString(const std::string& url) {
    std::map<std::string, std::string> pairs;
    // Only the part up to a second "?" is read: "x?a=1&b=2?c=3" yields a and b only.
    const size_t mark = url.find('?');
    if (mark == std::string::npos) return pairs;
    const size_t end = url.find('?', mark + 1);
    const std::string query = url.substr(mark + 1, end == std::string::npos ? std::string::npos : end - mark - 1);
    for (const auto& piece : split(query, '&')) {
        const size_t eq = piece.find('=');
        // Only the first "=" splits a piece, so a value may itself contain "=".
        if (eq == std::string::npos) continue;
        pairs[piece.substr(0, eq)] = piece.substr(eq + 1);
    }
    return pairs;
}

std::string encodeParam(const std::string& query) {
    std::string out;
    for (const auto& piece : split(query, '&')) {
        const size_t eq = piece.find('=');
        if (eq == std::string::npos) continue;
        if (!out.empty()) out += '&';
        // Keys are written as given and only values are encoded: "q=a b" becomes "q=a%20b".
        out += piece.substr(0, eq) + "=" + URLEncodedString(piece.substr(eq + 1));
    }
    return out;
}

std::string URLWithBaseString(const std::string& base, const std::vector<std::pair<std::string, std::string>>& parameters,
                              bool encode) {
    std::string out = base;
    // A base that already contains "?" gets "&" before its first pair: "/p?x=1" plus {y, 2} gives
    // "/p?x=1&y=2".
    bool first = base.find('?') == std::string::npos;
    for (const auto& [key, value] : parameters) {
        out += first ? '?' : '&';
        first = false;
        out += key + "=" + (encode ? encodeKeeping(value, "'%") : value);
    }
    return out;
}

std::string urlEncode(const std::string& text) { return URLEncodedString(text); }

std::optional<std::string> urlEncodeUsingEncoding(const std::string& text, StringEncoding encoding) {
    return URLEncodedString(text, encoding);
}

std::optional<std::string> urlDecode(const std::string& text) {
    return urlDecodeUsingEncoding(text, StringEncoding::UTF8);
}

std::map<std::string, std::string> dictionaryFromURLParameters(const std::string& text) {
    std::map<std::string, std::string> pairs;
    for (const auto& piece : split(text, '&')) {
        // The piece is split on every "=", so only the text up to the second "=" is the value:
        // "t=a=b" stores "a".
        const auto parts = split(piece, '=');
        if (parts.size() < 2) continue;
        // A value that does not decode to valid UTF-8 drops only its own pair, not the whole map.
        if (auto value = urlDecodeUsingEncoding(parts[1], StringEncoding::UTF8)) pairs[parts[0]] = *value;
    }
    return pairs;
}

std::string encodeToPercentEscapeString(const std::string& text) { return URLEncodedString(text); }

std::optional<std::string> decodeFromPercentEscapeString(const std::string& text) {
    std::string plain = text;
    // "+" is replaced before decoding, so an encoded "%2B" still comes out as "+".
    for (char& c : plain)
        if (c == '+') c = ' ';
    return urlDecodeUsingEncoding(plain, StringEncoding::UTF8);
}

std::string getTipsValue(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // Only a backslash followed by "n" is replaced. A backslash followed by any other
        // character, or a trailing backslash, is copied as it is.
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
            out += '\n';
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

} // namespace ext
