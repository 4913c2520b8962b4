// Script actions on game messages, the game-wide random number set and the
// running script's parameters. They act on their first call and are done.

#include "game/aiscript/AIGameScriptValues.h"

#include "game/aiscript/AIGameHandlers.h"
#include "game/aiscript/AIGameTables.h"
#include "game/aiscript/AIGamePlacement.h"
#include "game/characters/CharacterCreate.h"
#include "game/characters/CharacterInstance.h"
#include "game/gizmos/GizmoMessages.h"
#include "game/gizmos/GizmoSys.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelScriptProcessors.h"
#include "game/levels/LevelPaths.h"
#include "gameapi/ai/AILevelData.h"
#include "gameapi/ai/AIScriptRunner.h"
#include "gameapi/ai/AISystem.h"
#include "ry2api/rycore/ryrandom.h"
#include "ry2api/rycore/rystring.h"

#include <cmath>
#include <cstring>

// Runs script actions that write message values, edit and draw from one shared integer set, change
// the running script's parameters, put a character in a spawn group and start level script
// processors. The message, parameter and processor actions first read their words into locals and
// then apply the result, while the number-set and spawn-group actions apply a word as soon as they
// meet it. Message names go through ScriptMessage, which resolves their scope, and numeric text
// goes through AIScript_WordValue. The number set is a single global, so what one script adds or
// removes changes what another can draw.
AIGameNumberSet gAIGameNumberSet;

namespace {

// Take sets only the first three; Bit and Negate come from SetMessage, so SetScriptParam never
// sees them.
enum class Mode { Set, Add, Subtract, Bit, Negate };

// The value and mode words SetMessage and SetScriptParam share; false when
// the word is none of them.
struct ValueWords {
    // The have flags are needed because 0 is a valid bound and cannot stand for a missing one.
    float value = 0.0f, min = 0.0f, max = 0.0f;
    bool haveMin = false, haveMax = false;
    Mode mode = Mode::Set;

    // Changes nothing when it returns false, so the caller can go on to try its own keys. A later
    // word overwrites an earlier one: "increment=2" followed by "decrement=1" leaves 1 to
    // subtract.
    bool Take(const AIScriptInstance* instance, const char* w)
    {
        static const struct {
            const char* key;
            Mode mode;
        } kModes[] = {{"value=", Mode::Set}, {"increment=", Mode::Add}, {"decrement=", Mode::Subtract}};
        for (const auto& m : kModes)
            if (const char* v = AIGame_AfterKey(w, m.key)) {
                value = AIScript_WordValue(instance, v);
                mode = m.mode;
                return true;
            }
        if (const char* v = AIGame_AfterKey(w, "min=")) {
            min = AIScript_WordValue(instance, v);
            haveMin = true;
            return true;
        }
        if (const char* v = AIGame_AfterKey(w, "max=")) {
            max = AIScript_WordValue(instance, v);
            haveMax = true;
            return true;
        }
        return false;
    }
    // With both bounds, a value drawn between them.
    float Value() const
    {
        // A single bound is ignored. With both, the draw replaces any plain value but the mode
        // stays, so "increment=1", "min=2", "max=4" adds something between 2 and 4.
        if (!(haveMin && haveMax))
            return value;
        const float r = RyRandFloat();
        // Blends the bounds by r: min 2, max 6 and r 0.25 give 1.5 + 1.5 = 3. Equal bounds give
        // that same number.
        return (1.0f - r) * min + r * max;
    }
};

// The message a script names, in the scope its prefix gives; null when the
// scope cannot be had here.
KUBOMessage* ScriptMessage(AIScriptInstance* instance, AICreature* creature, const char* name)
{
    if (!name)
        return nullptr;
    KUBOMessageSys* sys = KUBOMessageSys::Get();
    uintptr_t scope = 0;
    // ParseScope fills in the scope and returns the name to look up, or null. For example
    // "My.count" with no instance yields null, and the action then leaves messages alone.
    const char* bare = KUBOMessageSys::ParseScope(sys, gCurrentWorld, name, &scope,
                                                  reinterpret_cast<uintptr_t>(instance),
                                                  reinterpret_cast<uintptr_t>(creature));
    // A name not used before gets its message here, so even reading a message through this
    // function can create it.
    return bare ? KUBOMessageSys::FindOrCreateMessage(sys, gCurrentWorld, bare, scope, nullptr) : nullptr;
}

} // namespace

const char* AIGame_AfterKey(const char* word, const char* key)
{
    // A key that ends the word gives an empty string and not null, so it still counts as a match.
    // Since the key may sit anywhere, callers must test a longer key before a shorter one it
    // contains.
    const char* at = word && key ? RyStrIStr(word, key) : nullptr;
    return at ? at + std::strlen(key) : nullptr;
}

bool AIGame_NumberSetAdd(AIGameNumberSet* set, int32_t value)
{
    // The count is also the next free index, so the limit must be checked before the write. Equal
    // values are not looked for: a number added twice takes two slots and is more likely to be
    // drawn.
    if (!set || set->count >= kAIGameNumberSetMax)
        return false;
    set->values[set->count++] = value;
    return true;
}

bool AIGame_NumberSetRemove(AIGameNumberSet* set, int32_t value)
{
    if (!set)
        return false;
    for (int32_t i = 0; i < set->count; ++i) {
        if (set->values[i] != value)
            continue;
        // Closes the gap and keeps the order. Removing 5 from {3, 5, 7} moves one integer, giving
        // {3, 7, 7}, and the freed last slot then becomes -1. For the last value the size is zero
        // and nothing moves.
        std::memmove(&set->values[i], &set->values[i + 1], sizeof(int32_t) * size_t(set->count - i - 1));
        set->values[--set->count] = -1;
        return true;
    }
    return false;
}

void AIGame_NumberSetClear(AIGameNumberSet* set)
{
    if (!set)
        return;
    // The -1 is only a filler and may also be stored as a real value; the count decides which
    // slots are in use.
    for (int32_t& v : set->values)
        v = -1;
    set->count = 0;
}

int32_t AIAct_SetMessage(RY_AIACT_ARGS)
{
    (void)system;
    if (!first || count < 1)
        return 1;
    const char* name = nullptr;
    // The words are gathered first and applied after the loop, so the name may come before or
    // after the value.
    ValueWords values;
    for (int32_t i = 0; i < count; ++i) {
        const char* w = words[i];
        const char* v = nullptr;
        if (!w)
            continue;
        if ((v = AIGame_AfterKey(w, "name="))) {
            // Points into the word itself, which is enough because the name is used only during
            // this call.
            name = v;
        } else if (RyStrICmp(w, "value=hitpoints") == 0) {
            // This exact word must be tried before Take, which would match its "value=" and try to
            // read "hitpoints" as a number. Without a character the value gathered so far stays.
            if (CharacterInstance* c = AIGame_CreatureCharacter(creature))
                values.value = static_cast<float>(c->hitPoints);
        } else if (values.Take(instance, w)) {
        } else if ((v = AIGame_AfterKey(w, "bit="))) {
            values.value = AIScript_WordValue(instance, v);
            values.mode = Mode::Bit;
        } else if (RyStrICmp(w, "negate") == 0) {
            values.mode = Mode::Negate;
        }
    }
    // Worked out after the loop, since "min=" and "max=" may come in either order.
    const float value = values.Value();
    KUBOMessage* m = ScriptMessage(instance, creature, name);
    if (!m)
        return 1;
    switch (values.mode) {
    case Mode::Set: m->value = value; break;
    case Mode::Add: m->value += value; break;
    case Mode::Subtract: m->value -= value; break;
    // Flips the message's own value; the gathered number plays no part.
    case Mode::Negate: m->value = -m->value; break;
    case Mode::Bit: {
        const int32_t bit = AIGame_ToInt(value);
        // Bits are numbered from 1, which keeps the shift between 0 and 31. With a message at 1,
        // bit 3 ors in 4 and gives 5; a number outside 1 to 32 leaves the message as it was.
        if (bit >= 1 && bit <= 32) {
            const uint32_t whole = static_cast<uint32_t>(AIGame_ToInt(m->value));
            m->value = static_cast<float>(whole | (1u << (bit - 1)));
        }
        break;
    }
    }
    return 1;
}

int32_t AIAct_AddIntToRandomNumberSet(RY_AIACT_ARGS)
{
    (void)system;
    if (!first || count < 1)
        return 1;
    AIGameNumberSet* set = &gAIGameNumberSet;
    // Words act in the order given: "CLEAR" then "add_int=42" leaves just 42, while the reverse
    // order leaves the set empty.
    for (int32_t i = 0; i < count; ++i) {
        const char* w = words[i];
        const char* v = nullptr;
        if (!w)
            continue;
        if (RyStrICmp(w, "CLEAR") == 0)
            AIGame_NumberSetClear(set);
        else if ((v = AIGame_AfterKey(w, "add_int=")))
            AIGame_NumberSetAdd(set, AIGame_ToInt(AIScript_WordValue(instance, v)));
        else if ((v = AIGame_AfterKey(w, "remove_int=")))
            AIGame_NumberSetRemove(set, AIGame_ToInt(AIScript_WordValue(instance, v)));
        else if ((v = AIGame_AfterKey(w, "remove_message_val=")) && set->count > 0)
            if (KUBOMessage* m = ScriptMessage(instance, creature, v))
                AIGame_NumberSetRemove(set, AIGame_ToInt(m->value));
    }
    return 1;
}

int32_t AIAct_SetIntInRandomNumberSet(RY_AIACT_ARGS)
{
    // Both action names accept the same words, so a change to the other handler changes this one
    // too.
    return AIAct_AddIntToRandomNumberSet(system, instance, creature, words, count, first);
}

int32_t AIAct_SetMessageToRandomIntFromNumberSet(RY_AIACT_ARGS)
{
    (void)system;
    // An empty set must stop here, as the draw below divides by the count. The message then keeps
    // its value.
    if (!first || gAIGameNumberSet.count <= 0)
        return 1;
    const char* name = nullptr;
    for (int32_t i = 0; i < count; ++i)
        if (const char* v = AIGame_AfterKey(words[i], "message="))
            name = v;
    // The remainder is an index from 0 to count - 1, so filler slots are never drawn. The number
    // stays in the set and can come up again.
    if (KUBOMessage* m = ScriptMessage(instance, creature, name))
        m->value = static_cast<float>(gAIGameNumberSet.values[RyRand() % uint32_t(gAIGameNumberSet.count)]);
    return 1;
}

int32_t AIAct_SetScriptParam(RY_AIACT_ARGS)
{
    (void)system;
    (void)creature;
    if (!first || !instance || !instance->script || count < 1)
        return 1;
    int32_t chosen = -1;
    ValueWords values;
    for (int32_t i = 0; i < count; ++i) {
        const char* w = words[i];
        const char* v = nullptr;
        if (!w)
            continue;
        if ((v = AIGame_AfterKey(w, "name="))) {
            // An unknown name leaves an earlier choice in place, unlike an "ix=" out of range,
            // which cancels it. If two parameters share a name, the later one is chosen.
            for (int32_t p = 0; p < kAIScriptParams; ++p)
                if (instance->script->params[p].name && RyStrICmp(instance->script->params[p].name, v) == 0)
                    chosen = p;
        } else if ((v = AIGame_AfterKey(w, "ix="))) {
            const int32_t ix = AIGame_ToInt(AIScript_WordValue(instance, v));
            chosen = ix >= 0 && ix < kAIScriptParams ? ix : -1;
        } else {
            values.Take(instance, w);
        }
    }
    if (chosen < 0)
        return 1;
    const float value = values.Value();
    float& param = instance->params[chosen];
    // Changes the running instance's own copy; the script's definition is only read, for its
    // parameter names.
    param = values.mode == Mode::Add ? param + value : values.mode == Mode::Subtract ? param - value : value;
    return 1;
}

int32_t AIAct_AddToSet(RY_AIACT_ARGS)
{
    (void)system;
    (void)instance;
    CharacterInstance* c = AIGame_CreatureCharacter(creature);
    if (!first || !c)
        return 1;
    // May be null, in which case the set is kept with the character alone.
    AIScriptInstance* script = AIGame_CharacterScript(c);
    // The set is kept with the character and its script alike.
    auto join = [&](uint8_t set) {
        c->ai.spawnGroup = set;
        if (script)
            script->spawnSet = set;
    };
    for (int32_t i = 0; words && i < count; ++i) {
        if (!words[i])
            continue;
        if (RyStrICmp(words[i], "Reset") == 0) {
            join(0);
            continue;
        }
        const int32_t n = AIGame_ToInt(AIScript_WordValue(instance, words[i]));
        // Group numbers start at 1 because 0 means no set, hence the n - 1 for the counter. The
        // counter stops at 255, and a number out of range is skipped.
        if (n >= 1 && n <= kSpawnGroupCount) {
            join(uint8_t(n));
            if (gSpawnGroupCounts[n - 1] < 255)
                ++gSpawnGroupCounts[n - 1];
        }
    }
    return 1;
}

// A new level script processor: its script, name, area, locators, set and
// spline, then the level's presets for its name and the "param" words
// (NAME=VALUE after the word's first six characters).
int32_t AIAct_AddScriptProcessor(RY_AIACT_ARGS)
{
    (void)creature;
    if (!first || !words || count <= 0 || !gCurrentWorld)
        return 1;
    // Without level data the area and locator words give null and the lookups are not called.
    AILevelData* data = system ? system->levelData : nullptr;
    AIScript* script = nullptr;
    const char* name = nullptr;
    AIConvexArea* area = nullptr;
    AIConvexLocatorSet* locatorSet = nullptr;
    AIConvexLocator* locator = nullptr;
    RySceneSpline* spline = nullptr;
    int32_t set = 0;
    const char* params[kAIScriptParams] = {};
    int32_t paramCount = 0;
    for (int32_t i = 0; i < count; ++i) {
        const char* w = words[i];
        const char* v = nullptr;
        if (!w)
            continue;
        if ((v = AIGame_AfterKey(w, "script="))) {
            // An unknown script ends the action before the list has been touched.
            script = AIScript_Find(data, v, 0, 1, 0);
            if (!script)
                return 1;
        } else if ((v = AIGame_AfterKey(w, "name=")))
            name = v;
        else if ((v = AIGame_AfterKey(w, "area=")))
            area = data ? AILevelData_FindArea(data, v) : nullptr;
        else if ((v = AIGame_AfterKey(w, "locator_set=")))
            locatorSet = data ? AILevelData_FindLocatorSet(data, v) : nullptr;
        else if ((v = AIGame_AfterKey(w, "locator=")))
            locator = data ? AILevelData_FindLocator(data, v) : nullptr;
        else if ((v = AIGame_AfterKey(w, "set="))) {
            // Results outside 0 to 32 end as 0: 40 is dropped here, and a negative number when it
            // is stored below.
            set = AIGame_ToInt(AIScript_WordValue(instance, v));
            if (set > 32)
                set = 0;
        } else if ((v = AIGame_AfterKey(w, "spline=")))
            spline = Level_FindNamedObject(gCurrentWorld, v);
        else if (RyStrNICmp(w, "param", 5) == 0 && std::strlen(w) > 6 && paramCount < kAIScriptParams)
            params[paramCount++] = w + 6;
    }
    LevelScriptProcessors& list = gLevelScriptProcessors;
    // Also catches a call that had no "script=" word, as well as a full list.
    if (!script || list.count < 0 || list.count >= kLevelScriptProcessors)
        return 1;
    LevelScriptProcessor& p = list.entries[list.count];
    // Resets the slot first, so that a processor without a name or spline does not keep one from
    // an earlier use of the slot.
    p = LevelScriptProcessor{};
    // The order matters: assigning gives the script's default parameters, the preset for the name
    // then replaces them, and the "param" words come last and win.
    AIScript_Assign(data, nullptr, &p.instance, nullptr, nullptr, nullptr, 0, script, nullptr);
    p.area = area;
    p.locator = locator;
    p.locatorSet = locatorSet;
    p.set = static_cast<uint8_t>(set < 0 ? 0 : set);
    p.spline = spline;
    if (name) {
        RyStrNCpy(p.name, name, sizeof p.name);
        LevelParams_ApplyPreset(gCurrentWorld, &p);
    }
    for (int32_t k = 0; k < paramCount; ++k) {
        // A copy is cut at the equals sign, so the script's own word stays whole. It holds 32
        // characters of NAME=VALUE, and a text with no equals sign within them is skipped.
        char text[33];
        RyStrNCpy(text, params[k], sizeof text);
        char* equals = std::strchr(text, '=');
        if (!equals)
            continue;
        *equals = '\0';
        const int32_t index = AIGame_ParamByName(script, text);
        // The value is worked out in the script that runs this action, not in the new processor's.
        // A name the new script lacks is ignored.
        if (index >= 0)
            p.instance.params[index] = AIScript_WordValue(instance, equals + 1);
    }
    // Raised only once the entry is complete; the early exits above leave the count unchanged.
    ++list.count;
    // The gizmo types link to the level's scripts again.
    GizmoSys_ResolveLinks(gCurrentWorld);
    return 1;
}
