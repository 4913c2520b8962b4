#include "game/actions/Barrel.h"

#include "game/characters/CharacterContacts.h"
#include "game/characters/CharacterRelease.h"
#include "game/items/GizItem.h"
#include "game/chartypes/CharRecords.h"
#include "game/chartypes/CharList.h"
#include "game/items/ItemSlots.h"
#include "game/items/ItemUse.h"
#include "game/combat/CombatTestSupport_test.h"
#include "game/characters/ActionBlock.h"
#include "game/actions/SuperCarryTestSupport_test.h"
#include "game/characters/SuperCarrying.h"

namespace {

// The barrel is a real item lying free; the carrier's real item slots take it
// and its type's stop speed is 1.
struct BarrelTest : SuperCarryFixture {
    int16_t savedInBarrel = gContactActions.inBarrel;
    ItemType type;
    GizItem barrel;
    CharListEntry entry;
    CharacterParams params;

    void SetUp() override
    {
        SuperCarryFixture::SetUp();
        gContactActions.inBarrel = 100;
        params.stopSpeed = 1.0f;
        entry.params = &params;
        carrier->entry = &entry;
        Character_InitItemSlots(&carrier->typeBlock.items);
        barrel.flags |= kGizmoActive | kGizmoVisible;
        barrel.itemFlags |= kGizItemAvailable;
        type.inAction = 20, type.idleAction = 21, type.walkAction = 22, type.outAction = 23;
        type.behaviour = kItemBehaviourHideInside;
        HaveAnim(20);
        HaveAnim(21);
        HaveAnim(22);
        barrel.type = &type;
        carrier->scale = 1.0f;
    }
    void TearDown() override
    {
        gContactActions.inBarrel = savedInBarrel;
        SuperCarryFixture::TearDown();
    }
    // The item system's entry: phase 0 on the barrel with the climb-in animation.
    void Enter(float time = 0.5f)
    {
        Character_SetAction(&Action(), 100);
        Action().object = &barrel;
        Action().animation = 20;
        Action().timer = time;
    }
    // The slot holding the barrel (null: none).
    ItemSlot* BarrelSlot()
    {
        for (ItemSlot& s : carrier->typeBlock.items.slots)
            if (s.item == &barrel)
                return &s;
        return nullptr;
    }
    void RunFrames(int n)
    {
        for (int i = 0; i < n; ++i) {
            PlayAnim();
            Barrel_Update(carrier.get());
        }
    }
};

TEST_F(BarrelTest, ClimbsInTakesTheBarrelAndAnotherTakerEndsIt)
{
    Enter();
    frame = 0.0f;
    RunFrames(1);
    EXPECT_EQ(Action().object, &barrel); // before the Hit key frame
    frame = 10.0f;                       // the Hit key frame: the barrel goes into a slot
    RunFrames(1);
    EXPECT_EQ(Action().object, nullptr);
    ASSERT_NE(BarrelSlot(), nullptr);
    EXPECT_EQ(barrel.owner, carrier.get());
    RunFrames(40);
    ASSERT_EQ(Action().subState, 1);
    EXPECT_EQ(Action().object, BarrelSlot());
    EXPECT_EQ(Action().animation, 21);

    // A barrel already taken is no longer free: climbing into it ends.
    Enter();
    RunFrames(1);
    EXPECT_EQ(Action().id, -1);
}

// The per-character item update moves the barrel in its first pass only.
TEST_F(BarrelTest, TheItemUpdateRunsTheBarrelInItsFirstPass)
{
    GameActionsInUse inUse; // the item update runs only in a game with the item action
    ASSERT_GE(ItemAction_Id(), 0);
    Enter();
    frame = 10.0f; // the Hit key frame
    PlayAnim();
    Character_UpdateItemUse(carrier.get(), 0, 0, 1);
    EXPECT_EQ(Action().object, &barrel);
    Character_UpdateItemUse(carrier.get(), 0, 0, 0);
    EXPECT_EQ(Action().object, nullptr);
    EXPECT_NE(BarrelSlot(), nullptr);
}

TEST_F(BarrelTest, AnimationsSwitchAtMostEveryFifthOfASecond)
{
    Enter(0.0f);
    frame = 0.0f;
    RunFrames(1); // the time has run out: straight inside
    ASSERT_EQ(Action().subState, 1);
    int frames = 0;
    pad->stickMagnitude = 1.0f;
    while (Action().animation != 22 && frames < 100) {
        RunFrames(1);
        ++frames;
    }
    EXPECT_NEAR(frames, 7, 1); // 0.1 s after climbing in
    pad->stickMagnitude = 0.0f;
    frames = 0;
    while (Action().animation != 21 && frames < 100) {
        RunFrames(1);
        ++frames;
    }
    EXPECT_NEAR(frames, 13, 1); // 0.2 s between changes
    // Walking inside: the barrel is in the hands and the character moves at its walk speed.
    pad->stickMagnitude = 1.0f;
    typeAnims.Data(22).zSpeed = 2.0f;
    Action().animation = 22;
    Barrel_Move(carrier.get());
    EXPECT_FLOAT_EQ(carrier->desiredVelocity[2], 2.0f);
    EXPECT_TRUE(barrel.status & kGizItemBeingPickedUp);
}

TEST_F(BarrelTest, APlayerClimbsOutOnlyOnTheSpecialButtonAndAnEmptyOutTakesHalfASecond)
{
    Enter(0.0f);
    RunFrames(1);
    ASSERT_EQ(Action().subState, 1);
    carrier->velocity[2] = 5.0f; // pushed faster than its stop speed
    RunFrames(1);
    EXPECT_EQ(Action().subState, 1);
    carrier->stateFlags &= ~kCharPlayerControlled;
    RunFrames(1);
    EXPECT_EQ(Action().subState, 2);

    // Back inside the barrel it still holds, as after a level change.
    ASSERT_NE(BarrelSlot(), nullptr);
    Barrel_Resume(carrier.get(), BarrelSlot());
    carrier->stateFlags |= kCharPlayerControlled;
    carrier->velocity[2] = 0.0f;
    RunFrames(1);
    Press(0x20);
    RunFrames(1);
    ASSERT_EQ(Action().subState, 2);
    EXPECT_FLOAT_EQ(Action().timer, 0.5f); // "out_action" has no length
    Press(0);
    frame = -1.0f;
    int frames = 0;
    while (Action().id == 100 && frames < 100) {
        RunFrames(1);
        ++frames;
    }
    EXPECT_NEAR(frames, 30, 1);
    EXPECT_EQ(BarrelSlot(), nullptr) << "the barrel is dropped";
    EXPECT_FALSE(barrel.itemFlags & kGizItemCarried);
}

TEST_F(BarrelTest, ReleaseKnocksTheCharacterOutOfItsBarrel)
{
    const int16_t savedHit = gFixedActions.takeHit;
    gFixedActions.takeHit = 55;
    // On its own, and as the detach from every interaction runs it.
    void (*const releases[])(CharacterInstance*) = {
        Barrel_Release, [](CharacterInstance* c) { Character_DetachFromGizmos(c, 0); }};
    Enter(0.0f);
    RunFrames(1);
    for (auto release : releases) {
        ASSERT_NE(BarrelSlot(), nullptr);
        Barrel_Resume(carrier.get(), BarrelSlot());
        carrier->typeBlock.items.current = BarrelSlot();
        release(carrier.get());
        EXPECT_EQ(carrier->typeBlock.items.current, nullptr);
        EXPECT_EQ(Action().id, 55);
    }
    gFixedActions.takeHit = savedHit;
}

} // namespace

// Beginning a super-carry of a barrel on the start-up's routines hands the
// barrel to the item system's barrel entry: the character climbs in, facing
// it; another item is carried as before.
TEST_F(BarrelTest, ABarrelTakenUpIsClimbedIntoFacingIt)
{
    carrier->position[0] = carrier->position[1] = carrier->position[2] = 0.0f;
    barrel.current[0] = 1.0f;
    barrel.current[2] = 0.0f;
    Character_BeginSuperCarry(carrier.get(), &barrel, nullptr, 0);
    EXPECT_EQ(Action().id, 100);
    EXPECT_EQ(Action().subState, 0);
    EXPECT_EQ(Action().object, &barrel);
    EXPECT_EQ(Action().animation, 20);
    EXPECT_NEAR(carrier->facingYaw, 0x4000, 1) << "turned to the barrel on its +x side";

    ItemType plain;
    GizItem box;
    box.type = &plain;
    EXPECT_FALSE(Barrel_Enter(carrier.get(), &box));
    EXPECT_FALSE(Barrel_Enter(carrier.get(), nullptr));
}
