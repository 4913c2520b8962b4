/*
 * Works out throttle, hover height and pose for driven characters. The throttle and lift functions
 * only compute and return: Vehicle_PilotSkill scales the throttle, and Vehicle_TwoPlayerLift
 * decides whether Vehicle_SpreadLift applies. Vehicle_SyncPhysicsPose is the one that changes the
 * character, copying the manager's vehicle pose onto its body and position and marking it as
 * driven by physics.
 */
#include "game/vehicles/VehicleRoutines.h"

#include "game/characters/CharacterBody.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/Players.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"
#include "game/chartypes/CharText.h"
#include "game/front-end/AreaLoading.h"
#include "game/characters/CharacterPredicates.h"
#include "game/vehicles/VehicleCreate.h"
#include "game/vehicles/VehicleManager.h"
#include "physics/Entity.h"

#include <algorithm>
#include <cstring>

namespace {

// The physics body's matrix (false without a body).
bool BodyMatrix(const CharacterInstance* c, float* out16)
{
    if (!c->body)
        return false;
    for (int32_t r = 0; r < 4; ++r) {
        const KineVec4& v = c->body->matrix.row[r];
        out16[r * 4 + 0] = v.x;
        out16[r * 4 + 1] = v.y;
        out16[r * 4 + 2] = v.z;
        out16[r * 4 + 3] = v.w;
    }
    return true;
}
// The pose of the vehicle manager's vehicle the character drives (false: none); the first ask makes it.
bool DriverPose(CharacterInstance* c, float* out16)
{
    if (!Vehicles_FindByCharacter(gVehicleManager, c))
        Vehicle_GetMatrixForCharacter(c, nullptr);
    return Vehicle_FollowMatrix(c, out16) != 0;
}
void SetBodyMatrix(CharacterInstance* c, const float* m)
{
    if (!c->body)
        return;
    KineMatrix k;
    for (int32_t r = 0; r < 4; ++r)
        k.row[r] = KineVec(m[r * 4 + 0], m[r * 4 + 1], m[r * 4 + 2], m[r * 4 + 3]);
    c->body->SetMatrix(k);
}

} // namespace

namespace {

constexpr int16_t kLoop = 53, kBarrelRoll = 57, kSpecialMoveVictim = 47, kSpecialMoveAttacker = 105;
constexpr float kNoOverride = 1.0e9f;

const CharacterParams* ParamsOf(const CharacterInstance* c) { return c && c->entry ? c->entry->params : nullptr; }

// A current player in follow mode keeps its plain lift.
bool Follows(const CharacterInstance* c) { return c && c->followPlayers; }

} // namespace

float Vehicle_PilotSkill(const CharacterInstance* v, int32_t which)
{
    const CharacterParams* p = ParamsOf(v);
    const CharacterInstance* rider = v ? v->typeBlock.controller : nullptr;
    if (!p || !rider || which < 0 || which > 2 || !CharText_HasFlag(v->entry, "use_pilot_skill"))
        return 1.0f;
    const CharacterParams* rp = ParamsOf(rider);
    // The rider's speed byte says whether the rider has a skill of its own.
    const CharacterParams* from = rp && rp->pilotSkill[0] != 255 ? rp : p;
    // The byte is read as signed hundredths: 80 gives 0.8, and 127, the largest, gives 1.27.
    return float(int8_t(from->pilotSkill[which])) / 100.0f;
}

float Vehicle_ThrottleFromStick(const CharacterInstance* c, float s)
{
    const CharacterParams* p = ParamsOf(c);
    if (!p)
        return 0.0f;
    const float run = p->runSpeed, idle = p->idleSpeed;
    const int16_t action = c->typeBlock.action.id;
    const bool turning = Character_IsTurningOrFloating(c) != 0;
    // Turning and the two roll actions ask for full speed whatever the stick says. A player does
    // not drop below idle unless bit 0 of stopMark is set.
    float v;
    if (turning || action == kLoop || action == kBarrelRoll)
        v = run;
    else if (Character_IsPlayerControlled(c) && !(c->stopMark & 1u))
        v = std::max(s, idle);
    else if (run == idle)
        v = run > 0.0f ? s : run;
    else
        v = run * (s - idle) / (run - idle);
    // The last case maps idle..run onto 0..run: run 10, idle 2 and stick 6 give 10 * 4 / 8 = 5, a
    // share of 0.5 before skill. Sticks below idle come out negative and are raised to 0. Equal
    // run and idle would divide by zero there, hence their own case.
    v = std::max(v, 0.0f);
    const float f = Vehicle_PilotSkill(c, 0);
    return run != 0.0f ? v * f / run : 0.0f;
}

float Vehicle_SpreadLift(const CharacterInstance* c, float lift, float* offset)
{
    if (offset)
        *offset = 0.0f;
    const CharacterInstance* a = PlayerSlots[0];
    const CharacterInstance* b = PlayerSlots[1];
    if (!c || !a || !b)
        return lift;
    const float r = a->scaledRadius + b->scaledRadius;
    const float dx = a->position[0] - b->position[0], dz = a->position[2] - b->position[2];
    const float d2 = dx * dx + dz * dz, r2 = r * r, far2 = 9.0f * r2;
    // Full inside the summed radii, none from three times that distance, and linear in squared
    // distance between: r = 1 and d = 2 give 1 - 3 / 8 = 0.625.
    const float close = d2 < r2 ? 1.0f : d2 < far2 ? 1.0f - (d2 - r2) / (far2 - r2) : 0.0f;
    const float k = (a->bodyHeight + b->bodyHeight) * 0.6f * close;
    // Both are raised together when the lower one would sink below k.
    const float e = std::max(0.0f, k - (lift - k));
    // With lift 1 and k 0.8, e is 0.6: the two float at 2.4 and 0.8, so the lower one stays at k
    // and the gap at 2k. The offset reports k alone, without e.
    if (c == a) {
        if (offset)
            *offset = k;
        return lift + k + e;
    }
    if (offset)
        *offset = -k;
    return lift - k + e;
}

float Vehicle_TwoPlayerLift(const CharacterInstance* c, float* offset)
{
    if (offset)
        *offset = 0.0f;
    if (!c)
        return 0.0f;
    // kNoOverride marks an unset override. The comparison is exact, so an unset field must hold
    // that very constant.
    const float lift = c->liftOverride != kNoOverride ? c->liftOverride : c->hoverHeight;
    // The two-player distance mode is the flying-vehicle area the area start marks.
    if (!gAreaKind.flying || Follows(PlayerFocus1) || Follows(PlayerFocus2))
        return lift;
    return Vehicle_SpreadLift(c, lift, offset);
}

void Vehicle_SyncPhysicsPose(CharacterInstance* c)
{
    if (!c)
        return;
    // During either special move the pose and the driven flag are left exactly as they are.
    const int16_t action = c->typeBlock.action.id;
    if (action == kSpecialMoveVictim || action == kSpecialMoveAttacker)
        return;
    if (Character_IsVehicle(c)) {
        float m[16];
        // The model takes the body's matrix as it stood before this sync. The buffer is then
        // reused for the vehicle's pose, so the copy has to come first.
        if (BodyMatrix(c, m))
            std::memcpy(c->model, m, sizeof m);
        if (DriverPose(c, m)) {
            c->stateFlags |= kVehicleDrivenByPhysics;
            SetBodyMatrix(c, m);
            Character_SetPosition(c, m + 12);
            return;
        }
    }
    // Reached by characters that are not vehicles and by vehicles without a pose from the manager,
    // so a flag from an earlier sync does not linger.
    c->stateFlags &= ~kVehicleDrivenByPhysics;
}
