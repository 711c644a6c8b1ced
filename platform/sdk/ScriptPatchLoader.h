#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "platform/foundation/Error.h"

namespace web {
class ScriptContext;
}

namespace sdk {

namespace script_patch_error {
inline constexpr const char* kDomain = "ScriptPatchLoaderErrorDomain";
inline constexpr long kUnzipFailed = -1001;  // package or inner archive unreadable, unsafe or without usable scripts
inline constexpr long kVerifyFailed = -1002; // key missing or not matching the inner archive
inline constexpr long kInstallFailed = -1003; // scripts could not be written
} // namespace script_patch_error

// The script hot-patch engine's package loader. An update downloads
// "<scriptBase>/<clientVersion>/v<version>.zip", checks that its "key" entry
// is the service's signature over the MD5 of its inner archive, and copies
// the inner archive's .js files, by file name, into a folder of this client
// version (scripts it does not carry stay). A package with no script, or with
// two scripts of one name, is refused (-1001). An update that fails in any way
// leaves the installed scripts as they were. run() evaluates the installed "main.js" in the engine's script
// context, where include(name) evaluates another installed script.
class ScriptPatchLoader : public std::enable_shared_from_this<ScriptPatchLoader> {
public:
    struct Config {
        // PEM of the service's RSA public key (a setting; no key is built in).
        std::string publicKeyPEM;
        // The bundle's short version; names the package folder and the install folder.
        std::string clientVersion;
        // The static base followed by "/static/app/js_script".
        std::string scriptBaseURL;
        // Where versions are installed; default Library/ScriptPatch in the sandbox.
        std::string installRoot;
    };

    using FetchCompletion = std::function<void(std::string body, std::optional<fnd::Error> error)>;
    // Loads a URL (a plain GET with none of the app's headers) and calls back once.
    using Fetch = std::function<void(const std::string& url, FetchCompletion done)>;
    using Completion = std::function<void(const std::optional<fnd::Error>& error)>;

    // The setting that holds the public key's PEM text.
    static constexpr const char* kPublicKeySetting = "scriptPatchPublicKey";
    // Key from settings, client version from the main bundle, packages under
    // staticBase + "/static/app/js_script".
    static Config configFromSettings(const std::string& staticBase);

    static std::shared_ptr<ScriptPatchLoader> create(Config config);
    ~ScriptPatchLoader();

    std::string packageURL(int version) const;
    // The folder the current version's scripts are installed in.
    std::string scriptDirectory() const;
    // The package version installed for this client version, 0 when none
    // (a user preference under versionKey()).
    int installedVersion() const;
    std::string versionKey() const;

    // Replaces the download (tests); the default uses the shared HTTP client.
    void setFetch(Fetch fetch);

    // Downloads, verifies and installs; the completion runs on the main queue
    // with no error on success. Unpacking runs on a worker.
    void updateToVersion(int version, Completion completion);
    // The same steps for a package already in memory, on the calling thread.
    std::optional<fnd::Error> installPackage(std::string_view zipBytes, int version);

    // Main thread. Starts the engine: the script context, made once.
    void startEngine();
    std::shared_ptr<web::ScriptContext> context() const { return context_; }
    // Evaluates the installed "main.js" when there is one: true when it ran
    // without an exception. False (error unset) when nothing is installed.
    bool run(fnd::Error* error = nullptr);

private:
    explicit ScriptPatchLoader(Config config);
    std::optional<fnd::Error> installScripts(const std::map<std::string, std::string>& scripts, int version);
    // The file part of an install, one at a time in the process.
    std::optional<fnd::Error> placeScripts(const std::map<std::string, std::string>& scripts, int version);
    bool evaluateScript(const std::string& name, fnd::Error* error);

    Config config_;
    Fetch fetch_;
    std::shared_ptr<web::ScriptContext> context_;
    std::set<std::string> evaluatedThisRun_;
};

} // namespace sdk
