#include "platform/foundation/Log.h"

#include <algorithm>

#include <cctype>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <regex>
#include <set>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace fnd {

namespace {

// Keys whose values never reach a log.
const std::vector<std::string> kSecretKeys = {
    "password", "pwd", "passwd", "oldPassword", "newPassword", "oldPwd", "newPwd",
    "loginPassword", "loginPwd", "tradePassword", "tradePwd", "payPassword", "payPwd",
    "confirmPassword", "gesture", "gesturePassword",
    "smsCode", "verifyCode", "checkCode", "mobileCode", "validateCode", "validCode", "vcode", "mcode",
    "captcha",
    "loginToken", "accessToken", "token", "wqz.token", "ZOQLoginToken", "ZOQAccessToken",
    "purse", "purseId", "pursesign", "pursetimestamp",
    "idNo", "idCard", "idCardNo", "idNumber", "certNo", "identityNo", "realName",
};

// Keys whose values are shown masked as the screens show them.
// "loginID" is what the user typed to log in and "userName" what a login or
// registration answers: most often the phone number.
const std::vector<std::string> kPhoneKeys = {"mobile", "mobileno", "newmobileno", "mobleno", "loginID", "userName"};
const std::vector<std::string> kCardKeys = {"cardNo", "bankCardNo", "bankCard", "cardNumber", "acctNo",
                                            "depositAccount"};

std::string escapeRegex(const std::string& s) {
    static const std::string special = R"(\^$.|?*+()[]{})";
    std::string out;
    for (char c : s) {
        if (special.find(c) != std::string::npos) out += '\\';
        out += c;
    }
    return out;
}

// The key and its separator: password=, "loginToken":, \"loginToken\": (escaped JSON), key = (descriptions).
std::string keyPrefix(const std::vector<std::string>& keys = kSecretKeys) {
    std::string alt;
    for (const auto& k : keys) alt += (alt.empty() ? "" : "|") + escapeRegex(k);
    return R"re(((?:^|[^A-Za-z0-9_.])(?:)re" + alt + R"re()\\?"?\s*[:=]\s*))re";
}

struct Pattern {
    std::regex re;
    const char* replacement;
};

// Quoted values are masked whole (spaces and escaped quotes included), bare
// values up to the next separator.
const std::vector<Pattern>& keyPatterns() {
    static const std::vector<Pattern> patterns = [] {
        const auto flags = std::regex::ECMAScript | std::regex::icase;
        const std::string prefix = keyPrefix();
        return std::vector<Pattern>{
            {std::regex(prefix + R"re(\\"(?:(?!\\").)*\\")re", flags), "$1\\\"***\\\""},
            {std::regex(prefix + R"re("(?:[^"\\]|\\.)*")re", flags), "$1\"***\""},
            {std::regex(prefix + R"re([^&,;"'\s}\]\\]+)re", flags), "$1***"},
        };
    }();
    return patterns;
}

struct MaskPattern {
    std::regex re;
    std::string (*mask)(const std::string&);
};

// The value is group 2, between whatever quotes its form has.
const std::vector<MaskPattern>& maskPatterns() {
    static const std::vector<MaskPattern> patterns = [] {
        const auto flags = std::regex::ECMAScript | std::regex::icase;
        std::vector<MaskPattern> out;
        for (auto [keys, mask] : {std::pair{&kPhoneKeys, &Log::maskPhone}, std::pair{&kCardKeys, &Log::maskCard}}) {
            const std::string prefix = keyPrefix(*keys);
            out.push_back({std::regex(prefix + R"re(\\"((?:(?!\\").)*)\\")re", flags), mask});
            out.push_back({std::regex(prefix + R"re("((?:[^"\\]|\\.)*)")re", flags), mask});
            out.push_back({std::regex(prefix + R"re(([^&,;"'\s}\]\\]+))re", flags), mask});
        }
        return out;
    }();
    return patterns;
}

std::string applyMask(const std::string& line, const MaskPattern& p) {
    std::string out;
    size_t last = 0;
    for (auto it = std::sregex_iterator(line.begin(), line.end(), p.re); it != std::sregex_iterator(); ++it) {
        const auto& m = *it;
        const size_t valueAt = static_cast<size_t>(m.position(2));
        const std::string value = m.str(2);
        // Masked values are left as they are (the quoted and bare forms meet the same value).
        if (value.find("****") != std::string::npos || value == "***") continue;
        out.append(line, last, valueAt - last);
        out += p.mask(value);
        last = valueAt + value.size();
    }
    out.append(line, last, std::string::npos);
    return out;
}

struct State {
    std::mutex mutex;
    std::set<std::string> secrets;
    std::function<void(const std::string&)> sink;
};

// The program's own destination; kept across resets of the process state.
struct Destination {
    std::mutex mutex;
    bool toStderr = true;
    std::string path;
    std::FILE* file = nullptr;
    size_t bytes = 0;

    // "a" appends; "w" starts afresh (a full file that could not be moved aside).
    bool open(std::string& error, const char* how = "a") {
        // Only the user reads the log: it holds what the app does.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | (how[0] == 'w' ? O_TRUNC : O_APPEND), 0600);
        file = fd >= 0 ? ::fdopen(fd, how) : nullptr;
        if (fd >= 0 && !file) ::close(fd);
        if (!file) {
            error = "cannot open " + path + ": " + std::strerror(errno);
            return false;
        }
        std::setvbuf(file, nullptr, _IOLBF, 0);
        std::error_code ec;
        const auto size = std::filesystem::file_size(path, ec);
        bytes = ec ? 0 : static_cast<size_t>(size);
        return true;
    }
    void close() {
        if (file) std::fclose(file);
        file = nullptr;
    }
    void write(const std::string& line) {
        if (toStderr) std::fprintf(stderr, "%s\n", line.c_str());
        if (!file) return;
        if (bytes > 0 && bytes + line.size() + 1 > Log::kFileLimit) {
            close();
            std::error_code ec;
            std::filesystem::rename(path, path + ".1", ec);
            std::string error;
            if (!open(error, ec ? "w" : "a")) {
                toStderr = true;
                return;
            }
        }
        std::fprintf(file, "%s\n", line.c_str());
        bytes += line.size() + 1;
    }
};

Destination& destination() {
    static Destination d;
    return d;
}

State& state() {
    static State s;
    return s;
}

} // namespace

namespace {

// Most lines name no secret key: a plain search spares them the regex passes.
// A line holding "loginpwd" holds "pwd": only keys that hold no other key are
// looked for, each where the line has its first letter, without case.
struct SecretKeySearch {
    std::vector<std::string> byFirst[26];
    // Whether a key starts with these two letters: most places in a line end there.
    bool startsKey[26][256] = {};

    SecretKeySearch() {
        std::vector<std::string> keys;
        std::vector<std::string> all = kSecretKeys;
        all.insert(all.end(), kPhoneKeys.begin(), kPhoneKeys.end());
        all.insert(all.end(), kCardKeys.begin(), kCardKeys.end());
        for (auto k : all) {
            for (auto& c : k) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            keys.push_back(k);
        }
        std::vector<std::string> shortest;
        for (const auto& k : keys)
            if (std::none_of(keys.begin(), keys.end(),
                             [&k](const std::string& o) { return o != k && k.find(o) != std::string::npos; }) &&
                std::find(shortest.begin(), shortest.end(), k) == shortest.end())
                shortest.push_back(k);
        for (const auto& k : shortest) {
            // The scan starts at a letter followed by a key's second character.
            if (k.size() < 2 || k[0] < 'a' || k[0] > 'z') std::abort();
            byFirst[k[0] - 'a'].push_back(k);
            startsKey[k[0] - 'a'][static_cast<unsigned char>(k[1])] = true;
        }
    }

    bool inLine(const std::string& line) const {
        const auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c | 0x20 : c; };
        for (size_t i = 0; i + 1 < line.size(); ++i) {
            const unsigned char c = lower(static_cast<unsigned char>(line[i]));
            if (c < 'a' || c > 'z' || !startsKey[c - 'a'][lower(static_cast<unsigned char>(line[i + 1]))]) continue;
            for (const auto& k : byFirst[c - 'a']) {
                if (line.size() - i < k.size()) continue;
                size_t j = 1;
                while (j < k.size() && lower(static_cast<unsigned char>(line[i + j])) == static_cast<unsigned char>(k[j]))
                    ++j;
                if (j == k.size()) return true;
            }
        }
        return false;
    }
};

bool mayNameSecretKey(const std::string& line) {
    static const SecretKeySearch search;
    return search.inLine(line);
}

} // namespace

std::string Log::maskPhone(const std::string& v) {
    if (v.size() < 8) return "***";
    return v.substr(0, 3) + "****" + v.substr(v.size() - 4);
}

std::string Log::maskCard(const std::string& v) {
    if (v.size() < 8) return "***";
    return "****" + v.substr(v.size() - 4);
}

std::string Log::redact(const std::string& line) {
    std::string out = line;
    if (mayNameSecretKey(line)) {
        for (const auto& p : keyPatterns()) out = std::regex_replace(out, p.re, p.replacement);
        for (const auto& p : maskPatterns()) out = applyMask(out, p);
    }
    std::set<std::string> secrets;
    {
        std::lock_guard lock(state().mutex);
        secrets = state().secrets;
    }
    for (const auto& s : secrets) {
        for (size_t pos = out.find(s); pos != std::string::npos; pos = out.find(s, pos + 3))
            out.replace(pos, s.size(), "***");
    }
    return out;
}

// Whether a line written now goes anywhere: a scripted run without --log
// drops every line, and then neither formats nor redacts it.
static bool logLinesHeard() {
    {
        std::lock_guard lock(state().mutex);
        if (state().sink) return true;
    }
    auto& d = destination();
    std::lock_guard lock(d.mutex);
    return d.toStderr || d.file;
}

bool Log::heard() { return logLinesHeard(); }

void Log::write(const std::string& line) {
    if (!logLinesHeard()) return;
    const std::string clean = redact(line);
    std::function<void(const std::string&)> sink;
    {
        std::lock_guard lock(state().mutex);
        sink = state().sink;
    }
    if (sink) {
        sink(clean);
        return;
    }
    auto& d = destination();
    std::lock_guard lock(d.mutex);
    d.write(clean);
}

bool Log::setDestination(const std::string& file, bool toStderr, std::string& error) {
    auto& d = destination();
    std::lock_guard lock(d.mutex);
    d.close();
    d.path = file;
    d.toStderr = toStderr;
    if (file.empty()) return true;
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(file).parent_path(), ec);
    if (d.open(error)) return true;
    d.toStderr = true;
    return false;
}

void Log::addSecret(const std::string& value) {
    if (value.size() < 4) return; // too short to mask without hiding ordinary text
    std::lock_guard lock(state().mutex);
    state().secrets.insert(value);
}

void Log::removeSecret(const std::string& value) {
    std::lock_guard lock(state().mutex);
    state().secrets.erase(value);
}

void Log::clearSecrets() {
    std::lock_guard lock(state().mutex);
    state().secrets.clear();
}

void Log::setSink(std::function<void(const std::string&)> sink) {
    std::lock_guard lock(state().mutex);
    state().sink = std::move(sink);
}

bool Log::reachesStderr() {
    {
        std::lock_guard lock(state().mutex);
        if (state().sink) return false;
    }
    auto& d = destination();
    std::lock_guard lock(d.mutex);
    return d.toStderr;
}

void logf(const char* fmt, ...) {
    if (!logLinesHeard()) return;
    va_list args;
    va_start(args, fmt);
    va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, fmt, copy);
    va_end(copy);
    std::string line(n > 0 ? static_cast<size_t>(n) : 0, '\0');
    if (n > 0) std::vsnprintf(line.data(), line.size() + 1, fmt, args);
    va_end(args);
    Log::write(line);
}

} // namespace fnd
