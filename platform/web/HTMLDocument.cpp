/*
 * Scans HTML text for its title and scripts without building a tree. parse jumps from '<' to '<',
 * skipping comments and any '<' that cannot start a tag. It reads each tag with readTag. For
 * script, style, textarea and title it jumps straight to the matching closer, so markup inside
 * them is never read as tags. decodeHTMLEntities serves both attribute values and title text.
 * Matching of tag names is case-insensitive throughout.
 */
#include "platform/web/HTMLDocument.h"

#include <cctype>
#include <cstring>
#include <map>
#include <strings.h>

#include "platform/foundation/Text.h"

namespace web {

namespace {

// The bounds check comes first, so strncasecmp never reads past the end of `s`.
bool startsWithNoCase(const std::string& s, size_t pos, const char* prefix) {
    const size_t n = strlen(prefix);
    return pos + n <= s.size() && strncasecmp(s.data() + pos, prefix, n) == 0;
}

// A plain scan trying each start position; npos when the needle is absent.
size_t findNoCase(const std::string& s, const char* needle, size_t from) {
    for (size_t i = from; i < s.size(); ++i)
        if (startsWithNoCase(s, i, needle)) return i;
    return std::string::npos;
}

std::string lower(std::string s) {
    // The cast to unsigned char keeps bytes above 127 valid input for tolower.
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}


struct Tag {
    std::string name; // lower case; "/name" for an end tag
    std::map<std::string, std::string> attributes;
    size_t end = 0; // index after '>'
};

// Reads the tag starting at s[pos] == '<'.
Tag readTag(const std::string& s, size_t pos) {
    Tag tag;
    size_t i = pos + 1;
    const auto isSpace = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    size_t start = i;
    // A '/' ends the name only after its first character. So "<br/>" gives "br", while "</p>"
    // keeps the slash as "/p".
    if (i < s.size() && s[i] == '/') ++i;
    while (i < s.size() && !isSpace(s[i]) && s[i] != '>' && !(s[i] == '/' && i > start + 1)) ++i;
    tag.name = lower(s.substr(start, i - start));
    while (i < s.size() && s[i] != '>') {
        while (i < s.size() && (isSpace(s[i]) || s[i] == '/')) ++i;
        if (i >= s.size() || s[i] == '>') break;
        size_t nameStart = i;
        while (i < s.size() && !isSpace(s[i]) && s[i] != '=' && s[i] != '>') ++i;
        std::string name = lower(s.substr(nameStart, i - nameStart));
        while (i < s.size() && isSpace(s[i])) ++i;
        std::string value;
        if (i < s.size() && s[i] == '=') {
            ++i;
            while (i < s.size() && isSpace(s[i])) ++i;
            // A quoted value may hold spaces and '>'. Without a closing quote it runs to the end
            // of the text; `i` may then pass size(), which the loop guards absorb.
            if (i < s.size() && (s[i] == '"' || s[i] == '\'')) {
                const char quote = s[i++];
                size_t close = s.find(quote, i);
                if (close == std::string::npos) close = s.size();
                value = s.substr(i, close - i);
                i = close + 1;
            } else {
                size_t valueStart = i;
                while (i < s.size() && !isSpace(s[i]) && s[i] != '>') ++i;
                value = s.substr(valueStart, i - valueStart);
            }
        }
        // The first of duplicate attributes wins. An attribute without '=' is stored with an empty
        // value, and entities are decoded.
        if (!name.empty() && !tag.attributes.count(name)) tag.attributes[name] = decodeHTMLEntities(value);
    }
    // An unterminated tag ends at the text's end, which also ends parse's loop.
    tag.end = i < s.size() ? i + 1 : s.size();
    return tag;
}

bool isScriptType(const std::string& type) {
    std::string t = lower(type);
    // Parameters after ';' and trailing spaces are dropped, so "Text/JavaScript; charset=utf-8"
    // becomes "text/javascript". An empty type counts as script.
    if (auto semi = t.find(';'); semi != std::string::npos) t.resize(semi);
    while (!t.empty() && t.back() == ' ') t.pop_back();
    return t.empty() || t == "text/javascript" || t == "application/javascript" || t == "module" ||
           t == "application/x-javascript" || t == "text/ecmascript";
}

// Folds each run of white space into one space and drops leading and trailing space: "  a \n b  "
// gives "a b".
std::string collapseSpace(const std::string& text) {
    std::string out;
    bool space = false;
    for (char c : text) {
        if (std::isspace(static_cast<unsigned char>(c))) {
            // At the start `out` is empty, so leading space never sets the flag. Trailing space
            // sets it, but no later character writes it.
            space = !out.empty();
        } else {
            if (space) out += ' ';
            space = false;
            out += c;
        }
    }
    return out;
}

} // namespace

std::string decodeHTMLEntities(const std::string& text) {
    static const std::map<std::string, char32_t> named = {
        {"amp", '&'},    {"lt", '<'},     {"gt", '>'},     {"quot", '"'},    {"apos", '\''},
        {"nbsp", 0xA0},  {"copy", 0xA9},  {"reg", 0xAE},   {"middot", 0xB7}, {"hellip", 0x2026},
        {"mdash", 0x2014}, {"ndash", 0x2013}, {"yen", 0xA5}, {"times", 0xD7},
    };
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '&') {
            out += text[i];
            continue;
        }
        size_t semi = text.find(';', i + 1);
        // An entity needs a ';' within 12 characters of the '&'. Otherwise the '&' is copied and
        // the rest follows as plain text.
        if (semi == std::string::npos || semi - i > 12) {
            out += '&';
            continue;
        }
        std::string entity = text.substr(i + 1, semi - i - 1);
        if (entity.size() > 1 && entity[0] == '#') {
            const bool hex = entity[1] == 'x' || entity[1] == 'X';
            const std::string digits = entity.substr(hex ? 2 : 1);
            const char* valid = hex ? "0123456789abcdefABCDEF" : "0123456789";
            // At most 7 digits are accepted. "&#39;" gives "'", and "&#x4e2d;" is written as
            // UTF-8.
            if (!digits.empty() && digits.find_first_not_of(valid) == std::string::npos && digits.size() <= 7) {
                const auto cp = static_cast<char32_t>(std::stoul(digits, nullptr, hex ? 16 : 10));
                // A zero code point becomes U+FFFD instead of a NUL byte.
                fnd::text::appendUtf8(out, cp == 0 ? char32_t(0xFFFD) : cp);
                i = semi;
                continue;
            }
        } else if (auto it = named.find(entity); it != named.end()) {
            fnd::text::appendUtf8(out, it->second);
            i = semi;
            continue;
        }
        // An unknown name such as "&foo;" is left as written. Only the '&' is copied here, and the
        // following loop steps copy the rest.
        out += '&';
    }
    return out;
}

HTMLDocument HTMLDocument::parse(const std::string& html) {
    HTMLDocument doc;
    size_t i = 0;
    while (i < html.size()) {
        size_t lt = html.find('<', i);
        if (lt == std::string::npos) break;
        // An unterminated comment swallows the rest of the document.
        if (startsWithNoCase(html, lt, "<!--")) {
            size_t close = html.find("-->", lt + 4);
            i = close == std::string::npos ? html.size() : close + 3;
            continue;
        }
        // A '<' followed by something else, as in "a < b", or a '<' at the very end, is text.
        // "<!DOCTYPE" is read as a tag and ignored.
        if (lt + 1 >= html.size() || !(std::isalpha(static_cast<unsigned char>(html[lt + 1])) || html[lt + 1] == '/' ||
                                       html[lt + 1] == '!' || html[lt + 1] == '?')) {
            i = lt + 1;
            continue;
        }
        Tag tag = readTag(html, lt);
        i = tag.end;
        const bool raw = tag.name == "script" || tag.name == "style" || tag.name == "textarea" || tag.name == "title";
        if (!raw) continue;
        const std::string closer = "</" + tag.name;
        size_t close = findNoCase(html, closer.c_str(), i);
        // Without a closer, the content runs to the end of the text.
        const std::string content = html.substr(i, (close == std::string::npos ? html.size() : close) - i);
        // When no '>' follows the closer, npos + 1 wraps to 0, which the next line catches.
        i = close == std::string::npos ? html.size() : html.find('>', close) + 1;
        if (i == 0) i = html.size(); // no '>' after the closer
        // Only the first title is kept. The content of style and textarea is read past and
        // dropped.
        if (tag.name == "title" && !doc.hasTitle) {
            doc.title = collapseSpace(decodeHTMLEntities(content));
            doc.hasTitle = true;
        } else if (tag.name == "script") {
            auto type = tag.attributes.find("type");
            // A script with no type attribute counts as script.
            if (type != tag.attributes.end() && !isScriptType(type->second)) continue;
            auto src = tag.attributes.find("src");
            // A non-empty src wins, and any inline text is dropped. `src=""` counts as inline.
            if (src != tag.attributes.end() && !src->second.empty())
                doc.scripts.push_back({src->second, {}});
            else
                doc.scripts.push_back({{}, content});
        }
    }
    return doc;
}

} // namespace web
