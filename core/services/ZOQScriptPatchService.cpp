/*
 * Keeps one shared patch service that lazily builds a script package loader from settings and the
 * script package base URL. An update asks the loader for kPackageVersion. On a loader error it
 * reports the error and runs nothing. Otherwise it runs the installed scripts on the main queue
 * and reports whether they ran, logging a failure that has a description.
 */
#include "core/services/ZOQScriptPatchService.h"

#include "core/network/QVMConfig.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Registry.h"
#include "platform/foundation/RunLoop.h"
#include "platform/sdk/ScriptPatchLoader.h"

// The registry needs a factory, and only this friend may reach the protected constructor.
struct ZOQScriptPatchServiceMaker {
    static std::shared_ptr<ZOQScriptPatchService> make() {
        return std::shared_ptr<ZOQScriptPatchService>(new ZOQScriptPatchService());
    }
};

ZOQScriptPatchService::ZOQScriptPatchService() = default;
ZOQScriptPatchService::~ZOQScriptPatchService() = default;

std::shared_ptr<ZOQScriptPatchService> ZOQScriptPatchService::sharedZOQScriptPatchService() {
    return fnd::shared<ZOQScriptPatchService>(&ZOQScriptPatchServiceMaker::make);
}

void ZOQScriptPatchService::updateJSScript() { sharedZOQScriptPatchService()->updateScripts(); }

std::shared_ptr<sdk::ScriptPatchLoader> ZOQScriptPatchService::loader() {
    // Built on the first call and reused after; the configuration is read from settings only once.
    if (!loader_)
        loader_ = sdk::ScriptPatchLoader::create(
            sdk::ScriptPatchLoader::configFromSettings(QVMConfig::scriptPackageBase()));
    return loader_;
}

void ZOQScriptPatchService::updateScripts(Completion done) {
    // The script engine starts when a checked package runs, not before the
    // first screen.
    auto engine = loader();
    // The callback captures the loader so it outlives the update even if the service replaces it.
    engine->updateToVersion(kPackageVersion, [engine, done](const std::optional<fnd::Error>& error) {
        if (error) {
            // A failed update reports ran as false and never runs older installed scripts.
            if (done) done(error, false);
            return;
        }
        fnd::MainQueue::async([engine, done] {
            // The loader's include reads only siblings in the installed folder.
            fnd::Error failure;
            const bool ran = engine->run(&failure);
            // A failed run with an empty description is not logged, but it is still reported as
            // ran false.
            if (!ran && !failure.description.empty())
                fnd::logf("script patch failed: %s", failure.description.c_str());
            if (done) done(std::nullopt, ran);
        });
    });
}
