/*
 * Looks up GUI draw objects, level animations and the instances playing them by name, and shows,
 * plays or stops what is found. The animation searches build on one another, from name to
 * animation to instance, and a null at one step comes out as null at the end, so callers can chain
 * them unchecked. The animations are fetched through the current world at each call.
 */
#include "game/displays/LedDisplays.h"

#include "game/levels/GameWorld.h"
#include "game/specials/KuboSpecial.h"
#include "gameapi/charsys/Animation.h"
#include "gameapi/gui/GUIDrawObject.h"

void LedAnimInstance_Play(LedAnimInstance* instance, bool reverse, bool play)
{
    if (!instance)
        return;
    instance->forward = reverse ? 0 : 1;
    // A stop leaves the frame alone. A reversed play starts at the animation's end, or at frame 0
    // when the instance has no animation.
    if (play)
        instance->currentFrame = reverse && instance->animation ? instance->animation->EndFrame : 0.0f;
    AnimationInstance_SetPlaying(instance, play ? 1 : 0);
}

void LedObject::Show(int32_t on) { FrameworkGUIObject_SetShown(object, on != 0); }

LedObject* Gui_FindNamedObject(const char* name)
{
    static LedObject found;
    found.object = name ? GUI_FindDrawObject(name) : nullptr;
    return found.object ? &found : nullptr;
}

LedAnimSet* Gui_LevelDisplayAnims()
{
    return gCurrentWorld ? AnimationManager_Of(gCurrentWorld->container) : nullptr;
}

// The level's animations are keyframe animations: none is played by the
// display under its own name, so every name goes to the animation search.
int32_t Display_PlayByName(LedAnimSet* set, const char* name, int32_t play, int32_t flags)
{
    (void)set, (void)name, (void)play, (void)flags;
    return 0;
}

LedAnim* Display_FindAnim(LedAnimSet* set, const char* name)
{
    return set && name ? set->FindAnimation(name) : nullptr;
}

LedAnimInstance* Display_FindAnimInstance(LedAnimSet* set, LedAnim* anim, int32_t flags)
{
    (void)flags;
    return set && anim ? set->FindInstance(anim, nullptr) : nullptr;
}

LedAnimInstance* Display_FindModelAnimInstance(LedAnimSet* set, KuboSpecial* model, const char* name)
{
    LedAnim* anim = Display_FindAnim(set, name);
    if (!anim || !model)
        return nullptr;
    // Passing the last instance back continues the search after it, so several models can share
    // one animation.
    for (AnimationInstance* i = set->FindInstance(anim, nullptr); i; i = set->FindInstance(anim, i))
        if (i->binding.object == model->object)
            return i;
    return nullptr;
}

LedAnimInstance* Display_FindAnimInstanceByName(LedAnimSet* set, const char* name)
{
    return Display_FindAnimInstance(set, Display_FindAnim(set, name), 0);
}
