#pragma once

// The level's LED displays as flow graphs drive them: named display objects
// shown or hidden, and the play state of their animations.

#include <cstdint>

class KuboSpecial;

// A named display object of the GUI registry.
class LedObject {
public:
    virtual ~LedObject() = default;
    virtual void Show(int32_t on) = 0;
};

// The play state of one display animation.
constexpr int32_t kLedAnimTracks = 16;
struct LedAnimInstance {
    uint8_t reverse = 0;
    uint8_t playing = 0;
    float time = 0.0f;
    float startTime = 0.0f;
    int32_t trackCount = 0;
    float trackTimes[kLedAnimTracks] = {};
};
struct LedAnim;
struct LedAnimSet;

// Plays the instance (from its start, every track at 0) or stops it, in the
// direction given; nothing for null.
void LedAnimInstance_Play(LedAnimInstance* instance, bool reverse, bool play);

// The GUI registry's named object (null: none).
LedObject* Gui_FindNamedObject(const char* name);
// The animation set of the loaded level's interactive display (null: none).
LedAnimSet* Gui_LevelDisplayAnims();
// Non-zero when the display plays the named animation itself.
int32_t Display_PlayByName(LedAnimSet* set, const char* name, int32_t play, int32_t flags);
LedAnim* Display_FindAnim(LedAnimSet* set, const char* name);
LedAnimInstance* Display_FindAnimInstance(LedAnimSet* set, LedAnim* anim, int32_t flags);
LedAnimInstance* Display_FindModelAnimInstance(LedAnimSet* set, KuboSpecial* model, const char* name);
LedAnimInstance* Display_FindAnimInstanceByName(LedAnimSet* set, const char* name);
