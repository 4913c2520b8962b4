// Flow-box commands on the level's LED displays: a named display object
// shown or hidden, and a display animation played forward or in reverse, or
// stopped.

#include "game/aiscript/AIGameFlowBoxActions.h"

#include "game/aiscript/AIGameHandlers.h"
#include "game/aiscript/AIGameTables.h"
#include "game/displays/LedDisplays.h"
#include "game/gizmos/GizmoWorld.h"

namespace {

void PlayInstance(LedAnimInstance* instance, char** words, int32_t count)
{
    LedAnimInstance_Play(instance, AIGame_FindKeyValue(words, count, "REVERSE") != nullptr,
                         AIGame_FindKeyValue(words, count, "FALSE") == nullptr);
}

// The level display's animations for the "name=" word, or null when there is
// no name or display, or the name already played as a display animation.
LedAnimSet* UnplayedAnimations(char** words, int32_t count, char (&name)[64])
{
    if (!AIGame_FlowCopyName(AIGame_FindKeyValue(words, count, "name="), name))
        return nullptr;
    LedAnimSet* set = Gui_LevelDisplayAnims();
    return set && !Display_PlayByName(set, name, 1, 0) ? set : nullptr;
}

} // namespace

void FlowAct_SetLEDObjectVisible(RY_FLOWACT_ARGS)
{
    (void)flow, (void)box;
    char name[64];
    if (!AIGame_FlowCopyName(AIGame_FindKeyValue(words, count, "name="), name))
        return;
    if (LedObject* object = Gui_FindNamedObject(name))
        object->Show(AIGame_FindKeyValue(words, count, "FALSE") ? 0 : 1);
}

void FlowAct_PlayLEDAnimation(RY_FLOWACT_ARGS)
{
    (void)flow, (void)box;
    char name[64];
    LedAnimSet* set = UnplayedAnimations(words, count, name);
    if (!set)
        return;
    if (LedAnim* anim = Display_FindAnim(set, name))
        PlayInstance(Display_FindAnimInstance(set, anim, 0), words, count);
}

void FlowAct_PlayLEDAnimationInstance(RY_FLOWACT_ARGS)
{
    char name[64];
    LedAnimSet* set = UnplayedAnimations(words, count, name);
    if (!set)
        return;
    char specialName[64];
    KuboSpecial* model = nullptr;
    if (AIGame_FlowCopyName(AIGame_FindKeyValue(words, count, "special="), specialName)) {
        WorldInfo* level = GizmoWorld_CurrentLevel();
        model = level ? GizmoWorld_FindLevelSpecial(level, specialName) : nullptr;
    }
    (void)flow, (void)box;
    PlayInstance(model ? Display_FindModelAnimInstance(set, model, name) : Display_FindAnimInstanceByName(set, name),
                 words, count);
}
