/*
 * Checks command-line parsing by running it on small argument lists and comparing the options, the
 * engine flags and the arguments left over. The fixture builds a null-terminated list in its own
 * storage, points the framework's options at it and parses. Engine flags are reset before each
 * parse but the options are not, so a test that parses several times must preset the option it
 * looks at or expect the parse to overwrite it. The last test covers the fixed-capacity string by
 * itself.
 */
#include "gameapi/framework/FrameworkRecorder_test.h"
#include "gameapi/framework/GameFramework.h"
#include "ry2api/rycore/ryfile/RyFileTestSupport_test.h"
#include "ry2api/rycore/ryfile/ryfile.h"
#include "ry2api/rycore/ryframeworkwords.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class CommandLine : public FrameworkTest {
protected:
    void SetUp() override
    {
        // The base goes first; the engine's argument addresses are then saved, because each parse
        // replaces them with those of the framework's options.
        FrameworkTest::SetUp();
        RyGetArguments(&savedArgc_, &savedArgv_);
    }
    void TearDown() override
    {
        // Undone in reverse order: the engine gets its saved argument addresses back before the
        // base is torn down.
        RySetArguments(savedArgc_, savedArgv_);
        FrameworkTest::TearDown();
    }
    // Parses the arguments; returns those left for the game.
    std::vector<std::string> Parse(std::vector<std::string> arguments)
    {
        // The text is kept in a member because the list, the data path and the sound log name go
        // on pointing into it after the parse returns.
        storage = std::move(arguments);
        pointers.clear();
        for (std::string& s : storage)
            pointers.push_back(s.data());
        // The null sits outside argc, as in a real argv.
        pointers.push_back(nullptr);
        framework->options.argv = pointers.data();
        framework->options.argc = static_cast<int32_t>(storage.size());
        gFrameworkEngineFlags = FrameworkEngineFlags{};
        EXPECT_EQ(framework->ParseCommandLine(), 0);
        std::vector<std::string> left;
        for (int32_t i = 0; i < framework->options.argc; ++i)
            left.emplace_back(framework->options.argv[i]);
        // Each removal writes a null into the slot it frees, so the list stays null-terminated
        // however many arguments were taken.
        EXPECT_EQ(framework->options.argv[framework->options.argc], nullptr);
        return left;
    }
    int32_t* savedArgc_ = nullptr;
    char*** savedArgv_ = nullptr;
    // The engine's data root, put back when the test ends.
    ry::test::FileLayerRoot files_;
    std::vector<std::string> storage;
    std::vector<char*> pointers;
};

TEST_F(CommandLine, NetjoinLastSetsTheClientRoleWithoutAnAddress)
{
    // Once the switch is removed the cursor is 0 and so is argc, so there is no address to take.
    EXPECT_TRUE(Parse({"netjoin"}).empty());
    const GameFrameworkOptions& o = framework->options;
    EXPECT_EQ(o.netClient, 1);
    EXPECT_EQ(o.netHost, 0);
    EXPECT_EQ(o.skipFrontEnd, 1);
    EXPECT_EQ(o.networkDisabled, 0);
    EXPECT_EQ(o.hostAddress.Length(), 0);
    EXPECT_EQ(o.hostAddress.header, 0x8000);
    EXPECT_EQ(o.hostAddressGiven, 0);
}

TEST_F(CommandLine, NetjoinWithAnAddressKeepsAtMost15Characters)
{
    // The switch matches at index 1 and the address slides into that place and is taken, leaving
    // "level" alone. Its 20 characters are cut to the first 15, which drops ":7777".
    EXPECT_EQ(Parse({"game", "NETJOIN", "192.168.100.200:7777", "level"}), (std::vector<std::string>{"game", "level"}));
    const GameFrameworkOptions& o = framework->options;
    EXPECT_STREQ(o.hostAddress.c_str(), "192.168.100.200");
    EXPECT_EQ(o.hostAddress.Length(), 15);
    EXPECT_EQ(o.hostAddress.header, 0x8000 | 15);
    EXPECT_EQ(o.hostAddressGiven, 1);
}

TEST_F(CommandLine, NetstartTakesAnAddressWithoutMarkingItGiven)
{
    Parse({"netstart", "10.0.0.1"});
    EXPECT_EQ(framework->options.netHost, 1);
    EXPECT_STREQ(framework->options.hostAddress.c_str(), "10.0.0.1");
    // Of the switches that take an address, netjoin alone sets this field.
    EXPECT_EQ(framework->options.hostAddressGiven, 0);
}

TEST_F(CommandLine, PathAndItsArgumentStayInTheList)
{
    // "path" is found at index 0 without being removed, so its value is read at index 1; "dat" is
    // taken afterwards.
    EXPECT_EQ(Parse({"path", "/data/game", "dat"}), (std::vector<std::string>{"path", "/data/game"}));
    EXPECT_STREQ(framework->options.dataPath, "/data/game");
    EXPECT_STREQ(RyFileGetRootDir(), "/data/game\\") << "the engine's files are read below the path";
    EXPECT_EQ(framework->options.useDatArchives, 1);

    // The cursor is 1 and argc is 1, so the path from the first parse is replaced by null.
    EXPECT_EQ(Parse({"path"}), std::vector<std::string>{"path"});
    EXPECT_EQ(framework->options.dataPath, nullptr);
    EXPECT_STREQ(RyFileGetRootDir(), "") << "no path given: no root";
}

TEST_F(CommandLine, SwitchesMatchWholeArgumentsWithoutRegardToCase)
{
    Parse({"RENDERSFX"});
    EXPECT_EQ(gFrameworkEngineFlags.renderSfx, 1);
    EXPECT_EQ(gFrameworkEngineFlags.renderSfxNoFullScreen, 0);
    // One argument is longer than a switch and the other shorter; neither matches, so both stay.
    // The flag set by the first parse is gone because the fixture resets the flags.
    EXPECT_EQ(Parse({"rendersfxNOFSx", "rendersf"}), (std::vector<std::string>{"rendersfxNOFSx", "rendersf"}));
    EXPECT_EQ(gFrameworkEngineFlags.renderSfx, 0);
    Parse({"rendersfxnofs"});
    EXPECT_EQ(gFrameworkEngineFlags.renderSfx, 1);
    EXPECT_EQ(gFrameworkEngineFlags.renderSfxNoFullScreen, 1);
}

struct DofCase {
    std::vector<std::string> arguments;
    float scale;
};

TEST_F(CommandLine, DofScaleNeedsAPositiveNumber)
{
    // Covers a usable number, a missing one, zero, a negative, and text that is no number. In the
    // last case the value is taken and "x" is left in the list.
    const DofCase cases[] = {
        {{"DOFSCALE", "2.5"}, 2.5f}, {{"dofscale"}, 1.0f},        {{"DOFSCALE", "0"}, 1.0f},
        {{"DOFSCALE", "-3"}, 1.0f},  {{"DOFSCALE", "wide"}, 1.0f}, {{"DOFSCALE", "0.25", "x"}, 0.25f},
    };
    for (const DofCase& c : cases) {
        // 7.0 is none of the expected results, so a switch that was not acted on would show.
        framework->options.dofScale = 7.0f;
        Parse(c.arguments);
        EXPECT_FLOAT_EQ(framework->options.dofScale, c.scale) << c.arguments.size();
    }
}

struct LanguageCase {
    std::vector<std::string> arguments;
    int32_t language;
};

TEST_F(CommandLine, TheLastLanguageInTableOrderWins)
{
    // The order of the arguments does not matter. JAPANESE is looked for after ENGLISH, so its
    // value 0 stays; POLISH comes after the whole table and beats HUNGARIAN; RUSSIAN comes after
    // POLISH.
    const LanguageCase cases[] = {
        {{"FRENCH"}, 5},
        {{"JAPANESE", "ENGLISH"}, 0},
        {{"HUNGARIAN", "CZECH"}, 20},
        {{"POLISH", "HUNGARIAN"}, 16},
        {{"RUSSIAN", "POLISH", "GERMAN"}, 17},
        {{"danish"}, 10},
        {{}, -1},
    };
    for (const LanguageCase& c : cases) {
        // Preset for each case because options outlive a parse; the case with no arguments must
        // leave the -1 alone.
        framework->options.language = -1;
        Parse(c.arguments);
        EXPECT_EQ(framework->options.language, c.language);
    }
}

TEST_F(CommandLine, AnEmptyListStillTestsTheLastThreeSwitches)
{
    Parse({});
    EXPECT_EQ(framework->options.language, -1);
    // The engine reads the framework's own list.
    int32_t* argc = nullptr;
    char*** argv = nullptr;
    RyGetArguments(&argc, &argv);
    // Addresses are compared, not contents: the engine must share the framework's count and list,
    // not hold a copy.
    EXPECT_EQ(argc, &framework->options.argc);
    EXPECT_EQ(argv, &framework->options.argv);
    // The last three are looked for however the list has gone.
    EXPECT_TRUE(Parse({"nethost", "quickmenus", "RUSSIAN", "REPORTAUDIOALLOCFAILS"}).empty());
    EXPECT_EQ(framework->options.netHost, 1);
    EXPECT_EQ(framework->options.quickMenus, 1);
    EXPECT_EQ(framework->options.language, 17);
    EXPECT_EQ(framework->options.reportAudioAllocFails, 1);
}

TEST_F(CommandLine, FlagSwitchesSetTheirFieldsAndUnknownArgumentsStay)
{
    const auto left = Parse({"level7", "PATCHDATFROMHOST", "rockband", "motionblurLED", "lan", "netclient",
                             "netSinglePC", "DFS", "audio", "nosound", "nomusic", "DrawSoundMem", "RenderStreams",
                             "audiolog", "sound.log", "memtrack", "memverify", "memtest", "skipfrontend", "netstats",
                             "-custom"});
    // "lan" and "netstats" set no field yet are still taken, and "sound.log" goes as the value of
    // "audiolog". Only arguments that match no switch are left, in their old order.
    EXPECT_EQ(left, (std::vector<std::string>{"level7", "-custom"}));
    const GameFrameworkOptions& o = framework->options;
    EXPECT_EQ(o.patchDatFromHost, 1);
    // No "moviegrabber" was given; "rockband" sets this field as well as the second capture mode.
    EXPECT_EQ(o.movieGrabber, 1);
    EXPECT_EQ(o.secondCaptureMode, 1);
    EXPECT_EQ(o.motionBlurCapture, 1);
    EXPECT_EQ(o.netClient, 1);
    EXPECT_EQ(o.netSinglePC, 1);
    EXPECT_EQ(o.useDatArchives, 1);
    EXPECT_EQ(o.memTrack + o.memVerify + o.memTest, 3);
    EXPECT_EQ(o.skipFrontEnd, 1);
    EXPECT_EQ(gFrameworkEngineFlags.soundDebug, 1);
    EXPECT_EQ(gFrameworkEngineFlags.noSound, 1);
    EXPECT_EQ(gFrameworkEngineFlags.noMusic, 1);
    EXPECT_EQ(gFrameworkEngineFlags.drawSoundMemory, 1);
    EXPECT_EQ(gFrameworkEngineFlags.renderStreams, 1);
    EXPECT_STREQ(gFrameworkEngineFlags.soundLogName, "sound.log");
}

TEST_F(CommandLine, FindArgumentMovesTheCursorAndRemovesOnRequest)
{
    Parse({});
    // The list is put in by hand and not parsed, so the lookups below are the first to touch it.
    storage = {"a", "-level", "castle", "b"};
    pointers.clear();
    for (std::string& s : storage)
        pointers.push_back(s.data());
    pointers.push_back(nullptr);
    framework->options.argv = pointers.data();
    framework->options.argc = 4;
    EXPECT_EQ(framework->FindArgument("missing", 1), 0);
    EXPECT_EQ(framework->FindArgument("-LEVEL", 0), 1);
    // "-level" stays at index 1, so the cursor points at "castle" in index 2.
    EXPECT_EQ(framework->argumentCursor, 2);
    EXPECT_EQ(framework->options.argc, 4);
    EXPECT_EQ(framework->FindArgument("-level", 1), 1);
    // After the removal "castle" has moved down to index 1, so the cursor names the same argument
    // as before.
    EXPECT_EQ(framework->argumentCursor, 1);
    EXPECT_EQ(framework->options.argc, 3);
    EXPECT_STREQ(framework->options.argv[1], "castle");
    EXPECT_EQ(framework->options.argv[3], nullptr);
}

// The header is 0x8000 with the length in the low bits, so "abc" gives 0x8003. A capacity of 16
// keeps 15 characters, and assigning null empties the string.
TEST(FixedString, KeepsCapacityLessOneAndMarksTheHeader)
{
    FixedString<16> s;
    EXPECT_EQ(s.header, 0x8000);
    s.Assign("abc");
    EXPECT_EQ(s.header, 0x8003);
    s.Assign("0123456789abcdefXYZ");
    EXPECT_STREQ(s.c_str(), "0123456789abcde");
    s.Assign(nullptr);
    EXPECT_STREQ(s.c_str(), "");
    EXPECT_EQ(s.header, 0x8000);
}

} // namespace
