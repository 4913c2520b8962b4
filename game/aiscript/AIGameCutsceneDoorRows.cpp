// Script rows that queue and stop the level's cut scenes and switch, mark and
// use its doors.

#include "game/aiscript/AIGameFlowBoxActions.h"
#include "game/aiscript/AIGameActionWords.h"
#include "game/aiscript/AIGameHandlers.h"
#include "game/aiscript/AIGameTables.h"
#include "game/cutscenes/CutscenePlay.h"
#include "game/cutscenes/CutsceneTable.h"
#include "game/cutscenes/LevelCutscene.h"
#include "game/gizmos/GizmoCutscene.h"
#include "game/gizmos/GizmoDoor.h"
#include "game/gizmos/GizmoSys.h"
#include "game/gizmos/GizmoWorld.h"
#include "game/levels/GameWorld.h"
#include "ry2api/rycore/rystring.h"

#include <cstring>

namespace {

// The last word holding "name", read from its sixth character ("name=x").
const char* LastName(char** words, int32_t count)
{
    const char* found = nullptr;
    // Later matches overwrite earlier ones. The length test demands at least one character after
    // the key: "name=Intro" yields "Intro", while a bare "name=" is passed over and leaves any
    // earlier match standing.
    for (int32_t i = 0; words && i < count; ++i)
        if (words[i] && RyStrIStr(words[i], "name") && std::strlen(words[i]) > 5)
            found = words[i] + 5;
    return found;
}

LevelCutscene* Named(const char* name)
{
    return gCurrentWorld && name ? LevelCutscenes_FindByName(gCurrentWorld->cutscenes, name) : nullptr;
}

// Stops a level cut scene where it is; the current one is current no more.
void Stop(LevelCutscene* c)
{
    // The current pointer is cleared before the release so that it does not go on naming a
    // released cut scene. Another cut scene that is current stays so.
    if (gCutscenes.current == c)
        gCutscenes.current = nullptr;
    Cutscene_Release(c);
}

GizmoDoor* Door(char** words, int32_t count, const char* key)
{
    const char* name = AIGame_FindKeyValue(words, count, key);
    return gCurrentWorld && name ? GizmoDoor_FindByName(0, gCurrentWorld, name) : nullptr;
}

} // namespace

int32_t AIAct_PlayCutScene(RY_AIACT_ARGS)
{
    (void)system, (void)instance, (void)creature;
    // Queues only when the first flag is set, so repeated calls of the row do not queue the scene
    // again. Named returns null without a world, which makes the use of gCurrentWorld below it
    // valid.
    if (first)
        if (LevelCutscene* c = Named(LastName(words, count)))
            Cutscene_Queue(c, gCurrentWorld->cutscenes, nullptr);
    return 1;
}

int32_t AIAct_StopCutScene(RY_AIACT_ARGS)
{
    (void)system, (void)instance, (void)creature, (void)first;
    // Shares the flow box's stop action, which gets the words unchanged and null for its first two
    // arguments.
    FlowAct_StopCutscene(nullptr, nullptr, words, count);
    return 1;
}

int32_t AIAct_StopAllCutScenes(RY_AIACT_ARGS)
{
    (void)system, (void)instance, (void)creature, (void)words, (void)count, (void)first;
    LevelCutsceneSet* set = gCurrentWorld ? gCurrentWorld->cutscenes : nullptr;
    if (!set)
        return 1;
    GizmoSys* gizmos = GizmoWorld_GizmoSys(gCurrentWorld);
    // The type index is negative when there is no cut-scene gizmo type to look up. Owners then
    // stays null, the ownership test below is skipped, and every cut scene in the set is stopped.
    GizmoManager* owners = gizmos && gGizmoCutsceneType >= 0 ? GizmoSys_GetManager(gizmos, gGizmoCutsceneType) : nullptr;
    for (int32_t i = 0; i < set->count; ++i) {
        // Slots in the set may be null and are passed over.
        LevelCutscene* c = set->objects[i];
        // A cut-scene gizmo plays its own clips and stops them itself.
        if (c && !(owners && GizmoCutscene_OwnsCutscene(owners, c)))
            Stop(c);
    }
    return 1;
}

int32_t AIAct_ActivateDoor(RY_AIACT_ARGS)
{
    (void)system, (void)instance, (void)creature, (void)first;
    // Activating is the default: "name=Gate" alone switches the door on, and adding a word that
    // holds "FALSE" switches it off. An unknown door changes nothing, and the row still returns 1.
    if (GizmoDoor* door = Door(words, count, "name="))
        Gizmo_SetActive(gCurrentWorld, Gizmo_Handle(door), aigame::AnyHolds(words, count, "FALSE") ? 0 : 1);
    return 1;
}

int32_t AIAct_GoThroughDoor(RY_AIACT_ARGS)
{
    (void)system, (void)instance, (void)creature, (void)first;
    FlowAct_GoThroughDoor(nullptr, nullptr, words, count);
    return 1;
}

int32_t AIAct_DrawDoorMarker(RY_AIACT_ARGS)
{
    (void)system, (void)instance, (void)creature, (void)first;
    if (GizmoDoor* door = Door(words, count, "name=")) {
        // Only the marker bit changes, and the other door flags keep their values. The complement
        // is computed as an int, hence the cast back to the flags' 16 bits.
        if (aigame::AnyHolds(words, count, "FALSE"))
            door->doorFlags &= uint16_t(~kDoorShowsMarker);
        else
            door->doorFlags |= kDoorShowsMarker;
    }
    return 1;
}
