#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "core/network/QVMConfig.h"
#include "platform/foundation/Settings.h"
#include "tests/core/network/ClientFixture.h"

// The shared client against the stand-in with the static base set; a static
// file can be replaced by a reply made to order.
class StaticFileTest : public ClientTest {
protected:
    void SetUp() override {
        ClientTest::SetUp();
        fnd::Settings::shared()->setString(QVMConfig::kStaticBaseKey, service().staticBase());
    }

    // `path` under the static base ("/static/app/...").
    void serve(const std::string& path, const nlohmann::json& body, int status = 200) {
        const std::string text = body.dump();
        service().route("GET", "/zoq" + path, [text, status](const svc::ServiceRequest&) {
            return svc::ServiceReply::text(text, "application/json;charset=UTF-8", status);
        });
    }
    size_t requests(const std::string& path) { return service().state().requestLog("/zoq" + path).size(); }
};
