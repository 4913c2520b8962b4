// A car from a setup file and a physics scene file, both written here, driven
// on a box ground through the real physics library.

#include "game/vehicles/VehicleTestSupport_test.h"

#include "physics/KineSceneBuild.h"
#include "physics/KineSceneFile.h"
#include "ry2api/rycore/ryfile/RyFileTestSupport_test.h"

#include <cmath>
#include <cstring>
#include <string>

namespace {

using vehicletest::At;

// Fixture that adds a file root, a setup table and a loaded scene file to the vehicle scene, so
// the car under test comes from files and not from values set in code.
class VehicleEndToEnd : public vehicletest::VehicleScene {
protected:
    ry::test::FileLayerRoot root;
    VehicleSetupTable table{};
    KineSceneFile* file = nullptr;
    KineLocalList<Entity, 256> moved;

    void TearDown() override
    {
        // The base scene is torn down first, while the setup record and the scene file the car
        // came from still exist; both are freed after it.
        VehicleScene::TearDown();
        pv = nullptr;
        VehicleSetupTable_FreeAll(&table);
        KineSceneFileDestroy(file);
    }
    // One frame as the game runs it: the handling step, then the scene's.
    void Frame(VehicleControls* controls, int frames = 1)
    {
        const float dt = 1.0f / 30.0f;
        for (int i = 0; i < frames; ++i) {
            // The frame factors are built from dt before the handling step, and the scene moves
            // the bodies last, so a control set by a test acts within the same frame.
            Vehicle_BuildFrameFactors(dt);
            poVehicle_Step(pv, dt, controls);
            moved.count = 0;
            scene->Step(dt, moved);
        }
    }
    float Height() const { return pv->body->matrix.row[3].y; }
    // The y part of the body's up axis is the cosine of its tilt: 1 upright, 0 on its side, -1 on
    // its roof. The 0.95 used below allows about 18 degrees.
    float Up() const { return pv->body->matrix.row[1].y; }
};

TEST_F(VehicleEndToEnd, ACarHoldsOnItsSuspensionDrivesUprightAndStopsUnderBrake)
{
    root.Write("Stuff/Vehicles/Setups/TestCar.txt", vehicletest::kCarSetup);
    const float half[3] = {1.0f, 0.3f, 1.8f};
    root.Write("Stuff/Vehicles/KineVehicles.kne", vehicletest::BodySceneFile("CarBody", 400.0f, half));
    VehicleSetupTable_Clear(&table);
    // The name differs in case from the file written above, so this load also needs the lookup to
    // ignore case.
    const VehicleSetup* s = VehicleSetup_Load(&table, "testcar", 1);
    ASSERT_NE(s, nullptr);
    file = KineSceneFileLoad("Stuff\\Vehicles\\KineVehicles");
    ASSERT_NE(file, nullptr);
    auto build = std::make_unique<KineSceneBuild>(file);
    auto* body = static_cast<RigidBody*>(KineSceneFileCreateEntity(build.get(), s->kineObject));
    ASSERT_NE(body, nullptr);
    ASSERT_NE(body->state, nullptr);
    EXPECT_FLOAT_EQ(body->state->GetMass(), 400.0f);

    AddGround();
    std::memcpy(&setup, s, sizeof setup);
    MakeOn(body, At(0, 1.0f, 0));
    ASSERT_EQ(pv->wheelCount, 4);
    EXPECT_FLOAT_EQ(pv->mass, 400.0f);

    VehicleControls controls;
    controls.flags = VEHICLE_CONTROL_ACTIVE;
    Frame(&controls, 90);
    const float rest = Height();
    // Height is that of the body's centre, so the half height of 0.3 comes off to get the
    // underside; a rest height of 0.5 would leave 0.2.
    EXPECT_GT(rest - half[1], 0.1f) << "the body rides clear of the ground";
    for (int i = 0; i < 4; ++i) {
        EXPECT_GT(pv->wheels[i]->load, 100.0f) << i;
        EXPECT_GT(pv->wheels[i]->compression, 0.05f) << i;
        EXPECT_LT(pv->wheels[i]->compression, 0.95f) << i;
    }
    EXPECT_NEAR(std::fabs(pv->body->matrix.row[3].z), 0.0f, 0.1f);

    controls.flags = VEHICLE_CONTROL_ACTIVE | VEHICLE_CONTROL_ACCELERATE;
    Frame(&controls, 60);
    EXPECT_GT(pv->body->matrix.row[3].z, 3.0f) << "forward is +z";
    EXPECT_GT(pv->forwardSpeed, 2.0f);
    EXPECT_GT(Up(), 0.95f);
    EXPECT_NEAR(Height(), rest, 0.3f);
    EXPECT_NEAR(pv->body->matrix.row[3].x, 0.0f, 0.5f) << "straight on";

    controls.flags = VEHICLE_CONTROL_ACTIVE | VEHICLE_CONTROL_BRAKE;
    int frames = 0;
    // The cap of 300 frames, ten seconds, ends the loop if the car does not slow down, and the
    // check after it then fails.
    while (pv->forwardSpeed > 0.2f && frames < 300) {
        Frame(&controls);
        ++frames;
    }
    EXPECT_LT(frames, 300) << "the brake slows it";
    // The brake is let go for four seconds before the position is sampled, so the car has to stay
    // put without it.
    controls.flags = VEHICLE_CONTROL_ACTIVE;
    Frame(&controls, 120);
    // At rest: it no longer travels, though the suspension still trembles.
    const KineVec4 before = pv->body->matrix.row[3];
    Frame(&controls, 30);
    const KineVec4 after = pv->body->matrix.row[3];
    EXPECT_LT(std::fabs(pv->forwardSpeed), 0.1f);
    EXPECT_LT(std::hypot(after.x - before.x, after.z - before.z), 0.1f);
    EXPECT_NEAR(after.y, rest, 0.1f);
    EXPECT_GT(Up(), 0.95f);
}

} // namespace
