/*
 * Turns each call into an HTTPRequest, wraps it in an HTTPTask kept in tasks_, and hands a
 * TransferSpec to the CurlEngine shared by all clients. The engine's `done` finishes the task,
 * whose Deliver posts to the main queue; there the task leaves tasks_ just before the caller's
 * completion runs. A cancel finishes the task with a cancellation error and stops its transfer.
 * Whichever of completion and cancel reaches HTTPTask::finish first wins, and the other delivers
 * nothing. enqueue re-checks the state after submit, so a cancel that arrives while the spec is
 * being built still stops the transfer.
 */
#include "platform/net/HTTPClient.h"

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

#include "platform/foundation/Registry.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/Config.h"
#include "platform/net/CookieStore.h"
#include "platform/net/CurlEngine.h"
#include "platform/net/MultipartForm.h"
#include "platform/net/URLError.h"

namespace net {

namespace fs = std::filesystem;

HTTPTask::HTTPTask(std::string url, Deliver deliver) : url_(std::move(url)), deliver_(std::move(deliver)) {}

// Only the first call that finds the task Running gets through: it sets the final state and takes
// `deliver_` under the lock. A later engine completion after a cancel, or a second cancel, returns
// false and delivers nothing.
bool HTTPTask::finish(HTTPResponse&& response, std::optional<fnd::Error>&& error, State state) {
    Deliver deliver;
    {
        std::lock_guard lock(mutex_);
        if (state_.load() != State::Running) return false;
        state_ = state;
        deliver = std::move(deliver_);
    }
    // The caller's completion leaves with the call, so it is never destroyed off the main queue.
    if (deliver) deliver(std::move(response), std::move(error));
    return true;
}

void HTTPTask::cancel() {
    uint64_t transfer;
    std::shared_ptr<CurlEngine> engine;
    {
        std::lock_guard lock(mutex_);
        if (state_.load() != State::Running) return;
        // transferId_ is still 0 while enqueue has not submitted; then only the cancellation is
        // delivered here, and enqueue stops the transfer itself once it sees the state.
        transfer = transferId_;
        engine = engine_.lock();
    }
    // The engine drops the transfer without calling `done`, so the cancellation below is the
    // task's only delivery.
    if (engine && transfer) engine->cancel(transfer);
    HTTPResponse response;
    response.url = url_;
    // The cancellation response carries just the task's URL: status 0, no headers, empty body.
    finish(std::move(response), urlError(fnd::url_error::kCancelled, url_), State::Cancelled);
}

std::shared_ptr<HTTPClient> HTTPClient::shared() { return fnd::shared<HTTPClient>([] { return create(); }); }

std::shared_ptr<HTTPClient> HTTPClient::create() { return std::shared_ptr<HTTPClient>(new HTTPClient()); }

// acquire hands every client the same engine, so all clients share one HTTP thread.
HTTPClient::HTTPClient() : engine_(CurlEngine::acquire()) {}

// The map is swapped out so each cancel runs without holding mutex_. The completions it queues
// find the client gone and skip forget.
HTTPClient::~HTTPClient() {
    std::map<uint64_t, std::shared_ptr<HTTPTask>> tasks;
    {
        std::lock_guard lock(mutex_);
        tasks.swap(tasks_);
    }
    for (auto& [id, task] : tasks) task->cancel();
}

void HTTPClient::forget(uint64_t id) {
    std::lock_guard lock(mutex_);
    tasks_.erase(id);
}

std::shared_ptr<HTTPTask> HTTPClient::enqueue(HTTPRequest request, std::string bodyFile, HTTPTask::Deliver deliver) {
    std::weak_ptr<HTTPClient> weakSelf = weak_from_this();
    uint64_t id;
    {
        std::lock_guard lock(mutex_);
        id = nextTaskId_++;
    }
    // Runs on the HTTP thread or on a cancelling thread and only posts. The task is forgotten on
    // the main queue right before the completion, so undeliveredCount counts it until then.
    auto onMain = [weakSelf, id, deliver = std::move(deliver)](HTTPResponse&& r, std::optional<fnd::Error>&& e) {
        fnd::MainQueue::async([weakSelf, id, deliver, r = std::move(r), e = std::move(e)]() mutable {
            if (auto self = weakSelf.lock()) self->forget(id);
            deliver(std::move(r), std::move(e));
        });
    };
    auto task = std::shared_ptr<HTTPTask>(new HTTPTask(request.url, std::move(onMain)));
    task->id_ = id;
    {
        std::lock_guard lock(mutex_);
        // tasks_ holds the strong reference; the engine's `done` holds only a weak one, so the
        // engine never keeps a task alive.
        tasks_[id] = task;
    }

    TransferSpec spec;
    const Config config = Config::current();
    // A timeout of 0 or less takes the configured default.
    spec.timeout = request.timeout > 0 ? request.timeout : config.defaultTimeout;
    // With no store, the spec's cookies stay null and the engine neither sends nor stores cookies.
    if (request.handleCookies) spec.cookies = CookieStore::shared();
    spec.trustedCA = Config::trustedCA();
    // The generation lets the engine reuse a spare handle only for transfers of the same trust
    // configuration.
    spec.configGeneration = Config::generation();
    spec.reuseIdleSeconds = config.reuseIdleSeconds;
    spec.bodyFile = std::move(bodyFile);
    spec.request = std::move(request);
    // The first hop's scope and cookie header are settled here, before submit, so the HTTP thread
    // reads no shared state but the cookie store.
    CurlEngine::prepareHop(spec);
    std::weak_ptr<HTTPTask> weakTask = task;
    spec.done = [weakTask](HTTPResponse&& r, std::optional<fnd::Error>&& e) {
        if (auto t = weakTask.lock()) t->finish(std::move(r), std::move(e), HTTPTask::State::Completed);
    };
    if (task->state() != HTTPTask::State::Running) return task;  // cancelled from another thread already
    // Handed to the engine unlocked (it takes its own lock); a cancel that
    // came meanwhile found no transfer to stop, so it is stopped here.
    const uint64_t transfer = engine_->submit(std::move(spec));
    bool cancelled = false;
    {
        std::lock_guard lock(task->mutex_);
        task->engine_ = engine_;
        task->transferId_ = transfer;
        // A cancel between the check above and here saw transferId_ 0 and stopped nothing, so the
        // state is read again with the id now stored.
        cancelled = task->state_.load() != HTTPTask::State::Running;
    }
    if (cancelled) engine_->cancel(transfer);
    return task;
}

std::shared_ptr<HTTPTask> HTTPClient::send(HTTPRequest request, Completion completion) {
    // Adapts the caller's const-reference Completion to Deliver; a null completion is allowed and
    // the task still runs.
    return enqueue(std::move(request), {}, [completion](HTTPResponse&& r, std::optional<fnd::Error>&& e) {
        if (completion) completion(r, e);
    });
}

std::shared_ptr<HTTPTask> HTTPClient::get(const std::string& url, const Params& params, const HTTPHeaders& headers,
                                          Completion completion) {
    HTTPRequest request;
    request.url = url;
    if (!params.empty()) {
        request.url += url.find('?') == std::string::npos ? '?' : '&';
        request.url += formURLEncode(params);
    }
    request.headers = headers;
    return send(std::move(request), std::move(completion));
}

std::shared_ptr<HTTPTask> HTTPClient::postForm(const std::string& url, const Params& params, const HTTPHeaders& headers,
                                               Completion completion) {
    HTTPRequest request;
    request.method = "POST";
    request.url = url;
    request.headers = headers;
    // A Content-Type the caller set is kept.
    if (!request.headers.has("Content-Type")) request.headers.set("Content-Type", "application/x-www-form-urlencoded");
    request.body = formURLEncode(params);
    return send(std::move(request), std::move(completion));
}

std::shared_ptr<HTTPTask> HTTPClient::postMultipart(const std::string& url, const MultipartForm& form,
                                                    const HTTPHeaders& headers, Completion completion) {
    HTTPRequest request;
    request.method = "POST";
    request.url = url;
    request.headers = headers;
    // The form's Content-Type always replaces any the caller gave.
    request.headers.set("Content-Type", form.contentType());
    request.body = form.body();
    return send(std::move(request), std::move(completion));
}

std::shared_ptr<HTTPTask> HTTPClient::load(const std::string& url, Completion completion) {
    HTTPRequest request;
    request.url = url;
    request.handleCookies = false;
    return send(std::move(request), std::move(completion));
}

std::shared_ptr<HTTPTask> HTTPClient::download(HTTPRequest request, Destination destination,
                                               DownloadCompletion completion) {
    std::string temp = (fs::temp_directory_path() / "harvest-download-XXXXXX").string();
    // mkstemp creates a unique empty file and rewrites the X's in `temp`. The descriptor is closed
    // at once because the engine writes the body to this path.
    int fd = mkstemp(temp.data());
    if (fd >= 0) close(fd);
    else temp = (fs::temp_directory_path() / ("harvest-download-" + std::to_string(std::rand()))).string();
    auto deliver = [temp, destination, completion](HTTPResponse&& r, std::optional<fnd::Error>&& e) {
        std::error_code ec;
        std::string path;
        if (!e) {
            // A null destination, or one that returns "", fails the download with
            // kCannotCreateFile.
            path = destination ? destination(r) : std::string();
            if (path.empty()) {
                e = urlError(fnd::url_error::kCannotCreateFile, r.url);
            } else {
                fs::path target(path);
                if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
                // When rename fails, the body is copied instead, overwriting an existing target.
                fs::rename(temp, target, ec);
                if (ec) {  // another file system
                    ec.clear();
                    fs::copy_file(temp, target, fs::copy_options::overwrite_existing, ec);
                }
                if (ec) e = urlError(fnd::url_error::kCannotCreateFile, r.url, ec.message());
            }
        }
        // The temporary file is removed in every case; after a successful rename it is already
        // gone and the error is ignored.
        fs::remove(temp, ec);
        // The completion gets "" as its path whenever there is an error.
        if (e) path.clear();
        if (completion) completion(r, path, e);
    };
    return enqueue(std::move(request), temp, std::move(deliver));
}

void HTTPClient::cancelAllOperations() {
    std::vector<std::shared_ptr<HTTPTask>> tasks;
    {
        std::lock_guard lock(mutex_);
        // Tasks are copied out so cancel, which calls into the engine, runs without mutex_ held.
        for (auto& [id, task] : tasks_) tasks.push_back(task);
    }
    for (auto& task : tasks) task->cancel();
}

size_t HTTPClient::undeliveredCount() const {
    std::lock_guard lock(mutex_);
    // Counts running tasks and also finished or cancelled ones whose completion is still queued.
    return tasks_.size();
}

size_t HTTPClient::operationCount() const {
    std::lock_guard lock(mutex_);
    size_t n = 0;
    for (auto& [id, task] : tasks_)
        if (task->state() == HTTPTask::State::Running) ++n;
    return n;
}

} // namespace net
