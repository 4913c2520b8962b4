#include "game/actions/SuperCarry.h"
#include "game/characters/SuperCarrying.h"

#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"
#include "game/levels/SuperCounter.h"
#include "game/levels/Terrain.h"
#include "game/characters/ActionBlock.h"
#include "game/app/GameConfig.h"
#include "game/app/GameServices.h"
#include "game/actions/SuperCarryTestSupport_test.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/LocatorModelTestSupport_test.h"
#include "game/gizmos/GizmoGroundTestSupport_test.h"
#include "game/gizmos/LitDrawTestSupport_test.h"
#include "ry2api/rycore/ryangle.h"
#include "ry2api/rycore/ryfile/RyFileTestSupport_test.h"

#include <cmath>

namespace {

using SuperCarryTest = SuperCarryFixture;

// ---- switches and queries ----

TEST_F(SuperCarryTest, TheRulesLineSetsTheSwitchesAndOffConsumesItsWord)
{
    ry::test::FileLayerRoot root;
    alignas(16) uint8_t arena[4 * sizeof(SuperCounterRecord) + 1024] = {};
    uint8_t* cursor = arena;
    uint8_t* end = arena + sizeof arena;
    const GameServices saved = gGameServices;
    struct Case {
        const char* text;
        uint8_t throwOn, bash, jump, always;
    } cases[] = {
        {"buck_clearance 1\n", 0, 0, 0, 0},
        {"supercarry throw off bash\n", 0, 1, 0, 0},
        {"supercarry nonsense jump always_throw\n", 0, 0, 1, 0}, // "always_throw" is jump's value
        {"supercarry throw bash off always_throw\n", 1, 0, 0, 1},
    };
    for (const Case& k : cases) {
        GameRules_ResetDefaults();
        root.Write("stuff\\game.txt", k.text);
        cursor = arena;
        GameConfig_Load("stuff\\game.txt", &cursor, &end, 4);
        EXPECT_EQ(gGameConfig.superCarryThrow, k.throwOn) << k.text;
        EXPECT_EQ(gGameConfig.superCarryBash, k.bash) << k.text;
        EXPECT_EQ(gGameConfig.superCarryJump, k.jump) << k.text;
        EXPECT_EQ(gGameConfig.superCarryAlwaysThrow, k.always) << k.text;
        EXPECT_EQ(gGameConfig.superCarryUseActionButton, 0) << k.text;
        EXPECT_EQ(gGameConfig.superCarryNewAnims, 0) << k.text;
    }
    gGameServices = saved;
    // The counters the load took live in this test's arena.
    gSuperCounters = nullptr;
    gSuperCounterCount = 0;
}

TEST_F(SuperCarryTest, PickupPromptLastsOneFrameAndPlugPromptWatchesPlayers)
{
    // Standing at an object it cannot take up yet (special button not held).
    level.Add(&item);
    // In no action the game's action table lets the carrier use things.
    Action().id = -1;
    link.currentObject = &item;
    link.currentInfo = GLOW_PICKUP_ITEM;
    Update();
    EXPECT_EQ(SuperCarry_PickupPromptCondition(nullptr), 1);
    SuperCarry_BeginFrame();
    EXPECT_EQ(SuperCarry_PickupPromptCondition(nullptr), 0);

    EXPECT_EQ(SuperCarry_PlugPromptCondition(nullptr), 0);
    PlayerSlots[0] = carrier.get();
    Holding();
    EXPECT_EQ(SuperCarry_PlugPromptCondition(nullptr), 1);
    static ItemType kSocket;
    kSocket.abilities = kCarryTypeFlag;
    gSuperCarry.socketType = &kSocket;
    EXPECT_EQ(SuperCarry_PlugPromptCondition(nullptr), 1); // carries another type
    item.type = &kSocket;
    EXPECT_EQ(SuperCarry_PlugPromptCondition(nullptr), 0);
}

// ---- hold frame and pick-up ----

TEST_F(SuperCarryTest, CarryTurnPutsTheLongSideAcrossTheArms)
{
    struct Case {
        uint16_t objectYaw;
        float sx, sz;
        uint16_t turn;
    } cases[] = {
        {0, 1.0f, 1.0f, 0},          // a cube keeps the turn of its yaw
        {20000, 1.0f, 1.0f, 16384},
        {45000, 1.0f, 1.0f, 49152},
        {32768, 1.0f, 1.0f, 32768},  // exactly behind
        {0, 1.3f, 1.0f, 0},          // x 30 % longer, yaw 0: x already across
        {0, 1.0f, 1.3f, 16384},      // z longer than x: turned a quarter
        {20000, 1.3f, 1.0f, 32768},  // quarter turn with x the long side: turned on
        {20000, 1.2f, 1.0f, 16384},  // 20 % is not enough
    };
    for (const Case& k : cases) {
        boxMin[0] = -k.sx * 0.5f, boxMax[0] = k.sx * 0.5f;
        boxMin[2] = -k.sz * 0.5f, boxMax[2] = k.sz * 0.5f;
        boxMin[1] = -0.25f;
        float first[3], second[3];
        uint16_t turn = 1;
        EXPECT_EQ(SuperCarry_ChooseCarryTurn(carrier.get(), &item, k.objectYaw, first, second, &turn), k.objectYaw);
        EXPECT_EQ(turn, k.turn) << k.objectYaw << " " << k.sx << "x" << k.sz;
        EXPECT_FLOAT_EQ(first[1], 0.25f);
        EXPECT_FLOAT_EQ(second[1], 0.25f + item.centreHeight);
        if (k.turn == 32768) {
            EXPECT_FLOAT_EQ(first[2], boxMax[2]);
        }
    }
    uint16_t turn;
    float o[3];
    EXPECT_EQ(SuperCarry_ChooseCarryTurn(carrier.get(), nullptr, 5, o, o, &turn), 0);
}

TEST_F(SuperCarryTest, HoldTiltIsSeventyDegreesForAFlatPlateAndTenOtherwise)
{
    Character_SetAction(&Action(), 84);
    Action().object = &item;
    const struct {
        float halfY;
        int32_t degrees;
    } cases[] = {{0.05f, 70}, {0.5f, 10}};
    for (const auto& k : cases) {
        boxMin[1] = -k.halfY, boxMax[1] = k.halfY;
        float m[16], o[3], expected[16];
        SuperCarry_GetHoldTilt(carrier.get(), m, o);
        RyMtxSetRotateX(expected, -(k.degrees * 65536 / 360));
        for (int i = 0; i < 11; ++i)
            EXPECT_NEAR(m[i], expected[i], 1e-5f) << k.degrees << " " << i;
    }
    gGameConfig.superCarryNewAnims = 1;
    Action().angles[1] = 16384;
    float m[16], o[3];
    SuperCarry_GetHoldTilt(carrier.get(), m, o);
    EXPECT_NEAR(m[8], 1.0f, 1e-5f); // only the carry turn
    EXPECT_NEAR(m[5], 1.0f, 1e-5f);
}

TEST_F(SuperCarryTest, AnchorIsTheHandsMidpointOrTheCentre)
{
    float a[3];
    SuperCarry_GetAnchor(carrier.get(), a, 0.0f);
    EXPECT_FLOAT_EQ(a[1], 1.0f);
    carrierParams.handLocators[0] = 3, carrierParams.handLocators[1] = 4;
    game::test::LocatorModel model(5); // the model has locators 3 and 4
    carrier->record = &model.record;
    carrier->typeBlock.locators[3][12] = 1.0f;
    carrier->typeBlock.locators[4][12] = 3.0f;
    SuperCarry_GetAnchor(carrier.get(), a, 2.0f);
    EXPECT_FLOAT_EQ(a[0], 2.0f);
    EXPECT_FLOAT_EQ(a[2], 2.0f); // heading 0: forward is +z
}

TEST_F(SuperCarryTest, ObjectsInReachAreFoundAndNotBeyond)
{
    level.Add(&item);
    item.centreHeight = 0.0f;
    item.current[1] = 1.0f;
    item.current[2] = 2.2f;
    EXPECT_EQ(SuperCarry_FindObject(&level.world, carrier.get(), nullptr), &item);
    item.current[2] = 2.3f;
    EXPECT_EQ(SuperCarry_FindObject(&level.world, carrier.get(), nullptr), nullptr);
    item.current[2] = -1.5f; // behind: 2 x 2.25 < 5
    EXPECT_EQ(SuperCarry_FindObject(&level.world, carrier.get(), nullptr), &item);
    item.current[2] = -1.6f; // 2 x 2.56 > 5
    EXPECT_EQ(SuperCarry_FindObject(&level.world, carrier.get(), nullptr), nullptr);
    item.current[2] = 2.0f;
    SetItemState(ItemState() | kCarryItemCarried);
    EXPECT_EQ(SuperCarry_FindObject(&level.world, carrier.get(), nullptr), nullptr);
}

TEST_F(SuperCarryTest, ASecondPlayerTakesTheFirstPlayersObjectOnlyWhenShared)
{
    auto second = std::make_unique<CharacterInstance>();
    second->typeBlock.control = pad.get();
    Holding();
    PlayerSlots[0] = carrier.get();
    Character_BeginSuperCarry(second.get(), &item, nullptr, 0);
    EXPECT_NE(second->typeBlock.action.id, 84);
    type.abilities |= kCarryTypeShared;
    Character_BeginSuperCarry(second.get(), &item, nullptr, 0);
    EXPECT_EQ(second->typeBlock.action.id, 84);
}

// ---- controller, release and flight ----

TEST_F(SuperCarryTest, UsePressWhileWalkingPutsDownWhenThrowAndBashAreOff)
{
    HaveAnim(2);
    Holding();
    Press(0x20, 1.0f);
    Update();
    EXPECT_EQ(Action().subState, kCarryPutDown);
    EXPECT_EQ(Parts(), 0u);
}

TEST_F(SuperCarryTest, AlwaysThrowThrowsOnAStandingPress)
{
    HaveAnim(2);
    HaveAnim(5);
    gGameConfig.superCarryThrow = 1;
    gGameConfig.superCarryAlwaysThrow = 1;
    Holding();
    Press(0x20, 0.0f);
    Update();
    EXPECT_EQ(Action().subState, kCarryThrow);
    // The throw moment sets the release event for the action update.
    frame = 10.0f;
    Update();
    EXPECT_TRUE(carrier->flags4536 & kCarryThrowRelease);
}

TEST_F(SuperCarryTest, APutDownPressInMidAirDoesNothing)
{
    HaveAnim(2);
    Holding();
    carrier->onGround = 0;
    carrier->position[1] = 1.0f;
    Press(0x20);
    Update();
    EXPECT_EQ(Action().id, 84);
    EXPECT_EQ(Action().object, &item);
    EXPECT_TRUE(Action().subState == kCarryStand || Action().subState == kCarryWalk);
}

// A fixed wall across the carrier's front (the carrier faces +z from the origin), its
// near face at z, of the surface given, in a real collision world with no ground near.
struct WallAhead {
    gizmo_test::FloorScene world{-50.0f};
    std::unique_ptr<RigidBody> wall;
    explicit WallAhead(float z, int8_t surface = 0)
    {
        KineMatrix at = KineIdentity();
        at.row[3] = KineVec(0.0f, 1.0f, z + 0.1f);
        wall.reset(kinetest::MakeBoxBody(KineVec(5.0f, 5.0f, 0.1f, 0.0f), at, 0.0f));
        wall->geom->material = surface;
        wall->layer = 5; // one of the layers the carry rays stop on
        Collision_GetWorld()->AddEntity(wall.get());
    }
    ~WallAhead() { Collision_GetWorld()->RemoveEntity(wall.get()); }
    WallAhead(const WallAhead&) = delete;
    WallAhead& operator=(const WallAhead&) = delete;
};

TEST_F(SuperCarryTest, ThrowingIntoAWallPlacesTheObjectInFrontAndMovesItBack)
{
    gGameConfig.superCarryThrow = 1;
    Holding();
    const WallAhead wall(0.8f);
    Press(0x20, 1.0f);
    Update(); // no throw animation: released at once
    ASSERT_EQ(Parts(), 1u);
    EXPECT_NE(Action().id, 84);
    const float depth = boxMax[2] - boxMin[2];
    EXPECT_NEAR(Part().position[2], depth * 0.5f + carrier->scaledRadius, 1e-5f);
    EXPECT_NEAR(Part().velocity[2], -0.3f, 1e-6f);
    EXPECT_NEAR(Part().velocity[1], 3.0f, 1e-6f);
    EXPECT_TRUE(ItemState() & kCarryItemThrown);
    EXPECT_FLOAT_EQ(item.noPickUpTimer, 0.5f);
    EXPECT_EQ(item.owner, nullptr);
}

TEST_F(SuperCarryTest, CatchingTheThrownObjectInTheAirEndsItsFlightAndFreesItsSlot)
{
    gGameConfig.superCarryThrow = 1;
    Holding();
    Press(0x20, 1.0f);
    Update();
    ASSERT_EQ(Parts(), 1u);
    EffectPart* flying = const_cast<EffectPart*>(&Part());
    ASSERT_EQ(item.flight, flying);
    Press(0);
    Holding();
    EXPECT_EQ(Parts(), 0u) << "the flight part is gone";
    EXPECT_EQ(item.flight, nullptr);
    EXPECT_EQ(SuperCarry_Flight(flying), nullptr) << "its flight slot is free again";
    EXPECT_EQ(item.owner, carrier.get());
    EXPECT_FALSE(WentHome()) << "caught, not sent home";
}

TEST_F(SuperCarryTest, ASlipperyFloorPushesFiveTimesThenSendsTheObjectHome)
{
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const float v[3] = {0.0f, 0.0f, 1.0f};
    EffectPart* p = SuperCarry_LaunchObject(&item, m, v, nullptr, 0);
    ASSERT_NE(p, nullptr);
    // A slippery floor just under the object.
    gizmo_test::FloorScene floor(-0.5f);
    constexpr int32_t kSlippery = 5;
    floor.body()->geom->material = kSlippery;
    const uint32_t keptFlags = gTerrain[kSlippery].flags;
    gTerrain[kSlippery].flags = 0x400; // a slide flag
    const float pushes[] = {0.5f, 0.4f, 0.3f, 0.2f, 0.1f};
    int32_t bounces = 0;
    for (float push : pushes) {
        p->velocity[0] = 0.0f, p->velocity[2] = 1.0f;
        SuperCarry_FlightBounce(p);
        EXPECT_NEAR(p->velocity[2], 1.0f + push, 1e-5f);
        EXPECT_EQ(WentHome(), ++bounces == 5) << bounces;
    }
    EXPECT_FLOAT_EQ(SuperCarry_Flight(p)->bounces, 5.0f);
    gTerrain[kSlippery].flags = keptFlags;
}

TEST_F(SuperCarryTest, FlightGoesHomeAfterSixSecondsAndSplashesInWater)
{
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const float v[3] = {0.0f, 1.0f, 0.0f};
    EffectPart* p = SuperCarry_LaunchObject(&item, m, v, nullptr, 0);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->partFlags, 0x8210u);
    p->age = 5.9f;
    SuperCarry_FlightFollow(p);
    EXPECT_FALSE(WentHome());
    p->age = 6.0f;
    SuperCarry_FlightFollow(p);
    EXPECT_TRUE(WentHome());
    // Water over the object lying on the floor: a terrain volume bodies pass through.
    gizmo_test::FloorScene floor(0.0f);
    std::unique_ptr<RigidBody> water(kinetest::MakeBoxBody(KineVec(5.0f, 1.0f, 5.0f, 0.0f), KineIdentity(), 0.0f));
    water->geom->surfaceTag = 1;
    water->ignoreLayers = 0xFFFF;
    Collision_GetWorld()->AddEntity(water.get());
    SuperCarry_FlightFollow(p);
    EXPECT_TRUE(SuperCarry_Flight(p)->splashed);
    EXPECT_TRUE(WentHome()) << "still past its time";
    SuperCarry_FlightBounce(p);
    EXPECT_TRUE(WentHome()) << "splashed";
    Collision_GetWorld()->RemoveEntity(water.get());
}

TEST_F(SuperCarryTest, ARestingThrownObjectStaysAndADroppedLiftObjectGoesHome)
{
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const float v[3] = {0.0f, 0.0f, 0.0f};
    SetItemState(kCarryItemThrown);
    crate.special->SetVisible(0); // hidden while it was carried
    EffectPart* p = SuperCarry_LaunchObject(&item, m, v, nullptr, 0);
    gizmo_test::FloorScene floor(0.0f);
    SuperCarry_FlightRest(p);
    EXPECT_FLOAT_EQ(item.current[1], item.radius);
    EXPECT_TRUE(object->IsVisible()) << "lying in the level again, seen";
    SuperCarry_FlightEnd(p, 0);
    EXPECT_FALSE(WentHome());
    SetItemState(0);
    p = SuperCarry_LaunchObject(&item, m, v, nullptr, 0);
    SuperCarry_FlightEnd(p, 0);
    EXPECT_TRUE(WentHome());
}

TEST_F(SuperCarryTest, AHazardUnderTheCarriedObjectSendsItHome)
{
    Holding();
    constexpr int32_t kHazard = 5;
    const uint32_t keptFlags = gTerrain[kHazard].flags;
    gTerrain[kHazard].flags = 0x10; // a hazard flag
    const WallAhead wall(0.02f, kHazard); // between the carrier's centre and the bottom of the object it holds
    SuperCarry_ProbeObject(carrier.get());
    EXPECT_TRUE(WentHome());
    EXPECT_EQ(item.owner, nullptr);
    EXPECT_NE(Action().id, 84);

    // Any other hit pushes the carrier away from the probe point.
    Holding();
    gTerrain[kHazard].flags = 0;
    carrier->velocity[0] = carrier->velocity[2] = 0.0f;
    SuperCarry_ProbeObject(carrier.get());
    EXPECT_GT(std::hypot(carrier->velocity[0], carrier->velocity[2]), 0.0f) << "pushed";
    EXPECT_EQ(Action().id, 84);
    gTerrain[kHazard].flags = keptFlags;
}

// With bashing on, a throw press next to a foe bashes it, found by the
// game's attack search among the level's characters; with none near it is
// no bash.
TEST_F(SuperCarryTest, AThrowPressNextToAFoeBashesIt)
{
    CharacterInstance* const keptPool = gCharacterInstances;
    const int32_t keptCount = gCharacterCount;
    auto pool = std::make_unique<CharacterInstance[]>(1);
    CharacterInstance& foe = pool[0];
    foe.stateFlags = kCharStateMask;
    foe.sideFlags = kCharSideBaddie;
    foe.typeBlock.action.id = -1;
    foe.scaledRadius = 0.3f;
    gCharacterInstances = pool.get();
    gCharacterCount = 1;
    gGameConfig.superCarryBash = 1;
    HaveAnim(gSuperCarryIds.bash);
    for (const float z : {0.8f, 5.0f}) {
        SCOPED_TRACE(z);
        foe.position[2] = z; // the carrier faces +z
        Holding();
        Press(0x20, 0.0f);
        Update();
        EXPECT_EQ(Action().id == gFixedActions.superCarry && Action().subState == kCarryBash, z < 1.0f);
        EXPECT_EQ(Action().target, z < 1.0f ? &foe : nullptr);
        Character_SetAction(&Action(), -1);
        SetItemState(kCarryItemFree | kCarryItemAtRest);
    }
    gCharacterInstances = keptPool;
    gCharacterCount = keptCount;
}

TEST_F(SuperCarryTest, AJumpWithoutItsAnimationLastsTheFallTimeAndLandsWalking)
{
    gGameConfig.superCarryJump = 1;
    gGameConfig.jumpEndTime = 0.1f;
    Holding();
    Press(0x40);
    Update();
    ASSERT_EQ(Action().subState, kCarryJump);
    EXPECT_FLOAT_EQ(Action().remaining, 2.0f * 1.4f / 10.0f + 0.1f);
    EXPECT_FLOAT_EQ(carrier->velocity[1], 1.4f);
    EXPECT_EQ(carrier->onGround, 0);
    Press(0, 1.0f);
    for (int i = 0; i < 10; ++i)
        Update();
    carrier->onGround = 1;
    Update();
    EXPECT_EQ(Action().subState, kCarryWalk); // a short jump with the stick held
    EXPECT_FALSE(Action().flags & kCarryLongJump);
}

// ---- drawing ----

// The carried object's draws read back from a drawn scene: the item's special becomes a piece of it
// for the test, the heights the draws were made at.
class DrawnCarryTest : public SuperCarryTest {
protected:
    void SetUp() override
    {
        SuperCarryTest::SetUp();
        kept_ = item.special;
        item.special = drawn_.Piece();
    }
    void TearDown() override
    {
        item.special = kept_;
        SuperCarryTest::TearDown();
    }
    std::vector<float> DrawnY() const
    {
        std::vector<float> y;
        for (const gizmo_test::LitDraw& d : drawn_.Draws())
            y.push_back(d.at[1]);
        return y;
    }
    // The whole matrices of the draws.
    std::vector<std::vector<float>> Matrices() const
    {
        std::vector<std::vector<float>> out;
        for (const gizmo_test::LitDraw& d : drawn_.Draws())
            out.emplace_back(d.matrix, d.matrix + 16);
        return out;
    }
    void Clear() { drawn_.Clear(); }

private:
    gizmo_test::LitDrawScene drawn_;
    KuboSpecial* kept_ = nullptr;
};

// The start-up's hold draw puts the object's scene object between the two
// hands, turned by the hold tilt, and draws its image in a mirrored floor.
TEST_F(DrawnCarryTest, TheHeldObjectIsDrawnBetweenTheHandsAndInTheMirror)
{
    carrierParams.handLocators[0] = 3, carrierParams.handLocators[1] = 4;
    game::test::LocatorModel model(5); // the model has locators 3 and 4
    carrier->record = &model.record;
    const float left[3] = {1.0f, 2.0f, 3.0f}, right[3] = {3.0f, 2.0f, 3.0f};
    std::memcpy(carrier->typeBlock.locators[3] + 12, left, sizeof left);
    std::memcpy(carrier->typeBlock.locators[4] + 12, right, sizeof right);
    Holding();
    float M[16], o[3];
    SuperCarry_GetHoldTilt(carrier.get(), M, o);
    SuperCarry_DrawCarried(carrier.get());
    std::vector<std::vector<float>> draws = Matrices();
    ASSERT_EQ(draws.size(), 1u);
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(draws[0][12 + k], (left[k] + right[k]) * 0.5f + o[k], 1e-5f) << k;
    for (int k = 0; k < 12; ++k)
        EXPECT_NEAR(draws[0][k], M[k], 1e-5f) << k;

    // Mirrored in the floor plane y = 0: the image hangs below it.
    carrier->mirrorValid = 1;
    carrier->mirrorAxis = 2;
    carrier->reflectionPlane = 0.0f;
    Clear();
    SuperCarry_DrawCarried(carrier.get());
    draws = Matrices();
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_NEAR(draws[1][13], -draws[0][13], 1e-5f);
}

TEST_F(DrawnCarryTest, DrawingFollowsThePhaseAndTheInHandsBit)
{
    HaveAnim(1);
    Character_BeginSuperCarry(carrier.get(), &item, nullptr, 0);
    SuperCarry_DrawCarried(carrier.get());
    EXPECT_TRUE(DrawnY().empty()); // phase 0 before the in-hands bit
    // A pick-up length of 0 draws the object at its target with no arc.
    Action().flags |= kCarryInHands;
    std::memcpy(&Action().words[5], "\0\0\0\0", 4);
    SuperCarry_DrawCarried(carrier.get());
    float anchor[3], m[16], o[3];
    SuperCarry_GetAnchor(carrier.get(), anchor, 0.0f);
    SuperCarry_GetHoldTilt(carrier.get(), m, o);
    ASSERT_EQ(DrawnY().size(), 1u);
    EXPECT_NEAR(DrawnY()[0], anchor[1] + o[1], 1e-5f);

    // After the bash moment the object is no longer drawn in the hands.
    levitate = true;
    Action().subState = kCarryBash;
    Action().flags &= ~kCarryInHands;
    SuperCarry_DrawCarried(carrier.get());
    EXPECT_EQ(DrawnY().size(), 2u);
    Action().flags |= kCarryInHands;
    SuperCarry_DrawCarried(carrier.get());
    EXPECT_EQ(DrawnY().size(), 2u);
}

TEST_F(DrawnCarryTest, GlowIdMinusOneDrawsNoGlow)
{
    static int glows = 0;
    glows = 0;
    gSuperCarryServices.drawGlow = [](const float*, float radius, int32_t id, float, CharacterInstance*) {
        EXPECT_EQ(id, 235);
        EXPECT_FLOAT_EQ(radius, 1.25f);
        ++glows;
    };
    levitate = true;
    Holding();
    SuperCarry_DrawCarried(carrier.get());
    EXPECT_EQ(glows, 1);
    gSuperCarry.carriedGlowId = -1;
    SuperCarry_DrawCarried(carrier.get());
    EXPECT_EQ(glows, 1);
    EXPECT_EQ(DrawnY().size(), 2u);
}

// The carry reads the carrier's type record: its air gravity sets the jump's
// length, its run speed the walk without a Z speed, its item-system bit the search.
TEST_F(SuperCarryTest, TheCarryReadsTheCarriersTypeRecord)
{
    CharacterParams params;
    params.airGravity = -7.0f;
    params.runSpeed = 6.0f;
    CharListEntry entry;
    entry.params = &params;
    carrier->entry = &entry;

    gGameConfig.superCarryJump = 1;
    gGameConfig.jumpEndTime = 0.1f;
    Holding();
    Press(0x40);
    Update();
    ASSERT_EQ(Action().subState, kCarryJump);
    EXPECT_FLOAT_EQ(Action().remaining, 2.0f * 1.4f / 7.0f + 0.1f);
    SuperCarry_Move(carrier.get(), 0, 0, 1.0f);
    EXPECT_FLOAT_EQ(carrier->desiredVelocity[2], 3.0f) << "half the type's run speed";

    // A type outside the item system finds nothing to carry.
    Character_DropCarriedItem(carrier.get());
    SetItemState(kCarryItemFree | kCarryItemAtRest);
    type.abilities = kCarryTypeFlag;
    item.owner = nullptr;
    level.Add(&item);
    EXPECT_EQ(SuperCarry_FindObject(&level.world, carrier.get(), nullptr), &item);
    params.flagWords[kFlagWordC] |= 1u << 31;
    EXPECT_EQ(SuperCarry_FindObject(&level.world, carrier.get(), nullptr), nullptr);
    params.flagWords[kFlagWordC] = 0;
    entry.kindFlags = 0x2000;
    EXPECT_EQ(SuperCarry_FindObject(&level.world, carrier.get(), nullptr), nullptr);
    carrier->entry = nullptr;

}

} // namespace

// An item's reach comes from its type's scene object, else its own: the sphere's radius and centre
// height, and the top the radius above the box's bottom.
TEST(SuperCarryBounds, AnItemTakesItsReachFromItsSceneObject)
{
    CarryCrate crate;
    crate.sceneSpecial.sphereCentre[1] = 0.25f;
    crate.sceneSpecial.sphereRadius = 0.8f;
    crate.boxMin[1] = -0.5f;
    GizItem_ComputeBounds(&crate.item);
    EXPECT_FLOAT_EQ(crate.item.radius, 0.8f);
    EXPECT_FLOAT_EQ(crate.item.centreHeight, 0.25f);
    EXPECT_FLOAT_EQ(crate.item.top, 0.3f);
    // A type shown by a scene object of its own takes the reach from that object.
    RySpecial model{};
    model.sphereCentre[1] = 0.1f;
    model.sphereRadius = 0.5f;
    model.extentA[1] = -0.25f;
    crate.type.sceneObject = {&crate.scene, &model};
    GizItem_ComputeBounds(&crate.item);
    crate.type.sceneObject = {};
    EXPECT_FLOAT_EQ(crate.item.radius, 0.5f);
    EXPECT_FLOAT_EQ(crate.item.centreHeight, 0.1f);
    EXPECT_FLOAT_EQ(crate.item.top, 0.25f);
    GizItem bare;
    GizItem_ComputeBounds(&bare);
    EXPECT_EQ(bare.radius, 0.0f) << "without a scene object nothing changes";
}
