// Script-patch packages as downloaded: the outer archive, its key and inner
// archive, and the install of the scripts. Half the inputs are taken as an
// inner archive and signed here with a test key, so the fuzzer also reaches
// what only a correctly signed package reaches.
#include <filesystem>
#include <memory>

#include "fuzz/FuzzTarget.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Log.h"
#include "platform/sdk/PackageSignature.h"
#include "platform/sdk/ScriptPatchLoader.h"
#include "service/ScriptPackageHost.h"
#include "service/Service.h"

namespace fuzz {
namespace {

namespace fs = std::filesystem;

struct Fixture {
    svc::Service service; // never started: the host only signs and zips
    svc::ScriptPackageHost host{service, svc::ScriptPackageHost::makeKeyPair()};
    std::shared_ptr<sdk::ScriptPatchLoader> loader;
};

Fixture& fixture() {
    static Fixture* f = nullptr;
    if (!f) f = new Fixture; // lives as long as the process
    return *f;
}

void setUp() {
    fnd::Log::setSink([](const std::string&) {});
    Fixture& f = fixture();
    sdk::ScriptPatchLoader::Config config;
    config.publicKeyPEM = f.host.publicKeyPEM();
    config.clientVersion = "3.2.1";
    config.scriptBaseURL = "https://static.harvest.test/zoq/static/app/js_script";
    f.loader = sdk::ScriptPatchLoader::create(config);
}

void run(const uint8_t* data, size_t size) {
    Fixture& f = fixture();
    Input in(data, size);
    const bool signedHere = in.byte() & 1;
    const std::string bytes = in.rest();
    const std::string package =
        signedHere ? svc::ScriptPackageHost::zip(
                         {{"key", f.host.sign(sdk::PackageSignature::md5Hex(bytes))}, {"scripts.zip", bytes}})
                   : bytes;
    const auto error = f.loader->installPackage(package, 1);
    check(error || signedHere, "only a package signed with the service's key installs");

    // Whatever the names inside, installed scripts are plain files of the script folder.
    std::error_code ec;
    for (const auto& entry : fs::recursive_directory_iterator(f.loader->scriptDirectory(), ec)) {
        check(entry.path().parent_path() == fs::path(f.loader->scriptDirectory()), "scripts lie in the script folder");
        check(entry.is_regular_file(), "only files are installed");
        check(entry.path().extension() == ".js", "only scripts are installed");
    }
    // And the unpacking leaves nothing behind.
    for (const auto& entry : fs::directory_iterator(fnd::FileManager::temporaryDirectory(), ec)) {
        (void)entry;
        check(false, "temporary files are removed");
    }
}

} // namespace

extern const Target kScriptPackageTarget{"script_package", setUp, run, nullptr};

} // namespace fuzz
