/*
 * Wraps one accepted socket, plain or TLS through OpenSSL, as the server library's stream, using
 * non-blocking I/O with poll waits bounded by steady-clock deadlines. The caller runs handshake
 * once, then for each request waitForRequest and beginRequest before reading, since beginRequest
 * resets the read deadline and the byte count. Reads refill a 16 KiB buffer and pass every slice
 * through the request framing before copying it out. A failure found while reading answers itself
 * through refuse, which ends the stream via endUnread, after which every read, write and readiness
 * check fails.
 */
#include "service/ConnectionStream.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <openssl/ssl.h>

namespace svc {

namespace {

using Clock = ConnectionStream::Clock;

// Fractional seconds become clock ticks, so 0.5 gives a point half a second from now.
Clock::time_point after(double seconds) {
    return Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

// Gives the address and port in numeric form, with no name lookup; on failure it returns an empty
// string and leaves `port` as it was.
std::string numericHost(const sockaddr_storage& address, socklen_t length, int& port) {
    char host[NI_MAXHOST] = "", service[NI_MAXSERV] = "";
    if (::getnameinfo(reinterpret_cast<const sockaddr*>(&address), length, host, sizeof host, service, sizeof service,
                      NI_NUMERICHOST | NI_NUMERICSERV) != 0)
        return {};
    port = std::atoi(service);
    return host;
}

// Any status not listed here gets the generic phrase "Error".
const char* reasonPhrase(int status) {
    switch (status) {
    case 400: return "Bad Request";
    case 408: return "Request Timeout";
    case 413: return "Payload Too Large";
    case 414: return "URI Too Long";
    case 431: return "Request Header Fields Too Large";
    case 501: return "Not Implemented";
    case 503: return "Service Unavailable";
    case 505: return "HTTP Version Not Supported";
    default: return "Error";
    }
}

} // namespace

ConnectionStream::ConnectionStream(int fd, SSL_CTX* tls, const ConnectionLimits& limits, size_t maxRequestBytes,
                                   uint64_t maxBodyBytes)
    : fd_(fd), limits_(limits), maxRequestBytes_(maxRequestBytes), framing_(maxBodyBytes) {
    ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) | O_NONBLOCK);
    // Nagle's algorithm is turned off, so short answers are not held back to be coalesced.
    int yes = 1;
    ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
    if (tls) {
        ssl_ = SSL_new(tls);
        if (ssl_) {
            SSL_set_fd(ssl_, fd_);
            // Makes the later SSL_do_handshake run the server side of the handshake.
            SSL_set_accept_state(ssl_);
            // Partial writes let SSL_write return after some bytes, as send does; the moving
            // buffer lets a retry after WANT_WRITE pass a pointer advanced past what was sent, as
            // refuse does.
            SSL_set_mode(ssl_, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
        }
    }
    // Gives reads made before any beginRequest a bound as well.
    deadline_ = after(limits_.requestReadSeconds);
}

ConnectionStream::~ConnectionStream() { close(); }

std::string ConnectionStream::peerAddress(int fd) {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (::getpeername(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) return {};
    int port = 0;
    return numericHost(address, length, port);
}

// One deadline covers every round of the handshake, and each wait is in the direction OpenSSL
// asked for; secured_ later decides whether a TLS shutdown is sent.
bool ConnectionStream::handshake() {
    if (!ssl_) return fd_ >= 0 && !ended_;
    const auto until = after(limits_.requestReadSeconds);
    for (;;) {
        const int rc = SSL_do_handshake(ssl_);
        if (rc == 1) return secured_ = true;
        const int error = SSL_get_error(ssl_, rc);
        if (error != SSL_ERROR_WANT_READ && error != SSL_ERROR_WANT_WRITE) return false;
        if (!wait(error == SSL_ERROR_WANT_WRITE, until)) return false;
    }
}

bool ConnectionStream::waitForRequest(double seconds) {
    if (ended_) return false;
    // Bytes already buffered here, or decrypted and held inside OpenSSL, never show on the socket,
    // so polling alone would miss them.
    if (pos_ < len_ || (ssl_ && SSL_pending(ssl_) > 0)) return true;
    wantWrite_ = false;
    return wait(false, after(seconds));
}

void ConnectionStream::beginRequest() {
    deadline_ = after(limits_.requestReadSeconds);
    received_ = 0;
}

// Polls in slices of at most one second and checks the deadline each round: with 2500 ms left it
// waits 1000, 1000, then 500. An error or hang-up also counts as ready, and the next attempt then
// reports it.
bool ConnectionStream::wait(bool forWrite, Clock::time_point until) const {
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
        if (left <= 0) return false;
        pollfd p{fd_, static_cast<short>(forWrite ? POLLOUT : POLLIN), 0};
        const int rc = ::poll(&p, 1, static_cast<int>(std::min<long long>(left, 1000)));
        if (rc > 0) return true;
        if (rc < 0 && errno != EINTR) return false;
    }
}

ssize_t ConnectionStream::receive(char* ptr, size_t size) {
    if (ssl_) {
        // SSL_read takes an int length, so a read is capped at 1 GiB.
        const int rc = SSL_read(ssl_, ptr, static_cast<int>(std::min<size_t>(size, 1 << 30)));
        if (rc > 0) return rc;
        switch (SSL_get_error(ssl_, rc)) {
        // wantWrite_ records which direction the next wait must poll, since a TLS read can need
        // the socket writable.
        case SSL_ERROR_WANT_READ: wantWrite_ = false; return kWouldBlock;
        case SSL_ERROR_WANT_WRITE: wantWrite_ = true; return kWouldBlock;
        // A clean TLS close reads as the end of the stream.
        case SSL_ERROR_ZERO_RETURN: return 0;
        default: return -1;
        }
    }
    for (;;) {
        const ssize_t n = ::recv(fd_, ptr, size, 0);
        if (n >= 0) return n;
        if (errno == EINTR) continue;
        wantWrite_ = false;
        return errno == EAGAIN || errno == EWOULDBLOCK ? kWouldBlock : -1;
    }
}

ssize_t ConnectionStream::send(const char* ptr, size_t size) {
    if (ssl_) {
        const int rc = SSL_write(ssl_, ptr, static_cast<int>(std::min<size_t>(size, 1 << 30)));
        if (rc > 0) return rc;
        switch (SSL_get_error(ssl_, rc)) {
        case SSL_ERROR_WANT_READ: wantWrite_ = false; return kWouldBlock;
        case SSL_ERROR_WANT_WRITE: wantWrite_ = true; return kWouldBlock;
        default: return -1;
        }
    }
    for (;;) {
        const ssize_t n = ::send(fd_, ptr, size, MSG_NOSIGNAL);
        if (n >= 0) return n;
        if (errno == EINTR) continue;
        wantWrite_ = true;
        return errno == EAGAIN || errno == EWOULDBLOCK ? kWouldBlock : -1;
    }
}

// Does not wait: it polls with a zero timeout.
bool ConnectionStream::is_readable() const {
    if (ended_) return false;
    if (pos_ < len_ || (ssl_ && SSL_pending(ssl_) > 0)) return true;
    pollfd p{fd_, POLLIN, 0};
    return ::poll(&p, 1, 0) > 0;
}

bool ConnectionStream::is_writable() const {
    if (ended_) return false;
    pollfd p{fd_, POLLOUT, 0};
    // Waits up to the write time, and an error or hang-up counts as not writable even when POLLOUT
    // is set.
    return ::poll(&p, 1, static_cast<int>(limits_.writeSeconds * 1000)) > 0 && (p.revents & (POLLERR | POLLHUP)) == 0;
}

ssize_t ConnectionStream::read(char* ptr, size_t size) {
    if (ended_) return -1;
    // Refills only once the buffer is drained, so one call returns at most what a single receive
    // brought.
    if (pos_ == len_) {
        pos_ = len_ = 0;
        for (;;) {
            const ssize_t n = receive(buffer_, sizeof buffer_);
            if (n == 0) return 0;
            if (n == -1) {
                ended_ = true;
                return -1;
            }
            if (n > 0) {
                // The count covers every byte since beginRequest, head and body together: with a 1
                // MiB limit, a 2 MiB chunked body is refused with 413 as soon as the total passes
                // 1 MiB.
                received_ += static_cast<size_t>(n);
                if (received_ > maxRequestBytes_) {
                    refuse(413, "request body too large");
                    return -1;
                }
                len_ = static_cast<size_t>(n);
                break;
            }
            // The deadline belongs to the request, not to this read, so a peer trickling a byte at
            // a time still ends with 408.
            if (!wait(wantWrite_, deadline_)) {
                refuse(408, "request not received in time");
                return -1;
            }
        }
    }
    const size_t count = std::min(size, len_ - pos_);
    // The framing sees exactly the bytes handed out, in order, before the library does; on a
    // refusal none of them is copied out.
    if (const auto refusal = framing_.feed(buffer_ + pos_, count); refusal.status) {
        refuse(refusal.status, refusal.reason);
        return -1;
    }
    std::memcpy(ptr, buffer_ + pos_, count);
    pos_ += count;
    return static_cast<ssize_t>(count);
}

ssize_t ConnectionStream::write(const char* ptr, size_t size) {
    if (ended_) return -1;
    // The deadline is per call, and the first send that makes progress returns, possibly short;
    // the library loops for the rest.
    const auto until = after(limits_.writeSeconds);
    for (;;) {
        const ssize_t n = send(ptr, size);
        if (n >= 0) return n;
        // A hard error, or no progress by the deadline, ends the stream.
        if (n == -1 || !wait(wantWrite_, until)) {
            ended_ = true;
            return -1;
        }
    }
}

void ConnectionStream::refuse(int status, const std::string& reason) {
    if (ended_) return;
    // For example, refuse(408, "request not received in time") sends "HTTP/1.1 408 Request
    // Timeout" with the body {"status":408,"error":"request not received in time"}.
    const std::string body = "{\"status\":" + std::to_string(status) + ",\"error\":\"" + reason + "\"}";
    const std::string reply = "HTTP/1.1 " + std::to_string(status) + " " + reasonPhrase(status) +
                              "\r\nContent-Type: application/json;charset=UTF-8\r\nContent-Length: " +
                              std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
    // Stops at the first failed write, which has already set ended_.
    for (size_t sent = 0; sent < reply.size();) {
        const ssize_t n = write(reply.data() + sent, reply.size() - sent);
        if (n <= 0) break;
        sent += static_cast<size_t>(n);
    }
    endUnread();
}

void ConnectionStream::endUnread() {
    if (fd_ < 0) return;
    ended_ = true;
    // Reads and drops what the peer still sends, briefly, so that it sees the answer before the close.
    if (secured_) SSL_shutdown(ssl_);
    ::shutdown(fd_, SHUT_WR);
    // Closing with unread bytes resets the connection, and the peer may lose the answer.
    const auto until = after(1.0);
    char sink[16 * 1024];
    size_t dropped = 0;
    // Draining stops at 64 MiB dropped, at the peer's end or a hard error, or when nothing arrives
    // before the one-second point.
    while (dropped < 64u * 1024 * 1024) {
        const ssize_t n = ::recv(fd_, sink, sizeof sink, 0);
        if (n == 0) return;
        if (n > 0) {
            dropped += static_cast<size_t>(n);
            continue;
        }
        if (errno == EINTR) continue;
        if ((errno != EAGAIN && errno != EWOULDBLOCK) || !wait(false, until)) return;
    }
}

void ConnectionStream::close() {
    if (fd_ < 0) return;
    if (ssl_) {
        // close_notify is sent only after a finished handshake on a stream not already ended.
        if (secured_ && !ended_) SSL_shutdown(ssl_);
        SSL_free(ssl_);
        ssl_ = nullptr;
    }
    ::shutdown(fd_, SHUT_RDWR);
    ::close(fd_);
    // Marks the stream closed, so later calls and the destructor do nothing.
    fd_ = -1;
}

// On failure, ip and port keep their previous values.
void ConnectionStream::get_remote_ip_and_port(std::string& ip, int& port) const {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (::getpeername(fd_, reinterpret_cast<sockaddr*>(&address), &length) == 0) ip = numericHost(address, length, port);
}

void ConnectionStream::get_local_ip_and_port(std::string& ip, int& port) const {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) == 0) ip = numericHost(address, length, port);
}

} // namespace svc
