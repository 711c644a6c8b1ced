#pragma once

// Internal to platform/web: string conversion at the engine's edge.

#include <string>

#include <JavaScriptCore/JavaScript.h>

namespace web {

// UTF-8 (invalid bytes become U+FFFD, NULs kept) to an engine string, released on scope exit.
class JSString {
public:
    explicit JSString(const std::string& utf8);
    ~JSString() { JSStringRelease(ref_); }
    JSString(const JSString&) = delete;
    JSString& operator=(const JSString&) = delete;
    JSStringRef get() const { return ref_; }

private:
    JSStringRef ref_;
};

// Engine string to UTF-8 (lone surrogates become U+FFFD).
std::string fromJSString(JSStringRef text);

} // namespace web
