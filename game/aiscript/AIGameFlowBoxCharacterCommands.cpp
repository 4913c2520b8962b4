// Flow-box commands on the level's characters and navigation: activating and
// deactivating a character by name, the time limit of temporary character
// changes, and blocking an edge group's edges.

#include "game/aiscript/AIGameFlowBoxActions.h"
#include "game/actions/TakeOver.h"

#include "game/aiscript/AIGameHandlers.h"
#include "game/aiscript/AIGameTables.h"
#include "game/aiscript/AIGameTakeOvers.h"
#include "game/aiscript/AICharacterPass.h"
#include "game/aiscript/AIGameHooks.h"
#include "game/aiscript/AISpawners.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterTempChange.h"
#include "game/characters/Players.h"
#include "game/gizmos/GizmoBuildIt.h"
#include "game/gizmos/GizmoWorld.h"
#include "game/levels/GameWorld.h"
#include "gameapi/ai/AIData.h"
#include "gameapi/ai/AILevelData.h"
#include "gameapi/ai/AINavGroups.h"
#include "ry2api/rycore/rystring.h"

#include <cstring>

namespace {


// A player that took over a character the named spawner made lets go of it
// before the spawner's character is switched off.
void ReleasePlayersOf(const char* spawner)
{
    for (int32_t i = 0; i < 2; ++i) {
        CharacterInstance* p = PlayerSlots[i];
        if (!p || !p->typeBlock.controller || !(p->sideFlags & kCharAIControlled) || p->ai.spawnerSlot >= 255)
            continue;
        const char* name = AIGame_SpawnerName(gLevelAISystem, p->ai.spawnerSlot);
        if (name && RyStrICmp(name, spawner) == 0)
            TakeOver_Release(p, nullptr);
    }
}

uint16_t DegreesToAngle(float degrees)
{
    return static_cast<uint16_t>(AIGame_ToInt(degrees * (65536.0f / 360.0f)) & 0xFFFF);
}

} // namespace

void FlowAct_ActivateChar(RY_FLOWACT_ARGS)
{
    char name[64];
    if (!AIGame_FlowCopyName(AIGame_FlowKeyValue(words, count, "name"), name))
        return;
    if (AIGame_FlowHasWord(words, count, "FALSE")) {
        ReleasePlayersOf(name);
        Character_DeactivateByName(gLevelAISystem, name);
        return;
    }
    (void)box;
    float position[3] = {};
    bool placed = false;
    int32_t hasAngle = 0;
    uint16_t angle = 0;
    if (const char* roty = AIGame_FlowKeyValue(words, count, "roty")) {
        hasAngle = 1;
        angle = DegreesToAngle(RyStrToFloat(roty));
    }
    GizmoBuildIt* pile = nullptr;
    char other[64];
    if (GizmoBuildIt_TypeId >= 0 && AIGame_FlowCopyName(AIGame_FlowKeyValue(words, count, "buildit"), other))
        pile = dynamic_cast<GizmoBuildIt*>(AIGame_FlowNamedGizmo(flow, GizmoBuildIt_TypeId, other));
    if (pile) {
        placed = pile->GetPosition(position);
        if (!hasAngle) {
            hasAngle = 1;
            angle = pile->angleY;
        }
    } else if (AIGame_FlowCopyName(AIGame_FlowKeyValue(words, count, "special"), other)) {
        WorldInfo* level = GizmoWorld_CurrentLevel();
        KuboSpecial* special = level ? GizmoWorld_FindLevelSpecial(level, other) : nullptr;
        if (const float* m = GizmoWorld_SpecialMatrix(special)) {
            std::memcpy(position, m + 12, sizeof position);
            placed = true;
        }
    }
    if (!Character_ActivateByName(gLevelAISystem, name, placed ? position : nullptr, hasAngle, angle) && pile)
        BuildIt_ReleasePieces(pile);
}

// Bit 31 blocks for a while ("temp"), bit 30 for good; "FALSE" unblocks.
void FlowAct_BlockEdgeGroup(RY_FLOWACT_ARGS)
{
    (void)flow, (void)box;
    char name[64];
    if (!AIGame_FlowCopyName(AIGame_FlowKeyValue(words, count, "name"), name))
        return;
    EdgeGroup* group = AIManager_FindEdgeGroup(AISystem_Manager(gLevelAISystem), name);
    if (!group)
        return;
    const uint32_t bit = AIGame_FindKeyValue(words, count, "temp") ? kEdgeFlagBlock : kEdgeFlagPermBlock;
    if (AIGame_FlowHasWord(words, count, "FALSE"))
        EdgeGroup_ClearEdgeFlags(group, bit);
    else
        EdgeGroup_SetEdgeFlags(group, bit);
}

// Temporary character changes stop counting down, or count again with "FALSE".
void FlowAct_CharModNoTimeLimit(RY_FLOWACT_ARGS)
{
    (void)flow, (void)box;
    TempChange_SetNoTimeLimit(AIGame_FindKeyValue(words, count, "FALSE") ? 0 : 1);
}
