/*
 * Gives out the bridge store through fnd::shared with a private-constructor factory, and empties
 * its three page callbacks together.
 */
#include "shell/web/BridgeObject.h"

#include "platform/foundation/Registry.h"

std::shared_ptr<BridgeObject> BridgeObject::sharedBridge() {
    return fnd::shared<BridgeObject>([] { return std::shared_ptr<BridgeObject>(new BridgeObject()); });
}

void BridgeObject::clearAll() {
    call208JSValue_ = {};
    callShareValue_ = {};
    shareCallBackValue_ = {};
}
