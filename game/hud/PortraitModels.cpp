#include "game/hud/Portraits.h"

#include "game/chartypes/CharTable.h"
#include "gameapi/charsys/CharAnimStates.h"
#include "ry2api/rycore/rymaths.h"

#include <cstring>
#include <new>

// The character's animation state for the portrait, playing its idle loop
// at the identity; null when the character has no loaded definition.
void* PortraitModel_Create(int32_t characterId)
{
    CharDefinition* definition =
        gCharTable ? CharTable_FindCharDef(gCharTable, gCharTable->boundContext, characterId) : nullptr;
    if (!definition)
        return nullptr;
    auto* state = new (std::nothrow) CharInst;
    if (!state)
        return nullptr;
    CharAnimState_Init(state, definition, gCharTable->boundContext, 0);
    std::memcpy(state->world, RyMtxIdentity, sizeof state->world);
    CharInst_PlayActionByName(state, "idle", CHARINST_PLAY_LOOP, nullptr);
    return state;
}
void PortraitModel_Release(void* model)
{
    auto* state = static_cast<CharInst*>(model);
    CharAnimState_Release(state);
    delete state;
}
// Advanced at speed 1 and evaluated for the portrait's own draw.
void PortraitModel_Advance(void* model, float time)
{
    auto* state = static_cast<CharInst*>(model);
    CharInst_Advance(state, time, 1.0f);
    state->evalStamp = 0x7FFFFFFF;
    CharAnimState_Evaluate(state);
}
// Drawn at its own matrix, as the portrait camera sees it.
void PortraitModel_Draw(void* model) { CharAnimState_Update(static_cast<CharInst*>(model), nullptr, nullptr, nullptr); }
