#pragma once

#include <functional>
#include <optional>
#include <string>

namespace web {

class ScriptContext;

// What a page's script environment asks of its web view.
struct DOMHooks {
    std::function<void(const std::string& title)> titleChanged; // document.title was set
    std::function<void(const std::string& url)> navigate;       // location assigned (absolute URL)
    std::function<void(const std::string& message)> alert;
    std::function<bool(const std::string& message)> confirm;
    // nullopt is the page's null (cancelled).
    std::function<std::optional<std::string>(const std::string& message, const std::string& defaultText)> prompt;
    // document.cookie: the page's cookies as "a=1; b=2", and one Set-Cookie value from the page.
    std::function<std::string()> cookies;
    std::function<void(const std::string& setCookie)> setCookie;
};

// The minimal browser environment of a page: window (the global object),
// document (title, readyState, events, element stubs), Event/CustomEvent,
// location, navigator.userAgent, alert/confirm/prompt. No layout, no tree:
// element look-ups find nothing.
class DOMShim {
public:
    static void install(ScriptContext& context, const std::string& url, const std::string& title,
                        const std::string& userAgent, DOMHooks hooks);

    // A plain event of `type` dispatched on document or window (as pages see
    // "DOMContentLoaded" and "load").
    static void dispatchDocumentEvent(ScriptContext& context, const std::string& type);
    static void dispatchWindowEvent(ScriptContext& context, const std::string& type);
    // document.readyState: "loading", "interactive", "complete".
    static void setReadyState(ScriptContext& context, const std::string& state);
};

} // namespace web
