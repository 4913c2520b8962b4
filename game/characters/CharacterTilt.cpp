/*
 * Leans a character's pitch and roll to the ground, a grapple point or a fixed tilt.
 * Character_UpdateTilt first lets FourPointProbe refresh the feet of types that have them, then
 * turns a ground normal into surface angles. TiltKind decides whether the lean applies and may
 * shrink the angles for a hovering character. The result is set at once or eased, depending on the
 * mode. Foot heights, foot speeds and the last angles stay in the character between calls, so the
 * easing and the falling feet depend on the frame time.
 */
#include "game/characters/CharacterTilt.h"

#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterMove.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/CharacterServices.h"
#include "game/characters/Players.h"
#include "game/levels/Terrain.h"
#include "game/gizmos/GrappleCharacter.h"
#include "game/actions/FixedActionIds.h"
#include "game/basics/GameAngles.h"
#include "game/basics/GameMaths.h"
#include "gameapi/kine/CollisionQueries.h"
#include "physics/Entity.h"
#include "physics/KineScene.h"
#include "game/characters/CharacterQueries.h"

#include <algorithm>
#include <cmath>

namespace {

// Marks missing ground and is compared exactly, so it must be passed on unchanged.
constexpr float kNoGround = 2000000.0f;
constexpr float kFootGravity = -5.0f;
constexpr float kFootGravityVehicleArea = -10.0f;
// The cosine of 45 degrees: a normal whose y is not above this counts as steep.
constexpr float kSteepCosine = 0.7071067f;
constexpr float kFootReach = 1.0f;

const CharacterParams* ParamsOf(const CharacterInstance* c) { return c->entry ? c->entry->params : nullptr; }

bool HasFeet(const CharacterParams* p)
{
    // One side with some length is enough here; a rectangle flat in one axis spans no area and
    // leaves the old normal in place.
    return p && (p->traits & kTypeFourPointTilt) && (p->footRect[2] > p->footRect[0] || p->footRect[3] > p->footRect[1]);
}

float FeetY(const CharacterInstance* c) { return c->position[1] + c->capsuleBottom * c->lifeScale; }

// The ground under one foot, with the character's own body out of the way.
float FootGround(CharacterInstance* c, const float* point)
{
    return Collision_GetWorld() ? Character_ProbeGroundClear(c, point, kFootReach, nullptr) : kNoGround;
}

// Tracks a height under each foot (falling under gravity, never below the
// ground) and takes the normal of the quadrilateral they span.
void FourPointProbe(CharacterInstance* c, const CharacterParams* p)
{
    const float dt = Game_FrameTime;
    const float dy = c->position[1] - c->previousPosition[1];
    // The body's own vertical speed, which a foot takes over when it lands or has no ground. A
    // zero frame time gives 0 instead of a division by zero.
    const float climb = dt > 0.0f ? dy / dt : 0.0f;
    const float g = (gVehicleAreaFlag ? kFootGravityVehicleArea : kFootGravity) * dt;
    const float base[3] = {c->position[0], FeetY(c), c->position[2]};
    // Counter-clockwise seen from above, so the spanned normal points up.
    const float offsets[4][2] = {{p->footRect[0], p->footRect[1]},
                                 {p->footRect[0], p->footRect[3]},
                                 {p->footRect[2], p->footRect[3]},
                                 {p->footRect[2], p->footRect[1]}};
    const float s = Angle_Sin16(c->yaw), co = Angle_Cos16(c->yaw);
    float corner[4][3];
    for (int32_t k = 0; k < 4; ++k) {
        const float x = offsets[k][0], z = offsets[k][1];
        corner[k][0] = base[0] + x * co + z * s;
        corner[k][2] = base[2] - x * s + z * co;
        const float point[3] = {corner[k][0], base[1], corner[k][2]};
        const float ground = FootGround(c, point);
        CharacterInstance::FootProbe& f = c->footProbes[k];
        if (ground == kNoGround) {
            // With no ground the foot returns to the body's foot level, so a character with no
            // ground under any foot spans a level quadrilateral.
            f.height = base[1];
            f.speed = climb;
        } else {
            // The foot first moves with the body, then falls. With a frame time of 0.1, no body
            // motion, height 1.0 and speed 0, it drops to 0.95; ground at 0.98 lifts it back to
            // 0.98 and resets its speed.
            f.height += dy;
            f.speed += g;
            f.height += f.speed * dt;
            if (f.height < ground) {
                f.height = ground;
                f.speed = climb;
            }
        }
        corner[k][1] = f.height;
    }
    // Sums the cross products of four overlapping triangles, one from each corner. This covers
    // both ways of splitting the quadrilateral, so feet that do not lie in one plane still give a
    // balanced normal.
    float n[3] = {};
    for (int32_t k = 0; k < 4; ++k) {
        const float* a = corner[k];
        const float* b = corner[(k + 1) % 4];
        const float* d = corner[(k + 2) % 4];
        const float e1[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
        const float e2[3] = {d[0] - a[0], d[1] - a[1], d[2] - a[2]};
        n[0] += e1[1] * e2[2] - e1[2] * e2[1];
        n[1] += e1[2] * e2[0] - e1[0] * e2[2];
        n[2] += e1[0] * e2[1] - e1[1] * e2[0];
    }
    // A normal that is not upward keeps the previous one, which also avoids dividing by a zero
    // length.
    if (n[1] > 0.0f) {
        const float len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        for (int32_t i = 0; i < 3; ++i)
            c->fourPointNormal[i] = n[i] / len;
    }
}

bool InAction(const CharacterInstance* c, int16_t id) { return FixedAction_Is(c->typeBlock.action.id, id); }

constexpr uint32_t kWheelieBits = 0x240;
constexpr uint32_t kTerrainTilts = 0x200;

bool GrappleAngles(const CharacterInstance* c, uint16_t* angles)
{
    float point[3];
    if (!Character_GetGrapplePoint(const_cast<CharacterInstance*>(c), point))
        return false;
    const float d[3] = {point[0] - c->centre[0], point[1] - c->centre[1], point[2] - c->centre[2]};
    // A point exactly at the centre gives no direction to lean in.
    if (d[0] == 0.0f && d[1] == 0.0f && d[2] == 0.0f)
        return false;
    Math_VecToAngles16Pitch(d, &angles[0], &angles[1]);
    return true;
}

bool NearGround(const CharacterInstance* c)
{
    // Ground above the top of the box is not what the character stands on.
    if (c->groundHeight == kNoGround || c->groundHeight > c->boxMax[1])
        return false;
    // The reach grows with the radius but never drops below 0.075: a radius of 0.45 gives 0.15.
    const float reach = std::max(0.075f, c->scaledRadius / 0.225f * 0.075f);
    return FeetY(c) - c->groundHeight < reach;
}

// 0 no tilt, 1 only where the ground is not steep, 2 always.
float HoverHeight(const CharacterInstance* c, const CharacterParams* p)
{
    if (p && (p->tiltFlags & kTiltActionHover))
        return Character_GetHoverHeight(c, nullptr);
    return c->hoverHeight;
}

// Picks the kind by checking placement and type first, then hovering, then contact with the
// ground. It may scale the target in place, and the caller then uses the scaled angles for the
// slope angles as well.
int32_t TiltKind(const CharacterInstance* c, const CharacterParams* p, bool sliding, uint16_t* target)
{
    if (c->placementByte != 2 || InAction(c, gFixedActions.climb))
        return 0;
    const uint32_t traits = p ? p->traits : 0;
    const bool floats = InAction(c, gFixedActions.floatAction);
    const bool hug = traits & kTypeGroundHugTilt;
    // Sliding lets even a type without tilt traits, or a floating character, pass this test.
    if ((!(traits & (kTypeSlopeTilt | kTypeGroundHugTilt)) || floats) && !sliding)
        return 0;
    const float h = HoverHeight(c, p);
    if (h > 0.0f) {
        float factor = 0.0f;
        if (c->groundHeight != kNoGround) {
            const float d = c->boxMin[1] - c->groundHeight;
            // Full tilt below the hover height, fading to none at 2.5 times it. For a height of 1,
            // a gap of 1.75 gives 0.5.
            factor = d < h ? 1.0f : d < 2.5f * h ? 1.0f - (d - h) / (1.5f * h) : 0.0f;
        }
        // The angle is scaled as a signed value so it shrinks towards level: 0xE000 is -8192 and
        // halves to -4096, not to 0x7000.
        for (int32_t i = 0; i < 2; ++i)
            target[i] = static_cast<uint16_t>(static_cast<int32_t>(static_cast<int16_t>(target[i]) * factor));
        return 2;
    }
    // Close to the ground a hugging type ignores steepness; further off it follows the same limit
    // as the others.
    const int32_t near = NearGround(c) ? 2 : 1;
    if (c->onGround)
        return hug ? near : 1;
    if (hug && !floats)
        return near;
    if (sliding)
        return hug ? near : 1;
    // Off the ground, a slope type still leans while the gap is under half its height.
    return (traits & kTypeSlopeTilt) && !floats && c->groundHeight != kNoGround &&
                   c->boxMin[1] - c->groundHeight < c->halfHeight
               ? 1
               : 0;
}

} // namespace

void Character_UpdateTilt(CharacterInstance* c, int32_t mode)
{
    if (!c)
        return;
    const CharacterParams* p = ParamsOf(c);
    float rate = 8.0f;
    const bool four = HasFeet(p) && (Character_InSpecialMove(c) || !(c->flags4548 & (1u << 20)));
    if (four) {
        FourPointProbe(c, p);
        rate = 10.0f;
    }
    const bool floats = InAction(c, gFixedActions.floatAction);
    bool sliding = InAction(c, gFixedActions.slide);

    // In a floating vehicle area a flagged type leans on flagged terrain only.
    if (!gCharacterLevel.floatingVehicleArea || !(p && (p->tiltFlags & kTiltInFloatingAreas)) || floats) {
        const bool wheelie = InAction(c, gFixedActions.wheelie) &&
                             (c->typeBlock.action.flags & kWheelieBits) == kWheelieBits;
        // Returning here leaves pitch and roll as they were, though the feet have already been
        // probed.
        if (wheelie && gCharacterLevel.drivingVehicleArea)
            return;
    } else {
        // The range test must come first, as the surface indexes the terrain table.
        const bool flagged = c->surface < kTerrainCount && (gTerrain[c->surface].flags & kTerrainTilts);
        if (!flagged && !sliding)
            return;
        sliding = true; // the slope counts as sliding for the kind
    }

    // While this bit is set, the surface angles of an earlier call are used again.
    if (!(c->stateFlags & 0x8u)) {
        // A floating character uses the plain ground normal even when its feet were probed.
        const float* n = four && !floats ? c->fourPointNormal : c->groundNormal;
        if (n == c->fourPointNormal || n[0] != 0.0f || n[1] != 1.0f || n[2] != 0.0f)
            Math_VecToAngles16Pitch(n, &c->surfaceAngles[0], &c->surfaceAngles[1]);
        else
            c->surfaceAngles[0] = c->surfaceAngles[1] = 0;
    }
    // A copy, so the hover fade in TiltKind does not alter the stored surface angles.
    uint16_t target[2] = {c->surfaceAngles[0], c->surfaceAngles[1]};
    const int32_t kind = TiltKind(c, p, sliding, target);

    // A grapple leans towards its point; a hover mark keeps its fixed tilt.
    uint16_t grapple[2];
    // GrappleAngles comes last because it fills the array, which is read only when the whole test
    // holds.
    const bool grappling = (InAction(c, gFixedActions.grapple) || InAction(c, gFixedActions.grappleCatch)) &&
                           c->typeBlock.action.subState == 0 && GrappleAngles(c, grapple);
    const bool hoverMark = !(c->stateFlags & kCharPlayerControlled) && p && (p->tiltFlags & kTiltActionHover) &&
                           c->hoverHeight > 0.0f && (c->surface == 7 || c->surface == 16);
    const uint16_t* special = grappling ? grapple : hoverMark ? c->fixedTilt : nullptr;
    // Steepness is judged by the ground normal even when the angles came from the feet.
    const bool steepOk = c->groundNormal[1] > kSteepCosine;
    uint16_t* tilt[2] = {&c->pitch, &c->roll};

    if (mode == 1) {
        c->slopeAngles[0] = target[0];
        c->slopeAngles[1] = target[1];
        // Here kind 0 levels the body even with a grapple or hover mark, unlike the easing mode
        // below, where those come first.
        for (int32_t i = 0; i < 2; ++i)
            *tilt[i] = kind == 0 ? 0 : special ? special[i] : kind == 2 || steepOk ? target[i] : 0;
    } else if (mode == 2) {
        for (int32_t i = 0; i < 2; ++i)
            c->slopeAngles[i] = static_cast<uint16_t>(Angle_LerpFrameScaled(c->slopeAngles[i], target[i], rate));
        // Only the slope angles ease for a character not placed this way; its pitch and roll hold
        // still.
        if (c->placementByte != 2)
            return;
        // The missing-ground value is huge and would pass the height test, so it is ruled out
        // first. With feet at 0, a probe at 1.0 levels the body and one at 0.4 does not.
        const bool level = hoverMark && !grappling && (p->tiltFlags & kTiltHoverMarkDrops) &&
                           c->groundProbes[0] != kNoGround && c->groundProbes[0] > FeetY(c) + 0.5f;
        for (int32_t i = 0; i < 2; ++i) {
            const uint16_t wanted = special ? (level ? 0 : special[i])
                                    : kind == 2 || (kind == 1 && steepOk) ? target[i]
                                                                         : 0;
            *tilt[i] = static_cast<uint16_t>(Angle_LerpFrameScaled(*tilt[i], wanted, rate));
        }
    }
}
