#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

#include <httplib.h>

#include "service/ConnectionTable.h"
#include "service/RequestFraming.h"

namespace svc {

// One accepted connection, plain or TLS, as the HTTP server reads and writes
// it. Its own clock bounds each request: the headers and body must arrive
// within the read time from the request's first byte (else 408), and no more
// than `maxRequestBytes` of them are read (else 413), chunked bodies included.
// Every byte goes through RequestFraming before the server library reads it;
// a request it refuses (400, 413, 414, 431, 501, 505) is answered here. Any
// answer written here is written once and ends the connection.
class ConnectionStream : public httplib::Stream {
public:
    using Clock = std::chrono::steady_clock;

    // `tls` null: plain. The socket is made non-blocking; the stream closes it.
    ConnectionStream(int fd, SSL_CTX* tls, const ConnectionLimits& limits, size_t maxRequestBytes,
                     uint64_t maxBodyBytes);
    ~ConnectionStream() override;
    ConnectionStream(const ConnectionStream&) = delete;
    ConnectionStream& operator=(const ConnectionStream&) = delete;

    // The TLS handshake, within the read time; true at once for plain.
    bool handshake();
    // Whether a request begins within `seconds` (or the peer closed: the read then ends it).
    bool waitForRequest(double seconds);
    // A fresh deadline and byte count for the next request.
    void beginRequest();
    // The last request was read whole, its body too: what follows is another request.
    bool betweenRequests() const { return framing_.betweenRequests(); }
    // The fields of the request just read that were sent with no value (the server library drops them).
    const std::vector<std::string>& emptyFields() const { return framing_.emptyFields(); }
    // Answers `status` with a short JSON body and ends the connection.
    void refuse(int status, const std::string& reason);
    // Ends the connection after an answer written already, what is left of the request unread.
    void endUnread();
    bool ended() const { return ended_; }
    void close();

    bool is_readable() const override;
    bool is_writable() const override;
    ssize_t read(char* ptr, size_t size) override;
    ssize_t write(const char* ptr, size_t size) override;
    void get_remote_ip_and_port(std::string& ip, int& port) const override;
    void get_local_ip_and_port(std::string& ip, int& port) const override;
    socket_t socket() const override { return fd_; }

    // The peer's numeric address ("127.0.0.1").
    static std::string peerAddress(int fd);

private:
    static constexpr ssize_t kWouldBlock = -2;
    // One read or write attempt: bytes, 0 at the end, -1 on an error, kWouldBlock.
    ssize_t receive(char* ptr, size_t size);
    ssize_t send(const char* ptr, size_t size);
    // Waits for what the last attempt needs (readable or writable) until `until`.
    bool wait(bool forWrite, Clock::time_point until) const;

    int fd_;
    SSL* ssl_ = nullptr;
    const ConnectionLimits& limits_;
    const size_t maxRequestBytes_;
    Clock::time_point deadline_;
    size_t received_ = 0;
    bool secured_ = false;    // TLS: the handshake is done
    bool wantWrite_ = false;  // TLS: the last attempt waits for the socket to be writable
    bool ended_ = false;
    RequestFraming framing_;
    char buffer_[16 * 1024];
    size_t pos_ = 0, len_ = 0;
};

} // namespace svc
