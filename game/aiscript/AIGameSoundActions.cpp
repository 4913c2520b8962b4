// Script sound actions: a named sample played at a place with repeats.

#include "game/aiscript/AIGameSoundActions.h"

#include "game/aiscript/AIGameHandlers.h"
#include "game/aiscript/AIGameScriptValues.h"
#include "game/aiscript/AIGameTables.h"
#include "game/characters/CharacterInstance.h"
#include "gameapi/ai/AIBuiltInTables.h"
#include "gameapi/ai/AIData.h"
#include "ry2api/rycore/rystring.h"

#include <cstring>

AIGameSoundServices gAIGameSound;

namespace {

constexpr float kUnset = 1000000000.0f;

} // namespace

int32_t AIAct_PlaySfx(RY_AIACT_ARGS)
{
    if (!first)
        return 1;
    float at[3] = {kUnset, kUnset, kUnset};
    if (CharacterInstance* c = AIGame_CreatureCharacter(creature))
        std::memcpy(at, c->centre, sizeof at);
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
        } else if ((v = AIGame_AfterKey(w, "x="))) {
            at[0] = AIScript_WordValue(instance, v);
        } else if ((v = AIGame_AfterKey(w, "y="))) {
            at[1] = AIScript_WordValue(instance, v);
        } else if ((v = AIGame_AfterKey(w, "z="))) {
            at[2] = AIScript_WordValue(instance, v);
        } else if ((v = AIGame_AfterKey(w, "character="))) {
            if (CharacterInstance* c = GameHook_Call(system, v))
                std::memcpy(at, c->centre, sizeof at);
        } else if ((v = AIGame_AfterKey(w, "locator="))) {
            if (auto* l = reinterpret_cast<AIConvexLocator*>(AIPrepare_FindLocator(system, v)))
                l->GetPosition(at);
        }
    }
    if (!name || at[0] == kUnset || at[1] == kUnset || at[2] == kUnset)
        return 1;
    if (gAIGameSound.playNamedRepeat)
        gAIGameSound.playNamedRepeat(name, -1, startDelay, playCount > 0 ? playCount - 1 : 0, repeatDelay, at);
    return 1;
}
