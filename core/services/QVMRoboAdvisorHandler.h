#pragma once

#include <functional>
#include <memory>

// Whether the robo-advisor offering is open, as the service's switch file
// last said. Closed until a read succeeds; a failed read keeps the last value.
class QVMRoboAdvisorHandler : public std::enable_shared_from_this<QVMRoboAdvisorHandler> {
public:
    static constexpr const char* kSwitchPath = "/static/app/switches/zoq_robo-advisor_switch.json";

    static std::shared_ptr<QVMRoboAdvisorHandler> shareInstance();
    QVMRoboAdvisorHandler() = default;

    // Reads the switch file, updates shouldOpen from its "data" when the read
    // succeeded, then calls the completion once on the main queue, whatever
    // the outcome. A request that ends with neither reply nor error, or with
    // a reply that is not an object, counts as failed.
    void getRoboAdvisorSwicth(std::function<void()> completion);

    bool shouldOpen() const { return shouldOpen_; }
    void setShouldOpen(bool open) { shouldOpen_ = open; }

private:
    bool shouldOpen_ = false;
};
