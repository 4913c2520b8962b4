/*
 * Checks the vehicle collision rules, the manager's loading and release, and the level's setup
 * preloading by running the real functions on small hand-made scenes. The collision tests share a
 * fixture that puts two vehicles on physics bodies, installs its own manager as gVehicleManager
 * and fixes the frame at 0.1 s. A test then writes a contact or some state by hand, calls a
 * vehicle function and reads back timers, flags, hit points and the particle effects started. The
 * suites after it do without the fixture, so where they replace a global they save it and put it
 * back themselves.
 */
#include "game/vehicles/VehicleContacts.h"
#include "game/camera/GameCamera.h"
#include "game/characters/ControlSwap.h"
#include "game/vehicles/VehicleDamage.h"
#include "game/vehicles/VehicleManager.h"
#include "game/vehicles/VehicleNeighbours.h"
#include "game/vehicles/VehicleParticlesTestSupport_test.h"
#include "game/vehicles/VehicleTestSupport_test.h"

#include "game/characters/CharacterDeath.h"
#include "game/characters/CharacterInstance.h"
#include "game/basics/GameMaths.h"
#include "game/app/PermData.h"
#include "ry2api/rycore/rystring.h"
#include "physics/Agent.h"
#include "ry2api/rycore/ryfile/RyFileTestSupport_test.h"
#include "ry2api/rycore/rymemorymanager.h"

#include <cmath>
#include <memory>
#include <vector>

namespace {

using vehicletest::At;
using vehicletest::kCarSetup;

// Two vehicles on their own bodies, both active in a manager.
class VehicleCollisions : public vehicletest::VehicleScene {
protected:
    // Effect n of the manager's table is a particle type of its own; what the vehicles start is read back.
    vehicletest::VehicleParticles particles;
    std::unique_ptr<VehicleManager> manager = std::make_unique<VehicleManager>();
    std::unique_ptr<CharacterInstance> chars[2] = {std::make_unique<CharacterInstance>(),
                                                   std::make_unique<CharacterInstance>()};
    poVehicle* pvs[2] = {};
    VehicleInstance* v[2] = {};
    VehicleManager* savedManager = nullptr;
    float savedFrameTime = 0.0f;

    void SetUp() override
    {
        VehicleScene::SetUp();
        DamageClasses_Reset();
        // Both globals are saved before the particle load, because a fatal failure there leaves
        // SetUp at once while TearDown still runs and writes the saved values back.
        savedManager = gVehicleManager;
        savedFrameTime = Game_FrameTime;
        ASSERT_NO_FATAL_FAILURE(particles.Load(manager.get()));
        gVehicleManager = manager.get();
        // With 0.1 s a step, ten updates make a second; the timing tests below count their frames
        // on it.
        Game_FrameTime = 0.1f;
        Parse(kCarSetup);
        for (int i = 0; i < 2; ++i) {
            // The bodies stand at x = 0 and x = 3, so the line between the centres is the x axis
            // and a knock from vehicle 0 to vehicle 1 goes along +x.
            const KineMatrix at = At(float(i) * 3.0f, 50.0f, 0);
            RigidBody* body = kinetest::MakeBoxBody(KineVec(1.0f, 0.3f, 1.8f), at, 400.0f);
            pvs[i] = new poVehicle;
            poVehicle_Setup(pvs[i], scene, body, &setup, &at);
            pvs[i]->ownerCharacter = chars[i].get();
            v[i] = &manager->instances[i];
            v[i]->manager = manager.get();
            v[i]->controller = pvs[i];
            v[i]->character = chars[i].get();
            v[i]->flags = VEHICLE_READY;
            chars[i]->hitPoints = 4;
            chars[i]->typeBlock.action.id = 0;
            manager->active[manager->activeCount++] = v[i];
        }
    }
    void TearDown() override
    {
        for (poVehicle* p : pvs) {
            poVehicle_Teardown(p);
            delete p;
        }
        gVehicleManager = savedManager;
        Game_FrameTime = savedFrameTime;
        DamageClasses_Reset();
        VehicleScene::TearDown();
    }
    // The effects of the emitters started, in the order they were started.
    std::vector<int32_t> Effects() const
    {
        // Bursts do not show up here; they are counted per effect by particles.Emitted.
        std::vector<int32_t> out;
        for (const vehicletest::StartedEmitter& e : particles.Started())
            out.push_back(e.effect);
        return out;
    }
    // A contact of vehicle 0's body against vehicle 1's at the given impact speed.
    VehicleContact& Touch(float impact)
    {
        // Writes straight into the instance's own contact array, as its one and strongest contact,
        // so Vehicle_UpdateContacts finds it there. The returned reference is that slot; the bump
        // test takes a copy of it.
        VehicleContact& c = v[0]->contacts[0];
        c = VehicleContact{};
        c.first = pvs[0]->body;
        c.second = pvs[1]->body;
        c.firstPosition = pvs[0]->body->matrix.row[3];
        c.secondPosition = pvs[1]->body->matrix.row[3];
        c.point = KineVec(1.5f, 50.0f, 0);
        c.impactSpeed = impact;
        v[0]->contactCount = 1;
        v[0]->strongestContact = 0;
        return c;
    }
};

TEST_F(VehicleCollisions, ASoftTouchLiftsNonPlayerVehiclesAndBumpsNothing)
{
    v[0]->flags |= VEHICLE_PLAYER_DRIVEN;
    Touch(0.5f);
    Vehicle_UpdateContacts(v[0]);
    EXPECT_EQ(pvs[1]->liftOffTimer, 1.0f);
    EXPECT_NE(pvs[0]->liftOffTimer, 1.0f) << "the player's vehicle is not lifted";
    EXPECT_EQ(pvs[1]->bodyState->velocity.x, 0.0f);
    EXPECT_EQ(v[1]->bumpTimers[0], 0.0f);
}

TEST_F(VehicleCollisions, AHardBumpKnocksTheStruckVehicleByTwoAndByThreeWhenItTookAHit)
{
    const float before = pvs[1]->bodyState->velocity.x;
    gDamageClasses[0].damageMask = 0; // nothing damages class 0: no hits
    pvs[0]->bodyState->velocity = KineVec(2.0f, 0, 0, 0);
    VehicleContact c = Touch(6.0f);
    Vehicle_BumpVehicles(v[0], v[1], c, 1);
    const KineVec4& vel = pvs[1]->bodyState->velocity;
    // The knock has length 2 and is tilted by a slope of one in ten, so its horizontal share is 2
    // * cos(atan(0.1)) = 2 * 0.99504 = 1.9901. The x and z parts are taken together because the
    // knock need not run exactly along x.
    EXPECT_NEAR(std::hypot(vel.x - before, vel.z), 2.0f * std::cos(std::atan(0.1f)), 1e-3f);
    EXPECT_GT(vel.x, before) << "away from the faster vehicle";
    EXPECT_EQ(v[1]->bumpTimers[0], 5.0f);
    EXPECT_EQ(pvs[1]->liftOffTimer, 0.25f);

    // The reset gives class 0 its damage mask back, so the same bump now counts as a hit.
    // Velocities and cooldowns are put back too, or the first knock would still be in the second
    // measurement. bumpTimers[0] still holds 5 here and does not hold back a direct call.
    DamageClasses_Reset();
    pvs[1]->bodyState->velocity = KineVec(0, 0, 0, 0);
    pvs[0]->bodyState->velocity = KineVec(2.0f, 0, 0, 0);
    v[0]->collisionCooldown = v[1]->collisionCooldown = 0.0f;
    Vehicle_BumpVehicles(v[0], v[1], c, 1);
    EXPECT_NEAR(std::hypot(vel.x, vel.z), 3.0f * std::cos(std::atan(0.1f)), 1e-3f);
    EXPECT_EQ(v[1]->collisionCooldown, 1.0f) << "the hit starts its cooldown";
}

// No character carries the vehicle-combat flag, so even a player's bump
// starts the cooldown but takes no hit points.
TEST_F(VehicleCollisions, APlayersBumpCostsTheStruckCharacterNoHitPoints)
{
    v[0]->flags |= VEHICLE_PLAYER_DRIVEN;
    chars[1]->stateFlags |= kCharStateMask; // in the level and alive
    const int32_t before = chars[1]->hitPoints;
    Vehicle_ApplyVehicleDamage(v[1], v[0], v[1], 1, 0, 1.0f);
    EXPECT_EQ(v[1]->collisionCooldown, 1.0f);
    EXPECT_EQ(v[1]->knockCount, 0);
    EXPECT_EQ(chars[1]->hitPoints, before);
    EXPECT_FALSE(v[1]->flags & VEHICLE_WRECKED);
}

// The scripts arm a vehicle through its character's vehicle flag word; the
// damage rules read the same bit, so a hard knock against scenery takes the
// armour instead of a hit point.
TEST_F(VehicleCollisions, AScriptArmouredVehicleLosesItsArmourOnAKnockNotAHitPoint)
{
    // The unarmoured pass drops from 4 hit points to 3; the armoured pass stays at 4 and pays with
    // the armour bit. Hit points, armour-off flag, cooldown and speed are set anew in each pass,
    // so the first one leaves none of them changed for the second.
    for (bool armoured : {false, true}) {
        SCOPED_TRACE(armoured);
        chars[1]->stateFlags |= kCharStateMask; // in the level and alive
        chars[1]->hitPoints = 4;
        v[1]->flags &= ~VEHICLE_ARMOUR_OFF;
        chars[1]->vehicleFlags = armoured ? kCharVehicleArmoured : 0u;
        VehicleContact c{};
        c.first = pvs[1]->body;
        c.second = nullptr; // the scenery
        c.impactSpeed = 3.0f;
        v[1]->impactPending = 1.0f;
        v[1]->collisionCooldown = 0.0f;
        pvs[1]->absForwardSpeed = 2.0f;
        pvs[1]->bodyState->velocity = KineVec(2.0f, 0, 0, 0);
        Vehicle_CheckTerrainImpact(v[1], c);
        EXPECT_EQ(chars[1]->hitPoints, armoured ? 4 : 3);
        EXPECT_EQ(chars[1]->vehicleFlags & kCharVehicleArmoured, 0u);
        EXPECT_EQ((v[1]->flags & VEHICLE_ARMOUR_OFF) != 0, armoured);
    }
}

// A player's vehicle striking the scenery hard enough jolts the driver's
// camera once; a soft touch, a vehicle nobody plays, or a second strike
// within the second that follows jolts nothing.
TEST_F(VehicleCollisions, APlayersCrashIntoTheSceneryJoltsItsCameraOnceASecond)
{
    // The global points at a local camera from here on, so it has to be put back before the test
    // returns.
    GameCamera camera{};
    GameCamera* const savedCamera = gGameCamDefault;
    gGameCamDefault = &camera;
    // One call is one frame with one contact against the scenery. The amplitude is zeroed first,
    // so a positive value afterwards comes from this strike and not from an earlier one.
    const auto strike = [&](float impact, bool player) {
        v[0]->flags = player ? (v[0]->flags | VEHICLE_PLAYER_DRIVEN) : (v[0]->flags & ~VEHICLE_PLAYER_DRIVEN);
        VehicleContact& c = v[0]->contacts[0];
        c = VehicleContact{};
        c.first = pvs[0]->body;
        c.second = nullptr; // the scenery
        c.impactSpeed = impact;
        v[0]->contactCount = 1;
        v[0]->strongestContact = 0;
        camera.joltAmplitude = 0.0f;
        Vehicle_UpdateContacts(v[0]);
        return camera.joltAmplitude > 0.0f;
    };
    EXPECT_FALSE(strike(0.5f, true)) << "a soft touch";
    EXPECT_FALSE(strike(3.0f, false)) << "nobody plays it";
    EXPECT_TRUE(strike(3.0f, true));
    EXPECT_FALSE(strike(3.0f, true)) << "a tenth of a second later";
    // Eleven frames of 0.1 s make 1.1 s, clear of the one-second limit whatever the rounding of
    // the float steps. Their impact speed of 0 gives no jolt that would restart the wait.
    for (int i = 0; i < 11; ++i)
        strike(0.0f, true);
    EXPECT_TRUE(strike(3.0f, true)) << "a second on";
    gGameCamDefault = savedCamera;
}

TEST_F(VehicleCollisions, AWreckHappensOnceAndNeverInAction42)
{
    chars[0]->hitPoints = 0;
    chars[0]->typeBlock.action.id = 42;
    Vehicle_CheckDestroyed(v[0], v[0]);
    EXPECT_FALSE(v[0]->flags & VEHICLE_WRECKED);
    chars[0]->typeBlock.action.id = 0;
    Vehicle_CheckDestroyed(v[0], v[0]);
    EXPECT_TRUE(v[0]->flags & VEHICLE_WRECKED);
    EXPECT_EQ(chars[0]->stateFlags >> 24, 3u) << "the character is dying";
    EXPECT_EQ(Effects(), (std::vector<int32_t>{39, 40, 41}));
    for (const vehicletest::StartedEmitter& e : particles.Started()) {
        EXPECT_FLOAT_EQ(e.scale, 1.0f);
        EXPECT_EQ(e.lives, 1) << "a one-shot";
    }
    // Clearing the top byte takes the dying state away again; a second wreck would write it back
    // as 3 and show up in the check below.
    chars[0]->stateFlags &= 0x00FFFFFFu;
    Vehicle_CheckDestroyed(v[0], v[0]);
    EXPECT_EQ(chars[0]->stateFlags >> 24, 0u) << "a wrecked vehicle is not wrecked again";
}

// A vehicle character that breaks into pieces bursts as a vehicle: its two
// damage effects and two of the three small ones, just above the body.
TEST_F(VehicleCollisions, AVehicleCharacterBrokenIntoPiecesBurstsAsAVehicle)
{
    // Just character 0 gets this flag and bit 20 of flags4548. Character 1 has a vehicle too but
    // is given neither bit, which is the case with no burst at the end.
    chars[0]->stateFlags |= kCharActive;
    chars[0]->flags4548 |= 1u << 20;
    Character_BreakIntoPieces(chars[0].get(), -1, -1, 0, 0.0f, 0, nullptr, 0.0f);
    const std::vector<int32_t> effects = Effects();
    ASSERT_EQ(effects.size(), 4u);
    EXPECT_EQ(effects[0], 7);
    EXPECT_EQ(effects[1], 8);
    for (size_t i = 2; i < 4; ++i) {
        EXPECT_GE(effects[i], 1);
        EXPECT_LE(effects[i], 3);
    }
    EXPECT_NEAR(v[0]->effectPosition.y, pvs[0]->body->matrix.row[3].y + 0.35f, 1e-5f);
    particles.Clear();
    Character_BreakIntoPieces(chars[1].get(), -1, -1, 0, 0.0f, 0, nullptr, 0.0f);
    EXPECT_TRUE(Effects().empty()) << "not active, no burst";
}

TEST_F(VehicleCollisions, ANinthContactIsDroppedAndTheFirstOfEqualImpactsIsStrongest)
{
    KineContact k{};
    k.normal = KineVec(1.0f, 0, 0);
    k.pointA = KineVec(1.5f, 50.0f, 0);
    v[0]->contactCount = 0;
    pvs[0]->bodyState->velocity = KineVec(1.0f, 0, 0, 0);
    // The bodies go in with the other vehicle's first, so the own body at contacts[0].first shows
    // that the pair was swapped. Nine contacts of equal strength meet eight slots: the last is
    // dropped, and a tie leaves the earlier index 0 as the strongest.
    for (int i = 0; i < 9; ++i)
        Vehicle_AddContact(v[0], pvs[1]->body, pvs[0]->body, k);
    EXPECT_EQ(v[0]->contactCount, 8);
    EXPECT_EQ(v[0]->strongestContact, 0);
    EXPECT_EQ(v[0]->contacts[0].first, pvs[0]->body) << "the own body comes first";
    // From (0, 50, 0) to (3, 50, 0) the unit direction is (1, 0, 0), and vehicle 0 moves at 1.0
    // along it against a vehicle at rest, hence an impact speed of 1.0.
    EXPECT_NEAR(v[0]->contacts[0].normal.x, 1.0f, 1e-5f) << "centre to centre between dynamic bodies";
    EXPECT_NEAR(v[0]->contacts[0].impactSpeed, 1.0f, 1e-5f);
}

TEST_F(VehicleCollisions, APlayerHeldAgainstAWallSparksThenLosesItsDriver)
{
    v[0]->flags |= VEHICLE_PLAYER_DRIVEN;
    // Full throttle at zero speed is what counts as being stuck; the loop below does not step the
    // physics, so the vehicle never gets away.
    v[0]->throttleInput = 1.0f;
    pvs[0]->bodyState->velocity = KineVec(0, 0, 0, 0);
    // The driver has taken the vehicle over; neither holds a player slot here.
    CharacterInstance driver;
    driver.playerIndex = chars[0]->playerIndex = -1;
    // The take-over link is kept on both characters, and each side must name the other. Ejection
    // clears it, which ends the loop.
    TakeOver_Partner(chars[0].get()) = &driver;
    TakeOver_Partner(&driver) = chars[0].get();
    float t = 0.0f;
    float firstSpark = -1.0f;
    while (TakeOver_Partner(chars[0].get()) && t < 10.0f) {
        Vehicle_UpdateStuck(v[0]);
        t += Game_FrameTime;
        if (firstSpark < 0.0f && particles.Emitted(54) > 0) {
            firstSpark = t;
            // 30 sparks a second over the tenth of a second (2 or 3, as the steps fall) at every wheel.
            const int32_t sparks = particles.Emitted(54);
            EXPECT_EQ(sparks % 4, 0) << "every wheel sparks";
            EXPECT_GE(sparks / 4, 2);
            EXPECT_LE(sparks / 4, 3);
            EXPECT_TRUE(Effects().empty()) << "bursts, not emitters";
        }
    }
    // Frames are 0.1 s long, so the limits are noticed on whole steps: t = 2.0 or 2.1 for the
    // sparks and 5.1 or 5.2 for the ejection, depending on how the float sum falls. The tolerances
    // take in both.
    EXPECT_NEAR(firstSpark, 2.05f, 0.06f) << "sparks once past 2 s";
    EXPECT_NEAR(t, 5.15f, 0.11f) << "ejected once past 5 s";
    EXPECT_EQ(TakeOver_Partner(&driver), nullptr) << "the driver is out";
    EXPECT_EQ(chars[0]->hitPoints, 0);
    EXPECT_EQ(v[0]->stuckTimer, 0.0f);
}

TEST(VehicleManagerPerm, TheLoadBuildsTheCurvesOnceAndReleaseAllEmptiesTheLists)
{
    ry::test::FileLayerRoot root;
    auto m = std::make_unique<VehicleManager>();
    Vehicles_LoadPerm(m.get());
    EXPECT_TRUE(m->flags & VEHICLE_MANAGER_LOADED);
    EXPECT_NEAR(gVehicleSpringCurve[5], 0.1768f, 1e-4f);
    EXPECT_NEAR(gVehicleDamperCurve[5], 1.6464f, 1e-4f);
    EXPECT_EQ(gVehicleSpringCurve[10], 2.0f);
    EXPECT_EQ(gVehicleDamperCurve[10], 0.25f);
    EXPECT_EQ(m->freeCount, 16);
    EXPECT_EQ(m->physicsFile, nullptr) << "no physics scene file";

    root.Write("Stuff/Vehicles/Setups/Van.txt", "VEHICLETYPE car\n");
    ASSERT_NE(VehicleSetup_Load(&m->setups, "Van", 1), nullptr);
    uint8_t* work = m->workStart;
    EXPECT_EQ(VehicleManager_OnFrameworkCode(m.get(), 0x4001), 1);
    EXPECT_EQ(m->setups.count, 1) << "a second load changes nothing";
    EXPECT_EQ(m->workStart, work);

    CharacterInstance a, b, c;
    CharacterInstance* chars[3] = {&a, &b, &c};
    for (int i = 0; i < 3; ++i) {
        VehicleInstance* vi = m->free[--m->freeCount];
        vi->character = chars[i];
        vi->flags = VEHICLE_READY;
        m->active[m->activeCount++] = vi;
    }
    m->focus = &b;
    m->flags |= VEHICLE_MANAGER_NIGHT;
    // The release must drop the pointers to a, b and c, locals that are destroyed before the
    // manager.
    Vehicles_ReleaseAll(m.get());
    EXPECT_EQ(m->activeCount, 0);
    EXPECT_EQ(m->freeCount, 16);
    EXPECT_EQ(m->focus, nullptr);
    EXPECT_FALSE(m->flags & VEHICLE_MANAGER_NIGHT);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(m->free[i]->character, nullptr);
    VehicleSetupTable_FreeAll(&m->setups);
    RyMemFree(0, m->workStart);
}

TEST(VehicleCollisionLayer, AmphibiousVehiclesAlwaysTake27)
{
    // The same flags 0x1000 give 26 for a car, so the amphibious type outranks them. A boat
    // reaches 27 even with no flags at all.
    EXPECT_EQ(Vehicle_CollisionLayer(VEHICLE_AMPHIBIOUS, 0x1000u), 27);
    EXPECT_EQ(Vehicle_CollisionLayer(VEHICLE_CAR, 0x1000u), 26);
    EXPECT_EQ(Vehicle_CollisionLayer(VEHICLE_CAR, 0x4000u), 11);
    EXPECT_EQ(Vehicle_CollisionLayer(VEHICLE_BOAT, 0u), 27);
}

} // namespace

#include "game/vehicles/VehicleSteps.h"

namespace {

TEST(VehicleSteps, TheFrameStartBuildsTheFactorsAndThePermanentDataMakesOneManager)
{
    const float savedTime = Game_FrameTime;
    VehicleManager* const saved = gVehicleManager;
    Game_FrameTime = 0.1f;
    Vehicles_FrameStart();
    EXPECT_NEAR(gVehicleSmoothing[VS_0_1], 0.5f, 1e-5f);
    Game_FrameTime = savedTime;

    ry::test::FileLayerRoot root;
    gVehicleManager = nullptr;
    Vehicles_CreateManagerPerm();
    VehicleManager* m = gVehicleManager;
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(m->flags & VEHICLE_MANAGER_LOADED);
    EXPECT_EQ(m->freeCount, 16);
    EXPECT_EQ(m->instances[3].manager, m);
    EXPECT_EQ(m->emitters[63].kind, 55u);
    Vehicles_CreateManagerPerm();
    EXPECT_EQ(gVehicleManager, m) << "one manager for the run";
    Vehicles_SetNightEffects(1);
    EXPECT_TRUE(m->flags & VEHICLE_MANAGER_NIGHT);
    // A thing of the framework: its name, and its code handler reloading nothing once loaded.
    BaseThing* thing = m;
    EXPECT_STREQ(thing->GetName(), "cKuboVehicleManager");
    uint8_t* const work = m->workStart;
    EXPECT_EQ(thing->HandleThingEvent(0x4001, nullptr), 1);
    EXPECT_EQ(m->workStart, work) << "flag bit 8 is set: no second load";
    // The work memory goes first, because its pointer is read from the manager that the next line
    // deletes.
    RyMemFree(0, m->workStart);
    // Deleting through the base pointer runs the manager's own destructor, which clears
    // gVehicleManager; the saved manager can be put back just after that.
    delete thing;
    EXPECT_EQ(gVehicleManager, nullptr) << "the global goes with its manager";
    gVehicleManager = saved;
}

} // namespace

#include "game/chartypes/CharList.h"

namespace {

TEST(VehicleLevelSetups, TheLevelsVehicleCharactersAreAskedForAndReleasedByName)
{
    ry::test::FileLayerRoot root;
    root.Write("Stuff/Vehicles/Setups/Kart.txt", "VEHICLETYPE car\n");
    root.Write("Stuff/Vehicles/Setups/Boat.txt", "VEHICLETYPE boat\n");
    // Hero has a setup file as well, so its absence from the table later comes from its flags and
    // not from a missing file.
    root.Write("Stuff/Vehicles/Setups/Hero.txt", "VEHICLETYPE car\n");
    CharListEntry list[4];
    RyStrNCpy(list[0].name, "Hero", sizeof list[0].name);
    RyStrNCpy(list[1].name, "Kart", sizeof list[1].name);
    // There are two ways to be a vehicle: Kart has bit 14 of definitionFlags, Boat has bits 13, 20
    // and 21 of kindFlags together.
    list[1].definitionFlags = 1u << 14;
    RyStrNCpy(list[2].name, "Boat", sizeof list[2].name);
    list[2].kindFlags = (1u << 13) | (1u << 21) | (1u << 20);
    RyStrNCpy(list[3].name, "Half", sizeof list[3].name);
    list[3].kindFlags = 1u << 13; // without bits 20 and 21: not a vehicle
    CharListEntry* const savedList = gCharList;
    const int32_t savedCount = gCharListCount;
    VehicleManager* const savedManager = gVehicleManager;
    const uint8_t savedBackground = gPermBackgroundLoad;
    gPermBackgroundLoad = 0; // immediate loads
    gCharList = list;
    gCharListCount = 4;
    auto m = std::make_unique<VehicleManager>();
    VehicleSetupTable_Clear(&m->setups);
    gVehicleManager = m.get();

    // Kart comes in by 0x10001, whose low 16 bits are index 1; 99 and 7 lie past the four entries.
    // The extra list adds Boat at index 2 and ends at 0xFFFF, and the array of lists ends at the
    // null pointer.
    const uint32_t ids[] = {0x50000u, 0x10001u, 99u};
    const uint16_t extra[] = {3, 0, 2, 7, 0xFFFF, 0};
    const uint16_t* lists[2] = {extra, nullptr};
    Vehicles_PreloadLevelSetups(ids, 3, lists);
    EXPECT_EQ(m->setups.count, 2);
    EXPECT_NE(VehicleSetupTable_Find(&m->setups, "kart"), nullptr);
    EXPECT_NE(VehicleSetupTable_Find(&m->setups, "boat"), nullptr);
    EXPECT_EQ(VehicleSetupTable_Find(&m->setups, "hero"), nullptr) << "not a vehicle";
    CharacterInstance c;
    c.entry = &list[2];
    EXPECT_EQ(Character_IsVehicle(&c), 1u);
    c.entry = &list[3];
    EXPECT_EQ(Character_IsVehicle(&c), 0u);
    EXPECT_EQ(Character_IsVehicle(nullptr), 0u);

    // The index is that of the character list, whose name leads to the setup. Boat must then stand
    // in slot 0, with no gap left by Kart.
    Vehicles_ReleaseSetupForCharacter(1);
    EXPECT_EQ(m->setups.count, 1);
    EXPECT_STREQ(m->setups.slots[0]->name, "Boat");

    VehicleSetupTable_FreeAll(&m->setups);
    gVehicleManager = savedManager;
    gCharList = savedList;
    gCharListCount = savedCount;
    gPermBackgroundLoad = savedBackground;
}

} // namespace
