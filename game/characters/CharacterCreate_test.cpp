/*
 * Creates characters through Character_Create and Character_CreateOfType and checks what a call
 * leaves in the returned record, in the pool and in shared globals such as gSpawnGroupCounts.
 * Several tests first write a type's parameters into world.params, since creation reads them at
 * the moment of the call, and then make one or more characters of that type. Refusals show as a
 * null result together with an unchanged count of used records. Tests that swap gKuboGame or the
 * level word put the old value back at the end, because those globals outlive a test.
 */
#include "game/characters/CharacterMakeTestSupport_test.h"

#include "game/characters/CharLights.h"
#include "game/characters/Riders.h"
#include "game/characters/CharacterPool.h"

#include "game/app/KuboGame.h"
#include "ry2api/rycore/ryspline.h"

#include <algorithm>
#include <cmath>
#include <set>

using namespace chartest;

namespace {

class CharacterCreateTest : public CharacterMakeTest {};

// Counts by the in-use bit over the whole pool, so a record taken and then abandoned by a refused
// creation would show up here even though the caller got null.
int32_t Used(const CharacterPool* pool)
{
    int32_t n = 0;
    for (int32_t i = 0; i < kCharacterPoolSize; ++i)
        n += (pool->instances[i].stateFlags & kCharInUse) ? 1 : 0;
    return n;
}

// Type ids run from 0 to 699, so 700 is the first id past kCharacterTypeLimit. Id 699 is inside
// the limit and is refused only while its record is not loaded. The final count of 1 also proves
// that the two refused calls took nothing.
TEST_F(CharacterCreateTest, TypeLimitAndLoadedRecordDecide)
{
    MakeTypes(700);
    EXPECT_EQ(Make(700), nullptr);
    SetLoaded(699, false);
    EXPECT_EQ(Make(699), nullptr);
    SetLoaded(699, true);
    CharacterInstance* c = Make(699);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->typeId, 699);
    EXPECT_EQ(c->record, &world.records[699]);
    EXPECT_EQ(c->entry, &world.entries[699]);
    EXPECT_EQ(Used(pool), 1);
}

// Four causes of refusal are tried: neither position nor path, a type whose record is not loaded,
// a type past the limit, and a full pool. The first count is taken before the pool is filled, so
// it covers the first three on their own.
TEST_F(CharacterCreateTest, EveryRefusalTakesNoRecord)
{
    const float origin[3] = {};
    EXPECT_EQ(Character_Create(0, nullptr, 0, "Default", nullptr, 0, nullptr, nullptr, 0, 0, kNoItems, -1), nullptr);
    SetLoaded(1, false);
    EXPECT_EQ(Character_Create(1, origin, 0, "Default", nullptr, 0, nullptr, nullptr, 0, 0, kNoItems, -1), nullptr);
    EXPECT_EQ(Character_Create(1000, origin, 0, "Default", nullptr, 0, nullptr, nullptr, 0, 0, kNoItems, -1), nullptr);
    EXPECT_EQ(Used(pool), 0);
    for (int32_t i = 0; i < kCharacterPoolSize; ++i)
        ASSERT_NE(Make(0), nullptr);
    // Spawn group 5 would raise entry 4, so comparing all entries with zero shows that the count
    // is not touched when no record is free.
    const uint8_t before[kSpawnGroupCount] = {};
    EXPECT_EQ(Character_Create(0, origin, 0, "Default", nullptr, 0, nullptr, nullptr, 0, 5, kNoItems, -1), nullptr);
    EXPECT_EQ(Used(pool), kCharacterPoolSize);
    EXPECT_EQ(0, std::memcmp(before, gSpawnGroupCounts, sizeof before));
}

TEST_F(CharacterCreateTest, PathPlacesWithoutPosition)
{
    // Two points, (4, 0, 2) and (4, 0, 8). A path start of 0 puts the character on the first one,
    // so x 4 and z 2 are expected although the position argument is null.
    float points[6] = {4, 0, 2, 4, 0, 8};
    RySpline path{"p", points, 2};
    CharacterInstance* c =
        Character_Create(0, nullptr, 1234, "Default", nullptr, 0, &path, nullptr, 0.0f, 0, kNoItems, -1);
    ASSERT_NE(c, nullptr);
    EXPECT_FLOAT_EQ(c->position[0], 4.0f);
    EXPECT_FLOAT_EQ(c->position[2], 2.0f);
    EXPECT_EQ(c->path, &path);
    EXPECT_FLOAT_EQ(gLastCreatedPosition[0], 4.0f);
}

TEST_F(CharacterCreateTest, PlayerSlotDecidesAIControl)
{
    const float p[3] = {};
    CharacterInstance* ai = Character_Create(0, p, 0, "Default", nullptr, 0, nullptr, nullptr, 0, 0, kNoItems, -1);
    CharacterInstance* player = Character_Create(0, p, 0, "Default", nullptr, 0, nullptr, nullptr, 0, 0, kNoItems, 0);
    ASSERT_TRUE(ai && player);
    EXPECT_TRUE(ai->sideFlags & kCharAIControlled);
    EXPECT_FALSE(player->sideFlags & kCharAIControlled);
    EXPECT_EQ(player->playerIndex, 0);
    EXPECT_EQ(ai->playerIndex, -1);
}

TEST_F(CharacterCreateTest, SpawnGroupsCountOnlyOneToThirtyTwo)
{
    const float p[3] = {};
    // Groups 0 and 33 lie outside 1 to 32: their characters are still made but nothing is counted.
    // Group 32 goes to entry 31 twice and group 1 to entry 0 once, which gives the total of 3.
    for (uint32_t g : {0u, 33u, 32u, 32u, 1u})
        ASSERT_NE(Character_Create(0, p, 0, "Default", nullptr, 0, nullptr, nullptr, 0, g, kNoItems, -1), nullptr);
    EXPECT_EQ(gSpawnGroupCounts[31], 2);
    EXPECT_EQ(gSpawnGroupCounts[0], 1);
    int32_t total = 0;
    for (uint8_t n : gSpawnGroupCounts)
        total += n;
    EXPECT_EQ(total, 3);
    // The recount sees the same live characters; a dead one drops out.
    pool->instances[0 + 2].stateFlags |= 1u << 24;
    // Record 2 is the third character made, the first of the two in group 32. With a non-zero top
    // byte in stateFlags it counts as dead, so entry 31 falls from 2 to 1 while entry 0 keeps its
    // 1.
    CharacterPool_RecountSpawnGroups();
    EXPECT_EQ(gSpawnGroupCounts[31], 1);
    EXPECT_EQ(gSpawnGroupCounts[0], 1);
}

TEST_F(CharacterCreateTest, SidesFollowTheAreaSwap)
{
    // Type 0 has no side of its own. With the sides swapped it becomes a baddie and type 1 loses
    // the baddie side, while type 2 shows that the neutral trait wins over the baddie trait and is
    // not turned round by the swap.
    world.params[1].traits = kTypeBaddie;
    world.params[2].traits = kTypeNeutral | kTypeBaddie;
    struct Case {
        int32_t swapped, type;
        uint32_t side;
    } cases[] = {{0, 0, 0}, {0, 1, kCharSideBaddie}, {1, 0, kCharSideBaddie}, {1, 1, 0}, {1, 2, kCharSideNeutral}};
    for (const Case& k : cases) {
        gCharacterLevel.swappedSides = k.swapped;
        CharacterInstance* c = Make(k.type);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->sideFlags & (kCharSideBaddie | kCharSideNeutral), k.side) << k.swapped << " " << k.type;
    }
}

TEST_F(CharacterCreateTest, FormationColumnsAndRows)
{
    CharacterFormation f;
    // Six members at four per row fill row 0 with members 0 to 3 and row 1 with 4 and 5. Within a
    // row the columns alternate outwards: column 1 lies one spacing to -x, column 2 one to +x,
    // column 3 two to -x, giving x 8, 12 and 6.
    f.perRow = 4;
    f.columnSpacing = 2.0f;
    f.rowSpacing = 3.0f;
    const float at[3] = {10, 0, 10};
    CharacterInstance* members[6];
    for (CharacterInstance*& m : members) {
        m = Character_Create(0, at, 0, "Default", &f, 0, nullptr, nullptr, 0, 0, kNoItems, -1);
        ASSERT_NE(m, nullptr);
    }
    // Yaw 0 faces +z: column 3 is two spacings to -x, row 1 one spacing behind.
    EXPECT_NEAR(members[3]->position[0], 10.0f - 2 * 2.0f, 1e-5f);
    EXPECT_NEAR(members[3]->position[2], 10.0f, 1e-5f);
    EXPECT_NEAR(members[1]->position[0], 10.0f - 2.0f, 1e-5f);
    EXPECT_NEAR(members[2]->position[0], 10.0f + 2.0f, 1e-5f);
    EXPECT_NEAR(members[4]->position[0], 10.0f, 1e-5f);
    EXPECT_NEAR(members[4]->position[2], 10.0f - 3.0f, 1e-5f);
    EXPECT_EQ(f.memberMask, 0x3Fu);
    EXPECT_EQ(f.rows[0].memberMask, 0xF);
    EXPECT_EQ(f.rows[1].memberMask, 0x3);
    EXPECT_FLOAT_EQ(f.rows[1].leader[2], 7.0f);

    // Turned a quarter: the row behind lies along -x.
    CharacterFormation g;
    g.perRow = 1;
    g.rowSpacing = 3.0f;
    Character_Create(0, at, 16384, "Default", &g, 0, nullptr, nullptr, 0, 0, kNoItems, -1);
    CharacterInstance* behind = Character_Create(0, at, 16384, "Default", &g, 0, nullptr, nullptr, 0, 0, kNoItems, -1);
    ASSERT_NE(behind, nullptr);
    EXPECT_NEAR(behind->position[0], 7.0f, 1e-4f);
    EXPECT_NEAR(behind->position[2], 10.0f, 1e-4f);
}

TEST_F(CharacterCreateTest, CreationSetsItsDefaults)
{
    // A single level instance is available, so the first character takes instance 0 and the second
    // gets -1. The type's parameters have to be written before Make, which reads them into the new
    // character.
    LevelInstances_Reset(1);
    world.params[0].viewRange = 12;
    world.params[0].hearDistance = 7;
    world.params[0].traits = kTypeCanShootOffscreen;
    gCharacterLevel.levelStart = 1;
    world.params[0].shieldHitPoints = 2;
    CharacterInstance* a = Make(0, 1, 2);
    CharacterInstance* b = Make(0);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->typeBlock.effect, 0);
    EXPECT_EQ(LevelInstance_GetKind(0), 2);
    EXPECT_EQ(LevelInstance_SetVisible(0, 1), 0); // hidden by the creation
    EXPECT_EQ(b->typeBlock.effect, -1);           // none free
    EXPECT_FLOAT_EQ(a->viewRange, 12.0f);
    EXPECT_FLOAT_EQ(a->hearDistance, 7.0f);
    EXPECT_EQ(a->flags4760 & 0x3u, 0x3u);
    EXPECT_EQ(a->hitPoints, 4);
    EXPECT_EQ(a->typeBlock.shieldHitPoints, 2);
    EXPECT_EQ(a->typeBlock.playerHealth, 4);
    EXPECT_EQ(a->typeBlock.action.id, -1);
    EXPECT_FLOAT_EQ(a->ai.nearestDistance, 1.0e9f);
    EXPECT_FLOAT_EQ(a->reflectionPlane, 2000000.0f);
    EXPECT_FLOAT_EQ(a->facing[2], 1.0f);
    EXPECT_FLOAT_EQ(a->safePosition[0], 1.0f);
    EXPECT_FLOAT_EQ(a->savedPosition[2], 2.0f);
    EXPECT_EQ(a->visible, 1);
    EXPECT_NE(a->typeBlock.control, nullptr);
    // Removal hands the instance back for the next character.
    Character_Remove(nullptr, a);
    EXPECT_EQ(LevelInstance_GetKind(0), 0);
    CharacterInstance* c = Make(0);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->typeBlock.effect, 0);
}

// A character wants its ground matrix (the model shadow lying on the floor)
// unless its level is flagged in space (bit 18 of the level's first flag word).
TEST_F(CharacterCreateTest, OnlyALevelInSpaceLeavesItsCharactersWithoutAGroundMatrix)
{
    const uint32_t saved = gCharacterLevel.levelWord80;
    // 0x40000 is bit 18 alone. 0xE0 sets other bits without it and 0x400E2 sets it among others,
    // so the outcome is shown to hang on that one bit.
    const struct {
        uint32_t levelWord80;
        bool wanted;
    } cases[] = {{0u, true}, {0xE0u, true}, {0x40000u, false}, {0x400E2u, false}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.levelWord80);
        gCharacterLevel.levelWord80 = k.levelWord80;
        CharacterInstance* c = Make(0);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ((c->sideFlags & kCharGroundMatrixWanted) != 0, k.wanted);
    }
    gCharacterLevel.levelWord80 = saved;
}

// The game's AI interface writes the capability word of every character it creates; with no game
// object the word stays as the pool left it.
TEST_F(CharacterCreateTest, TheGamesAIInterfaceWritesTheNewCharactersCapabilities)
{
    IKuboGame* const saved = gKuboGame;
    gKuboGame = nullptr;
    CharacterInstance* plain = Make(0);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->ai.creature.capability, 0u);
    {
        DovanGame game;
        game.CreateAIInterface();
        gKuboGame = &game;
        world.params[0].traits = kTypeBaddie;
        CharacterInstance* baddie = Make(0);
        world.params[0].traits = 0;
        CharacterInstance* goodie = Make(0);
        ASSERT_TRUE(baddie && goodie);
        // The mask picks bits 29, 10 and 9. Bit 29 is set for both sides, bit 10 only for the
        // baddie and bit 9 only for the goodie.
        EXPECT_EQ(baddie->ai.creature.capability & 0x20000600u, 0x20000400u);
        EXPECT_EQ(goodie->ai.creature.capability & 0x20000600u, 0x20000200u);
        // The global has to be cleared while the game object is still alive, or it would point at
        // a destroyed object once the scope ends.
        gKuboGame = nullptr;
    }
    gKuboGame = saved;
}

// ---- set-up ---------------------------------------------------------------

// The material slots whose replacement the character's instance took over
// its own definition's tables (which hold none), in slot order.
std::vector<int32_t> TakenSlots(const CharacterInstance* c)
{
    std::vector<int32_t> slots;
    const CharInst* inst = c->animation.instance;
    if (!inst || !inst->materialOverride)
        return slots;
    const auto* first = static_cast<RYMTL* const*>(inst->materialTable);
    for (int32_t slot = 0; slot < inst->materialCount; ++slot)
        if (first[slot])
            slots.push_back(slot);
    return slots;
}

TEST_F(CharacterCreateTest, OneSkinGroupMemberKeepsItsOwnLook)
{
    world.params[0].skinGroup = 3;
    Map(0, 2);
    CharacterInstance* c = Make(0);
    ASSERT_NE(c, nullptr);
    ASSERT_NE(c->animation.instance, nullptr);
    EXPECT_EQ(c->animation.instance->materialOverride, 0);
}

TEST_F(CharacterCreateTest, DonorPicksMixMaterialGroupsButNeverFromItself)
{
    // Both types share skin group 3 and have points 1 to 8 mapped. Point 8 belongs to none of the
    // three material groups, so it must never turn up among the taken slots.
    for (int32_t t : {0, 1}) {
        world.params[t].skinGroup = 3;
        for (int32_t point = 1; point < 9; ++point)
            Map(t, point);
    }
    // Over many creations each of the three groups is taken only from the other
    // member, and only whole groups: points {2, 1, 7}, {5, 6}, {3, 4}.
    bool sawSome = false, sawNone = false;
    for (int32_t round = 0; round < 40; ++round) {
        CharacterInstance* c = Make(0);
        ASSERT_NE(c, nullptr);
        const std::vector<int32_t> points = TakenSlots(c);
        const CharInst* inst = c->animation.instance;
        for (int32_t slot : points) {
            EXPECT_EQ(static_cast<RYMTL* const*>(inst->materialTable)[slot], Map(1, slot).replacement);
            EXPECT_EQ(static_cast<RYMTL* const*>(inst->materialTable2)[slot], Map(1, slot).replacement2);
        }
        // Three groups, each taken whole or not at all, give 2 x 2 x 2 = 8 possible results. The
        // lists are sorted because TakenSlots returns its slots in rising order.
        const std::vector<std::vector<int32_t>> allowed = {
            {}, {1, 2, 7}, {5, 6}, {3, 4}, {1, 2, 5, 6, 7}, {1, 2, 3, 4, 7}, {3, 4, 5, 6}, {1, 2, 3, 4, 5, 6, 7}};
        EXPECT_NE(std::find(allowed.begin(), allowed.end(), points), allowed.end());
        sawSome |= !points.empty();
        sawNone |= points.size() < 7;
        Character_Remove(nullptr, c);
    }
    EXPECT_TRUE(sawSome);
    EXPECT_TRUE(sawNone);
}

TEST_F(CharacterCreateTest, DefinitionWithoutBaseIdleStartsOnItsLowestAnimation)
{
    chartest::ForgetAnims(0);
    // Animation 40 is declared before 12, so a start on 12 shows that the lowest id wins and not
    // the first one declared.
    chartest::DeclareAnim(0, 40, CharAnimInfo{});
    chartest::DeclareAnim(0, 12, CharAnimInfo{});
    CharacterInstance* c = Character_CreateOfType(0, 0);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->animation.current, 12);
    CharacterInstance* d = Character_CreateOfType(1, 0);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->animation.current, kAnimIdle);
    EXPECT_EQ(d->typeBlock.effect, -1);
    EXPECT_EQ(d->playerIndex, -1);
}

TEST_F(CharacterCreateTest, CrowdCharactersTakeOneLayerOfEachTable)
{
    world.params[0].traits = kTypeCrowd;
    std::set<uint32_t> seen;
    for (int32_t i = 0; i < 20; ++i) {
        CharacterInstance* c = Make(0);
        ASSERT_NE(c, nullptr);
        const uint32_t m = c->layerMask;
        // Bits 0 and 7 are fixed. With one bit from each of the three tables a mask may be 0x81 +
        // 0x100 + 0x2 + 0x4 = 0x187, and nothing above bit 10 can be set.
        EXPECT_EQ(m & 0x81u, 0x81u);
        auto count = [m](std::initializer_list<int32_t> t) {
            int32_t n = 0;
            for (int32_t b : t)
                n += (m >> b) & 1;
            return n;
        };
        EXPECT_EQ(count({8, 9, 10}), 1);
        EXPECT_EQ(count({1, 3, 5}), 1);
        EXPECT_EQ(count({2, 4, 6}), 1);
        EXPECT_EQ(m & ~0x7FFu, 0u);
        seen.insert(m);
        Character_Remove(nullptr, c);
    }
    EXPECT_GT(seen.size(), 1u);
}

} // namespace

namespace {

TEST_F(CharacterCreateTest, ACharacterGetsItsTypesLightRecords)
{
    CharacterParams& car = world.params[1];
    CharHeadLight lights[5];
    lights[0].locator = 2;
    car.headLights = lights;
    const float p[3] = {};
    CharacterInstance* player = Character_Create(1, p, 0, "Default", nullptr, 0, nullptr, nullptr, 0, 0, kNoItems, 0);
    CharacterInstance* ai = Character_Create(1, p, 0, "Default", nullptr, 0, nullptr, nullptr, 0, 0, kNoItems, -1);
    ASSERT_TRUE(player && ai);
    ASSERT_NE(CharLights_SetOf(player), nullptr);
    EXPECT_EQ(CharLights_SetOf(player)->effects[0].locator, 2);
    EXPECT_EQ(CharLights_SetOf(player)->effects[1].locator, -1);
    EXPECT_EQ(CharLights_SetOf(ai)->effects[0].locator, 2) << "every character of the type";
    CharacterInstance* walker = Character_Create(0, p, 0, "Default", nullptr, 0, nullptr, nullptr, 0, 0, kNoItems, -1);
    ASSERT_NE(walker, nullptr);
    EXPECT_EQ(CharLights_SetOf(walker)->effects[0].locator, -1) << "a type without lights";
}

} // namespace

// A record handed back by a removed rider carries no attachment into the next
// character made in it.
TEST_F(CharacterCreateTest, ANewCharacterStartsFreeOfTheLastOnesAttachment)
{
    CharacterInstance* host = Make(0);
    CharacterInstance* rider = Make(1);
    ASSERT_TRUE(host && rider);
    rider->attachment.partner = host;
    rider->attachment.mode = kAttachRider;
    rider->attachment.hostLocator = 3;
    rider->attachment.riderLocator = 4;
    rider->attachment.offset[1] = 0.5f;
    rider->attachment.flags = 0x7;
    Character_Remove(nullptr, rider);
    CharacterInstance* next = Make(1);
    // The pool has to hand out the same record, otherwise the checks below would look at one that
    // was never attached.
    ASSERT_EQ(next, rider) << "the freed record is taken again";
    EXPECT_EQ(next->attachment.partner, nullptr);
    EXPECT_EQ(next->attachment.mode, kAttachNone);
    EXPECT_EQ(next->attachment.hostLocator, -1);
    EXPECT_EQ(next->attachment.riderLocator, -1);
    EXPECT_FLOAT_EQ(next->attachment.offset[1], 0.0f);
    EXPECT_EQ(next->attachment.flags & 0x7, 0);
}
