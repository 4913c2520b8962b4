/*
 * Resets a character's state on respawn and, when asked, first moves it to a start point. Placing
 * teleports the character, levels position history, motion and facing, then settles its height by
 * ground placement or the start-height probe. The order matters: facing is set before the ground
 * alignment, and the safe position is stored last so that it holds the settled height.
 */
#include "game/characters/CharacterRespawn.h"

#include "game/characters/CharacterBody.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterMove.h"
#include "game/characters/CharacterServices.h"
#include "game/characters/CharacterTypeChange.h"
#include "game/characters/Players.h"
#include "game/basics/GameAngles.h"

namespace {

constexpr float kNoGround = 2000000.0f;

void Set3(float* d, const float* s)
{
    d[0] = s[0];
    d[1] = s[1];
    d[2] = s[2];
}

// Onto the floor below, or to the height the start probe found.
void DropToGround(CharacterInstance* c, int32_t dropToGround)
{
    const CharacterParams* p = c->entry ? c->entry->params : nullptr;
    if (p && (p->riderFlags & kRiderDontFixToFloor))
        return;
    // Vehicles take the probe's height even when a drop is requested. On this path the previous
    // position keeps the start point, because only the probe path below rewrites it.
    if (dropToGround && !(p && (p->traits & kTypeVehicle))) {
        Character_PlaceOnGround(c, 0, 0);
        return;
    }
    const float height = gCharacterServices.startHeight ? gCharacterServices.startHeight(c) : kNoGround;
    // The exact comparison works because the probe hands back this same constant when it finds
    // nothing; the height then stays as placed.
    if (height == kNoGround)
        return;
    const float at[3] = {c->position[0], height, c->position[2]};
    Character_Teleport(c, at);
    Set3(c->centre, c->position);
    Set3(c->previousCentre, c->position);
    Set3(c->previousPosition, c->position);
    Character_UpdateCentrePoint(c);
}

void Place(CharacterInstance* c, const float* startPoint, int32_t dropToGround)
{
    const float* p = startPoint ? startPoint : Player_GetStartPoint(c);
    if (p) {
        float at[3];
        Set3(at, p); // the start point may be one of the character's own fields
        Character_Teleport(c, at);
    }
    if (c->playerIndex >= 0)
        c->sched |= 1u << 14;
    Character_ResetIdle(c);
    Set3(c->centre, c->position);
    Set3(c->previousCentre, c->position);
    Set3(c->previousPosition, c->position);
    Set3(c->savedPosition, c->position);
    for (int32_t i = 0; i < 3; ++i)
        c->velocity[i] = c->drift[i] = 0.0f;
    c->framesAlive = 0;
    c->boxLocatorOn = 0;
    Character_UpdateCentrePoint(c);

    // Facing: the start angle of the character's player slot (or pool index).
    if (!(c->sideFlags & kCharInert)) {
        const uint32_t player = static_cast<uint8_t>(c->playerIndex);
        // A playerIndex of -1 becomes 255 as a byte, fails the test against 8 and falls back to
        // the pool index; the modulo keeps either choice inside the table.
        const uint32_t slot = (player < 8 ? player : c->index) % kMaxPlayers;
        c->bodyYaw = gPlayerStartPoints[slot].yaw;
    }
    c->creationYaw = c->yaw = c->bodyYaw;
    c->pitch = 0;
    c->roll = 0;
    // Yaw is a 16-bit angle: 0x4000 is a quarter turn, giving a facing of about (1, 0, 0).
    c->facing[0] = Angle_Sin16(c->yaw);
    c->facing[1] = 0.0f;
    c->facing[2] = Angle_Cos16(c->yaw);
    c->visible = 1;
    c->flags4536 &= ~(1u << 26);
    c->sched &= ~(1u << 1);
    c->contactsFlag = 0;
    c->wallContact = 0;
    Character_AlignToGround(c);
    DropToGround(c, dropToGround);
    Set3(c->safePosition, c->position);
}

} // namespace

void Character_Respawn(CharacterInstance* c, int32_t place, const float* startPoint, int32_t dropToGround)
{
    if (!c)
        return;
    if (place)
        Place(c, startPoint, dropToGround);
    c->lifeScale = 1.0f;
    // Clears bits 3 to 6, 8, 10, 12 and 18, and leaves the others as they were.
    c->stateFlags &= ~((0xFu << 3) | (1u << 8) | (1u << 10) | (1u << 12) | (1u << 18));
    c->sideFlags &= ~(1u << 8);
    c->flags4536 |= 1u << 15;
    c->previousGroundHeight = kNoGround;
    c->unseenTime = 0.0f;
    c->flags4544 &= ~(3u << 19);
}
