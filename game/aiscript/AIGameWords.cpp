// The word helpers and look-ups shared by the game's AI command rows, and the
// tables' registration.

#include "game/aiscript/AIGameTables.h"

#include "gameapi/ai/AISystem.h"
#include "ry2api/rycore/rystring.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// Turns the words of script rows into numbers, key values, selectors and built names, and
// registers the game's action, condition and flow-box tables. A typical read goes through three
// steps, as in AIGame_SetWord: find the text after a key, read it as a script parameter or a plain
// number, then clamp it to an integer. The character lookup is the one piece of state kept here;
// until one is set, GameHook_Call answers null.
AIGameCharacterLookup gCharacterLookup = nullptr;

// A word cut to the script word limit, so no reader runs past it.
struct BoundedWord {
    char text[kAIGameWordMax + 1];
    explicit BoundedWord(const char* word)
    {
        size_t n = word ? strnlen(word, kAIGameWordMax) : 0;
        // The empty literal gives memcpy a valid source for a null word, even though no bytes are
        // copied.
        std::memcpy(text, word ? word : "", n);
        text[n] = '\0';
    }
};

} // namespace

void AIGame_RegisterTables()
{
    AIScript_RegisterActionTable(AIGame_ActionTable);
    AIScript_RegisterConditionTable(AIGame_ConditionTable);
    GIZFLOW_SetActionTable(AIGame_FlowBoxActionTable);
}

int32_t AIGame_ToInt(float value)
{
    // NaN fails both comparisons below and would reach the cast, where converting it is undefined.
    if (std::isnan(value))
        return 0;
    // As a float this limit rounds up to 2147483648, the first value that no longer fits, hence >=
    // and not >.
    if (value >= 2147483647.0f)
        return INT32_MAX;
    if (value <= -2147483648.0f)
        return INT32_MIN;
    return static_cast<int32_t>(value);
}

int32_t AIGame_ParamByName(const AIScript* script, const char* word)
{
    if (!script || !word)
        return -1;
    for (int32_t i = 0; i < kAIScriptParams; ++i)
        if (script->params[i].name && RyStrICmp(script->params[i].name, word) == 0)
            return i;
    return -1;
}

// "param2" reads params[2], while "param" or "paramx" reads params[0]. "param7" and "param12" skip
// the parameters and go to the number conversion at the end.
float AIScript_WordValue(const AIScriptInstance* instance, const char* word)
{
    if (!word)
        return 0.0f;
    BoundedWord w(word);
    if (instance && instance->script) {
        if (const char* p = RyStrIStr(w.text, "param")) {
            // "param" is five characters, so p[5] is at worst the terminator; p[6] is read only
            // once p[5] is known to be a digit.
            char digit = p[5];
            if (digit == '\0' || digit < '0' || digit > '9')
                return instance->params[0];
            if (digit <= '3' && !(p[6] >= '0' && p[6] <= '9'))
                return instance->params[digit - '0'];
            // A larger number makes the word a plain number.
        } else {
            int32_t i = AIGame_ParamByName(instance->script, w.text);
            if (i >= 0)
                return instance->params[i];
        }
    }
    return RyStrToFloat(w.text);
}

// The result points into the caller's own word, not a copy, so it lives only as long as that word.
// The key may sit anywhere in the word: "offset=3" also answers "set=" with "3".
const char* AIGame_FindKeyValue(char** words, int32_t count, const char* key)
{
    if (!words || !key)
        return nullptr;
    size_t keyLength = std::strlen(key);
    for (int32_t i = 0; i < count; ++i) {
        const char* word = words[i];
        if (!word)
            continue;
        // Only a match inside the word's first 255 characters counts.
        BoundedWord w(word);
        if (const char* at = RyStrIStr(w.text, key))
            return word + (at - w.text) + keyLength;
    }
    return nullptr;
}

int32_t AIGame_SetWord(const AIScriptInstance* instance, char** words, int32_t count)
{
    const char* value = AIGame_FindKeyValue(words, count, "set=");
    if (!value)
        return 0;
    int32_t set = AIGame_ToInt(AIScript_WordValue(instance, value));
    // 0 means no set, whether the key is missing or its number is outside 1 to 32: "set=2.9" gives
    // 2, "set=33" gives 0.
    return set >= 1 && set <= 32 ? set : 0;
}

int32_t AIGame_PlayerSelector(const char* word)
{
    if (!word)
        return -1;
    if (RyStrICmp(word, "player1") == 0)
        return 0;
    if (RyStrICmp(word, "player2") == 0)
        return 1;
    if (RyStrICmp(word, "nearest") == 0)
        return 2;
    return -1;
}

bool AIGame_NameNumber(char* out, int32_t size, const char* base, int32_t number)
{
    if (!out || size <= 0)
        return false;
    int n = std::snprintf(out, size_t(size), "%.255s_%d", base ? base : "", number);
    // snprintf returns the length without the terminator, so "door" and 3 make "door_3", length 6,
    // and need a size of 7. A name that doesn't fit is emptied, not left cut short.
    if (n < 0 || n >= size) {
        out[0] = '\0';
        return false;
    }
    return true;
}

bool AIGame_NameName(char* out, int32_t size, const char* base, const char* suffix)
{
    if (!out || size <= 0)
        return false;
    int n = std::snprintf(out, size_t(size), "%.255s_%.255s", base ? base : "", suffix ? suffix : "");
    if (n < 0 || n >= size) {
        out[0] = '\0';
        return false;
    }
    return true;
}

uintptr_t AIGame_LayerByName(AISystem*, const char* word)
{
    if (!word)
        return 0;
    if (RyStrICmp(word, "WATER") == 0)
        return 1;
    if (RyStrICmp(word, "MUDKILL") == 0 || RyStrICmp(word, "HAZARD") == 0)
        return 6;
    return 0;
}

void AIGame_SetCharacterLookup(AIGameCharacterLookup lookup) { gCharacterLookup = lookup; }

CharacterInstance* GameHook_Call(AISystem* system, const char* name)
{
    return gCharacterLookup ? gCharacterLookup(system, name) : nullptr;
}
