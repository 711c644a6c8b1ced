#pragma once

#include <memory>

// One tap, one request: a tap whose action started a request is the only one
// that control (or bar item) takes until every request of that tap, and every
// request started from their answers, has been answered, failed, cancelled or
// timed out. Taps whose actions start no request pass as before. Installed by
// the base screen, so every screen has it.
class QVMTapGate {
public:
    static void install();
    // Whether the sender's last tap still has a request out.
    static bool isWaiting(const std::shared_ptr<void>& sender);
};
