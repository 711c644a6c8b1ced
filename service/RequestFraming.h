#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace svc {

// A connection's bytes read as HTTP/1.1 requests (RFC 9112), strictly, before
// the server library reads them. The library parses loosely (it skips a line
// it cannot read, takes a field name with a blank before its colon, ends a
// chunked body at a line that is no CRLF) and answers some errors with the
// connection left open; a proxy in front would frame the same bytes as other
// requests. So every byte passes here on its way to the library, and the
// first one that may not go on refuses the request, the connection closed.
class RequestFraming {
public:
    static constexpr size_t kMaxLineBytes = 8 * 1024;  // the request line, and each field line (with CRLF)
    static constexpr size_t kMaxFields = 100;
    static constexpr size_t kMaxHeadBytes = 32 * 1024;

    struct Refusal {
        int status = 0;  // 0: the bytes may go on
        const char* reason = "";
    };

    explicit RequestFraming(uint64_t maxBodyBytes) : maxBodyBytes_(maxBodyBytes) {}

    // Follows bytes about to be handed to the server, in order.
    Refusal feed(const char* bytes, size_t count);
    // The last request was read whole and the next has not begun.
    bool betweenRequests() const { return state_ == State::RequestLine && line_.empty(); }
    // The names of the last head's fields sent with an empty value, as sent: the server library
    // drops such a field, though "Origin:" alone still says a page asked.
    const std::vector<std::string>& emptyFields() const { return emptyFields_; }

private:
    enum class State {
        RequestLine,
        Field,
        Body,
        ChunkSize,
        ChunkExtension,
        ChunkSizeEnd,
        ChunkData,
        ChunkDataCR,
        ChunkDataLF,
        TrailerCR,
        TrailerLF,
    };

    Refusal step(char c);
    Refusal headByte(char c);
    // A line of the head, without its CRLF.
    Refusal requestLine();
    Refusal fieldLine();
    Refusal headEnd();
    void nextRequest();

    const uint64_t maxBodyBytes_;
    State state_ = State::RequestLine;
    std::string line_;
    size_t headBytes_ = 0, fields_ = 0, hosts_ = 0;
    bool http11_ = false;
    std::vector<std::string> lengths_, codings_;  // the values of Content-Length and Transfer-Encoding fields
    std::vector<std::string> emptyFields_;        // kept past the head's end, until the next request line
    uint64_t left_ = 0;       // bytes of the body or of the chunk still to come
    uint64_t bodyBytes_ = 0;  // chunk data so far
    bool sawDigit_ = false;   // of the chunk size
    bool semicolon_ = false;  // the chunk extension has begun
};

} // namespace svc
