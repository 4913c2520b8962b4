/*
 * Drives collecting, ownership, drawing and spilling of pickups through frames on a small world.
 * Most tests place pickups by a letter code near player 0, run Frame() and read back the state
 * bits, the stud totals and the counters. A pickup has to be drawn before it can be taken, so
 * camera, zones and kind availability matter even where a test is about reach. Thrown studs and
 * hearts first fly as parts in effectParts; a stud that comes to rest becomes a pickup in the
 * manager's runtime list. Much of the state is global, so many tests keep a copy and put it back
 * at the end.
 */
#include "game/pickups/PickupTestSupport_test.h"

#include "game/progress/SaveData.h"
#include "game/progress/SaveDataTestSupport_test.h"
#include "game/extras/Extras.h"
#include "game/levels/LevelTable.h"
#include "game/levels/SuperCounter.h"
#include "game/levels/CollectedKits.h"
#include "game/characters/CharacterHits.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/CharacterUpdate.h"
#include "game/controls/GamePads.h"
#include "game/sound/GameSoundsScope_test.h"
#include "ry2api/rycore/rypad.h"
#include "game/chartypes/CharList.h"
#include "game/front-end/PageStackTestSupport_test.h"
#include "game/chartypes/CharRecords.h"
#include "game/chartypes/CharText.h"
#include "game/pickups/StudValues.h"
#include "game/gizmos/GizmoValueSpill.h"
#include "ry2api/ry3d/rybillboards.h"
#include "ry2api/rycore/RyCameraTestSupport_test.h"
#include "game/gizmos/GizmoGroundTestSupport_test.h"
#include "game/gizmos/GizmoObstacle.h"
#include "game/gizmos/GizmoTechno.h"
#include "game/hud/TorpedoPackets.h"
#include "game/pickups/PickupsInstall.h"
#include "game/chartypes/CollectionTestSupport_test.h"
#include "game/app/GameHooks.h"
#include "game/pickups/CrestIcons.h"
#include "game/levels/EffectSlots.h"
#include "gameapi/editor/EdTestSupport_test.h"
#include "gameapi/effects/objects/part/ParticleSystem.h"
#include "gameapi/effects/objects/part/ParticleTestSupport_test.h"
#include "gameapi/keyword-files/EffectScript.h"
#include "gameapi/keyword-files/EffectScriptTestSupport_test.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

using namespace pickup_test;

namespace {

// Adds the two game sounds the tests count to the pickup fixture: 60 for a heart, 239 for a
// spawned value.
class PickupCollectTest : public PickupFixture {
public:
    void SetUp() override
    {
        // The base set-up goes first, because the next line already uses the world and the
        // manager.
        PickupFixture::SetUp();
        // A null progress means a fresh start: the placed pickups lose their collected state and
        // ownership is worked out anew.
        Pickups()->LoadProgress(&world, nullptr);
        sounds_ = std::make_unique<game::test::GameSounds>(std::initializer_list<int32_t>{60, 239});
        // A fatal failure in SetUp keeps the test body from running, so no test counts voices on
        // sounds that did not load.
        ASSERT_TRUE(sounds_->ok());
    }
    void TearDown() override
    {
        // Released by hand before the base tears down. Left to the destructor, the sounds would
        // outlive the fixture's own state, since the destructor runs after TearDown.
        sounds_.reset();
        PickupFixture::TearDown();
    }
    // The voices of the game sound playing on the real sound thing.
    int32_t Count(int32_t id) const
    {
        // An id stands in the list once for each voice playing it, so counting equal entries gives
        // the number of voices. A voice from an earlier step may still be among them; tests that
        // repeat a sound compare with a count taken before.
        const std::vector<int32_t> playing = sounds_->Playing();
        return static_cast<int32_t>(std::count(playing.begin(), playing.end(), id));
    }

private:
    std::unique_ptr<game::test::GameSounds> sounds_;
};

TEST_F(PickupCollectTest, ChallengeModeShowsAndCollectsOnlyCharkits)
{
    // Stud and kit both lie within player 0's reach, the kit 0.2 to the side. That the kit goes
    // and the stud stays is therefore due to the mode and not to distance.
    GizmoPickup* stud = Place('s', 100.0f, 0.5f, 100.0f, "stud");
    GizmoPickup* kit = Place('c', 100.0f, 0.5f, 100.2f, "kit");
    gPlayState.challengeMode = 1;
    Frame();
    EXPECT_FALSE(stud->Has(kPickupDrawn));
    EXPECT_FALSE(stud->Has(kPickupCollected));
    EXPECT_TRUE(kit->Has(kPickupCollected));
    EXPECT_EQ(gPickupGame.charkitCounter, 1);
    // The stud was held back and not removed: with the mode off, the very next frame takes it.
    gPlayState.challengeMode = 0;
    Frame();
    EXPECT_TRUE(stud->Has(kPickupCollected));
}

// In a vehicle area everyone collects in a wide circle: a stud high over a walker's head is
// taken there, and left where the ellipsoids must meet.
TEST_F(PickupCollectTest, InAVehicleAreaAWalkerCollectsInTheWideCircle)
{
    // The player's centre is at height 0.5, so the stud hangs 2.5 above it. The check that it is
    // drawn in the first frame matters, because an undrawn pickup would be left for that reason
    // alone.
    GizmoPickup* stud = Place('s', 100.0f, 3.0f, 100.0f, "high");
    Frame();
    EXPECT_TRUE(stud->Has(kPickupDrawn));
    EXPECT_FALSE(stud->Has(kPickupCollected)) << "too high for the ellipsoid test";
    area.flags |= kAreaVehicle;
    Frame();
    EXPECT_TRUE(stud->Has(kPickupCollected)) << "the wide circle reaches it";
}

TEST_F(PickupCollectTest, OwnedCollectablesShowAndCountAsStuds)
{
    GizmoPickup* zorezir = Place('m', 100.0f, 0.5f, 100.0f, "mk1");
    GizmoPickup* brick = Place('G', 0.0f, 0.5f, 0.0f, "gb");
    // The zorezir is owned once a piece of the area's counter that lists it
    // for this level is in the game's collected list.
    LevelRecord level;
    level.index = 3;
    world.level = &level;
    SuperCounterRecord counters[1];
    // The placed pickup is mk1, but the piece added to the collected list further down is mk2. The
    // different names show that ownership goes through the counter that lists both, and not
    // through the pickup's own name. Both entries must carry level 3, the index of the current
    // level.
    std::strcpy(counters[0].entries[0].name, "mk1");
    std::strcpy(counters[0].entries[1].name, "mk2");
    counters[0].entries[0].levels[0] = counters[0].entries[1].levels[0] = 3;
    counters[0].entryCount = 2;
    area.superCounters = counters;
    area.superCounterCount = 1;
    // The collected list is global and is emptied here, so a copy by value is kept and written
    // back at the end.
    const CollectedKitList keptKits = gCollectedKits;
    CollectedKits_Reset();
    Pickups()->LoadProgress(&world, nullptr);
    EXPECT_EQ(Pickups_SubstituteKind(zorezir), kPickupZorezir);
    ASSERT_TRUE(CollectedKits_Add("mk2", 3));
    // Loading again after the list has changed refreshes the pickup's ownership; the substitute
    // kind is then blue.
    Pickups()->LoadProgress(&world, nullptr);
    EXPECT_EQ(Pickups_SubstituteKind(zorezir), kPickupBlue);
    EXPECT_EQ(Pickups_SubstituteKind(brick), kPickupGoldBrick) << "the progress keeps no owned gold brick";
    Frame();
    EXPECT_TRUE(zorezir->Has(kPickupCollected));
    // The owned zorezir pays as the blue stud it stands for, which is worth 1000.
    EXPECT_EQ(Studs(0), 1000u);
    // Fatal on purpose: front() on an empty list is undefined behaviour.
    ASSERT_FALSE(models->Drawn().empty());
    EXPECT_EQ(models->Drawn().front(), 196 + zorezir->variant); // drawn as a blue stud
    gCollectedKits = keptKits;
    // The counters and the level record are locals of this test, while the area and the world live
    // on into TearDown. The pointers are cleared so that nothing follows them after the body ends.
    area.superCounters = nullptr;
    area.superCounterCount = 0;
    world.level = nullptr;
}

// A red brick the save records as found: the area's mark turns the kind off
// (the brick is neither drawn nor taken), the level's mark alone owns the
// level's copy, which then counts as a stud of its substitute kind.
TEST_F(PickupCollectTest, ARedBrickTheSaveRecordsAsFoundIsOwned)
{
    ScopedSaveData save;
    ASSERT_TRUE(save.allocated());
    AreaRecord* const savedAreas = gAreas;
    LevelRecord* const savedLevels = gLevels;
    const int32_t savedAreaCount = gAreaCount, savedLevelCount = gLevelCount;
    LevelRecord levels[2];
    levels[1].index = 7; // the progress entry goes by the level's own index
    area.index = 0;
    // The fixture's one area serves as a table of one, which fits its index 0.
    gAreas = &area, gAreaCount = 1, gLevels = levels, gLevelCount = 2;
    world.level = &levels[1];
    // The area word is at byte 8 of entry 0. The level word is that of entry 7, from
    // levels[1].index, and not of entry 1, its place in the array.
    const uint32_t areaWord = SaveLayout::kAreas + 8, levelWord = SaveLayout::kLevels + SaveLayout::kLevelEntryBytes * 7;

    GizmoPickup* brick = Place('r', 100.0f, 0.5f, 100.0f, "rb");
    Pickups()->LoadProgress(&world, nullptr);
    EXPECT_FALSE(brick->stateBits & kPickupOwnedRedBrick);
    EXPECT_EQ(Pickups_SubstituteKind(brick), kPickupRedBrick);

    gSaveData.block.SetU32(levelWord, 0x10000000u);
    Pickups()->LoadProgress(&world, nullptr);
    EXPECT_TRUE(brick->stateBits & kPickupOwnedRedBrick);
    EXPECT_NE(Pickups_SubstituteKind(brick), kPickupRedBrick);
    Pickups_UpdateKindAvailability(&world);
    EXPECT_FALSE(Pickups_Kind(kPickupRedBrick)->disabled) << "only the area's mark turns the kind off";

    // The area's mark is read directly by Pickups_UpdateKindAvailability: the kind goes off
    // without another LoadProgress.
    gSaveData.block.SetU32(areaWord, 0x200u);
    Pickups_UpdateKindAvailability(&world);
    EXPECT_TRUE(Pickups_Kind(kPickupRedBrick)->disabled);
    // With the level's mark cleared, only the area's mark is left to make the second brick owned.
    gSaveData.block.SetU32(levelWord, 0);
    GizmoPickup* second = Place('r', 0.0f, 0.5f, 0.0f, "rb2");
    Pickups()->LoadProgress(&world, nullptr);
    EXPECT_TRUE(second->stateBits & kPickupOwnedRedBrick) << "the area's mark owns it too";

    world.level = nullptr;
    gAreas = savedAreas, gAreaCount = savedAreaCount, gLevels = savedLevels, gLevelCount = savedLevelCount;
    // Runs after the tables are back, so that the kind's disabled flag is worked out from them and
    // does not keep the value it got from this test's area record.
    Pickups_UpdateKindAvailability(&world);
}

// Switching on the pickups a super counter of the area lists counts them: each
// one goes inactive again until the last one completes the set and stays on.
TEST_F(PickupCollectTest, SwitchedOnPickupsOfASuperCounterStayOffUntilTheSetCompletes)
{
    GizmoPickup* first = Place('s', 100.0f, 0.5f, 100.0f, "piece1");
    GizmoPickup* last = Place('s', 100.0f, 0.5f, 100.0f, "piece2");
    GizmoPickup* other = Place('s', 100.0f, 0.5f, 100.0f, "other");
    LevelRecord level;
    level.index = 4;
    world.level = &level;
    SuperCounterRecord counters[1];
    const char* names[2] = {"piece1", "piece2"};
    GizmoPickup* pickups[2] = {first, last};
    for (int i = 0; i < 2; ++i) {
        std::strcpy(counters[0].entries[i].name, names[i]);
        counters[0].entries[i].levels[0] = 4;
        // The counter entry refers to its pickup by handle, besides the name and the level.
        counters[0].entries[i].pickup = Gizmo_Handle(pickups[i]);
    }
    counters[0].entryCount = 2;
    area.superCounters = counters;
    area.superCounterCount = 1;

    // Switching off counts nothing: after three calls with 0 and one with 1 the counter stands at
    // 1.
    for (GizmoPickup* p : {first, last, other})
        p->SetActive(0);
    first->SetActive(1);
    EXPECT_EQ(counters[0].collected, 1);
    EXPECT_FALSE(first->flags & kGizmoActive) << "held back until the set is complete";
    other->SetActive(1);
    EXPECT_TRUE(other->flags & kGizmoActive) << "a pickup no counter lists";
    EXPECT_EQ(counters[0].collected, 1);
    // The second of two entries brings collected up to entryCount, so this pickup is not sent back
    // to inactive and is marked as appeared.
    last->SetActive(1);
    EXPECT_EQ(counters[0].collected, 2);
    EXPECT_TRUE(last->flags & kGizmoActive);
    EXPECT_TRUE(last->Has(kPickupAppeared));

    area.superCounters = nullptr;
    area.superCounterCount = 0;
    world.level = nullptr;
}

// A crest is owned once its area's save entry (byte 10, a bit per crest) or
// this level's status records it; the other crests stay to be found.
TEST_F(PickupCollectTest, ACrestTheAreaOrTheLevelStatusRecordsIsOwned)
{
    ScopedSaveData save;
    ASSERT_TRUE(save.allocated());
    AreaRecord* const savedAreas = gAreas;
    const int32_t savedAreaCount = gAreaCount;
    const LevelStatus savedStatus = gLevelStatus;
    area.index = 1;
    gAreas = &area, gAreaCount = 2;
    GizmoPickup* crestA = Place('z', 100.0f, 0.5f, 100.0f, "ca");
    GizmoPickup* crestB = Place('q', 100.0f, 0.5f, 100.0f, "cb");
    GizmoPickup* crestC = Place('w', 100.0f, 0.5f, 100.0f, "cc");
    // The area's index is 1, so its entry begins one kAreaEntryBytes after kAreas. Bit 0 of that
    // entry's byte 10 is crest A; crest B is recorded in the level status instead, so each source
    // is tested alone.
    gSaveData.block.SetU8(SaveLayout::kAreas + SaveLayout::kAreaEntryBytes + 10, 0x1);
    gLevelStatus.flags = 1u << 2; // crest B arrived in this level
    Pickups()->LoadProgress(&world, nullptr);
    EXPECT_TRUE(crestA->stateBits & kPickupOwnedCrest);
    EXPECT_TRUE(crestB->stateBits & kPickupOwnedCrest);
    EXPECT_FALSE(crestC->stateBits & kPickupOwnedCrest);
    gLevelStatus = savedStatus;
    gAreas = savedAreas, gAreaCount = savedAreaCount;
}

TEST_F(PickupCollectTest, TheCharactersFramePassCollectsForCharactersInPlayOnly)
{
    // Each stud lies at one of the two characters, so the difference in the result comes from the
    // characters' state and not from reach.
    GizmoPickup* mine = Place('s', 100.0f, 0.5f, 100.0f, "mine");
    GizmoPickup* theirs = Place('s', 110.0f, 0.5f, 100.0f, "theirs");
    Pickups()->LoadProgress(&world, nullptr);
    players[1].stateFlags = 1; // in the list, not in play
    CharacterInstance* const savedInstances = gCharacterInstances;
    const int32_t savedCount = gCharacterCount;
    gCharacterInstances = players;
    gCharacterCount = 2;
    // These steps stand in for Frame() so that collecting runs through Characters_ExtrasPass. The
    // order counts: availability decides what may be drawn, the old drawn bits are cleared, Draw
    // sets the new ones, and collecting relies on them.
    Pickups_UpdateKindAvailability(&world);
    Pickups_ClearDrawnBits(Pickups());
    Pickups()->Draw(&world, 1.0f / 60.0f);
    Characters_ExtrasPass();
    gCharacterInstances = savedInstances;
    gCharacterCount = savedCount;
    EXPECT_TRUE(mine->Has(kPickupCollected));
    EXPECT_GT(Studs(0), 0u);
    EXPECT_FALSE(theirs->Has(kPickupCollected));
}

// A machine character worked through a techno collects for the player working it.
TEST_F(PickupCollectTest, AMachineWorkedThroughATechnoCollectsForItsOperator)
{
    GizmoPickup* stud = Place('s', 110.0f, 0.5f, 100.0f, "by the machine");
    Pickups()->LoadProgress(&world, nullptr);
    GizmoTechno techno;
    // Three things make player 0 the operator of player 1: the techno targets that character,
    // player 0's action gizmo is this techno, and player 0's current action is the techno action.
    techno.target = &players[1];
    techno.targetKind = kTechnoTargetCharacter;
    players[0].actionGizmo = Gizmo_Handle(&techno);
    players[0].typeBlock.action.id = static_cast<int16_t>(gTechnoUser.technoAction);
    Pickups_UpdateKindAvailability(&world);
    Pickups_ClearDrawnBits(Pickups());
    Pickups()->Draw(&world, 1.0f / 60.0f);
    // Collecting runs for the machine, at whose place the stud lies, yet the studs land in player
    // 0's record.
    Character_CollectPickups(&world, &players[1]);
    // The techno is a local, so the handle to it is dropped before it goes out of scope.
    players[0].actionGizmo = nullptr;
    players[0].typeBlock.action.id = -1;
    EXPECT_TRUE(stud->Has(kPickupCollected));
    EXPECT_GT(Studs(0), 0u) << "counted to the operator";
    EXPECT_EQ(Studs(1), 0u);
}

TEST_F(PickupCollectTest, ReachAnywhereMagnetAndTheCollectFilter)
{
    GizmoPickup* far = Place('s', 0.0f, 0.5f, 0.0f, "far");
    GizmoPickup* near = Place('g', 100.9f, 0.5f, 100.0f, "near"); // 0.6 beyond the box, reach 0.45
    // Camera and draw distance are set so that both studs are drawn. What keeps them from being
    // taken in the first frame is then the reach alone.
    SetCamera(50.0f, 50.0f);
    Pickups()->drawDistance = 1000.0f;
    Frame();
    EXPECT_FALSE(far->Has(kPickupCollected));
    EXPECT_FALSE(near->Has(kPickupCollected));
    // This option lifts the distance test for the one pickup: it lies at the origin, some 141
    // units from the player, and is still taken.
    far->options = kPickupAnywhere;
    Frame();
    EXPECT_TRUE(far->Has(kPickupCollected));
    // Tripled, the reach is 3 x 0.45 = 1.35, which covers the gap of 0.6.
    gExtras.mask = 0x10000; // the magnet triples the reach of valued studs
    Frame();
    EXPECT_TRUE(near->Has(kPickupCollected));
    // The silver stud's 10 and the gold stud's 100.
    EXPECT_EQ(Studs(0), 110u);

    // Inside an area of the level a gold brick is refused.
    GizmoPickup* token = Place('G', 100.0f, 0.5f, 100.0f, "gb");
    const GameHookState keptHooks = gGameHookState;
    gGameHookState.areaHistoryId = 3;
    Frame();
    gGameHookState = keptHooks;
    EXPECT_FALSE(token->Has(kPickupCollected));
    // A refusal leaves a mark of its own on the pickup, apart from its not being collected.
    EXPECT_TRUE(token->Has(kPickupRefused));
}

TEST_F(PickupCollectTest, ACoinMagnetTypeReachesAsFarAsTheMagnetExtra)
{
    GizmoPickup* near = Place('g', 100.9f, 0.5f, 100.0f, "near"); // 0.6 beyond the box, reach 0.45
    SetCamera(50.0f, 50.0f);
    Pickups()->drawDistance = 1000.0f;
    // A character type of the test's own, so that the flag can be set without touching the shared
    // records. Type and params are locals, hence the saved entry is put back before the test ends.
    CharacterParams params;
    CharListEntry type;
    type.params = &params;
    CharListEntry* const saved = players[0].entry;
    players[0].entry = &type;
    Frame();
    EXPECT_FALSE(near->Has(kPickupCollected));
    params.flagWords[kFlagWordF] |= 1u << 28;
    // Ties the raw bit to the flag's name. If the bit moved to another place, the test would stop
    // here and not fail later with a puzzling reach.
    ASSERT_TRUE(CharText_HasFlag(&type, "always_coinmagnet"));
    Frame();
    players[0].entry = saved;
    EXPECT_TRUE(near->Has(kPickupCollected));
    EXPECT_EQ(Studs(0), 100u);
}

TEST_F(PickupCollectTest, ATokenCollectedInThisGameIsOwnedAtTheNextLoad)
{
    GizmoPickup* token = Place('d', 100.0f, 0.5f, 100.0f, "tok");
    // A zeroed block, as long as the span from the unlock bytes to the end of the character bytes,
    // takes the place of the save's unlocks. No character is unlocked at the start, which the
    // first check depends on.
    uint8_t collected[SaveLayout::kCharacterBytes - SaveLayout::kCharacterUnlocks] = {};
    const CrestServices saved = gCrests;
    uint8_t* const savedUnlocks = gSaveData.characterUnlocks;
    gSaveData.characterUnlocks = collected;
    token->characterId = 13;
    Pickups_MarkOwned(&world, token);
    EXPECT_FALSE(token->stateBits & kPickupOwnedToken);
    // Collecting the token for character 13 is enough for ownership; the pickup object itself is
    // not touched and learns of it at the next Pickups_MarkOwned.
    TokenPickup_Collect(&world, 13);
    Pickups_MarkOwned(&world, token);
    EXPECT_TRUE(token->stateBits & kPickupOwnedToken);
    // Cleared by hand, so that the mark just set for character 13 cannot carry over into the check
    // for -1.
    token->stateBits = 0;
    token->characterId = -1; // no character: never owned
    Pickups_MarkOwned(&world, token);
    EXPECT_FALSE(token->stateBits & kPickupOwnedToken);
    gCrests = saved;
    gSaveData.characterUnlocks = savedUnlocks;
}

TEST_F(PickupCollectTest, HeartsAtFullHitPointsStillCountAndSound)
{
    GizmoPickup* heart = Place('h', 100.0f, 0.5f, 100.0f, "h");
    // The two health values are separate: the player health kept in the type block rises from 3 to
    // 4, while the hit points already stand at 4 and stay there. The heart is used up and sounds
    // all the same.
    players[0].typeBlock.playerHealth = 3;
    Frame();
    EXPECT_TRUE(heart->Has(kPickupCollected));
    EXPECT_EQ(players[0].hitPoints, 4);
    EXPECT_EQ(players[0].typeBlock.playerHealth, 4);
    EXPECT_EQ(Count(60), 1);
    players[0].hitPoints = 2;
    // With the last argument 0 the heart adds one hit point, from 2 to 3. The player health is at
    // its limit of 4 and does not move.
    Pickups_HeartPickedUp(&players[0], players[0].centre, 1, 0);
    EXPECT_EQ(players[0].hitPoints, 3);
    EXPECT_EQ(players[0].typeBlock.playerHealth, 4); // not past 4
    Pickups_HeartPickedUp(&players[0], players[0].centre, 1, 1);
    EXPECT_EQ(players[0].hitPoints, 4);
}

// A rumbling kind (a heart) shakes the collector's own pad briefly; in a
// bonus area a valued kind takes the bonus pattern. The pad's motor stands
// in for the device.
TEST_F(PickupCollectTest, ARumblingKindShakesTheCollectorsPad)
{
    struct Shake {
        RyPadRecord* pad;
        int32_t level, pattern;
        float strength;
    };
    // The replacement rumble function captures nothing, so it can reach the list only through
    // static storage. For the same reason the list outlives the test and has to be cleared at the
    // start of each run.
    static std::vector<Shake> shakes;
    shakes.clear();
    const PadRumbleEntry savedRumble = gPadRumble;
    gPadRumble = [](RyPadRecord* pad, float, int32_t level, int32_t pattern, float strength) {
        shakes.push_back({pad, level, pattern, strength});
    };
    RyPadRecord padRecord{};
    GamePadState pad;
    pad.engineRecord = &padRecord;
    players[0].typeBlock.control = &pad;
    players[0].stateFlags |= kCharPlayerControlled;
    players[0].hitPoints = 2;
    GizmoPickup* heart = Place('h', 100.0f, 0.5f, 100.0f, "h");
    Frame();
    EXPECT_TRUE(heart->Has(kPickupCollected));
    // Fatal on purpose, since the next checks index the first entry.
    ASSERT_EQ(shakes.size(), 1u);
    EXPECT_EQ(shakes[0].pad, &padRecord);
    EXPECT_EQ(shakes[0].level, 25); // a tenth of full strength
    EXPECT_FLOAT_EQ(shakes[0].strength, 0.1f);
    EXPECT_EQ(shakes[0].pattern, 0) << "a heart has no value: the plain pattern";

    // A stud has no rumble flag.
    shakes.clear();
    Place('s', 100.0f, 0.5f, 100.0f, "s");
    Frame();
    EXPECT_TRUE(shakes.empty());
    // The pad state is a local, so the player must not keep a pointer to it.
    players[0].typeBlock.control = nullptr;
    gPadRumble = savedRumble;
}

TEST_F(PickupCollectTest, StudValuesSplitCapAndSound)
{
    // One value and the studs expected of each of the first four kinds, worth 10, 100, 1000 and
    // 10000. 12345 splits into 4 x 10 + 3 x 100 + 2 x 1000 + 1 x 10000 = 12340, and the odd 5 is
    // dropped. 600000 gives 2 x 1000 + 51 x 10000 = 512000, so large values are capped. 5 is less
    // than the smallest stud: no part and no sound.
    struct Case {
        uint64_t value;
        int32_t counts[4];
        int32_t sounds;
    } cases[] = {
        {12345, {4, 3, 2, 1}, 1},
        {600000, {0, 0, 2, 51}, 1},
        {5, {0, 0, 0, 0}, 0},
    };
    const float at[3] = {0.0f, 1.0f, 0.0f};
    for (const Case& c : cases) {
        Parts_Reset();
        // Voices of the case before may still be playing, so only the increase is checked.
        const int32_t before = Count(239);
        Pickups_SpawnValue(c.value, 0, 0, at, nullptr, -1, 1.0f, kPickupNoGround, nullptr, 0, 0);
        int32_t counts[4] = {};
        for (int32_t i = 0; i < effectParts.count; ++i) {
            const EffectPart& p = effectParts.parts[i];
            // Slots below count may be dead, so each has to be tested for the live flag.
            if (!(p.flags & PART_STATE_LIVE))
                continue;
            // A part carries a model and no kind. The kind is looked up from the model and written
            // into a scratch pickup; it can index the four counts because a plain value turns into
            // studs of the first four kinds.
            GizmoPickup probe;
            Pickups_KindFromModel(Pickups_PartModel(&p), &probe);
            ++counts[probe.kind];
        }
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(counts[k], c.counts[k]) << c.value << " kind " << k;
        EXPECT_EQ(Count(239) - before, c.sounds) << c.value;
    }
    // Torpedoes fly out as parts of their own kind beside the studs.
    Parts_Reset();
    // A value of 10 and two torpedoes.
    EXPECT_EQ(Pickups_SpawnValue(10, 0, 2, at, nullptr, -1, 1.0f, kPickupNoGround, nullptr, 0, 0), 1);
    const int32_t torpedoModel = Pickups_Kind(kPickupTorpedo)->modelId;
    int32_t torpedoes = 0;
    for (int32_t i = 0; i < effectParts.count; ++i) {
        const EffectPart& p = effectParts.parts[i];
        torpedoes += (p.flags & PART_STATE_LIVE) && Pickups_PartModel(&p) == torpedoModel;
    }
    EXPECT_EQ(torpedoes, 2);
    models->Unload(torpedoModel);
    EXPECT_EQ(Torpedo_Spawn(at, at, 1.0f, kPickupNoGround), 0) << "no part without the torpedo's model";
    // Loaded again at once, so the torpedo's model is missing for that one call only.
    models->Load(torpedoModel);

    Parts_Reset();
    // In challenge mode a value yields neither flying parts nor studs in the player's record.
    gPlayState.challengeMode = 1;
    Pickups_SpawnValue(1000, 0, 0, at, nullptr, 0, 1.0f, kPickupNoGround, nullptr, 0, 1);
    EXPECT_EQ(LiveParts(), 0);
    EXPECT_EQ(Studs(0), 0u);
}

TEST_F(PickupCollectTest, AHitTakesStudsAndTheMultiplierFollowsItsCap)
{
    gPlayerStudRecords[0].studs = 150;
    // In spite of its name the call also takes the loss out of the player's record: 150 are
    // returned and none are left. A caller that means to spill the studs must use the returned
    // number.
    EXPECT_EQ(Character_GetStudLoss(&players[0], 1), 150u);
    EXPECT_EQ(Studs(0), 0u);
    gPlayerStudRecords[0].studs = 5000;
    // With argument 2 the loss is a fifth: 1000 of 5000, leaving 4000.
    EXPECT_EQ(Character_GetStudLoss(&players[0], 2), 1000u);
    EXPECT_EQ(Studs(0), 4000u);

    // From a multiplier of 3, the boost lets a coin raise it to 4, while the extra alone or
    // neither leaves it at 3. The coin pays 10 x 3 = 30 in all three cases, even where the
    // multiplier ends at 4: the payment uses the value from before the rise.
    struct Case {
        uint32_t boost;
        int32_t extra;
        uint8_t after;
    } cases[] = {{1, 0, 4}, {0, 1, 3}, {0, 0, 3}};
    const float at[3] = {0.0f, 0.0f, 0.0f};
    for (const Case& c : cases) {
        gPlayerStudRecords[0] = PlayerStudRecord{};
        gPlayerStudRecords[0].multiplier = 3;
        gPickupGame.boostMask = c.boost;
        gPickupGame.multiplierExtra = c.extra;
        Pickups_CollectCoin(&world, at, kPickupSilver, 0, &players[0]);
        EXPECT_EQ(Studs(0), 30u);
        EXPECT_EQ(gPlayerStudRecords[0].multiplier, c.after);
    }
    gPlayerStudRecords[0] = PlayerStudRecord{};
    gPickupGame.boostMask = 0;
    gPickupGame.multiplierExtra = 0;
    Pickups_CollectCoin(&world, at, kPickupSilver, 0, &players[0]);
    EXPECT_EQ(gPlayerStudRecords[0].multiplier, 1);
    gPickupGame.boostMask = 1;
    Pickups_CollectCoin(&world, at, kPickupSilver, 0, &players[0]);
    EXPECT_EQ(gPlayerStudRecords[0].multiplier, 2);
    // 10 from each coin: the second was paid at a multiplier of 1 and raised it to 2 afterwards.
    EXPECT_EQ(Studs(0), 20u);
}

TEST_F(PickupCollectTest, HeartDropChanceFollowsTheSaveByte)
{
    // The chance is a fraction of 65536 and grows by a quarter for each step the byte is below 9,
    // up to three quarters. 8 gives 1/4 and 6 gives 3/4; 5 would come to 4/4 and is held at 3/4.
    // From 9 upwards the chance is zero.
    struct Case {
        uint8_t b;
        uint32_t chance;
    } cases[] = {{9, 0}, {12, 0}, {8, 65536 / 4}, {6, 3 * 65536 / 4}, {5, 3 * 65536 / 4}};
    for (const Case& c : cases) {
        gPickupGame.saveGameByte = c.b;
        EXPECT_EQ(Pickups_HeartDropChance(), c.chance) << int(c.b);
    }
    gPickupGame.saveGameByte = 9;
    // A chance of zero must fail on every roll, so this check does not depend on the random
    // numbers.
    for (int i = 0; i < 200; ++i)
        EXPECT_EQ(Pickups_RollHeartDrop(), 0);
}

TEST_F(PickupCollectTest, WithoutGravityStudsDriftThenRestAsRuntimePickupsThatExpire)
{
    gPickupGravity = 0.0f;
    const float at[3] = {0.0f, 1.0f, 0.0f};
    const float v[3] = {1.0f, 0.0f, 0.0f};
    EffectPart* part = Pickups_SpawnStudPart(kPickupBlue, at, v, kPickupNoGround, 1.0f);
    ASSERT_NE(part, nullptr);
    int frames = 0;
    // The limit of 400 frames lies above the 302 allowed below, so a stud that does not come to
    // rest fails the test and does not hang it.
    while (Pickups()->runtimePickups.count == 0 && frames < 400) {
        Parts_Update(1.0f / 60.0f);
        ++frames;
    }
    EXPECT_GE(frames, 4 * 60);
    EXPECT_LE(frames, 5 * 60 + 2);
    // The resting stud has moved house: its part is dead and one runtime pickup has taken its
    // place.
    EXPECT_FALSE(part->flags & PART_STATE_LIVE);
    ASSERT_EQ(Pickups()->runtimePickups.count, 1u);
    auto* p = static_cast<GizmoPickup*>(Pickups()->runtimePickups.First());
    EXPECT_EQ(p->kind, kPickupBlue);
    EXPECT_GT(p->position[0], 0.5f);
    // At a steady speed of 1 the stud would cover more than 4 units in its 4 to 5 seconds. Slowing
    // evenly to rest halves that to between 2 and 2.5.
    EXPECT_LT(p->position[0], 3.0f); // slowed linearly to rest
    EXPECT_FLOAT_EQ(p->lifetime, 5.0f);
    bool blinked = false;
    for (int i = 0; i < 60 * 5 + 2 && Pickups()->runtimePickups.count; ++i) {
        Frame();
        // The count is tested again after Frame(), because that call may have removed the pickup;
        // p may be read only while it is still in the list. The result holds for the last hidden
        // frame, which has to fall in the final two seconds.
        if (Pickups()->runtimePickups.count && !static_cast<GizmoPickup*>(Pickups()->runtimePickups.First())->Has(kPickupShown))
            blinked = p->lifetime < 2.0f;
    }
    EXPECT_TRUE(blinked);
    EXPECT_EQ(Pickups()->runtimePickups.count, 0u);
}

TEST_F(PickupCollectTest, HeartPartsHomeGhostsHangAndHeartsCanBeSwitchedOff)
{
    area.flags = kAreaVehicle; // awards directly: hearts home in
    const float at[3] = {0.0f, 0.0f, 0.0f};
    const float zero[3] = {};
    Put(&players[0], 10.0f, -0.5f, 0.0f); // centre (10, 0, 0)
    EffectPart* heart = Pickups_SpawnHeartPart(&players[0], at, zero, 1.0f, kPickupNoGround, nullptr);
    ASSERT_NE(heart, nullptr);
    EXPECT_FLOAT_EQ(heart->lifeLeft, 2.0f);
    heart->lifeLeft = 1.0f;
    // The position follows from the life left, so a time step of 0 is enough. With 1 of 2 seconds
    // left the heart is halfway from 0 to 10, at x = 5, and at the top of its arc; with none left
    // it is at the player's centre.
    Pickups_HeartHoming(heart, 0.0f);
    EXPECT_NEAR(heart->position[0], 5.0f, 1e-4f);
    EXPECT_NEAR(heart->position[1], 2.0f, 1e-4f); // 2.0 above the line at its middle
    heart->lifeLeft = 0.0f;
    Pickups_HeartHoming(heart, 0.0f);
    EXPECT_NEAR(heart->position[0], 10.0f, 1e-4f);
    EXPECT_NEAR(heart->position[1], 0.0f, 1e-4f);

    area.flags = 0;
    EffectPart* ghost = Pickups_SpawnGhostPart(at, zero, kPickupNoGround, 1.0f);
    ASSERT_NE(ghost, nullptr);
    // Ten seconds of frames: the ghost part neither runs out nor falls.
    for (int i = 0; i < 600; ++i)
        Parts_Update(1.0f / 60.0f);
    EXPECT_TRUE(ghost->flags & PART_STATE_LIVE);
    EXPECT_FLOAT_EQ(ghost->position[1], 0.0f);

    gGameConfig.heartsCollect = 0;
    // Null is a regular result here, so callers have to expect it.
    EXPECT_EQ(Pickups_SpawnHeartPart(&players[0], at, zero, 1.0f, kPickupNoGround, nullptr), nullptr);
}

// A player's character touching a flying part takes it: a stud counts, a
// heart heals once it is half a second old and only a hurt character, a ghost
// coin only sounds; a torpedo, a part out of reach and a character out of the
// player slots take nothing.
TEST_F(PickupCollectTest, APlayerTouchingAFlyingPartTakesIt)
{
    const float zero[3] = {};
    const float onPlayer[3] = {100.0f, 0.6f, 100.0f}; // player 0's centre is (100, 0.5, 100)
    const float away[3] = {100.0f, 0.6f, 104.0f};
    EffectPart* stud = Pickups_SpawnStudPart(kPickupGold, onPlayer, zero, kPickupNoGround, 1.0f);
    EffectPart* far = Pickups_SpawnStudPart(kPickupGold, away, zero, kPickupNoGround, 1.0f);
    EffectPart* torpedo = Pickups_SpawnTorpedoPart(onPlayer, zero, kPickupNoGround, 1.0f);
    EffectPart* ghost = Pickups_SpawnGhostPart(onPlayer, zero, kPickupNoGround, 1.0f);
    EffectPart* heart = Pickups_SpawnHeartPart(&players[0], onPlayer, zero, 1.0f, kPickupNoGround, nullptr);
    ASSERT_TRUE(stud && far && torpedo && ghost && heart);
    players[0].hitPoints = 2;
    // A copy has an address of its own outside the players array, and that is what puts it in no
    // player slot. It is moved right next to the far stud, so distance is no reason for leaving
    // it.
    CharacterInstance creature = players[1]; // in play, in no player slot
    Put(&creature, 100.0f, 0.0f, 104.0f);
    Character_CollectPickups(&world, &creature);
    EXPECT_TRUE(far->flags & PART_STATE_LIVE) << "a creature takes no part";

    // One call takes both the stud and the ghost coin: the limit of one pickup a call does not
    // hold for flying parts.
    Character_CollectPickups(&world, &players[0]);
    EXPECT_FALSE(stud->flags & PART_STATE_LIVE);
    EXPECT_GT(Studs(0), 0u);
    EXPECT_FALSE(ghost->flags & PART_STATE_LIVE);
    EXPECT_TRUE(far->flags & PART_STATE_LIVE);
    EXPECT_TRUE(torpedo->flags & PART_STATE_LIVE);
    EXPECT_TRUE(heart->flags & PART_STATE_LIVE) << "too young";
    EXPECT_EQ(players[0].hitPoints, 2);

    // Old enough now, but at 4 hit points the character is not hurt and the heart flies on. Both
    // conditions must be met before it is taken.
    heart->age = 0.6f;
    players[0].hitPoints = 4;
    Character_CollectPickups(&world, &players[0]);
    EXPECT_TRUE(heart->flags & PART_STATE_LIVE) << "not hurt";
    players[0].hitPoints = 2;
    Character_CollectPickups(&world, &players[0]);
    EXPECT_FALSE(heart->flags & PART_STATE_LIVE);
    EXPECT_EQ(players[0].hitPoints, 3);
    EXPECT_EQ(Count(60), 1) << "the heart's sound";
}

// A touched ghost coin counts for a ghost character, or for anyone while the
// ghost extra is on; anyone else only hears it. It goes either way.
TEST_F(PickupCollectTest, AGhostCoinCountsForGhostsOrWithTheGhostExtra)
{
    const ExtrasState savedExtras = gExtras;
    Extras_Init(Extras_GameList());
    const int32_t ghostExtra = Extras_FindByName("CHEAT_COLLECTGHOSTSTUDS");
    // Must be fatal, since the result is used as an index into the extras list.
    ASSERT_GE(ghostExtra, 0);
    CharacterParams params;
    CharListEntry type;
    type.params = &params;
    CharListEntry* const savedEntry = players[0].entry;
    players[0].entry = &type;
    const float zero[3] = {};
    const float onPlayer[3] = {100.0f, 0.6f, 100.0f};
    struct Case {
        bool ghost, extra, counted;
    };
    const Case cases[] = {{false, false, false}, {true, false, true}, {false, true, true}, {true, true, true}};
    for (const Case& k : cases) {
        params.traits = k.ghost ? kTypeGhost : 0u;
        Extras_SetOn(gExtras.list[ghostExtra].definition, k.extra ? 1 : 0);
        EffectPart* coin = Pickups_SpawnGhostPart(onPlayer, zero, kPickupNoGround, 1.0f);
        ASSERT_NE(coin, nullptr);
        // The studs add up from case to case, so each case is measured against its own start.
        const uint64_t before = Studs(0);
        Character_CollectPickups(&world, &players[0]);
        EXPECT_FALSE(coin->flags & PART_STATE_LIVE) << k.ghost << k.extra;
        if (k.counted)
            EXPECT_GE(Studs(0) - before, uint64_t{Pickups_Kind(kPickupGhost)->value}) << k.ghost << k.extra;
        else
            EXPECT_EQ(Studs(0), before) << "heard only";
    }
    players[0].entry = savedEntry;
    gExtras = savedExtras;
}

TEST_F(PickupCollectTest, DrawingCullsByZoneAndDistance)
{
    // Indexed by zone: zone 0 is visible and zone 1 hidden.
    uint8_t zones[2] = {1, 0};
    world.zoneVisibility = zones;
    world.zoneVisibilityCount = 2;
    GizmoPickup* hidden = Place('s', 100.0f, 0.5f, 100.0f, "a");
    hidden->zone = 1;
    Frame();
    EXPECT_FALSE(hidden->Has(kPickupDrawn));
    EXPECT_FALSE(hidden->Has(kPickupCollected)); // not drawn, not collected
    hidden->zone = 0;
    Frame();
    EXPECT_TRUE(hidden->Has(kPickupCollected));

    SetCamera(0.0f, 0.0f);
    GizmoPickup* brick = Place('G', 15.0f, 0.0f, 0.0f, "gb");
    GizmoPickup* stud = Place('s', 15.0f, 0.0f, 0.0f, "s");
    EXPECT_TRUE(Pickups_DrawOne(Pickups(), &world, brick, nullptr, nullptr)); // 15 within 2 x 10
    EXPECT_FALSE(Pickups_DrawOne(Pickups(), &world, stud, nullptr, nullptr));

    // Its blob shadow is a billboard on the ground below it, seen by a camera looking along +z.
    const RyRenderQueues keptQueues = ryRenderQueues;
    ry::test::LookAlongZ(ryFrameState.currentCamera);
    RyBillboardsInit();
    stud->groundHeight = -1.0f;
    stud->position[0] = 0.0f;
    stud->position[2] = 4.0f;
    EXPECT_TRUE(Pickups_DrawOne(Pickups(), &world, stud, nullptr, nullptr));
    ASSERT_EQ(ryRenderQueues.billboardCount, 1);
    // The shadow lies 0.005 above the ground height of -1, at the stud's own z.
    EXPECT_FLOAT_EQ(ryRenderQueues.billboards[0].position[1], -1.0f + 0.005f);
    EXPECT_FLOAT_EQ(ryRenderQueues.billboards[0].position[2], 4.0f);
    area.flags = kAreaVehicle;
    float full = 0.0f, shadow = 0.0f;
    Pickups_DrawDistances(Pickups(), &world, stud, &full, &shadow);
    EXPECT_FLOAT_EQ(full, 100.0f);
    EXPECT_FLOAT_EQ(shadow, 50.0f);
    // A vehicle area's pickups cast none.
    ryRenderQueues.billboardCount = 0;
    EXPECT_TRUE(Pickups_DrawOne(Pickups(), &world, stud, nullptr, nullptr));
    EXPECT_EQ(ryRenderQueues.billboardCount, 0);
    // Elsewhere none beyond the shadow distance, though the pickup is drawn.
    area.flags = 0;
    Pickups_DrawDistances(Pickups(), &world, stud, &full, &shadow);
    ASSERT_LT(shadow, full);
    // Halfway between the two distances the pickup itself is still drawn, but its shadow is not.
    stud->position[2] = 0.5f * (shadow + full);
    EXPECT_TRUE(Pickups_DrawOne(Pickups(), &world, stud, nullptr, nullptr));
    EXPECT_EQ(ryRenderQueues.billboardCount, 0);
    ryRenderQueues = keptQueues;
}

TEST_F(PickupCollectTest, ALevelFileIsCollectedHitsSpillStudsAndProgressRestoresThem)
{
    Giz body;
    Record(body, 's', "s1", 1.0f, 0.5f, 0.0f);
    Record(body, 'g', "g1", 2.0f, 0.5f, 0.0f);
    Record(body, 'h', "h1", 3.0f, 0.5f, 0.0f);
    Record(body, 'G', "gb", 4.0f, 0.5f, 0.0f);
    // The fixture's system is replaced by an empty one, so that the pickups present are just those
    // of the file.
    GizmoSys_Destroy(sys);
    sys = CreateGizmoSys(&world, &cursor, &end);
    ASSERT_TRUE(LoadGizBytes(File(Section(11, 4, body)).bytes));
    Pickups()->LoadProgress(&world, nullptr);
    players[0].hitPoints = 3;
    SetCamera(0.0f, 0.0f);
    gizmo_test::FloorScene floor; // the level's ground at 0
    game::test::PageStack menus({19}); // the gold-brick page
    // Runs from x = 0 to x = 5 in steps of 0.1, past the pickups at 1, 2, 3 and 4. The small steps
    // give each its own frame within reach, as a call takes at most one.
    for (int step = 0; step <= 50; ++step) { // walks along the row of pickups
        Put(&players[0], 0.1f * static_cast<float>(step), 0.0f, 0.0f);
        Frame();
    }
    for (GizmoPickup* p : Placed())
        EXPECT_TRUE(p->Has(kPickupCollected)) << p->name;
    EXPECT_EQ(Studs(0), 110u);
    EXPECT_EQ(players[0].hitPoints, 4);
    EXPECT_EQ(gPickupGame.goldBrickCounter, 1);
    EXPECT_EQ(menus.Pages(), std::vector<int32_t>{19}) << "the gold brick opened its page";

    // A hit spills the studs; in a level without gravity they settle and are collected again.
    gPickupGravity = 0.0f;
    // A fifth of 110 is 22, but the loss comes out as 20, which can be thrown out whole as two
    // silver studs.
    const uint64_t lost = Character_GetStudLoss(&players[0], 4);
    EXPECT_EQ(lost, 20u);
    EXPECT_EQ(Studs(0), 90u);
    Pickups_SpawnValue(lost, 0, 0, players[0].centre, nullptr, 0, 1.0f, kPickupNoGround, nullptr, 0, 0);
    EXPECT_EQ(LiveParts(), 2);
    // Six seconds are enough for the 4 to 5 seconds of drifting plus the walk to each stud in
    // turn.
    for (int i = 0; i < 60 * 6 && Studs(0) < 110u; ++i) {
        if (GizmoBase* rested = Pickups()->runtimePickups.First()) // walks over to a settled stud
            Put(&players[0], rested->position[0], rested->position[1] - 0.25f, rested->position[2]);
        Frame();
    }
    EXPECT_EQ(Pickups()->runtimePickups.count, 0u);
    EXPECT_EQ(Studs(0), 110u);

    GizmoProgress* progress = Pickups()->CreateProgress(&world);
    Pickups()->SaveProgress(&world, progress);
    // Loading null first wipes the collected marks. Without this step the final check would pass
    // even if the saved progress restored nothing.
    Pickups()->LoadProgress(&world, nullptr);
    for (GizmoPickup* p : Placed())
        EXPECT_FALSE(p->Has(kPickupCollected));
    Pickups()->LoadProgress(&world, progress);
    for (GizmoPickup* p : Placed())
        EXPECT_TRUE(p->Has(kPickupCollected)) << p->name;
    // The progress object belongs to the caller, who has to delete it.
    delete progress;
}

} // namespace

namespace {

TEST_F(PickupCollectTest, SpilledValuesReachThePickupsThroughTheNeighboursTables)
{
    Pickups_InstallServices();
    gPlayerStudRecords[0].studs = 1000;
    // A fifth of 1000, thrown out as two gold studs.
    Pickups_SpillStuds(&players[0], 3); // 200 lost and thrown out
    EXPECT_EQ(Studs(0), 800u);
    EXPECT_EQ(LiveParts(), 2);
    const float at[3] = {1.0f, 2.0f, 3.0f};
    // 30 makes three silver studs, which bring the live parts from 2 to 5. No gizmo is given, so
    // null is allowed here.
    Gizmo_SpawnValueAt(nullptr, 30, 0, at, nullptr, 0, 0); // a broken object's spill
    EXPECT_EQ(LiveParts(), 5);
    EXPECT_EQ(Pickup_KindAllowed(nullptr, kPickupSilver), 1);
}

TEST_F(PickupCollectTest, AnInstanceSpillsAlongItsOwnTurn)
{
    GizmoPickup* placed = Place('s', 0, 0, 0, "p");
    const float at[3] = {0.0f, 0.0f, 0.0f};
    const float offset[3] = {1.0f, 0.0f, 0.0f};
    Gizmo_SpawnValueAt(placed, 10, 0, at, offset, 0, 0);
    ASSERT_EQ(LiveParts(), 1);
    EXPECT_FLOAT_EQ(effectParts.parts[0].startPosition[0], 1.0f);
    Parts_Reset();
    GizmoPickup copy;
    // The copy takes placed as its template and has an angle of its own, which turns the offset.
    copy.templateGizmo = placed;
    // A full turn is 65536, so the offset (1, 0, 0) ends up on the z axis. The check takes the
    // absolute value, because it is about the axis and not the direction.
    copy.angleY = 16384; // a quarter turn
    Gizmo_SpawnValueAt(&copy, 10, 0, at, offset, 0, 0);
    int32_t live = -1;
    for (int32_t i = 0; i < effectParts.count; ++i)
        if (effectParts.parts[i].flags & PART_STATE_LIVE)
            live = i;
    ASSERT_GE(live, 0);
    EXPECT_NEAR(std::fabs(effectParts.parts[live].startPosition[2]), 1.0f, 1e-4f);
    EXPECT_NEAR(effectParts.parts[live].startPosition[0], 0.0f, 1e-4f);
}

// The balloon bursts are found by name in the level's effect data; a start
// without the level's effect set does nothing.
TEST_F(PickupCollectTest, BalloonBurstsAreFoundByNameAndStartOnlyWhenFound)
{
    EffectScript_Init(false);
    // Effects are numbered in file order, so BALLOON_BURST_02 gets index 1. The other burst is not
    // in the text and stays at -1.
    std::string text = "Begin Other\nEnd\nBegin BALLOON_BURST_02\nEnd\n";
    EffectScriptTest_LoadText(text);
    Pickups_ResolveBalloonBursts();
    EXPECT_EQ(gPickupBalloonBursts[0].effectIndex, -1);
    EXPECT_EQ(gPickupBalloonBursts[1].effectIndex, 1);
    EXPECT_EQ(gPickupBalloonBursts[1].id, -2);
    const float at[3] = {1, 2, 3};
    Pickups_StartBalloonBurst(&world, -2, at); // no effect set: nothing
    Pickups_StartBalloonBurst(nullptr, -3, at);
    // The resolved indices refer to this effect data and mean nothing once it is released. The
    // burst table is global, so it is set back to not found.
    EffectScript_Release();
    for (PickupBalloonBurst& b : gPickupBalloonBursts)
        b.effectIndex = -1;
}

// A kind's collect effect: a vehicle collector gets an emitter of the
// entry's particle type as wide as half its extent; anyone else the entry
// itself, started at the pickup.
TEST_F(PickupCollectTest, AVehicleSweepsItsCollectEffectAcrossHalfItsExtent)
{
    using namespace ptltest;
    ed::test::DataRoot root;
    ParticleSystemScope scope;
    ASSERT_GE(LoadPlainTypes(root.root(), "stuff\\sweep.ptl", {"Sweep"}), 0);
    const int32_t type = Particles_FindType("Sweep");
    ASSERT_GT(type, 0);
    constexpr int32_t kEntry = 77;
    const EffectRef saved = gEffectSlots[kEntry];
    // A slot of the global effect table is borrowed and pointed at the test's particle type; the
    // old entry returns at the end.
    gEffectSlots[kEntry] = EffectRef{static_cast<uint16_t>(type), 0};
    // A character whose definition has the vehicle bit.
    CharListEntry carEntry;
    carEntry.kindFlags = 0x2000u;
    CharacterInstance car;
    car.entry = &carEntry;
    car.boxMin[0] = -2.0f, car.boxMax[0] = 2.0f;
    car.boxMin[1] = 0.0f, car.boxMax[1] = 1.0f;
    car.boxMin[2] = -3.0f, car.boxMax[2] = 3.0f;

    // Collects the emitters of the test's type. Slots not in use are skipped, as they may still
    // hold an old type.
    auto started = [type]() {
        std::vector<const ParticleEmitter*> out;
        for (const ParticleEmitter& e : particleSystem.emitters)
            if (e.inUse && e.type == type)
                out.push_back(&e);
        return out;
    };
    const float at[3] = {5.0f, 0.0f, 1.0f};
    // The box is 4 x 1 x 6, so the half extents are 2, 0.5 and 3. The emitter carries them in its
    // velocity.
    Pickups_StartCollectEffect(kEntry, at, &car);
    auto emitters = started();
    ASSERT_EQ(emitters.size(), 1u);
    EXPECT_FLOAT_EQ(emitters[0]->velocity[0], 2.0f);
    EXPECT_FLOAT_EQ(emitters[0]->velocity[1], 0.5f);
    EXPECT_FLOAT_EQ(emitters[0]->velocity[2], 3.0f);
    EXPECT_FLOAT_EQ(emitters[0]->position[0], 5.0f);

    // The first emitter is still in use, so two are expected now, and just one of them may have
    // the vehicle's width.
    Pickups_StartCollectEffect(kEntry, at, &players[0]); // not a vehicle: the entry itself
    emitters = started();
    ASSERT_EQ(emitters.size(), 2u);
    int swept = 0;
    for (const ParticleEmitter* e : emitters)
        swept += e->velocity[0] == 2.0f ? 1 : 0;
    EXPECT_EQ(swept, 1);
    gEffectSlots[kEntry] = saved;
}

} // namespace

// Uses the collection fixture because this test needs a character list and unlock data, but no
// placed pickups.
class PickupTokenCollection : public CollectionFixture {};

TEST_F(PickupTokenCollection, ATokenOfACharacterUnlockedInTheSaveDataIsOwned)
{
    Load("collect hero story\ncollect mage\n");
    uint8_t unlocks[88] = {};
    uint8_t bytes[700] = {};
    gSaveData.characterUnlocks = unlocks;
    gSaveData.characterBytes = bytes;
    EXPECT_FALSE(Pickups_TokenOwned(1));
    // The unlock changes the save data alone; no token is collected, which leaves the save as the
    // one source of ownership here.
    ASSERT_EQ(CharType_Unlock(1), 1);
    EXPECT_TRUE(Pickups_TokenOwned(1));
    EXPECT_FALSE(Pickups_TokenOwned(2));
    EXPECT_FALSE(Pickups_TokenOwned(4)) << "outside the collection";
}
