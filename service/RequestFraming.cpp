/*
 * Checks a connection's bytes against strict HTTP/1.1 framing, one request after another, and
 * refuses with a status and reason at the first byte that breaks it. feed() skips over body and
 * chunk-data runs in bulk and hands every other byte to step(). step() drives the head through
 * headByte() into requestLine(), fieldLine() and headEnd(), and drives a chunked body through its
 * size, extension, data and trailer states. headEnd() picks the framing from the Host,
 * Content-Length and Transfer-Encoding fields gathered during the head. Only nextRequest() resets
 * the per-request state, and it runs only when a request is read whole.
 */
#include "service/RequestFraming.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string_view>

#include "platform/foundation/Text.h"

namespace svc {

namespace {

// The tchar set of RFC 9110: digits, ASCII letters and these marks.
bool isTokenChar(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
           std::strchr("!#$%&'*+-.^_`|~", c) != nullptr;
}

// An empty name is refused as well, so ":x" is no field and a request line that starts with a
// space has no method.
bool isToken(std::string_view s) { return !s.empty() && std::all_of(s.begin(), s.end(), isTokenChar); }

// Gives 0 to 15, or -1 for any other byte; ChunkSize takes -1 to mean the size's digits have
// ended.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Strips only space and tab. A line reaching here never holds CR or LF, because headByte() drops
// the CRLF and refuses a bare CR.
std::string_view trimBlanks(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// The comma-separated elements across all of a field's lines, each trimmed (an empty one stays).
std::vector<std::string> fieldElements(const std::vector<std::string>& values) {
    // Example: "gzip, chunked" and "x" give ["gzip", "chunked", "x"], and "a,,b" gives "a", "",
    // "b". An empty value still yields one empty element, so every value contributes at least one
    // element.
    std::vector<std::string> elements;
    for (std::string_view value : values)
        for (size_t pos = 0; pos <= value.size();) {
            // find() gives npos past the last comma; clamping it to the size makes the last
            // element run to the end, and pos = size + 1 then ends the loop.
            const size_t comma = std::min(value.find(',', pos), value.size());
            elements.emplace_back(trimBlanks(value.substr(pos, comma - pos)));
            pos = comma + 1;
        }
    return elements;
}

// The methods the server library routes; it answers any other 400, its fields unread.
bool isKnownMethod(std::string_view method) {
    for (const char* known : {"GET", "HEAD", "POST", "PUT", "DELETE", "CONNECT", "OPTIONS", "TRACE", "PATCH", "PRI"})
        if (method == known) return true;
    return false;
}

constexpr RequestFraming::Refusal kMalformedHead{400, "malformed request head"};
constexpr RequestFraming::Refusal kMalformedField{400, "malformed header field"};
constexpr RequestFraming::Refusal kMalformedChunk{400, "malformed chunked body"};

} // namespace

// Body and chunk-data bytes are not inspected. Those states are entered only with a positive
// left_, from headEnd() or ChunkSizeEnd, so at least one byte is taken each time.
RequestFraming::Refusal RequestFraming::feed(const char* bytes, size_t count) {
    for (size_t i = 0; i < count;) {
        if (state_ == State::Body || state_ == State::ChunkData) {
            // Example: with left_ = 10 and 4 bytes remaining, all 4 are taken and left_ becomes 6;
            // the next call continues the same body.
            const uint64_t n = std::min<uint64_t>(left_, count - i);
            i += n;
            left_ -= n;
            // The end of a plain body starts the next request at once, while the end of a chunk
            // must still be followed by its CRLF.
            if (left_ == 0) {
                if (state_ == State::Body)
                    nextRequest();
                else
                    state_ = State::ChunkDataCR;
            }
            continue;
        }
        // The first refusal returns at once, and the bytes after it in this call are not read.
        if (const auto r = step(bytes[i++]); r.status) return r;
    }
    return {};
}

// emptyFields_ is left untouched, so the finished head's empty names stay readable until the next
// request line clears them. headBytes_ restarts here, which makes the head limit apply to each
// head on its own.
void RequestFraming::nextRequest() {
    state_ = State::RequestLine;
    line_.clear();
    headBytes_ = fields_ = hosts_ = 0;
    http11_ = false;
    lengths_.clear();
    codings_.clear();
    left_ = bodyBytes_ = 0;
}

RequestFraming::Refusal RequestFraming::step(char c) {
    switch (state_) {
    case State::RequestLine:
    case State::Field: return headByte(c);
    case State::ChunkSize:
        // Example: "1a" gives 1, then 1 * 16 + 10 = 26. Leading zeros keep left_ at 0 and are
        // allowed.
        if (const int digit = hexDigit(c); digit >= 0) {
            // Above max >> 4, multiplying by 16 would overflow, so a seventeenth significant hex
            // digit is refused before it is added.
            if (left_ > (std::numeric_limits<uint64_t>::max() >> 4)) return {400, "chunk size overflow"};
            left_ = left_ * 16 + static_cast<uint64_t>(digit);
            sawDigit_ = true;
            return {};
        }
        // No sign, no blank before it, no "0x": the digits alone, then an extension or the CRLF.
        if (!sawDigit_) return kMalformedChunk;
        if (c == '\r') {
            state_ = State::ChunkSizeEnd;
            return {};
        }
        // A blank after the digits also enters the extension; semicolon_ stays false until a ';'
        // appears.
        if (c != ';' && c != ' ' && c != '\t') return kMalformedChunk;
        state_ = State::ChunkExtension;
        semicolon_ = c == ';';
        return {};
    case State::ChunkExtension:
        if (c == '\r') {
            state_ = State::ChunkSizeEnd;
            return {};
        }
        // Before the ';' only blanks and ';' may follow the size ("5 ;x" passes, "5 x" does not).
        // After it, any byte except LF and NUL is passed over.
        if (c == '\n' || c == '\0' || (!semicolon_ && c != ' ' && c != '\t' && c != ';')) return kMalformedChunk;
        semicolon_ = semicolon_ || c == ';';
        return {};
    case State::ChunkSizeEnd:
        if (c != '\n') return kMalformedChunk;
        // A zero-size chunk is the last one, and only the empty line may follow it.
        if (left_ == 0) {
            state_ = State::TrailerCR;
            return {};
        }
        // Compares the chunk with the room that is left instead of adding first, so the sum cannot
        // overflow. Example: with a limit of 100 and 90 bytes so far, a chunk of 11 exceeds the
        // remaining 10 and gets 413.
        if (left_ > maxBodyBytes_ - bodyBytes_) return {413, "request body too large"};
        bodyBytes_ += left_;
        state_ = State::ChunkData;
        return {};
    case State::ChunkDataCR:
    case State::ChunkDataLF:
        if (c != (state_ == State::ChunkDataCR ? '\r' : '\n')) return {400, "chunk data not followed by CRLF"};
        if (state_ == State::ChunkDataCR) {
            state_ = State::ChunkDataLF;
        } else {
            // Resets to the same start headEnd() uses for the first chunk.
            state_ = State::ChunkSize;
            left_ = 0;
            sawDigit_ = false;
        }
        return {};
    case State::TrailerCR:
    case State::TrailerLF:
        // The server library ends a chunked body at an empty line alone: it takes no trailer fields.
        if (c != (state_ == State::TrailerCR ? '\r' : '\n')) return {400, "trailer fields are not taken"};
        // After the final CRLF the chunked request is complete.
        if (state_ == State::TrailerCR)
            state_ = State::TrailerLF;
        else
            nextRequest();
        return {};
    case State::Body:
    case State::ChunkData: break;  // taken whole in feed()
    }
    return {};
}

RequestFraming::Refusal RequestFraming::headByte(char c) {
    // Counts every head byte, including each CRLF, across the request line and all fields
    // together.
    if (++headBytes_ > kMaxHeadBytes) return {431, "request head too large"};
    if (c == '\n') {
        // Every line ends in CRLF: a peer in front that ends lines at a bare LF reads another head.
        if (line_.empty() || line_.back() != '\r') return kMalformedHead;
        // The CR is dropped so the line handlers see the line without its CRLF.
        line_.pop_back();
        // An empty line in the Field state ends the head. An empty request line goes to
        // requestLine(), which finds no space and refuses it, so a blank line before a request is
        // not allowed.
        const auto r = state_ == State::RequestLine ? requestLine() : line_.empty() ? headEnd() : fieldLine();
        line_.clear();
        return r;
    }
    // A CR is held only as the last byte of line_, so any byte other than LF after it is a bare
    // CR.
    if (!line_.empty() && line_.back() == '\r') return {400, "bare CR in the request head"};
    if (c == '\0') return {400, "NUL in the request head"};
    // A line that begins with a blank continues the last field (obs-fold), which RFC 9112 refuses.
    if (state_ == State::Field && line_.empty() && (c == ' ' || c == '\t')) return {400, "folded header field"};
    // Example: with a limit of 8192, a CR can still be added when line_ holds 8190 bytes, which
    // makes 8192 with the LF. One more byte is refused, with 414 for the request line and 431 for
    // a field.
    if (line_.size() + 2 > kMaxLineBytes)  // this byte and the LF still to come
        return state_ == State::RequestLine ? Refusal{414, "request line too long"} : Refusal{431, "header field too large"};
    line_ += c;
    return {};
}

RequestFraming::Refusal RequestFraming::requestLine() {
    // method SP request-target SP HTTP-version, one space each: "GET /" (HTTP/0.9) is no request line.
    const size_t first = line_.find(' ');
    // Example: "GET / HTTP/1.1" gives first = 3 and second = 5. A tab is no separator here, so it
    // later fails the method or target check.
    const size_t second = first == std::string::npos ? first : line_.find(' ', first + 1);
    if (second == std::string::npos || line_.find(' ', second + 1) != std::string::npos) return {400, "malformed request line"};
    const std::string_view line = line_;
    const std::string_view method = line.substr(0, first), target = line.substr(first + 1, second - first - 1),
                           version = line.substr(second + 1);
    if (!isToken(method)) return {400, "malformed request line"};
    // The target must be non-empty, with no control byte, space or DEL, and with at most one '?'.
    if (target.empty() || std::count(target.begin(), target.end(), '?') > 1 ||
        std::any_of(target.begin(), target.end(), [](char c) {
            const auto u = static_cast<unsigned char>(c);
            return u < 0x21 || u == 0x7f;
        }))
        return {400, "malformed request target"};
    // A version of the right shape that is not offered gets 505 rather than 400: "HTTP/2.0" gets
    // 505, while "HTTP/1.10" (nine bytes) gets 400.
    const bool versionShaped = version.size() == 8 && version.substr(0, 5) == "HTTP/" && version[5] >= '0' &&
                               version[5] <= '9' && version[6] == '.' && version[7] >= '0' && version[7] <= '9';
    if (!versionShaped) return {400, "malformed request line"};
    if (version != "HTTP/1.1" && version != "HTTP/1.0") return {505, "HTTP version not supported"};
    // Checked after the version, so a bad version takes precedence over an unknown method.
    if (!isKnownMethod(method)) return {501, "method not implemented"};
    http11_ = version == "HTTP/1.1";
    // Cleared here rather than in nextRequest(), so the previous head's names remain readable
    // until this request line.
    emptyFields_.clear();
    state_ = State::Field;
    return {};
}

RequestFraming::Refusal RequestFraming::fieldLine() {
    // A name of token characters right before the colon: "Transfer-Encoding :" is no field a peer agrees on.
    const size_t colon = line_.find(':');
    if (colon == std::string::npos || !isToken(std::string_view(line_).substr(0, colon))) return kMalformedField;
    // Only well-formed field lines are counted; the 101st is refused with 431.
    if (++fields_ > kMaxFields) return {431, "too many header fields"};
    // The lower-cased name is used for matching only; an empty field's name is kept exactly as
    // sent.
    const std::string name = fnd::text::toLowerASCII(std::string_view(line_).substr(0, colon));
    // Blanks are trimmed first, so "Origin:   " counts as an empty value.
    const std::string_view value = trimBlanks(std::string_view(line_).substr(colon + 1));
    if (value.empty()) emptyFields_.push_back(line_.substr(0, colon));
    // Only these three names are kept. Every other field is checked for form and counted, nothing
    // more.
    if (name == "host")
        ++hosts_;
    else if (name == "content-length")
        lengths_.emplace_back(value);
    else if (name == "transfer-encoding")
        codings_.emplace_back(value);
    return {};
}

RequestFraming::Refusal RequestFraming::headEnd() {
    // A second Host is always refused. A missing one is refused only for HTTP/1.1, so HTTP/1.0 may
    // omit it.
    if (hosts_ > 1 || (http11_ && hosts_ == 0)) return {400, "missing or repeated Host"};
    // Where the body ends must be beyond doubt (RFC 9112 6.1, 6.3): both framings at once, or a final
    // coding other than chunked, leave it to be guessed; a coding before chunked is not taken here.
    if (!codings_.empty()) {
        if (!lengths_.empty()) return {400, "ambiguous message framing"};
        // Every coding across all Transfer-Encoding lines, lower-cased. back() has an element
        // because each value yields at least one.
        std::vector<std::string> codings = fieldElements(codings_);
        for (auto& coding : codings) coding = fnd::text::toLowerASCII(coding);
        // Example: "Chunked" passes, "chunked, gzip" is refused here, "chunked, chunked" is
        // refused by the loop below, and "gzip, chunked" reaches the 501.
        if (codings.back() != "chunked") return {400, "ambiguous message framing"};
        for (size_t i = 0; i + 1 < codings.size(); ++i)
            if (codings[i] == "chunked" || codings[i].empty()) return {400, "ambiguous message framing"};
        if (codings.size() > 1) return {501, "unsupported Transfer-Encoding"};
        state_ = State::ChunkSize;
        left_ = 0;
        sawDigit_ = false;
        return {};
    }
    uint64_t length = 0;
    if (!lengths_.empty()) {
        // One length, however often it is given: where two differ, peers pick differently.
        const std::vector<std::string> values = fieldElements(lengths_);
        for (const auto& value : values) {
            if (value.empty() || value.find_first_not_of("0123456789") != std::string::npos)
                return {400, "invalid Content-Length"};
            if (value != values.front()) return {400, "conflicting Content-Length"};
        }
        for (const char digit : values.front()) {
            // Checked before multiplying and adding: (max - 9) / 10 ensures length * 10 + 9 still
            // fits.
            if (length > (std::numeric_limits<uint64_t>::max() - 9) / 10) return {400, "invalid Content-Length"};
            length = length * 10 + static_cast<uint64_t>(digit - '0');
        }
        if (length > maxBodyBytes_) return {413, "request body too large"};
    }
    // A request with no body is complete at its empty line.
    if (length == 0) {
        nextRequest();
    } else {
        state_ = State::Body;
        left_ = length;
    }
    return {};
}

} // namespace svc
