#include "platform/sdk/ScriptPatchLoader.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Settings.h"
#include "platform/foundation/Unlocked.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/HTTPClient.h"
#include "platform/sdk/PackageSignature.h"
#include "platform/sdk/ZipReader.h"
#include "platform/web/ScriptContext.h"

namespace fs = std::filesystem;

namespace sdk {

namespace {


// Installs of every loader in the process take turns.
std::mutex gInstallMutex;
// The package last put in place per record key (guarded by gInstallMutex).
std::map<std::string, int> gInstalledVersions;

fnd::Error patchError(long code, const std::string& text) {
    return fnd::Error(script_patch_error::kDomain, code, text);
}

// A plain file name: one path component that stays in its folder.
bool isPlainFileName(std::string_view name) {
    return ZipReader::isSafeEntryName(name) && name.find('/') == std::string_view::npos && name != ".";
}

std::string extensionOf(const std::string& name) {
    auto slash = name.rfind('/');
    std::string last = slash == std::string::npos ? name : name.substr(slash + 1);
    auto dot = last.rfind('.');
    return dot == std::string::npos || dot == 0 ? std::string() : last.substr(dot + 1);
}

std::string lastComponent(const std::string& name) {
    auto slash = name.rfind('/');
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

// Makes the folder, first removing a file (or anything else not a folder)
// that stands where it or one of its parents up to `root` goes: installed
// state is ours to repair, like a script that no longer matches its package.
void makeFolder(const fs::path& folder, const fs::path& root) {
    std::error_code ec;
    const auto inRoot = [&root](const fs::path& p) {
        auto [end, _] = std::mismatch(root.begin(), root.end(), p.begin(), p.end());
        return end == root.end();
    };
    for (fs::path p = folder; !p.empty() && p != p.parent_path() && inRoot(p); p = p.parent_path()) {
        const auto status = fs::symlink_status(p, ec);
        if (fs::exists(status) && !fs::is_directory(status)) {
            fs::remove(p, ec);
            break;
        }
        if (fs::is_directory(status)) break;
    }
    fs::create_directories(folder, ec);
}

// A fresh folder named from `base` with a unique suffix; "" on failure.
std::string makeUniqueDir(const fs::path& parent, const std::string& base) {
    makeFolder(parent, parent);
    std::string tmpl = (parent / (base + "-XXXXXX")).string();
    return mkdtemp(tmpl.data()) ? tmpl : std::string();
}

// Removes its folder when it goes out of scope.
struct TempDir {
    std::string path;
    ~TempDir() {
        std::error_code ec;
        if (!path.empty()) fs::remove_all(path, ec);
    }
};

void defaultFetch(const std::string& url, ScriptPatchLoader::FetchCompletion done) {
    net::HTTPClient::shared()->load(url, [done = std::move(done)](const net::HTTPResponse& response,
                                                                  const std::optional<fnd::Error>& error) {
        if (error) return done({}, *error);
        if (response.statusCode < 200 || response.statusCode > 299)
            return done({}, fnd::Error(fnd::url_error::kDomain, fnd::url_error::kBadServerResponse,
                                       "HTTP status " + std::to_string(response.statusCode),
                                       {{"statusCode", std::to_string(response.statusCode)}}));
        done(response.body, std::nullopt);
    });
}

} // namespace

std::shared_ptr<ScriptPatchLoader> ScriptPatchLoader::create(Config config) {
    return std::shared_ptr<ScriptPatchLoader>(new ScriptPatchLoader(std::move(config)));
}

ScriptPatchLoader::ScriptPatchLoader(Config config) : config_(std::move(config)), fetch_(defaultFetch) {
    if (config_.installRoot.empty()) config_.installRoot = fnd::FileManager::libraryDirectory() + "/ScriptPatch";
}

ScriptPatchLoader::~ScriptPatchLoader() = default;

std::string ScriptPatchLoader::packageURL(int version) const {
    return config_.scriptBaseURL + "/" + config_.clientVersion + "/v" + std::to_string(version) + ".zip";
}

std::string ScriptPatchLoader::scriptDirectory() const {
    return (fs::path(config_.installRoot) / config_.clientVersion).string();
}

ScriptPatchLoader::Config ScriptPatchLoader::configFromSettings(const std::string& staticBase) {
    Config config;
    config.publicKeyPEM = fnd::Settings::get(kPublicKeySetting);
    config.clientVersion = fnd::Bundle::mainBundle()->shortVersionString();
    config.scriptBaseURL = staticBase + "/static/app/js_script";
    return config;
}

std::string ScriptPatchLoader::versionKey() const { return "ScriptPatchInstalledVersion_" + config_.clientVersion; }

int ScriptPatchLoader::installedVersion() const {
    return static_cast<int>(fnd::UserDefaults::standardUserDefaults()->integerForKey(versionKey()));
}

void ScriptPatchLoader::setFetch(Fetch fetch) { fetch_ = fetch ? std::move(fetch) : Fetch(defaultFetch); }

void ScriptPatchLoader::updateToVersion(int version, Completion completion) {
    auto self = shared_from_this();
    auto finish = [completion](std::optional<fnd::Error> error) {
        fnd::MainQueue::async([completion, error = std::move(error)] {
            if (completion) completion(error);
        });
    };
    fetch_(packageURL(version), [self, version, finish](std::string body, std::optional<fnd::Error> error) {
        if (error) {
            DLOG("script package download failed: %s", error->localizedDescription().c_str());
            return finish(std::move(error));
        }
        fnd::GlobalQueue::async([self, version, finish, body = std::move(body)] {
            auto error = self->installPackage(body, version);
            // Loading and relocating the engine's library is the dearest part of
            // starting it: a package that installed is about to run, so it loads
            // here, on this worker, and the main thread finds it in place. (Not
            // while the package downloads: the load holds the loader's lock, which
            // the main thread's own first calls into other libraries then wait for.)
            if (!error) web::ScriptContext::prepareEngine();
            finish(std::move(error));
        });
    });
}

std::optional<fnd::Error> ScriptPatchLoader::installPackage(std::string_view zipBytes, int version) {
    // The package and its inner archive are read in memory: no scratch files.
    std::string why;
    auto outer = ZipReader::readBytes(zipBytes, &why);
    if (!outer) return patchError(script_patch_error::kUnzipFailed, "package: " + why);
    const ZipReader::Entry* key = nullptr;
    const ZipReader::Entry* inner = nullptr;
    for (const auto& e : *outer) {
        if (e.name == "key" && !key) key = &e;
        else if (extensionOf(e.name) == "zip" && !inner) inner = &e;
    }
    if (!inner) return patchError(script_patch_error::kUnzipFailed, "package holds no inner archive");
    if (!key) return patchError(script_patch_error::kVerifyFailed, "package holds no key");

    // The signature, before anything of the inner archive is opened.
    // A key the loader was not made with is read now: the embedded stand-in
    // may set it after the loader was made, but before it serves a package.
    const std::string publicKey =
        config_.publicKeyPEM.empty() ? fnd::Settings::get(kPublicKeySetting) : config_.publicKeyPEM;
    if (!PackageSignature::verify(publicKey, key->data, inner->data, &why))
        return patchError(script_patch_error::kVerifyFailed, "package signature: " + why);

    auto files = ZipReader::readBytes(inner->data, &why);
    if (!files) return patchError(script_patch_error::kUnzipFailed, "inner archive: " + why);
    // Scripts install by file name alone: two of one name would overwrite
    // each other, and a package without any would install nothing.
    std::map<std::string, std::string> scripts;
    for (auto& f : *files) {
        if (extensionOf(f.name) != "js") continue;
        if (!scripts.emplace(lastComponent(f.name), std::move(f.data)).second)
            return patchError(script_patch_error::kUnzipFailed, "two scripts named " + lastComponent(f.name));
    }
    if (scripts.empty()) return patchError(script_patch_error::kUnzipFailed, "inner archive holds no script");
    return installScripts(scripts, version);
}

std::optional<fnd::Error> ScriptPatchLoader::installScripts(const std::map<std::string, std::string>& scripts,
                                                            int version) {
    if (!isPlainFileName(config_.clientVersion))
        return patchError(script_patch_error::kInstallFailed, "client version is not a folder name");
    if (auto error = placeScripts(scripts, version)) return error;
    // The record only tells which package is in place; the scripts already
    // are. Written unlocked (the preferences take their own lock): when
    // another install wrote its record first, this one writes the package
    // that is in place last.
    const std::string key = versionKey();
    fnd::storeNewest(gInstallMutex, version, [&] { return gInstalledVersions[key]; }, [&](int recorded) {
        if (!fnd::UserDefaults::standardUserDefaults()->setInteger(recorded, key))
            DLOG("cannot record script package version %d", recorded);
    });
    return std::nullopt;
}

std::optional<fnd::Error> ScriptPatchLoader::placeScripts(const std::map<std::string, std::string>& scripts,
                                                          int version) {
    std::lock_guard lock(gInstallMutex);
    const fs::path root(config_.installRoot);
    // Every start downloads the package again: when each of its scripts is
    // in place byte for byte, nothing is written (nor synced, nor freed).
    if (std::all_of(scripts.begin(), scripts.end(), [this](const auto& script) {
            const fs::path path = fs::path(scriptDirectory()) / script.first;
            std::error_code ec;
            if (!isPlainFileName(script.first) || !fs::is_regular_file(fs::symlink_status(path, ec))) return false;
            const auto installed = fnd::FileManager::readFile(path.string());
            return installed && *installed == script.second;
        })) {
        gInstalledVersions[versionKey()] = version;
        return std::nullopt;
    }
    TempDir staging{makeUniqueDir(root, "." + config_.clientVersion + ".staging")};
    if (staging.path.empty()) return patchError(script_patch_error::kInstallFailed, "cannot make staging folder");
    const fs::path incoming = fs::path(staging.path) / "new", replaced = fs::path(staging.path) / "old";
    std::error_code ec;
    fs::create_directory(incoming, ec);
    fs::create_directory(replaced, ec);
    for (const auto& [name, data] : scripts) {
        if (!isPlainFileName(name) || !fnd::FileManager::writeFile((incoming / name).string(), data))
            return patchError(script_patch_error::kInstallFailed, "cannot write script " + name);
    }

    // Copy into the folder: scripts of earlier packages that this one does
    // not carry stay. Each replaced script is kept aside until all are in, so
    // a failure puts the folder back as it was.
    const fs::path target = scriptDirectory();
    makeFolder(target, root);
    std::vector<std::string> installed;
    auto undo = [&] {
        std::error_code ignored;
        for (const auto& name : installed) {
            if (fs::exists(replaced / name, ignored)) fs::rename(replaced / name, target / name, ignored);
            else fs::remove(target / name, ignored);
        }
    };
    for (const auto& [name, data] : scripts) {
        if (fs::exists(target / name, ec)) {
            fs::rename(target / name, replaced / name, ec);
            if (ec) {
                undo();
                return patchError(script_patch_error::kInstallFailed, "cannot replace script " + name + ": " + ec.message());
            }
        }
        installed.push_back(name);
        fs::rename(incoming / name, target / name, ec);
        if (ec) {
            undo();
            return patchError(script_patch_error::kInstallFailed, "cannot install script " + name + ": " + ec.message());
        }
    }
    gInstalledVersions[versionKey()] = version;
    return std::nullopt;
}

void ScriptPatchLoader::startEngine() {
    if (context_) return;
    context_ = web::ScriptContext::create();
    std::weak_ptr<ScriptPatchLoader> weak = weak_from_this();
    context_->addFunction("include", [weak](web::ScriptCall& call) -> nlohmann::json {
        auto self = weak.lock();
        if (!self) return nullptr;
        std::string name = call.string(0);
        if (!isPlainFileName(name) || extensionOf(name) != "js") {
            call.throwError("include: not a script name: " + name);
            return nullptr;
        }
        // Each script runs at most once per run, which also ends include cycles.
        if (self->evaluatedThisRun_.count(name)) return nullptr;
        fnd::Error error;
        if (!self->evaluateScript(name, &error)) call.throwError(error.description);
        return nullptr;
    });
}

bool ScriptPatchLoader::evaluateScript(const std::string& name, fnd::Error* error) {
    auto source = fnd::FileManager::readFile((fs::path(scriptDirectory()) / name).string());
    if (!source) {
        if (error) *error = patchError(script_patch_error::kInstallFailed, "no installed script " + name);
        return false;
    }
    evaluatedThisRun_.insert(name);
    auto result = context_->evaluate(*source, name);
    if (!result.ok()) {
        if (error) *error = *result.error;
        return false;
    }
    return true;
}

bool ScriptPatchLoader::run(fnd::Error* error) {
    std::error_code ec;
    if (!fs::exists(fs::path(scriptDirectory()) / "main.js", ec)) return false;
    startEngine();
    evaluatedThisRun_.clear();
    bool ok = evaluateScript("main.js", error);
    evaluatedThisRun_.clear();
    return ok;
}

} // namespace sdk
