#pragma once

#include <memory>
#include <string>

#include "core/network/QVMConfig.h"
#include "core/services/HTObservePointRecoder.h"
#include "core/session/QVMUser.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Settings.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/HTTPClient.h"
#include "platform/net/ImageLoader.h"
#include "platform/ui/Application.h"
#include "shell/app/AppDelegate.h"
#include "shell/app/QVMTabBarController.h"
#include "tests/core/network/ClientFixture.h"

// The app launched against the stand-in, on the virtual clock.
class AppShellTest : public ClientTest {
protected:
    void SetUp() override {
        ClientTest::SetUp();
        auto s = fnd::Settings::shared();
        s->setString(QVMConfig::kStaticBaseKey, service().staticBase());
        s->setString(QVMConfig::kPushBaseKey, service().pushBase());
        s->setString(QVMConfig::kCaptchaBaseKey, service().captchaBase());
        s->set(QVMUser::kGestureIterationsSetting, 1000);
    }

    static std::shared_ptr<fnd::UserDefaults> defaults() { return fnd::UserDefaults::standardUserDefaults(); }
    static std::shared_ptr<ui::Application> application() { return ui::Application::sharedApplication(); }

    // Launches a new delegate; `guideSeen` skips the guide pages.
    std::shared_ptr<AppDelegate> launch(bool guideSeen = true) {
        if (guideSeen) defaults()->setString(AppDelegate::kGuidPageVersion, AppDelegate::kGuidPageVersionsKey);
        delegate_ = std::make_shared<AppDelegate>();
        application()->setDelegate(delegate_);
        application()->launch(nlohmann::json::object());
        settle();
        return delegate_;
    }

    // Runs until no request or image load is in flight and nothing is due now.
    void settle() {
        auto busy = [] {
            fnd::GlobalQueue::drain();  // tasks that start requests (the home load)
            return net::HTTPClient::shared()->undeliveredCount() > 0 ||
                   QVMNetworkClient::sharedClient()->operationQueue()->undeliveredCount() > 0 ||
                   net::ImageLoader::shared()->undeliveredCount() > 0;
        };
        for (int i = 0; i < 20; ++i) {
            runUntilIdle();
            if (!busy()) {
                runUntilIdle();
                if (!busy()) return;
            }
            waitFor([&] { return !busy(); });
        }
    }

    // Background for `seconds` of idle time, then back.
    void idle(double seconds) {
        application()->enterBackground();
        runFor(seconds);
        application()->enterForeground();
        settle();
        runFor(1); // presentation transitions
    }

    // How many analytics lines with that key reached the stand-in.
    size_t recordedCount(const std::string& key) {
        settle();
        size_t n = 0;
        for (const auto& r : requests("/app/collect"))
            for (size_t at = r.body.find("\t" + key + "\t"); at != std::string::npos;
                 at = r.body.find("\t" + key + "\t", at + 1))
                ++n;
        return n;
    }

    // Whether an analytics line with that key reached the stand-in.
    bool recorded(const std::string& key) {
        settle();
        for (const auto& r : requests("/app/collect"))
            if (r.body.find("\t" + key + "\t") != std::string::npos) return true;
        return false;
    }

    // Queries of the home pop-over (the launch advert uses the same path).
    std::vector<svc::ServiceRequest> popoverQueries() {
        std::vector<svc::ServiceRequest> out;
        for (auto& r : requests(QVMTabBarController::kAdvertQueryPath))
            if (r.param("parentcode").rfind("app_qdtcgg_", 0) == 0) out.push_back(r);
        return out;
    }

    std::shared_ptr<AppDelegate> delegate_;
};
