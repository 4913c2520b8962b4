/*
 * Places, animates, draws and frees the character that can stand in for a pickup's model. Drawing
 * stores its matrix in the character, and the position query combines that stored matrix with the
 * evaluated pose, so the position it gives follows the last draw rather than the pickup's current
 * place.
 */
#include "game/pickups/PickupDisplayCharacters.h"

#include "game/hud/WorldText.h"
#include "game/pickups/GizmoPickup.h"
#include "gameapi/charsys/CharInstDraw.h"
#include "gameapi/charsys/CharInstance.h"
#include "ry2api/rycore/rymaths.h"
#include "ry2api/rycore/ryrandom.h"

#include <cstring>

// Offset 12 is the translation row of a 4x4 row-vector matrix, so the pose's first joint supplies
// the point; without a pose the world matrix's own translation is used.
int32_t Pickups_DisplayCharacterPosition(const GizmoPickup* p, float* out)
{
    const CharInst* c = p ? p->displayCharacter : nullptr;
    if (!c || !c->model || !out)
        return 0;
    // The root joint of the last pose, placed by the world matrix it was drawn with.
    if (c->pose && c->jointCount > 0)
        RyVecMtxMul(out, c->pose + 12, c->world);
    else
        std::memcpy(out, c->world + 12, 3 * sizeof(float));
    return 1;
}

void Pickups_ReleaseDisplayCharacter(GizmoPickup* p)
{
    if (!p || !p->displayCharacter)
        return;
    CharInst_Release(p->displayCharacter);
    delete p->displayCharacter;
    p->displayCharacter = nullptr;
}

void Pickups_AnimateDisplayCharacter(GizmoPickup* p, float frameTime)
{
    CharInst* c = p ? p->displayCharacter : nullptr;
    if (!c)
        return;
    CharInst_Advance(c, frameTime, 1.0f);
    CharInst_Evaluate(c);
    p->idleTimer -= frameTime;
    if (p->idleTimer > 0.0f)
        return;
    // An action chosen here is first advanced and evaluated on the next call.
    CharInst_PlayActionByName(c, (RyRand() & 1) ? "Idle2" : "Idle", 0, nullptr);
    p->idleTimer = 1.0f + 4.0f * RyRandFloat();
}

bool Pickups_DrawDisplayCharacter(GizmoPickup* p, const float* matrix)
{
    CharInst* c = p ? p->displayCharacter : nullptr;
    if (!c || !matrix)
        return false;
    if (!c->model) {
        WorldText_AddSimple("Zorezir Char Not Loaded!", p->position, 1.0f, nullptr, 1.0f, 255, 135, 0,
                            kWTWorldPosition | kWTOneFrame, 1.0f);
        // False keeps the caller from marking the pickup as drawn.
        return false;
    }
    std::memcpy(c->world, matrix, sizeof c->world);
    CharInst_Draw(c, matrix, nullptr, nullptr);
    return true;
}
