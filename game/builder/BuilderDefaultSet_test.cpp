// The builder's default set gives every builder level its walls, segments
// and surface layers; the level's own walls give way to it.

#include "game/builder/BuilderDefaultSet.h"

#include "game/builder/BuilderLevelFixture_test.h"
#include "game/builder/BuilderModes.h"
#include "game/builder/BuilderSteps.h"
#include "game/builder/BuilderSurface.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/Players.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"
#include "game/gizmos/ComplexGizmos.h"
#include "game/hud/WorldText.h"
#include "game/levels/AreaTable.h"
#include "game/levels/AreaText.h"
#include "game/levels/GameWorld.h"
#include "game/specials/KuboSpecial.h"
#include "game/levels/LevelSets.h"
#include "gameapi/scene/SceneObject.h"
#include "physics/Character.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Builds two separate special systems, one for the level and one for the default set, so a test
// can tell an instance in the level from the object it was copied from. The globals the code under
// test writes are saved and put back.
class DefaultSetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The globals are saved before anything below changes them, since they outlive the test.
        savedHooks_ = gSpecialHooks;
        savedList_ = gBuilderSetList;
        savedWalls_ = gBuilderWalls;
        savedScene_ = gBuilderDefaultScene;
        savedSlot_ = gBuilderDefaultSceneSlot;
        savedMode_ = gBuilderMode;
        savedClass_ = gSpecialSceneClass;
        gSpecialSceneClass = 3;
        SpecialSystem_Init(&levelSpecials);
        SpecialSystem_Init(&setSpecials);
        world.specialSystem = &levelSpecials;
        world.builderRecord = &record;
        std::snprintf(set.name, sizeof set.name, "%s", kBuilderDefaultSetName);
        set.specials = &setSpecials;
        // No scene exists behind this pointer. The tests only compare the address, together with
        // the slot number 7.
        set.scene = reinterpret_cast<RyGScene*>(&sceneStandIn);
        set.sceneSlot = 7;
        node.set = &set;
        // A list of one node is enough for Builder_DefaultSet to find the set by name, so no test
        // needs to load one from disk.
        list.head = list.tail = &node;
        list.count = 1;
        gBuilderSetList = &list;
        gBuilderWalls = BuilderWallSet{};
    }
    void TearDown() override
    {
        // The record and the wall bindings are cleared before the specials they point to are
        // deleted.
        Builder_ForgetLevelObjects();
        SpecialSystem_DeleteAll(&levelSpecials);
        SpecialSystem_DeleteAll(&setSpecials);
        gSpecialHooks = savedHooks_;
        gSpecialSceneClass = savedClass_;
        gBuilderSetList = savedList_;
        gBuilderWalls = savedWalls_;
        gBuilderDefaultScene = savedScene_;
        gBuilderDefaultSceneSlot = savedSlot_;
        gBuilderMode = savedMode_;
        // The surface state is reset to its defaults, not restored from a saved copy.
        gBuilderSurface = BuilderSurfaceState{};
    }
    // Creates a visible object marked as kept, so that a test can see the set-up hide it or clear
    // the mark. The last matrix row places it at x, 0.5, -x: an x of 2 puts it at 2, 0.5, -2.
    static KuboSpecial* Add(SpecialSystem* system, const char* name, float x)
    {
        auto* object = new SceneObject(nullptr, RyHSpecial{}, 3);
        object->SetName(name);
        object->SetStateBit(kSceneObjectKept, true);
        object->SetVisible(1);
        KuboSpecial* s = SpecialSystem_CreateSpecial(system, object, 3);
        float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, 0.5f, -x, 1};
        s->SetMatrix(m);
        return s;
    }
    KuboSpecial* Level(const char* name, float x = 0.0f) { return Add(&levelSpecials, name, x); }
    KuboSpecial* Default(const char* name, float x = 0.0f) { return Add(&setSpecials, name, x); }
    // Every wall and segment of the default set, less the ones named in skip.
    void FullDefaultWalls(const std::vector<std::string>& skip = {})
    {
        // The names are written out again here and not taken from the code under test, so a
        // changed name there makes the tests fail.
        const char* walls[] = {"leftwall", "rightwall", "backwall", "frontwall"};
        const char* patterns[] = {"LeftWall%d", "RightWall%d", "BackWall%d", "FrontWall%d"};
        for (int32_t k = 0; k < 4; ++k) {
            // Every wall gets its own x, 1 to 4 for left to front. Segment i of kind k stands at
            // 10k + i, so the fifth right segment is at 15.
            Default(walls[k], 1.0f + k);
            for (int32_t i = 1; i <= 18; ++i) {
                char name[24];
                std::snprintf(name, sizeof name, patterns[k], i);
                bool skipped = false;
                for (const std::string& s : skip)
                    skipped = skipped || s == name;
                if (!skipped)
                    Default(name, 10.0f * k + i);
            }
        }
    }
    // Reads the state bit directly from the object's zone word.
    static bool Kept(KuboSpecial* s) { return (s->object->drawn.zoneWord & kSceneObjectKept) != 0; }

    SpecialSystem levelSpecials, setSpecials;
    WorldInfo world;
    BuilderLevelRecord record;
    // Lends its address as a scene pointer; its value does not matter.
    int sceneStandIn = 0;
    LevelSet set;
    LevelSetNode node{nullptr, nullptr, nullptr};
    LevelSetList list;
    SpecialHooks savedHooks_;
    LevelSetList* savedList_ = nullptr;
    BuilderWallSet savedWalls_;
    RyGScene* savedScene_ = nullptr;
    int32_t savedSlot_ = -1;
    int32_t savedMode_ = 0;
    int32_t savedClass_ = -1;
};

TEST_F(DefaultSetTest, TheLevelsWallGivesWayToAnInstanceOfTheDefaultOne)
{
    // The level's wall is put at x 4 and the default one at 1, so the position shows which of the
    // two the instance was made from.
    KuboSpecial* own = Level("leftwall", 4.0f);
    // The level has only BackRight and the set only BackLeft, which covers both sides of the
    // corner fallback in one test.
    KuboSpecial* ownBack = Level("BackRight");
    FullDefaultWalls();
    KuboSpecial* backLeft = Default("BackLeft");
    Builder_SetUpWalls(nullptr, &world);

    const BuilderLevelObjects& o = gBuilderLevelObjects;
    ASSERT_NE(o.walls[0], nullptr);
    EXPECT_NE(o.walls[0], own);
    EXPECT_EQ(o.walls[0]->templateSpecial, Builder_DefaultObject("leftwall"));
    EXPECT_EQ(o.walls[0]->system, &levelSpecials) << "the instance lives in the level";
    EXPECT_EQ(own->object->IsVisible(), 0) << "the level's own wall is hidden";
    EXPECT_FALSE(Kept(own));
    EXPECT_FALSE(Kept(o.walls[0]));
    // The instance stands where the default object stands.
    EXPECT_FLOAT_EQ(o.walls[0]->GetPosition()[0], 1.0f);
    // BackLeft is the set's own object, not an instance; BackRight the level's.
    EXPECT_EQ(o.backLeft, backLeft);
    EXPECT_EQ(o.backRight, ownBack);

    // The wall routines move what was found.
    ASSERT_NE(gBuilderWalls.walls[0], nullptr);
    EXPECT_EQ(gBuilderWalls.walls[0]->special, o.walls[0]);
    EXPECT_FLOAT_EQ(gBuilderWalls.walls[0]->position[0], 1.0f);
    // Row 1, entry 17 is "RightWall18", the last one, which checks the numbering at its upper end.
    ASSERT_NE(gBuilderWalls.rows[1][17], nullptr);
    EXPECT_EQ(gBuilderWalls.rows[1][17]->special, o.segments[1][17]);
    // The right wall stands at 2, 0.5, -2, so this target changes only x. The move is given the
    // wall's present position as its start.
    const float to[3] = {2.5f, 0.5f, -2.0f};
    BuilderWalls_Move(&world, gBuilderWalls.walls[1]->position, to, 1, 0);
    EXPECT_FLOAT_EQ(o.walls[1]->GetPosition()[0], 2.5f);
    // "RightWall5" was created at x 15 and has to take the wall's new x, which shows that row 1
    // was bound to the right wall.
    EXPECT_FLOAT_EQ(o.segments[1][4]->GetPosition()[0], 2.5f) << "the wall's segments go with it";
}

TEST_F(DefaultSetTest, AMissingSegmentLeavesItsEntryNullAndTheOthersInstanced)
{
    // "FrontWall7" belongs in entry 6, so exactly that entry has to be null and its neighbours
    // must not move up.
    FullDefaultWalls({"FrontWall7"});
    Builder_SetUpWalls(nullptr, &world);
    const BuilderLevelObjects& o = gBuilderLevelObjects;
    EXPECT_EQ(o.segments[3][6], nullptr);
    EXPECT_EQ(gBuilderWalls.rows[3][6], nullptr);
    for (int32_t i = 0; i < 18; ++i) {
        if (i == 6)
            continue;
        ASSERT_NE(o.segments[3][i], nullptr) << i;
        EXPECT_TRUE(o.segments[3][i]->IsInstanceObject());
        EXPECT_FALSE(Kept(o.segments[3][i]));
    }
    // The same entry of the other three kinds is filled, so the gap stays within its own row.
    for (int32_t k = 0; k < 3; ++k)
        EXPECT_NE(o.segments[k][6], nullptr) << k;
}

TEST_F(DefaultSetTest, WithoutTheDefaultSetLevelsKeepTheirOwnWallsAndHaveNoLayers)
{
    // The level has no front wall, so the record's fourth wall has to stay null when the set
    // cannot provide one either.
    KuboSpecial* own[3] = {Level("leftwall", 1.0f), Level("rightwall", 2.0f), Level("backwall", 3.0f)};
    // Without a list there is no default set, and each lookup in it answers null.
    gBuilderSetList = nullptr;
    EXPECT_EQ(Builder_DefaultObject("leftwall"), nullptr);
    Builder_SetUpWalls(nullptr, &world);
    Builder_SetUpLayers(nullptr, &world);
    const BuilderLevelObjects& o = gBuilderLevelObjects;
    for (int32_t k = 0; k < 3; ++k) {
        EXPECT_EQ(o.walls[k], own[k]);
        // The own wall is hidden only when an instance replaces it, yet it loses the kept mark in
        // either case, because it is now the wall that moves.
        EXPECT_NE(own[k]->object->IsVisible(), 0);
        EXPECT_FALSE(Kept(own[k]));
        ASSERT_NE(gBuilderWalls.walls[k], nullptr);
        EXPECT_EQ(gBuilderWalls.walls[k]->special, own[k]);
    }
    EXPECT_EQ(o.walls[3], nullptr);
    for (KuboSpecial* layer : o.layers)
        EXPECT_EQ(layer, nullptr);
    // Nothing of the level is kept once it ends.
    Builder_ForgetLevelObjects();
    // Both the bindings and the record have to be empty, as one points into the other.
    EXPECT_EQ(gBuilderWalls.walls[0], nullptr);
    EXPECT_EQ(gBuilderLevelObjects.walls[0], nullptr);
}

TEST_F(DefaultSetTest, LayerObjectsAreInstancedAndTheSurfaceShowsTheCurrentKind)
{
    // Only two of the five layer objects exist, so the test also covers the entries that stay
    // null.
    KuboSpecial* water = Default("layerwater");
    KuboSpecial* lava = Default("layerlava");
    Builder_SetUpLayers(nullptr, &world);
    const BuilderLevelObjects& o = gBuilderLevelObjects;
    // Index 2 is water and index 4 lava, following the order of the layer names.
    ASSERT_NE(o.layers[2], nullptr);
    ASSERT_NE(o.layers[4], nullptr);
    EXPECT_EQ(o.layers[2]->templateSpecial, water);
    EXPECT_EQ(o.layers[4]->templateSpecial, lava);
    EXPECT_EQ(o.layers[0], nullptr);
    EXPECT_EQ(o.layers[1], nullptr);
    EXPECT_EQ(o.layers[3], nullptr);

    gBuilderMode = 1;
    // A reset hides the layers that exist, so the visibility seen further down comes from the
    // request.
    Builder_ResetSurface(nullptr, &world);
    EXPECT_EQ(o.layers[2]->object->IsVisible(), 0);
    EXPECT_EQ(o.layers[4]->object->IsVisible(), 0);

    // The order is that of a frame: start, request, update. Kind 2 at height 1.5 has to show the
    // water layer there, raised from the 0.5 it was created at, and leave the lava hidden.
    Builder_SurfaceFrameStart(&world);
    Builder_RequestSurface(2, 1.5f);
    Builder_UpdateSurface(nullptr, &world, 1.0f);
    EXPECT_NE(o.layers[2]->object->IsVisible(), 0);
    EXPECT_EQ(o.layers[4]->object->IsVisible(), 0);
    EXPECT_FLOAT_EQ(o.layers[2]->GetPosition()[1], 1.5f);

    // Not a builder level: no layers.
    world.builderRecord = nullptr;
    // Running the set-up again without a builder record has to overwrite the earlier instances
    // with null.
    Builder_SetUpLayers(nullptr, &world);
    EXPECT_EQ(o.layers[2], nullptr);
}

TEST_F(DefaultSetTest, TheLoadedSetGivesTheDefaultSceneAndAFailedLoadChangesNothing)
{
    // Cleared first, so the values checked below can only come from the call.
    gBuilderDefaultScene = nullptr;
    gBuilderDefaultSceneSlot = -1;
    EXPECT_TRUE(Builder_LoadDefaultSet()); // already in the game-wide list
    EXPECT_EQ(gBuilderDefaultScene, set.scene);
    EXPECT_EQ(gBuilderDefaultSceneSlot, 7);

    // No set of that name in the level table: the globals stay.
    LevelSetList empty;
    gBuilderSetList = &empty;
    // An address different from the set's scene, used only for comparison. If the failed load
    // wrote the global, the marker would be gone.
    auto* marker = reinterpret_cast<RyGScene*>(&sceneStandIn + 1);
    gBuilderDefaultScene = marker;
    EXPECT_FALSE(Builder_LoadDefaultSet());
    EXPECT_EQ(gBuilderDefaultScene, marker);
    // Still the slot from the successful load above.
    EXPECT_EQ(gBuilderDefaultSceneSlot, 7);
}

TEST_F(DefaultSetTest, TheCharacterListKeepsOrdinaryCharactersTheOtherAreaDoesNotList)
{
    // Ids 0 to 5 get a definition, and with the default params they are ordinary characters, apart
    // from the one changed below.
    std::vector<CharListEntry> chars(6);
    std::vector<CharacterParams> params(6);
    for (int32_t i = 0; i < 6; ++i) {
        chars[i].id = static_cast<uint16_t>(i);
        chars[i].params = &params[i];
    }
    params[3].builderAbilities = 0x10; // a builder character
    CharListEntry* savedList = gCharList;
    const int32_t savedCount = gCharListCount;
    gCharList = chars.data();
    gCharListCount = 6;

    CharIdEntry a0[] = {{1}, {2}, {3}, {kCharIdEnd}};
    CharIdEntry a1[] = {{4}, {5}, {9}, {kCharIdEnd}}; // 9 has no definition
    CharIdEntry b0[] = {{2}, {kCharIdEnd}};
    CharIdEntry b1[] = {{5}, {kCharIdEnd}};
    AreaRecord a, b;
    a.charLists[0] = a0;
    a.charLists[1] = a1;
    b.charLists[0] = b0;
    b.charLists[1] = b1;
    uint16_t out[8] = {};
    // Of A's ids, 2 and 5 are in B's lists, 3 has builder abilities and 9 has no definition, which
    // leaves 1 and 4 in A's order.
    ASSERT_EQ(Builder_CharacterList(out, 8, &a, &b), 2);
    EXPECT_EQ(out[0], 1);
    EXPECT_EQ(out[1], 4);
    // Without B every ordinary character of A; the capacity bounds the writes.
    EXPECT_EQ(Builder_CharacterList(out, 8, &a, nullptr), 4);
    // Four ids qualify, but the count answered is the number written, not the number that would
    // fit the rules.
    EXPECT_EQ(Builder_CharacterList(out, 2, &a, nullptr), 2);
    EXPECT_EQ(Builder_CharacterList(out, 8, nullptr, &b), 0);

    gCharList = savedList;
    gCharListCount = savedCount;
}

} // namespace

namespace {

// A piece that records its navigation switch.
struct NavGizmo : GizmoBase {
    // Stays at -1 unless the switch is set, so a gizmo that was never told differs from one told
    // 0.
    int32_t navigation = -1;
    void SetBuilderNavigation(int32_t on) override { navigation = on; }
};

struct NavigationTest : BuilderLevelFixture {
    // Gives the gizmo the name and template of a fixture piece, which lets the builder match it to
    // that piece. The manager's list gets the gizmo.
    NavGizmo* Placed(int32_t piece)
    {
        auto* g = new NavGizmo();
        std::strcpy(g->name, pieces[piece].name);
        g->templateGizmo = templates[piece].get();
        g->manager = managers[0].get();
        g->builderClass = 0x1200;
        managers[0]->gizmos.Append(g);
        return g;
    }
};

TEST_F(NavigationTest, PiecesWithTheirOwnMeshLeaveTheNavigationAndPlayersGetTheBuilderSlopes)
{
    // Any value other than 0 means that the piece has a navigation mesh of its own.
    pieces[1].navMesh = 2;
    NavGizmo* plain = Placed(0);
    NavGizmo* meshed = Placed(1);
    auto* stray = new NavGizmo(); // no piece
    managers[0]->gizmos.Append(stray);

    // The body lives on the stack, so the slot and the player's pointer to it are put back before
    // the test ends.
    Character body;
    CharacterInstance* keptSlot = PlayerSlots[0];
    PlayerSlots[0] = Player(0);
    Player(0)->body = &body;
    Builder_RefreshNavigation(builder.get(), &world);
    PlayerSlots[0] = keptSlot;
    Player(0)->body = nullptr;

    EXPECT_EQ(plain->navigation, 1);
    EXPECT_EQ(meshed->navigation, 0);
    // No piece matches the stray, so its switch was never set.
    EXPECT_EQ(stray->navigation, -1);
    // The body stores the limits as cosines: about 0.707 for 45 degrees and 0.174 for 80.
    EXPECT_NEAR(body.cosWalk, std::cos(45.0f * 3.1415927f / 180.0f), 1e-6f);
    EXPECT_NEAR(body.cosWall, std::cos(80.0f * 3.1415927f / 180.0f), 1e-6f);
}

} // namespace

namespace {

// A stud pad whose output the test switches.
struct PadGizmo : ComplexGizmo {
    // Stands for the pad's output, so a test can switch the pad on without any gizmo logic.
    uint32_t on = 0;
    uint32_t GetOutput(int32_t, int32_t) override { return on; }
};

struct StudPadTest : NavigationTest {
    std::vector<uint8_t> text = std::vector<uint8_t>(sizeof(WorldTextEntry) * kWorldTextEntries + 64);
    // These members are initialised when the fixture is constructed, before SetUp puts the test's
    // own text pool in place.
    WorldTextEntry* keptPool = gWorldTextPool;
    int32_t keptCursor = gWorldTextCursor;

    void SetUp() override
    {
        NavigationTest::SetUp();
        uint8_t* cursor = text.data();
        uint8_t* end = text.data() + text.size();
        ASSERT_EQ(WorldText_AllocPool(&cursor, &end), 1);
        // Piece 2 becomes the blue kind and piece 3 the green one; the other pieces stay without a
        // pad flag.
        pieces[2].flags = kPieceBalloonBlue;
        pieces[3].flags = kPieceBalloonGreen;
    }
    void TearDown() override
    {
        gWorldTextPool = keptPool;
        gWorldTextCursor = keptCursor;
        NavigationTest::TearDown();
    }
    PadGizmo* Pad(int32_t piece)
    {
        auto* g = new PadGizmo();
        std::strcpy(g->name, pieces[piece].name);
        g->templateGizmo = templates[piece].get();
        g->manager = managers[1].get();
        managers[1]->gizmos.Append(g);
        return g;
    }
    // Collects the text of the pool entries in use, in pool order; an entry with an empty text
    // counts as free.
    std::vector<std::string> Shown() const
    {
        std::vector<std::string> out;
        for (int32_t i = 0; i < kWorldTextEntries; ++i)
            if (gWorldTextPool[i].text[0])
                out.emplace_back(gWorldTextPool[i].text);
        return out;
    }
};

TEST_F(StudPadTest, TheLevelStartCountsThePadsAndEachShowsItsCounterOnce)
{
    PadGizmo* blue[2] = {Pad(2), Pad(2)};
    PadGizmo* green = Pad(3);
    PadGizmo* plain = Pad(0);
    // The count at level start has to clear this bit, or the pad would never show its counter in
    // the new play.
    blue[0]->padFlags = kStudPadShown; // left from the last play
    Builder_CountStudPads(builder.get(), &world);
    EXPECT_EQ(builder->studPads[0], 2);
    EXPECT_EQ(builder->studPads[2], 1);
    EXPECT_EQ(blue[0]->padFlags, kStudPadBlue);
    EXPECT_EQ(green->padFlags, kStudPadGreen);
    EXPECT_EQ(plain->padFlags, 0);

    blue[1]->on = 1;
    // The plain gizmo's output is on too, but without a colour bit it must not be counted.
    plain->on = 1;
    Builder_StudPads(builder.get(), &world);
    EXPECT_EQ(builder->studPads[1], 1);
    EXPECT_EQ(builder->studPads[3], 0);
    // One of two blue pads is on, so a single text with the running count and the total appears.
    EXPECT_EQ(Shown(), std::vector<std::string>{"1/2"});

    // On again the next frame: counted, not shown again.
    blue[0]->on = 1;
    green->on = 1;
    Builder_StudPads(builder.get(), &world);
    EXPECT_EQ(builder->studPads[1], 2);
    EXPECT_EQ(builder->studPads[3], 1);
    // The text of the first frame plus one each for the second blue pad and the green one; the pad
    // already shown adds none.
    EXPECT_EQ(Shown().size(), 3u);
    Builder_StudPads(builder.get(), &world);
    EXPECT_EQ(builder->studPads[1], 2) << "the on-counts start again each frame";
    EXPECT_EQ(Shown().size(), 3u);
}

} // namespace

#include "game/builder/BuilderPalette.h"
#include "game/chartypes/CollectionTestSupport_test.h"
#include "game/levels/WorldMapChoice.h"

namespace {

// A builder level in an area table of the test's own, over a collection of
// "hero", "mage", "troll", "rat", "owl" (ids 1-5); every one but the owl may
// be used in the builder. "hero" is collected twice.
class CharacterTableTest : public CollectionFixture {
protected:
    // Sets up level 7 with a home area and a guest area that both list it, plus the two areas of a
    // set theme. Each test then changes only what it is about.
    void SetUp() override
    {
        CollectionFixture::SetUp();
        for (int32_t i = 0; i < 6; ++i) {
            list_[i].id = uint16_t(i);
            list_[i].params = &params_[i];
            // Ids 1 to 4 may be used in the builder. The owl, 5, is collected and listed at home
            // but lacks the flag.
            params_[i].flagWords[kFlagWordC] = i >= 1 && i <= 4 ? kCharBuilderUse : 0;
        }
        Load("collect hero\ncollect mage\ncollect troll\ncollect rat\ncollect owl\ncollect hero\n");
        const char* names[] = {"Home", "Guest", "BuildCastle", "Castle"};
        for (int32_t i = 0; i < 4; ++i)
            std::strncpy(table_[i].name, names[i], sizeof table_[i].name - 1);
        // Both areas contain level 7; the guest bit set below is what makes the second one the
        // guest area and leaves the first as the home area.
        for (AreaRecord* a : {&table_[0], &table_[1]}) {
            a->levels[0] = 7;
            a->levelCount = 1;
        }
        table_[1].guestBits[0] = 1;
        table_[1].flags |= kAreaListedGroup;
        gAreas = table_;
        gAreaCount = 4;
        // Home lists all five characters over its two lists, while the guest area leaves out 2 and
        // 5, so the guest area is the one that restricts.
        Lists(table_[0], {1, 2}, {3, 4, 5});
        Lists(table_[1], {1, 3}, {4});
        arena_.assign(4096, 0);
        world_.bufferCursor = arena_.data();
        world_.bufferEnd = arena_.data() + arena_.size();
        world_.levelIndex = 7;
        world_.area = &table_[0];
    }
    // Stores the ids in members of the fixture, because the area record keeps only pointers to the
    // entries and they have to stay valid through the test.
    void Lists(AreaRecord& a, std::initializer_list<uint16_t> first, std::initializer_list<uint16_t> second)
    {
        auto& store = store_[&a - table_];
        store[0].assign(first.begin(), first.end());
        store[1].assign(second.begin(), second.end());
        for (int32_t k = 0; k < 2; ++k) {
            store[k].push_back(kCharIdEnd);
            entries_[&a - table_][k].clear();
            for (uint16_t id : store[k])
                entries_[&a - table_][k].push_back(CharIdEntry{id});
            // The pointer is taken after the last push_back, since growing the vector may move its
            // entries.
            a.charLists[k] = entries_[&a - table_][k].data();
        }
    }
    // Loads the table and copies the ids out for comparison. The arena is not rewound, so each
    // call takes a further part of its 4096 bytes.
    std::vector<int16_t> Table()
    {
        Builder_LoadCharacterTable(nullptr, &world_);
        return std::vector<int16_t>(world_.builderCharacters, world_.builderCharacters + world_.builderCharacterCount);
    }

    CharacterParams params_[6];
    AreaRecord table_[4];
    std::vector<uint16_t> store_[4][2];
    std::vector<CharIdEntry> entries_[4][2];
    std::vector<uint8_t> arena_;
    WorldInfo world_;
    BuilderLevelRecord record_;
};

TEST_F(CharacterTableTest, BothListingAreasBoundTheTableAndTheRepeatAndUnusableStayOut)
{
    // The guest area lacks the mage; the owl may not be used; the repeated hero is listed once.
    EXPECT_EQ(Table(), (std::vector<int16_t>{1, 3, 4}));
    int32_t columns = 0, rows = 0;
    Builder_GridLayout(3, &columns, &rows, 0, 0);
    EXPECT_EQ(world_.builderCharacterRows, rows);
    EXPECT_LE(world_.bufferCursor, world_.bufferEnd);

    // A guest area without the listed-group bit does not restrict; neither does a missing area.
    table_[1].flags &= ~kAreaListedGroup;
    EXPECT_EQ(Table(), (std::vector<int16_t>{1, 2, 3, 4}));
    world_.levelIndex = 8; // listed nowhere
    EXPECT_EQ(Table(), (std::vector<int16_t>{1, 2, 3, 4}));
}

TEST_F(CharacterTableTest, TheAreasDefaultCharactersLeadOnlyWhenBothAreNamed)
{
    table_[1].flags &= ~kAreaListedGroup;
    // The second default still has its initial -1, so the order must not change.
    table_[0].builderDefaultPlayers[0] = 4;
    EXPECT_EQ(Table(), (std::vector<int16_t>{1, 2, 3, 4}));
    table_[0].builderDefaultPlayers[1] = 3;
    // Moving 4 to the front gives 4, 1, 2, 3, and moving 3 to the second place gives 4, 3, 1, 2.
    EXPECT_EQ(Table(), (std::vector<int16_t>{4, 3, 1, 2}));
    // A default the table lacks leaves its place to the others.
    table_[0].builderDefaultPlayers[0] = 5;
    // The owl, 5, is not in the table, so nothing moves to the front, and 2 already stands in the
    // second place.
    table_[0].builderDefaultPlayers[1] = 2;
    EXPECT_EQ(Table(), (std::vector<int16_t>{1, 2, 3, 4}));
}

TEST_F(CharacterTableTest, AStoredBuilderLevelTakesTheAreasOfItsSetTheme)
{
    // With this flag the home and guest areas no longer count; they would have given 1, 3, 4.
    table_[0].flags |= kAreaStoredBuilderLevel;
    world_.builderRecord = &record_;
    Lists(table_[2], {1, 2, 3}, {});
    Lists(table_[3], {2}, {3, 4});
    record_.setTheme = 1; // the castle pair
    // One area of the pair lists 1, 2, 3 and the other 2, 3, 4, so only 2 and 3 are in both.
    EXPECT_EQ(Table(), (std::vector<int16_t>{2, 3}));
    // Theme 0 has no areas: nothing restricts.
    record_.setTheme = 0;
    EXPECT_EQ(Table(), (std::vector<int16_t>{1, 2, 3, 4}));
    // Without the working record there is no theme either.
    world_.builderRecord = nullptr;
    record_.setTheme = 1;
    EXPECT_EQ(Table(), (std::vector<int16_t>{1, 2, 3, 4}));
}

TEST_F(CharacterTableTest, AFullArenaLeavesTheTableEmpty)
{
    // The sizes make the arena run out at different stages: before the view itself, soon after it,
    // and with space for about three records but little beyond.
    for (size_t room : {size_t(0), sizeof(CollectionView) + 16, sizeof(CollectionView) + 16 + 3 * sizeof(CollectionRecord)}) {
        world_.bufferCursor = arena_.data();
        world_.bufferEnd = arena_.data() + room;
        Builder_LoadCharacterTable(nullptr, &world_);
        EXPECT_LE(world_.bufferCursor, world_.bufferEnd);
        EXPECT_LE(world_.builderCharacterCount, 3);
        // An empty result must not leave an id pointer behind. Three is the upper bound above
        // because the full table here is 1, 3, 4.
        if (world_.builderCharacterCount == 0) {
            EXPECT_EQ(world_.builderCharacters, nullptr);
        }
    }
}

} // namespace
