/*
 * Steers characters near a point outward by changing their horizontal velocity.
 * Characters_ApplyAreaEffect settles the box once, then hands either one named character or each
 * pool entry to Push, unless it is on the exclusion list. Push drops those that Eligible rejects,
 * then those outside the box, then those outside the circle in x and z, and blends the velocity of
 * the rest toward an outward force. Position and vertical velocity are left alone.
 */
#include "game/characters/AreaPush.h"

#include "game/actions/ActionTypes.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/basics/GameAngles.h"
#include "game/basics/GameMaths.h"
#include "game/basics/GameRandom.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr uint32_t kActionNoAreaPush = 0x40000000u;
constexpr uint32_t kTypeNoAreaPush = 0x8000u;
constexpr uint32_t kTypeLight = 0x40u;
constexpr uint32_t kNotPushable = 0x20u; // bit 5 of the type-block flag word
// Used when a character has no type parameters to read a run speed from.
constexpr float kDefaultRunSpeed = 3.0f;
constexpr float kPushRate = 10.0f;

// Compares by address; a null list excludes nobody, whatever the count says.
bool Excluded(const CharacterInstance* c, CharacterInstance* const* list, int32_t count)
{
    for (int32_t i = 0; list && i < count; ++i)
        if (list[i] == c)
            return true;
    return false;
}

bool Eligible(const CharacterInstance* c, uint32_t options)
{
    // Every bit of the state mask must be set and the top eight bits of the state flags must be
    // clear.
    if ((c->stateFlags & kCharStateMask) != kCharStateMask || (c->stateFlags >> 24) ||
        (c->typeBlock.flags3800 & kNotPushable))
        return false;
    if ((c->stateFlags & kCharNoPush) && !(options & kAreaPushUnpushable))
        return false;
    const bool player = c->stateFlags & kCharPlayerControlled;
    if ((options & kAreaPushPlayersOnly) ? !player : ((options & kAreaPushNoPlayers) && player))
        return false;
    // The cast turns a stored -1 into 255, which counts as having no index.
    const bool indexed = static_cast<uint8_t>(c->playerIndex) != 255;
    if ((options & kAreaPushIndexedOnly) ? !indexed : ((options & kAreaPushUnindexedOnly) && indexed))
        return false;
    if ((options & kAreaPushGroundOnly) && !c->onGround)
        return false;
    const ActionType* action = ActionType_Get(c->typeBlock.action.id);
    if (action && (action->flags & kActionNoAreaPush))
        return false;
    const CharacterParams* p = c->entry ? c->entry->params : nullptr;
    if (p && ((p->flags & kTypeNoAreaPush) || ((options & kAreaPushSkipLight) && (p->flags & kTypeLight))))
        return false;
    return true;
}

bool Overlaps(const CharacterInstance* c, const float* lo, const float* hi, bool vertical)
{
    for (int32_t axis = 0; axis < 3; ++axis) {
        if (axis == 1 && !vertical)
            continue;
        // Both comparisons are strict, so boxes that only touch still overlap.
        if (c->boxMax[axis] < lo[axis] || c->boxMin[axis] > hi[axis])
            return false;
    }
    return true;
}

// Angles run 65536 to the turn, with 0 along +z and 16384 along +x. A dx of -1 with dz 0 gives
// -16384, which the mask wraps to 49152. The cast goes through a signed integer because converting
// a negative float straight to unsigned is undefined.
uint32_t PushAngle(float dx, float dz)
{
    if (dx == 0.0f && dz == 0.0f)
        return Game_Random() & 0xFFFFu;
    if (dx == 0.0f)
        return dz >= 0.0f ? 0u : 32768u;
    return static_cast<uint32_t>(static_cast<int32_t>(std::atan2(dx, dz) * kAngleUnitsPerRadian)) & 0xFFFFu;
}

void Push(CharacterInstance* c, const float* centre, float radius, const float* lo, const float* hi, float strength,
          uint32_t options)
{
    if (!Eligible(c, options) || !Overlaps(c, lo, hi, options & kAreaPushVertical))
        return;
    const float dx = c->position[0] - centre[0];
    const float dz = c->position[2] - centre[2];
    // The character's half width widens the circle: with radius 2 and half width 0.25, a distance
    // of 2.2 is pushed and exactly 2.25 is not.
    const float reach = radius + c->halfWidth;
    if (!(reach * reach > dx * dx + dz * dz))
        return;
    const uint32_t a = PushAngle(dx, dz);
    const CharacterParams* p = c->entry ? c->entry->params : nullptr;
    // The lower limit also catches a zero or negative strength, which therefore still pushes
    // outward at the minimum force.
    const float force =
        std::clamp(strength * (p ? p->runSpeed : kDefaultRunSpeed), kAreaPushMinForce, kAreaPushMaxForce);
    // Blends toward the force rather than adding to it, so a character already moving outward
    // faster is slowed. The quarter turn added for z makes the sine a cosine.
    c->velocity[0] = Math_LerpFrameScaled(c->velocity[0], Angle_Sin16(a) * force, kPushRate);
    c->velocity[2] = Math_LerpFrameScaled(c->velocity[2], Angle_Sin16(a + 16384u) * force, kPushRate);
}

} // namespace

int32_t Characters_ApplyAreaEffect(const float* centre, float radius, const float* boxMin, const float* boxMax,
                                   CharacterInstance* only, CharacterInstance* const* exclusions,
                                   int32_t exclusionCount, float strength, uint32_t options)
{
    if (!centre)
        return 0;
    float lo[3], hi[3];
    for (int32_t i = 0; i < 3; ++i) {
        lo[i] = boxMin && boxMax ? boxMin[i] : centre[i] - radius;
        hi[i] = boxMin && boxMax ? boxMax[i] : centre[i] + radius;
    }
    if (only) {
        if (!Excluded(only, exclusions, exclusionCount))
            Push(only, centre, radius, lo, hi, strength, options);
        return 0;
    }
    // Unused pool entries need no check here, as the state test in Eligible rejects them.
    for (int32_t i = 0; gCharacterInstances && i < gCharacterCount; ++i)
        if (!Excluded(&gCharacterInstances[i], exclusions, exclusionCount))
            Push(&gCharacterInstances[i], centre, radius, lo, hi, strength, options);
    return 0;
}
