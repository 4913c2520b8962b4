// Script rows on a character's animation, script and collection, the level's
// overlay music, its floating counters and the default camera's roll.

#include "game/aiscript/AIGameFlowBoxActions.h"
#include "game/aiscript/AIGameHandlers.h"
#include "game/aiscript/AIGameTables.h"
#include "game/aiscript/AICharacterPass.h"
#include "game/characters/CharacterInstance.h"
#include "game/chartypes/CharDefAnims.h"
#include "game/camera/GameCamera.h"
#include "game/hud/WorldText.h"
#include "game/chartypes/CharCollection.h"
#include "game/app/GameFlow.h"
#include "game/gizmos/GizmoWorld.h"
#include "gameapi/ai/AIData.h"
#include "gameapi/ai/AIScript.h"
#include "gameapi/ai/AIScriptRunner.h"
#include "gameapi/ai/AISystem.h"
#include "ry2api/rycore/rystring.h"

#include <cstdint>

// Runs small script rows that look up a character or global object, read "key=" words and make one
// change on it. Every row returns 1 on every path, so a missing character, word or camera makes it
// do nothing rather than fail. The counter, script change and camera roll act only when first is
// set; the others ignore it and act again on each call. The last function is a flow command
// instead, with no result.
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
    // The flow command does the work and needs no flow or box here, so both are passed as null.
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
        // Words are tested one at a time, so their order is free and a repeated key takes its last
        // value.
        if (const char* v = AIGame_FindKeyValue(&words[i], 1, "total="))
            total = AIGame_ToInt(AIScript_WordValue(instance, v));
        else if ((v = AIGame_FindKeyValue(&words[i], 1, "count=")))
            value = AIGame_ToInt(AIScript_WordValue(instance, v));
        else
            for (int32_t k = 0; k < 3; ++k)
                if ((v = AIGame_FindKeyValue(&words[i], 1, colours[k]))) {
                    const int32_t n = AIGame_ToInt(AIScript_WordValue(instance, v));
                    // Clamped before the narrowing cast, which would otherwise wrap: 300 would
                    // become 44 and -4 would become 252.
                    rgb[k] = uint8_t(n < 0 ? 0 : n > 255 ? 255 : n);
                    break;
                }
    }
    // A missing "total=" leaves 0, so any positive count is dropped here too.
    if (value == 0 || value > total)
        return 1;
    // Without "mypos", or with no character behind the creature, the counter gets a null position.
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
    // The target must be named; there is no fallback to the creature running the row.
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

// The default camera's roll is its sway about the view axis; no words stop it.
int32_t AIAct_CameraRoll(RY_AIACT_ARGS)
{
    (void)system, (void)creature;
    if (!first || !gGameCamDefault)
        return 1;
    const char* speed = AIGame_FindKeyValue(words, count, "speed=");
    const char* amp = AIGame_FindKeyValue(words, count, "amp=");
    // Each word sets its own field, and an absent one zeroes it: "speed=2" alone also sets the
    // amplitude to 0.
    gGameCamDefault->swayRate = speed ? AIScript_WordValue(instance, speed) : 0.0f;
    gGameCamDefault->swayAmplitude = amp ? AIScript_WordValue(instance, amp) : 0.0f;
    return 1;
}

int32_t AIAct_SetCollected(RY_AIACT_ARGS)
{
    (void)instance, (void)first;
    CharacterInstance* c = AIGame_CreatureCharacter(creature);
    // A given name replaces the creature's own character even when the lookup finds nobody, so a
    // wrong name never changes the caller.
    if (const char* who = AIGame_FindKeyValue(words, count, "character="))
        c = GameHook_Call(system, who);
    if (!c)
        return 1;
    // The unlock goes by character type, while the tag bit below belongs to this one instance.
    CharType_Unlock(c->typeId);
    for (int32_t i = 0; words && i < count; ++i)
        if (words[i] && RyStrIStr(words[i], "taggable"))
            c->tagByte &= uint8_t(~2u);
    return 1;
}

// The loaded level asks for an autosave; the check decides whether one is due.
void FlowAct_TriggerAutoSave(RY_FLOWACT_ARGS)
{
    (void)flow, (void)box, (void)words, (void)count;
    Game_AutosaveCheck(&gAutosave, GizmoWorld_CurrentLevel(), 0);
}
