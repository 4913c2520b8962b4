#include "game/cutscenes/CutsceneActors.h"

#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/Players.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"
#include "game/chartypes/CharTable.h"
#include "game/cutscenes/LevelCutscene.h"
#include "gameapi/cutscene/CutScenePlayer.h"
#include "ry2api/rycore/rystring.h"

#include <cstring>

namespace {

constexpr uint8_t kActorBound = CU2_ACTOR_KEEP_STATE; // bit 1 of the flag byte
constexpr size_t kActorNameMax = 64;

bool EndsWithInstanceSuffix(const char* name, size_t n)
{
    return n > 3 && name[n - 3] == '_' && (name[n - 2] == 'i' || name[n - 2] == 'I') &&
           (name[n - 1] == '0' || name[n - 1] == '1');
}

} // namespace

void* CutsceneActor_Find(const char* name, bool byType, int32_t* typeIndex)
{
    if (typeIndex)
        *typeIndex = -1;
    if (!name || !name[0])
        return nullptr;
    if (byType) {
        const int32_t type = CharList_FindByName(name);
        if (typeIndex)
            *typeIndex = type;
        return type < 0 ? nullptr : CharTable_FindRecord(gCharTable, nullptr, type);
    }
    for (CharacterInstance* c : PlayerSlots) {
        if (!c)
            continue;
        const CharListEntry* e = CharList_Entry(c->typeId);
        if (e && RyStrICmp(e->name, name) == 0) {
            if (typeIndex)
                *typeIndex = c->typeId;
            return c;
        }
    }
    return nullptr;
}

void CutsceneScene_BindActors(LevelCutsceneSet* set, CutSceneData* scene)
{
    if (!scene || !scene->actors)
        return;
    for (uint32_t i = 0; i < scene->actorCount; ++i) {
        CutSceneActor& a = scene->actors[i];
        a.record[88] |= kActorBound;
        if (a.character || !a.name)
            continue;
        char name[kActorNameMax];
        const size_t n = std::strlen(a.name);
        if (n >= sizeof name) // longer than any character name: names nothing
            continue;
        std::memcpy(name, a.name, n + 1);
        if (EndsWithInstanceSuffix(name, n))
            name[n - 3] = 0;
        int32_t type = -1;
        a.character = CutsceneActor_Find(name, true, &type);
        a.characterType = static_cast<int16_t>(type);
        if (type >= 0 && a.character && set && set->characterTypes && type < gCharListCount)
            set->characterTypes[type / 32] |= 1u << (type % 32);
    }
}

namespace {

// Only the player-slot look-up binds an actor to a character instance.
bool IsPoolCharacter(const void* character)
{
    const auto* c = static_cast<const CharacterInstance*>(character);
    return gCharacterInstances && c >= gCharacterInstances && c < gCharacterInstances + kCharacterPoolSize;
}

} // namespace

void CutsceneActors_RebindPlayers(LevelCutsceneSet* set)
{
    for (int32_t i = 0; set && i < set->count; ++i) {
        const LevelCutscene* o = set->objects[i];
        CutSceneData* scene = o && o->instance ? o->instance->base : nullptr;
        for (uint32_t k = 0; scene && scene->actors && k < scene->actorCount; ++k) {
            CutSceneActor& a = scene->actors[k];
            if (!IsPoolCharacter(a.character))
                continue;
            a.character = nullptr;
            a.characterType = -1;
            if (a.noRebind || !a.name)
                continue;
            char name[kActorNameMax];
            const size_t n = std::strlen(a.name);
            if (n >= sizeof name)
                continue;
            std::memcpy(name, a.name, n + 1);
            if (EndsWithInstanceSuffix(name, n))
                name[n - 3] = 0;
            int32_t type = -1;
            a.character = CutsceneActor_Find(name, false, &type);
            a.characterType = static_cast<int16_t>(type);
        }
    }
}

void* CutsceneActor_Redirect(CutSceneActor* actor, void** binding)
{
    if (!actor)
        return nullptr;
    if (!(actor->record[88] & kActorBound))
        return actor;
    if (binding)
        *binding = actor->character;
    return actor->character;
}

bool LevelCutscenes_UseCharacterType(const LevelCutsceneSet* set, int32_t type)
{
    return set && set->characterTypes && type >= 0 && type < gCharListCount &&
           (set->characterTypes[type / 32] >> (type % 32) & 1u);
}
