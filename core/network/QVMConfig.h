#pragma once

#include <string>

// The service's addresses and the other compiled-in values, read from
// fnd::Settings so the app and the tests can point them elsewhere. Bases carry
// no trailing slash; an unset base reads as empty (the app then starts the
// embedded stand-in and fills them in). The key names match what
// harvest-service prints for its bases.
struct QVMConfig {
    // API host: every "/app/", "/mapi/", "/cms/", "/ucenter/" endpoint and the H5 pages.
    static constexpr const char* kAPIBaseKey = "net.apiBase";
    // Static-content host with its "/zoq" path: version file, switches, bank configuration.
    static constexpr const char* kStaticBaseKey = "net.staticBase";
    // Script packages, under the static-content base unless set apart.
    static constexpr const char* kScriptPackageBaseKey = "net.scriptPackageBase";
    // Push-registration server (plain HTTP).
    static constexpr const char* kPushBaseKey = "net.pushBase";
    // Registration host that draws the login captcha; its scheme is the setting's
    // (https but for the loopback stand-in).
    static constexpr const char* kCaptchaBaseKey = "net.captchaBase";
    // The service hotline dialled from the phone-change and card-failure pages.
    static constexpr const char* kHotlineKey = "app.hotline";

    static std::string apiBase();
    static std::string staticBase();
    static std::string scriptPackageBase();
    static std::string pushBase();
    static std::string captchaBase();
    static std::string hotline();

    // API base + path ("%@/mapi/...").
    static std::string apiURL(const std::string& path);
    // Static-content base + path ("%@%@").
    static std::string staticURL(const std::string& path);
};
