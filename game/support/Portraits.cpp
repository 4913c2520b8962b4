/*
 * Keeps a model and a texture for each portrait slot in step with the character shown there. All
 * changes go through Portrait_SetCharacter, which calls the replaceable service table, and during
 * play the frame update feeds it the first two players.
 */
#include "game/support/Portraits.h"

#include "game/characters/CharacterInstance.h"
#include "game/characters/Players.h"
#include "game/support/GameMaths.h"
#include "game/support/SupportSteps.h"
#include "gameapi/framework/FrameworkGlobals.h"
#include "platform/foundation/system/Pending.h"
#include "ry2api/ry3d/rymaterial.h"

PortraitState gPortraits;

namespace {
void* PendingTexture(PortraitSlot*)
{
    PENDING("RyRenderTexCreate");
    return nullptr;
}
void PendingTextureRelease(void*) { PENDING("RyRenderTexRelease"); }

constexpr int32_t kModeEnteringPlay = 11;
constexpr int32_t kModePlay = 12;

// Gives -1 for a player beyond the count or an empty slot, which clears the portrait. A rider
// shows the type of its mount: type 6 riding type 40 gives 40.
int32_t PlayerPortraitId(int32_t player)
{
    const CharacterInstance* c = player < gPlayerCount ? PlayerSlots[player] : nullptr;
    if (!c)
        return -1;
    if ((c->riding & 1) && c->typeBlock.controller)
        return c->typeBlock.controller->typeId;
    return c->typeId;
}
} // namespace

PortraitServices PortraitServices_Defaults()
{
    PortraitServices s;
    s.createModel = PortraitModel_Create;
    s.releaseModel = PortraitModel_Release;
    s.advanceModel = PortraitModel_Advance;
    s.createTexture = PendingTexture;
    s.releaseTexture = PendingTextureRelease;
    return s;
}
PortraitServices gPortraitServices = PortraitServices_Defaults();

// Level 6 is the lowest that switches portraits on.
void Portraits_Init() { gPortraits.on = ryShaderLevel > 5 ? 1 : 0; }

void Portrait_SetCharacter(PortraitSlot* slot, int32_t characterId)
{
    if (!gPortraits.on || !slot)
        return;
    const PortraitServices& s = gPortraitServices;
    // The same character keeps its model; another id, or -1, drops it first.
    if (slot->model && slot->characterId != characterId) {
        s.releaseModel(slot->model);
        slot->model = nullptr;
        slot->characterId = -1;
    }
    // When creation fails the model stays null, so the next call tries again.
    if (characterId >= 0 && !slot->model) {
        slot->model = s.createModel(characterId);
        if (slot->model)
            slot->characterId = characterId;
    }
    // The texture follows the model: it goes when no model is left, but survives a swap from one
    // character to another.
    if (!slot->model) {
        if (slot->texture)
            s.releaseTexture(slot->texture);
        slot->texture = nullptr;
    } else if (!slot->texture) {
        slot->texture = s.createTexture(slot);
    }
}

void Portrait_SetCharacterInSlot(int32_t characterId, int32_t slot)
{
    if (slot >= 0 && slot < kPortraitSlots)
        Portrait_SetCharacter(&gPortraits.slots[slot], characterId);
}

void Portraits_Clear()
{
    for (PortraitSlot& slot : gPortraits.slots)
        Portrait_SetCharacter(&slot, -1);
}

void Portraits_Update(float time)
{
    const KuboGameThing* thing = KuboGameThing_Instance();
    if (!gPortraits.on || !thing || (thing->mode != kModeEnteringPlay && thing->mode != kModePlay))
        return;
    // Only the first two slots follow players; the loop below still advances every slot that has a
    // model.
    for (int32_t player = 0; player < 2; ++player)
        Portrait_SetCharacter(&gPortraits.slots[player], PlayerPortraitId(player));
    for (PortraitSlot& slot : gPortraits.slots)
        if (slot.model)
            gPortraitServices.advanceModel(slot.model, time);
}

// The game thing's support step: the portraits, at the game frame time.
void Support_FrameStep() { Portraits_Update(Game_FrameTime); }
