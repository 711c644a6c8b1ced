// Messages from H5 pages: jsCallNative(type, parameter, callback) of the
// bridge, called the way a page calls it, with the commands carried out on a
// host that records them.
#include <memory>

#include <nlohmann/json.hpp>

#include "fuzz/FuzzTarget.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/web/ScriptContext.h"
#include "shell/web/BridgeObject.h"
#include "shell/web/QVMJSBridge.h"

namespace fuzz {
namespace {

using nlohmann::json;

// The bridge's host for this target: it counts shares and exits, checks that every share arrives
// as a JSON object, and ignores the other commands.
struct RecordingHost : QVMJSBridgeDelegate {
    int shares = 0, exits = 0;
    void shareWithUM(const json& share) override {
        check(share.is_object(), "a share is an object");
        ++shares;
    }
    void exitWebView() override { ++exits; }
    void setCanBackApp(bool) override {}
    void setIs208(bool) override {}
    void hideLeftItems() override {}
    void setNavigationTitle(const std::string&) override {}
    void showSharedItem() override {}
    void openShareBack() override {}
};

struct Page {
    std::shared_ptr<web::ScriptContext> context;
    std::shared_ptr<RecordingHost> host;
    std::shared_ptr<QVMJSBridge> bridge;
};

// One Page per process, held through a static pointer so that tearDown can delete it and setUp can
// replace it without leaking the earlier one.
Page*& page() {
    static Page* p = nullptr;
    return p;
}

void tearDown() {
    delete page();
    page() = nullptr;
}

// Logging is silenced first; any earlier page is dropped before a new script context is made and
// the bridge is registered against a fresh recording host.
void setUp() {
    fnd::Log::setSink([](const std::string&) {});
    tearDown();
    page() = new Page;
    page()->context = web::ScriptContext::create();
    page()->host = std::make_shared<RecordingHost>();
    page()->bridge = QVMJSBridge::registJSCallback(*page()->context, page()->host);
}

void run(const uint8_t* data, size_t size) {
    Page& p = *page();
    auto& ctx = *p.context;
    Input in(data, size);
    const uint8_t kind = in.byte();
    // With code below 200 the type is the command number 204 + code % 10, so 204 to 213 (code 57
    // gives 211); from 200 up, an odd code passes the input's number and an even one the text.
    const uint8_t code = in.byte();
    const double number = in.number();
    const std::string text = in.rest();

    // The type: a command code, any number, or text.
    web::ScriptValue type = code < 200 ? ctx.makeValue(204 + code % 10)
                                       : (code & 1 ? ctx.makeValue(number) : ctx.makeString(text));
    // The parameter: text (JSON or not), a value made from JSON, or nothing.
    web::ScriptValue para;
    const json parsed = fnd::parseJSONValue(text);
    // kind % 3 picks the parameter and bit 4 of kind the callback: kind 5 gives 5 % 3 = 2, an
    // undefined parameter, and 5 & 4, an object callback.
    switch (kind % 3) {
    case 0: para = ctx.makeString(text); break;
    case 1: para = parsed.is_discarded() ? ctx.undefinedValue() : ctx.makeValue(parsed); break;
    default: para = ctx.undefinedValue(); break;
    }
    const web::ScriptValue callback = kind & 4 ? ctx.makeObject() : ctx.undefinedValue();

    // jsonObjectParameter must accept a value only when it is a string whose JSON parses to an
    // object.
    if (auto object = QVMJSBridge::jsonObjectParameter(para))
        check(object->is_object() && para.isString(), "only JSON text of an object is a parameter");

    // Taken before the call, so the difference afterwards counts only the shares of this input.
    const int sharesBefore = p.host->shares;
    const auto result = ctx.global(QVMJSBridge::kObjectName).property("jsCallNative").call({type, para, callback});
    check(result.ok(), "jsCallNative never throws");
    // Half a second on the main loop lets commands carried out later reach the host before the
    // share count is checked.
    fnd::RunLoop::main().runFor(0.5);
    check(p.host->shares - sharesBefore <= 1, "one command shares at most once");
    // Cleared after each input, so bridge state left behind does not change what the next input
    // does.
    BridgeObject::sharedBridge()->clearAll();
}

} // namespace

extern const Target kBridgeTarget{"bridge", setUp, run, tearDown};

} // namespace fuzz
