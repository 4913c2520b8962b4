/*
 * Checks respawning against a level fixture: which start point wins, what is reset with and
 * without placing, and how the final height is chosen. The fixture saves the global start point
 * table around each test, so tests may overwrite entries freely. Each test takes a character with
 * leftover motion and flags, so a skipped reset shows up as a stale value.
 */
#include "game/characters/CharacterRespawn.h"

#include "game/characters/CharacterTestSupport_test.h"
#include "gameapi/kine/CollisionQueries.h"

#include <gtest/gtest.h>

namespace {

using chartest::CharacterLevelTest;

class CharacterRespawnTest : public CharacterLevelTest {
protected:
    void SetUp() override
    {
        // The base sets up first, and TearDown undoes the steps in reverse.
        CharacterLevelTest::SetUp();
        for (int32_t i = 0; i < kMaxPlayers; ++i)
            kept[i] = gPlayerStartPoints[i];
    }
    void TearDown() override
    {
        for (int32_t i = 0; i < kMaxPlayers; ++i)
            gPlayerStartPoints[i] = kept[i];
        CharacterLevelTest::TearDown();
    }

    // Gives each field a value that differs from its reset value. State bit 4 falls in the cleared
    // range of bits 3 to 6, and bit 12 is cleared on its own.
    CharacterInstance* Moving(int8_t player)
    {
        CharacterInstance* c = Take();
        c->playerIndex = player;
        c->position[0] = 9.0f;
        c->position[1] = 1.0f;
        c->position[2] = -3.0f;
        c->velocity[0] = 2.0f;
        c->velocity[2] = -1.0f;
        c->previousGroundHeight = 0.5f;
        c->stateFlags |= (1u << 4) | (1u << 12);
        return c;
    }

    PlayerStartPoint kept[kMaxPlayers];
};

TEST_F(CharacterRespawnTest, WithoutAStartPointTheCharacterGoesToItsPlayersStart)
{
    static const float start1[3] = {4.0f, 0.5f, 6.0f};
    static const float given[3] = {-1.0f, 2.0f, 3.0f};
    // Empties the whole table so that only the entries set below can supply a start point.
    for (PlayerStartPoint& s : gPlayerStartPoints)
        s = PlayerStartPoint{};
    // Slot 0 holds a different point, so a lookup that ignored the player index would give x = -1
    // instead of 4.
    gPlayerStartPoints[0].position = given;
    gPlayerStartPoints[1].position = start1;
    gPlayerStartPoints[1].yaw = 0x4000;

    CharacterInstance* c = Moving(1);
    Character_Respawn(c, 1, nullptr, 0);
    EXPECT_EQ(c->position[0], 4.0f);
    EXPECT_EQ(c->position[2], 6.0f);
    EXPECT_EQ(c->previousPosition[0], 4.0f);
    EXPECT_EQ(c->velocity[0], 0.0f);
    EXPECT_EQ(c->velocity[2], 0.0f);
    EXPECT_EQ(c->yaw, 0x4000);
    EXPECT_NEAR(c->facing[0], 1.0f, 1e-5f);
    EXPECT_TRUE(c->sched & (1u << 14)); // a player's respawn is marked

    // A given start point wins over the player's.
    CharacterInstance* d = Moving(1);
    Character_Respawn(d, 1, given, 0);
    EXPECT_EQ(d->position[0], -1.0f);
    EXPECT_EQ(d->position[1], 2.0f);
}

TEST_F(CharacterRespawnTest, AFailedLookupLeavesThePositionButStillCleansUp)
{
    // With no position in the table and a null argument, there is no start point from either
    // source.
    for (PlayerStartPoint& s : gPlayerStartPoints)
        s = PlayerStartPoint{};
    CharacterInstance* c = Moving(0);
    Character_Respawn(c, 1, nullptr, 0);
    EXPECT_EQ(c->position[0], 9.0f);
    EXPECT_EQ(c->position[2], -3.0f);
    EXPECT_EQ(c->velocity[0], 0.0f);
    // Spelled out because the constant is local to the respawn source file.
    EXPECT_EQ(c->previousGroundHeight, 2000000.0f);
    EXPECT_FALSE(c->stateFlags & ((1u << 4) | (1u << 12)));
}

TEST_F(CharacterRespawnTest, WithoutPlacingOnlyTheTransientStateIsReset)
{
    static const float start[3] = {4.0f, 0.5f, 6.0f};
    // The same point is in the table and in the argument, so a move by either route would show as
    // x = 4.
    gPlayerStartPoints[0].position = start;
    CharacterInstance* c = Moving(0);
    Character_Respawn(c, 0, start, 0);
    EXPECT_EQ(c->position[0], 9.0f);      // not moved
    EXPECT_EQ(c->velocity[0], 2.0f);      // motion kept
    EXPECT_EQ(c->previousGroundHeight, 2000000.0f);
    EXPECT_EQ(c->lifeScale, 1.0f);
    EXPECT_TRUE(c->flags4536 & (1u << 15));
    Character_Respawn(nullptr, 1, start, 1); // a null character does nothing
}

} // namespace

namespace {

TEST_F(CharacterRespawnTest, ARespawnDropsToTheFloorOrToTheStartProbesHeight)
{
    // A real floor with its top at 0, a little below the start point.
    MakeScene();
    KineScene* keptWorld = Collision_GetWorld();
    Collision_SetWorld(scene);
    // Static, so the lambda below can read it without a capture while each case changes its value.
    static float gStart = 2000000.0f;
    gCharacterServices.startHeight = [](CharacterInstance*) { return gStart; };
    static const float start[3] = {1.0f, 0.3f, 1.0f};
    struct Case {
        const char* label;
        int32_t drop;
        uint32_t traits, riderFlags;
        float startHeight;
        bool onFloor; // else at y
        float y;
    } cases[] = {
        {"dropped onto the floor", 1, 0, 0, 2000000.0f, true, 0.0f},
        {"a vehicle takes the probe's height", 1, kTypeVehicle, 0, 0.75f, false, 0.75f},
        {"not dropped, the probe found ground", 0, 0, 0, 1.5f, false, 1.5f},
        {"not dropped, no ground", 0, 0, 0, 2000000.0f, false, 0.3f},
        {"dontfixtofloor", 1, 0, kRiderDontFixToFloor, 1.5f, false, 0.3f},
    };
    // The last case has both a drop request and a probe height of 1.5, yet expects 0.3: the rider
    // flag is tested before either is used.
    for (const Case& k : cases) {
        params[0].traits = k.traits;
        params[0].riderFlags = k.riderFlags;
        gStart = k.startHeight;
        CharacterInstance* c = Moving(0);
        Character_Respawn(c, 1, start, k.drop);
        // On the floor the capsule's bottom rests on its top.
        const float y = k.onFloor ? -c->capsuleBottom * c->lifeScale : k.y;
        EXPECT_NEAR(c->position[1], y, 1e-4f) << k.label;
        // Placed on the floor, the previous values keep the start point.
        EXPECT_NEAR(c->previousPosition[1], k.onFloor ? start[1] : y, 1e-4f) << k.label;
        // Every case takes a fresh character, so it is given back before the next one starts.
        Character_Remove(nullptr, c);
    }
    Collision_SetWorld(keptWorld);
}

} // namespace
