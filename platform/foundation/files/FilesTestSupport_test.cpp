/*
 * Builds the folder tree that file tests work in and gives them ways to reach it. A global gtest
 * environment makes the tree before the first test, points HOME, TMPDIR and the XDG variables into
 * it and registers the fake app bundle as the process's own; FilesRoot and BundlePath then read
 * the shared static root. RunningProgram separately keeps a copied executable busy for as long as
 * the object lives.
 */
#include "platform/foundation/files/FilesTestSupport.h"

#include "host/fs/Process.h"
#include "tools/testmain/TestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <thread>

extern char** environ;

namespace ry::test {

namespace {

class FilesEnvironment : public testing::Environment {
public:
    void SetUp() override
    {
        dir_ = std::make_unique<TempDir>();
        // Symbolic links are resolved here, so paths built from the root compare equal to paths
        // that code under test has resolved.
        root_ = std::filesystem::canonical(dir_->path());
        setenv("HOME", (root_ / "home").c_str(), 1);
        setenv("XDG_DATA_HOME", (root_ / "home/.local/share").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (root_ / "home/.config").c_str(), 1);
        setenv("XDG_CACHE_HOME", (root_ / "home/.cache").c_str(), 1);
        setenv("TMPDIR", (root_ / "tmp").c_str(), 1);
        std::filesystem::create_directories(root_ / "home");
        std::filesystem::create_directories(root_ / "tmp");
        std::filesystem::path app = root_ / "Apps/Game.app/Contents";
        std::filesystem::create_directories(app / "MacOS");
        WriteFile(app / "Info.plist",
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                  "<key>CFBundleExecutable</key><string>Game</string>"
                  "<key>TKRegistryPath</key><string>Software\\Test</string>"
                  "<key>Number</key><integer>3</integer></dict></plist>\n");
        // Two names that differ only in case need a case-sensitive file system; the differing
        // contents show which one a lookup found.
        WriteFile(app / "MacOS/game", "lower-case twin");
        WriteFile(app / "MacOS/Game", "#!/bin/sh\n");
        std::filesystem::permissions(app / "MacOS/Game", std::filesystem::perms::owner_all);
        // The same name exists inside the bundle and beside it, with contents that tell the two
        // apart.
        WriteFile(app / "Resources/Data.img", "in resources");
        WriteFile(root_ / "Apps/Data.img", "beside");
        WriteFile(root_ / "Apps/Only Beside.txt", "beside only");
        host::fs::SetProcessBundlePath((root_ / "Apps/Game.app").string());
    }

    void TearDown() override { dir_.reset(); }

    // Empty until SetUp has run, so FilesRoot is of no use in static initializers.
    static std::filesystem::path root_;

private:
    std::unique_ptr<TempDir> dir_;
};

std::filesystem::path FilesEnvironment::root_;

// Registered during static initialization, ahead of RUN_ALL_TESTS; gtest takes ownership of the
// object and deletes it.
[[maybe_unused]] testing::Environment* const gEnvironment = testing::AddGlobalTestEnvironment(new FilesEnvironment);

} // namespace

const std::filesystem::path& FilesRoot()
{
    return FilesEnvironment::root_;
}

std::filesystem::path BundlePath()
{
    return FilesRoot() / "Apps/Game.app";
}

CFile FileAt(const std::filesystem::path& path)
{
    return CFile(StringFromUTF8(path.string()), kCFURLPOSIXPathStyle);
}

FSRef RefAt(const std::filesystem::path& path)
{
    FSRef ref;
    // EXPECT does not stop the caller, which gets the reference back even after a failure.
    EXPECT_EQ(host::fs::MakeRef(path.string(), ref), 0) << path;
    return ref;
}

RunningProgram::RunningProgram(const std::filesystem::path& copy)
{
    std::filesystem::copy_file("/bin/sleep", copy);
    std::filesystem::permissions(copy, std::filesystem::perms::owner_all);
    const char* argv[] = {copy.c_str(), "300", nullptr};
    EXPECT_EQ(posix_spawn(&pid_, copy.c_str(), nullptr, nullptr, const_cast<char**>(argv), environ), 0);
    // Running once the kernel refuses to open it for writing.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (;;) {
        const int fd = open(copy.c_str(), O_WRONLY);
        if (fd < 0 && errno == ETXTBSY)
            return;
        // The open succeeded, so the program is not running yet; the descriptor is closed before
        // the next try.
        if (fd >= 0)
            close(fd);
        if (std::chrono::steady_clock::now() > until) {
            ADD_FAILURE() << copy << " did not start running";
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

RunningProgram::~RunningProgram()
{
    // The guard matters because kill with -1 would signal every process it may reach. Waiting
    // afterwards reaps the child.
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
}

} // namespace ry::test
