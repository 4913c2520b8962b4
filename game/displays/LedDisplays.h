#pragma once

// The level's LED displays as flow graphs drive them: named display objects
// shown or hidden, and the display's animations, which are the level's
// keyframe animations and the instances playing them.

#include <cstdint>

class KuboSpecial;
class GUIDrawObject;
class Animation;
class AnimationManager;
struct AnimationInstance;

// A named display object of the GUI registry.
class LedObject {
public:
    virtual ~LedObject() = default;
    // Shows or hides the object as the framework shows its GUI objects.
    virtual void Show(int32_t on);
    GUIDrawObject* object = nullptr;
};

using LedAnimSet = AnimationManager;
using LedAnim = Animation;
using LedAnimInstance = AnimationInstance;

// Plays the instance from its start (frame 0, or the end frame in reverse)
// or stops it where it is, in the direction given; nothing for null.
void LedAnimInstance_Play(LedAnimInstance* instance, bool reverse, bool play);

// The GUI registry's named object (null: none); the record is shared and
// valid until the next call.
LedObject* Gui_FindNamedObject(const char* name);
// The animations of the loaded level (null: no level or no animation manager).
LedAnimSet* Gui_LevelDisplayAnims();
// Non-zero when the display plays the named animation itself.
int32_t Display_PlayByName(LedAnimSet* set, const char* name, int32_t play, int32_t flags);
// The animation of the name (case-insensitive), or null.
LedAnim* Display_FindAnim(LedAnimSet* set, const char* name);
// The first instance playing the animation, or null.
LedAnimInstance* Display_FindAnimInstance(LedAnimSet* set, LedAnim* anim, int32_t flags);
// The instance of the named animation bound to the model's scene object, or null.
LedAnimInstance* Display_FindModelAnimInstance(LedAnimSet* set, KuboSpecial* model, const char* name);
// The first instance of the named animation, or null.
LedAnimInstance* Display_FindAnimInstanceByName(LedAnimSet* set, const char* name);
