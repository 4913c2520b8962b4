// Script sound actions: a named sample played at a place with repeats.

#include "game/aiscript/AIGameSoundActions.h"

#include "game/aiscript/AIGameHandlers.h"
#include "game/aiscript/AIGameScriptValues.h"
#include "game/aiscript/AIGameTables.h"
#include "game/characters/CharacterInstance.h"
#include "game/sound/GameSfx.h"
#include "game/sound/GameSfxVoice.h"
#include "gameapi/ai/AIBuiltInTables.h"
#include "gameapi/ai/AIData.h"
#include "gameapi/ai/AIScript.h"
#include "game/basics/GameMaths.h"
#include "ry2api/rycore/rystring.h"

#include <cstring>


namespace {

constexpr float kUnset = 1000000000.0f;
constexpr uint8_t kNoSound = 0xFF;

// The caller's character's centre, or unset.
void StartPlace(AICreature* creature, float* at)
{
    at[0] = at[1] = at[2] = kUnset;
    if (CharacterInstance* c = AIGame_CreatureCharacter(creature))
        std::memcpy(at, c->centre, 3 * sizeof(float));
}

// One of the place words ("x=", "y=", "z=", "character=", "locator="); false
// when the word is none of them. Keys that contain "y=" must be tried first.
bool ReadPlace(AISystem* system, AIScriptInstance* instance, const char* w, float* at)
{
    const char* v = nullptr;
    if ((v = AIGame_AfterKey(w, "x="))) {
        at[0] = AIScript_WordValue(instance, v);
    } else if ((v = AIGame_AfterKey(w, "y="))) {
        at[1] = AIScript_WordValue(instance, v);
    } else if ((v = AIGame_AfterKey(w, "z="))) {
        at[2] = AIScript_WordValue(instance, v);
    } else if ((v = AIGame_AfterKey(w, "character="))) {
        if (CharacterInstance* c = GameHook_Call(system, v))
            std::memcpy(at, c->centre, 3 * sizeof(float));
    } else if ((v = AIGame_AfterKey(w, "locator="))) {
        if (auto* l = reinterpret_cast<AIConvexLocator*>(AIPrepare_FindLocator(system, v)))
            l->GetPosition(at);
    } else {
        return false;
    }
    return true;
}

bool PlaceSet(const float* at) { return at[0] != kUnset && at[1] != kUnset && at[2] != kUnset; }

} // namespace

int32_t AIAct_PlaySfx(RY_AIACT_ARGS)
{
    if (!first)
        return 1;
    float at[3];
    StartPlace(creature, at);
    const char* name = nullptr;
    int32_t playCount = 1;
    float repeatDelay = 0.0f, startDelay = 0.0f;
    for (int32_t i = 0; i < count; ++i) {
        const char* w = words[i];
        const char* v = nullptr;
        if (!w)
            continue;
        // In this order: the delay keys hold "y=".
        if ((v = AIGame_AfterKey(w, "name="))) {
            name = v;
        } else if ((v = AIGame_AfterKey(w, "playcount="))) {
            playCount = static_cast<int8_t>(AIGame_ToInt(AIScript_WordValue(instance, v)));
        } else if ((v = AIGame_AfterKey(w, "repdelay="))) {
            repeatDelay = AIScript_WordValue(instance, v);
        } else if ((v = AIGame_AfterKey(w, "startdelay="))) {
            startDelay = AIScript_WordValue(instance, v);
        } else {
            ReadPlace(system, instance, w, at);
        }
    }
    if (!name || !PlaceSet(at))
        return 1;
    // The voice takes the repeat count, the repeat delay and the start delay.
    GameSfx_PlayAndSetVoice(name, -1, float(playCount > 0 ? playCount - 1 : 0), repeatDelay, startDelay, at);
    return 1;
}

uint32_t gAIGameLoopingSfxParams = 0;

// Scratch: byte 0 the sound, values 0-2 the place, value 3 the time left.
int32_t AIAct_PlayLoopingSfx(RY_AIACT_ARGS)
{
    if (!instance)
        return 1;
    float* at = instance->scratchValues;
    float& left = instance->scratchValues[3];
    uint8_t& sound = instance->scratchBytes[0];
    if (first) {
        sound = kNoSound;
        gAIGameLoopingSfxParams = 0;
        StartPlace(creature, at);
        left = 0.0f;
        const char* name = nullptr;
        for (int32_t i = 0; i < count; ++i) {
            const char* w = words[i];
            const char* v = nullptr;
            if (!w)
                continue;
            if ((v = AIGame_AfterKey(w, "name=")))
                name = v;
            else if ((v = AIGame_AfterKey(w, "time=")))
                left = AIScript_WordValue(instance, v);
            else
                ReadPlace(system, instance, w, at);
        }
        const int32_t index = name ? GameSfx_FindSample(name) : -1;
        // The scratch holds eight bits: an index beyond them is no sound.
        sound = index >= 0 && index < kNoSound ? uint8_t(index) : kNoSound;
    }
    if (sound != kNoSound && PlaceSet(at))
        GameSfx_PlaySound(sound, at, &gAIGameLoopingSfxParams, 0);
    if (left > 0.0f) {
        left -= Game_FrameTime;
        return 0;
    }
    return 1;
}

namespace {

// The sample index of the last "name=" word, 0xFFFF without one or when unknown.
uint16_t NamedSample(char** words, int32_t count)
{
    const char* name = nullptr;
    for (int32_t i = 0; i < count; ++i)
        if (const char* v = words[i] ? AIGame_AfterKey(words[i], "name=") : nullptr)
            name = v;
    const int32_t index = name ? GameSfx_FindSample(name) : -1;
    return index >= 0 && index < 0xFFFF ? uint16_t(index) : uint16_t(0xFFFF);
}

} // namespace

int32_t AIAct_SetLoopingSfx(RY_AIACT_ARGS)
{
    (void)system;
    (void)instance;
    if (!first)
        return 1;
    if (CharacterInstance* c = AIGame_CreatureCharacter(creature))
        c->loopSound = int16_t(NamedSample(words, count));
    return 1;
}

int32_t AIAct_SetPunchSfxOverride(RY_AIACT_ARGS)
{
    (void)instance;
    if (!first)
        return 1;
    CharacterInstance* target = AIGame_CreatureCharacter(creature);
    // The last "character=" word wins; a name not found leaves no target.
    for (int32_t i = 0; i < count; ++i)
        if (const char* v = words[i] ? AIGame_AfterKey(words[i], "character=") : nullptr)
            target = GameHook_Call(system, v);
    if (target)
        target->punchSoundOverride = NamedSample(words, count);
    return 1;
}
