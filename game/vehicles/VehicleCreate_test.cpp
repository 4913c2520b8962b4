/*
 * Checks vehicle creation against a small hand-built scene with one setup, one body and two named
 * parts. The fixture wires a manager to them and makes its own world the current one, since
 * creation takes the physics scene from there. The tests then call Vehicle_Create or
 * Vehicle_GetMatrixForCharacter and read back the flags, the controller and the character. They
 * share the manager's first instance, which TearDown releases.
 */
#include "game/vehicles/VehicleCreate.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"

#include "game/levels/GameWorld.h"

#include "game/characters/CharacterInstance.h"
#include "game/vehicles/VehicleManager.h"
#include "game/vehicles/VehicleNeighbours.h"
#include "game/vehicles/VehicleTestSupport_test.h"
#include "physics/KineSceneFile.h"
#include "ry2api/rycore/rymemorymanager.h"
#include "ry2api/rycore/rystring.h"
#include "ry2api/ry3d/ryspecial.h"
#include "ry2api/ry3d/ryscenefile.h"

#include <memory>
#include <string>

namespace {

using vehicletest::At;

// The world, the parts and the display are members because the manager and gCurrentWorld point at
// them for as long as a vehicle lives.
class VehicleCreation : public vehicletest::VehicleScene {
protected:
    std::unique_ptr<VehicleManager> manager = std::make_unique<VehicleManager>();
    std::unique_ptr<CharacterInstance> character = std::make_unique<CharacterInstance>();
    WorldInfo world;
    WorldInfo* savedWorld = nullptr;
    RySpecial parts[2] = {};
    RySceneDisplay display{};
    RyGScene vehicleScene;

    void SetUp() override
    {
        VehicleScene::SetUp();
        // Vehicles are made in the current world's physics scene.
        world.physicsScene = scene;
        savedWorld = gCurrentWorld;
        gCurrentWorld = &world;
        // Only "Wheel1" and "Axle" exist in the vehicle scene.
        parts[0].namePtr = "Wheel1";
        // "Axle" matches the setup's name exactly, while "Wheel1" is reached only by the retry
        // with a digit, so both lookups are exercised.
        parts[1].namePtr = "Axle";
        display.specialCount = 2;
        display.specials = parts;
        vehicleScene.displayRecord = &display;
        manager->scene = &vehicleScene;
        VehicleSetupTable_Clear(&manager->setups);
        const float half[3] = {1.0f, 0.3f, 1.8f};
        const std::string bytes = vehicletest::BodySceneFile("CarBody", 400.0f, half);
        manager->physicsFile = KineSceneFileParse(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), nullptr);
        ASSERT_NE(manager->physicsFile, nullptr);
        // The setup table takes this block over: it is freed through VehicleSetupTable_FreeAll in
        // TearDown and nowhere else.
        auto* s = static_cast<VehicleSetup*>(RyMemAlloc(0, sizeof(VehicleSetup), 16, "test"));
        const std::string text = "AXLESPECIAL Axle\nDAMAGECLASS 3\n" + std::string(vehicletest::kCarSetup);
        // The setup is called "Jeep" and the character's type "jeep", so creation here also
        // depends on the two matching despite their case.
        VehicleSetup_ParseText(s, "Jeep", text.data(), uint32_t(text.size()));
        manager->setups.slots[0] = s;
        manager->setups.count = 1;
        character->typeName = "jeep";
        character->maxHitPoints = 6;
        character->position[0] = 4.0f, character->position[1] = 9.0f;
        // Differs from the starting position (4, 9, 0) in all three coordinates, so a move to the
        // spawn point can't be mistaken for standing still.
        const float spawn[3] = {1.0f, 2.0f, 3.0f};
        std::memcpy(character->typeBlock.respawnPoint, spawn, sizeof spawn);
    }
    // The vehicle goes first, while the setup, the physics file and the scene it was made from
    // still exist; the base class, which set up the scene, goes last.
    void TearDown() override
    {
        VehicleInstance& vi = manager->instances[0];
        VehicleInstance_Release(&vi);
        VehicleSetupTable_FreeAll(&manager->setups);
        KineSceneFileDestroy(manager->physicsFile);
        gCurrentWorld = savedWorld;
        VehicleScene::TearDown();
    }
};

// Follows Vehicle_Create through to its end, with the revival in front: 0 hit points become 6 and
// the position becomes the spawn point before the body is placed.
TEST_F(VehicleCreation, AFallenCharacterComesBackAtItsSpawnPointAndTheWheelIsFoundWithADigit)
{
    character->hitPoints = 0;
    VehicleInstance& vi = manager->instances[0];
    ASSERT_EQ(Vehicle_Create(&vi, manager.get(), character.get(), 0), 1);
    EXPECT_EQ(character->hitPoints, 6);
    EXPECT_FLOAT_EQ(character->position[0], 1.0f);
    EXPECT_FLOAT_EQ(character->position[2], 3.0f);
    ASSERT_NE(vi.controller, nullptr);
    EXPECT_EQ(vi.controller->GetType(), 6);
    EXPECT_EQ(vi.controller->wheelCount, 4);
    EXPECT_EQ(vi.controller->body->scene, scene);
    EXPECT_EQ(vi.controller->ownerCharacter, character.get());
    EXPECT_EQ(vi.wheelVisuals[0].special, &parts[0]) << "found as Wheel1";
    EXPECT_EQ(vi.wheelVisuals[0].flags & 1u, 1u);
    // Index 2 shows that the later wheels get their axle too; all of them share the one part in
    // the scene.
    EXPECT_EQ(vi.axleVisuals[2].special, &parts[1]);
    EXPECT_EQ(vi.shockVisuals[2].flags, 0u) << "no shock named";
    EXPECT_TRUE(vi.flags & VEHICLE_READY);
    EXPECT_FALSE(vi.flags & VEHICLE_NOT_DRIVABLE);
    // Comes from the DAMAGECLASS line that SetUp puts in front of the car's text.
    EXPECT_EQ(vi.damageClass, 3);
    EXPECT_EQ(vi.sphereCount, 1u);
    EXPECT_EQ(vi.settle, 0.5f);
    EXPECT_EQ(vi.controller->collisionLayer, 27);
    EXPECT_EQ(scene->GetLayerMask(3) & (1u << 1), 0u) << "the vehicle layer pairs are off";
}

// A definition that is never driven: the vehicle is made but follows its
// character, whose own body is frozen; a definition that drives leaves it be.
TEST_F(VehicleCreation, ADefinitionNeverDrivenFollowsItsCharacterWithItsOwnBodyFrozen)
{
    CharacterParams params;
    CharListEntry entry;
    entry.params = &params;
    character->entry = &entry;
    std::unique_ptr<RigidBody> own(kinetest::MakeBoxBody(KineVec(0.3f, 0.5f, 0.3f), At(4.0f, 9.0f, 0.0f), 1.0f));
    // Cleared by hand, so that finding the flag set later proves that creation set it.
    own->flags &= uint8_t(~BODY_CONTINUOUS);
    character->body = own.get();
    character->stateFlags |= 0x80u;
    // Bit 8 on and bit 30 off is the reverse of what a never-driven definition should leave.
    character->flags4536 = 1u << 8;
    VehicleInstance& vi = manager->instances[0];
    ASSERT_EQ(Vehicle_Create(&vi, manager.get(), character.get(), 0), 1);
    EXPECT_FALSE(vi.flags & VEHICLE_NOT_DRIVABLE);
    // The same instance is used for a second creation, so the first vehicle has to be released
    // before it.
    VehicleInstance_Release(&vi);

    params.notDrivable = 1; // its text's "not_drivable"
    character->hitPoints = 6;
    // The starting state is laid out again, so the second result owes nothing to the first run.
    own->flags &= uint8_t(~BODY_CONTINUOUS);
    character->stateFlags |= 0x80u;
    character->flags4536 = 1u << 8;
    ASSERT_EQ(Vehicle_Create(&vi, manager.get(), character.get(), 0), 1);
    EXPECT_TRUE(vi.flags & VEHICLE_READY);
    EXPECT_TRUE(vi.flags & VEHICLE_NOT_DRIVABLE);
    EXPECT_EQ(character->stateFlags & 0x80u, 0u);
    EXPECT_EQ(own->flags & BODY_CONTINUOUS, BODY_CONTINUOUS);
    EXPECT_EQ(character->flags4536 & (1u << 8), 0u);
    EXPECT_EQ(character->flags4536 & (1u << 30), 1u << 30);
    VehicleInstance_Release(&vi);
    // The body, the entry and its params are locals of this test while the character belongs to
    // the fixture, which would otherwise carry dead pointers into TearDown.
    character->body = nullptr;
    character->entry = nullptr;
}

// The only setup is for a jeep, so the first call finds none and marks the instance. The second
// call stops at the placeholder test and the third at the null check.
TEST_F(VehicleCreation, NoMatchingSetupLeavesAPlaceholder)
{
    character->typeName = "Tractor";
    // Above zero, which keeps the revival out of this test.
    character->hitPoints = 3;
    VehicleInstance& vi = manager->instances[0];
    EXPECT_EQ(Vehicle_Create(&vi, manager.get(), character.get(), 0), 0);
    EXPECT_EQ(vi.flags & VEHICLE_PLACEHOLDER, VEHICLE_PLACEHOLDER);
    EXPECT_EQ(vi.controller, nullptr);
    EXPECT_EQ(Vehicle_Create(&vi, manager.get(), character.get(), 0), 0) << "a placeholder is skipped";
    EXPECT_EQ(Vehicle_Create(&vi, manager.get(), nullptr, 0), 0);
}

} // namespace

namespace {

TEST_F(VehicleCreation, AskingForTheMatrixMakesTheVehicleOnceAndMovesTheCharacterWithIt)
{
    VehicleManager* const saved = gVehicleManager;
    gVehicleManager = manager.get();
    manager->flags |= VEHICLE_MANAGER_LOADED;
    // With a single free instance the counts go from 1 free and 0 active to 0 and 1, and nothing
    // is left for the second character below.
    manager->freeCount = 1;
    manager->free[0] = &manager->instances[0];
    character->hitPoints = 3;
    float m[16] = {};
    ASSERT_EQ(Vehicle_GetMatrixForCharacter(character.get(), m), 1);
    EXPECT_EQ(manager->activeCount, 1);
    EXPECT_EQ(manager->freeCount, 0);
    VehicleInstance& vi = manager->instances[0];
    EXPECT_FLOAT_EQ(m[13], vi.controller->body->matrix.row[3].y);
    // Element 13 is the height in the matrix. The plain 0.05 drop holds because the body stands
    // upright and the car's chassis offset adds nothing.
    EXPECT_NEAR(character->position[1], m[13] - 0.05f, 1e-5f) << "the character rides the body";
    ASSERT_EQ(Vehicle_GetMatrixForCharacter(character.get(), m), 1);
    EXPECT_EQ(manager->activeCount, 1) << "made once";

    KineMatrix at = At(7.0f, 60.0f, 0);
    Vehicle_PlaceForCharacter(character.get(), at);
    // Only the body is checked, as placing leaves the character where it was until the next sync.
    EXPECT_NEAR(vi.controller->body->matrix.row[3].x, 7.0f, 1e-5f);
    EXPECT_EQ(vi.settle, 0.5f);

    CharacterInstance stranger;
    stranger.typeName = "Nobody";
    // The free count is 0, so no instance is taken and no placeholder is made for this character.
    EXPECT_EQ(Vehicle_GetMatrixForCharacter(&stranger, m), 0) << "no free instance left";
    gVehicleManager = saved;
}

} // namespace
