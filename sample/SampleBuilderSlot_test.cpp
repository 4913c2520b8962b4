// The builder level kept in its builder slot across a restart of the game. A
// first boot of the play probe on a fresh home starts a new game, walks from
// the hub through its builder door into the builder level, builds it (the
// terrain raised, a brick put down on the grid) and saves it through the
// options wheel's save entry to the level's builder slot. A
// second boot on the same home loads the game and walks through the hub's
// builder door again into the builder level, whose start-up loads it from the slot, test plays it and builds it again. A third boot finds the slot's file cut short: the level
// is refused whole, a new one starts, the builder says the save is damaged and
// the file stays as it was.
#include "sample/SamplePlayRun_test.h"
#include "sample/SampleRestartBoot_test.h"
#include "tools/testmain/TestSupport.h"

#include "game/builder/BuilderLevelFile.h"
#include "ry2api/rycore/PC/rysavecore_pc.h"
#include "ry2api/rycore/rysavecore.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace ry::test {
namespace {

namespace fs = std::filesystem;

struct SlotRuns {
    std::string failure; // why the runs could not be made
    PlayRun save;        // builds and saves to the slot
    fs::path file;       // the slot's file
    Bytes saved;         // as the first boot left it
    PlayRun load;        // loads the slot after the restart
    Bytes cut;           // the file cut short before the third boot
    PlayRun damaged;     // finds the cut file
    Bytes afterDamaged;  // the file after it
};

PlayRun BootOnce(const fs::path& data, const fs::path& home, const std::string& mode)
{
    PlayRun run;
    for (int attempt = 0; attempt < 2; ++attempt) {
        run = Boot(data, home, mode, "");
        if (!LeakCheckerFault(run))
            break;
    }
    return run;
}

const SlotRuns& Runs()
{
    static const SlotRuns runs = [] {
        SlotRuns r;
        static TempDir temp;
        const fs::path data = temp.path() / "data", home = temp.path() / "home";
        fs::create_directories(data);
        fs::create_directories(home);
        const std::string write = std::string(RY_SAMPLEDATA) + " '" + data.string() + "' > /dev/null 2>&1";
        if (std::system(write.c_str()) != 0) {
            r.failure = "the sample data writer failed: " + write;
            return r;
        }
        // A leak-checker fault retried on a fresh home: a used first slot would ask before its new game.
        for (int attempt = 0; attempt < 2; ++attempt) {
            fs::remove_all(home);
            fs::create_directories(home);
            r.save = Boot(data, home, "builder-save", "");
            if (!LeakCheckerFault(r.save))
                break;
        }
        const std::string saved = r.save.Saw("builder saved");
        const size_t file = saved.find(" file /");
        if (saved.rfind("slot 0 present 1 error 0 ", 0) != 0 || file == std::string::npos) {
            r.failure = "the first boot did not save the builder level into its slot:\n" + r.save.output;
            return r;
        }
        r.file = saved.substr(file + 6);
        r.saved = ReadAll(r.file);
        r.load = BootOnce(data, home, "builder-load");
        // The slot's file cut in the middle of the level's block.
        r.cut.assign(r.saved.begin(), r.saved.begin() + long(r.saved.size() / 2));
        {
            std::ofstream out(r.file, std::ios::binary | std::ios::trunc);
            out.write(r.cut.data(), std::streamsize(r.cut.size()));
        }
        r.damaged = BootOnce(data, home, "builder-load");
        r.afterDamaged = ReadAll(r.file);
        return r;
    }();
    return runs;
}

#define REQUIRE_RUNS(r)                                                                                                \
    const SlotRuns& r = Runs();                                                                                        \
    ASSERT_TRUE(r.failure.empty()) << r.failure

// A saw line's word after the key ("checksum 89A9E4EB" gives "89A9E4EB").
std::string Word(const std::string& line, const std::string& key)
{
    const size_t at = line.find(" " + key + " ");
    if (at == std::string::npos)
        return "missing";
    const size_t from = at + key.size() + 2;
    return line.substr(from, line.find(' ', from) - from);
}

// The saved file holds the level's block as the builder packed it: a whole
// block under the save item's header, whose data are the ones the game
// reported; the boot after the restart builds the same level from it, the
// brick on the cell and plate it was put down on, the raised terrain too.
TEST(SampleBuilderSlot, TheBuilderLevelSavedToItsSlotLoadsBackAfterARestart)
{
    REQUIRE_RUNS(r);
    const std::string saved = r.save.Saw("builder saved");
    std::vector<uint8_t> block(kBuilderBlockBytes), image(kBuilderImageBytes);
    ASSERT_TRUE(RySaveItemRead(reinterpret_cast<const uint8_t*>(r.saved.data()), r.saved.size(), RY_SAVE_PREFIX_BYTES,
                               block.data(), kBuilderBlockBytes))
        << r.saved.size() << " bytes";
    uint32_t end = 0;
    ASSERT_EQ(Builder_CheckLevelBlock(block.data(), kBuilderBlockBytes, image.data(), &end), BuilderBlockFault::None);
    const uint32_t data = end - kBuilderBlockHeader;
    char checksum[16];
    std::snprintf(checksum, sizeof checksum, "%08X", Builder_Checksum(image.data() + kBuilderBlockHeader, data / 4));
    EXPECT_EQ(Word(saved, "data"), std::to_string(data)) << saved;
    EXPECT_EQ(Word(saved, "checksum"), checksum) << saved;
    EXPECT_EQ(Word(saved, "length"), std::to_string(Builder_GetBE32(block.data() + kBlockLength) + 4)) << saved;
    EXPECT_NE(Builder_GetBE32(image.data() + kBlockTerrain), 0u) << "the terrain section";
    EXPECT_NE(Builder_GetBE32(image.data() + kBlockGizmos), 0u) << "the gizmo section";

    // What the first boot placed, as the level the save held.
    int cellX = -1, cellZ = -1, level = -1;
    ASSERT_EQ(std::sscanf(r.save.Saw("builder place").c_str(), "gizmo %*s piece %*s cell %d %d level %d", &cellX,
                          &cellZ, &level),
              3)
        << r.save.output;
    const std::string placed =
        "pieces 1 brick2x2 " + std::to_string(cellX) + " " + std::to_string(cellZ) + " " + std::to_string(level);
    const std::string level1 = r.save.Saw("builder saved level");
    EXPECT_EQ(level1.rfind(placed + " raised ", 0), 0u) << level1;
    EXPECT_EQ(level1.find("raised 0 "), std::string::npos) << "the raised terrain is saved";

    // The restart: the slot's level is built, not a new one.
    const std::string loaded = r.load.Saw("builder loaded");
    EXPECT_EQ(loaded.rfind("mode 1 slot 0 present 1 loaded 1 error 0 hint ", 0), 0u) << r.load.output;
    EXPECT_NE(Word(loaded, "hint"), "damaged") << "another hint may show, not the damaged save's: " << loaded;
    EXPECT_EQ(Word(loaded, "data"), Word(saved, "data"));
    EXPECT_EQ(Word(loaded, "checksum"), Word(saved, "checksum")) << "the same level's data";
    EXPECT_EQ(r.load.Saw("builder loaded level"), level1);
    EXPECT_EQ(r.load.Saw("restart over"), "done") << r.load.output;
    EXPECT_EQ(r.load.exitStatus, 0) << r.load.output;
}

// Both boots reached the builder level as a player does: through the hub's
// builder door, the level starting in build mode as the builder's character,
// before the first built it and the second found it loaded from the slot.
TEST(SampleBuilderSlot, BothBootsEnterTheBuilderThroughTheHubsBuilderDoor)
{
    REQUIRE_RUNS(r);
    for (const PlayRun* run : {&r.save, &r.load})
        EXPECT_EQ(run->Saw("hub builder door")
                      .rfind("door of hub into BuilderMagic01 mode 1 pending 0 editor 1 builder character kubo_props "
                             "player kubo_props ",
                             0),
                  0u)
            << run->output;
}

// The loaded level is test played from the options wheel: the level starts
// again in a test play with the level's test character as the player's, the
// brick and the raised terrain still there; a long hold of triangle takes the
// player back to build mode on the same level, as the builder's character.
TEST(SampleBuilderSlot, TheLoadedLevelIsTestPlayedAndBuiltAgain)
{
    REQUIRE_RUNS(r);
    const std::string loadedLevel = r.load.Saw("builder loaded level");
    const std::string play = r.load.Saw("builder test play");
    ASSERT_EQ(play.rfind("mode 3 ", 0), 0u) << "a test play from the level's start: " << r.load.output;
    const std::string tester = Word(play, "character");
    EXPECT_NE(tester, "none") << play;
    EXPECT_NE(play.find(" player " + tester + " at "), std::string::npos) << "the tester plays: " << play;
    EXPECT_EQ(r.load.Saw("builder test play level"), loadedLevel) << "the same level, test played";

    const std::string back = r.load.Saw("builder back");
    ASSERT_EQ(back.rfind("mode 1 ", 0), 0u) << r.load.output;
    const std::string builder = Word(back, "character");
    EXPECT_NE(builder, "none") << back;
    EXPECT_NE(back.find(" player " + builder + " at "), std::string::npos) << "the builder's character: " << back;
    EXPECT_EQ(r.load.Saw("builder back level"), loadedLevel) << "the same level, built again";
    EXPECT_EQ(r.load.Saw("restart over"), "done") << r.load.output;
}

// The slot's file cut short is refused whole at the start-up: a new level
// starts (nothing of the saved one is in it), the builder's hint box says the
// save is damaged, and the file is the cut one still, nothing saved over it.
TEST(SampleBuilderSlot, ACutSlotFileIsRefusedWholeAndLeftAsItWas)
{
    REQUIRE_RUNS(r);
    const std::string loaded = r.damaged.Saw("builder loaded");
    EXPECT_EQ(loaded.rfind("mode 1 slot 0 present 1 loaded 0 error 1 hint damaged ", 0), 0u) << r.damaged.output;
    EXPECT_EQ(r.damaged.Saw("builder loaded level"), "pieces 0 raised 0 highest 0") << "a new level";
    EXPECT_TRUE(r.afterDamaged == r.cut) << "the file holds " << r.afterDamaged.size() << " bytes";
    EXPECT_EQ(r.damaged.exitStatus, 0) << r.damaged.output;
}

} // namespace
} // namespace ry::test
