/*
 * Ties the actors of cutscene scenes to characters by name, and derives from those ties the
 * attachment and effect records of a starting cutscene. Binding a scene by type marks the types in
 * use and adds up the record counts in the set, which the later filling and releasing use as array
 * lengths. An actor's character pointer may hold either a type's record or an instance from the
 * character pool, and only the latter is looked up again when players change.
 */
#include "game/cutscenes/CutsceneActors.h"

#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/Players.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"
#include "game/chartypes/CharTable.h"
#include "game/cutscenes/CutsceneCharacters.h"
#include "game/cutscenes/CutscenePlay.h"
#include "game/cutscenes/LevelCutscene.h"
#include "gameapi/cutscene/SceneAnimEffects.h"
#include "gameapi/cutscene/CutScenePlayer.h"
#include "ry2api/rycore/rystring.h"

#include <cstring>

namespace {

constexpr uint8_t kActorBound = CU2_ACTOR_KEEP_STATE; // bit 1 of the flag byte
constexpr size_t kActorNameMax = 64;

bool EndsWithInstanceSuffix(const char* name, size_t n)
{
    // At least one character must precede the suffix, so a bare "_i0" stays whole.
    return n > 3 && name[n - 3] == '_' && (name[n - 2] == 'i' || name[n - 2] == 'I') &&
           (name[n - 1] == '0' || name[n - 1] == '1');
}

const CharacterParams* TypeParams(int32_t type)
{
    // An index outside the list, such as the -1 of a failed look-up, gives null, so callers need
    // no range check of their own.
    const CharListEntry* e = type >= 0 && type < gCharListCount ? CharList_Entry(type) : nullptr;
    return e ? e->params : nullptr;
}

} // namespace

void* CutsceneActor_Find(const char* name, bool byType, int32_t* typeIndex)
{
    // Written first so that every early return leaves a defined index.
    if (typeIndex)
        *typeIndex = -1;
    if (!name || !name[0])
        return nullptr;
    if (byType) {
        const int32_t type = CharList_FindByName(name);
        if (typeIndex)
            *typeIndex = type;
        // A listed type without a loaded record returns null but leaves its index written, which
        // tells it apart from an unknown name.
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

namespace {

// The character an actor's name names, its instance suffix dropped; a name
// longer than any character's names nothing.
void* FindByActorName(const char* actorName, bool byType, int32_t* type)
{
    char name[kActorNameMax];
    const size_t n = std::strlen(actorName);
    // Up to 63 characters fit with the terminator. A longer name is refused rather than cut, as a
    // cut name could match a different character.
    if (n >= sizeof name)
        return nullptr;
    std::memcpy(name, actorName, n + 1);
    // "Guard_i0" has length 8, so the terminator goes to index 5 and leaves "Guard".
    if (EndsWithInstanceSuffix(name, n))
        name[n - 3] = 0;
    return CutsceneActor_Find(name, byType, type);
}

// The lookup of one actor that has no character yet; a type it names
// counts its records in the set.
void BindActor(LevelCutsceneSet* set, CutSceneActor& a)
{
    // An actor that already has its character is skipped, so binding the scene again does not
    // count its records twice.
    if (a.character || !a.name)
        return;
    int32_t type = -1;
    a.character = FindByActorName(a.name, true, &type);
    a.characterType = static_cast<int16_t>(type);
    if (type < 0 || !set)
        return;
    // Type 40 sets bit 8 of word 1.
    if (a.character && set->characterTypes && type < gCharListCount)
        set->characterTypes[type / 32] |= 1u << (type % 32);
    // Counted even when no record was found, because CutsceneActor_RecordType returns a bound
    // actor's type without asking for one. A slot value of 255 means unused.
    if (const CharacterParams* p = TypeParams(type)) {
        for (uint8_t slot : p->attachmentSlots)
            if (slot < 255)
                ++set->attachmentMax;
        if (p->effectModel && p->effectId != 0xFFFF)
            ++set->effectMax;
    }
}

} // namespace

void CutsceneScene_BindActors(LevelCutsceneSet* set, CutSceneData* scene)
{
    if (!scene || !scene->actors)
        return;
    for (uint32_t i = 0; i < scene->actorCount; ++i) {
        CutSceneActor& a = scene->actors[i];
        // Set whatever the look-up finds: an actor whose name matches nothing is still bound, and
        // CutsceneActor_Redirect then returns null for it instead of the entry.
        a.record[88] |= kActorBound;
        BindActor(set, a);
        if (a.numbered && a.number < 255) {
            // The byte must be taken before number is overwritten. With number 7 and base 20, the
            // byte is 7 and number becomes 720.
            a.numberByte = static_cast<uint8_t>(a.number);
            a.number = a.number * 100 + scene->actorNumberBase;
        } else {
            a.numberByte = 255;
        }
    }
}


namespace {

// Only the player-slot look-up binds an actor to a character instance.
bool IsPoolCharacter(const void* character)
{
    // The pointer is untyped, so its address decides: inside the pool it is an instance, anywhere
    // else it must not be read as one.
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
            // Cleared before the checks below, so an actor marked not to be rebound, or one
            // without a name, does not keep a player's former character.
            a.character = nullptr;
            a.characterType = -1;
            if (a.noRebind || !a.name)
                continue;
            int32_t type = -1;
            a.character = FindByActorName(a.name, false, &type);
            a.characterType = static_cast<int16_t>(type);
        }
    }
}

void* CutsceneActor_Redirect(CutSceneActor* actor, void** binding)
{
    if (!actor)
        return nullptr;
    // The binding is left untouched on this path, so a caller must give it a value beforehand.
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

int32_t CutsceneActor_RecordType(LevelCutscene* c, int32_t actor)
{
    const CutSceneData* d = c && c->instance ? c->instance->base : nullptr;
    if (!d || !d->actors || actor < 0 || actor >= d->actorCount)
        return -1;
    if (gCutsceneGameHooks.actorType) {
        // A negative answer means no choice. Any other is returned as it is, with no check that
        // the type has a record.
        const int32_t t = gCutsceneGameHooks.actorType(c, actor);
        if (t >= 0)
            return t;
    }
    const CutSceneActor& a = d->actors[actor];
    if (a.record[88] & kActorBound) {
        int32_t t = a.characterType;
        if (gCutsceneGameHooks.boundActorType) {
            const int32_t offered = gCutsceneGameHooks.boundActorType(c, actor, t);
            // An offer without a loaded record is ignored and the bound type stays.
            if (offered >= 0 && CharTable_FindRecord(gCharTable, nullptr, offered))
                t = offered;
        }
        return t;
    }
    // An unbound actor's type can only be read from its live character, and only if that is a pool
    // instance.
    const void* character = c->actorStates && actor < c->actorStateCount ? c->actorStates[actor].actor : nullptr;
    return IsPoolCharacter(character) ? static_cast<const CharacterInstance*>(character)->typeId : -1;
}

void CutsceneActors_FillRecords(LevelCutsceneSet* set, LevelCutscene* c)
{
    if (!set || !c || !c->actorStates)
        return;
    const int32_t actors = c->actorStateCount;
    if (set->attachments) {
        uint32_t next = 0;
        for (int32_t k = 0; k < actors; ++k) {
            if (!c->actorStates[k].actor)
                continue;
            const CharacterParams* p = TypeParams(CutsceneActor_RecordType(c, k));
            // The limit matters because the hooks may choose a type with more used slots than the
            // one counted at binding.
            for (int32_t i = 0; p && i < 5 && next < set->attachmentMax; ++i)
                if (p->attachmentSlots[i] < 255) {
                    set->attachments[next].slot = p->attachmentSlots[i];
                    set->attachments[next++].actor = static_cast<int16_t>(k);
                }
        }
        // The tail is reset so that records left from an earlier cutscene do not name its slots
        // and actors.
        for (; next < set->attachmentMax; ++next) {
            set->attachments[next].slot = 255;
            set->attachments[next].actor = -1;
        }
    }
    if (set->effects) {
        uint32_t next = 0;
        for (int32_t k = 0; k < actors && next < set->effectMax; ++k) {
            if (!c->actorStates[k].actor)
                continue;
            const CharacterParams* p = TypeParams(CutsceneActor_RecordType(c, k));
            if (!p || p->effectId == 0xFFFF)
                continue;
            CutsceneEffectRecord& r = set->effects[next++];
            // The id is stored low byte first: 0x0123 becomes 0x23, 0x01.
            r.id[0] = static_cast<uint8_t>(p->effectId & 0xFF);
            r.id[1] = static_cast<uint8_t>(p->effectId >> 8);
            r.model = p->effectModel;
            r.actor = static_cast<int16_t>(k);
            // Only this bit changes, so the record's other flags survive, as they do when the tail
            // is cleared below.
            r.flags |= kCutsceneEffectInUse;
        }
        for (; next < set->effectMax; ++next) {
            CutsceneEffectRecord& r = set->effects[next];
            r.id[0] = r.id[1] = 0xFF;
            r.model = nullptr;
            r.actor = -1;
            r.flags &= static_cast<uint8_t>(~kCutsceneEffectInUse);
        }
    }
}

void CutsceneActors_ReleaseRecords(LevelCutsceneSet* set)
{
    if (!set)
        return;
    auto release = [](int32_t& handle) {
        // The records' handles are emitters, as the scene effects' are.
        if (handle != -1)
            SceneAnim_ReleaseParticleEmitter(handle);
        // -1 marks an empty handle, so releasing the records twice does not release an emitter
        // twice.
        handle = -1;
    };
    for (uint32_t i = 0; set->attachments && i < set->attachmentMax; ++i)
        release(set->attachments[i].handle);
    for (uint32_t i = 0; set->effects && i < set->effectMax; ++i) {
        release(set->effects[i].handles[0]);
        release(set->effects[i].handles[1]);
        set->effects[i].flags &= static_cast<uint8_t>(~kCutsceneEffectInUse);
    }
}
