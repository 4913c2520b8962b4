/*
 * Runs the start-up option reader, two small start-up calculations and the whole engine start-up
 * against a double that records calls. The reader and calculation tests run in the test process
 * and put back the globals they change. A full start-up takes effect once per process, so each
 * StartWith function runs in a child: PrepareChild gives it a home and a fresh double, Check ends
 * it with code 1 at the first mismatch, and reaching the end exits with 0, which the parent
 * expects.
 */
#include "ry2api/rycore/ryinithardware.h"
#include "ry2api/ry3d/rymaterial.h"

#include "ry2api/ry3d/ryframewords.h"
#include "ry2api/rycore/ryentry.h"
#include "ry2api/rycore/ryfile/ryfile.h"
#include "ry2api/rycore/ryframe.h"
#include "ry2api/rycore/ryglobals.h"
#include "ry2api/rycore/rymainwindow.h"
#include "ry2api/rycore/rysettings.h"
#include "ry2api/rycore/ryupdatesystem.h"
#include "ry2api/rycore/testdata/StartupDouble.h"
#include "ry2api/rysound3/rysoundsystem.h"
#include "tools/testmain/TestSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

RyStartupOptions Read(int first, ...)
{
    RyStartupOptions options;
    va_list values;
    va_start(values, first);
    // The reader gets the first code as an argument because va_start begins after it; the list
    // holds what follows, starting with that code's value.
    RyStartupOptionsRead(&options, first, values);
    va_end(values);
    return options;
}

TEST(StartupOptions, EmptyListKeepsTheDefaults)
{
    const RyStartupOptions o = Read(0);
    EXPECT_STREQ(o.title, "TitleNotSet");
    EXPECT_STREQ(o.settingsKey, "VendrelKey");
    EXPECT_EQ(o.jointCount, 160u);
    EXPECT_EQ(o.textureCapacity, 3000u);
    EXPECT_EQ(o.materialCount, 1200u);
    EXPECT_EQ(o.padUpdateMode, 2u);
    EXPECT_EQ(o.soundWanted, 0);
    EXPECT_FLOAT_EQ(o.renderScale, 1.0f);
}

TEST(StartupOptions, CodesTakeTheirWidths)
{
    // Ignored codes of one, two and three words, a double, and codes above 94
    // that take nothing.
    const RyStartupOptions o = Read(2, 5, 5, 1, 2, 16, 1, 2, 3, 94, 2.5, 95, 19, 77, 8, 120, 62, 200, 0);
    // Every value lands only if the reader stays in step: 2 takes 5, 5 takes 1 and 2, 16 takes 1,
    // 2 and 3, 94 takes a double and 95 takes nothing, so 19 is read as a code with 77. One wrong
    // width would turn a value into a code.
    EXPECT_FLOAT_EQ(o.renderScale, 2.5f);
    EXPECT_EQ(o.textureCapacity, 77u);
    EXPECT_EQ(o.jointCount, 200u);
}

TEST(StartupOptions, SoundSetUpIsCancelledAndWantedAgain)
{
    // A typed null matters in a variable argument list: a plain 0 would be passed as an int, which
    // may be narrower than the pointer that is read.
    const int16_t* none = nullptr;
    EXPECT_EQ(Read(6, 1, 2, none, 0, 21, 0, 0, none, 0, 0).soundWanted, 0);
    const int16_t values[9] = {};
    // The later code wins, so 6 after 21 wants sound again. Code 62 still reading 7 shows that
    // both codes used up their four values.
    const RyStartupOptions again = Read(21, 0, 0, none, 0, 6, 4, 5, values, 9, 62, 7, 0);
    EXPECT_EQ(again.soundWanted, 1);
    EXPECT_EQ(again.sound[0], 4u);
    EXPECT_EQ(again.soundParams, values);
    EXPECT_EQ(again.soundParamCount, 9u);
    EXPECT_EQ(again.jointCount, 7u);
}

TEST(StartupOptions, ExactValuesAndFlags)
{
    // Codes 69 and 86 are given 2 and 5 and stay 0, while 83 is given 1 and becomes 1. Code 87
    // takes no value. The 0 after 47 is its value and not the end of the list, as 85 still being
    // read shows.
    const RyStartupOptions o = Read(69, 2, 83, 1, 86, 5, 87, 47, 0, 85, 101, 0);
    EXPECT_EQ(o.textureFlag, 0);
    EXPECT_EQ(o.settingsThird, 1);
    EXPECT_EQ(o.settingsFourth, 0);
    EXPECT_EQ(o.skipInstanceCheck, 1);
    EXPECT_EQ(o.engineWord47, 0u);
    EXPECT_EQ(o.iconId, 101u);
}

TEST(StartupValues, BrightnessFactor)
{
    // The factor falls as the setting rises: 10 is neutral, 5 gives 1.25 and 20 about 0.833. Far
    // settings stop at 2 and 0.5.
    EXPECT_FLOAT_EQ(RyBrightnessFactorOf(10.0f), 1.0f);
    EXPECT_NEAR(RyBrightnessFactorOf(5.0f), 1.0f / 0.8f, 1e-5);
    EXPECT_NEAR(RyBrightnessFactorOf(20.0f), 1.0f / 1.2f, 1e-5);
    EXPECT_FLOAT_EQ(RyBrightnessFactorOf(-100.0f), 2.0f);
    EXPECT_FLOAT_EQ(RyBrightnessFactorOf(100.0f), 0.5f);
}

TEST(StartupValues, ShaderModelAboveTwoNeedsHighResolution)
{
    const RySettings saved = RyEngineSettings;
    struct Case {
        int32_t level;
        uint8_t useHires;
        int32_t limited;
        uint8_t model3;
    } const cases[] = {{6, 0, 2, 0}, {6, 1, 6, 1}, {2, 0, 2, 0}, {5, 1, 5, 0}, {1, 0, 1, 0}};
    // Level 6 without useHires drops to 2 and so is no longer above 5; with it, 6 stays and sets
    // RyShaderModel3. Level 5 also stays but leaves that flag 0, which fixes the border.
    for (const Case& c : cases) {
        RyShaderModelLevel = c.level;
        RyEngineSettings.useHires = c.useHires;
        RyShaderModelLimit();
        EXPECT_EQ(RyShaderModelLevel, c.limited) << c.level << " " << int(c.useHires);
        EXPECT_EQ(RyShaderModel3, c.model3);
        EXPECT_EQ(ryShaderLevel, c.limited) << "the render core takes the level";
    }
    // These globals are shared with the other tests in the process, so they must not keep the last
    // case's values.
    RyEngineSettings = saved;
    RyShaderModelLevel = 0;
    ryShaderLevel = 1;
}

// Start-up runs once per process, so each run below is a child process
// with its own home folder, made below the parent's temporary folder.
void PrepareChild()
{
    std::string folder = (std::filesystem::temp_directory_path() / "ry-startup-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so it needs the string's own writable buffer.
    // Exit code 3 tells a failed preparation from a failed check.
    if (!mkdtemp(folder.data()))
        std::_Exit(3);
    setenv("HOME", folder.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (folder + "/config").c_str(), 1);
    setenv("XDG_DATA_HOME", (folder + "/data").c_str(), 1);
    ry::test::StartupDoubleReset();
}

void Check(bool ok, const char* what)
{
    // A gtest expectation that failed here would be lost with the child, which then exits with 0;
    // the exit code is what reaches the parent.
    if (!ok) {
        std::fprintf(stderr, "check failed: %s\n", what);
        std::_Exit(1);
    }
}

void StartWithDefaults()
{
    PrepareChild();
    // The word after the address shows that the address ends at the space.
    static char arguments[] = "game tmserver 10.1.2.3 more";
    RyParseCommandLine(arguments);
    Check(RyInitHardware(0) == 1, "start-up answers 1");
    Check(std::string(RyTitle) == "TitleNotSet", "title");
    Check(std::string(RyEngineSettings.storeKeyName) == "VendrelKey", "settings key");
    Check(RyStartup.jointCount == 160 && RyStartup.textureCapacity == 3000 && RyStartup.materialCount == 1200,
          "pool sizes");
    // The default request is 0x200000 bytes, yet 0x400000 is expected: smaller requests are raised
    // to that size.
    Check(RyFrameScratchMemory.size == 0x400000, "frame buffers of 0x400000 bytes");
    Check(RyTMServer == 1 && std::string(RyTMServerAddress) == "10.1.2.3", "TM server switch and address");
    Check(std::string(RyUserDataCompany()) == "Vendrel" && std::string(RyUserDataTitle()) == "GameTitle", "folders");
    Check(RyD3D.d3d != nullptr, "Direct3D object");
    Check(RyD3D.presentParameters.Windowed == 1 && RyFrameBufferCount == 2,
          "the device's presentation parameters and frame-buffer count");
    Check(RyMainWindow != nullptr && RyWindowSetupCount == 1, "main window adopted once");
    // The table gives the number of set bits in its index: 6 is binary 110, so 2.
    Check(RyEngineStarted == 1 && RyBitCount[255] == 8 && RyBitCount[6] == 2, "started, bit counts");
    Check(RyRenderFlags[0] == 1 && RyRenderFlags[1] == 0, "render flags");

    // Only the named calls are compared, so other recorded calls can come and go without breaking
    // the test. The last four expected names appear twice, once for each warm-up frame.
    const std::vector<std::string> order = ry::test::StartupCallsAmong(
        {"RyRenderThreadStart", "RyTexInit", "RyDeviceCreate", "RyInputInit", "RyRenderLock",
         "RyShaderManagerCreate", "RyMeshSystemInit", "RyMtlPoolInit", "RyFrameBuffersCreate", "RyMtlSetupD",
         "RyMtlSetupA", "RyPostFiltersCreate", "RyFlatPrimInit", "RyBuiltInFontLoad", "RyQFntSetMode",
         "RyPadRecordsInit", "RyMtlSetupC", "RyDefaultMaterialCreate", "RyStartupMaterialsCreate", "RyRenderTargetCreate", "RyViewFrameBegin",
         "RyRenderViews", "RyRenderThreadSync", "RyRenderKick"});
    const std::vector<std::string> expected = {
        "RyRenderThreadStart", "RyTexInit", "RyRenderLock", "RyDeviceCreate", "RyInputInit", "RyRenderLock",
        "RyShaderManagerCreate", "RyMeshSystemInit", "RyMtlPoolInit", "RyFrameBuffersCreate", "RyMtlSetupD",
        "RyMtlSetupA", "RyPostFiltersCreate", "RyFlatPrimInit", "RyBuiltInFontLoad", "RyQFntSetMode",
        "RyPadRecordsInit", "RyMtlSetupC", "RyDefaultMaterialCreate", "RyStartupMaterialsCreate", "RyRenderTargetCreate", "RyViewFrameBegin",
        "RyRenderViews", "RyRenderThreadSync", "RyRenderKick", "RyViewFrameBegin", "RyRenderViews",
        "RyRenderThreadSync", "RyRenderKick"};
    if (order != expected) {
        // Check prints only its label, so the order actually recorded is written out first.
        for (const std::string& call : order)
            std::fprintf(stderr, "%s\n", call.c_str());
        Check(false, "start-up order");
    }
    const size_t calls = ry::test::StartupDouble().calls.size();
    // This call asks for a larger buffer on purpose: an unchanged size and call count show that
    // its options were not applied.
    Check(RyInitHardware(4, 0x800000, 0) == 1, "a second start-up answers 1");
    Check(ry::test::StartupDouble().calls.size() == calls && RyFrameScratchMemory.size == 0x400000,
          "a second start-up does nothing");
    std::_Exit(0);
}

void StartWith(uint32_t frameBytes, uint32_t expected)
{
    PrepareChild();
    const std::string title(100, 'T');
    // The title is longer than RyTitle, which holds 63 characters and the terminator. Of the two
    // zeros at the end, the first is the value of 46 and the second ends the list.
    RyInitHardware(4, frameBytes, 40, title.c_str(), 43, "Company", 46, 0, 0);
    Check(RyFrameScratchMemory.size == expected, "frame buffer size");
    Check(std::string(RyTitle) == title.substr(0, 63), "title cut to 63");
    Check(std::string(RyUserDataCompany()) == "Vendrel" && RyUserDataDocuments() == 1,
          "43 without 44 keeps the folders");
    std::_Exit(0);
}

// The game's folder names and root choice place the settings file.
void StartWithFolders()
{
    PrepareChild();
    RyInitHardware(43, "Studio", 44, "Quest", 46, 0, 0);
    const std::string path = RyEngineSettings.filePath;
    const std::string tail = "Studio\\Quest\\pcconfig.txt";
    // The size test comes first because the subtraction is unsigned and would wrap for a path
    // shorter than the tail.
    Check(path.size() > tail.size() && path.compare(path.size() - tail.size(), tail.size(), tail) == 0,
          (std::string("settings file under the game's folders: ") + path).c_str());
    std::_Exit(0);
}

// Code 6 with a live array makes the sound parameter table after the sound
// set-up; code 88 makes frame capture available; code 78 the occluder sets.
void StartWithSoundParameters()
{
    PrepareChild();
    static const int16_t live[3] = {7, -2, 300};
    RyInitHardware(6, 1, 2, live, 3, 88, 1, 78, 5, 0);
    Check(RyOccluderSets[0].capacity == 5 && RyOccluderSets[1].capacity == 5, "two occluder sets of 5");
    Check(RyOccluderTested == &RyOccluderSets[0] && RyOccluderOther == &RyOccluderSets[1], "tested and other set");
    Check(RyOccluderSetsMade == 1 && RyOcclusionSwitch == 1 && RyOccluderValues[0] == 0.3f &&
              RyOccluderValues[1] == -1.0f,
          "occlusion switches and values");
    // The table keeps the array's address as well as a copy of its values, so both are checked.
    Check(RySoundParams.count == 3 && RySoundParams.live == live, "table count and live array");
    Check(RySoundParams.values && RySoundParams.values[0] == 7 && RySoundParams.values[1] == -2 &&
              RySoundParams.values[2] == 300,
          "values copied from the live array");
    const std::vector<std::string> order = ry::test::StartupCallsAmong(
        {"RySoundInit", "RySoundThreadWake", "RySoundOutputUpdate", "RySfxUpdate", "RyCapturePrepare"});
    Check(order == std::vector<std::string>{"RySoundInit", "RySoundThreadWake", "RySoundOutputUpdate", "RySfxUpdate",
                                            "RyCapturePrepare"},
          "sound set-up, table hand-over, capture");
    std::_Exit(0);
}

// The children end with _Exit: their home folders go with the parent's
// folder, whatever the children did.
struct ChildrensFolder {
    // The folder must be declared before the variable that takes its path, since members are built
    // in this order. Destruction runs in reverse, so the variable goes before the folder does.
    ry::test::TempDir folder;
    ry::test::ScopedEnv tmp{"TMPDIR", folder.path().string()};
};

TEST(StartupDeathTest, SoundParameterTableAndFrameCapture)
{
    const ChildrensFolder children;
    // The threadsafe style runs the test binary anew for each child instead of only forking, so a
    // child starts without state or threads from this process. It inherits TMPDIR, which places
    // its home below the parent's folder.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(StartWithSoundParameters(), ::testing::ExitedWithCode(0), "");
}

TEST(StartupDeathTest, DefaultsOrderAndTwoWarmUpFrames)
{
    const ChildrensFolder children;
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(StartWithDefaults(), ::testing::ExitedWithCode(0), "");
}

TEST(StartupDeathTest, FrameBuffersTitleAndFolders)
{
    const ChildrensFolder children;
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Each expectation has its own child, so one test can start the engine several times. The
    // first request is below the 0x400000 minimum and is raised; the second is above it and kept.
    EXPECT_EXIT(StartWith(0x300000, 0x400000), ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(StartWith(0x800000, 0x800000), ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(StartWithFolders(), ::testing::ExitedWithCode(0), "");
}

} // namespace
