/*
 * Checks the name tables through their public functions, using small hand-built scenes, splines
 * and worlds in place of loaded levels. The fixture installs the built-in special names before
 * each test and clears the shared globals after it. The tests cover lookups and pairing, the
 * limits on added names, the filters on named points, and how handles are resolved at load, after
 * a release and from a late icon scene.
 */
#include "game/levels/AreaTable.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelSteps.h"
#include "game/levels/SpecialNames.h"
#include "ry2api/ry3d/ryscenefile.h"
#include "ry2api/ry3d/ryspecial.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Each test starts with the full built-in table and an unused pool; the named point table is left
// for the test to set.
class SpecialNamesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        cursor_ = arena_.data();
        SpecialNames_Init(kBuiltInSpecialNames, &cursor_, arena_.data() + arena_.size(), kSpecialNameCapacity,
                          kSpecialNamePoolBytes);
    }
    void TearDown() override
    {
        // The table goes first, while arena_, which holds its name pool, still exists.
        SpecialNames_Reset();
        NamedPoints_SetTable(nullptr);
        // Tests point these at scenes on their own stack, so they must not carry over to the next
        // test.
        gPermanentScenes[0] = gPermanentScenes[1] = nullptr;
        gShopStartSwitch = 0;
    }
    std::vector<uint8_t> arena_ = std::vector<uint8_t>(kSpecialNamePoolBytes + 64);
    uint8_t* cursor_ = nullptr;
};

TEST_F(SpecialNamesTest, BuiltInTableAndPairGroups)
{
    EXPECT_EQ(SpecialNames_Count(), 503);
    EXPECT_STREQ(SpecialNames_GetName(0), "save_icon");
    // The trailing space is part of the stored name.
    EXPECT_STREQ(SpecialNames_GetName(63), "Cauldron_Lid ");
    EXPECT_STREQ(SpecialNames_GetName(502), "Ghost_Coin4");
    EXPECT_STREQ(SpecialNames_GetName(10), ""); // a row without a name
    EXPECT_STREQ(SpecialNames_GetName(503), "");
    EXPECT_STREQ(SpecialNames_GetName(-1), "");
    // Found despite the different case.
    EXPECT_EQ(SpecialNames_Find("SAVE_ICON"), 0);
    EXPECT_EQ(SpecialNames_Find("Moon"), 42); // the first of several
    EXPECT_EQ(SpecialNames_Find("nothing"), -1);
    // Group 1 (114-133) is cut to the 15 entries of group 2 (134-148).
    EXPECT_EQ(SpecialNames_MapPair(128), 148);
    EXPECT_EQ(SpecialNames_MapPair(114), 134);
    // The first row cut from group 1 maps to itself, like any index outside the range.
    EXPECT_EQ(SpecialNames_MapPair(129), 129);
    EXPECT_EQ(SpecialNames_MapPair(-1), -1);
    const char* first = SpecialNames_GetName(114);
    EXPECT_EQ(SpecialNames_FindInFirstGroup(first), 114);
    EXPECT_EQ(SpecialNames_FindInFirstGroup(SpecialNames_GetName(129)), -1); // cut away
    EXPECT_EQ(SpecialNames_FindInFirstGroup("save_icon"), -1);
    // The pool is the only thing Init takes from the buffer; the built-in rows are copied into the
    // table and their names stay where they are.
    EXPECT_EQ(cursor_, arena_.data() + kSpecialNamePoolBytes);
}

TEST_F(SpecialNamesTest, AddStopsAtTheCapacityAndThePool)
{
    EXPECT_EQ(SpecialNames_Add("scripted", 4), 1);
    // The first added row follows the built-in ones, 0 to 502.
    EXPECT_EQ(SpecialNames_Find("Scripted"), 503);
    int32_t added = 1;
    char name[16];
    // 1500 - 503 leaves 997 free rows, and "scripted" already took one. The names are short enough
    // that the rows run out before the 18000 pool bytes do.
    while (added < 997) {
        // One buffer serves all the names, which works because the table copies each of them.
        snprintf(name, sizeof name, "n%d", added);
        ASSERT_EQ(SpecialNames_Add(name, 4), 1) << added;
        ++added;
    }
    EXPECT_EQ(SpecialNames_Count(), 1500);
    EXPECT_EQ(SpecialNames_Add("x", 4), 0);

    std::vector<uint8_t> small(96);
    uint8_t* at = small.data();
    // Installing again drops the 997 added names, so this part starts from 503 rows and only the
    // 64-byte pool can run out.
    SpecialNames_Init(kBuiltInSpecialNames, &at, small.data() + small.size(), kSpecialNameCapacity, 64);
    // 61 letters and the terminator use 62 bytes, leaving two.
    EXPECT_EQ(SpecialNames_Add(std::string(61, 'a').c_str(), 4), 1);
    EXPECT_EQ(SpecialNames_Add("b", 4), 1); // exactly the last two bytes
    EXPECT_EQ(SpecialNames_Add("c", 4), 0);
    // The cursor variable exists but holds null, so Init skips the pool.
    uint8_t* none = nullptr;
    SpecialNames_Init(kBuiltInSpecialNames, &none, nullptr, kSpecialNameCapacity, 64);
    EXPECT_EQ(SpecialNames_Add("c", 4), 0); // no pool
}

TEST_F(SpecialNamesTest, NamedPointsAndTheirCounts)
{
    NamedPoints_SetTable(kBuiltInNamedPoints);
    EXPECT_EQ(NamedPoints_Count(), 30);
    EXPECT_EQ(NamedPoints_StartIndex(), 0);
    EXPECT_EQ(NamedPoints_StartCamIndex(), 1);
    // "START" stands second and in capitals to show that the start row is found by name, not by
    // position. No row is named "start_cam", hence -1 below.
    const NamedPointEntry table[] = {{nullptr, "map_cam", 2, 0, -1, -1}, {nullptr, "START", 2, 0, -1, -1},
                                     {nullptr, "custard", 4, 4, -1, -1}, {nullptr, "turn", 2, 1024, -1, -1},
                                     {nullptr, "only_level_7", 0, 0, 7, -1}, {nullptr, nullptr, 0, 0, -1, -1}};
    NamedPoints_SetTable(table);
    EXPECT_EQ(NamedPoints_StartIndex(), 1);
    EXPECT_EQ(NamedPoints_StartCamIndex(), -1);

    // The level scene's own splines, with their point counts.
    RySceneSpline splines[5];
    const char* names[5] = {"map_cam", "START", "custard", "turn", "only_level_7"};
    // Chosen around each row's limits: 5 passes a minimum of 2 with no maximum, 1 falls below 2, 5
    // exceeds 4, and 1024 sits exactly on its maximum. The last row has no limits and depends on
    // the level alone.
    const int16_t points[5] = {5, 1, 5, 1024, 2};
    for (int i = 0; i < 5; ++i) {
        splines[i].name = names[i];
        splines[i].pointCount = points[i];
    }
    std::vector<uint8_t> buffer(256);
    WorldInfo world;
    world.bufferCursor = buffer.data();
    world.bufferEnd = buffer.data() + buffer.size();
    RyGScene scene;
    scene.splines.data = splines;
    scene.splines.count = 5;
    world.levelScene = &scene;
    // Any level but 7 rules out the last row, whose spline is present all the same.
    world.levelIndex = 3;
    NamedPoints_ResolveForWorld(&world);
    ASSERT_NE(world.points, nullptr);
    EXPECT_EQ(world.points[0], &splines[0]);
    EXPECT_EQ(world.points[1], nullptr); // "start" with one point
    EXPECT_EQ(world.points[2], nullptr); // more than the maximum
    EXPECT_EQ(world.points[3], &splines[3]);
    EXPECT_EQ(world.points[4], nullptr); // another level's
    // The second resolve takes a new array from the same buffer rather than reusing the first, so
    // the buffer must hold two arrays of five pointers.
    world.levelIndex = 7;
    NamedPoints_ResolveForWorld(&world);
    EXPECT_EQ(world.points[4], &splines[4]);
}

TEST_F(SpecialNamesTest, ResolveAgainstRealScenes)
{
    RySpecial specials[3] = {};
    specials[0].namePtr = "PARALLAX";
    specials[1].namePtr = "save_icon";
    specials[2].namePtr = "machinegun";
    RySceneDisplay display{};
    display.specialCount = 3;
    display.specials = specials;
    // All three scenes share one display record, so each name can be found in each scene. The
    // scene stored in a handle therefore shows which one its kind led to.
    RyGScene level, perm, main;
    level.displayRecord = &display;
    perm.displayRecord = &display;
    main.displayRecord = &display;
    gPermanentScenes[0] = &main;
    gPermanentScenes[1] = &perm;
    // Made visible first, so that the later check proves the resolve hid them.
    for (RySpecial& s : specials)
        s.flags = RY_SPECIAL_VISIBLE;

    // Room for one handle per built-in row, with some bytes to spare.
    std::vector<uint8_t> buffer(sizeof(SpecialHandle) * 503 + 64);
    WorldInfo world;
    world.bufferCursor = buffer.data();
    world.bufferEnd = buffer.data() + buffer.size();
    world.levelScene = &level;
    SpecialNames_ResolveForWorld(&world);
    ASSERT_NE(world.specialHandles, nullptr);
    EXPECT_EQ(world.specialHandles[0].resolved, 1);
    // Kind 5 looks only in the second permanent scene.
    EXPECT_EQ(world.specialHandles[0].special.scene, &perm);
    EXPECT_EQ(world.specialHandles[1].special.special, &specials[0]); // kind 2 in the level scene
    // This row's kind falls to the default case, which uses the first permanent scene when one is
    // set.
    EXPECT_EQ(world.specialHandles[9].special.scene, &main);
    EXPECT_EQ(world.specialHandles[2].resolved, 0);
    EXPECT_EQ(world.specialHandles[14].resolved, 0); // kind 1 without named positions
    EXPECT_FALSE(specials[0].flags & RY_SPECIAL_VISIBLE); // hidden until gameplay shows it

    world.frameworkObjects = &world;
    // A value other than -1, so that the reset can be seen.
    world.specialHandles[1].objectId = 42;
    SpecialNames_RefreshLevelKind(&world);
    EXPECT_EQ(world.specialHandles[1].objectId, -1); // no object is found by a special's matrix
    EXPECT_EQ(world.specialHandles[0].objectId, -1); // kind 5

    WorldInfo small;
    // Far too small for 503 handles: the allocation fails and the array must stay null, not be
    // partly filled.
    std::vector<uint8_t> tiny(16);
    small.bufferCursor = tiny.data();
    small.bufferEnd = tiny.data() + tiny.size();
    SpecialNames_ResolveForWorld(&small);
    EXPECT_EQ(small.specialHandles, nullptr);
}

// A world kept loaded through another level's play: that level's change
// released its handles, and made current again it finds the same objects,
// which keep the visibility gameplay gave them.
TEST_F(SpecialNamesTest, AWorldKeptLoadedFindsItsReleasedObjectsAgain)
{
    RySpecial specials[2] = {};
    specials[0].namePtr = "save_icon";
    specials[1].namePtr = "PARALLAX";
    RySceneDisplay display{};
    display.specialCount = 2;
    display.specials = specials;
    RyGScene level, perm;
    level.displayRecord = &display;
    perm.displayRecord = &display;
    // Row 0 is found here and row 1 in the level scene, so the release and the second lookup cover
    // two kinds.
    gPermanentScenes[1] = &perm;
    std::vector<uint8_t> buffer(sizeof(SpecialHandle) * 503 + 64);
    WorldInfo world;
    world.bufferCursor = buffer.data();
    world.bufferEnd = buffer.data() + buffer.size();
    world.levelScene = &level;
    SpecialNames_ResolveForWorld(&world);
    ASSERT_NE(world.specialHandles, nullptr);
    ASSERT_EQ(world.specialHandles[0].resolved, 1);
    ASSERT_EQ(world.specialHandles[1].resolved, 1);
    // The load hid this object. Showing it again lets the check at the end prove that the second
    // lookup, unlike the load, does not hide it.
    specials[0].flags |= RY_SPECIAL_VISIBLE; // shown by gameplay

    // The release works on the current world, so the test's world is put in that place for the
    // call and the earlier one restored afterwards.
    WorldInfo* const kept = gCurrentWorld;
    gCurrentWorld = &world;
    WorldInfo_ReleaseObjects();
    gCurrentWorld = kept;
    // Released handles read as null although the array is still there.
    EXPECT_EQ(World_SceneObject(&world, 0), nullptr);
    EXPECT_EQ(World_SceneObject(&world, 1), nullptr);

    EXPECT_EQ(SpecialNames_ResolveReleased(&world), 2);
    ASSERT_NE(World_SceneObject(&world, 0), nullptr);
    EXPECT_EQ(World_SceneObject(&world, 0)->special, &specials[0]);
    EXPECT_EQ(World_SceneObject(&world, 1)->special, &specials[1]);
    EXPECT_TRUE(specials[0].flags & RY_SPECIAL_VISIBLE);
    // Resolved handles are skipped, so a repeat call counts nothing.
    EXPECT_EQ(SpecialNames_ResolveReleased(&world), 0) << "nothing left to find";
    EXPECT_EQ(SpecialNames_ResolveReleased(nullptr), 0);
}

// A streamed type's icon scene resolves the character-icon names the level
// has not found yet, and only those.
TEST_F(SpecialNamesTest, ANewIconSceneResolvesTheIconNamesStillMissing)
{
    // Rows are picked by kind instead of by fixed index. An index into the built-in list is also
    // the table's index, because Init copies the rows in order.
    int32_t icon = -1, other = -1;
    for (int32_t i = 0; i < SpecialNames_Count(); ++i) {
        if (kBuiltInSpecialNames[i].kind == 4 && kBuiltInSpecialNames[i].name && icon < 0)
            icon = i;
        else if (kBuiltInSpecialNames[i].kind == 2 && kBuiltInSpecialNames[i].name && other < 0)
            other = i;
    }
    ASSERT_GE(icon, 0);
    ASSERT_GE(other, 0);
    RySpecial specials[2] = {};
    specials[0].namePtr = SpecialNames_GetName(icon);
    // This name is in the scene too, so only its kind can keep it from being resolved.
    specials[1].namePtr = SpecialNames_GetName(other);
    RySceneDisplay display{};
    display.specialCount = 2;
    display.specials = specials;
    RyGScene scene;
    scene.displayRecord = &display;
    // Built directly rather than by a load, so every handle starts unresolved. There must be one
    // per row, as the function walks the whole table.
    std::vector<SpecialHandle> handles(static_cast<size_t>(SpecialNames_Count()));
    WorldInfo world;
    world.specialHandles = handles.data();
    // Exactly one: the scene holds a single name of kind 4, and the other special must not be
    // counted.
    EXPECT_EQ(SpecialNames_ResolveIconNames(&world, &scene), 1);
    EXPECT_EQ(handles[size_t(icon)].resolved, 1);
    EXPECT_EQ(handles[size_t(icon)].special.special, &specials[0]);
    EXPECT_EQ(handles[size_t(other)].resolved, 0) << "a name of another kind";
    EXPECT_EQ(SpecialNames_ResolveIconNames(&world, &scene), 0) << "found already";
    EXPECT_EQ(SpecialNames_ResolveIconNames(&world, nullptr), 0);
    EXPECT_EQ(SpecialNames_ResolveIconNames(nullptr, &scene), 0);
}

} // namespace
