/*
 * Runs one vehicle's frame, from input through physics to the state its character shows.
 * Vehicle_Update settles who drives, gathers pad or computer input into the control bits and the
 * controls record, steps the poVehicle with that record, then reads the result back into speeds,
 * sounds, seats, riders and damage looks. The helpers share the VehicleInstance and depend on the
 * order of the calls: several flags hold last frame's state until a certain step replaces it.
 * Wrecked vehicles, special moves and aircraft leave early, before any of the wheeled steps.
 */
#include "game/characters/CharacterInstance.h"
#include "game/basics/GameAngles.h"
#include "game/basics/GameMaths.h"
#include "game/hud/Hints.h"
#include "game/vehicles/VehicleContacts.h"
#include "game/vehicles/VehicleDamage.h"
#include "game/vehicles/VehicleDriving.h"
#include "game/vehicles/VehicleEmitters.h"
#include "game/vehicles/VehicleManager.h"
#include "game/vehicles/VehicleMotion.h"
#include "game/vehicles/VehicleNeighbours.h"
#include "game/characters/CharacterPool.h"
#include "game/vehicles/VehicleReset.h"
#include "game/vehicles/VehicleSounds.h"
#include "game/vehicles/VehicleWeapons.h"
#include "physics/Entity.h"
#include "game/vehicles/VehicleAttach.h"
#include "physics/KineBodyState.h"
#include "physics/KineVecOps.h"
#include "ry2api/rycore/ryrandom.h"

#include <cmath>

namespace {

constexpr uint32_t kPrimary = 0x40, kSecondary = 0x20, kAttack = 0x80;
constexpr float kSpeedLimit = 89.388885f; // 200 in mile-per-hour units

// Brings the controls back to neutral. It runs at the start of each frame's input and again for a
// floating vehicle, so nothing steered in an earlier frame carries over.
void ResetControls(VehicleInstance* vi)
{
    VehicleControls& c = vi->controls;
    c.target = KineVec(0, 0, 0, 1);
    c.lookAhead = KineVec(0, 0, 0, 1);
    c.speedLimit = kSpeedLimit;
    c.throttleGain = 0.0f;
    c.stopDistance = 5.0f;
    c.powerScale = 1.0f;
    c.aiFlags &= ~0x3Fu;
    c.steer = 0.0f;
    c.flags &= ~0x7Fu;
}

// Gives a pointer into the live body state, so writing through it changes the body's motion
// directly. It is null when the controller, body or state is missing, and callers have to test for
// that.
KineVec4* BodyVelocity(poVehicle* pv)
{
    return pv && pv->body && pv->body->state ? &pv->body->state->velocity : nullptr;
}

bool Touching(const VehicleWheel* w) { return !(w->flags & WHEEL_UNLOADED) && w->load > 0.0f; }

float Dot3(const KineVec4& a, const KineVec4& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// The first touching wheel, or wheel 0 when none touches.
const VehicleWheel* SpinWheel(const poVehicle* pv)
{
    if (!pv || pv->wheelCount == 0)
        return nullptr;
    for (uint16_t i = 0; i < pv->wheelCount; ++i)
        if (pv->wheels[i] && Touching(pv->wheels[i]))
            return pv->wheels[i];
    return pv->wheels[0];
}

bool PlayerTest(VehicleInstance* vi, const CharacterInstance* c)
{
    if (!(c->stateFlags & kCharPlayerControlled))
        return false;
    // Without a character entry there are no definition flags to judge by, so the character does
    // not count as a player's and the vehicle's mark for one is dropped.
    if (!c->entry) {
        vi->flags &= ~VEHICLE_PLAYER_CHARACTER;
        return false;
    }
    const uint32_t f =
        Vehicles_DefinitionFlags(c);
    return Vehicle_PlayerMayDrive(c, f);
}

void UpdateUpsideDown(VehicleInstance* vi, const KineMatrix& m)
{
    const float dt = Game_FrameTime;
    // The up axis has a vertical part of 1 when upright and 0 on its side; below 0.3 means tilted
    // by more than about 72 degrees.
    const bool down = m.row[1].y < 0.3f;
    vi->upsideDownTimer = down ? vi->upsideDownTimer + dt : 0.0f;
    // Both timers restart at 0 as soon as their condition fails, so only an unbroken second upside
    // down and nearly still triggers the jump.
    const bool slow = down && std::fabs(vi->controller->forwardSpeed) < 0.05f;
    vi->upsideDownSlowTimer = slow ? vi->upsideDownSlowTimer + dt : 0.0f;
    // Standing on its roof for a second: it jumps itself upright.
    if (vi->upsideDownSlowTimer > 1.0f)
        vi->controlBits |= 0x1u;
}

// Takes over the stick values for a computer driver and looks for two ways of being stuck: wheels
// working on a steep slope without progress, and throttle held while standing still. The first
// cuts the input, the second starts a timed reverse.
void UpdateAIControl(VehicleInstance* vi, const VehiclePad& pad, const CharacterInstance* c, const KineMatrix& m)
{
    const float dt = Game_FrameTime;
    if (vi->aiReverseTimer > 0.0f)
        vi->aiReverseTimer = std::fmax(vi->aiReverseTimer - dt, 0.0f);
    vi->steerInput = pad.stickX;
    vi->throttleInput = pad.stickY;
    // The driver's speed limit can only lower the top speed, and the small floor keeps it above
    // zero. With bit 6 set the limit is ignored.
    vi->topSpeed = (c->vehicleFlags & (1u << 6)) ? vi->baseTopSpeed
                                                  : std::fmax(std::fmin(vi->baseTopSpeed, pad.aiSpeedLimit), 0.0001f);
    poVehicle* pv = vi->controller;
    const KineVec4* v = BodyVelocity(pv);
    const float speed2 = v ? Dot3(*v, *v) : 0.0f;
    const VehicleWheel* w = SpinWheel(pv);
    const bool spinning = (w && std::fabs(w->spin) > 1.0f) || std::fabs(vi->throttleInput) > 0.9f;
    // The squared speed stands for less than 0.25 units a second, and the forward axis points more
    // than 30 degrees up or down. After three seconds of this the input is cut, which lets go of
    // the slope.
    if (spinning && speed2 < 0.0625f && std::fabs(m.row[2].y) > 0.5f) {
        vi->aiStuckTimer += dt;
        if (vi->aiStuckTimer > 3.0f)
            vi->steerInput = vi->throttleInput = 0.0f;
    } else {
        vi->aiStuckTimer = 0.0f;
    }
    // While the reverse timer runs, the other branch clears stoppedTimer, so a new three-second
    // wait begins only after the reverse has ended.
    if (std::fabs(vi->throttleInput) > 0.1f && vi->aiReverseTimer <= 0.0f) {
        const float h2 = v ? v->x * v->x + v->z * v->z : 0.0f;
        if (h2 < 0.0025f) {
            vi->stoppedTimer += dt;
            // The random part keeps the reverse from lasting equally long each time.
            if (vi->stoppedTimer > 3.0f)
                vi->aiReverseTimer = 2.0f + RyRandFloat();
        }
    } else {
        vi->stoppedTimer = 0.0f;
    }
    Vehicle_BackOff(vi);
}

void UpdateBoost(VehicleInstance* vi, const KineMatrix& m)
{
    if (vi->boostTimer <= 0.0f)
        return;
    vi->boostTimer -= Game_FrameTime;
    if (vi->boostTimer < 0.0f) {
        vi->boostTimer = 0.0f;
        vi->boostSpeed = 0.0f;
    }
    KineVec4* v = BodyVelocity(vi->controller);
    const float fwd = vi->controller->forwardSpeed;
    // The boost is a lower limit on forward speed, not a push: at 12 with a boost of 20 it adds 8
    // along the forward axis, and at 25 nothing. Sideways motion is left as it is.
    if (v && fwd < vi->boostSpeed) {
        const float add = vi->boostSpeed - fwd;
        v->x += add * m.row[2].x;
        v->y += add * m.row[2].y;
        v->z += add * m.row[2].z;
    }
}

// Works out the skid from the wheels' slip, the turning-on-the-spot amount and the share of top
// speed, so it needs the matrix and wheels as they are after the physics step.
void UpdateSkidAndSpeed(VehicleInstance* vi, const KineMatrix& m)
{
    poVehicle* pv = vi->controller;
    float sum = 0.0f;
    int32_t n = 0;
    for (uint16_t i = 0; i < pv->wheelCount; ++i)
        if (pv->wheels[i] && Touching(pv->wheels[i])) {
            sum += pv->wheels[i]->slipAmount;
            ++n;
        }
    float skid = n ? std::fmin(sum / float(n), 1.0f) : 0.0f;
    // Slight slip is dropped altogether: touching wheels at 0.1 and 0.2 average 0.15 and count as
    // 0, while 0.2 and 0.4 keep their 0.3.
    if (vi->type == VEHICLE_BOAT || (pv->flags & POVEHICLE_LOW_CONTACT) || skid < 0.2f)
        skid = 0.0f;
    vi->wheelSkid = skid;
    const KineVec4* v = BodyVelocity(pv);
    const float speed = vi->type == VEHICLE_AIRCRAFT ? vi->character->speed : (v ? Dot3(*v, m.row[2]) : 0.0f);
    const float a = std::fmin(std::fabs(speed), 1.0f);
    // Fades out as the speed nears 1 unit a second. A yaw assist of 0.05 at full throttle gives
    // 0.5 at a standstill and 0.25 at half a unit a second; reverse throttle comes out negative
    // and is clamped to 0.
    float amount = std::fabs(vi->yawAssist) * 10.0f * (1.0f - a) * vi->throttleInput;
    amount = std::fmin(std::fmax(amount, 0.0f), 1.0f);
    vi->skidAmount = amount <= 0.01f ? 0.0f : amount;
    vi->speedFraction =
        vi->baseTopSpeed > 0.0f ? std::fmin(std::fmax(std::fabs(speed) / vi->baseTopSpeed, 0.0f), 1.0f) : 0.0f;
}

void UpdateDamagePose(VehicleInstance* vi, CharacterInstance* c)
{
    // Stages start at two hit points: 1 or fewer gives -1, which leaves the stage alone, 5 gives
    // stage 3, and 10 or more gives stage 8.
    int32_t i = int32_t(c->hitPoints) - 2;
    i = i < -1 ? -1 : (i > 8 ? 8 : i);
    const bool armoured = (c->vehicleFlags & kCharVehicleArmoured) != 0;
    vi->previousDamagePose = vi->damagePose;
    vi->damagePose = Vehicle_DamagePoseIndex(c->hitPoints, armoured);
    const VehicleDamageStageRecord& e = c->vehicleDamageStages[vi->damagePose];
    // A pose without a defined stage leaves the layers, stage and armour as they were, though the
    // pose index has already moved on.
    if (!(e.flags & kDamageStageDefined))
        return;
    if (i >= 0 && uint16_t(i) != vi->damageStage) {
        // The old stage is kept beside the new one, so the step from one to the other stays known.
        vi->damageStageShown = vi->damageStage;
        vi->damageStage = uint16_t(i);
    }
    c->removedLayers = e.layersOff;
    c->addedLayers = e.layersOn;
    // Has to come before the armour bit is rewritten: it marks the change from armoured to bare.
    // UpdateImmunity runs earlier in the frame, so it sees the new armour state at its next run.
    if (armoured && !(e.flags & kDamageStageArmour))
        vi->flags |= VEHICLE_ARMOUR_OFF;
    c->vehicleFlags = (e.flags & kDamageStageArmour) ? (c->vehicleFlags | kCharVehicleArmoured) : (c->vehicleFlags & ~kCharVehicleArmoured);
}

// A place request puts the vehicle where the character stands, facing its heading.
void PlaceRequest(VehicleInstance* vi, CharacterInstance* c)
{
    if (!(c->vehicleFlags & 0x1u))
        return;
    // Built from the heading alone, so any pitch or roll is lost; a yaw of 0 gives unturned axes.
    const float co = Angle_Cos16(c->yaw), si = Angle_Sin16(c->yaw);
    KineMatrix m;
    m.row[0] = KineVec(co, 0, -si, 0);
    m.row[1] = KineVec(0, 1.0f, 0, 0);
    m.row[2] = KineVec(si, 0, co, 0);
    m.row[3] = KineVec(c->position[0], c->position[1], c->position[2], 1.0f);
    poVehicle_Place(vi->controller, m);
    vi->settle = 0.5f;
    const int32_t stage = int32_t(c->hitPoints) - 2;
    // 0xFFFF stands for no stage. Setting both fields alike means that a freshly placed vehicle
    // has no pending change of stage.
    vi->damageStage = vi->damageStageShown = stage < 0 ? 0xFFFFu : uint16_t(stage > 8 ? 8 : stage);
    // Clearing the bit makes the request count once; left set, it would put the vehicle back on
    // the character each frame.
    c->vehicleFlags &= ~0x1u;
}

// Kinematic driving holds the chassis to the matrix it had when it began: the
// body stops answering collisions and is carried by its velocities alone.
void UpdateKinematic(VehicleInstance* vi, CharacterInstance* c)
{
    RigidBody* body = vi->controller->body;
    const bool kinematic = (c->vehicleFlags & (1u << 7)) != 0;
    if (body)
        Vehicle_SetBodyKinematic(body, kinematic);
    if (body && kinematic) {
        // The flag still tells of last frame here, so the matrix is captured only as kinematic
        // driving begins. Updating the flag before this test would lose that moment.
        if (!(vi->flags & VEHICLE_KINEMATIC_WAS))
            vi->kinematicSnapshot = body->matrix;
        body->MoveTo(vi->kinematicSnapshot, 60.0f * Game_FrameTime);
    }
    vi->flags = kinematic ? (vi->flags | VEHICLE_KINEMATIC_WAS) : (vi->flags & ~VEHICLE_KINEMATIC_WAS);
}

// Projectile immunity follows the armour, or the class that never takes projectile damage.
void UpdateImmunity(VehicleInstance* vi, CharacterInstance* c)
{
    bool immune = (c->vehicleFlags & kCharVehicleArmoured) != 0;
    if (!(Vehicle_Class(vi).flags & DAMAGECLASS_PROJECTILES)) {
        c->typeBlock.flags3800 |= 1u << 26;
        immune = true;
    }
    constexpr uint32_t kProjectileImmune = 1u << 18;
    // The driver and passenger share the vehicle's protection. A character that controls itself is
    // replaced by null so that it is not handled twice, and the bit is removed again when immunity
    // ends.
    for (CharacterInstance* who : {c, c->controlling == c ? nullptr : c->controlling, c->passenger})
        if (who)
            who->protectionBits = immune ? (who->protectionBits | kProjectileImmune)
                                         : (who->protectionBits & ~kProjectileImmune);
}

void UpdateSettle(VehicleInstance* vi)
{
    if (vi->settle <= 0.0f)
        return;
    // Contact below starts the half second afresh, so settling ends only after that long without
    // any.
    vi->settle -= Game_FrameTime;
    if (Vehicle_TouchesBelow(vi))
        vi->settle = 0.5f;
}

} // namespace

// Who drives: bit 14 keeps last frame's bit 13.
bool Vehicle_UpdateDriver(VehicleInstance* vi, const CharacterInstance* c)
{
    const bool player = PlayerTest(vi, c);
    const uint32_t was = vi->flags & VEHICLE_PLAYER_DRIVEN;
    // The shift relies on the two flags being neighbouring bits. A second call in the same frame
    // would overwrite last frame's answer with this frame's.
    vi->flags = (vi->flags & ~(VEHICLE_WAS_PLAYER_DRIVEN | VEHICLE_PLAYER_DRIVEN)) | (was << 1) |
                (player ? VEHICLE_PLAYER_DRIVEN : 0u);
    return player;
}

void Vehicle_SetBodyKinematic(RigidBody* body, bool on)
{
    const uint8_t before = body->flags;
    body->flags = uint8_t(on ? (before | BODY_NO_RESPONSE) : (before & ~BODY_NO_RESPONSE));
    // The broad phase is refreshed only on a real change, so this can be called each frame with
    // the same value.
    if (body->flags != before)
        Entity::RefreshBroadPhase(body);
}

// The seat points follow the chassis about the character's reference point.
void Vehicle_UpdateSeatPoints(VehicleInstance* vi, const CharacterInstance* c, KineMatrix m)
{
    // The matrix is a copy, so moving its origin to the character's centre leaves the caller's one
    // alone.
    m.row[3] = KineVec(c->centre[0], c->centre[1], c->centre[2], 1.0f);
    vi->seatCount = vi->sphereCount < uint32_t(VEHICLE_DAMAGE_SPHERES) ? vi->sphereCount : VEHICLE_DAMAGE_SPHERES;
    for (uint32_t i = 0; i < vi->seatCount; ++i) {
        const VehicleDamageSphere& s = vi->spheres[i];
        vi->seatWorld[i] = kine::ToWorldPoint(KineVec(s.centre[0], s.centre[1], s.centre[2], 1.0f), m);
        // The fourth component carries the sphere's radius and must be written after the
        // transform, which fills the whole vector.
        vi->seatWorld[i].w = s.radius;
    }
}

namespace {

// The riders' own bodies are carried, not simulated, while the vehicle drives.
void FreezeRiders(CharacterInstance* c)
{
    constexpr uint32_t kMovedByVehicle = 1u << 7;
    CharacterInstance* rider = c->controlling == c ? nullptr : c->controlling;
    CharacterInstance* passenger = c->passenger;
    // A passenger may itself be controlled by another character, which has to be carried along
    // too; one that controls itself is not listed twice.
    CharacterInstance* passengerRider =
        passenger && passenger->controlling != passenger ? passenger->controlling : nullptr;
    for (CharacterInstance* who : {c, rider, passenger, passengerRider}) {
        if (!who || !who->body)
            continue;
        who->stateFlags |= kMovedByVehicle;
        if (who->body->type == ENTITY_BODY)
            static_cast<RigidBody*>(who->body)->flags &= uint8_t(~BODY_CONTINUOUS);
        who->flags4536 |= 1u << 30;
        // Bit 8 separates the vehicle from those it carries: cleared on the vehicle's own
        // character, set on the others.
        who->flags4536 = who == c ? (who->flags4536 & ~(1u << 8)) : (who->flags4536 | (1u << 8));
        if (who == passenger)
            who->stateFlags = (who->stateFlags | kCharActive) & 0x00FFFFFFu;
    }
    if (c->body)
        c->body->SetContactGroup(0); // the release gives it back
}

void KeepAboveFloor(VehicleInstance* vi)
{
    RigidBody* body = vi->controller->body;
    if (!body)
        return;
    // The limit lies two units below the level's floor height, so an ordinary dip under the floor
    // is left alone.
    const float h = CharacterLevel_FloorHeight() - 2.0f;
    if (body->matrix.row[3].y >= h)
        return;
    KineMatrix m = body->matrix;
    m.row[3].y = h;
    body->SetMatrix(m);
    // Without this a falling body would keep its downward speed and sink below the limit again at
    // the next step.
    if (KineVec4* v = BodyVelocity(vi->controller))
        v->y = 0.0f;
}

} // namespace

void Vehicle_Update(VehicleInstance* vi)
{
    if (!vi || !(vi->flags & VEHICLE_READY))
        return;
    CharacterInstance* c = vi->character;
    // Losing the character, its body or its active state marks the vehicle wrecked. Nothing in
    // this function takes the mark back, so later calls stop here as well.
    if (!c || !c->body || !(c->stateFlags & kCharActive))
        vi->flags |= VEHICLE_WRECKED;
    if (vi->flags & VEHICLE_WRECKED)
        return;
    // A vehicle in a special move is left to the move for the frame.
    if (Vehicles_InSpecialMove(c)) {
        vi->secondFlags |= 0x80u;
        return;
    }
    // Copies the ready bit into its neighbour above, as Vehicle_UpdateDriver does for the driver.
    vi->flags = (vi->flags & ~VEHICLE_WAS_READY) | ((vi->flags & VEHICLE_READY) << 1);
    if (vi->type == VEHICLE_AIRCRAFT) {
        Aircraft_Update(vi);
        return;
    }
    if ((vi->flags & VEHICLE_NOT_DRIVABLE) || !vi->controller)
        return;
    poVehicle* pv = vi->controller;
    const float dt = Game_FrameTime;

    Vehicle_UpdateClearance(vi);
    PlaceRequest(vi, c);
    Boat_UpdateMotion(vi);
    Amphibious_UpdateMotion(vi);
    Bike_UpdateMotion(vi);
    const bool moving = std::fabs(pv->speed) > 0.1f;
    // Climbs to 1 over a second with someone in control or while moving, and falls back to 0 just
    // as gradually.
    vi->driverPresence = (c->controlling || moving) ? std::fmin(vi->driverPresence + dt, 1.0f)
                                                    : std::fmax(vi->driverPresence - dt, 0.0f);

    // Read before Vehicle_UpdateDriver replaces the bit; the take-over and hand-back below compare
    // the two.
    const uint32_t was = vi->flags & VEHICLE_PLAYER_DRIVEN;
    const bool player = Vehicle_UpdateDriver(vi, c);
    constexpr uint32_t kForced = 1u << 27, kSaved = VEHICLE_SAVED_FORCED;
    // When a player takes over, the character's own forced bit is stored before it is set below.
    // It is given back when the player leaves, unless the character has no hit points left.
    if (player && !was)
        vi->flags = (vi->flags & ~kSaved) | ((c->typeBlock.flags3800 & kForced) ? kSaved : 0u);
    else if (!player && was && c->hitPoints > 0)
        c->typeBlock.flags3800 = (c->typeBlock.flags3800 & ~kForced) | ((vi->flags & kSaved) ? kForced : 0u);
    if (player)
        c->typeBlock.flags3800 |= kForced;

    UpdateKinematic(vi, c);
    // Controls from the pad.
    ResetControls(vi);
    vi->steerInput = vi->throttleInput = 0.0f;
    // Pressed and held bits are rebuilt each frame. The upside-down check may set bit 0 after the
    // pad is read, and still before Vehicle_ResetOrJump runs.
    vi->controlBits &= ~0x1Fu;
    VehiclePad pad;
    const bool hasPad = Vehicles_ReadPad(c, &pad);
    if (hasPad) {
        vi->steerInput = pad.stickX;
        vi->throttleInput = pad.stickY;
        vi->controlBits |= (pad.pressed & kPrimary) ? 0x1u : 0u;
        vi->controlBits |= (pad.pressed & kSecondary) ? 0x2u : 0u;
        vi->controlBits |= (pad.pressed & kAttack) ? 0x4u : 0u;
        // Once created, the primary button counts only while no wheel carries load.
        if ((vi->flags & VEHICLE_CREATED) && !(pv->flags & POVEHICLE_LOW_CONTACT))
            vi->controlBits &= ~0x1u;
        vi->controlBits |= (pad.held & kSecondary) ? 0x8u : 0u;
        // A player holding the secondary button has found the vehicle's brake.
        if (player && (vi->controlBits & 0x8u))
            Hint_MarkSeen(53);
    }
    KineMatrix m;
    Vehicle_GetMatrix(vi, m);
    if (vi->type != VEHICLE_BOAT)
        UpdateUpsideDown(vi, m);
    UpdateImmunity(vi, c);

    vi->controls.flags |= VEHICLE_CONTROL_ACTIVE | ((vi->controlBits & 0x8u) ? VEHICLE_CONTROL_BRAKE : 0u);
    vi->controls.steer = vi->steerInput;
    Vehicle_UpdateResetHop(vi);
    Vehicle_ResetOrJump(vi);
    UpdateSettle(vi);

    if (!player && hasPad && c->controlling)
        UpdateAIControl(vi, pad, c, m);
    else
        vi->topSpeed = vi->baseTopSpeed;
    // The top speed has been set anew from its base just above, so the scale is applied once a
    // frame and does not build up.
    vi->topSpeed *= vi->speedScale;
    Vehicle_UpdateStuck(vi);
    c->stillTime = vi->stoppedTimer;
    Vehicle_PlayerDriveInput(vi);
    UpdateBoost(vi, m);
    // Afloat, the wheels get neutral controls, so pad steering and throttle do not reach them. The
    // reset also clears the low control flags, which is why the active one is set again.
    if (vi->type == VEHICLE_BOAT || (vi->type == VEHICLE_AMPHIBIOUS && vi->waterFraction > 0.5f)) {
        ResetControls(vi);
        vi->controls.flags |= VEHICLE_CONTROL_ACTIVE;
    }
    // A fixed time step is preferred when one is set; otherwise the frame's own time is used.
    poVehicle_Step(pv, gGameFixedTimeStep > 0.0f ? gGameFixedTimeStep : dt, &vi->controls);

    // Saved before the new kind is written, so that a change of surface can be noticed.
    vi->previousSurfaceKind = vi->surfaceKind;
    const VehicleWheel* w0 = pv->wheelCount ? pv->wheels[0] : nullptr;
    if (vi->type == VEHICLE_BOAT || (vi->type == VEHICLE_AMPHIBIOUS && c->waterSurface))
        vi->surfaceKind = 3;
    else
        vi->surfaceKind = uint16_t(w0 ? w0->surface : 0u);
    constexpr uint32_t kLowNow = VEHICLE_LOW_CONTACT, kLowBefore = VEHICLE_LOW_CONTACT_WAS;
    // The older bit lies just below the current one, so this shift goes down. It must come before
    // the current bit is refreshed from the controller.
    vi->flags = (vi->flags & ~kLowBefore) | ((vi->flags & kLowNow) >> 1);
    vi->flags = (vi->flags & ~kLowNow) | ((pv->flags & POVEHICLE_LOW_CONTACT) ? kLowNow : 0u);
    // Fetched again because the earlier copy dates from before the physics step; the skid and seat
    // points need the present one.
    Vehicle_GetMatrix(vi, m);
    UpdateSkidAndSpeed(vi, m);
    Vehicle_UpdateContacts(vi);
    Vehicle_CheckArmourSurface(vi);
    Vehicle_UpdateSounds(vi);
    Vehicle_UpdateSeatPoints(vi, c, m);

    if (const KineVec4* v = BodyVelocity(pv)) {
        c->velocity[0] = v->x;
        c->velocity[1] = v->y;
        c->velocity[2] = v->z;
    }
    // The character's speeds come from the wheel's spin, not the body, so spinning on the spot
    // counts as speed and reversing reads as positive.
    if (const VehicleWheel* w = SpinWheel(pv))
        c->speed = c->horizontalSpeed = c->typeBlock.vehicleSpeed = std::fabs(w->spin);
    FreezeRiders(c);
    UpdateDamagePose(vi, c);
    KeepAboveFloor(vi);
    Vehicle_UpdateWeapon(vi);
}
