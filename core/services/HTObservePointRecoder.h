#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/foundation/Date.h"

// The analytics recorder: each event becomes one tab-separated line that
// describes the device, the app, the user and the event, sent at once as the
// raw body of a POST to "/app/collect". One event, one request; no queue.
class HTObservePointRecoder {
public:
    using Text = std::optional<std::string>;
    static constexpr const char* kCollectPath = "/app/collect";
    static constexpr const char* kTimePattern = "yyyy/MM/dd HH:mm:ss";

    static std::shared_ptr<HTObservePointRecoder> sharedRecoder();
    HTObservePointRecoder();

    // Records one event with code 0 (what the screens call).
    void recoderstatusWithKey(const Text& key);
    void recoderStatusWithKey(const Text& key, long code);
    // Builds the line on this thread and sends it from the main queue. The
    // description plays no part in the line.
    void recoderStatusWithKey(const Text& key, long code, const Text& descInfo);
    static void recorderStatusWithKey(const Text& key);

    // Fields 1 to 21, each followed by a tab.
    std::string defaultDotString() const;
    // The whole line: defaultDotString, the key and a tab (a tab alone for
    // none), the code, a tab and the time.
    std::string lineWithKey(const Text& key, long code, const std::string& time) const;

    // The line last handed to the upload.
    Text contentStr() const;
    void setContentStr(const Text& line);
    // Sends contentStr as one analytics request (main thread).
    void upload();

    // Documents/recoder: the file log (nothing writes it but the file-log calls).
    std::string filePath() const;
    void removeRecoderFile();
    const fnd::DateFormatter& dateFormatter() const { return dateFormatter_; }
    // The current time in the line's pattern.
    std::string dateTime() const;
    double logUploadInterval() const { return logUploadInterval_; }
    double crashLogUploadInterval() const { return crashLogUploadInterval_; }

    // The file log: one comma-separated line per call, only with a function URL.
    void recoderAtFunctionURL(const Text& functionURL, long code, const Text& description);
    void recoderAtFunctionURL(const Text& functionURL, long code, const Text& description, const Text& requestMsg);
    void recoderAtFunctionURL(const Text& functionURL, long code, const Text& userName, const Text& phoneNumber,
                              const Text& description);
    void recoderAtFunctionURL(const Text& functionURL, long code, const Text& userName, const Text& phoneNumber,
                              const Text& description, const Text& requestMsg);
    // Appends the text to the file log, creating the file when it is missing.
    void writeToFile(const std::string& text);

private:
    mutable std::mutex mutex_; // contentStr_
    std::mutex fileMutex_;     // one append at a time to the file log
    Text contentStr_;
    fnd::DateFormatter dateFormatter_{kTimePattern};
    double logUploadInterval_ = 300.0;
    double crashLogUploadInterval_ = 300.0;
};

// A description of an observe point; nothing in the app makes one.
class HTObserverPoint {
public:
    std::string className;
    std::string selectorName;
    std::string key;
    long type = 0;

    static std::shared_ptr<HTObserverPoint> pointWithEnterClassname(const std::string& className, const std::string& key);
    static std::shared_ptr<HTObserverPoint> pointWithExitClassname(const std::string& className, const std::string& key);
    static std::shared_ptr<HTObserverPoint> pointWithSelectorName(const std::string& selectorName, const std::string& key);
};
