/*
 * Checks how the settings block is filled, read, saved and reloaded, by comparing its fields and
 * the bytes of its text file. A fixture test usually passes text through ReadFile, which writes
 * the file, gives the record its defaults and reads the file over them. The record belongs to the
 * test, but the post-effect switches, the hardware description, the registry and the
 * enhanced-graphics flag are shared by the process. SetUp therefore renews the hardware and the
 * registry file, while a test that changes the flag has to put it back. The probe test at the end
 * runs without the fixture and asks the real display manager.
 */
#include "ry2api/rycore/rysettings.h"

#include "Pellum/GamePath.h"
#include "Pellum/Win32FileSystem.h"
#include "Pellum/Win32Registry.h"
#include "host/fs/SpecialFolders.h"
#include "ry2api/rycore/ryfile/RyFileTestSupport_test.h"
#include "ry2api/rycore/ryfile/ryfile.h"
#include "tools/testmain/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

using namespace ry::test;

namespace {

// Binary mode keeps line endings as stored, so texts compare byte for byte. A file that cannot be
// opened gives an empty string, the same as an empty file.
std::string ReadAll(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

// Answers a fixed mode, and records what it was asked.
struct Chooser {
    // Static, because chooseDisplayMode is a plain function pointer and carries no object to
    // answer from.
    static inline uint32_t width, height, askedWidth, calls;
    static inline bool answer;
    static bool Choose(uint32_t& w, uint32_t& h, uint32_t depth, uint32_t minW, uint32_t minH)
    {
        ++calls;
        // Taken before the answer is stored, since w and h carry the request in and the mode out.
        askedWidth = w;
        EXPECT_EQ(w, h);
        EXPECT_EQ(depth, 32u);
        EXPECT_EQ(minW, 800u);
        EXPECT_EQ(minH, 600u);
        if (!answer)
            return false;
        w = width;
        h = height;
        return true;
    }
};

// A private settings store and user-data folder; the hardware pinned to a
// 1280 x 800 display with 1 GiB of video memory on a non-Intel adapter.
class RySettingsTest : public ::testing::Test {
protected:
    ry::test::FileLayerRoot files_;

    void SetUp() override
    {
        // Comes before the registry file is opened and the user-data folder is looked up, so that
        // a path built from these variables lands in the temporary folder.
        setenv("HOME", temp_.path().c_str(), 1);
        setenv("XDG_DATA_HOME", (temp_.path() / "data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (temp_.path() / "config").c_str(), 1);
        ASSERT_EQ(OpenRegistryFile("Ry Tests:Registry.xml", host::fs::kUserDomain, host::fs::FourCC("asup")), 0);
        ry::test::TestFilesClear();
        // The user-data folder as the Win32 layer names it (an HFS path ending in ':').
        char folder[1024];
        ASSERT_EQ(SHGetFolderPathA(nullptr, 26, nullptr, 0, folder), 0);
        userData_ = folder;
        RyUserDataSetIdentity("", "", 0);
        // The record keeps the Win32 layer's name for the file, while the tests open it through
        // the standard library and need the resolved host path.
        ASSERT_TRUE(Pellum::ResolveGamePath(CString((userData_ + "pcconfig.txt").c_str()), configPath_));
        std::filesystem::remove(configPath_);
        // Assigned afresh so that members not set below, such as the vendor and the Radeon flag,
        // hold their defaults whatever ran before.
        RySettingsHw = RySettingsHardware{};
        RySettingsHw.displayWidth = 1280;
        RySettingsHw.displayHeight = 800;
        // Differs from the struct's default of 60, so a test can tell that a refresh rate came
        // from the display.
        RySettingsHw.displayRefreshRate = 75;
        RySettingsHw.aspectClass = 2;
        RySettingsHw.videoMemoryBytes = 1024ull << 20;
        RySettingsHw.chooseDisplayMode = Chooser::Choose;
        Chooser::width = 1280;
        Chooser::height = 800;
        Chooser::answer = true;
        Chooser::calls = 0;
        // An all-zero record has an empty filePath, the state the reload test relies on before
        // Init.
        settings_ = RySettings{};
    }
    void TearDown() override
    {
        // Saving is off only while the registry closes. It goes on again because the same shared
        // object serves the next test.
        GetSharedRegistry().SetSaveEnabled(false);
        GetSharedRegistry().Close();
        GetSharedRegistry().SetSaveEnabled(true);
        RySettingsHw = RySettingsHardware{};
        ry::test::TestFilesClear();
    }
    std::filesystem::path ConfigPath() const { return configPath_; }
    // Mirror flag on, no-file flag off. This call alone puts the hardware defaults into the
    // record; it takes no values from the file.
    void Init() { RySettingsInit(&settings_, "VendrelKey", 1, 0); }
    // Reads a file made of the given lines.
    void ReadFile(const std::string& text)
    {
        // Each call replaces the file and starts again from the defaults, so rows of a table do
        // not affect one another and a key absent from the text shows its default.
        WriteFile(ConfigPath(), text);
        Init();
        RySettingsRead(&settings_);
    }
    static void SetStoreHires(DWORD value)
    {
        ASSERT_EQ(RegWriteDWORD(HKEY_CURRENT_USER, "SOFTWARE\\VendrelKey", "Hires", value), 0);
    }

    TempDir temp_;
    std::string userData_;
    std::string configPath_;
    RySettings settings_;
};

TEST_F(RySettingsTest, MissingFileIsWrittenWithTheDefaults)
{
    Init();
    EXPECT_STREQ(settings_.filePath, (userData_ + "pcconfig.txt").c_str());
    RySettingsRead(&settings_);
    std::string written = ReadAll(ConfigPath());
    // The whole text is compared, so a change to a key, the order, the spacing or a default also
    // needs a new reference file.
    EXPECT_EQ(written, ReadAll(SourcePath("ry2api/rycore/testdata/pcconfig_default.txt")));
    // Names are padded to 28 columns and the value follows: 11 letters, 17 spaces and one digit
    // make 29 characters.
    EXPECT_EQ(written.substr(0, 29), "FileVersion                 3");
    EXPECT_NE(written.find("\nMusicVolume                 8\n"), std::string::npos);
    EXPECT_NE(written.find("\nBrightness                  10.000000\n"), std::string::npos);
    EXPECT_EQ(Chooser::askedWidth, 1265u);
    EXPECT_EQ(settings_.sse2, 1);
    EXPECT_EQ(RySSE2Enabled, 1);
}

TEST_F(RySettingsTest, ReadTimeLimits)
{
    // A refused value does not simply return to its default. AspectRatio 9 gives 3 although this
    // display's class is 2, and MusicVolume -3 gives 10 although the default is 8. A bad window
    // size takes the screen size, even when ScreenHeight stands later in the file, so that step
    // has to follow the reading of all lines.
    struct Case {
        const char* lines;
        int32_t RySettings::*field;
        int32_t want;
    } ints[] = {
        {"FileVersion 2\nAspectRatio 1\n", &RySettings::aspectRatio, 3},
        {"FileVersion 3\nAspectRatio 1\n", &RySettings::aspectRatio, 1},
        {"FileVersion 3\nWidescreen 2\n", &RySettings::aspectRatio, 2},
        {"FileVersion 3\nAspectRatio 9\n", &RySettings::aspectRatio, 3},
        {"FSAA -1\n", &RySettings::fsaa, 0},
        {"FSAA 4\n", &RySettings::fsaa, 4},
        {"ForceShaderModel 21\n", &RySettings::forceShaderModel, 21},
        {"ForceShaderModel 4\n", &RySettings::forceShaderModel, 0},
        {"ScreenWidth 0\n", &RySettings::screenWidth, 1280},
        {"ScreenWidth 0\nWindowWidth 0\n", &RySettings::windowWidth, 1280},
        {"WindowHeight -5\nScreenHeight 700\n", &RySettings::windowHeight, 700},
        {"ScreenRefreshRate -1\n", &RySettings::screenRefreshRate, 75},
        {"MusicVolume -3\n", &RySettings::musicVolume, 10},
        {"TextureQuality 2\n", &RySettings::textureQuality, 1},
        {"DesiredShadowMethod 7\n", &RySettings::desiredShadowMethod, 2},
        {"MouseSensitivity -4\n", &RySettings::mouseSensitivity, -4},
        {"ShadowMethod 1\nBloomMethod 2\nUnknownKey 3\nMouseSensitivity 6\n", &RySettings::mouseSensitivity, 6},
    };
    for (const Case& c : ints) {
        ReadFile(c.lines);
        EXPECT_EQ(settings_.*(c.field), c.want) << c.lines;
    }
    // A negative brightness ends at the upper limit of 20, not at 0. A second signed number is
    // added to the first: 1.5-0.25 reads as 1.25. A key without a value reads as 0.
    struct FloatCase {
        const char* lines;
        float want;
    } floats[] = {{"Brightness -1.5\n", 20.0f}, {"Brightness 25\n", 20.0f}, {"Brightness 0\n", 0.0f},
                  {"Brightness 20\n", 20.0f}, {"Brightness 12.5\n", 12.5f}, {"Brightness 1.5-0.25\n", 1.25f},
                  {"Brightness\n", 0.0f}};
    for (const FloatCase& c : floats) {
        ReadFile(c.lines);
        // Exact comparison works because each wanted value has an exact binary form.
        EXPECT_EQ(settings_.brightness, c.want) << c.lines;
    }
}

TEST_F(RySettingsTest, SwitchesReadAsBytes)
{
    // Values other than 0 and 1 are reduced to a switch, but -1 depends on the key: it turns
    // InvertY off and SoftParticles on.
    ReadFile("VerticalSync 5\nInvertY -1\nSoftParticles -1\nMotionBlurEnabled 0\nBloomEnabled 0\n"
             "LensFilterEnabled 0\nRingEffectEnabled 0\nSSAOEnabled 2\n");
    EXPECT_EQ(settings_.verticalSync, 1);
    EXPECT_EQ(settings_.invertY, 0);
    EXPECT_EQ(settings_.softParticles, 1);
    EXPECT_EQ(RyPostEffects.motionBlurEnabled, 0);
    // No line of the text names the mirror; it has to agree with the motion blur switch.
    EXPECT_EQ(RyPostEffects.motionBlurMirror, 0);
    EXPECT_EQ(RyPostEffects.bloomEnabled, 0);
    EXPECT_EQ(RyPostEffects.lensFilterEnabled, 0);
    EXPECT_EQ(RyPostEffects.ringEffectEnabled, 0);
    EXPECT_EQ(RyPostEffects.ssaoEnabled, 1);
    // The switches are the frame state's.
    EXPECT_EQ(&RyPostEffects, &ryFrameState.postEffects);
    EXPECT_EQ(ryFrameState.postEffects.ssaoEnabled, 1);
}

TEST_F(RySettingsTest, PendingHighResolutionTakesEffectAtTheNextStart)
{
    // The pending value decides: 1 with 0 pending leaves both off.
    ReadFile("UseHires 1\nUseHiresPending 0\n");
    EXPECT_EQ(settings_.useHires, 0);
    EXPECT_EQ(settings_.useHiresPending, 0);
}

TEST_F(RySettingsTest, ReloadReadsTheFileOnlyOnceTheRecordHasOne)
{
    WriteFile(ConfigPath(), "ScreenWidth 1600\n");
    // 7 is neither the file's 1600 nor the display's 1280, so an unwanted read or a reset to
    // defaults would show.
    settings_.screenWidth = 7;
    RyLoadSettings(&settings_); // no file given yet: nothing read, nothing written
    EXPECT_EQ(settings_.screenWidth, 7);
    EXPECT_EQ(ReadAll(ConfigPath()), "ScreenWidth 1600\n");
    Init();
    RyLoadSettings(&settings_);
    EXPECT_EQ(settings_.screenWidth, 1600);
}

TEST_F(RySettingsTest, UnavailableEnhancedGraphicsStayOff)
{
    RySetEnhancedGraphicsAvailable(false);
    ReadFile("UseHires 1\nUseHiresPending 1\n");
    EXPECT_EQ(settings_.useHires, 0);
    EXPECT_EQ(settings_.useHiresPending, 0);
    std::filesystem::remove(ConfigPath()); // the defaults of a large card would turn them on
    Init();
    RySettingsRead(&settings_);
    EXPECT_EQ(settings_.useHires, 0);
    // The flag outlives the test, and later tests expect high resolution to be available.
    RySetEnhancedGraphicsAvailable(true);
    ReadFile("UseHires 1\nUseHiresPending 1\n");
    EXPECT_EQ(settings_.useHires, 1);
}

TEST_F(RySettingsTest, StoreValueOverridesTheFile)
{
    // Has to be stored before ReadFile, because the read is where the store's 0 beats the file's
    // 1.
    SetStoreHires(0);
    ReadFile("UseHires 1\nUseHiresPending 1\n");
    EXPECT_EQ(settings_.useHires, 0);
    EXPECT_EQ(settings_.useHiresPending, 0);

    settings_.useHiresPending = 1;
    RySaveSettings(&settings_);
    // The store receives the pending value: useHires is still 0 here, yet 1 is written.
    EXPECT_EQ(RegGetDWORD(HKEY_CURRENT_USER, "SOFTWARE\\VendrelKey", "Hires"), 1u);
    EXPECT_NE(ReadAll(ConfigPath()).find("\nUseHiresPending             1\n"), std::string::npos);

    // Without the mirror flag the store is neither read nor written.
    SetStoreHires(0);
    WriteFile(ConfigPath(), "UseHiresPending 1\n");
    RySettingsInit(&settings_, "VendrelKey", 0, 0);
    RySettingsRead(&settings_);
    // The store holds 0 and the file 1, so a 1 here shows that the store was not consulted.
    EXPECT_EQ(settings_.useHires, 1);
    RySaveSettings(&settings_);
    EXPECT_EQ(RegGetDWORD(HKEY_CURRENT_USER, "SOFTWARE\\VendrelKey", "Hires"), 0u);
}

TEST_F(RySettingsTest, HardwarePresets)
{
    // Rows are best read in pairs. "intel" differs from "none" only by vendor and loses high
    // resolution and texture quality. "radeon" differs from "high" only by its flag and gets 1024
    // x 640 without edge smoothing. Where no mode is chosen the size stays 1024 x 768, yet the
    // aspect remains the display's class 2.
    struct Case {
        const char* name;
        uint64_t mib;
        uint32_t vendor;
        bool radeon;
        bool chooserAnswers;
        int32_t width, height, aspect;
        uint8_t hires, motionBlur, dof, edgeAA, shadows;
        int32_t textureQuality;
    } cases[] = {
        {"high", 1024, 0, false, true, 1280, 800, 2, 1, 1, 1, 1, 1, 1},
        {"high 512", 512, 0, false, true, 1280, 800, 2, 1, 1, 1, 1, 1, 1},
        {"medium", 256, 0, false, true, 1280, 800, 2, 1, 0, 0, 1, 1, 1},
        {"low", 128, 0, false, true, 1280, 800, 2, 0, 0, 0, 0, 0, 0},
        {"none", 384, 0, false, true, 1024, 768, 2, 1, 1, 1, 0, 1, 1},
        {"no mode", 1024, 0, false, false, 1024, 768, 2, 1, 1, 1, 1, 1, 1},
        {"intel", 384, 0x8086, false, true, 1024, 768, 2, 0, 1, 1, 0, 1, 0},
        {"radeon", 1024, 0, true, true, 1024, 640, 2, 1, 1, 1, 0, 1, 1},
    };
    for (const Case& c : cases) {
        RySettingsHw.videoMemoryBytes = c.mib << 20;
        RySettingsHw.adapterVendorId = c.vendor;
        RySettingsHw.radeonX1000 = c.radeon;
        Chooser::answer = c.chooserAnswers;
        RySettingsHw.displayWidth = 1600; // wider than 1024: the sizes start at 1024 x 768
        settings_ = RySettings{};
        // No read follows, so the values checked are the defaults alone.
        Init();
        EXPECT_EQ(settings_.screenWidth, c.width) << c.name;
        EXPECT_EQ(settings_.windowHeight, c.height) << c.name;
        EXPECT_EQ(settings_.aspectRatio, c.aspect) << c.name;
        EXPECT_EQ(settings_.useHires, c.hires) << c.name;
        EXPECT_EQ(settings_.useHiresPending, c.hires) << c.name;
        EXPECT_EQ(RyPostEffects.motionBlurEnabled, c.motionBlur) << c.name;
        EXPECT_EQ(RyPostEffects.dofEnabled, c.dof) << c.name;
        EXPECT_EQ(RyPostEffects.edgeAAEnabled, c.edgeAA) << c.name;
        EXPECT_EQ(settings_.shadowsEnabled, c.shadows) << c.name;
        EXPECT_EQ(settings_.textureQuality, c.textureQuality) << c.name;
    }
}

TEST_F(RySettingsTest, ChosenModeGivesTheAspectClass)
{
    // The class follows the chosen mode and not the display's own class 2: 1280 / 720 is about
    // 1.78 and gives 1, 1440 / 900 is 1.6 and gives 2, 1024 / 768 is about 1.33 and gives 0.
    struct Case {
        uint32_t width, height;
        int32_t aspect;
    } cases[] = {{1024, 768, 0}, {1280, 800, 2}, {1440, 900, 2}, {1280, 720, 1}, {1680, 1050, 2}, {1920, 1080, 1}};
    for (const Case& c : cases) {
        Chooser::width = c.width;
        Chooser::height = c.height;
        Init();
        EXPECT_EQ(settings_.aspectRatio, c.aspect) << c.width << "x" << c.height;
        EXPECT_EQ(settings_.windowWidth, (int32_t)c.width);
    }
}

TEST_F(RySettingsTest, NoFileFlagReadsAndWritesNothing)
{
    RySettingsInit(&settings_, "VendrelKey", 1, 1);
    EXPECT_STREQ(settings_.filePath, "");
    RySettingsRead(&settings_);
    RySaveSettings(&settings_);
    // SetUp removed the file, so its absence shows that neither the read, which otherwise writes a
    // missing file, nor the save created one.
    EXPECT_FALSE(std::filesystem::exists(ConfigPath()));
}

TEST_F(RySettingsTest, RoundTripKeepsEveryValue)
{
    Init();
    settings_.screenWidth = 1440;
    settings_.brightness = 7.25f;
    settings_.masterVolume = 3;
    settings_.forceShaderModel = 22;
    RyPostEffects.ssaoEnabled = 1;
    settings_.aspectRatio = 1;
    RySaveSettings(&settings_);
    std::string first = ReadAll(ConfigPath());
    RySettings again{};
    RySettingsInit(&again, "VendrelKey", 1, 0);
    // The switch lives in the shared frame state, not in either record. Clearing it after the
    // second Init means only the read can bring the 1 back.
    RyPostEffects.ssaoEnabled = 0;
    RySettingsRead(&again);
    EXPECT_EQ(again.screenWidth, 1440);
    EXPECT_EQ(again.brightness, 7.25f);
    EXPECT_EQ(again.masterVolume, 3);
    EXPECT_EQ(again.forceShaderModel, 22);
    EXPECT_EQ(again.aspectRatio, 1);
    EXPECT_EQ(RyPostEffects.ssaoEnabled, 1);
    RySaveSettings(&again);
    // Saving what was just read has to give the same bytes, so no value drifts through its text
    // form.
    EXPECT_EQ(ReadAll(ConfigPath()), first);
}

} // namespace

// The result depends on the machine, so only ranges are checked. The hardware description is reset
// afterwards because it is global.
TEST(RySettingsHardwareProbe, ReadsTheDisplayManager)
{
    RySettingsHw = RySettingsHardware{};
    RySettingsProbeHardware();
    EXPECT_NE(RySettingsHw.chooseDisplayMode, nullptr);
    EXPECT_GT(RySettingsHw.displayWidth, 0);
    EXPECT_GT(RySettingsHw.displayHeight, 0);
    EXPECT_GE(RySettingsHw.aspectClass, 0);
    EXPECT_LE(RySettingsHw.aspectClass, 2);
    RySettingsHw = RySettingsHardware{};
}
