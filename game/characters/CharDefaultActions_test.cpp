/*
 * Tests the layering of default action slots and the wait countdown against a small definition in
 * which only some animations are available. The fixture gives each slot a recognisable game-wide
 * id of 100 plus its index, so an expectation of that form means no later layer replaced it. Each
 * test then changes the installed global ids, the character's flags or its item and calls
 * Character_SetDefaultActions again. Since every call refills the slots, results from an earlier
 * call in the same test do not carry over.
 */
#include "game/characters/CharDefaultActions.h"

#include "game/camera/CameraNeighbours.h"
#include "game/camera/CameraPlayers.h"
#include "game/camera/SockRules.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/Players.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"
#include "game/items/GizItem.h"
#include "game/items/ItemSlot.h"
#include "game/items/ItemTypes.h"
#include "game/basics/GameMaths.h"
#include "gameapi/charsys/CharInstTestSupport_test.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using charsys::test::CharWorld;

// A character whose definition has animations 1 and 20-29 loaded (and 30 not).
class DefaultActions : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (int32_t a : {1, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29})
            world.Add({.action = a, .exitFrame = 31, .fps = 30})->loaded = 1;
        world.Add({.action = 30});
        record.definition = &world.definition;
        entry.params = &params;
        c->record = &record;
        c->entry = &entry;
        // Everything outside the slots stays at -1, so the water, take-over, stance and wait parts
        // have no effect until a test installs ids for them.
        ids = CharDefaultActionIds_None();
        for (int32_t i = 0; i < kDefSlotCount; ++i)
            ids.slots[i] = int16_t(100 + i);
        gCharDefaultActionIds = ids;
    }
    void TearDown() override
    {
        // The ids are global, so they are reset here to keep one test's values from reaching the
        // next.
        gCharDefaultActionIds = CharDefaultActionIds_None();
    }
    int16_t Slot(int32_t i) { return *Character_DefaultActionSlot(c.get(), i); }

    CharWorld world;
    CharRecord record;
    CharacterParams params;
    CharListEntry entry;
    CharDefaultActionIds ids;
    std::unique_ptr<CharacterInstance> c = std::make_unique<CharacterInstance>();
};

TEST_F(DefaultActions, GameIdsThenTheTypesOwnThenPendingOverrides)
{
    params.actions[kParamsActionWalk] = 7;
    params.actions[kParamsActionTurn] = 8;
    // Bit 28 has no slot of its own but falls in the cleared range; the 0x5 is there to show that
    // low bits survive.
    c->pendingActionFlags = (1u << 24) | (1u << 27) | (1u << 28) | 0x5;
    c->pendingActions[0] = 9;
    c->pendingActions[3] = 10;
    // Passing 1 leaves out the situation layers. The ids 7 to 10 are not in the definition, yet
    // they land in the slots because these two layers write unchecked.
    Character_SetDefaultActions(c.get(), 1);
    EXPECT_EQ(Slot(kDefIdle), 9) << "a pending idle";
    EXPECT_EQ(Slot(kDefWalk), 7);
    EXPECT_EQ(Slot(kDefTurn), 8);
    EXPECT_EQ(Slot(kDefRun), 100 + kDefRun);
    EXPECT_EQ(Slot(kDefJump), 100 + kDefJump) << "no pending jump";
    EXPECT_EQ(Slot(kDefLand), 10);
    EXPECT_EQ(c->pendingActionFlags, 0x5u) << "bits 24-28 are cleared";
    // Index 22 is one past the last slot, so the bounds check answers null.
    EXPECT_EQ(Character_DefaultActionSlot(c.get(), kDefSlotCount), nullptr);
}

TEST_F(DefaultActions, AHeldItemReplacesOnlyAvailableActions)
{
    // blockActions is left alone, and the held-slot expectations below hold only while its first
    // entry is kItemNone.
    static ItemType item;
    item.idleAction = 20;
    item.walkAction = 30; // not loaded
    item.jumpAction = 21;
    item.lungeActions[0] = 22;
    item.lungeActions[1] = 30;
    item.shootAction = 23;
    item.behaviour = 0x10; // three held-item defaults; no shooting actions
    // The character holds an item of the type.
    GizItem held;
    held.type = &item;
    ItemSlot slot;
    slot.item = &held;
    c->typeBlock.items.current = &slot;
    gCharDefaultActionIds.heldItem[0] = 24;
    gCharDefaultActionIds.heldItem[1] = 25;
    gCharDefaultActionIds.heldItem[2] = 30;
    Character_SetDefaultActions(c.get(), 0);
    EXPECT_EQ(Slot(kDefIdle), 20);
    EXPECT_EQ(Slot(kDefWalk), 100 + kDefWalk) << "an animation the definition lacks is no replacement";
    EXPECT_EQ(Slot(kDefJump), 21);
    EXPECT_EQ(Slot(kDefPairA), -1) << "the pair needs both";
    EXPECT_EQ(Slot(kDefPairB), -1);
    // Action 23 is available, but behaviour 0x10 lacks bit 0, so the shooting actions are never
    // offered.
    EXPECT_EQ(Slot(kDefShoot), 100 + kDefShoot);
    EXPECT_EQ(Slot(kDefHeld), 24);
    EXPECT_EQ(Slot(kDefHeld + 1), 25);
    // The fallback 30 is refused, so the slot shows the -1 from the clearing and not 118.
    EXPECT_EQ(Slot(kDefHeld + 2), -1);
    EXPECT_EQ(Slot(kDefHeld + 3), -1) << "the held-item slots are cleared first";

    // Bit 0 turns the shooting actions on, while dropping 0x10 cuts the fallbacks from three to
    // one. With 26 available, both halves of the pair now pass.
    item.behaviour = 0x1;
    item.lungeActions[1] = 26;
    Character_SetDefaultActions(c.get(), 0);
    EXPECT_EQ(Slot(kDefShoot), 23);
    EXPECT_EQ(Slot(kDefPairA), 22);
    EXPECT_EQ(Slot(kDefPairB), 26);
    EXPECT_EQ(Slot(kDefHeld + 1), -1) << "one held-item default";

    gCharDefaultActionIds.cutsceneAction = 4;
    c->typeBlock.action.id = 4;
    Character_SetDefaultActions(c.get(), 0);
    EXPECT_EQ(Slot(kDefIdle), 100) << "a character in a cut-scene keeps the defaults";
    // Ends the cut-scene match, so that only keepSituation can account for the next result.
    c->typeBlock.action.id = 0;
    Character_SetDefaultActions(c.get(), 1);
    EXPECT_EQ(Slot(kDefIdle), 100) << "keeping the situation ignores the item";
    // The fixture's character outlives this test body, so it must not keep a pointer to the local
    // slot.
    c->typeBlock.items.current = nullptr;
}

TEST_F(DefaultActions, WaterTakeOverAndStanceSets)
{
    // Player 0's character, placed by the camera on sock 3 of a side-view level: the sock's
    // side-view flag makes the flagged zone.
    struct PlayerOnSock {
        // The member initialisers have already saved the old globals by the time this body
        // overwrites them.
        explicit PlayerOnSock(CharacterInstance* c)
        {
            PlayerSlots[0] = c;
            gGameSocks = socks.data();
            gLevelSideView = 1;
            c->playerIndex = 0;
            c->stateFlags |= kCharActive;
            CamPlayer p;
            // The local CamPlayer only points at the sock place, so this write outlasts it.
            if (GameCam_ReadPlayer(0, &p) && p.sock)
                p.sock->sock = 3;
        }
        ~PlayerOnSock()
        {
            // Runs before the socks vector is destroyed, so gGameSocks does not point at freed
            // memory.
            PlayerSlots[0] = savedSlot;
            gGameSocks = savedSocks;
            gLevelSideView = savedSideView;
            CamPlayer p;
            GameCam_ReadPlayer(0, &p); // the slot's sock place starts afresh
        }
        CharacterInstance* savedSlot = PlayerSlots[0];
        SockRecord* savedSocks = gGameSocks;
        uint8_t savedSideView = gLevelSideView;
        std::vector<SockRecord> socks = std::vector<SockRecord>(SOCK_COUNT);
    } onSock(c.get());
    CharDefaultActionIds& g = gCharDefaultActionIds;
    // Run gets 30, which is not loaded, so that slot should keep its game-wide 103 while the other
    // three change.
    g.water[0] = 20, g.water[1] = 21, g.water[2] = 22, g.water[3] = 30;
    g.waterInZone[0] = 23;
    // Stored as idle, walk, tiptoe, run: walk should receive 25 and tiptoe 26, which would catch a
    // mix-up of the two.
    g.takenOver[0] = 24, g.takenOver[1] = 25, g.takenOver[2] = 26, g.takenOver[3] = 27;
    g.stateIdle = 28;
    g.stancePairB[0] = 29, g.stancePairB[1] = 28;

    c->flags4548 = 1u << 6;
    Character_SetDefaultActions(c.get(), 0);
    EXPECT_EQ(Slot(kDefIdle), 20);
    EXPECT_EQ(Slot(kDefWalk), 22);
    EXPECT_EQ(Slot(kDefRun), 100 + kDefRun);
    onSock.socks[3].gameFlags = kSockSideView;
    Character_SetDefaultActions(c.get(), 0);
    EXPECT_EQ(Slot(kDefIdle), 23) << "the alternative set in a flagged zone";
    onSock.socks[3].gameFlags = 0;

    c->flags4548 = 0;
    c->takeOverState = 1 | (1u << 16);
    Character_SetDefaultActions(c.get(), 0);
    EXPECT_EQ(Slot(kDefIdle), 24);
    EXPECT_EQ(Slot(kDefWalk), 25);
    EXPECT_EQ(Slot(kDefTiptoe), 26);
    EXPECT_EQ(Slot(kDefRun), 27);
    // takeOverState is still set from the step before, so this shows that bit 18 shuts out the
    // take-over set; only idle is replaced and walk returns to 102.
    c->flags4548 = 1u << 18;
    Character_SetDefaultActions(c.get(), 0);
    EXPECT_EQ(Slot(kDefIdle), 28);
    EXPECT_EQ(Slot(kDefWalk), 100 + kDefWalk);

    c->flags4548 = 0;
    c->takeOverState = 0;
    // Bit 4 of the upper half, that is bit 20 of the field. The one movement id, 28, serves
    // tiptoe, walk and run alike.
    c->flags4544 = (1u << 4) << 16;
    Character_SetDefaultActions(c.get(), 0);
    EXPECT_EQ(Slot(kDefIdle), 29);
    EXPECT_EQ(Slot(kDefRun), 28);
}

TEST_F(DefaultActions, WaitingStartsTheWaitAnimationAndCountsDown)
{
    gCharDefaultActionIds.waitAction = 6;
    gCharDefaultActionIds.waitAnimation = 20;
    c->flags4548 = 1u << 8;
    // Waiting is handled even when the situation layers are skipped, so 1 is enough here.
    Character_SetDefaultActions(c.get(), 1);
    EXPECT_EQ(c->typeBlock.action.id, 6);
    EXPECT_EQ(c->typeBlock.action.animation, 20);
    EXPECT_EQ(c->animation.current, 20);
    // The length is read back from the started action, so the test does not depend on how the
    // entry time is worked out.
    const float full = c->typeBlock.action.timer;
    EXPECT_GT(full, 0.0f);
    const float saved = Game_FrameTime;
    // With half the length as the frame time, the first call leaves half and the second reaches
    // zero, which already ends the action.
    Game_FrameTime = full / 2.0f;
    Character_SetDefaultActions(c.get(), 1);
    EXPECT_EQ(c->typeBlock.action.id, 6);
    EXPECT_NEAR(c->typeBlock.action.timer, full / 2.0f, 1e-5f);
    Character_SetDefaultActions(c.get(), 1);
    EXPECT_EQ(c->typeBlock.action.id, -1) << "the timer ran out";

    // Sets the wait action directly with bit 8 off, to show that it ends at once without any
    // countdown.
    c->typeBlock.action.id = 6;
    c->flags4548 = 0;
    Character_SetDefaultActions(c.get(), 1);
    EXPECT_EQ(c->typeBlock.action.id, -1) << "without waiting the wait action ends";
    // The frame time is global too, and TearDown does not restore it.
    Game_FrameTime = saved;
}

} // namespace
