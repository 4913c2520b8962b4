// Script rows that share out the locators of a set among characters: marking
// an entry held, reserved or free, and taking a character's current locator
// away. Both act on their first call only.

#include "game/aiscript/AIGameConditions.h"
#include "game/aiscript/AIGameHandlers.h"
#include "game/aiscript/AIGamePlacement.h"
#include "game/aiscript/AIGameTables.h"

#include "game/characters/CharacterInstance.h"
#include "gameapi/ai/AIData.h"
#include "gameapi/ai/AILocatorSetPicks.h"
#include "gameapi/ai/AIScript.h"
#include "ry2api/rycore/rystring.h"

#include <cstring>

namespace {

constexpr uint16_t kLocatorReservedByScript = 0x0080;

bool Is(const char* word, const char* name) { return word && RyStrICmp(word, name) == 0; }

// The text after the key and one separator; null when the word lacks the key.
const char* AfterKey(const char* word, const char* key)
{
    const char* at = word ? RyStrIStr(word, key) : nullptr;
    if (!at)
        return nullptr;
    at += std::strlen(key);
    return *at ? at + 1 : at;
}

} // namespace

int32_t AIAct_ReleaseLocator(RY_AIACT_ARGS)
{
    (void)instance;
    if (!first)
        return 1;
    CharacterInstance* target = AIGame_CreatureCharacter(creature);
    for (int32_t i = 0; words && i < count; ++i)
        if (words[i] && RyStrIStr(words[i], "character="))
            target = GameHook_Call(system, AIGame_FindKeyValue(&words[i], 1, "character="));
    if (AIScriptInstance* own = AIGame_CharacterScript(target))
        own->locator = nullptr;
    return 1;
}

int32_t AIAct_AssignLocator(RY_AIACT_ARGS)
{
    (void)instance;
    if (!first)
        return 1;
    CharacterInstance* holder = AIGame_CreatureCharacter(creature);
    uint16_t value = holder && holder->self ? holder->self->index : kAILocatorFree;
    AIConvexLocator* locator = nullptr;
    AIConvexLocatorSet* set = nullptr;
    for (int32_t i = 0; words && i < count; ++i) {
        const char* w = words[i];
        const char* v = nullptr;
        if (Is(w, "locator=mylocator")) {
            AIScriptInstance* own = AIGame_CharacterScript(holder);
            locator = own ? own->locator : nullptr;
        } else if ((v = AfterKey(w, "locator"))) {
            locator = AIGame_FindLocator(system, v);
        } else if ((v = AfterKey(w, "character"))) {
            // An unknown name leaves no holder and frees the entry.
            holder = GameHook_Call(system, v);
            value = holder ? holder->index : kAILocatorFree;
        } else if ((v = AfterKey(w, "set"))) {
            set = AIGame_FindLocatorSet(system, v);
        } else if (Is(w, "reserve")) {
            value = kLocatorReservedByScript;
        } else if (Is(w, "unreserve")) {
            value = kAILocatorFree;
        }
    }
    if (!set || !locator)
        return 1;
    for (AIConvexLocatorSet::Member& m : set->members)
        if (m.locator == locator) {
            m.mark = value;
            break;
        }
    return 1;
}
