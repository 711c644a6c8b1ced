#include "platform/web/ScriptContext.h"

#include <cmath>
#include <mutex>
#include <unordered_map>

#include <JavaScriptCore/JavaScript.h>
#include <jsc/jsc.h>
#include <nlohmann/json.hpp>

#include "platform/foundation/Json.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/ProcessEnd.h"
#include "platform/foundation/RunLoop.h"
#include "platform/web/ScriptStrings.h"

// Exported by the engine, declared in its private headers only.
extern "C" void JSSynchronousGarbageCollectForDebugging(JSContextRef ctx);
namespace WTF {
void initializeMainThread();
}

namespace web {

namespace {

// Native functions find their context through the engine's global context.
std::mutex gContextsMutex;
// Never destroyed: a context held by a shared instance may go during exit.
std::unordered_map<JSGlobalContextRef, ScriptContext*>& contexts() {
    static auto* map = new std::unordered_map<JSGlobalContextRef, ScriptContext*>();
    return *map;
}

// One engine (context group) for the process, never torn down: contexts are
// cheap in a group, and tearing the engine down under UBSan trips its vptr
// check on code built without RTTI. Main thread only, like every context.
//
// The group makes this thread's run loop of the engine's threading library,
// which the web engine (the same library) later takes as its main run loop.
// Made before that library knows which thread is the main one, it would get a
// GLib context of its own instead of the default one that the app's run loop
// turns, and every load of the web engine would wait on a context nobody
// turns. So this thread is named the main one first, as the web engine does
// when it starts.
JSContextGroupRef sharedGroup() {
    static JSContextGroupRef group = (ScriptContext::prepareEngine(), WTF::initializeMainThread(), JSContextGroupCreate());
    return group;
}

// A context of the group that is never released, to collect through once the
// last live context is gone, so released contexts free their memory at once
// rather than at some later allocation.
JSGlobalContextRef keeperContext() {
    static JSGlobalContextRef keeper = JSGlobalContextCreateInGroup(sharedGroup(), nullptr);
    return keeper;
}

ScriptContext* contextFor(JSContextRef ctx) {
    std::lock_guard lock(gContextsMutex);
    auto it = contexts().find(JSContextGetGlobalContext(ctx));
    return it == contexts().end() ? nullptr : it->second;
}

} // namespace

// The engine reads its options until its first virtual machine is made, then
// freezes them. What runs here (a patch script of a few lines, page results,
// bridge calls) never runs long enough for a compiler to pay for itself:
// without the JIT and WebAssembly the engine maps 2 MB less, makes no code
// thunks and starts no compiler threads. Its heap is as small: one thread
// marks it, where parallel marking started eight helpers (spinning on every
// core) for the collection after the last context goes. The web engine's page
// processes keep their own options.
void ScriptContext::prepareEngine() {
    static const bool prepared = [] {
        jsc_options_set_boolean(JSC_OPTIONS_USE_JIT, FALSE);
        jsc_options_set_boolean("useWasm", FALSE);
        jsc_options_set_uint("numberOfGCMarkers", 1);
        jsc_options_set_boolean("useParallelMarkingConstraintSolver", FALSE);
        return true;
    }();
    (void)prepared;
}

// ---- ScriptValue

ScriptValue::ScriptValue(std::shared_ptr<ScriptContext> ctx, const OpaqueJSValue* value)
    : ctx_(std::move(ctx)), value_(value) {
    if (value_) JSValueProtect(ctx_->ctx_, value_);
}

ScriptValue::ScriptValue(const ScriptValue& other) : ScriptValue(other.ctx_, other.value_) {}

ScriptValue::ScriptValue(ScriptValue&& other) noexcept
    : ctx_(std::move(other.ctx_)), value_(other.value_) {
    other.value_ = nullptr;
}

ScriptValue& ScriptValue::operator=(const ScriptValue& other) {
    if (this != &other) {
        ScriptValue copy(other);
        *this = std::move(copy);
    }
    return *this;
}

ScriptValue& ScriptValue::operator=(ScriptValue&& other) noexcept {
    if (this != &other) {
        release();
        ctx_ = std::move(other.ctx_);
        value_ = other.value_;
        other.value_ = nullptr;
    }
    return *this;
}

ScriptValue::~ScriptValue() { release(); }

void ScriptValue::release() {
    if (value_ && ctx_) JSValueUnprotect(ctx_->ctx_, value_);
    value_ = nullptr;
    ctx_.reset();
}

bool ScriptValue::isUndefined() const { return !value_ || JSValueIsUndefined(ctx_->ctx_, value_); }
bool ScriptValue::isNull() const { return value_ && JSValueIsNull(ctx_->ctx_, value_); }
bool ScriptValue::isBoolean() const { return value_ && JSValueIsBoolean(ctx_->ctx_, value_); }
bool ScriptValue::isNumber() const { return value_ && JSValueIsNumber(ctx_->ctx_, value_); }
bool ScriptValue::isString() const { return value_ && JSValueIsString(ctx_->ctx_, value_); }
bool ScriptValue::isObject() const { return value_ && JSValueIsObject(ctx_->ctx_, value_); }
bool ScriptValue::isArray() const { return value_ && JSValueIsArray(ctx_->ctx_, value_); }

bool ScriptValue::isFunction() const {
    if (!isObject()) return false;
    JSObjectRef object = JSValueToObject(ctx_->ctx_, value_, nullptr);
    return object && JSObjectIsFunction(ctx_->ctx_, object);
}

nlohmann::json ScriptValue::toJSON() const {
    if (!value_) return nullptr;
    JSValueRef exception = nullptr;
    JSStringRef text = JSValueCreateJSONString(ctx_->ctx_, value_, 0, &exception);
    if (!text) return nullptr;
    std::string utf8 = fromJSString(text);
    JSStringRelease(text);
    auto parsed = fnd::parseJSONValue(utf8);
    return parsed.is_discarded() ? nlohmann::json() : parsed;
}

std::string ScriptValue::toString() const {
    if (!value_) return {};
    JSValueRef exception = nullptr;
    JSStringRef text = JSValueToStringCopy(ctx_->ctx_, value_, &exception);
    if (!text) return {};
    std::string utf8 = fromJSString(text);
    JSStringRelease(text);
    return utf8;
}

double ScriptValue::toNumber() const {
    if (!value_) return std::nan("");
    return JSValueToNumber(ctx_->ctx_, value_, nullptr);
}

int32_t ScriptValue::toInt32() const {
    // ECMAScript ToInt32: modulo 2^32, NaN and infinities give 0.
    double d = toNumber();
    if (!std::isfinite(d)) return 0;
    double m = std::fmod(std::trunc(d), 4294967296.0);
    if (m < 0) m += 4294967296.0;
    return static_cast<int32_t>(static_cast<uint32_t>(m));
}

bool ScriptValue::toBoolean() const { return value_ && JSValueToBoolean(ctx_->ctx_, value_); }

ScriptValue ScriptValue::property(const std::string& name) const {
    if (!isObject()) return {};
    JSObjectRef object = JSValueToObject(ctx_->ctx_, value_, nullptr);
    JSString key(name);
    JSValueRef exception = nullptr;
    JSValueRef v = JSObjectGetProperty(ctx_->ctx_, object, key.get(), &exception);
    return ctx_->wrap(exception ? JSValueMakeUndefined(ctx_->ctx_) : v);
}

bool ScriptValue::setProperty(const std::string& name, const ScriptValue& value) const {
    if (!isObject()) return false;
    if (value.ctx_ && value.ctx_ != ctx_) return setProperty(name, value.toJSON());
    JSObjectRef object = JSValueToObject(ctx_->ctx_, value_, nullptr);
    JSString key(name);
    JSValueRef exception = nullptr;
    JSValueRef v = value.value_ ? value.value_ : JSValueMakeUndefined(ctx_->ctx_);
    JSObjectSetProperty(ctx_->ctx_, object, key.get(), v, kJSPropertyAttributeNone, &exception);
    return exception == nullptr;
}

bool ScriptValue::setProperty(const std::string& name, const nlohmann::json& value) const {
    if (!ctx_) return false;
    return setProperty(name, ctx_->makeValue(value));
}

ScriptResult ScriptValue::call(const std::vector<ScriptValue>& args) const {
    return callWithThis(ScriptValue(), args);
}

ScriptResult ScriptValue::callWithThis(const ScriptValue& thisObject, const std::vector<ScriptValue>& args) const {
    ScriptResult result;
    if (!isFunction()) {
        result.error = fnd::Error(kScriptErrorDomain, kScriptExceptionCode, "TypeError: not a function");
        return result;
    }
    JSContextRef ctx = ctx_->ctx_;
    std::vector<JSValueRef> argv;
    std::vector<ScriptValue> converted; // keeps values from another context alive
    argv.reserve(args.size());
    for (const auto& a : args) {
        if (a.ctx_ && a.ctx_ != ctx_) {
            converted.push_back(ctx_->makeValue(a.toJSON()));
            argv.push_back(converted.back().value_);
        } else {
            argv.push_back(a.value_ ? a.value_ : JSValueMakeUndefined(ctx));
        }
    }
    JSObjectRef thisRef = nullptr;
    if (thisObject.isObject() && thisObject.ctx_ == ctx_) thisRef = JSValueToObject(ctx, thisObject.value_, nullptr);
    JSObjectRef fn = JSValueToObject(ctx, value_, nullptr);
    auto keep = ctx_; // a callee may drop the last other handle to its context
    JSValueRef exception = nullptr;
    JSValueRef v = JSObjectCallAsFunction(ctx, fn, thisRef, argv.size(), argv.data(), &exception);
    if (exception) {
        result.error = keep->errorFromException(exception);
        result.value = keep->undefinedValue();
    } else {
        result.value = keep->wrap(v);
    }
    return result;
}

ScriptResult ScriptValue::callWithJSON(const nlohmann::json& argsArray) const {
    std::vector<ScriptValue> args;
    if (ctx_ && argsArray.is_array())
        for (const auto& a : argsArray) args.push_back(ctx_->makeValue(a));
    return call(args);
}

// ---- ScriptCall

ScriptValue ScriptCall::arg(size_t i) const { return i < args_.size() ? args_[i] : ctx_->undefinedValue(); }
nlohmann::json ScriptCall::json(size_t i) const { return arg(i).toJSON(); }
std::string ScriptCall::string(size_t i) const { return i < args_.size() ? args_[i].toString() : std::string(); }

// ---- ScriptContext

struct ScriptContext::PendingTimer {
    JSContextRef ctx = nullptr;
    std::shared_ptr<fnd::Timer> timer;
    JSValueRef fn = nullptr;
    std::vector<JSValueRef> args;
    bool repeats = false;
    PendingTimer() = default;
    PendingTimer(const PendingTimer&) = delete;
    PendingTimer& operator=(const PendingTimer&) = delete;
    ~PendingTimer() {
        if (timer) timer->invalidate();
        if (fn) JSValueUnprotect(ctx, fn);
        for (auto a : args) JSValueUnprotect(ctx, a);
    }
};

std::shared_ptr<ScriptContext> ScriptContext::create() {
    std::shared_ptr<ScriptContext> context(new ScriptContext());
    context->installBuiltins();
    return context;
}

ScriptContext::ScriptContext() {
    keeperContext();
    ctx_ = JSGlobalContextCreateInGroup(sharedGroup(), nullptr);
    std::lock_guard lock(gContextsMutex);
    contexts()[ctx_] = this;
}

ScriptContext::~ScriptContext() {
    bool last = false;
    timers_.clear();
    for (auto& entry : functions_) JSValueUnprotect(ctx_, entry.first);
    functions_.clear();
    {
        std::lock_guard lock(gContextsMutex);
        contexts().erase(ctx_);
        last = contexts().empty();
    }
    JSGlobalContextRelease(ctx_);
    // At the program's end the collection would only free memory (no finalizer of ours runs).
    if (last && !fnd::processEnding()) collectGarbage();
}

const OpaqueJSContext* ScriptContext::ref() const { return ctx_; }

void ScriptContext::collectGarbage() { JSSynchronousGarbageCollectForDebugging(keeperContext()); }

ScriptValue ScriptContext::wrap(const OpaqueJSValue* value) {
    return ScriptValue(shared_from_this(), value ? value : JSValueMakeUndefined(ctx_));
}

fnd::Error ScriptContext::errorFromException(const OpaqueJSValue* exception) {
    ScriptValue ex = wrap(exception);
    fnd::Error error(kScriptErrorDomain, kScriptExceptionCode, ex.toString());
    if (ex.isObject()) {
        for (const char* key : {"line", "sourceURL", "stack"}) {
            ScriptValue v = ex.property(key);
            if (!v.isUndefined() && !v.isNull()) error.userInfo[key] = v.toString();
        }
    }
    return error;
}

ScriptResult ScriptContext::evaluate(std::string_view script, const std::string& sourceURL, int firstLine) {
    auto keep = shared_from_this();
    JSString source{std::string(script)};
    std::optional<JSString> url;
    if (!sourceURL.empty()) url.emplace(sourceURL);
    JSValueRef exception = nullptr;
    JSValueRef v = JSEvaluateScript(ctx_, source.get(), nullptr, url ? url->get() : nullptr, firstLine, &exception);
    ScriptResult result;
    if (exception) {
        result.error = errorFromException(exception);
        result.value = undefinedValue();
    } else {
        result.value = wrap(v);
    }
    return result;
}

std::string ScriptContext::evaluateToString(std::string_view script) {
    ScriptResult r = evaluate(script);
    return r.ok() ? r.value.toString() : std::string();
}

ScriptValue ScriptContext::globalObject() { return wrap(JSContextGetGlobalObject(ctx_)); }

ScriptValue ScriptContext::global(const std::string& name) { return globalObject().property(name); }

void ScriptContext::setGlobal(const std::string& name, const nlohmann::json& value) {
    globalObject().setProperty(name, makeValue(value));
}

void ScriptContext::setGlobal(const std::string& name, const ScriptValue& value) {
    globalObject().setProperty(name, value);
}

ScriptValue ScriptContext::makeFunction(NativeFunction fn) {
    JSObjectRef function = JSObjectMakeFunctionWithCallback(ctx_, nullptr, &ScriptContext::callNative);
    JSValueProtect(ctx_, function); // kept until the context goes, so its address is never reused
    functions_[function] = std::move(fn);
    return wrap(function);
}

ScriptValue ScriptContext::addFunction(const std::string& name, NativeFunction fn) {
    ScriptValue function = makeFunction(std::move(fn));
    globalObject().setProperty(name, function);
    return function;
}

ScriptValue ScriptContext::addFunction(const std::string& objectName, const std::string& name, NativeFunction fn) {
    ScriptValue object = global(objectName);
    if (!object.isObject()) {
        object = makeObject();
        setGlobal(objectName, object);
    }
    ScriptValue function = makeFunction(std::move(fn));
    object.setProperty(name, function);
    return function;
}

ScriptValue ScriptContext::makeValue(const nlohmann::json& value) {
    switch (value.type()) {
    case nlohmann::json::value_t::null:
    case nlohmann::json::value_t::discarded: return wrap(JSValueMakeNull(ctx_));
    case nlohmann::json::value_t::boolean: return wrap(JSValueMakeBoolean(ctx_, value.get<bool>()));
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned:
    case nlohmann::json::value_t::number_float: return wrap(JSValueMakeNumber(ctx_, value.get<double>()));
    case nlohmann::json::value_t::string: return makeString(value.get<std::string>());
    default: break;
    }
    JSString text(value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
    JSValueRef v = JSValueMakeFromJSONString(ctx_, text.get());
    return wrap(v ? v : JSValueMakeNull(ctx_));
}

ScriptValue ScriptContext::makeString(const std::string& text) {
    JSString s(text);
    return wrap(JSValueMakeString(ctx_, s.get()));
}

ScriptValue ScriptContext::makeObject() { return wrap(JSObjectMake(ctx_, nullptr, nullptr)); }

ScriptValue ScriptContext::undefinedValue() { return wrap(JSValueMakeUndefined(ctx_)); }

void ScriptContext::setUncaughtExceptionHandler(std::function<void(const fnd::Error&)> handler) {
    uncaughtHandler_ = std::move(handler);
}

void ScriptContext::reportUncaught(const fnd::Error& error) {
    if (uncaughtHandler_) {
        uncaughtHandler_(error);
        return;
    }
    std::string where;
    if (auto it = error.userInfo.find("sourceURL"); it != error.userInfo.end()) where = " at " + it->second;
    if (auto it = error.userInfo.find("line"); it != error.userInfo.end()) where += ":" + it->second;
    fnd::Log::write("uncaught script exception" + where + ": " + error.description);
}

const OpaqueJSValue* ScriptContext::callNative(const OpaqueJSContext* ctx, OpaqueJSValue* function,
                                               OpaqueJSValue* thisObject, size_t argc,
                                               const OpaqueJSValue* const argv[], const OpaqueJSValue** exception) {
    ScriptContext* self = contextFor(ctx);
    if (!self) return JSValueMakeUndefined(ctx);
    auto it = self->functions_.find(function);
    if (it == self->functions_.end()) return JSValueMakeUndefined(ctx);
    NativeFunction fn = it->second; // the callee may replace functions while it runs
    auto keep = self->shared_from_this();

    ScriptCall call;
    call.ctx_ = self;
    call.this_ = self->wrap(thisObject);
    call.args_.reserve(argc);
    for (size_t i = 0; i < argc; ++i) call.args_.push_back(self->wrap(argv[i]));

    nlohmann::json result;
    try {
        if (fn) result = fn(call);
    } catch (const std::exception& e) {
        call.thrown_ = std::string("native function failed: ") + e.what();
    } catch (...) {
        call.thrown_ = "native function failed";
    }
    if (call.thrown_) {
        JSString message(*call.thrown_);
        JSValueRef messageValue = JSValueMakeString(ctx, message.get());
        *exception = JSObjectMakeError(ctx, 1, &messageValue, nullptr);
        return JSValueMakeUndefined(ctx);
    }
    if (!call.returned_.isEmpty()) return call.returned_.value_; // still on the stack the collector scans
    if (result.is_null()) return JSValueMakeUndefined(ctx);
    return self->makeValue(result).value_;
}

void ScriptContext::installBuiltins() {
    std::weak_ptr<ScriptContext> weak = weak_from_this();
    auto timerFunction = [weak](bool repeats) {
        return [weak, repeats](ScriptCall& call) -> nlohmann::json {
            auto self = weak.lock();
            if (!self) return nullptr;
            return self->scheduleTimer(call, repeats);
        };
    };
    auto clearFunction = [weak](ScriptCall& call) -> nlohmann::json {
        if (auto self = weak.lock()) self->cancelTimer(call.arg(0).toInt32());
        return nullptr;
    };
    addFunction("setTimeout", timerFunction(false));
    addFunction("setInterval", timerFunction(true));
    addFunction("clearTimeout", clearFunction);
    addFunction("clearInterval", clearFunction);
    addFunction("console", "log", [](ScriptCall& call) -> nlohmann::json {
        std::string line;
        for (size_t i = 0; i < call.count(); ++i) line += (i ? " " : "") + call.string(i);
        fnd::Log::write("[script] " + line);
        return nullptr;
    });
    evaluate("console.error = console.warn = console.info = console.debug = console.log;");
}

int ScriptContext::scheduleTimer(ScriptCall& call, bool repeats) {
    ScriptValue fn = call.arg(0);
    if (!fn.isFunction() && !fn.isString()) return 0;
    double ms = call.count() > 1 ? call.arg(1).toNumber() : 0;
    if (!std::isfinite(ms) || ms < 0) ms = 0;
    if (repeats && ms < 1) ms = 1; // an interval of zero would never let the loop go idle

    auto pending = std::make_shared<PendingTimer>();
    pending->ctx = ctx_;
    pending->repeats = repeats;
    pending->fn = fn.ref();
    JSValueProtect(ctx_, pending->fn);
    for (size_t i = 2; i < call.count(); ++i) {
        pending->args.push_back(call.args()[i].ref());
        JSValueProtect(ctx_, pending->args.back());
    }
    const int id = nextTimerId_++;
    std::weak_ptr<ScriptContext> weak = weak_from_this();
    auto fire = [weak, id] {
        if (auto self = weak.lock()) self->fireTimer(id);
    };
    if (repeats) {
        pending->timer = fnd::Timer::create(ms / 1000.0, true, [fire](fnd::Timer&) { fire(); });
        fnd::RunLoop::main().addTimer(pending->timer, fnd::RunLoopMode::Common);
    } else if (ms == 0) {
        fnd::MainQueue::async(fire); // next turn; a cleared id is simply gone from the map
    } else {
        pending->timer = fnd::MainQueue::after(ms / 1000.0, fire);
    }
    timers_[id] = std::move(pending);
    return id;
}

void ScriptContext::fireTimer(int id) {
    auto it = timers_.find(id);
    if (it == timers_.end()) return;
    std::shared_ptr<PendingTimer> pending = it->second;
    if (!pending->repeats) timers_.erase(it);

    ScriptValue fn = wrap(pending->fn);
    ScriptResult result;
    if (fn.isString()) {
        result = evaluate(fn.toString(), "timer");
    } else {
        std::vector<ScriptValue> args;
        for (auto a : pending->args) args.push_back(wrap(a));
        result = fn.call(args);
    }
    if (!result.ok()) reportUncaught(*result.error);
}

void ScriptContext::cancelTimer(int id) { timers_.erase(id); }

} // namespace web
