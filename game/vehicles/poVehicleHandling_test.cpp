/*
 * Checks the vehicle handling routines against numbers worked out by hand: smoothing factors,
 * steering, speed cap, suspension, drive, tyre grip, contact joints, placing and wheel shapes. The
 * first three tests call free functions without a scene; the rest use a fixture whose vehicle is
 * made from set-up text and reached through pv. Those tests often call one routine on one wheel
 * after writing its inputs straight into the fields, so that a result depends on few other steps.
 * The smoothing and curve tables are globals shared by all tests, so a changed entry outlives the
 * test that changed it.
 */
#include "game/vehicles/VehicleTestSupport_test.h"

#include "physics/ComplexGeom.h"
#include "physics/ConvexGeom.h"
#include "physics/Joint.h"
#include "physics/KineVecOps.h"

#include <cmath>

namespace {

using vehicletest::At;
using vehicletest::kCarSetup;

// The fixture owns the controls because the vehicle keeps only a pointer to them.
class VehicleHandling : public vehicletest::VehicleScene {
protected:
    VehicleControls controls;
    // Needs pv to exist already. The controls stay linked by pointer, so a test can change steer
    // or flags afterwards and the next routine sees it. The given flags replace the earlier ones,
    // while the vehicle's own flags keep all but the parked bit.
    void Drive(uint32_t flags, float steer = 0.0f)
    {
        controls.flags = VEHICLE_CONTROL_ACTIVE | flags;
        controls.steer = steer;
        pv->controls = &controls;
        pv->flags = (pv->flags | POVEHICLE_DRIVEN) & ~POVEHICLE_PARKED;
    }
};

TEST(VehicleFrameFactors, HalfLivesGiveTheirShareOfTheWayPerFrame)
{
    // With a step of 0.1 s, the 0.1 s half-life covers exactly half the way, the 0.2 s one 1 -
    // 2^(-0.5) = 0.293, and the 4 s one 1 - 2^(-0.025) = 0.017. The table is not restored
    // afterwards.
    Vehicle_BuildFrameFactors(0.1f);
    EXPECT_EQ(gVehicleSmoothing[VS_NONE], 0.0f);
    EXPECT_NEAR(gVehicleSmoothing[VS_0_1], 0.5f, 1e-5f);
    EXPECT_NEAR(gVehicleSmoothing[VS_0_2], 1.0f - 1.0f / std::sqrt(2.0f), 1e-5f);
    EXPECT_NEAR(gVehicleSmoothing[VS_4], 1.0f - std::pow(2.0f, -0.025f), 1e-5f);
}

TEST(VehicleSteeringShape, CubicStickAndDeadZone)
{
    // 0.5 cubed is 0.125, and times 1.05 gives 0.13125. The factor makes full lock reachable just
    // before the end of the stick: 0.99 cubed times 1.05 is about 1.019, which the clamp turns
    // into 1.
    EXPECT_NEAR(Vehicle_ShapeSteer(0.5f), 0.13125f, 1e-6f);
    EXPECT_NEAR(Vehicle_ShapeSteer(-0.5f), -0.13125f, 1e-6f);
    EXPECT_EQ(Vehicle_ShapeSteer(0.99f), 1.0f);
    EXPECT_EQ(Vehicle_SteerDeadZone(0.05f), 0.0f);
    // The range left after the dead zone is 0.9 wide, so 0.55 becomes (0.55 - 0.1) / 0.9 = 0.5.
    // Input beyond 1 is clamped.
    EXPECT_NEAR(Vehicle_SteerDeadZone(0.55f), 0.5f, 1e-6f);
    EXPECT_NEAR(Vehicle_SteerDeadZone(-0.55f), -0.5f, 1e-6f);
    EXPECT_EQ(Vehicle_SteerDeadZone(2.0f), 1.0f);
}

TEST(VehicleSuspensionCurves, TheLoadRebuildsThemOnceFromTheirExponents)
{
    VehicleCurves_Build();
    EXPECT_NEAR(gVehicleSpringCurve[5], 0.1768f, 1e-4f);
    EXPECT_NEAR(gVehicleDamperCurve[5], 1.6464f, 1e-4f);
    // Entry 10 lies outside the rebuilt range 0-9, so the end values are fixed and do not follow
    // the exponent.
    EXPECT_EQ(gVehicleSpringCurve[10], 2.0f);
    EXPECT_EQ(gVehicleDamperCurve[10], 0.25f);
    EXPECT_EQ(VehicleCurve_Sample(gVehicleSpringCurve, 1.0f), 2.0f) << "full compression";
    EXPECT_EQ(VehicleCurve_Sample(gVehicleDamperCurve, 1.0f), 0.25f);
    // 0.55 falls at position 5.5, so the sample is the mean of entries 5 and 6.
    EXPECT_NEAR(VehicleCurve_Sample(gVehicleSpringCurve, 0.55f),
                (gVehicleSpringCurve[5] + gVehicleSpringCurve[6]) * 0.5f, 1e-5f);
    // The 9 is a marker: a second rebuild would overwrite it with 0.1768.
    gVehicleSpringCurve[5] = 9.0f;
    VehicleCurves_Build();
    EXPECT_EQ(gVehicleSpringCurve[5], 9.0f) << "an unchanged exponent does not rebuild";
    // Puts back the computed value, 0.5 to the power 2.5, since later tests share this table.
    gVehicleSpringCurve[5] = std::pow(0.5f, 2.5f);
}

TEST_F(VehicleHandling, ForcedSteeringIsClampedAndConsumedAndTheStickSpreadsAcrossTheWheels)
{
    pv = Make(kCarSetup, At(0, 5, 0));
    Drive(0);
    // A forced angle replaces the stick, is limited to 60 degrees and is cleared once used, so it
    // lasts for one call unless it is set again.
    pv->forcedSteer = 90.0f;
    poVehicle_UpdateSteering(pv);
    EXPECT_EQ(pv->steerAngle, 60.0f);
    EXPECT_EQ(pv->forcedSteer, 0.0f);
    EXPECT_EQ(pv->wheels[0]->steerAngle, 60.0f);
    EXPECT_EQ(pv->wheels[2]->steerAngle, 0.0f) << "rear wheels with steering 0";

    pv->timeStep = 1.0f; // the input reaches the stick at once
    pv->speedFraction = 0.0f;
    controls.steer = 0.55f;
    poVehicle_UpdateSteering(pv);
    // The dead zone is written back into the controls themselves, so a second call with the same
    // struct would start from 0.5, not 0.55.
    EXPECT_NEAR(controls.steer, 0.5f, 1e-6f);
    // Even at speed fraction 0 the limit is already blended 5 percent towards 6 degrees: 45 - 1.95
    // = 43.05, and half stick gives 21.525.
    const float low = 45.0f + 0.05f * (6.0f - 45.0f);
    EXPECT_NEAR(pv->steerAngle, low * 0.5f, 1e-4f) << "45 degrees near standstill";

    controls.flags |= VEHICLE_CONTROL_HOLD;
    // Held controls return before the forced angle is consumed, so it stays pending.
    pv->forcedSteer = 10.0f;
    poVehicle_UpdateSteering(pv);
    EXPECT_EQ(pv->forcedSteer, 10.0f) << "held controls steer nothing";
}

TEST_F(VehicleHandling, FastBodiesCountAsFiftyAndKeepTheirOwnSpeed)
{
    pv = Make(kCarSetup, At(0, 50, 0));
    // The cap applies to the vehicle's measured speeds only; the body's velocity must remain 60,
    // or the step would brake the body by itself.
    pv->bodyState->velocity = KineVec(0, 0, 60.0f, 0);
    poVehicle_Step(pv, 1.0f / 30.0f, nullptr);
    EXPECT_FLOAT_EQ(pv->speed, 50.0f);
    EXPECT_FLOAT_EQ(pv->forwardSpeed, 50.0f);
    EXPECT_NEAR(pv->speedFraction, 50.0f * 0.019976916f, 1e-6f);
    EXPECT_FLOAT_EQ(pv->bodyState->velocity.z, 60.0f);
    EXPECT_LT(pv->bodyState->force.z, 0.0f) << "drag opposes the motion";
    // The drag uses the capped speed: 0.75 x 50 squared = 1875. The uncapped 60 would give 2700,
    // far outside the tolerance.
    EXPECT_NEAR(pv->bodyState->force.z, -0.5f * 1.5f * 2500.0f, 1.0f);
}

TEST_F(VehicleHandling, AHangingWheelDropsItsLoadAtOnceAndRelaxesWithTheLongHalfLife)
{
    pv = Make(kCarSetup, At(0, 50, 0));
    VehicleWheel* w = pv->wheels[0];
    // Nothing lies below the wheel, so the old load must vanish in one call, while the length only
    // eases towards travel plus radius, its fully extended value.
    w->load = 500.0f;
    w->suspensionLength = 0.4f;
    Wheel_UpdateSuspension(w);
    EXPECT_EQ(w->load, 0.0f);
    const float full = w->travel + w->radius;
    // Reading the factor from the table keeps this expectation valid whichever time step built it.
    EXPECT_NEAR(w->suspensionLength, 0.4f + gVehicleSmoothing[VS_0_2] * (full - 0.4f), 1e-5f);
    EXPECT_EQ(w->surface, 0u);
    EXPECT_EQ(w->tyreForce.x, 0.0f);
}

TEST_F(VehicleHandling, TheHandbrakeHoldsTheRearSpinAndThreeWheelsShareOnlyTheFirstPair)
{
    pv = Make(kCarSetup, At(0, 50, 0));
    Drive(VEHICLE_CONTROL_HANDBRAKE);
    // Full throttle on every wheel shows that the handbrake wins at the rear, while the front
    // wheel still spins up.
    pv->throttle = 1.0f;
    for (int i = 0; i < 4; ++i)
        Wheel_UpdateDrive(pv->wheels[i]);
    EXPECT_GT(pv->wheels[0]->spin, 0.0f);
    EXPECT_EQ(pv->wheels[2]->spin, 0.0f);
    EXPECT_EQ(pv->wheels[3]->spin, 0.0f);

    // With three wheels, wheel 2 has no partner and must be left alone.
    pv->wheelCount = 3;
    pv->wheels[0]->spin = 6.0f;
    pv->wheels[1]->spin = 0.0f;
    pv->wheels[2]->spin = 3.0f;
    poVehicle_ShareAxleSpin(pv, 0.1f);
    // In 0.1 s, 3.6 of the difference of 6 changes sides. The pair ends at 2.4 and 3.6, past the
    // midpoint, with its sum still 6.
    EXPECT_NEAR(pv->wheels[0]->spin, 6.0f - 3.6f, 1e-5f);
    EXPECT_NEAR(pv->wheels[1]->spin, 3.6f, 1e-5f);
    EXPECT_EQ(pv->wheels[2]->spin, 3.0f);
    // Makes the count match the four wheels of the set-up again before the test ends.
    pv->wheelCount = 4;
}

TEST_F(VehicleHandling, ABrakingThrottleSlowsAReverseSpinWithBrakePower)
{
    pv = Make(kCarSetup, At(0, 50, 0));
    Drive(0);
    pv->throttle = 1.0f;
    VehicleWheel* w = pv->wheels[0];
    w->spin = -10.0f;
    Wheel_UpdateDrive(w);
    // Throttle against the direction of spin acts as a brake: 3000 / 400 = 7.5 is added, leaving
    // -2.5. This change does not scale with the time step, unlike the rolling resistance below.
    EXPECT_NEAR(w->spin, -10.0f + 3000.0f / 400.0f, 1e-4f);
    pv->throttle = 0.0f;
    w->spin = 5.0f;
    Wheel_UpdateDrive(w);
    EXPECT_NEAR(w->spin, 5.0f - 10.0f * pv->timeStep, 1e-4f) << "rolling resistance only";
}

TEST_F(VehicleHandling, TyreGripFallsAwayOnATiltedContactAndNeedsALoad)
{
    pv = Make(kCarSetup, At(0, 50, 0));
    VehicleWheel* w = pv->wheels[0];
    // The wheel rolls along z and slips along x, so the slip is purely sideways.
    const KineVec4 d = KineVec(0, 0, 1.0f);
    const KineVec4 slip = KineVec(0.5f, 0, 0);
    KineVec4 out;
    w->contactNormal = KineVec(0, 1.0f, 0);
    EXPECT_EQ(Wheel_TyreGripLimit(w, d, slip, 1.0f, out), 0u);
    EXPECT_FLOAT_EQ(out.x, 0.5f) << "within the static limit the slip is met";

    // |normal . right| = 0.6: past 0.55 a car has nothing left, a bike all of it.
    w->contactNormal = KineVec(0.6f, 0.8f, 0);
    // No grip is left, so even this small slip counts as past the static limit and the output is
    // zero.
    EXPECT_EQ(Wheel_TyreGripLimit(w, d, slip, 1.0f, out), 1u);
    EXPECT_NEAR(std::sqrt(out.x * out.x + out.y * out.y + out.z * out.z), 0.0f, 1e-6f);
    pv->driveKind = 1;
    EXPECT_EQ(Wheel_TyreGripLimit(w, d, slip, 1.0f, out), 0u);
    EXPECT_FLOAT_EQ(out.x, 0.5f);
    pv->driveKind = 0;

    w->contactNormal = KineVec(0, 1.0f, 0);
    // Both loads are set below the threshold. The spin of 3 and force of 7 are markers: an early
    // return leaves them as they were, so the previous tyre force is kept, not cleared.
    w->load = w->smoothedLoad = 0.00005f;
    pv->liftOffTimer = 0.0f;
    w->spin = 3.0f;
    w->tyreForce = KineVec(7.0f, 0, 0);
    Wheel_ApplyTyreForce(w);
    EXPECT_EQ(w->spin, 3.0f);
    EXPECT_EQ(w->tyreForce.x, 7.0f) << "no tyre force below the smallest load";
}

TEST_F(VehicleHandling, AContactJointCarriesFrictionOnlyFromALoadOfTen)
{
    pv = Make(kCarSetup, At(0, 50, 0));
    VehicleWheel* w = pv->wheels[0];
    ASSERT_NE(w->joint, nullptr);
    // Only the smoothed load is set, as it decides whether the joint is solved. The threshold is
    // inclusive: 9 switches the joint off, 10 switches it on.
    w->smoothedLoad = 9.0f;
    Wheel_UpdateContactJoint(w);
    EXPECT_EQ(w->joint->solve, 0);
    w->smoothedLoad = 10.0f;
    Wheel_UpdateContactJoint(w);
    EXPECT_EQ(w->joint->solve, 1);
    EXPECT_FLOAT_EQ(w->joint->surface[8], 0.25f * 10.0f * w->sideFriction);
}

TEST_F(VehicleHandling, TheControllerAnswersAsAVehicleAndNoWheelsMeansNoSnap)
{
    pv = Make(kCarSetup, At(0, 50, 0));
    EXPECT_EQ(pv->GetType(), 6);
    EXPECT_TRUE(pv->GetUserFlag());
    pv->SetUserFlag(false);
    EXPECT_FALSE(pv->GetUserFlag());
    KineVec4 half;
    pv->GetHalfExtents(half);
    EXPECT_NEAR(half.x, 1.0f, 0.05f);
    EXPECT_NEAR(half.z, 1.8f, 0.05f);
    EXPECT_EQ(pv->body->owner, pv);
    EXPECT_EQ(pv->body->scene, scene);
    EXPECT_EQ(scene->controllers, nullptr) << "never linked into the scene's controller list";

    AddGround();
    // This vehicle lives on the stack and is not made through the fixture, so the test has to tear
    // it down itself.
    poVehicle wheelless;
    Parse("KINEOBJECT CarBody\nSPAWNOFFSET 0.5\n");
    RigidBody* body = kinetest::MakeBoxBody(KineVec(1.0f, 0.3f, 1.8f), At(0, 3, 0), 100.0f);
    KineMatrix tilted = At(0, 3, 0);
    // A rotation about z with unit rows (0.8 squared + 0.6 squared = 1). Any levelling would
    // change the 0.6 checked below.
    tilted.row[0] = KineVec(0.8f, 0.6f, 0, 0);
    tilted.row[1] = KineVec(-0.6f, 0.8f, 0, 0);
    KineMatrix out;
    poVehicle_Setup(&wheelless, scene, body, &setup, &tilted);
    Vehicle_SnapToGround(&wheelless, out, tilted);
    EXPECT_EQ(out.row[0].y, 0.6f) << "the input unchanged";
    poVehicle_Step(&wheelless, 1.0f / 30.0f, nullptr);
    EXPECT_EQ(wheelless.bodyMatrix.row[3].y, body->matrix.row[3].y) << "the copy is still refreshed";
    poVehicle_Teardown(&wheelless);
}

TEST_F(VehicleHandling, PlacingRaisesByTheLargestWheelAndAGapWhenNoOffsetIsSet)
{
    AddGround();
    // The text sets no spawn offset, which selects the fallback height. Only one wheel has radius
    // 0.5, so the result shows that the largest radius is taken, not the first or the mean.
    std::string text = "WHEELBASE 2\nWHEELTRACK 2\n";
    const float radii[4] = {0.4f, 0.5f, 0.4f, 0.4f};
    const char* pos[4] = {"-1 0 1", "1 0 1", "-1 0 -1", "1 0 -1"};
    for (int i = 0; i < 4; ++i)
        text += "WHEELSTART\nRADIUS " + std::to_string(radii[i]) + "\nLOCALPOS " + pos[i] + "\nWHEELEND\n";
    pv = Make(text, At(0, 1, 0));
    KineMatrix snapped;
    Vehicle_SnapToGround(pv, snapped, At(0, 1, 0));
    EXPECT_NEAR(snapped.row[1].y, 1.0f, 1e-4f) << "flat ground keeps the vehicle upright";
    poVehicle_Place(pv, At(0, 1, 0));
    // 0.7 is the largest radius, 0.5, plus a gap of 0.2, measured from the snapped position.
    EXPECT_NEAR(pv->body->matrix.row[3].y - snapped.row[3].y, 0.7f, 1e-4f);
    EXPECT_EQ(pv->liftOffTimer, 0.5f);
    EXPECT_TRUE(pv->flags & POVEHICLE_PARKED);
}

TEST_F(VehicleHandling, MoreThanEightWheelsKeepTheFirstEight)
{
    std::string text;
    // Each radius identifies its wheel: the first nine are 0.1 to 0.9 and the tenth reads 0.10.
    // Finding 0.8 in the last slot proves the first eight were kept in order.
    for (int i = 0; i < 10; ++i)
        text += "WHEELSTART\nRADIUS 0." + std::to_string(i + 1) + "\nWHEELEND\n";
    pv = Make(text, At(0, 50, 0));
    EXPECT_EQ(pv->wheelCount, 8);
    EXPECT_NEAR(pv->wheels[7]->radius, 0.8f, 1e-5f);
}

// A body made of a chassis box and three wheel shapes: the step moves a
// sphere to its wheel's centre and stretches a capsule and a box from the
// mount down to theirs.
TEST_F(VehicleHandling, ACompoundBodysWheelShapesFollowTheWheels)
{
    AddGround();
    const KineMatrix at = At(0, 1.0f, 0);
    auto* compound = new CompoundGeom(4);
    // The chassis must be child 0, since wheel shapes are counted from the child after it; the
    // adding order below then pairs sphere, capsule and box with wheels 0, 1 and 2.
    compound->AddChild(new BoxGeom(KineVec(1.0f, 0.3f, 1.8f, 1.0f)));
    auto* sphere = new SphereGeom(1.0f);
    auto* capsule = new CapsuleGeom(1.0f, 1.0f);
    auto* box = new BoxGeom(KineVec(1.0f, 1.0f, 1.0f, 1.0f));
    TransformGeom* shapes[3] = {new TransformGeom(sphere), new TransformGeom(capsule), new TransformGeom(box)};
    for (TransformGeom* t : shapes)
        compound->AddChild(t);
    RigidBody* body = new RigidBody(MOTION_DYNAMIC);
    body->SetGeom(compound);
    body->state->SetBoxMass(400.0f, KineVec(1.0f, 0.3f, 1.8f, 1.0f));
    body->SetMatrix(at);
    Parse(kCarSetup);
    MakeOn(body, at);
    // Wheels 0 to 2 are dereferenced below, so fewer must stop the test here.
    ASSERT_GE(pv->wheelCount, 3);
    poVehicle_Step(pv, 1.0f / 30.0f, nullptr);

    const VehicleWheel* w0 = pv->wheels[0];
    KineVec4 centre;
    Wheel_GetLocalCentre(w0, centre);
    const float h0 = centre.y - w0->mount.y;
    // The centre's height is measured along the body's up axis, not world y, so it stays right on
    // a tilted body.
    EXPECT_NEAR(h0, kine::Dot(kine::Sub(w0->matrix.row[3], w0->contactPoint), body->matrix.row[1]), 1e-5f);
    EXPECT_NEAR(shapes[0]->local.row[3].y, centre.y, 1e-5f);
    EXPECT_NEAR(shapes[0]->local.row[3].x, w0->mount.x, 1e-5f);
    EXPECT_FLOAT_EQ(sphere->radius, 0.5f * w0->radius);

    const VehicleWheel* w1 = pv->wheels[1];
    KineVec4 c1;
    Wheel_GetLocalCentre(w1, c1);
    const float h1 = c1.y - w1->mount.y;
    EXPECT_FLOAT_EQ(capsule->radius, 1.2f * w1->radius);
    EXPECT_NEAR(shapes[1]->local.row[3].y, w1->mount.y + (h1 - w0->radius + 0.15f) * 0.5f, 1e-5f);
    // The length has a floor of 0.001, so the capsule never becomes flat. When h1 equals the
    // radius, the difference is -0.15 and the half height becomes 0.0005.
    EXPECT_NEAR(capsule->halfHeight, std::fmax(std::fabs(h1) - w0->radius - 0.15f, 0.001f) * 0.5f, 1e-5f);

    const VehicleWheel* w2 = pv->wheels[2];
    KineVec4 c2;
    Wheel_GetLocalCentre(w2, c2);
    const float h2 = c2.y - w2->mount.y;
    // For h2 of zero or more, the box reaches from 0.15 - radius up to h2, relative to the mount.
    // With h2 and radius both 0.4, that is -0.25 to 0.4: centre 0.075, half height 0.325.
    EXPECT_NEAR(shapes[2]->local.row[3].y, w2->mount.y + (h2 + 0.15f - w2->radius) * 0.5f, 1e-5f);
    EXPECT_NEAR(box->half.x, 1.1f * w2->radius, 1e-5f);
    EXPECT_NEAR(box->half.y, std::fmax(std::fabs(h2) - (0.15f - w2->radius), 0.0f) * 0.5f, 1e-5f);
}

} // namespace
