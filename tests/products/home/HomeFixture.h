#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "service/Service.h"
#include "shell/base/KKTableViewDataSource.h"
#include "tests/shell/app/AppShellFixture.h"

// The home requests against the stand-in: helpers to change what it answers.
class HomeTest : public AppShellTest {
protected:
    void admin(const std::string& path, svc::ServiceRequest::Pairs params) {
        svc::ServiceRequest r;
        r.method = "POST";
        r.path = path;
        r.params = std::move(params);
        service().handle(r);
    }
    // The hot-product reply's "data" (null: the fixture).
    void setHotProduct(const nlohmann::json& data) {
        admin("/__admin/home", {{"what", "hotProduct"}, {"value", data.dump()}});
    }
    void setFunctionFile(const nlohmann::json& file) {
        admin("/__admin/home", {{"what", "fnConfig"}, {"value", file.dump()}});
    }
    void setNotices(const char* kind, const nlohmann::json& list) {
        admin("/__admin/notices", {{"kind", kind}, {"list", list.dump()}});
    }

    // The cell class of every row, by section.
    static std::vector<std::vector<std::string>> rowClasses(const KKSections& sections) {
        std::vector<std::vector<std::string>> out;
        for (const auto& section : sections) {
            out.emplace_back();
            for (const auto& row : section) out.back().push_back(row->cellClass ? row->cellClass->name() : "");
        }
        return out;
    }
};
