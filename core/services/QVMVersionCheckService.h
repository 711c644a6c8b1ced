#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/services/QVMLaunchService.h"

// Reads the service's version file at launch and on return to the
// foreground, and one second after a reply that names a newer version posts
// "versionRise" (optional update; at launch only) or "mustVersionUpdate"
// (required update; at launch and on every return), with the file's
// "description" as object.
class QVMVersionCheckService : public QVMLaunchService, public std::enable_shared_from_this<QVMVersionCheckService> {
public:
    static constexpr const char* kVersionRiseNotification = "versionRise";
    static constexpr const char* kMustVersionUpdateNotification = "mustVersionUpdate";
    static constexpr double kNotifyDelay = 1.0;

    static std::shared_ptr<QVMVersionCheckService> create();

    // Launch, return to the foreground, and the base's push form.
    std::set<Callback> answeredCallbacks() const override;
    // Checks as at launch; YES.
    bool didFinishLaunchingWithOptions(const nlohmann::json& options) override;
    void applicationWillEnterForeground() override;

    // One check: at launch, or (launch false) on return to the foreground.
    // `checked` runs once the reply has been looked at.
    void versionUpdateWithLaunch(bool launch, std::function<void()> checked = {});
    // Post "versionRise" / "mustVersionUpdate" with the description (none
    // when the file had none).
    void notify(const std::optional<std::string>& description);
    void mustBotify(const std::optional<std::string>& description);

    // Versions compared as texts by numeric search: runs of digits by their
    // value, so "3.10" is newer than "3.9"; of two where one starts the other,
    // the longer is newer ("3.2.0" after "3.2"). Negative, zero or positive as
    // a < = > b.
    static int compareVersions(const std::string& a, const std::string& b);

protected:
    QVMVersionCheckService() = default;

private:
    void lookAt(const nlohmann::json& reply, bool launch);
};
