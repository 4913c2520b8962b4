#include "game/gizmos/LightBeamCharacter.h"

#include "game/characters/CharacterContacts.h"
#include "game/characters/CharacterHits.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/Players.h"
#include "game/gizmos/GizmoLightBeam.h"
#include "game/support/ActionBlock.h"
#include "game/support/FixedActionIds.h"

#include <cstring>

namespace {
// The slots' records; the beams hold pointers to them.
LightBeamCharacter gRecords[kLightCharacters];
} // namespace

void Character_LightBeamStep(WorldInfo*, CharacterInstance* c)
{
    // A slot left empty drops out of the beams' list.
    for (int32_t i = 0; i < kLightCharacters && i < kMaxPlayers; ++i)
        if (!PlayerSlots[i] && gLightBeamCharacters[i] == &gRecords[i])
            gLightBeamCharacters[i] = nullptr;
    int32_t slot = -1;
    for (int32_t i = 0; c && i < kLightCharacters && i < kMaxPlayers; ++i)
        if (PlayerSlots[i] == c)
            slot = i;
    if (slot < 0)
        return;
    LightBeamCharacter& r = gRecords[slot];
    const CharActionBlock& a = c->typeBlock.action;
    std::memcpy(r.position, c->position, sizeof r.position);
    std::memcpy(r.centrePoint, c->centre, sizeof r.centrePoint);
    const float centreHeight = c->centre[1] - c->position[1];
    r.centreHeight = centreHeight > 0.0f ? centreHeight : 0.5f;
    r.bodyRadius = c->scaledRadius > 0.0f ? c->scaledRadius : 0.3f;
    r.lockFacing = c->facingLock != 0;
    r.hasAction = a.id != -1;
    r.inBarrel = FixedAction_Is(a.id, gContactActions.inBarrel);
    r.yaw = c->yaw;
    r.player = true;
    gLightBeamCharacters[slot] = &r;
}

void LightBeam_HitCharacter(LightBeamCharacter* r, uint32_t damageKind)
{
    for (int32_t slot = 0; r && slot < kLightCharacters && slot < kMaxPlayers; ++slot)
        if (r == &gRecords[slot] && PlayerSlots[slot])
            Character_TakeHit(nullptr, PlayerSlots[slot], 1, damageKind, 0);
}
