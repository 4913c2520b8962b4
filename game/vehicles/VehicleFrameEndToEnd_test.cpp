// Two cars from setup files and a physics scene file written here, run by the
// real manager on a box ground: one driven by a player into the other, their
// contacts coming through the game's own physics listener.

#include "game/characters/CharacterInstance.h"
#include "game/chartypes/CharList.h"
#include "game/specials/FloatingBricks.h"
#include "game/support/GameMaths.h"
#include "game/vehicles/VehicleContacts.h"
#include "game/vehicles/VehicleCreate.h"
#include "game/vehicles/VehicleManager.h"
#include "game/vehicles/VehicleNeighbours.h"
#include "game/vehicles/VehicleTestSupport_test.h"
#include "game/vehicles/VehiclesInstall.h"
#include "physics/KineSceneFile.h"
#include "ry2api/rycore/ryfile/RyFileTestSupport_test.h"
#include "ry2api/rycore/rystring.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using vehicletest::At;

int gWheelModel, gAxleModel;

class VehicleFrameEndToEnd : public vehicletest::VehicleScene {
protected:
    ry::test::FileLayerRoot root;
    std::unique_ptr<VehicleManager> manager = std::make_unique<VehicleManager>();
    CharacterInstance cars[2];
    CharListEntry entry;
    KineCallBacks* savedListener = nullptr;
    VehicleManager* savedManager = nullptr;
    VehicleServices savedServices;
    VehicleNeighbours savedNeighbours;
    CollisionHooks savedHooks;
    float savedDt = 0.0f;
    static inline KineScene* sScene = nullptr;
    static inline int sWheelDraws = 0, sAxleDraws = 0;

    void SetUp() override
    {
        VehicleScene::SetUp();
        AddGround();
        savedServices = gVehicleServices;
        savedNeighbours = gVehicleNeighbours;
        savedHooks = gCollisionHooks;
        savedManager = gVehicleManager;
        savedListener = KineGetCallBacks();
        savedDt = Game_FrameTime;
        Game_FrameTime = 1.0f / 30.0f;
        sScene = scene;
        gVehicleManager = manager.get();
        // The game's own wiring; the model scene, pads and definitions below are the test's.
        Vehicles_InstallServices();
        KineSetCallBacks(&gCollisionCallBack);
        gVehicleServices.levelScene = [] { return sScene; };
        gVehicleServices.findSpecial = [](void*, const char* name) -> void* {
            if (RyStrICmp(name, "Wheel") == 0)
                return &gWheelModel;
            return RyStrICmp(name, "Axle") == 0 ? &gAxleModel : nullptr;
        };
        gVehicleServices.drawPart = [](void* special, const float*) {
            sWheelDraws += special == &gWheelModel;
            sAxleDraws += special == &gAxleModel;
        };
        gVehicleServices.definitionVehicleFlags = [](const CharacterInstance*) { return 0x1000u; };
        // The player holds full throttle.
        gVehicleServices.readPad = [](const CharacterInstance* c, VehiclePad* out) {
            *out = VehiclePad{};
            out->stickY = 1.0f;
            return (c->stateFlags & kCharPlayerControlled) != 0;
        };
        const std::string text = "WHEELSPECIAL Wheel\nAXLESPECIAL Axle\n" + std::string(vehicletest::kCarSetup);
        root.Write("Stuff/Vehicles/Setups/TestCar.txt", text);
        const float half[3] = {1.0f, 0.3f, 1.8f};
        root.Write("Stuff/Vehicles/KineVehicles.kne", vehicletest::BodySceneFile("CarBody", 400.0f, half));
    }
    void TearDown() override
    {
        Vehicles_ReleaseAll(manager.get());
        VehicleSetupTable_FreeAll(&manager->setups);
        KineSceneFileDestroy(manager->physicsFile);
        KineSetCallBacks(savedListener);
        gVehicleManager = savedManager;
        gVehicleServices = savedServices;
        gVehicleNeighbours = savedNeighbours;
        gCollisionHooks = savedHooks;
        Game_FrameTime = savedDt;
        VehicleScene::TearDown();
    }
};

TEST_F(VehicleFrameEndToEnd, APlayerCarBumpsAParkedOneForwardAndBothAreDrawnEveryFrame)
{
    Vehicles_LoadPerm(manager.get());
    ASSERT_NE(manager->physicsFile, nullptr);
    ASSERT_NE(VehicleSetup_Load(&manager->setups, "TestCar", 1), nullptr);
    for (int i = 0; i < 2; ++i) {
        CharacterInstance& c = cars[i];
        c.typeName = "TestCar";
        c.stateFlags = kCharActive | (i == 0 ? kCharPlayerControlled : 0u);
        c.entry = &entry;
        c.hitPoints = int8_t(c.maxHitPoints = 6);
        c.position[1] = 1.0f;
        c.position[2] = i == 0 ? 0.0f : 9.0f;
        ASSERT_EQ(Vehicle_GetMatrixForCharacter(&c, nullptr), 1) << i;
        VehicleInstance* vi = Vehicles_FindByCharacter(manager.get(), &c);
        ASSERT_NE(vi, nullptr);
        c.body = vi->controller->body;
    }
    ASSERT_EQ(manager->activeCount, 2);
    VehicleInstance* player = Vehicles_FindByCharacter(manager.get(), &cars[0]);
    VehicleInstance* parked = Vehicles_FindByCharacter(manager.get(), &cars[1]);
    const float parkedStart = parked->controller->body->matrix.row[3].z;

    KineLocalList<Entity, 256> moved;
    bool bumped = false;
    int framesDrawn = 0;
    for (int frame = 0; frame < 120; ++frame) {
        Vehicle_BuildFrameFactors(Game_FrameTime);
        Vehicles_UpdateManager(manager.get());
        moved.count = 0;
        scene->Step(Game_FrameTime, moved);
        for (int32_t k = 0; k < parked->contactCount; ++k) {
            const VehicleContact& c = parked->contacts[k];
            if ((c.first == player->controller->body || c.second == player->controller->body) && c.normal.z != 0.0f)
                bumped = true;
        }
        sWheelDraws = sAxleDraws = 0;
        Vehicles_DrawManager(manager.get());
        framesDrawn += sWheelDraws == 8 && sAxleDraws == 8;
    }
    EXPECT_TRUE(player->flags & VEHICLE_PLAYER_DRIVEN);
    EXPECT_FALSE(parked->flags & VEHICLE_PLAYER_DRIVEN);
    EXPECT_TRUE(bumped) << "the parked car's contact list recorded the player's car";
    EXPECT_GT(parked->controller->body->matrix.row[3].z, parkedStart + 0.5f) << "pushed along the contact";
    EXPECT_NEAR(parked->controller->body->matrix.row[3].x, 0.0f, 1.0f);
    EXPECT_EQ(framesDrawn, 120) << "four wheels and four axles of each car, every frame";
}

} // namespace
