#include "Pellum/CHModule.h"
#include "Pellum/GdiObjects.h"

#include "host/fs/Process.h"
#include "tools/testmain/FreshProcess.h"
#include "tools/testmain/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

namespace {

// The main module is made on first use and kept for the process, and other tests may
// have asked for it already: its checks run in a freshly started copy of the program,
// with the bundle pointed at a folder of the test's own before any module exists.
class ModuleTest : public ::testing::Test {
protected:
    static void WithOwnBundle(const std::function<void(const std::filesystem::path& root)>& checks)
    {
        ry::test::ExpectInFreshProcess([&] {
            ry::test::TempDir root;
            std::filesystem::create_directories(root.path() / "Game Test.app");
            host::fs::SetProcessBundlePath((root.path() / "Game Test.app").string());
            checks(root.path());
        });
    }
};

TEST_F(ModuleTest, MainModuleIsMadeOnceAndFoundByName)
{
    WithOwnBundle([](const std::filesystem::path& root) {
        EXPECT_EQ(GetModuleHandleA("Game Test.app"), nullptr); // not asked for yet
        const HMODULE main = GetModuleHandleA(nullptr);
        ASSERT_NE(main, nullptr);
        const size_t live = LiveHandleCount();
        EXPECT_EQ(GetModuleHandleA(nullptr), main);
        EXPECT_EQ(LiveHandleCount(), live); // nothing new
        EXPECT_EQ(GetModuleHandleA("Game Test.app"), main);
        EXPECT_EQ(GetModuleHandleA("game test.app"), nullptr); // exact name only
        EXPECT_EQ(GetModuleHandleA(""), nullptr);
        EXPECT_EQ(GetModuleHandleA("Other.dll"), nullptr);
        EXPECT_EQ(GetHandleType(static_cast<CHObject*>(main)), kHandleModule);
        // The process's bundle pointed elsewhere, at a folder that is gone: the
        // main module stays the one it was.
        host::fs::SetProcessBundlePath((root / "Gone.app").string());
        EXPECT_EQ(GetModuleHandleA(nullptr), main);
        EXPECT_EQ(GetModuleHandleA(nullptr), main);
        host::fs::SetProcessBundlePath((root / "Game Test.app").string());
    });
}

TEST_F(ModuleTest, FileNameIsTheBundlePathWithBackslashes)
{
    WithOwnBundle([](const std::filesystem::path&) {
        char buffer[1024];
        std::memset(buffer, 'x', sizeof buffer);
        const DWORD length = GetModuleFileNameA(nullptr, buffer, sizeof buffer);
        const std::string path(buffer);
        ASSERT_EQ(path.size(), length);
        ASSERT_GT(length, 2u);
        EXPECT_EQ(path.back(), '\\');
        EXPECT_EQ(path.find('/'), std::string::npos);
        EXPECT_NE(path.find("\\Game Test.app\\"), std::string::npos);

        // A short buffer is filled to its size, unterminated.
        char shortBuffer[8];
        std::memset(shortBuffer, 'x', sizeof shortBuffer);
        EXPECT_EQ(GetModuleFileNameA(GetModuleHandleA(nullptr), shortBuffer, 5), 5u);
        EXPECT_EQ(std::string(shortBuffer, 5), path.substr(0, 5));
        EXPECT_EQ(shortBuffer[5], 'x');

        // Exactly the path's length: no room for the zero.
        std::memset(buffer, 'x', sizeof buffer);
        EXPECT_EQ(GetModuleFileNameA(nullptr, buffer, length), length);
        EXPECT_EQ(buffer[length], 'x');
    });
}

TEST_F(ModuleTest, ValuesThatAreNoModuleGiveAnEmptyName)
{
    char buffer[16] = "unchanged";
    int local = 0;
    EXPECT_EQ(GetModuleFileNameA(&local, buffer, sizeof buffer), 0u);
    EXPECT_EQ(buffer[0], 0);
}

// The main module carries no resources: lookups by number or by name find
// nothing, and the image loaders that depend on them give 0.
TEST_F(ModuleTest, ModulesCarryNoResources)
{
    WithOwnBundle([](const std::filesystem::path&) {
        const HMODULE main = GetModuleHandleA(nullptr);
        ASSERT_NE(main, nullptr);
        const LPCWSTR icon = reinterpret_cast<LPCWSTR>(uintptr_t(3)); // RT_ICON
        const size_t live = LiveHandleCount();
        EXPECT_EQ(FindResourceW(main, reinterpret_cast<LPCWSTR>(uintptr_t(1)), icon), nullptr);
        EXPECT_EQ(FindResourceW(main, u"MAINICON", icon), nullptr);
        EXPECT_EQ(FindResourceW(nullptr, u"MAINICON", icon), nullptr);
        EXPECT_EQ(SizeofResource(main, nullptr), 0u);
        EXPECT_EQ(LoadIconA(main, "MAINICON"), nullptr);
        EXPECT_EQ(LoadImageW(main, u"BACKDROP", IMAGE_BITMAP, 0, 0, 0), nullptr);
        EXPECT_EQ(LiveHandleCount(), live);
    });
}

} // namespace
