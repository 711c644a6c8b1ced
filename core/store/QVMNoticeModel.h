#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/models/BaseModel.h"

// One notice: as mapped from a reply ("title", "content", "begintime",
// "ctime", "id", "url") and as read back from the notice store (adId, title,
// time, content, read mark, url).
class QVMNoticeModel : public fnd::Mapped<QVMNoticeModel, BaseModel> {
public:
    using Date = double; // seconds since 1970

    std::string adsTitle;
    std::string adsContent;
    std::optional<Date> adsBeginTime;
    std::optional<Date> adsCreateTime;
    // None when the reply has no usable id: such a notice is never stored.
    std::optional<int64_t> adId;
    std::string url;
    // From the store only: "0" unread, "1" read; the begin time as stored.
    std::string readed;
    std::string time;

    static void mapKeys(fnd::KeyMap<QVMNoticeModel>& m);

    // Milliseconds since 1970 (number or numeric text) to whole seconds,
    // the fraction dropped toward zero.
    static std::optional<Date> dateFromMilliseconds(const nlohmann::json& value);
    // "yyyy-MM-dd HH:mm:ss" in local time, as the date is written back to JSON.
    static std::string dateText(Date date);
};
