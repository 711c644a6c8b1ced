/*
 * Supplies a view controller for the UI tests whose overridden life-cycle hooks all feed one
 * private helper. Tests that share one log vector across several screens can then compare the
 * exact order of callbacks between them. make() is the only place where the name, log and title
 * are set, so instances should be built through it.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/ViewController.h"

// A screen that writes its life-cycle callbacks into a shared log as
// "Name.callback" ("A.willAppear(1)" with the animated flag).
class RecordingController : public ui::ViewController {
    FND_CLASS(RecordingController, ui::ViewController)

public:
    RecordingController() = default;
    static std::shared_ptr<RecordingController> make(const std::string& name,
                                                     std::shared_ptr<std::vector<std::string>> log) {
        auto vc = std::make_shared<RecordingController>();
        vc->name_ = name;
        vc->log_ = std::move(log);
        vc->setTitle(name);
        return vc;
    }

    void viewDidLoad() override { add("didLoad"); }
    void viewWillAppear(bool a) override { add("willAppear", a); }
    void viewDidAppear(bool a) override { add("didAppear", a); }
    void viewWillDisappear(bool a) override { add("willDisappear", a); }
    void viewDidDisappear(bool a) override { add("didDisappear", a); }

private:
    // animated defaults to -1 so didLoad, which has no flag, gets no parenthesised suffix, while
    // the bools passed in become 0 or 1. With a null log, as the badge test passes, nothing is
    // recorded.
    void add(const std::string& what, int animated = -1) {
        if (log_)
            log_->push_back(name_ + "." + what + (animated < 0 ? "" : "(" + std::to_string(animated) + ")"));
    }
    std::string name_;
    std::shared_ptr<std::vector<std::string>> log_;
};
