// Flow-box commands that start the level's cut-scenes and magic targets, send
// the players through a door and let go of a character's take-over.

#include "game/aiscript/AIGameFlowBoxActions.h"
#include "game/actions/TakeOver.h"

#include "game/aiscript/AIGameHandlers.h"
#include "game/aiscript/AIGameTables.h"
#include "game/aiscript/AIGameTakeOvers.h"
#include "game/aiscript/AICharacterPass.h"
#include "game/characters/CharacterInstance.h"
#include "game/cutscenes/CutscenePlay.h"
#include "game/cutscenes/CutsceneTable.h"
#include "game/cutscenes/LevelCutscene.h"
#include "game/gizmos/GameAnimSet.h"
#include "game/gizmos/GizmoDoor.h"
#include "game/gizmos/GizmoMagic.h"
#include "game/gizmos/GizmoWorld.h"
#include "game/levels/GameWorld.h"

#include <cstring>

// A cut-scene played once by its definition is never queued from a flow box;
// the queue refuses the current one, one already queued, and a ninth.
void FlowAct_PlayCutscene(RY_FLOWACT_ARGS)
{
    (void)flow, (void)box;
    char name[64];
    if (!gCurrentWorld || !AIGame_FlowCopyName(AIGame_FlowKeyValue(words, count, "name"), name))
        return;
    LevelCutscene* c = LevelCutscenes_FindByName(gCurrentWorld->cutscenes, name);
    if (!c || (c->def && (c->def->flags & kCutsceneDefPlayOnce)))
        return;
    Cutscene_Queue(c, gCurrentWorld->cutscenes, nullptr);
}

// The named cut-scene stops where it is and gives back what it hid; the
// current one is current no more.
void FlowAct_StopCutscene(RY_FLOWACT_ARGS)
{
    (void)flow, (void)box;
    char name[64];
    if (!gCurrentWorld || !AIGame_FlowCopyName(AIGame_FlowKeyValue(words, count, "name"), name))
        return;
    LevelCutscene* c = LevelCutscenes_FindByName(gCurrentWorld->cutscenes, name);
    if (!c)
        return;
    if (gCutscenes.current == c)
        gCutscenes.current = nullptr;
    Cutscene_Release(c);
}

// "TRUE" and "FALSE" change nothing; "Disable" lets the named character go of
// the one it has taken over.
void FlowAct_canTakeOver(RY_FLOWACT_ARGS)
{
    (void)flow, (void)box;
    char name[64];
    if (!AIGame_FlowHasWord(words, count, "Disable") || !AIGame_FlowCopyName(AIGame_FlowKeyValue(words, count, "name"), name))
        return;
    CharacterInstance* c = GameHook_Call(gLevelAISystem, name);
    if (c && c->typeBlock.controller)
        TakeOver_Release(c, nullptr);
}

// A magic target plays to its end, or back to its start; backward with "SNAP"
// it stands at its start at once.
void FlowAct_PlayForce(RY_FLOWACT_ARGS)
{
    (void)box;
    char name[64];
    if (GizmoMagic_TypeId < 0 || !AIGame_FlowCopyName(AIGame_FlowKeyValue(words, count, "Name"), name))
        return;
    auto* g = dynamic_cast<GizmoMagic*>(AIGame_FlowNamedGizmo(flow, GizmoMagic_TypeId, name));
    if (!g)
        return;
    const bool backward = AIGame_FlowHasWord(words, count, "BACKWARD");
    if (backward && AIGame_FlowHasWord(words, count, "SNAP")) {
        if (g->animSet)
            GameAnimSet_JumpToStart(g->animSet);
    } else if (backward) {
        g->PlayToStart();
    } else {
        g->PlayToEnd();
    }
}

// The players, not one character, go through the door of the name ("Name=").
void FlowAct_GoThroughDoor(RY_FLOWACT_ARGS)
{
    (void)flow, (void)box;
    char name[64];
    WorldInfo* level = GizmoWorld_CurrentLevel();
    if (!level || !AIGame_FlowCopyName(AIGame_FindKeyValue(words, count, "Name="), name))
        return;
    if (GizmoDoor* door = GizmoDoor_FindByName(0, level, name))
        GizmoDoor_Enter(door, level, nullptr, 1, 0, 0);
}
