// Script rows on a character's animation and script, the level's overlay
// music and its floating counters.

#include "game/aiscript/AIGameFlowBoxActions.h"
#include "game/aiscript/AIGameHandlers.h"
#include "game/aiscript/AIGameTables.h"
#include "game/characters/AICharacterPass.h"
#include "game/characters/CharacterInstance.h"
#include "game/chartypes/CharDefAnims.h"
#include "game/hud/WorldText.h"
#include "gameapi/ai/AIData.h"
#include "gameapi/ai/AIScript.h"
#include "gameapi/ai/AIScriptRunner.h"
#include "gameapi/ai/AISystem.h"
#include "ry2api/rycore/rystring.h"

#include <cstdint>

int32_t AIAct_AnimTimeRandom(RY_AIACT_ARGS)
{
    (void)system, (void)instance, (void)words, (void)count, (void)first;
    if (CharacterInstance* c = AIGame_CreatureCharacter(creature))
        CharAnim_RandomiseFrame(c->record, &c->animation);
    return 1;
}

int32_t AIAct_PlayOverlay(RY_AIACT_ARGS)
{
    (void)system, (void)instance, (void)creature, (void)first;
    if (words && count > 0)
        FlowAct_PlayOverlay(nullptr, nullptr, words, count);
    return 1;
}

int32_t AIAct_AddGameMsgCount(RY_AIACT_ARGS)
{
    (void)system;
    if (!first)
        return 1;
    int32_t total = 0, value = 0;
    uint8_t rgb[3] = {255, 255, 255};
    bool mine = false;
    const char* colours[3] = {"Red=", "Green=", "Blue="};
    for (int32_t i = 0; words && i < count; ++i) {
        const char* w = words[i];
        if (!w)
            continue;
        if (RyStrICmp(w, "mypos") == 0) {
            mine = true;
            continue;
        }
        if (const char* v = AIGame_FindKeyValue(&words[i], 1, "total="))
            total = AIGame_ToInt(AIScript_WordValue(instance, v));
        else if ((v = AIGame_FindKeyValue(&words[i], 1, "count=")))
            value = AIGame_ToInt(AIScript_WordValue(instance, v));
        else
            for (int32_t k = 0; k < 3; ++k)
                if ((v = AIGame_FindKeyValue(&words[i], 1, colours[k]))) {
                    const int32_t n = AIGame_ToInt(AIScript_WordValue(instance, v));
                    rgb[k] = uint8_t(n < 0 ? 0 : n > 255 ? 255 : n);
                    break;
                }
    }
    if (value == 0 || value > total)
        return 1;
    CharacterInstance* c = mine ? AIGame_CreatureCharacter(creature) : nullptr;
    WorldText_AddCounter(c ? c->centre : nullptr, value, total, rgb[0], rgb[1], rgb[2], 0.75f);
    return 1;
}

int32_t AIAct_ChangeScript(RY_AIACT_ARGS)
{
    (void)instance, (void)creature;
    if (!first)
        return 1;
    const char* who = AIGame_FindKeyValue(words, count, "character=");
    const char* script = AIGame_FindKeyValue(words, count, "script=");
    CharacterInstance* c = who ? GameHook_Call(system, who) : nullptr;
    AIScriptInstance* own = c ? c->ai.creature.scriptInstance : nullptr;
    if (!own || !script)
        return 1;
    c->ai.scriptState = 0;
    AISystem* ai = system ? system : gLevelAISystem;
    AILevelData* data = ai ? ai->levelData : nullptr;
    AIScript_Assign(data, nullptr, own, nullptr, script, nullptr, 0, nullptr, nullptr);
    return 1;
}
