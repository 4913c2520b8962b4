/*
 * Checks the passes of a loaded scene on small hand-built scenes: index rules, name matching, grid
 * volumes, identity marking, lightmap words and the registration lists. The inputs live on the
 * stack or in vectors, and the scenes just point at them, so they must outlive the calls. The
 * volume table, the loading flag and the animated-texture list are globals; the tests that touch
 * them reset or restore them.
 */
#include "ry2api/ry3d/rysceneposts.h"

#include "ry2api/ry3d/ryscenefile.h"
#include "ry2api/ry3d/ryscenetextures.h"
#include "ry2api/ry3d/ryscenerender.h"
#include "ry2api/ry3d/rytexanimset.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Keeps the handle vector beside the scene, because texHandles points into it.
struct Scene {
    RyGScene s;
    std::vector<uint32_t> table;
    void Textures(std::vector<uint32_t> t)
    {
        table = std::move(t);
        // Taken after the move, since assigning the vector may change where its data lies.
        s.texHandles = table.data();
        s.texCount = uint32_t(table.size());
    }
};

TEST(ScenePosts, TextureIndexRules)
{
    Scene sc;
    sc.Textures({11, 12, 13, 14, 0x12345});
    struct Case16 {
        // 0x4002 masks to entry 2, handle 13. 0x3FFF and 5 lie past the five entries and give 0.
        // Entry 4 shows the cut to 16 bits, 0x12345 to 0x2345.
        int16_t in, out;
    } c16[] = {{int16_t(0x4002), 13}, {2, 13}, {0x3FFF, 0}, {-1, 0}, {5, 0}, {4, 0x2345}};
    for (const Case16& c : c16)
        EXPECT_EQ(RySceneTexIndex16(&sc.s, c.in), c.out) << c.in;
    struct Case32 {
        int32_t in, material, lightmap;
    } c32[] = {{-1, 0, -1}, {0x4001, 12, 12}, {7, 0, 0}, {int32_t(0x80000002), 13, int32_t(0x80000002)}, {4, 0x12345, 0x12345}};
    for (const Case32& c : c32) {
        EXPECT_EQ(RySceneTexIndex32(&sc.s, c.in), c.material) << c.in;
        EXPECT_EQ(RySceneTexIndexLightmap(&sc.s, c.in), c.lightmap) << c.in;
    }
}

TEST(ScenePosts, NamesCompareWithLatin1Folding)
{
    // The pair a[ and A{ guards the range limits: the brackets are 0x20 apart like letters but
    // must not fold. 0xFF folds to 0xDF, the top of the second range.
    struct Case {
        const char* a;
        const char* b;
        bool equal;
    } cases[] = {{"door_a", "DOOR_A", true}, {"\xE9t\xE9", "\xC9T\xC9", true}, {"\xC9", "\xE9", true},
                 {"door", "door_a", false}, {"a[", "A{", false}, {"\xFF", "\xDF", true}, {"", "", true}};
    for (const Case& c : cases)
        EXPECT_EQ(RySceneNameEqual(c.a, c.b), c.equal) << c.a << " / " << c.b;
}

TEST(ScenePosts, SpecialReferencesByNameAndSetNames)
{
    Scene sc;
    // The strings start at offsets 0, 5, 12 and 19, which the name offsets below refer to.
    const char names[] = "lamp\0DOOR_A\0door_a\0set one\0";
    sc.s.names.data = reinterpret_cast<uint8_t*>(const_cast<char*>(names));
    sc.s.names.size = sizeof names;
    RySpecial specials[3] = {};
    // A special without a name has to be passed over, not compared.
    specials[0].namePtr = nullptr;
    specials[1].namePtr = names + 5;
    specials[2].namePtr = names + 12;
    RySceneDisplay display{};
    display.specialCount = 3;
    display.specials = specials;
    sc.s.displayRecord = &display;
    RyBscbGroup groups[3];
    groups[0].nameOffset = 12; // door_a: the first of the two
    groups[1].nameOffset = 0;  // lamp: no special of that name
    // Shows that a failed match clears the references and the name offset but leaves the group's
    // other fields alone.
    groups[1].word = 55;
    // Lies past the table, so the lookup gives no name and the group stays unbound.
    groups[2].nameOffset = 9999;
    RyBscbSet sets[1];
    sets[0].nameOffset = 19;
    groups[0].sets.data = sets;
    groups[0].sets.count = 1;
    sc.s.bscb.groups.data = groups;
    sc.s.bscb.groups.count = 3;
    RySceneBindSpecialRefs(&sc.s);
    EXPECT_EQ(groups[0].handleScene, &sc.s);
    EXPECT_EQ(groups[0].handleSpecial, &specials[1]);
    EXPECT_EQ(groups[1].handleSpecial, nullptr);
    EXPECT_EQ(groups[1].nameOffset, 0u);
    EXPECT_EQ(groups[1].word, 55u);
    EXPECT_EQ(groups[2].handleSpecial, nullptr);
    EXPECT_STREQ(sets[0].name, "set one");
}

TEST(ScenePosts, VolumesNormaliseAndTheTableHoldsThirty)
{
    // One scene more than the table has slots, so the last one finds no room.
    std::vector<Scene> scenes(31);
    std::vector<RyVolumeSet> sets(31);
    std::vector<RyGridVolume3> volumes(31);
    for (int i = 0; i < 31; ++i) {
        RyGridVolume3& v = volumes[i];
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                v.matrix.m[r][c] = r == c ? 1.0f : 0.0f;
        // A second element in row 0 shows that the whole row is scaled: 2.0 / 2.0 gives 1.0, as
        // 1.0 / 2.0 gives 0.5.
        v.matrix.m[0][1] = 2.0f;
        v.extent[0] = 2.0f;
        v.extent[1] = 4.0f;
        v.extent[2] = 8.0f;
        v.cellCount[0] = v.cellCount[1] = v.cellCount[2] = 4;
        sets[i].volumes3.data = &volumes[i];
        sets[i].volumes3.count = 1;
        scenes[i].s.volumes = &sets[i];
    }
    // The table is global, so it is emptied first; the slot numbers below rely on that.
    RyVolumeSceneTable = RyVolumeSceneTableRecord{{}, 0, -1};
    for (Scene& s : scenes)
        RyVolumeSetPrepare(&s.s);
    const RyGridVolume3& v = volumes[0];
    EXPECT_FLOAT_EQ(v.matrix.m[0][0], 0.5f);
    EXPECT_FLOAT_EQ(v.matrix.m[0][1], 1.0f);
    EXPECT_FLOAT_EQ(v.matrix.m[1][1], 0.25f);
    EXPECT_FLOAT_EQ(v.matrix.m[2][2], 0.125f);
    // Row 3 holds no axis and is not scaled.
    EXPECT_FLOAT_EQ(v.matrix.m[3][3], 1.0f);
    // The extents 2, 4 and 8 have been replaced by the cell count 4.
    for (float e : v.extent)
        EXPECT_EQ(e, 4.0f);
    // The inverse belongs to the scaled matrix: diagonal 0.5 inverts to 2, and 0.125 to 8.
    EXPECT_FLOAT_EQ(v.inverse.m[0][0], 2.0f);
    EXPECT_FLOAT_EQ(v.inverse.m[2][2], 8.0f);
    // Slots 0 to 29 are full and the thirty-first scene is absent.
    EXPECT_EQ(RyVolumeSceneTable.highest, 29);
    for (int i = 0; i < 30; ++i)
        EXPECT_EQ(RyVolumeSceneTable.entries[i].scene, &scenes[i].s);
    RyVolumeSceneRemove(&scenes[29].s);
    // Emptying the top slot moves the mark down to the next one in use.
    EXPECT_EQ(RyVolumeSceneTable.highest, 28);
    // Scene 29 is already off the table and scene 30 was not on it; removing them again must do no
    // harm.
    for (Scene& s : scenes)
        RyVolumeSceneRemove(&s.s);
    EXPECT_EQ(RyVolumeSceneTable.highest, -1);
}

TEST(ScenePosts, IdentityMatrixCommandsAreMarked)
{
    Scene sc;
    RyMatrix44 m[3] = {};
    for (RyMatrix44& x : m)
        for (int i = 0; i < 4; ++i)
            x.m[i][i] = 1.0f;
    m[0].m[0][3] = 5.0f; // the fourth column is not looked at
    // A translation in row 3 makes the matrix more than an identity, so its command keeps 0x83.
    m[1].m[3][0] = 5.0f;
    // NaN compares unequal to 1, so this one is left alone too.
    m[2].m[1][1] = NAN;
    RyDisplayCommand commands[4] = {};
    for (int i = 0; i < 3; ++i) {
        commands[i].opcode = 0x83;
        commands[i].operand = uint64_t(uintptr_t(&m[i]));
    }
    // Its operand stays null, which the pass must not read through.
    commands[3].opcode = 0x83;
    RySceneDisplay display{};
    display.commandCount = 4;
    display.commands = commands;
    sc.s.displayRecord = &display;
    // With the flag set the pass skips combining lightmaps, leaving just the marking under test.
    RySetLoadingFlag(1);
    RyDisplayFinalise(&sc.s);
    RySetLoadingFlag(0);
    EXPECT_EQ(commands[0].opcode, 0xB2);
    EXPECT_EQ(commands[1].opcode, 0x83);
    EXPECT_EQ(commands[2].opcode, 0x83);
    EXPECT_EQ(commands[3].opcode, 0x83);
}

TEST(ScenePosts, LightmapWordsKeepNegativesAndMaterialsDoNot)
{
    Scene sc;
    sc.Textures({21, 22, 23});
    RyLightmapRecord records[1] = {};
    records[0].threeIds[0] = -1;
    // 0x4001 masks to entry 1, handle 22. The 3 below is one past the table and gives 0, and 2
    // gives 23.
    records[0].threeIds[1] = 0x4001;
    records[0].threeIds[2] = 3;
    records[0].oneId = 2;
    RyArenaArray<RyLightmapRecord> array;
    array.data = records;
    array.count = 1;
    sc.s.lightmaps = &array;
    RySceneBindLightmaps(&sc.s);
    EXPECT_EQ(records[0].threeIds[0], -1);
    EXPECT_EQ(records[0].threeIds[1], 22);
    EXPECT_EQ(records[0].threeIds[2], 0);
    EXPECT_EQ(records[0].oneId, 23);
}

TEST(ScenePosts, AnimatedTextureSetsListNewestFirst)
{
    // Sets a and b start with 4 and old with 3; that difference alone is what must keep old off
    // the list.
    RyTexAnimSet a{4, 0, nullptr, nullptr, nullptr, nullptr}, b = a, old{3, 0, nullptr, nullptr, nullptr, nullptr};
    RYMTL* table[1] = {};
    RySceneDisplay display{};
    display.materials = table;
    Scene sa, sb, sold;
    sa.s.animTexSet = &a;
    sa.s.displayRecord = &display;
    sb.s.animTexSet = &b;
    sold.s.animTexSet = &old;
    RyTexAnimSet* before = ryAnimTexSetList;
    // The list starts empty so its order can be checked from the head. The sets are locals, so
    // they have to leave the list before the test returns.
    ryAnimTexSetList = nullptr;
    RySceneRegister(&sa.s);
    RySceneRegister(&sb.s);
    RySceneRegister(&sold.s);
    EXPECT_EQ(ryAnimTexSetList, &b);
    EXPECT_EQ(b.listNext, &a);
    EXPECT_EQ(a.listPrevious, &b);
    // Registering hands the display record's material table to the set.
    EXPECT_EQ(a.materials, table);
    EXPECT_EQ(old.listNext, nullptr);
    // The display record joined the drawable table.
    ASSERT_GT(rySceneDisplayCount, 0u);
    EXPECT_EQ(rySceneDisplayTable[rySceneDisplayCount - 1], &display);
    // Of the three scenes only sa has a display record, so the drawable count has to fall by one
    // at the end, when sa leaves.
    const uint32_t drawable = rySceneDisplayCount;
    RySceneUnregister(&sb.s);
    EXPECT_EQ(ryAnimTexSetList, &a);
    // The new head must not point back at the set that has gone.
    EXPECT_EQ(a.listPrevious, nullptr);
    RySceneUnregister(&sold.s); // not listed: nothing changes
    EXPECT_EQ(ryAnimTexSetList, &a);
    RySceneUnregister(&sa.s);
    EXPECT_EQ(ryAnimTexSetList, nullptr);
    EXPECT_EQ(rySceneDisplayCount, drawable - 1);
    ryAnimTexSetList = before;
}

} // namespace
