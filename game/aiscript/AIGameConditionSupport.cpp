// The look-ups and tests the condition families share.

#include "game/aiscript/AIGameConditions.h"

#include "game/actions/BoltTypes.h"
#include "game/aiscript/AICharacterPass.h"
#include "game/chartypes/CharDefAnims.h"
#include "game/chartypes/CharList.h"
#include "gameapi/ai/AIBuiltInTables.h"
#include "gameapi/ai/AIData.h"
#include "gameapi/ai/AISystem.h"
#include "gameapi/framework/ShortString.h"
#include "ry2api/rycore/rystring.h"

#include <cstring>

namespace {

// Carries a float through an integer-sized setup value by copying its bit pattern, not by
// converting the number. The upper half is zero where uintptr_t is 64 bits wide, so 1.0f travels
// as 0x3F800000, and a reader has to copy the low four bytes back into a float.
uintptr_t FloatBits(float f)
{
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    return bits;
}

bool NameIs(const uint8_t* shortName, const char* name)
{
    // A list entry without a name gives null text here and so matches nothing, not even an empty
    // search name.
    const char* text = shortName ? ShortString_Text(shortName) : nullptr;
    return text && name && RyStrICmp(text, name) == 0;
}

AILevelData* LevelData(AISystem* system) { return system ? system->levelData : nullptr; }

} // namespace

float AIGame_Distance(const float* a, const float* b)
{
    float dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

float AIGame_DistanceXZ(const float* a, const float* b)
{
    // Height is left out, so two points directly above one another are at distance 0.
    float dx = a[0] - b[0], dz = a[2] - b[2];
    return std::sqrt(dx * dx + dz * dz);
}

CharacterInstance* AIGame_NamedNowOrOwn(AISystem* system, AICreature* creature, const char* word)
{
    // An empty word counts as no word and selects the creature's own character. A non-empty word
    // is resolved afresh on each call, and its result is returned even when null, without falling
    // back to the creature.
    if (word && word[0])
        return GameHook_Call(system, word);
    return AIGame_CreatureCharacter(creature);
}

bool AIGame_AlterEgoMatches(const CharacterInstance* c, const char* word)
{
    // The kind test comes before the word test, so even "any" or a null word fails for a character
    // whose alter-ego record is absent or of another kind.
    if (!c || !c->alterEgo || c->alterEgo->kind != 16)
        return false;
    if (!word || RyStrIStr(word, "any"))
        return true;
    // The form words are the game's: "rat" names the pet-rat form, "animal" the animal form.
    if (RyStrIStr(word, "rat"))
        return c->alterEgo->formId != -1;
    if (RyStrIStr(word, "animal"))
        return c->alterEgo->formId == -1;
    return false;
}

AIConvexArea* AIGame_FindArea(AISystem* system, const char* name)
{
    AILevelData* data = LevelData(system);
    if (!data || !name)
        return nullptr;
    // Names are compared without regard to case, and the first match in list order wins when two
    // areas share a name.
    for (AIConvexArea* a = data->areas.First(); a; a = CSListHeader<AIConvexArea>::Next(a))
        if (NameIs(a->name, name))
            return a;
    return nullptr;
}

int32_t AIGame_AreaBit(AISystem* system, const AIConvexArea* area)
{
    AILevelData* data = LevelData(system);
    if (!data || !area)
        return -1;
    int32_t i = 0;
    // An area's bit is its position in the level's list: the third area gets 2. Counting stops at
    // 64 because AIGame_HasAreaBit accepts bits 0 to 63 only, so a later area gets -1. Reordering
    // the list changes the bits.
    for (AIConvexArea* a = data->areas.First(); a && i < 64; a = CSListHeader<AIConvexArea>::Next(a), ++i)
        if (a == area)
            return i;
    return -1;
}

int32_t AIGame_TriggerAreaBit(const AIScriptInstance* instance)
{
    // A script's trigger area is one of the running level's AI areas: found by identity only.
    if (!instance || !instance->triggerArea)
        return -1;
    // The cast pointer is only compared with the list entries, never read through. The search uses
    // the running level's system, so an area belonging to another system yields -1.
    return AIGame_AreaBit(gLevelAISystem, reinterpret_cast<const AIConvexArea*>(instance->triggerArea));
}

int32_t AIGame_AreaBitOrCurrent(AISystem* system, const AIScriptInstance* instance, uintptr_t setup)
{
    // A non-zero setup decides the result alone: if its area is not in this system's list the
    // answer is -1, and the trigger area is not tried.
    if (setup)
        return AIGame_AreaBit(system, reinterpret_cast<const AIConvexArea*>(setup));
    return AIGame_TriggerAreaBit(instance);
}

bool AIGame_InAreaBox(const AIConvexArea* area, const float* point)
{
    if (!area || !point)
        return false;
    float dx = point[0] - area->position[0];
    float dy = point[1] - area->position[1];
    float dz = point[2] - area->position[2];
    // The heading counts 65536 steps to a full turn, and negating it brings the point into the
    // box's own axes. With heading 16384 the turn is minus 90 degrees, so an offset of dx 3, dz 5
    // becomes x = -5, z = 3, and the world z offset is then tested against size[0].
    double turn = -double(area->heading) * 6.283185307179586 / 65536.0;
    float x = float(dx * std::cos(turn) + dz * std::sin(turn));
    float z = float(-dx * std::sin(turn) + dz * std::cos(turn));
    // The sides are measured both ways from the position, but height only upwards from it. The 0.1
    // allowance keeps a point slightly below the base inside.
    return std::fabs(x) <= area->size[0] && dy >= -0.1f && dy <= area->size[1] && std::fabs(z) <= area->size[2];
}

// The framework's locator look-up by name.
AIConvexLocator* AIGame_FindLocator(AISystem* system, const char* name)
{
    return reinterpret_cast<AIConvexLocator*>(AIPrepare_FindLocator(system, name));
}

AIConvexLocatorSet* AIGame_FindLocatorSet(AISystem* system, const char* name)
{
    AILevelData* data = LevelData(system);
    if (!data || !name)
        return nullptr;
    for (AIConvexLocatorSet* s = data->locatorSets.First(); s; s = CSListHeader<AIConvexLocatorSet>::Next(s))
        if (NameIs(s->name, name))
            return s;
    return nullptr;
}

uintptr_t AIGame_SetupArea(AISystem* system, const char* word)
{
    // An unknown area name becomes 0, which AIGame_AreaBitOrCurrent treats as a request for the
    // trigger area.
    return reinterpret_cast<uintptr_t>(AIGame_FindArea(system, word));
}

uintptr_t AIGame_SetupLocator(AISystem* system, const char* word)
{
    return reinterpret_cast<uintptr_t>(AIGame_FindLocator(system, word));
}

uintptr_t AIGame_SetupLocatorSet(AISystem* system, const char* word)
{
    return reinterpret_cast<uintptr_t>(AIGame_FindLocatorSet(system, word));
}

uintptr_t AIGame_SetupCharacterKey(AISystem* system, const char* word)
{
    // The key search takes a word array, so the single word is wrapped in one; a null word is
    // passed with count 0.
    char* words[1] = {const_cast<char*>(word)};
    const char* name = AIGame_FindKeyValue(words, word ? 1 : 0, "character=");
    return name ? AIGame_SetupCharacterByName(system, name) : 0;
}

int32_t AIGame_CharTypeByName(const char* name) { return CharList_FindByName(name); }

const char* AIGame_TypeName(const CharacterInstance* c)
{
    if (!c)
        return nullptr;
    // The character's own type name takes precedence. The shared list is consulted only when that
    // is null, and only for an index inside the list.
    if (c->typeName)
        return c->typeName;
    return gCharList && c->typeId >= 0 && c->typeId < gCharListCount ? gCharList[c->typeId].name : nullptr;
}

uintptr_t AIGame_SetupCharType(AISystem*, const char* word)
{
    // The none value is -1, not 0, because 0 is a valid index into the character list. It survives
    // the cast and reads as -1 again when converted back to a signed integer.
    return uintptr_t(intptr_t(AIGame_CharTypeByName(word)));
}

uintptr_t AIGame_SetupVariant(AISystem*, const char* word) { return uintptr_t(AIGame_VariantByName(word)); }

uintptr_t AIGame_SetupAnimAction(AISystem*, const char* word)
{
    char* words[1] = {const_cast<char*>(word)};
    const char* name = AIGame_FindKeyValue(words, word ? 1 : 0, "action=");
    return uintptr_t(intptr_t(name ? CharAnim_FindActionByName(name) : -1));
}

uintptr_t AIGame_SetupFloatBits(AISystem*, const char* word)
{
    return FloatBits(word ? RyStrToFloat(word) : 0.0f);
}

uintptr_t AIGame_SetupSpawnSet(AISystem*, const char* word)
{
    if (!word)
        return 0;
    if (RyStrICmp(word, "myset") == 0)
        return uintptr_t(intptr_t(-1));
    // Sets are numbered from 1, leaving 0 to mean none and -1 to mean the "myset" word. "32" is
    // kept, while "33" becomes 0.
    int32_t set = AIGame_ToInt(RyStrToFloat(word));
    return set >= 1 && set <= 32 ? uintptr_t(set) : 0;
}

// The setup is the word's own address, with no copy made, so the text must stay in place for as
// long as the setup is used.
uintptr_t AIGame_SetupWordItself(AISystem*, const char* word) { return reinterpret_cast<uintptr_t>(word); }

uintptr_t AIGame_SetupGroupNumber(AISystem*, const char* word)
{
    int32_t n = word ? AIGame_ToInt(RyStrToFloat(word)) : 0;
    // Zero and negative numbers both collapse to 0, the same value a missing word gives.
    return n > 0 ? uintptr_t(n) : 0;
}

uintptr_t AIGame_SetupAbility(AISystem*, const char* word)
{
    struct Ability {
        const char* name;
        int32_t bit;
    };
    // The light, plant, levitation and freeze words are the game's own data.
    static const Ability kAbilities[] = {{"Broom", 32},      {"Invisibility", 21}, {"Transfigure", 18},
                                         {"Lumos", 26},      {"Herbology", 27},    {"Levitate", 23},
                                         {"Freeze", 28},     {"Mandrakes", 33}};
    // The result is a bit number, not a mask: "Lumos" gives 26. "Mandrakes" gives 33, so a mask
    // built from these numbers needs a 64-bit shift.
    for (const Ability& a : kAbilities)
        if (word && RyStrICmp(word, a.name) == 0)
            return uintptr_t(a.bit);
    return uintptr_t(intptr_t(-1));
}

uintptr_t AIGame_SetupBoltType(AISystem*, const char* word)
{
    char* words[1] = {const_cast<char*>(word)};
    const char* name = AIGame_FindKeyValue(words, word ? 1 : 0, "name=");
    return uintptr_t(intptr_t(name ? BoltType_FindByName(name) : -1));
}

// The framework's capability table: a mask and a short name per entry.
uintptr_t AIGame_SetupCapability(AISystem*, const char* word)
{
    if (!word)
        return 0;
    // The table ends at the first entry with a null name. Unlike AIGame_SetupAbility this returns
    // the entry's mask itself, so 0 means that no capability matched.
    for (const AICapabilityName* c = AI_CapabilityTable(); c && c->name; ++c)
        if (RyStrICmp(c->name, word) == 0)
            return c->mask;
    return 0;
}
