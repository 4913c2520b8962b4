// The ledge grab search and the hang, for a character record.

#include "game/gizmos/LedgeCharacter.h"

#include "game/characters/CharacterBody.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/gizmos/GizmoLedgeGrab.h"
#include "game/levels/GameWorld.h"
#include "game/support/ActionBlock.h"

#include <cstring>

namespace {

constexpr int16_t kLedgeAction = 87;

LedgeGrabber GrabberOf(CharacterInstance* c, const float* from)
{
    LedgeGrabber g;
    g.playerControlled = Character_IsPlayerControlled(c) != 0;
    std::memcpy(g.position, from, sizeof g.position);
    g.facing = c->facingYaw;
    g.yaw = c->yaw;
    g.bboxMinY = c->boxMin[1];
    g.bboxMaxY = c->boxMax[1];
    return g;
}

} // namespace

GizmoLedge* Ledge_FindGrabFor(CharacterInstance* character, const float* from, GizmoLedge* only, float* grab,
                              uint16_t* angle)
{
    if (!character || !from || !gCurrentWorld)
        return nullptr;
    LedgeGrabber g = GrabberOf(character, from);
    float point[3] = {from[0], from[1], from[2]};
    uint16_t a = 0;
    GizmoLedge* found = GizmoLedge_FindGrab(&g, gCurrentWorld, point, nullptr, nullptr, &a, nullptr, nullptr, only);
    if (found) {
        if (grab)
            std::memcpy(grab, point, sizeof point);
        if (angle)
            *angle = a;
    }
    return found;
}

void Ledge_PlaceAtGrab(CharacterInstance* character, GizmoLedge* ledge, const float* grab, uint16_t angle)
{
    if (!character || !ledge || !grab)
        return;
    LedgeGrabber g = GrabberOf(character, character->position);
    g.actionObject = ledge;
    const uint16_t facing = uint16_t(angle + 0x8000);
    Character_SetLedgeHang(&g, grab, facing);
    float body[3];
    Character_GetLedgeBodyPos(&g, body);
    Character_SetAction(&character->typeBlock.action, kLedgeAction);
    character->actionGizmo = Gizmo_Handle(ledge);
    Character_SetPosition(character, body);
    character->yaw = character->facingYaw = character->targetYaw = facing;
}
