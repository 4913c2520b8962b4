// Script rows that set a character's current speed, its hit flicker and
// whether it ignores its phobias.

#include "game/aiscript/AIGameActionWords.h"
#include "game/aiscript/AIGameHandlers.h"
#include "game/aiscript/AIGameSwitches.h"
#include "game/aiscript/AIGameTables.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/chartypes/CharRecords.h"
#include "ry2api/rycore/ryangle.h"
#include "ry2api/rycore/rystring.h"

using aigame::Whole;

// Works on the first call only and reports the row done every time. Words are read in order and
// the last speed word wins; with none the speed stays 0, which stops the character. The whole
// velocity is replaced, so any vertical part is lost too.
int32_t AIAct_SetCurrentSpeed(RY_AIACT_ARGS)
{
    if (!first)
        return 1;
    CharacterInstance* c = AIGame_OwnOrNamed(system, creature, words, count);
    if (!c)
        return 1;
    const CharacterParams* p = CharList_Params(c->typeId);
    float speed = 0.0f;
    for (int32_t i = 0; words && i < count; ++i) {
        const char* w = words[i];
        // Without this skip a character= word would reach the last branch and overwrite the speed
        // read before it.
        if (!w || AIGame_FindKeyValue(&words[i], 1, "character="))
            continue;
        if (Whole(w, "speed=TIPTOE")) {
            speed = p ? p->tiptoeSpeed : 0.0f;
        } else if (Whole(w, "speed=WALK")) {
            speed = p ? p->walkSpeed : 0.0f;
        } else if (Whole(w, "speed=RUN")) {
            speed = p ? p->runSpeed : 0.0f;
            c->typeBlock.speedFactor = 1.0f;
        } else {
            speed = AIScript_WordValue(instance, w);
        }
    }
    // Straight ahead along the body's facing.
    const float ahead[3] = {0.0f, 0.0f, speed};
    RyVecRotateY(c->velocity, ahead, c->bodyYaw);
    return 1;
}

int32_t AIAct_SetFlickerTime(RY_AIACT_ARGS)
{
    if (!first)
        return 1;
    CharacterInstance* c = AIGame_CreatureCharacter(creature);
    float time = 0.0f;
    for (int32_t i = 0; words && i < count; ++i) {
        const char* v = nullptr;
        if ((v = AIGame_FindKeyValue(&words[i], 1, "characterVariant=")))
            c = Player_FindByVariant(system, v);
        else if ((v = AIGame_FindKeyValue(&words[i], 1, "character=")))
            c = GameHook_Call(system, v);
        else if ((v = AIGame_FindKeyValue(&words[i], 1, "time")))
            time = AIScript_WordValue(instance, *v ? v + 1 : v);
    }
    // With no time word this writes 0, which clears a running flicker time.
    if (c)
        c->flickerTime = time;
    return 1;
}

int32_t AIAct_IgnorePhobia(RY_AIACT_ARGS)
{
    constexpr uint32_t kIgnoresPhobias = 1u << 11; // behaviour flags word 4
    (void)instance;
    if (!first)
        return 1;
    bool named = false;
    CharacterInstance* target = AIGame_ContainsCharacter(system, words, count, &named);
    // The creature's own character stands in only when no character was named; a name that finds
    // nobody leaves the target null.
    if (!named)
        target = AIGame_CreatureCharacter(creature);
    int32_t value = 1, type = -1;
    for (int32_t i = 0; words && i < count; ++i) {
        if (Whole(words[i], "FALSE"))
            value = 0;
        else if (const char* t = AIGame_FindKeyValue(&words[i], 1, "type="))
            type = AIGame_TypeIdByName(system, t);
    }
    if (type < 0) {
        if (target)
            AIGame_WriteBit(&target->behaviourFlags[3], kIgnoresPhobias, value);
        return 1;
    }
    // A type replaces the single target: each character of it that is both in use and active gets
    // the bit.
    for (int32_t i = 0; i < aigame::PoolCount(); ++i) {
        CharacterInstance& c = gCharacterInstances[i];
        if ((c.stateFlags & (kCharInUse | kCharActive)) == (kCharInUse | kCharActive) && c.typeId == type)
            AIGame_WriteBit(&c.behaviourFlags[3], kIgnoresPhobias, value);
    }
    return 1;
}
