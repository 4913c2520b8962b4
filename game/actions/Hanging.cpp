/*
 * Finds ledges a character can grip and sets the velocities that hold and move it while hanging.
 * LedgeTerrain_FindGrip tests the wall in contact and reports a grip point; LedgeTerrain_Move
 * draws the hands towards the target kept in the action block, and Hang_Move steers along a
 * ceiling by the stick. Finding and pulling both measure from Character_HeadHeight, so a change
 * there shifts the grip window and the pull together.
 */
#include "game/actions/Hanging.h"
#include "game/actions/HangingReads.h"

#include "game/actions/ActionAsks.h"
#include "game/chartypes/CharDefAnims.h"
#include "game/actions/ActionTypes.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/ActionBlock.h"
#include "game/actions/ActionYaw.h"
#include "game/characters/CharacterPredicates.h"
#include "game/actions/FixedActionIds.h"
#include "game/basics/GameAngles.h"
#include "game/basics/GameMaths.h"
#include "game/actions/Jumping.h"
#include "game/characters/CharacterJumpStarts.h"
#include "game/characters/CharacterBody.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"
#include "game/levels/Terrain.h"
#include "gameapi/kine/CollisionQueries.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

HangAnimIds gHangAnims;
HangServices gHangServices;

namespace {

using namespace hang;

uint32_t FlagWord(int32_t s) { return InTable(s) ? Hang_SurfaceFlagWord(s) : 0; }

} // namespace

// A surface number outside the terrain table reads as no flags, so callers need not check it
// first.
uint8_t Hang_SurfaceFlagByte(int32_t surface)
{
    return surface >= 0 && surface < kTerrainCount ? gTerrain[surface].phobiaBits : 0;
}

uint32_t Hang_SurfaceFlagWord(int32_t surface)
{
    return surface >= 0 && surface < kTerrainCount ? gTerrain[surface].flags : 0;
}

// A missing character, entry or params reads as no abilities.
uint32_t Hang_AbilityFlags(const CharacterInstance* c)
{
    return c && c->entry && c->entry->params ? c->entry->params->flagWords[kFlagWordE] & 0x38u : 0u;
}

// The outputs are written only when ground is found; on false the caller's values are untouched.
bool Hang_FindGround(const float* point, float* height, float* normalY)
{
    const float h = Collision_FindGround(point, 0, 0.2f, 0.2f, 0);
    if (h == kNoGround)
        return false;
    *height = h;
    *normalY = Collision_GetGroundSlot(0)->normal[1];
    return true;
}

void Hang_GripPoint(const CharacterInstance* c, float* out)
{
    out[0] = c->position[0];
    out[1] = Character_HeadHeight(c);
    out[2] = c->position[2];
}

int32_t Surface_SpecialGrabDefault(const CharacterInstance* c)
{
    // The use record keeps no flag byte: only the ability lets a character grab the magnet surface.
    return (Abilities(c) & 0x20) ? 1 : 0;
}

uint32_t Hang_Move(CharacterInstance* c, uint16_t stickYaw, GamePadState*, float, float*)
{
    if (!c)
        return 0;
    const CharActionBlock& a = c->typeBlock.action;
    // Without stick input the sideways velocity is zeroed, but the upward press below still
    // applies.
    if (!(PadSpeed(c) > 0.0f)) {
        c->desiredVelocity[0] = c->desiredVelocity[2] = 0.0f;
    } else {
        float speed = 0.3f;
        bool climbing = a.animation == gHangAnims.magnetWalk;
        for (int16_t move : gHangAnims.climbMoves)
            climbing = climbing || a.animation == move;
        // The animation's own speed sets the pace, with a floor: 0.1 becomes 0.25, while 0.4
        // stays. When the character lacks the animation, the pace stays at 0.3.
        if (climbing && HasAnim(c, a.animation))
            speed = std::max(CharDef_GetAnimZSpeed(c->record, a.animation), 0.25f);
        const float x = Angle_Sin16(stickYaw) * speed, z = Angle_Cos16(stickYaw) * speed;
        c->desiredVelocity[0] = x;
        c->desiredVelocity[2] = z; // a hanging character rides no mover: no velocity of its own is added
    }
    c->desiredVelocity[1] = 0.5f; // pressing into the ceiling
    return 3;
}

// The capsule top scales with the character: at height 2, with a top of 0.5 and a scale of 2, the
// head is at 3.
float Character_HeadHeight(const CharacterInstance* c) { return c->position[1] + c->capsuleTop * c->lifeScale; }

// Returns 1 when the wall in contact has a flat top within reach of the head. Both outputs may be
// null for a plain yes or no, and they are written only on success.
int32_t LedgeTerrain_FindGrip(CharacterInstance* c, uint16_t yaw, float* grip, uint16_t* gripYaw)
{
    if (!c || !Contact(c))
        return 0;
    const float* n = ContactNormal(c);
    // The contact must be no more than 0.05 below the body's centre, and the surface close to
    // upright, so low steps and slopes give no grip.
    if ((FlagWord(ContactSurface(c)) & kSurfaceLedgeBlocking) || !(c->storedContact.point[1] > c->centre[1] - 0.05f) ||
        std::fabs(n[1]) > kHangSteepness)
        return 0;
    const uint16_t wallYaw = Action_YawTowards(n[0], n[2]);
    // wallYaw points out of the wall, so the given yaw must be at least a quarter turn away from
    // it. With wallYaw 0, a yaw of 32768 heads straight in and passes, while 8192 is refused.
    if (std::abs(Angle_Diff16(yaw, wallYaw)) < 16384)
        return 0;
    // The extra 0.02 carries the probe past the wall's face, so that it comes down on the top.
    const float reach = c->scaledRadius + 0.02f;
    const float probe[3] = {c->position[0] - Angle_Sin16(wallYaw) * reach, Character_HeadHeight(c),
                            c->position[2] - Angle_Cos16(wallYaw) * reach};
    float height = 0.0f, normalY = 0.0f;
    // The height window is uneven: with the head at 2.0, a top from 1.9 to 2.025 is accepted. The
    // ground search has to come first, as it fills the values the later tests read.
    if (!Hang_FindGround(probe, &height, &normalY) || normalY < kLedgeFlatTop ||
        height < probe[1] - 0.1f || height > probe[1] + 0.025f)
        return 0;
    if (c->groundHeight != kNoGround && height > c->groundHeight)
        return 0;
    if (grip) {
        grip[0] = probe[0];
        grip[1] = height;
        grip[2] = probe[2];
    }
    if (gripYaw)
        *gripYaw = wallYaw;
    return 1;
}

uint32_t LedgeTerrain_Move(CharacterInstance* c, uint16_t, GamePadState*, float, float*)
{
    if (!c)
        return 0;
    CharActionBlock& a = Act(c);
    float bone[3];
    Hang_GripPoint(c, bone);
    const float* target = Target(a);
    // The aim lies 0.02 beyond the target in the facing direction. The factor 10 makes the speed
    // fall with the gap: 0.05 away gives 0.5 a second, which at 60 frames closes about a sixth of
    // the gap each frame.
    c->desiredVelocity[0] = (target[0] + Angle_Sin16(c->facingYaw) * 0.02f - bone[0]) * 10.0f;
    c->desiredVelocity[1] = (target[1] - bone[1]) * 10.0f;
    c->desiredVelocity[2] = (target[2] + Angle_Cos16(c->facingYaw) * 0.02f - bone[2]) * 10.0f;
    // The pull is the velocity itself, not a speed to ease towards: eased, the
    // fall already under way and the gravity of each frame would drag the
    // hands below the ledge top, out of the grip window.
    Copy3(c->velocity, c->desiredVelocity);
    return 3;
}

