#pragma once

#include <memory>

#include "platform/web/ScriptContext.h"

// The callbacks the page on screen handed over through the bridge. They keep
// their page's script context alive until cleared, which the page host does
// on every finished load. Main thread only.
class BridgeObject {
public:
    static std::shared_ptr<BridgeObject> sharedBridge();

    // Command 208: asked before each back step; false keeps the page.
    const web::ScriptValue& call208JSValue() const { return call208JSValue_; }
    void setCall208JSValue(web::ScriptValue v) { call208JSValue_ = std::move(v); }
    // Command 211: called when the share item is tapped.
    const web::ScriptValue& callShareValue() const { return callShareValue_; }
    void setCallShareValue(web::ScriptValue v) { callShareValue_ = std::move(v); }
    // Command 212: told the share outcome (0 success, 1 failure).
    const web::ScriptValue& shareCallBackValue() const { return shareCallBackValue_; }
    void setShareCallBackValue(web::ScriptValue v) { shareCallBackValue_ = std::move(v); }

    void clearAll();

private:
    BridgeObject() = default;

    web::ScriptValue call208JSValue_;
    web::ScriptValue callShareValue_;
    web::ScriptValue shareCallBackValue_;
};
