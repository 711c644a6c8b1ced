#include <csignal>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/foundation/FileManager.h"
#include "platform/testing/HarvestTest.h"
#include "platform/web/PageProcessRecord.h"

extern char** environ;

namespace {

class PageProcessRecordTest : public harness::HarvestTest {};

// A child running `sleep` under the program name `name` (a link to it in
// the sandbox); 0 when it could not start.
pid_t spawnSleeperNamed(const std::string& dir, const std::string& name) {
    const std::string path = dir + "/" + name;
    std::error_code ec;
    std::filesystem::create_symlink("/bin/sleep", path, ec);
    if (ec) return 0;
    std::string seconds = "600";
    char* argv[] = {const_cast<char*>(name.c_str()), seconds.data(), nullptr};
    pid_t pid = 0;
    return posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv, environ) == 0 ? pid : 0;
}

TEST_F(PageProcessRecordTest, EngineHelpersStartedByAThreadThatEndedAreListedAndWrittenDown) {
    // Started from a thread that is gone by the look: the engine starts its
    // helpers from threads of its own.
    pid_t engine = 0, other = 0;
    struct Ended {
        const pid_t& a;
        const pid_t& b;
        ~Ended() {
            for (pid_t pid : {a, b})
                if (pid > 0 && kill(pid, SIGKILL) == 0) waitpid(pid, nullptr, 0);
        }
    } ended{engine, other};
    std::thread([&] {
        engine = spawnSleeperNamed(sandbox(), "WebKitWebProcess");
        other = spawnSleeperNamed(sandbox(), "Helper");
    }).join();
    ASSERT_GT(engine, 0);
    ASSERT_GT(other, 0);

    // (The engine's own, where a test before this one in the process started it, are listed too.)
    std::set<pid_t> listed;
    for (const auto& p : web::PageProcessRecord::engineChildren()) listed.insert(p.pid);
    EXPECT_TRUE(listed.count(engine));
    EXPECT_FALSE(listed.count(other)) << "only the engine's, by their name";

    web::PageProcessRecord::update();
    const auto text = fnd::FileManager::readFile(web::PageProcessRecord::path());
    ASSERT_TRUE(text.has_value());
    auto line = [](const web::PageProcessRecord::Process& p) {
        return std::to_string(p.pid) + " " + std::to_string(p.started) + " " + p.program + "\n";
    };
    const auto child = web::PageProcessRecord::describe(engine);
    EXPECT_TRUE(text->starts_with(line(web::PageProcessRecord::describe(getpid())))) << *text;
    EXPECT_NE(text->find(line(child)), std::string::npos) << *text;
    EXPECT_EQ(text->find(line(web::PageProcessRecord::describe(other))), std::string::npos) << *text;
    // This run is alive: what it wrote stays, and so does its helper.
    web::PageProcessRecord::endLeftBehind();
    EXPECT_EQ(web::PageProcessRecord::describe(engine), child);
}

} // namespace
