#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "core/services/QVMLaunchService.h"
#include "platform/foundation/Error.h"

namespace sdk {
class ScriptPatchLoader;
}

// Keeps the client's script patches current: at every launch and return to
// the foreground the package loader fetches the package for this client
// version, checks its signature with the key from settings, installs it and,
// on success, the entry script "main.js" runs. A failed update runs nothing.
// The package format (an RSA block over the MD5 text of the inner archive)
// is the service's; it binds the archive to the key only as strongly as MD5.
// It takes the base's launch callbacks and is not in the delegate's list:
// the delegate calls updateJSScript() itself.
class ZOQScriptPatchService : public QVMLaunchService {
public:
    // The package version asked for; always the same, so every update fetches
    // and checks the whole package again.
    static constexpr int kPackageVersion = 1;

    static std::shared_ptr<ZOQScriptPatchService> sharedZOQScriptPatchService();
    // The shared instance's updateScripts().
    static void updateJSScript();

    ~ZOQScriptPatchService() override;

    // How an update ended: the loader's error, or none when the package was
    // installed (then `ran` tells whether "main.js" ran without an exception).
    using Completion = std::function<void(const std::optional<fnd::Error>& error, bool ran)>;

    // Starts the engine, updates to kPackageVersion and, when that succeeds,
    // runs the installed scripts on a later turn of the main queue.
    void updateScripts(Completion done = {});

    // The engine's package loader, made on first use from settings.
    std::shared_ptr<sdk::ScriptPatchLoader> loader();

protected:
    ZOQScriptPatchService();
    friend struct ZOQScriptPatchServiceMaker;

private:
    std::shared_ptr<sdk::ScriptPatchLoader> loader_;
};
