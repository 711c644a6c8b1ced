/*
 * Maps a notice's JSON into QVMNoticeModel and back through a key map. Title, content and url copy
 * directly, while begintime, ctime and id go through custom readers and writers. Incoming times
 * are milliseconds turned into whole seconds, and outgoing times are written as text by dateText.
 * Ids accept integers, in-range floats and all-digit strings only.
 */
#include "core/store/QVMNoticeModel.h"

#include <charconv>
#include <cmath>

#include <nlohmann/json.hpp>

#include "Tool/Category/NSDate/NSDate+Extension.h"

namespace {

// An id is a whole number, or a text that is one and nothing else; anything
// else ("7 OR 1=1", "abc") is no id rather than the prefix the platform reads.
std::optional<int64_t> idFrom(const nlohmann::json& v) {
    if (v.is_number_integer()) return v.get<int64_t>();
    if (v.is_number_unsigned()) {
        auto u = v.get<uint64_t>();
        // Unsigned values above INT64_MAX are rejected rather than wrapped.
        if (u > static_cast<uint64_t>(INT64_MAX)) return std::nullopt;
        return static_cast<int64_t>(u);
    }
    if (v.is_number_float()) {
        double d = v.get<double>();
        // 9.2e18 lies just under INT64_MAX (about 9.22e18), so the cast stays defined; fractions
        // are cut, so 7.9 gives 7.
        if (!std::isfinite(d) || std::fabs(d) >= 9.2e18) return std::nullopt;
        return static_cast<int64_t>(d);
    }
    if (v.is_string()) {
        const auto& s = v.get_ref<const std::string&>();
        int64_t n = 0;
        auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
        // from_chars accepts a leading '-' but no '+' or spaces, and must consume the whole text:
        // "12" gives 12, "12a" gives none.
        if (ec == std::errc() && end == s.data() + s.size() && !s.empty()) return n;
    }
    return std::nullopt;
}

void writeDate(const std::optional<QVMNoticeModel::Date>& date, nlohmann::json& out) {
    if (date)
        out = QVMNoticeModel::dateText(*date);
    else
        out = nullptr;
}

} // namespace

std::optional<QVMNoticeModel::Date> QVMNoticeModel::dateFromMilliseconds(const nlohmann::json& value) {
    int64_t ms = 0;
    if (value.is_number_integer()) {
        ms = value.get<int64_t>();
    } else if (value.is_number_unsigned()) {
        // Unlike idFrom, an oversized unsigned value is clamped to INT64_MAX instead of rejected.
        ms = static_cast<int64_t>(std::min<uint64_t>(value.get<uint64_t>(), INT64_MAX));
    } else if (value.is_number_float()) {
        double d = value.get<double>();
        if (!std::isfinite(d) || std::fabs(d) >= 9.2e18) return std::nullopt;
        ms = static_cast<int64_t>(d);
    } else if (value.is_string()) {
        // A string time must be all digits, the same rule as for an id.
        auto n = idFrom(value);
        if (!n) return std::nullopt;
        ms = *n;
    } else {
        return std::nullopt;
    }
    // Example: 1500 ms gives 1, and -1500 gives -1.
    return static_cast<Date>(ms / 1000); // integer division drops toward zero
}

std::string QVMNoticeModel::dateText(Date date) { return ext::normalFormat(date); }

void QVMNoticeModel::mapKeys(fnd::KeyMap<QVMNoticeModel>& m) {
    m("title", &QVMNoticeModel::adsTitle)("content", &QVMNoticeModel::adsContent)("url", &QVMNoticeModel::url);
    m.custom(
        "begintime", [](QVMNoticeModel& n, const nlohmann::json& v) { n.adsBeginTime = dateFromMilliseconds(v); },
        [](const QVMNoticeModel& n, nlohmann::json& out) { writeDate(n.adsBeginTime, out); });
    m.custom(
        "ctime", [](QVMNoticeModel& n, const nlohmann::json& v) { n.adsCreateTime = dateFromMilliseconds(v); },
        [](const QVMNoticeModel& n, nlohmann::json& out) { writeDate(n.adsCreateTime, out); });
    m.custom(
        "id", [](QVMNoticeModel& n, const nlohmann::json& v) { n.adId = idFrom(v); },
        [](const QVMNoticeModel& n, nlohmann::json& out) {
            // A missing id is written as JSON null rather than left out.
            if (n.adId)
                out = *n.adId;
            else
                out = nullptr;
        });
}
