#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fnd {

// Regular expressions on UTF-8 text (PCRE2), written as the platform's
// patterns are: \uXXXX escapes, character ranges like [一-龥]. Compiled
// patterns are cached and shared; matching is thread-safe. A pattern that
// does not compile, text that is not valid UTF-8 or a match that runs out of
// its budget is simply no match.
class Regex {
public:
    enum Options : unsigned {
        None = 0,
        CaseInsensitive = 1u << 0,
        // \d, \w, \s and \b take every script's digits and letters (as the
        // platform's engine does). Off by default: validators mean ASCII digits.
        UnicodeClasses = 1u << 1,
    };

    struct Range {
        size_t offset = 0; // bytes
        size_t length = 0;
        bool operator==(const Range&) const = default;
    };
    struct Match {
        Range range;
        std::vector<std::optional<Range>> groups; // capture groups 1..n; none when unset
    };

    // None when the pattern is not valid.
    static std::shared_ptr<const Regex> compile(std::string_view pattern, unsigned options = None);
    static bool isValid(std::string_view pattern, unsigned options = None);
    // The predicate "SELF MATCHES pattern": the whole text must match (a
    // trailing line break is not swallowed by "$").
    static bool matches(std::string_view text, std::string_view pattern, unsigned options = None);
    // A match anywhere in the text.
    static bool search(std::string_view text, std::string_view pattern, unsigned options = None);

    bool fullMatch(std::string_view text) const;
    bool search(std::string_view text) const;
    std::optional<Match> firstMatch(std::string_view text, size_t start = 0) const;
    // Non-overlapping matches from the start.
    std::vector<Match> allMatches(std::string_view text) const;

    const std::string& pattern() const { return pattern_; }
    unsigned options() const { return options_; }

    ~Regex();
    Regex(const Regex&) = delete;
    Regex& operator=(const Regex&) = delete;

private:
    Regex(std::string pattern, unsigned options, void* code);
    std::optional<Match> run(std::string_view text, size_t start, bool whole, bool textChecked = false) const;

    std::string pattern_;
    unsigned options_;
    void* code_; // pcre2_code_8
};

} // namespace fnd
