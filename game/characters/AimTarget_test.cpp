/*
 * These tests drive two groups of calls against real character records. The first places
 * candidates around a shooter at the origin and checks whom Character_FindAimTarget returns. The
 * second runs ItemHook_CarriedEffects and checks what it leaves behind: a light in the pool, a
 * count, or changed fields on the item. The hook gives no result here, so its tests read the light
 * pool, gHeldItemCountWord and the GizItem. Globals touched on the way are set up per fixture, and
 * the base fixture's SetUp runs first and its TearDown last.
 */
#include "game/characters/AimTarget.h"
#include "game/actions/SpecialMoves.h"
#include "game/characters/CharacterTestSupport_test.h"
#include "ry2api/ry3d/ryview.h"
#include "ry2api/rycore/rycamera.h"
#include "gameapi/lights/DeferredLights.h"
#include "gameapi/levels/LevelEditor.h"
#include "gameapi/levels/LevelContainer.h"
#include "game/levels/LevelLightPool.h"
#include "game/levels/GameWorld.h"
#include "game/items/ItemTypes.h"
#include "game/items/ItemSlot.h"
#include "game/items/GizItem.h"
#include "ry2api/rycore/RyCameraTestSupport_test.h"

using chartest::CharacterLevelTest;

namespace {

// The shooter stands on side 0 while At makes baddies, so a character added by a test is on the
// other side unless the test changes it.
class AimTargetTest : public CharacterLevelTest {
protected:
    // The base is set up first because At takes its characters from it.
    void SetUp() override
    {
        CharacterLevelTest::SetUp();
        Keep(gAimingDisabled);
        shooter = At(0, 0, 0);
        // At has just made the shooter a baddie like any other; without this line it would share a
        // side with the candidates and they would be refused.
        shooter->sideFlags = 0; // goodie
    }
    // Candidates are placed by their centre. The proximity test further down moves characters by
    // their position instead, so the two fields are not interchangeable here.
    CharacterInstance* At(float x, float y, float z)
    {
        CharacterInstance* c = Take();
        c->stateFlags |= kCharInUse | kCharActive;
        c->sideFlags = kCharSideBaddie;
        // With -1 the character is in no action; the special-move test relies on this as the state
        // outside a move.
        c->typeBlock.action.id = -1;
        c->centre[0] = x;
        c->centre[1] = y;
        c->centre[2] = z;
        return c;
    }
    // The limit is a squared distance: the default 100 reaches 10 units. The box half-size of 20
    // is wider than that, so in these tests the distance and the cone decide, not the box.
    CharacterInstance* Find(int32_t useDirection, float maxSquared = 100.0f)
    {
        const float origin[3] = {0, 0, 0};
        const float forward[3] = {0, 0, 1};
        return Character_FindAimTarget(shooter, origin, forward, 20.0f, maxSquared, 0, useDirection, 0, -1, 0.0f,
                                       nullptr, 0, 8192);
    }
    CharacterInstance* shooter = nullptr;
};

// The nearer one is added second, so taking the first match would fail. Moved to z 8 its squared
// distance is 64, still under 100, so it loses by comparison with the other's 36 and not by
// falling out of range.
TEST_F(AimTargetTest, TheNearerOfTwoIsChosenWhateverTheirOrder)
{
    CharacterInstance* far = At(0, 0, 6);
    CharacterInstance* near = At(0, 0, 3);
    EXPECT_EQ(Find(1), near);
    near->centre[2] = 8;
    EXPECT_EQ(Find(1), far);
}

// Without an aim the cone lies around the horizontal way to the candidate. Straight above there is
// no horizontal part, so the candidate at height 4 is refused; at x 4 the offset is itself
// horizontal and the same character is accepted.
TEST_F(AimTargetTest, WithoutDirectionACandidateStraightAboveIsRejected)
{
    CharacterInstance* above = At(0, 4, 0);
    EXPECT_EQ(Find(0), nullptr);
    above->centre[1] = 0.0f;
    above->centre[0] = 4.0f;
    EXPECT_EQ(Find(0), above);
}

TEST_F(AimTargetTest, TheLimitIsStrictAndSidesAndAimingSwitchApply)
{
    CharacterInstance* c = At(0, 0, 5);
    // At z 5 the squared distance is exactly 25, so a limit of 25 refuses it and 25.001 takes it.
    EXPECT_EQ(Find(1, 25.0f), nullptr);
    EXPECT_EQ(Find(1, 25.001f), c);
    c->sideFlags = 0; // the shooter's own side
    EXPECT_EQ(Find(1), nullptr);
    c->sideFlags = kCharSideBaddie;
    gAimingDisabled = 1;
    EXPECT_EQ(Find(1), nullptr);
    gAimingDisabled = 0;
    const float origin[3] = {0, 0, 0};
    // Both other names are called with a null direction, which goes with useDirection 0, and with
    // c as the single permitted candidate; they have to agree with each other.
    EXPECT_EQ(Character_FindTarget(shooter, origin, nullptr, 20.0f, 100.0f, 0, 0, 0, -1, 0.0f, c, 0, 0), c);
    EXPECT_EQ(Character_FindTargetInCone(shooter, origin, nullptr, 20.0f, 100.0f, 0, 0, 0, -1, 0.0f, c, 0, 0), c);
}

// The victim of a move that ignores attacks is no target while the move holds it.
TEST_F(AimTargetTest, AVictimOfAMoveThatIgnoresAttacksIsPassedOver)
{
    Keep(gSpecialMoves);
    Keep(gSpecialMoveActions);
    // A one-row move table, so index 0 in held->specialMove.move refers to this row.
    SpecialMove moves[1] = {};
    gSpecialMoves.records = moves;
    gSpecialMoves.count = 1;
    CharacterInstance* held = At(0, 0, 3);
    CharacterInstance* far = At(0, 0, 6);
    // Being a victim takes two things, the victim action and a move index. The last check resets
    // just the action and leaves the index and the move's flag, which shows that a leftover index
    // does not hide a character.
    held->typeBlock.action.id = gSpecialMoveActions.victim;
    held->specialMove.move = 0;
    EXPECT_EQ(Find(1), held) << "a plain move leaves its victim a target";
    moves[0].flags = kSmVictimIgnoresAttacks;
    EXPECT_EQ(Find(1), far);
    held->typeBlock.action.id = -1;
    EXPECT_EQ(Find(1), held) << "out of the move";
}

// The carried-item hook on real character records: a holder whose type has
// its hand among its defined locators, and a held entry of a lit light.
class CarriedEffectsTest : public CharacterLevelTest {
protected:
    // The order matters: the manager goes into the container before the level editor's slot points
    // at it, and the pool exists before its light list is set and the world made current.
    void SetUp() override
    {
        CharacterLevelTest::SetUp();
        Keep(gCurrentWorld);
        // A real frame-light pool in front of a real camera: at the origin looking along +z.
        ASSERT_TRUE(LevelContainer_SetManager(&container_, kManagerDynamicLight, &manager_));
        gLevelEditor.slots[kLightSlot].container = &container_;
        // Saved before LookAlongZ overwrites the shared camera; TearDown puts it back.
        savedCamera_ = ryFrameState.currentCamera;
        RYCAMERA& cam = ryFrameState.currentCamera;
        ry::test::LookAlongZ(cam);
        // The pool is laid out inside lightBuffer_ between cursor and end, so the buffer has to
        // outlive the pool.
        uint8_t* cursor = lightBuffer_;
        uint8_t* end = lightBuffer_ + sizeof lightBuffer_;
        world_.lightPool = DynamicLights_Create(&cursor, &end, kLevelLightPoolCapacity);
        ASSERT_NE(world_.lightPool, nullptr);
        world_.lightPool->lightList = kLightSlot;
        gCurrentWorld = &world_;
        for (int i = 0; i < 4; ++i)
            savedFlicker_[i] = gFlickerValues[i];
        HeldItemCount_Reset();
        GiveLocators(6);
        // The hand is found in two steps: the item type names locator 2, and the character type
        // maps 2 to model locator 5, the last of the six given above. The failing cases below each
        // break one link of this chain.
        params[0].definedLocators[2] = 5;
        holder = Take();
        holder->stateFlags |= kCharInUse | kCharActive;
        holder->animation.instance = reinterpret_cast<CharInst*>(&modelStandIn_);
        // Elements 12 and 14 are the x and z of the model matrix's translation, and the light is
        // expected at exactly these values.
        holder->model[12] = 1.0f;
        holder->model[14] = 10.0f; // ahead of the camera
        type.hold.locatorId = 2;
        type.lightFlags = kItemLight;
        item.type = &type;
        entry.item = &item;
    }
    // The level editor's slot points into this fixture, so it is cleared before the container goes
    // away with it. The pool is destroyed while its buffer still exists.
    void TearDown() override
    {
        DynamicLights_DestroyAll(world_.lightPool);
        gLevelEditor.slots[kLightSlot].container = nullptr;
        ryFrameState.currentCamera = savedCamera_;
        for (int i = 0; i < 4; ++i)
            gFlickerValues[i] = savedFlicker_[i];
        HeldItemCount_Reset();
        CharacterLevelTest::TearDown();
    }
    // One frame of the hook for a lit entry: whether it gave a light.
    bool Lit(CharacterInstance* h, ItemSlot* e, uint32_t entryFlags = 0x1)
    {
        // Starting a new frame first makes the used count speak for this one call, so Lit can be
        // called repeatedly in a test.
        DynamicLights_BeginFrame(world_.lightPool);
        e->lightFlags = entryFlags;
        ItemHook_CarriedEffects(h, e, nullptr, nullptr, nullptr, 1.0f, 3);
        return world_.lightPool->used == 1;
    }
    // Valid only after Lit has returned true, since it reads the first light in use.
    const RyDynamicLight& Light() const { return world_.lightPool->lights[0]->light; }

    CharacterInstance* holder = nullptr;
    ItemType type;
    GizItem item;
    ItemSlot entry;

private:
    static constexpr int32_t kLightSlot = 9;
    FlickerPair savedFlicker_[4];
    int modelStandIn_ = 0;
    WorldInfo world_{};
    alignas(16) uint8_t lightBuffer_[512] = {};
    LevelContainer container_{"Level", nullptr};
    DynamicLightManager manager_{&container_};
    RYCAMERA savedCamera_{};
};

TEST_F(CarriedEffectsTest, ACountedGlowingItemOnlyCountsAndGivesNoLight)
{
    EXPECT_TRUE(Lit(holder, &entry));
    EXPECT_EQ(gHeldItemCountWord >> 8, 0);
    // The counted flag wins over the light flag: each of the two calls adds one and neither gives
    // a light.
    type.lightFlags = kItemCounted | kItemLight;
    EXPECT_FALSE(Lit(holder, &entry));
    EXPECT_FALSE(Lit(holder, &entry));
    EXPECT_EQ(gHeldItemCountWord >> 8, 2);
    // The type comes from the entry's item, then the gizmo's, then the argument.
    HeldItemCount_Reset();
    ItemType counted;
    counted.lightFlags = kItemCounted;
    ItemHook_CarriedEffects(nullptr, nullptr, nullptr, &counted, nullptr, 0.0f, 0);
    item.type = &counted;
    ItemHook_CarriedEffects(nullptr, nullptr, &item, &type, nullptr, 0.0f, 0);
    ItemHook_CarriedEffects(nullptr, nullptr, nullptr, nullptr, nullptr, 0.0f, 0);
    // The argument's type counts one, the gizmo's another, and the call without any type adds
    // nothing, which makes 2.
    EXPECT_EQ(gHeldItemCountWord >> 8, 2);
}

TEST_F(CarriedEffectsTest, AHeldGlowingItemLightsAtItsHandOnlyWithTheLocatorAndUnpaused)
{
    // Lit passes serial 3, and 3 % 4 picks this pair.
    gFlickerValues[3].current = 0.5f;
    ASSERT_TRUE(Lit(holder, &entry));
    EXPECT_FLOAT_EQ(Light().position[0], 1.0f);
    EXPECT_FLOAT_EQ(Light().position[2], 10.0f);
    EXPECT_FLOAT_EQ(Light().range, 2.0f);
    EXPECT_FLOAT_EQ(Light().colour[0], 35.0f / 255.0f) << "flicker pair 3 of serial 3";
    EXPECT_FLOAT_EQ(Light().colour[1], 185.0f / 255.0f);
    EXPECT_FLOAT_EQ(Light().colour[2], 247.0f / 255.0f);
    const char* const cases[] = {"no model", "hand not a defined locator", "type has no such locator",
                                 "model lacks the locator", "not a light"};
    // The fixture is rebuilt by hand for each case, so a link broken by one case is whole again in
    // the next. SetUp has to write each field that the switch changes, or a case could fail for
    // the previous one's reason.
    for (int k = 0; k < 5; ++k) {
        TearDown();
        owned.clear();
        SetUp();
        switch (k) {
        case 0: holder->animation.instance = nullptr; break;
        case 1: type.hold.locatorId = 8; break;
        // 255 in the map means that the character type has no such locator.
        case 2: params[0].definedLocators[2] = 255; break;
        case 3: params[0].definedLocators[2] = 6; break; // the model has 0..5
        default: type.lightFlags = 0; break;
        }
        EXPECT_FALSE(Lit(holder, &entry)) << cases[k];
    }
    // A paused entry (bit 11 or 13) or one without its own light byte gets none, and loses bit 13.
    TearDown();
    owned.clear();
    SetUp();
    for (uint32_t flags : {0x1u | (1u << 11), 0x1u | kSlotLightOn, 0x100u}) {
        EXPECT_FALSE(Lit(holder, &entry, flags)) << std::hex << flags;
        EXPECT_EQ(entry.lightFlags & kSlotLightOn, 0u) << std::hex << flags;
    }
    // The colour follows flicker pair serial % 4.
    gFlickerValues[1].current = 0.5f;
    EXPECT_EQ(ItemHook_FlickerColour(5), 0xFFF7B923u); // red 35, green 185, blue 247
    // In C++ -5 % 4 is -1, which is no index into the four pairs, so the sign must be dealt with;
    // 5 and -5 both reach pair 1.
    EXPECT_EQ(ItemHook_FlickerColour(-5), ItemHook_FlickerColour(5));
    gFlickerValues[0].current = 0.0f;
    // Serial 4 wraps to pair 0. At flicker 0 the colour is red 0, green 115, blue 240, against 35,
    // 185, 247 at 0.5.
    EXPECT_EQ(ItemHook_FlickerColour(4), 0xFFF07300u);
}

// Firing is seen in fade[0], which drops from 1 to 0.001. The radius is strict and height counts
// towards it: 0.99 above fires, 1.0 above does not.
TEST_F(CarriedEffectsTest, TheProximityTriggerFiresForSomeoneWithinItsRadiusOnceArmed)
{
    type.lightFlags = 0;
    type.behaviour = kItemBehaviourExplodeProximity;
    // The field counts sixteenths of a unit.
    type.explodeProximity = 16; // one unit
    item.owner = holder;
    CharacterInstance* other = Take();
    const struct {
        const char* what;
        float clock;
        bool active;
        float dx, dy;
        bool fires;
    } cases[] = {
        {"armed, near", 1.0f, true, 0.9f, 0.0f, true},
        {"not armed yet", 0.8f, true, 0.5f, 0.0f, false},
        {"at the radius", 1.0f, true, 1.0f, 0.0f, false},
        {"above by the radius", 1.0f, true, 0.0f, 1.0f, false},
        {"just under it", 1.0f, true, 0.0f, 0.99f, true},
        {"inactive", 1.0f, false, 0.1f, 0.0f, false},
    };
    for (const auto& k : cases) {
        // Reset for each case, because a case that fires leaves 0.001 behind and the next would
        // seem to fire too.
        item.fade[0] = 1.0f;
        item.fade[1] = 0.4f;
        item.triggerClock = k.clock;
        other->stateFlags = kCharInUse | (k.active ? kCharActive : 0u);
        other->position[0] = k.dx;
        other->position[1] = k.dy;
        ItemHook_CarriedEffects(nullptr, nullptr, &item, nullptr, nullptr, 0.0f, 0);
        EXPECT_EQ(item.fade[0] == 0.001f, k.fires) << k.what;
    }
    // The holder itself, standing on the item, never sets it off.
    other->stateFlags = 0;
    // With the other character out of use, the owner is the one left that could set the item off.
    item.fade[0] = 1.0f;
    item.triggerClock = 1.0f;
    ItemHook_CarriedEffects(nullptr, nullptr, &item, nullptr, nullptr, 0.0f, 0);
    EXPECT_FLOAT_EQ(item.fade[0], 1.0f);
}

TEST_F(CarriedEffectsTest, ATimedLightThatHasRunItsCourseStartsOverUnlit)
{
    item.timedLight = 1;
    item.lightTimer = 3.0f;
    item.fade[0] = 1.5f;
    item.fade[1] = 0.2f;
    item.fadeTime = 9.0f;
    // Bits 2 and 9 have to go and bit 8 has to stay, so the reset clears chosen bits rather than
    // the whole word.
    item.lightFlags = (1u << 2) | (1u << 9) | (1u << 8);
    ItemHook_CarriedEffects(nullptr, nullptr, &item, nullptr, nullptr, 0.0f, 0);
    EXPECT_FLOAT_EQ(item.fade[0], 1.0f);
    EXPECT_FLOAT_EQ(item.fade[1], 1.0f);
    EXPECT_FLOAT_EQ(item.lightTimer, 0.0f);
    EXPECT_EQ(item.lightFlags, 1u << 8);
    // Not yet faded long enough: left alone.
    item.fade[0] = 1.5f;
    item.lightTimer = 3.0f;
    // A fade time of 9 starts the light over and 8 does not, with the other two values the same as
    // before.
    item.fadeTime = 8.0f;
    ItemHook_CarriedEffects(nullptr, nullptr, &item, nullptr, nullptr, 0.0f, 0);
    EXPECT_FLOAT_EQ(item.fade[0], 1.5f);
}

// A step of 0 cannot move a value, so the pairs count as arrived solely because current equals
// target. The test has no fixture and saves and restores the pairs itself.
TEST(CarriedItemHooks, WithAllFourFlickerValuesAtTheirTargetsOneUpdateDrawsFourNewTargets)
{
    FlickerPair saved[4];
    for (int i = 0; i < 4; ++i)
        saved[i] = gFlickerValues[i];
    for (FlickerPair& p : gFlickerValues)
        p.target = p.current = 0.5f;
    FlickerValues_Update(0.0f);
    int drawn = 0;
    for (const FlickerPair& p : gFlickerValues)
        drawn += p.target != 0.5f;
    EXPECT_EQ(drawn, 4);
    for (int i = 0; i < 4; ++i)
        gFlickerValues[i] = saved[i];
}

} // namespace
