#include "game/displays/LedDisplays.h"

#include "platform/foundation/system/Pending.h"

void LedAnimInstance_Play(LedAnimInstance* instance, bool reverse, bool play)
{
    if (!instance)
        return;
    instance->reverse = reverse ? 1 : 0;
    instance->playing = play ? 1 : 0;
    if (!play)
        return;
    instance->time = instance->startTime;
    const int32_t tracks = instance->trackCount < 0              ? 0
                           : instance->trackCount > kLedAnimTracks ? kLedAnimTracks
                                                                   : instance->trackCount;
    for (int32_t i = 0; i < tracks; ++i)
        instance->trackTimes[i] = 0.0f;
}

// The GUI registry and the display animation sets are not here yet.
LedObject* Gui_FindNamedObject(const char* name)
{
    (void)name;
    PENDING("Gui_FindNamedObject");
    return nullptr;
}

LedAnimSet* Gui_LevelDisplayAnims()
{
    PENDING("Gui_LevelDisplayAnims");
    return nullptr;
}

int32_t Display_PlayByName(LedAnimSet* set, const char* name, int32_t play, int32_t flags)
{
    (void)set, (void)name, (void)play, (void)flags;
    PENDING("Display_PlayByName");
    return 0;
}

LedAnim* Display_FindAnim(LedAnimSet* set, const char* name)
{
    (void)set, (void)name;
    PENDING("Display_FindAnim");
    return nullptr;
}

LedAnimInstance* Display_FindAnimInstance(LedAnimSet* set, LedAnim* anim, int32_t flags)
{
    (void)set, (void)anim, (void)flags;
    PENDING("Display_FindAnimInstance");
    return nullptr;
}

LedAnimInstance* Display_FindModelAnimInstance(LedAnimSet* set, KuboSpecial* model, const char* name)
{
    (void)set, (void)model, (void)name;
    PENDING("Display_FindModelAnimInstance");
    return nullptr;
}

LedAnimInstance* Display_FindAnimInstanceByName(LedAnimSet* set, const char* name)
{
    (void)set, (void)name;
    PENDING("Display_FindAnimInstanceByName");
    return nullptr;
}
