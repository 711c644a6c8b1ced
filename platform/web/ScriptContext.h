#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/foundation/Error.h"

// JavaScriptCore's opaque types, named here so no engine header leaks out.
struct OpaqueJSContext;
struct OpaqueJSValue;

namespace fnd {
class Timer;
}

namespace web {

class ScriptContext;
struct ScriptResult;

inline constexpr const char* kScriptErrorDomain = "ScriptErrorDomain";
inline constexpr long kScriptExceptionCode = 1;

// A script value kept safe from the collector for as long as a handle to it
// exists. A handle also keeps its context alive, so a page's callback held by
// native code keeps that page's context. Main thread only.
class ScriptValue {
public:
    ScriptValue() = default; // empty: reads as undefined
    ScriptValue(const ScriptValue& other);
    ScriptValue(ScriptValue&& other) noexcept;
    ScriptValue& operator=(const ScriptValue& other);
    ScriptValue& operator=(ScriptValue&& other) noexcept;
    ~ScriptValue();

    bool isEmpty() const { return !value_; }
    bool isUndefined() const;
    bool isNull() const;
    bool isBoolean() const;
    bool isNumber() const;
    bool isString() const;
    bool isObject() const;
    bool isArray() const;
    bool isFunction() const;

    // JSON.stringify then parse: undefined, functions and cycles give null.
    nlohmann::json toJSON() const;
    // String(value); "" for an empty handle or a throwing toString.
    std::string toString() const;
    double toNumber() const;
    int32_t toInt32() const;
    bool toBoolean() const;

    ScriptValue property(const std::string& name) const;
    bool setProperty(const std::string& name, const ScriptValue& value) const;
    bool setProperty(const std::string& name, const nlohmann::json& value) const;

    // Calls the value as a function (this = undefined, or thisObject).
    ScriptResult call(const std::vector<ScriptValue>& args = {}) const;
    ScriptResult callWithThis(const ScriptValue& thisObject, const std::vector<ScriptValue>& args) const;
    // Arguments given as JSON values, one per element of the array.
    ScriptResult callWithJSON(const nlohmann::json& argsArray) const;

    ScriptContext* context() const { return ctx_.get(); }
    const OpaqueJSValue* ref() const { return value_; }

private:
    friend class ScriptContext;
    ScriptValue(std::shared_ptr<ScriptContext> ctx, const OpaqueJSValue* value);
    void release();

    std::shared_ptr<ScriptContext> ctx_;
    const OpaqueJSValue* value_ = nullptr;
};

// The outcome of evaluating or calling: a value, or the thrown exception as
// an error (domain kScriptErrorDomain, the exception's text as description,
// user info "line", "sourceURL", "stack" where known).
struct ScriptResult {
    ScriptValue value;
    std::optional<fnd::Error> error;
    bool ok() const { return !error.has_value(); }
};

// The arguments of a call from script into a native function.
class ScriptCall {
public:
    size_t count() const { return args_.size(); }
    // Undefined past the end.
    ScriptValue arg(size_t i) const;
    nlohmann::json json(size_t i) const;
    std::string string(size_t i) const;
    const std::vector<ScriptValue>& args() const { return args_; }
    const ScriptValue& thisValue() const { return this_; }
    ScriptContext& context() const { return *ctx_; }

    // The call throws an Error with this message once the function returns.
    void throwError(const std::string& message) { thrown_ = message; }
    // Returns a script value (a function, an object) instead of JSON.
    void setReturnValue(ScriptValue value) { returned_ = std::move(value); }

private:
    friend class ScriptContext;
    ScriptContext* ctx_ = nullptr;
    ScriptValue this_;
    std::vector<ScriptValue> args_;
    std::optional<std::string> thrown_;
    ScriptValue returned_;
};

// A native function seen by scripts. Its JSON result becomes the script value
// (null becomes undefined); setReturnValue overrides it. Capture the context
// weakly: a function that holds its own context never lets it go.
using NativeFunction = std::function<nlohmann::json(ScriptCall&)>;

// One JavaScriptCore global context. Made by create() (values and timers keep
// it alive through shared ownership); released when the last holder goes.
// Every context has setTimeout/clearTimeout/setInterval/clearInterval on the
// main queue's clock and console.log into the log. Main thread only.
class ScriptContext : public std::enable_shared_from_this<ScriptContext> {
public:
    static std::shared_ptr<ScriptContext> create();
    ~ScriptContext();
    ScriptContext(const ScriptContext&) = delete;
    ScriptContext& operator=(const ScriptContext&) = delete;

    // sourceURL and firstLine name the script in exception texts.
    ScriptResult evaluate(std::string_view script, const std::string& sourceURL = {}, int firstLine = 1);
    // The result as text, "" on an exception (the classic view's evaluation).
    std::string evaluateToString(std::string_view script);

    ScriptValue globalObject();
    ScriptValue global(const std::string& name);
    void setGlobal(const std::string& name, const nlohmann::json& value);
    void setGlobal(const std::string& name, const ScriptValue& value);

    // A function on the global object, or on the global object `objectName`
    // (made as a plain object when it is missing or not an object).
    ScriptValue addFunction(const std::string& name, NativeFunction fn);
    ScriptValue addFunction(const std::string& objectName, const std::string& name, NativeFunction fn);
    ScriptValue makeFunction(NativeFunction fn);

    ScriptValue makeValue(const nlohmann::json& value);
    ScriptValue makeString(const std::string& text);
    ScriptValue makeObject();
    ScriptValue undefinedValue();

    // Exceptions nobody catches (timer callbacks): logged unless a handler is set.
    void setUncaughtExceptionHandler(std::function<void(const fnd::Error&)> handler);
    void reportUncaught(const fnd::Error& error);

    size_t pendingTimerCount() const { return timers_.size(); }

    // A full, synchronous collection of every context's garbage (tests use it
    // to show that held values survive one).
    static void collectGarbage();

    const OpaqueJSContext* ref() const;

    // Sets the script engine's process-wide options; called before the
    // engine's first virtual machine in this process, ours or the web engine's.
    // From any thread: the first call loads the engine's library (where the
    // build loads it on first use).
    static void prepareEngine();

private:
    struct PendingTimer;
    ScriptContext();
    void installBuiltins();
    int scheduleTimer(ScriptCall& call, bool repeats);
    void fireTimer(int id);
    void cancelTimer(int id);
    ScriptValue wrap(const OpaqueJSValue* value);
    fnd::Error errorFromException(const OpaqueJSValue* exception);
    static const OpaqueJSValue* callNative(const OpaqueJSContext* ctx, OpaqueJSValue* function,
                                           OpaqueJSValue* thisObject, size_t argc,
                                           const OpaqueJSValue* const argv[], const OpaqueJSValue** exception);

    OpaqueJSContext* ctx_ = nullptr;
    std::map<const OpaqueJSValue*, NativeFunction> functions_;
    std::map<int, std::shared_ptr<PendingTimer>> timers_;
    int nextTimerId_ = 1;
    std::function<void(const fnd::Error&)> uncaughtHandler_;

    friend class ScriptValue;
    friend class ScriptCall;
};

} // namespace web
