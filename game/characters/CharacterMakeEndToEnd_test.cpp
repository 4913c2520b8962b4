/*
 * Plays one level's life through the real creation, switching, snapshot and restore code: two
 * players arrive, three AI characters join, player 0 changes type, and everyone is removed and the
 * players restored. Each stage builds on the state the previous one left in the pool, the player
 * slots and the globals, so the order matters. Body counts in the scene check that characters
 * enter and leave physics along with the pool.
 */
#include "game/characters/CharacterMakeTestSupport_test.h"

#include "physics/Entity.h"

using namespace chartest;

namespace {

class CharacterMakeEndToEndTest : public CharacterMakeTest {};

int32_t BodiesInScene(const KineScene* scene, const CharacterPool* pool)
{
    // Counts only slots in use whose body belongs to this scene, so a body left out of the scene
    // shows up as a shortfall.
    int32_t n = 0;
    for (int32_t i = 0; i < kCharacterPoolSize; ++i) {
        const CharacterInstance& c = pool->instances[i];
        n += (c.stateFlags & kCharInUse) && c.body && c.body->scene == scene ? 1 : 0;
    }
    return n;
}

TEST_F(CharacterMakeEndToEndTest, LevelStartSwitchSnapshotAndRestore)
{
    MakeScene();
    gPlayerStartSources = PlayerStartSources{};
    gCharacterLevel.playerLevel = 1;
    gCharacterLevel.levelStart = 1;
    gSwitchState = SwitchState{};
    static const int16_t party[] = {0, 1, 2, 3};
    gSwitchState.party = party;
    gSwitchState.partyCount = 4;
    Game_FrameTime = 1.0f / 30.0f;

    // Level start: start points from the arrival record, players from the area's list.
    ArrivalStart starts[2];
    starts[0].position[0] = 5.0f;
    starts[0].yaw = 4096;
    starts[1].position[0] = -5.0f;
    ArrivalRecord arrival;
    std::strcpy(arrival.name, "gate");
    arrival.startCount = 2;
    arrival.starts = starts;
    arrival.startsHeld = 2;
    gPlayerStartSources.arrival = &arrival;
    // With every argument null, the arrival record is the source of the start points, as the
    // positions checked below confirm.
    Players_SetStartPoints(nullptr, nullptr, nullptr, nullptr, nullptr, 0);
    EXPECT_STREQ(gDoorArrival.arrivalName, "gate");

    // -1 ends the list, so two players are made and slot 2 stays empty.
    const int16_t defaults[] = {0, 2, -1};
    gCharacterLevel.defaultPlayers = defaults;
    Players_CreateForLevel();
    CharacterInstance* p0 = PlayerSlots[0];
    CharacterInstance* p1 = PlayerSlots[1];
    ASSERT_TRUE(p0 && p1);
    EXPECT_EQ(PlayerSlots[2], nullptr);
    EXPECT_FLOAT_EQ(p0->position[0], 5.0f);
    EXPECT_EQ(p0->yaw, 4096);
    EXPECT_FLOAT_EQ(p1->position[0], -5.0f);
    EXPECT_EQ(BodiesInScene(scene, pool), 2);

    // A formation of three AI characters.
    CharacterFormation formation;
    formation.perRow = 3;
    formation.columnSpacing = 1.5f;
    const float at[3] = {0, 0, 20};
    for (int32_t i = 0; i < 3; ++i) {
        CharacterInstance* c = Character_Create(2, at, 0, "Default", &formation, 1, nullptr, nullptr, 0, 1, nullptr, -1);
        ASSERT_NE(c, nullptr);
        EXPECT_TRUE(c->sideFlags & kCharAIControlled);
    }
    // One bit per member: three characters sharing the formation set bits 0, 1 and 2.
    EXPECT_EQ(formation.memberMask, 0x7u);
    EXPECT_EQ(gSpawnGroupCounts[0], 3);
    // The two players plus the three formation members.
    EXPECT_EQ(BodiesInScene(scene, pool), 5);

    // Player 0 presses next: it turns into type 1 where it stands, keeping its hit points.
    p0->stateFlags |= kCharPlayerControlled;
    // Differs from the 4 that the fixture's types start with, so a switch or restore that reset
    // the hit points would be caught.
    p0->hitPoints = 3;
    p0->typeBlock.control->requested = 0x2;
    p0->typeBlock.control->words[1] = 0x2;
    Character_SwitchCharacter(p0, 0, 1);
    EXPECT_EQ(p0->typeId, 1);
    EXPECT_FLOAT_EQ(p0->position[0], 5.0f);
    EXPECT_EQ(p0->hitPoints, 3);
    // The changed character must still have a body in the same scene.
    EXPECT_EQ(p0->body->scene, scene);
    EXPECT_EQ(Sounds().back(), kSoundSwitchNext);

    // Level change: snapshot over the hub's records, then the second level start restores.
    const CharSelectRecord records[] = {{1, 0, 0x84}, {2, 0, 0x84}, {-1, 0, 0}};
    gCharSelectRecords = records;
    gSnapshotMode = 0;
    // Taken while the players still exist, because the loop below removes every character in use.
    EXPECT_EQ(Players_Snapshot(8), 2);
    for (int32_t i = 0; i < kCharacterPoolSize; ++i)
        if (pool->instances[i].stateFlags & kCharInUse)
            Character_Remove(nullptr, &pool->instances[i]);
    EXPECT_EQ(BodiesInScene(scene, pool), 0);

    gRestoreMode = 1;
    Players_SetStartPoints(nullptr, nullptr, nullptr, nullptr, nullptr, 0);
    Players_CreateForLevel();
    ASSERT_TRUE(PlayerSlots[0] && PlayerSlots[1]);
    // The default list still says 0 for this slot, so type 1 can only come from the snapshot.
    EXPECT_EQ(PlayerSlots[0]->typeId, 1);
    EXPECT_EQ(PlayerSlots[1]->typeId, 2);
    EXPECT_EQ(PlayerSlots[0]->hitPoints, 3);
    EXPECT_EQ(BodiesInScene(scene, pool), 2);
    // Creating the players uses up the restore request.
    EXPECT_EQ(gRestoreMode, 0);
}

} // namespace
