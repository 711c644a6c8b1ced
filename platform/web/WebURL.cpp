/*
 * Checks, cuts and resolves URLs as plain text, with no parsing library. schemeLength finds a
 * scheme, which isLoadableURL requires, and resolveURL relies on it to tell absolute references
 * from relative ones. resolveURL splits the base into origin (scheme plus authority), path and
 * query, drops the base's fragment, merges the reference's path into the base's, and collapses dot
 * segments with removeDotSegments before appending the reference's query and fragment.
 */
#include "platform/web/WebURL.h"

#include <cctype>
#include <vector>

namespace web {

namespace {

// The scheme's length (before ':'), or 0 when the reference has none.
size_t schemeLength(const std::string& s) {
    // A scheme must start with a letter, and text with no ':' at all has none: "abc" gives 0,
    // "a:b" gives 1.
    if (s.empty() || !std::isalpha(static_cast<unsigned char>(s[0]))) return 0;
    for (size_t i = 1; i < s.size(); ++i) {
        const char c = s[i];
        if (c == ':') return i;
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return 0;
    }
    return 0;
}

// For an absolute path ("/a/./b/../c" -> "/a/c").
std::string removeDotSegments(const std::string& path) {
    std::vector<std::string> segments;
    // The leading slash is skipped so the first segment is not an empty string.
    size_t i = path.empty() || path[0] != '/' ? 0 : 1;
    for (;;) {
        size_t slash = path.find('/', i);
        const bool last = slash == std::string::npos;
        const std::string seg = path.substr(i, last ? std::string::npos : slash - i);
        if (seg == "..") {
            // A ".." above the root is dropped: "/../a" gives "/a".
            if (!segments.empty()) segments.pop_back();
            // A trailing "." or ".." keeps the directory form: "/a/b/.." pops "b" and then pushes
            // "", giving "/a/".
            if (last) segments.emplace_back();
        } else if (seg == ".") {
            if (last) segments.emplace_back();
        } else {
            segments.push_back(seg);
        }
        if (last) break;
        i = slash + 1;
    }
    std::string result;
    for (const auto& seg : segments) result += "/" + seg;
    // Every segment removed, as in "/..", still leaves the root path.
    return result.empty() ? "/" : result;
}

} // namespace

bool isLoadableURL(const std::string& url) {
    if (schemeLength(url) == 0) return false;
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7F || c == '"' || c == '<' || c == '>' || c == '\\' || c == '^' || c == '`' ||
            c == '{' || c == '|' || c == '}')
            return false;
    return true;
}

std::string stripFragment(const std::string& url) {
    const size_t hash = url.find('#');
    return hash == std::string::npos ? url : url.substr(0, hash);
}

std::string resolveURL(const std::string& base, const std::string& reference) {
    if (base.empty() || schemeLength(reference) > 0) return reference;
    const size_t schemeLen = schemeLength(base);
    if (schemeLen == 0) return reference;
    const std::string scheme = base.substr(0, schemeLen + 1); // with ':'
    if (reference.rfind("//", 0) == 0) return scheme + reference;

    // base = scheme://authority/path?query#fragment
    size_t authorityEnd = schemeLen + 1;
    if (base.compare(schemeLen + 1, 2, "//") == 0) {
        authorityEnd = base.find_first_of("/?#", schemeLen + 3);
        if (authorityEnd == std::string::npos) authorityEnd = base.size();
    }
    const std::string origin = base.substr(0, authorityEnd);
    const std::string rest = stripFragment(base.substr(authorityEnd));
    const size_t q = rest.find('?');
    std::string path = rest.substr(0, q);
    const std::string query = q == std::string::npos ? "" : rest.substr(q);
    if (path.empty()) path = "/";

    if (reference.empty()) return origin + path + query;
    if (reference[0] == '#') return origin + path + query + reference;
    if (reference[0] == '?') return origin + path + reference;

    // Split the reference's path from its query and fragment.
    const size_t tail = reference.find_first_of("?#");
    const std::string refPath = reference.substr(0, tail);
    const std::string refTail = tail == std::string::npos ? "" : reference.substr(tail);
    std::string merged;
    if (refPath.empty()) {
        merged = path;
    } else if (refPath[0] == '/') {
        merged = refPath;
    } else {
        // A relative path replaces the base path's last segment: "/a/b" and "c" give "/a/c".
        merged = path.substr(0, path.rfind('/') + 1) + refPath;
    }
    return origin + removeDotSegments(merged) + refTail;
}

} // namespace web
