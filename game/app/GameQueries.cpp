/*
 * Answers two lookups, one through the message system and one through the current world's level
 * scene, turning a missing message into null and a missing scene into -1.
 */
#include "game/app/GameQueries.h"

#include "game/gizmos/GizmoMessages.h"
#include "game/levels/GameWorld.h"
#include "ry2api/ry3d/ryscenequery.h"

float* Game_Player2ActiveValue()
{
    KUBOMessage* m = KUBOMessageSys::FindOrCreateMessage(KUBOMessageSys::Get(), nullptr, "Player2Active", 0, nullptr);
    return m ? &m->value : nullptr;
}

int16_t Scene_ZoneAt(const float* point)
{
    const RyGScene* scene = gCurrentWorld ? gCurrentWorld->levelScene : nullptr;
    return static_cast<int16_t>(scene ? RySceneFindZone(scene, point) : -1);
}
