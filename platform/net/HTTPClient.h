#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/foundation/Error.h"
#include "platform/net/HTTPMessage.h"

namespace net {

class CurlEngine;
class HTTPClient;
class MultipartForm;

// One request in flight. Its completion runs exactly once, on the main queue:
// with the response, with a transport error, or with a cancellation error.
class HTTPTask {
public:
    enum class State { Running, Completed, Cancelled };

    uint64_t identifier() const { return id_; }
    const std::string& url() const { return url_; }
    State state() const { return state_.load(); }
    // Thread-safe; a task that already finished stays as it was.
    void cancel();

private:
    friend class HTTPClient;
    using Deliver = std::function<void(HTTPResponse&&, std::optional<fnd::Error>&&)>;
    HTTPTask(std::string url, Deliver deliver);
    bool finish(HTTPResponse&& response, std::optional<fnd::Error>&& error, State state);

    uint64_t id_ = 0;
    uint64_t transferId_ = 0;
    std::string url_;  // what a cancellation names
    Deliver deliver_;
    std::mutex mutex_;
    std::atomic<State> state_{State::Running};
    std::weak_ptr<CurlEngine> engine_;
};

// The HTTP client: GET, form POST, multipart POST, downloads and plain loads,
// all on one I/O thread, every completion delivered on the main queue. Its
// operation queue can be cancelled as a whole. No caching. A request with a
// header scope has its redirects followed hop by hop, the scope judged on each.
class HTTPClient : public std::enable_shared_from_this<HTTPClient> {
public:
    using Params = std::vector<std::pair<std::string, std::string>>;
    using Completion = std::function<void(const HTTPResponse&, const std::optional<fnd::Error>&)>;
    // Picks the file path for a download from its response (suggestedFilename()).
    using Destination = std::function<std::string(const HTTPResponse&)>;
    using DownloadCompletion =
        std::function<void(const HTTPResponse&, const std::string& filePath, const std::optional<fnd::Error>&)>;

    static std::shared_ptr<HTTPClient> shared();
    // A client with its own operation queue (the I/O thread is shared).
    static std::shared_ptr<HTTPClient> create();
    ~HTTPClient();

    // Thread-safe: requests may be started from any thread.
    std::shared_ptr<HTTPTask> send(HTTPRequest request, Completion completion);
    // Params go into the query.
    std::shared_ptr<HTTPTask> get(const std::string& url, const Params& params, const HTTPHeaders& headers,
                                  Completion completion);
    std::shared_ptr<HTTPTask> postForm(const std::string& url, const Params& params, const HTTPHeaders& headers,
                                       Completion completion);
    std::shared_ptr<HTTPTask> postMultipart(const std::string& url, const MultipartForm& form,
                                            const HTTPHeaders& headers, Completion completion);
    // The body goes to a file: `destination` names it once the response is known;
    // the completion gets that path ("" on failure).
    std::shared_ptr<HTTPTask> download(HTTPRequest request, Destination destination, DownloadCompletion completion);
    // A plain GET: no header fields of ours and no cookies.
    std::shared_ptr<HTTPTask> load(const std::string& url, Completion completion);

    // The operation queue.
    void cancelAllOperations();
    size_t operationCount() const;
    // Requests whose completion has not run yet: running ones, and finished or
    // cancelled ones whose completion still waits on the main queue.
    size_t undeliveredCount() const;

private:
    HTTPClient();
    std::shared_ptr<HTTPTask> enqueue(HTTPRequest request, std::string bodyFile, HTTPTask::Deliver deliver);
    void forget(uint64_t id);

    std::shared_ptr<CurlEngine> engine_;
    mutable std::mutex mutex_;
    std::map<uint64_t, std::shared_ptr<HTTPTask>> tasks_;
    uint64_t nextTaskId_ = 1;
};

} // namespace net
