/*
 * Compiles platform-style patterns with PCRE2 in UTF mode and caches them by options and pattern
 * text, handing out shared, immutable Regex objects. compile first rewrites the two escape forms
 * PCRE2 does not read, then compiles; the static helpers compile and match in one call. Every
 * match goes through run, which makes its own match data per call and turns any negative PCRE2
 * result into no match. allMatches calls run again and again, each time from the end of the
 * previous match.
 */
#include "platform/foundation/Regex.h"

#include <algorithm>
#include <mutex>
#include <unordered_map>

// PCRE2 needs the code unit width defined before its header; 8 selects the UTF-8 variants of the
// functions called here.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

namespace fnd {

namespace {

// Patterns come from code, but a caller may build them from data: keep the cache bounded.
constexpr size_t kCacheLimit = 512;

// The mutex guards the map; a value is null for a pattern that failed to compile.
struct Cache {
    std::mutex mutex;
    std::unordered_map<std::string, std::shared_ptr<const Regex>> entries;
};

// Function-local static: built on first use and shared by every thread for the rest of the
// process.
Cache& cache() {
    static Cache c;
    return c;
}

// The class stores the compiled pattern as void*; this casts it back for PCRE2 calls.
pcre2_code* code(void* p) { return static_cast<pcre2_code*>(p); }

bool isHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// PCRE2's ALT_BSUX mode reads \uhhhh and \u{h..} but not the platform's
// \x{h..} and \Uhhhhhhhh; rewrite those two as \u{h..}. Quoted text (\Q..\E)
// and escaped backslashes are left alone.
std::string platformEscapes(std::string_view p) {
    std::string out;
    out.reserve(p.size());
    for (size_t i = 0; i < p.size(); ++i) {
        if (p[i] != '\\' || i + 1 == p.size()) {
            out += p[i];
            continue;
        }
        const char next = p[i + 1];
        if (next == 'Q') {
            // A \Q with no closing \E quotes the rest of the pattern, so everything up to the end
            // is copied unchanged.
            const size_t end = p.find("\\E", i + 2);
            const size_t stop = end == std::string_view::npos ? p.size() : end + 2;
            out.append(p.substr(i, stop - i));
            // Leaves i on the last copied byte; the loop's ++i then moves past it.
            i = stop - 1;
        } else if (next == 'x' && i + 2 < p.size() && p[i + 2] == '{') {
            out += "\\u{";
            i += 2;
        } else if (next == 'U' && i + 9 < p.size() && std::all_of(p.begin() + i + 2, p.begin() + i + 10, isHex)) {
            out += "\\u{";
            out.append(p.substr(i + 2, 8));
            out += '}';
            i += 9;
        } else {
            // Any other escape, including an escaped backslash, is copied as a pair, so its second
            // byte is never taken as the start of another escape.
            out += p.substr(i, 2);
            ++i;
        }
    }
    return out;
}

} // namespace

Regex::Regex(std::string pattern, unsigned options, void* code) : pattern_(std::move(pattern)), options_(options), code_(code) {}

// code_ is never null here, because compile constructs a Regex only from a successful compile.
Regex::~Regex() { pcre2_code_free(code(code_)); }

std::shared_ptr<const Regex> Regex::compile(std::string_view pattern, unsigned options) {
    // Options are part of the key, so one pattern with different options gets separate entries;
    // options 1 with pattern abc gives the key "1:abc".
    std::string key = std::to_string(options) + ':';
    key.append(pattern);
    auto& c = cache();
    {
        std::lock_guard lock(c.mutex);
        // The lock is released before compiling, so a slow compile does not hold up lookups on
        // other threads.
        if (auto it = c.entries.find(key); it != c.entries.end()) return it->second;
    }

    // UTF checks the pattern; ALT_BSUX reads \uXXXX (and \xhh) as the platform's engine does.
    uint32_t flags = PCRE2_UTF | PCRE2_ALT_BSUX;
    if (options & CaseInsensitive) flags |= PCRE2_CASELESS;
    if (options & UnicodeClasses) flags |= PCRE2_UCP;
    pcre2_compile_context* context = pcre2_compile_context_create(nullptr);
    // This extra option can only be set through a compile context, which is freed right after use.
    pcre2_set_compile_extra_options(context, PCRE2_EXTRA_ALT_BSUX);
    int error = 0;
    PCRE2_SIZE errorOffset = 0;
    // Only the compiled text is translated; pattern() still returns the caller's original text.
    const std::string translated = platformEscapes(pattern);
    pcre2_code* compiled = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(translated.data()), translated.size(), flags,
                                         &error, &errorOffset, context);
    pcre2_compile_context_free(context);

    std::shared_ptr<const Regex> regex;
    // On failure regex stays null and that null is cached, so later calls with the same key return
    // null without compiling again.
    if (compiled) regex.reset(new Regex(std::string(pattern), options, compiled));
    std::lock_guard lock(c.mutex);
    // A full cache is emptied at once; Regex objects already handed out stay alive through their
    // own shared_ptrs.
    if (c.entries.size() >= kCacheLimit) c.entries.clear();
    // Another thread may have compiled it meanwhile; either copy serves.
    return c.entries.emplace(std::move(key), regex).first->second;
}

bool Regex::isValid(std::string_view pattern, unsigned options) { return compile(pattern, options) != nullptr; }

bool Regex::matches(std::string_view text, std::string_view pattern, unsigned options) {
    auto regex = compile(pattern, options);
    return regex && regex->fullMatch(text);
}

bool Regex::search(std::string_view text, std::string_view pattern, unsigned options) {
    auto regex = compile(pattern, options);
    return regex && regex->search(text);
}

bool Regex::fullMatch(std::string_view text) const { return run(text, 0, true).has_value(); }

bool Regex::search(std::string_view text) const { return run(text, 0, false).has_value(); }

std::optional<Regex::Match> Regex::firstMatch(std::string_view text, size_t start) const { return run(text, start, false); }

std::vector<Regex::Match> Regex::allMatches(std::string_view text) const {
    std::vector<Match> out;
    size_t start = 0;
    // Uses <= so that an empty match at the very end of the text is still found.
    while (start <= text.size()) {
        // The text was checked for valid UTF-8 by the first search.
        auto m = run(text, start, false, !out.empty());
        if (!m) break;
        start = m->range.offset + m->range.length;
        // Example: "x*" on "ab" matches empty at 0, 1 and 2; start then steps to 1, 2 and 3, and
        // the loop stops after three matches.
        if (m->range.length == 0) {
            // Step over one whole character after an empty match.
            ++start;
            while (start < text.size() && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) ++start;
        }
        out.push_back(std::move(*m));
    }
    return out;
}

std::optional<Regex::Match> Regex::run(std::string_view text, size_t start, bool whole, bool textChecked) const {
    // A start past the end never matches; PCRE2 would report it as an error anyway.
    if (start > text.size()) return std::nullopt;
    // Each call makes and frees its own match data, so calls on one shared Regex share no match
    // state.
    pcre2_match_data* data = pcre2_match_data_create_from_pattern(code(code_), nullptr);
    if (!data) return std::nullopt;
    // Anchoring at both ends makes a whole-text match; plain search leaves the flags at 0.
    uint32_t flags = whole ? PCRE2_ANCHORED | PCRE2_ENDANCHORED : 0;
    if (textChecked) flags |= PCRE2_NO_UTF_CHECK;
    // Negative results (no match, invalid UTF-8, a start inside a character, spent limits) are all "no match".
    const int rc = pcre2_match(code(code_), reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(), start, flags, data, nullptr);
    std::optional<Match> result;
    if (rc > 0) {
        const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data);
        const uint32_t pairs = pcre2_get_ovector_count(data);
        Match m;
        m.range = {ovector[0], ovector[1] - ovector[0]};
        uint32_t groups = 0;
        pcre2_pattern_info(code(code_), PCRE2_INFO_CAPTURECOUNT, &groups);
        for (uint32_t i = 1; i <= groups; ++i) {
            // rc is one more than the highest group that was set, so a group at or above rc was
            // not set. Example: "(a)(b)?" on "a" gives rc 2, and group 2 becomes nullopt.
            if (i < pairs && i < uint32_t(rc) && ovector[2 * i] != PCRE2_UNSET)
                m.groups.push_back(Range{ovector[2 * i], ovector[2 * i + 1] - ovector[2 * i]});
            else
                m.groups.push_back(std::nullopt);
        }
        result = std::move(m);
    }
    pcre2_match_data_free(data);
    return result;
}

} // namespace fnd
