/*
 * Checks how ConfigurePieces turns set files, lines that start with a word such as "giz" and go on
 * with keywords, into the chain of BuilderPiece records on the world. The fixture's helpers write
 * the files, list them as sets and run the loader on a small arena; the tests then read the chain
 * back. They also watch the arena itself, since pieces lie in it in file order while file text
 * borrows its top only for the time of reading. One plain test calls Builder_MapCellValue
 * directly, and the last test swaps in hand-built set lists.
 */
#include "game/builder/BuilderEditor.h"
#include "game/builder/BuilderModes.h"
#include "game/builder/BuilderPieces.h"
#include "game/builder/BuilderSetsTestSupport_test.h"
#include "game/chartypes/CharList.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelSets.h"
#include "ry2api/rycore/ryfile/RyFileTestSupport_test.h"
#include "ry2api/rycore/ryparse.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// A level arena, the sets of the test and a character list of two.
struct PiecesFixture : ::testing::Test {
    ry::test::FileLayerRoot files;
    // The size matters to the tests: a set file of 70 KB cannot fit into these 64 KB, and one test
    // shrinks the room further by moving bufferEnd.
    std::vector<uint8_t> arena = std::vector<uint8_t>(64 * 1024);
    WorldInfo world;
    std::unique_ptr<BuilderEditor> builder = std::make_unique<BuilderEditor>();
    buildertest::BuilderSets sets; // the builder's game-wide set list
    // The character list of two: the hero (shown by another name) and its pal.
    CharListEntry characters[2];
    // Member initialisers run before SetUp, so these hold the values from before the globals are
    // replaced, and TearDown can put them back.
    CharListEntry* keptList = gCharList;
    int32_t keptListCount = gCharListCount;

    void SetUp() override
    {
        // Start and cursor together mean an empty arena; the end is one past the last byte. Two
        // tests compare bufferEnd with this value after loading.
        world.bufferStart = world.bufferCursor = arena.data();
        world.bufferEnd = arena.data() + arena.size();
        std::strcpy(characters[0].name, "Hero");
        characters[0].displayName = "Hero Shown";
        std::strcpy(characters[1].name, "Pal");
        gCharList = characters;
        gCharListCount = 2;
    }
    void TearDown() override
    {
        gCharList = keptList;
        gCharListCount = keptListCount;
    }
    // The set keeps its path without the .txt ending that the file gets. The order of the calls is
    // the order of reading, and that decides which file creates the chain and which ones only
    // update it.
    void AddSet(const std::string& name, const std::string& text)
    {
        const std::string path = "levels\\Sets\\" + name;
        files.Write(path + ".txt", text);
        sets.push_back({name, path});
    }
    void BaseMap(const std::string& name, const std::string& text)
    {
        files.Write("levels\\Builder\\BuilderBaseMap\\" + name + ".txt", text);
    }
    // Follows the next pointers from the world's head, so the result is in chain order and is
    // empty when nothing was loaded.
    std::vector<BuilderPiece*> Chain()
    {
        std::vector<BuilderPiece*> out;
        for (BuilderPiece* p = world.builderPieces; p; p = p->next)
            out.push_back(p);
        return out;
    }
    // Drops the sets of earlier calls, so the chain comes from this one line alone. Returns its
    // first piece, or null when the line made none; use the newly returned pointer after each
    // call, as the chain has been built again.
    BuilderPiece* Load(const std::string& line)
    {
        sets.clear();
        AddSet("One", line + "\n");
        ConfigurePieces(builder.get(), &world, nullptr);
        return world.builderPieces;
    }
};

TEST_F(PiecesFixture, FlagKeywordsAndTheirCombinations)
{
    struct Case {
        const char* words;
        uint32_t flags;
    };
    // Keywords match without regard to case, and one word may set several bits: start_player2
    // brings the bit of player2 (0x10) along. Order counts too: race_finish before wireto adds
    // 0x2, while the reverse order gives only 0x8001.
    const Case cases[] = {
        {"start_player2", 0x4 | 0x10},
        {"player2", 0x10},
        {"wireto race_finish", 0x8000 | 0x1},
        {"race_finish wireto", 0x8000 | 0x1 | 0x2},
        {"END_DOOR_PLAYER1", 0x100 | 0x8},
        {"slow_cat Camera", 0x800000 | 0x200000},
    };
    for (const Case& c : cases) {
        BuilderPiece* p = Load(std::string("giz Thing ") + c.words);
        ASSERT_NE(p, nullptr) << c.words;
        EXPECT_EQ(p->flags, c.flags) << c.words;
    }
    // No keyword here: the toggle flag comes from the piece's name.
    EXPECT_EQ(Load("giz MyBuilderToggleA")->flags, kPieceToggle);
}

TEST_F(PiecesFixture, RangedValuesKeepTheirEarlierValueWhenOutOfRange)
{
    struct Case {
        const char* words;
        uint16_t unlock;
        int8_t items, category;
    };
    // A fresh piece has unlock 0, items -1 and category -1, which is what a refused value leaves
    // behind. The cases pin the edges: unlock takes 511 but not 512, and category takes 100 but
    // not 101. A second, refused value does not undo the first, so "items 5 items -1" stays 5.
    // Hexadecimal is read as well: 0x10 is 16.
    const Case cases[] = {
        {"unlock 0", 0, -1, -1},   {"unlock 512", 0, -1, -1}, {"unlock 511", 511, -1, -1},
        {"items 5 items -1", 0, 5, -1}, {"cat 100 cat 101", 0, -1, 100}, {"unlock 0x10", 16, -1, -1},
    };
    for (const Case& c : cases) {
        BuilderPiece* p = Load(std::string("giz T ") + c.words);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->unlock, c.unlock) << c.words;
        EXPECT_EQ(p->items, c.items) << c.words;
        EXPECT_EQ(p->category, c.category) << c.words;
    }
}

TEST_F(PiecesFixture, OffsetsAreInStudsAndPlates)
{
    // Sideways values count ten units to a stud and upward ones four units to a plate, each times
    // the scale. So carry 2 3 1 becomes 20, 12 and 10, and global_y 5 becomes 20. The yshift value
    // is stored as the plain number.
    BuilderPiece* p = Load("giz T carry 2 3 1 global_y 5 yshift -3 cost 40 rotatez menu enemy NavMesh BlockJump");
    ASSERT_NE(p, nullptr);
    const float s = gBuilderStudScale;
    EXPECT_FLOAT_EQ(p->carry[0], 20 * s);
    EXPECT_FLOAT_EQ(p->carry[1], 12 * s);
    EXPECT_FLOAT_EQ(p->carry[2], 10 * s);
    EXPECT_FLOAT_EQ(p->global[1], 20 * s);
    EXPECT_EQ(p->yShift, -3);
    EXPECT_EQ(p->cost, 40);
    EXPECT_EQ(p->rotation, 2);
    EXPECT_EQ(p->menu, 13);
    EXPECT_EQ(p->navMesh, 2);
    // A keyword without its value changes nothing; an unknown menu word is 0.
    p = Load("giz T yshift 4 menu nothing NavMesh Other cost");
    EXPECT_EQ(p->yShift, 4);
    EXPECT_EQ(p->menu, 0);
    // An unknown NavMesh word gives 0 too, and the closing "cost" has no value, so the cost stays
    // at the 0 of a fresh piece.
    EXPECT_EQ(p->navMesh, 0);
    EXPECT_EQ(p->cost, 0);
}

TEST_F(PiecesFixture, NamesAreCutAndCharactersShowTheirName)
{
    // Names longer than their field are cut and still terminated: 40 letters become 31, and 20
    // become 15. HERO finds entry 0 despite its case, while a character that is not in the list
    // gives -1.
    BuilderPiece* p = Load("giz " + std::string(40, 'n') + " aiscript " + std::string(20, 'a') + " char HERO couple nobody");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(std::strlen(p->name), 31u);
    EXPECT_EQ(std::strlen(p->aiScript), 15u);
    EXPECT_EQ(p->character, 0);
    EXPECT_EQ(p->coupleCharacter, -1);
    EXPECT_STREQ(p->nameText, "Hero Shown");
    EXPECT_NE(p->hintText, nullptr); // always a hint
    // Without "char" and "name" there is no name text.
    EXPECT_EQ(Load("giz Plain")->nameText, nullptr);
}

TEST_F(PiecesFixture, CreatingFileMakesTheChainAndLaterFilesOnlyUpdate)
{
    // The chain is made by the first file that yields a piece. "Skipped" holds no piece line, so
    // it does not count as that file, and the base plates set is passed over by its name. "First"
    // therefore creates four pieces, and "Second" can only change them, so its Unknown is dropped.
    AddSet("Skipped", "nothing here\nother words\n");
    AddSet("MYBASEPLATESSET", "giz Never\n");
    AddSet("First", "giz Arch cost 1\ngizmo Arch cost 2\nGIZ zorezir socket_input\ngiz Late socket_input\n");
    AddSet("Second", "giz arch cost 9\ngiz Unknown cost 5\ngiz Late race_start\n");
    ConfigurePieces(builder.get(), &world, nullptr);
    const std::vector<BuilderPiece*> chain = Chain();
    ASSERT_EQ(chain.size(), 4u);
    EXPECT_EQ(world.builderPieceCount, 4);
    EXPECT_STREQ(chain[0]->name, "Arch");
    // The update finds "arch" without regard to case and reaches only the first piece of that
    // name, so the second Arch keeps its cost of 2.
    EXPECT_EQ(chain[0]->cost, 9);
    EXPECT_EQ(chain[1]->cost, 2);
    // Two pieces ask for socket_input and the earlier one holds the slot. That same piece fills
    // its other slot by name alone, and a keyword met only in the updating file still registers
    // Late.
    EXPECT_EQ(world.builderSpecialPieces[kSpecialSocketInput], chain[2]);
    EXPECT_EQ(world.builderSpecialPieces[kSpecialZorezir], chain[2]);
    EXPECT_EQ(world.builderSpecialPieces[kSpecialRaceStart], chain[3]);
    EXPECT_EQ(builder->piecePosition, 3);
    // The chain sits in the arena in file order; the files' bytes were given back.
    EXPECT_LT(static_cast<void*>(chain[0]), static_cast<void*>(chain[1]));
    EXPECT_EQ(world.bufferEnd, arena.data() + arena.size());
    // Loading again rebuilds from scratch.
    ConfigurePieces(builder.get(), &world, nullptr);
    EXPECT_EQ(Chain().size(), 4u);
}

TEST_F(PiecesFixture, MissingFilesAndFilesTooLargeForTheArenaContributeNothing)
{
    // This set has no file behind it. The next one has a valid first line but exceeds the arena as
    // a whole, so none of it is read. Neither stops the loader: "Small" is still reached and
    // creates the chain.
    sets.push_back({"Gone", "levels\\Sets\\Gone"});
    AddSet("Big", "giz Big\n" + std::string(70 * 1024, ' '));
    AddSet("Small", "giz Small\n");
    ConfigurePieces(builder.get(), &world, nullptr);
    ASSERT_EQ(Chain().size(), 1u);
    EXPECT_STREQ(world.builderPieces->name, "Small");
    EXPECT_EQ(world.bufferEnd, arena.data() + arena.size());
}

TEST_F(PiecesFixture, BaseMapDefaultsWithoutAFile)
{
    // A map name without a file leaves a 2-cell width and the builder's own default grids, shared
    // by pointer and not copied.
    BuilderPiece* p = Load("giz T map Missing");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->mapSizeX, 2);
    EXPECT_EQ(p->mapOffsetZ, 1);
    EXPECT_EQ(p->studSnap, 1);
    EXPECT_EQ(p->baseMap, builder->defaultBaseMap);
    EXPECT_EQ(p->heightMap, builder->defaultHeightMap);
    EXPECT_FLOAT_EQ(p->renderScale, 1.0f);
}

TEST_F(PiecesFixture, BaseMapSizesOffsetsAndSwitches)
{
    struct Case {
        const char* text;
        int8_t sizeX;
        uint8_t tyOffset, flatten, ignoreTiles;
    };
    // A width of 0 is raised to 1, but 300 wraps to a byte: 300 - 256 = 44. The offset is limited
    // instead, so 300 gives 255, and a later 0 does not replace the 7. Both embed and flatten
    // switch flatten on, and then ignoretiles stays off even though it was named first.
    const Case cases[] = {
        {"mapx 0", 1, 0, 0, 0},
        {"mapx 300", 44, 0, 0, 0},
        {"ty_offset 300", 2, 255, 0, 0},
        {"tyoffset 7\ntyoffset 0", 2, 7, 0, 0},
        {"ignoretiles embed 1", 2, 0, 1, 0},
        {"ignoretiles", 2, 0, 0, 1},
        {"ignoretiles flatten", 2, 0, 1, 0},
        {"mapx", 2, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // Each round overwrites the same map file, so the sizes and switches of one case cannot
        // reach the next.
        BaseMap("M", c.text);
        BuilderPiece* p = Load("giz T map M");
        ASSERT_NE(p, nullptr) << c.text;
        EXPECT_EQ(p->mapSizeX, c.sizeX) << c.text;
        EXPECT_EQ(p->tyOffset, c.tyOffset) << c.text;
        EXPECT_EQ(p->flatten, c.flatten) << c.text;
        EXPECT_EQ(p->ignoreTiles, c.ignoreTiles) << c.text;
    }
}

TEST_F(PiecesFixture, MapBlocksFillRowsFromTheFarEdge)
{
    // The first row of numbers belongs to the highest z: 1 2 fill z = 1, then 3 4 fill z = 0. The
    // 2 x 2 grid is then full, and 5 6 are left over.
    BaseMap("H", "mapx 2 mapz 2\nheightmap\n1 2\n3 4 5 6\n");
    BuilderPiece* p = Load("giz T map H");
    ASSERT_NE(p, nullptr);
    // Cells of one x lie next to each other, so a step in x skips mapSizeZ bytes: cell (1, 0) is
    // index 2 here.
    auto cell = [&](int x, int z) { return p->heightMap[z + p->mapSizeZ * x]; };
    EXPECT_EQ(cell(0, 1), 1);
    EXPECT_EQ(cell(1, 1), 2);
    EXPECT_EQ(cell(0, 0), 3);
    EXPECT_EQ(cell(1, 0), 4);
    EXPECT_EQ(p->baseMap, builder->defaultBaseMap); // no "basemap": the shared default stays
    // A map with its own block gets a grid inside the arena, aligned to four bytes.
    EXPECT_GE(p->heightMap, arena.data());
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p->heightMap) % 4, 0u);

    // Missing values keep the fill: 0 for the base map, 3 for the height map.
    BaseMap("F", "mapx 3 mapz 1 basemap x heightmap 9");
    // The word "heightmap" ends the base block after its single x, which is stored as 255. The
    // other two base cells keep 0, and the height row becomes 9, 3, 3.
    p = Load("giz T map F");
    EXPECT_EQ(p->baseMap[0], 255);
    EXPECT_EQ(p->baseMap[1], 0);
    EXPECT_EQ(p->baseMap[2], 0);
    EXPECT_EQ(p->heightMap[0], 9);
    EXPECT_EQ(p->heightMap[2], 3);
    EXPECT_NE(p->baseMap, p->heightMap);
}

TEST_F(PiecesFixture, AMapBlockThatDoesNotFitTheArenaIsNotRead)
{
    // The grid needs one byte a cell, 127 * 127 = 16129, while the arena is cut to one piece and 8
    // KB. The block is skipped, but the sizes read before it stay.
    BaseMap("Huge", "mapx 127 mapz 127 basemap 1 1 1");
    world.bufferEnd = world.bufferCursor + sizeof(BuilderPiece) + 8 * 1024;
    // The pieces file and the base map both sit at the top while read; the
    // 16 KB grid no longer fits below them.
    BuilderPiece* p = Load("giz T map Huge");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->baseMap, builder->defaultBaseMap);
    EXPECT_EQ(p->mapSizeX, 127);
}

TEST(BuilderBaseMap, CellWords)
{
    // A T adds 128 to a number held between 0 and 120, so T5 is 133, t-2 is 128 and t500 is 248.
    // Without it 200 stops at 120, and -1 also means 120, whereas -5 gives 0. Any word starting
    // with x here is the empty cell, 255, and a word that is no number reads as 0.
    const std::pair<const char*, uint8_t> cases[] = {
        {"T5", 133}, {"t-2", 128}, {"t500", 248}, {"-1", 120}, {"200", 120}, {"x", 255},
        {"X9", 255}, {"-5", 0},    {"abc", 0},    {"7", 7},
    };
    for (const auto& [word, value] : cases)
        EXPECT_EQ(Builder_MapCellValue(word), value) << word;
}

// The game's own set lists: the level's sets first, then the builder's
// game-wide list; a character piece shows its list entry's display name.
TEST_F(PiecesFixture, TheLevelsSetsComeBeforeTheBuildersAndCharactersShowTheirNames)
{
    // Keeps a set and the node that links it together, so both live as long as the lists below
    // that point to them.
    struct OwnedSet {
        LevelSet set;
        LevelSetNode node{};
    };
    auto makeSet = [&](OwnedSet& s, const char* name, const std::string& text) {
        std::snprintf(s.set.name, sizeof s.set.name, "%s", name);
        std::snprintf(s.set.basePath, sizeof s.set.basePath, "levels\\Sets\\%s", name);
        files.Write(std::string(s.set.basePath) + ".txt", text);
        s.node.set = &s.set;
    };
    OwnedSet level, plates, global;
    makeSet(level, "LevelSet", "giz Crate cost 5\ngiz Hero char HERO\n");
    makeSet(plates, "MyBasePlates", "giz Plate cost 9\n");
    makeSet(global, "Shared", "giz Crate cost 7\ngiz Extra cost 1\n");
    level.node.next = &plates.node;
    // First node, last node and count have to agree with the links made by hand above.
    LevelSetList levelList{&level.node, &plates.node, 2, nullptr};
    LevelSetList builderList{&global.node, &global.node, 1, nullptr};
    // Hides the fixture's array of the same name. The hero is second here, so the piece must find
    // index 1 and not 0.
    CharListEntry characters[2];
    std::strcpy(characters[0].name, "pal");
    std::strcpy(characters[1].name, "hero");
    characters[1].displayName = "The Hero";
    CharListEntry* const keptList = gCharList;
    const int32_t keptCount = gCharListCount;
    // TearDown puts back the character list but not this pointer, so the test keeps it itself.
    LevelSetList* const keptSets = gBuilderSetList;
    gCharList = characters;
    gCharListCount = 2;
    world.setList = &levelList;

    gBuilderSetList = nullptr; // no game-wide list: no pieces at all
    ConfigurePieces(builder.get(), &world, nullptr);
    EXPECT_EQ(world.builderPieces, nullptr);

    gBuilderSetList = &builderList;
    ConfigurePieces(builder.get(), &world, nullptr);
    const std::vector<BuilderPiece*> chain = Chain();
    // The level's file comes first and creates Crate and Hero. The shared file then raises Crate
    // from 5 to 7, and its Extra is dropped because no piece of that name exists.
    ASSERT_EQ(chain.size(), 2u); // the builder's list only updates; base plates are never read
    EXPECT_STREQ(chain[0]->name, "Crate");
    EXPECT_EQ(chain[0]->cost, 7);
    EXPECT_EQ(chain[1]->character, 1);
    EXPECT_STREQ(chain[1]->nameText, "The Hero");

    // The lists and the characters are locals of this test, so the globals and the world must let
    // go of them before it returns.
    gCharList = keptList;
    gCharListCount = keptCount;
    gBuilderSetList = keptSets;
    world.setList = nullptr;
}

} // namespace
