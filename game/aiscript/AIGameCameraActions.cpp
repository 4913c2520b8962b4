// Script actions on the game camera: shake, judder and reset. They act on
// their first call and are then done.

#include "game/aiscript/AIGameHandlers.h"
#include "game/aiscript/AIGameTables.h"
#include "game/camera/GameCamera.h"
#include "game/basics/GameRandom.h"
#include "ry2api/rycore/rystring.h"

#include <algorithm>
#include <cstring>

namespace {

// The value after a contained key, or the default.
float KeyValue(const AIScriptInstance* instance, char** words, int32_t count, const char* key, float fallback)
{
    // The fallback applies only when the key is absent; a key that is present has its value
    // evaluated.
    const char* v = AIGame_FindKeyValue(words, count, key);
    return v ? AIScript_WordValue(instance, v) : fallback;
}

} // namespace

int32_t AIAct_CameraShake(RY_AIACT_ARGS)
{
    (void)system;
    (void)creature;
    if (!first)
        return 1;
    // The three limits cap from above only: "mul=3" gives 1.5, while smaller and negative values
    // pass through unchanged. Without any words the call is made with 1, 0 and 1.
    const float mul = std::min(KeyValue(instance, words, count, "mul=", 1.0f), 1.5f);
    const float time = std::min(KeyValue(instance, words, count, "time=", 0.0f), 2.0f);
    const float speed = std::min(KeyValue(instance, words, count, "speed=", 1.0f), 1.5f);
    GameCam_SetShake(gGameCamDefault, mul, time, speed, 0);
    return 1;
}

int32_t AIAct_JudderGameCamera(RY_AIACT_ARGS)
{
    (void)system;
    (void)creature;
    if (!first)
        return 1;
    int32_t axis = 0;
    float amplitude = 0.1f;
    // The words are read in order, so a later axis or "time" word replaces an earlier one. The
    // "time" value becomes the amplitude. It is read from the sixth character, as in "time=0.3",
    // and the length test makes sure that position is within the word or at its terminator.
    for (int32_t i = 0; i < count; ++i) {
        const char* w = words[i];
        if (!w)
            continue;
        if (RyStrICmp(w, "axis=y") == 0)
            axis = 1;
        else if (RyStrICmp(w, "axis=z") == 0)
            axis = 2;
        else if (RyStrICmp(w, "axis=x") == 0)
            axis = 0;
        else if (RyStrIStr(w, "time") && strnlen(w, 6) >= 5)
            amplitude = AIScript_WordValue(instance, w + 5);
    }
    // A roll judders either way.
    if (axis == 2 && Game_Random() < 0x8000u)
        amplitude = -amplitude;
    // Axes are numbered x 0, y 1 and z 2; without words this is a jolt of 0.1 about x.
    GameCam_Jolt(gGameCamDefault, amplitude, axis, nullptr);
    return 1;
}

int32_t AIAct_ResetGameCamera(RY_AIACT_ARGS)
{
    (void)system;
    (void)instance;
    (void)creature;
    (void)words;
    (void)count;
    if (first)
        GameCam_Reset(gGameCamDefault);
    return 1;
}
