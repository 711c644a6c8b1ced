#include "platform/foundation/Log.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <regex>
#include <set>
#include <vector>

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
    "cardNo", "bankCardNo", "bankCard", "cardNumber", "acctNo", "depositAccount",
    "idNo", "idCard", "idCardNo", "idNumber", "certNo", "identityNo", "realName",
};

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
std::string keyPrefix() {
    std::string alt;
    for (const auto& k : kSecretKeys) alt += (alt.empty() ? "" : "|") + escapeRegex(k);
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

struct State {
    std::mutex mutex;
    std::set<std::string> secrets;
    std::function<void(const std::string&)> sink;
};

State& state() {
    static State s;
    return s;
}

} // namespace

namespace {

// Most lines name no secret key: a plain search spares them the regex passes.
bool mayNameSecretKey(const std::string& line) {
    static const std::vector<std::string> lowered = [] {
        std::vector<std::string> keys;
        for (auto k : kSecretKeys) {
            for (auto& c : k) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            keys.push_back(k);
        }
        return keys;
    }();
    std::string low = line;
    for (auto& c : low) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const auto& k : lowered)
        if (low.find(k) != std::string::npos) return true;
    return false;
}

} // namespace

std::string Log::redact(const std::string& line) {
    std::string out = line;
    if (mayNameSecretKey(line))
        for (const auto& p : keyPatterns()) out = std::regex_replace(out, p.re, p.replacement);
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

void Log::write(const std::string& line) {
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
    std::fprintf(stderr, "%s\n", clean.c_str());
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

void logf(const char* fmt, ...) {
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
