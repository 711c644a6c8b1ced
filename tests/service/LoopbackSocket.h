#pragma once

#include <cerrno>
#include <functional>
#include <string>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

// A blocking TCP connection to the stand-in on 127.0.0.1, from any loopback
// address (127.0.0.2 and up act as other clients). Waits are for events; the
// time limits are only a safety net against a hang.
class LoopbackSocket {
public:
    LoopbackSocket(int port, const std::string& from = "127.0.0.1") {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        ::inet_pton(AF_INET, from.c_str(), &local.sin_addr);
        sockaddr_in remote{};
        remote.sin_family = AF_INET;
        remote.sin_port = htons(static_cast<uint16_t>(port));
        ::inet_pton(AF_INET, "127.0.0.1", &remote.sin_addr);
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
            ::connect(fd_, reinterpret_cast<sockaddr*>(&remote), sizeof remote) != 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~LoopbackSocket() {
        if (fd_ >= 0) ::close(fd_);
    }
    LoopbackSocket(const LoopbackSocket&) = delete;
    LoopbackSocket& operator=(const LoopbackSocket&) = delete;

    bool connected() const { return fd_ >= 0; }
    int fd() const { return fd_; }

    bool send(const std::string& data) {
        for (size_t sent = 0; sent < data.size();) {
            const ssize_t n = ::send(fd_, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            sent += static_cast<size_t>(n);
        }
        return true;
    }
    // Whether something (bytes or the end) arrives within `ms`.
    bool readable(int ms) const {
        pollfd p{fd_, POLLIN, 0};
        return ::poll(&p, 1, ms) > 0;
    }
    // Everything until the peer closes (or the safety net).
    std::string readToEnd(int safetyMs = 20000) {
        return readUntil([](const std::string&) { return false; }, safetyMs);
    }
    // One reply with a Content-Length body (the connection may stay open).
    std::string readReply(int safetyMs = 20000) {
        return readUntil(
            [](const std::string& out) {
                const auto end = out.find("\r\n\r\n");
                if (end == std::string::npos) return false;
                const auto at = out.find("Content-Length: ");
                const size_t length = at == std::string::npos ? 0 : std::stoul(out.substr(at + 16));
                return out.size() >= end + 4 + length;
            },
            safetyMs);
    }
    // What arrives until `complete` holds for it, the peer closes or the safety net.
    std::string readUntil(const std::function<bool(const std::string&)>& complete, int safetyMs) {
        std::string out;
        char buffer[16384];
        while (readable(safetyMs)) {
            const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            out.append(buffer, static_cast<size_t>(n));
            if (complete(out)) break;
        }
        return out;
    }
    // Whether the peer closes the connection (the safety net: false).
    bool closedByPeer(int safetyMs = 20000) {
        char buffer[4096];
        while (readable(safetyMs)) {
            const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return true;
        }
        return false;
    }

    static int status(const std::string& reply) {
        return reply.rfind("HTTP/1.1 ", 0) == 0 ? std::atoi(reply.c_str() + 9) : 0;
    }
    static std::string body(const std::string& reply) {
        const auto end = reply.find("\r\n\r\n");
        return end == std::string::npos ? std::string() : reply.substr(end + 4);
    }

private:
    int fd_ = -1;
};
