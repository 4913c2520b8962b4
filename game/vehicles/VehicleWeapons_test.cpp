/*
 * Fires vehicle weapons in a test level with real item types and reads the throws back from it.
 * Players are simulated by a pad record, other vehicles by raising the request bit directly and
 * placing the player in slot 0 as their target. The random generator is seeded, so a test can
 * repeat the draws and compute the expected aim itself. Frame time and the player slot are global
 * and are restored after each test.
 */
#include "game/controls/GamePads.h"
#include "game/vehicles/VehicleWeapons.h"
#include "game/characters/Players.h"

#include "game/characters/CharacterInstance.h"
#include "game/basics/GameMaths.h"
#include "game/vehicles/VehicleManager.h"
#include "game/vehicles/VehicleThrowsTestSupport_test.h"
#include "ry2api/rycore/RyRandomTestSupport_test.h"
#include "ry2api/rycore/ryrandom.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// The engine's generator from this state first draws about 0.61 and 0.41: a
// spread of a fifth of a unit each way, small enough to keep near targets ahead.
constexpr uint32_t kSeed = 674;

using vehicletest::Throw;

// A vehicle armed in a level that holds the weapons' item types; what it
// throws is read back from the real flights.
class VehicleWeaponTest : public ::testing::Test {
protected:
    std::unique_ptr<VehicleInstance> vi = std::make_unique<VehicleInstance>();
    std::unique_ptr<poVehicle> pv = std::make_unique<poVehicle>();
    CharacterInstance c;
    CharacterInstance player;
    GamePadState pad; // the driver's pad record
    CharacterInstance* keptPlayer = nullptr;
    float savedDt = 0.0f;
    ry::test::EngineRandomKept random{kSeed};
    vehicletest::VehicleThrowables level;

    void SetUp() override
    {
        savedDt = Game_FrameTime;
        Game_FrameTime = 0.1f;
        // A fatal failure inside the helper does not end SetUp by itself; this macro does.
        ASSERT_NO_FATAL_FAILURE(level.Open());
        // Vehicles_ReadPad accepts a record without an engine pad only if it is marked valid.
        pad.valid = 1;
        c.typeBlock.control = &pad;
        keptPlayer = PlayerSlots[0];
        // Slot 0 is the one that vehicles without a player aim at.
        PlayerSlots[0] = &player;
        pv->bodyMatrix = KineIdentity();
        vi->controller = pv.get();
        vi->character = &c;
        vi->flags = VEHICLE_READY;
        // The two throw points differ in the sign of z, so a throw's position tells which one was
        // used.
        vi->throwFwd = KineVec(0, 1, 2, 1);
        vi->throwRwd = KineVec(0, 0.5f, -2, 1);
    }
    void TearDown() override
    {
        // The controller is declared after the vehicle and destroyed before it, so the pointer is
        // cleared first.
        vi->controller = nullptr;
        level.Close();
        PlayerSlots[0] = keptPlayer;
        Game_FrameTime = savedDt;
    }
    // Assigns the whole word, which also drops a pending request. Kind 2 gives 0x200 | 0x1000 =
    // 0x1200.
    void Arm(uint32_t kind) { c.vehicleFlags = (1u << 9) | (kind << 11); }
    float Speed(const Throw& t) const
    {
        return std::sqrt(t.velocity[0] * t.velocity[0] + t.velocity[1] * t.velocity[1] + t.velocity[2] * t.velocity[2]);
    }
};

TEST_F(VehicleWeaponTest, APlayerThrowsOneGrenadePerPressAndWaitsTwoSeconds)
{
    Arm(2);
    vi->flags |= VEHICLE_PLAYER_DRIVEN;
    // The weapon code reads this field as the pressed buttons, and 0x80 is the attack bit.
    pad.requested = 0x80;
    // The first call throws; the other twenty count the 2 seconds down by 0.1 each, without
    // firing.
    for (int frame = 0; frame < 21; ++frame) // presses in every frame for 2.1 s
        Vehicle_UpdateWeapon(vi.get());
    ASSERT_EQ(level.Throws().size(), 1u);
    EXPECT_EQ(level.Throws()[0].item, "Grenade");
    EXPECT_NEAR(level.Throws()[0].position[2], 2.0f, 1e-6f) << "from the forward throw point";
    EXPECT_NEAR(Speed(level.Throws()[0]), 5.0f, 1e-5f);
    EXPECT_GT(level.Throws()[0].velocity[1], 0.0f) << "tilted up";
    Vehicle_UpdateWeapon(vi.get());
    EXPECT_EQ(level.Throws().size(), 2u) << "the cooldown has run out";
    pad.requested = 0;
    // With no cooldown left, the missing press is the only thing that can hold back a throw.
    vi->weaponCooldown = 0.0f;
    Vehicle_UpdateWeapon(vi.get());
    EXPECT_EQ(level.Throws().size(), 2u) << "no press, no throw";
}

TEST_F(VehicleWeaponTest, ABananaDropsBehindAndReArmsAfterHalfASecond)
{
    Arm(1);
    vi->flags |= VEHICLE_PLAYER_DRIVEN;
    pad.requested = 0x80;
    Vehicle_UpdateWeapon(vi.get());
    ASSERT_EQ(level.Throws().size(), 1u);
    EXPECT_EQ(level.Throws()[0].item, "Banana");
    EXPECT_NEAR(level.Throws()[0].position[2], -2.0f, 1e-6f);
    EXPECT_LT(level.Throws()[0].velocity[2], 0.0f) << "backwards";
    EXPECT_NEAR(Speed(level.Throws()[0]), 1.0f, 1e-5f);
    Game_FrameTime = 0.125f; // exact sums: 4 frames make 0.5 s
    // The fourth call brings the cooldown to exactly zero but still returns, so the throw comes
    // with the fifth.
    for (int frame = 0; frame < 4; ++frame)
        Vehicle_UpdateWeapon(vi.get());
    EXPECT_EQ(level.Throws().size(), 1u);
    Vehicle_UpdateWeapon(vi.get());
    EXPECT_EQ(level.Throws().size(), 2u);
}

// An AI aims at the first player with the engine's random spread: the throw
// heads for the spread point and slows with its distance.
TEST_F(VehicleWeaponTest, AnAIThrowsSlowerAtANearTargetAndNotAtOneBehind)
{
    // A separate copy of the state replays the two draws the weapon code will make, x first and
    // then z.
    uint32_t draws = kSeed;
    const float rx = (RyRandFloatState(&draws) - 0.5f) * 2.0f, rz = (RyRandFloatState(&draws) - 0.5f) * 2.0f;
    ASSERT_GT(std::fabs(rx), 0.1f) << "the seed gives a spread to see";
    // In order: a slowed throw at about 2.3 units, the minimum of a fifth, the full speed, and a
    // target behind the vehicle.
    for (float z : {2.5f, 0.5f, 10.0f, -4.0f}) {
        // Seeded again for each target, so each meets the same spread.
        RyRandSeed(kSeed);
        const size_t before = level.Throws().size();
        // 9 has no case of its own and falls to the default kind.
        Arm(9); // dynamite
        c.vehicleFlags |= 1u << 10;
        player.position[2] = z;
        Vehicle_UpdateWeapon(vi.get());
        // Cleared in both outcomes: by the launch, or because the target is not ahead.
        EXPECT_EQ(c.vehicleFlags & (1u << 10), 0u) << z;
        if (z < 0.0f) {
            EXPECT_EQ(level.Throws().size(), before);
            EXPECT_FLOAT_EQ(vi->weaponCooldown, 0.0f);
            continue;
        }
        const std::vector<Throw> throws = level.Throws();
        ASSERT_EQ(throws.size(), before + 1) << z;
        EXPECT_EQ(throws.back().item, "Dynamite");
        const float dist = std::hypot(rx, z + rz);
        EXPECT_NEAR(Speed(throws.back()), 5.0f * std::clamp(dist / 5.0f, 0.2f, 1.0f), 1e-4f) << z;
        const float* v = throws.back().velocity;
        // A zero cross product means the throw is parallel to the line to the spread point; the
        // positive product below rules out the opposite direction.
        EXPECT_NEAR(v[0] * (z + rz) - v[2] * rx, 0.0f, 1e-4f) << z << ": towards the spread point";
        EXPECT_GT(v[2] * (z + rz), 0.0f) << z;
        // Otherwise the next target's call would only count down.
        vi->weaponCooldown = 0.0f;
    }
}

TEST_F(VehicleWeaponTest, UpsideDownOrWithoutAnItemTheRequestWaits)
{
    Arm(2);
    c.vehicleFlags |= 1u << 10;
    player.position[2] = 10.0f;
    // A downward up axis is what the weapon code takes for upside down.
    pv->bodyMatrix.row[1] = KineVec(0, -1, 0, 0);
    Vehicle_UpdateWeapon(vi.get());
    EXPECT_TRUE(level.Throws().empty());
    EXPECT_NE(c.vehicleFlags & (1u << 10), 0u);
    pv->bodyMatrix = KineIdentity();
    // A level whose items cannot be made: none is thrown.
    level.ItemsMade(false);
    Vehicle_UpdateWeapon(vi.get());
    EXPECT_TRUE(level.Throws().empty());
    EXPECT_NE(c.vehicleFlags & (1u << 10), 0u) << "tried again next frame";
    level.ItemsMade(true);
    // Throws at once, because the failed attempt started no cooldown.
    Vehicle_UpdateWeapon(vi.get());
    EXPECT_EQ(level.Throws().size(), 1u);
    EXPECT_FLOAT_EQ(vi->weaponCooldown, 2.0f);
}

} // namespace
