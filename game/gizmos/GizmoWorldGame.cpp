// The game's routines behind the gizmo framework's world hooks: the
// characters' used gizmo, the scene specials' instance bytes and objects
// parameter, the animation sets' forwarding, the level's gizmos by name, its
// flow graph and the play mode.
#include "game/builder/BuilderEditor.h"
#include "game/aiscript/AICharacterPass.h"
#include "game/characters/CharacterBody.h"
#include "game/aiscript/AIGameFlowBoxActions.h"
#include "game/aiscript/AIGameHooks.h"
#include "game/gizmos/GizmoWorld.h"

#include "game/builder/BuilderFind.h"
#include "game/builder/BuilderPieces.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/LevelScripts.h"
#include "game/chartypes/CharList.h"
#include "game/gizmos/GameAnimSet.h"
#include "game/gizmos/GizmoBase.h"
#include "game/gizmos/GizmoGameAnims.h"
#include "game/gizmos/GizmoSys.h"
#include "game/levels/GameWorld.h"
#include "game/levels/AreaText.h"
#include "game/levels/LevelTable.h"
#include "game/specials/KuboSpecial.h"
#include "game/characters/ActionBlock.h"
#include "game/app/PlayModes.h"
#include "gameapi/ai/AISystem.h"
#include "gameapi/scene/SceneObject.h"

namespace {

// Bounds check shared by the index-based character hooks: a missing array, a negative index or one
// at or past gCharacterCount gives null, which those hooks treat as nothing to do.
CharacterInstance* CharacterAt(int32_t i)
{
    return gCharacterInstances && i >= 0 && i < gCharacterCount ? &gCharacterInstances[i] : nullptr;
}

// The level's character list: type ids ending with kCharIdEnd; null until the level has one.
const CharIdEntry* LevelCharacters(WorldInfo* level)
{
    return level && level->level ? level->level->charList : nullptr;
}

} // namespace

bool GizmoWorld_BuilderPlayActive(WorldInfo* level)
{
    // All four conditions must hold; a level marked as built by the builder still runs its gizmos
    // normally unless it also has a builder record and the builder is in mode 1.
    return level && level->builderRecord && level->level && (level->level->flags2 & kLevel2BuiltByBuilder) &&
           gBuilderMode == 1;
}

bool GizmoWorld_PieceStartsInvisible(WorldInfo* level, GizmoBase* gizmo)
{
    const BuilderPiece* piece = Builder_PieceOfTemplate(level, gizmo, true);
    return piece && (piece->flags & kPieceStartInvisible);
}

void* GizmoWorld_CharacterUsedGizmo(int32_t i)
{
    CharacterInstance* c = CharacterAt(i);
    // The cast to GizmoBase comes before the conversion to void*, so the caller must cast the
    // result back to GizmoBase* and to no other type.
    return c && c->actionGizmo ? static_cast<GizmoBase*>(c->actionGizmo) : nullptr;
}

void GizmoWorld_ClearCharacterUsedGizmo(int32_t i)
{
    if (CharacterInstance* c = CharacterAt(i))
        c->actionGizmo = nullptr;
}

void GizmoWorld_SetCharacterAction(int32_t i, int32_t action)
{
    if (CharacterInstance* c = CharacterAt(i))
        Character_SetAction(&c->typeBlock.action, int16_t(action));
}

int32_t GizmoWorld_CharacterListCount(WorldInfo* level)
{
    const CharIdEntry* list = LevelCharacters(level);
    // -1 tells a level without a list from one whose list is empty, which counts 0.
    if (!list)
        return -1;
    int32_t n = 0;
    while (list[n].character != kCharIdEnd)
        ++n;
    return n;
}

// Name of the i-th entry in the level's list, found through the game-wide character list. The kind
// is written only on success, so a caller must not read it after a null result.
const char* GizmoWorld_CharacterEntryName(WorldInfo* level, int32_t i, uint8_t* kind)
{
    const CharIdEntry* list = LevelCharacters(level);
    if (!list || i < 0)
        return nullptr;
    // The list carries no length, so the entries before i are walked first. With two entries, i =
    // 5 stops at k = 2 on the end mark; i = 2 passes the loop and is caught by the end test below.
    for (int32_t k = 0; k < i; ++k)
        if (list[k].character == kCharIdEnd)
            return nullptr;
    const CharIdEntry& e = list[i];
    // The end mark is tested before the id is used as an index, and an id beyond the game's list
    // gives null.
    if (e.character == kCharIdEnd || !gCharList || e.character >= gCharListCount)
        return nullptr;
    if (kind)
        *kind = e.kind;
    return gCharList[e.character].name;
}

uint8_t GizmoWorld_SpecialGetInstanceByte(KuboSpecial* s)
{
    return s ? ClassObject_GetUserByte(s->object) : uint8_t{0};
}

void GizmoWorld_SpecialSetInstanceByte(KuboSpecial* s, uint8_t value)
{
    if (s)
        ClassObject_SetUserByte(s->object, value);
}

void GizmoWorld_SpecialObjectsParam(KuboSpecial* s, uint32_t value)
{
    if (s)
        s->SetKeepBody(value);
}

void GizmoWorld_SpecialsSetInstanceByte(WorldInfo* level, uint8_t value)
{
    SpecialSystem* system = level ? level->specialSystem : nullptr;
    for (KuboSpecial* s = system ? system->specials.First() : nullptr; s; s = CSListHeader<KuboSpecial>::Next(s))
        ClassObject_SetUserByte(s->object, value);
}

void GizmoWorld_AnimObjectsParam(GameAnimSet* set, uint32_t value)
{
    GameAnimSet_SetEngineField176(set, int32_t(value));
}

// A non-zero value plays the set at speed factor 1.0; zero stops the whole set.
void GizmoWorld_AnimPlay(GameAnimSet* set, int32_t on)
{
    if (on)
        GameAnimSet_Play(set, 1.0f, 0, 0);
    else
        GameAnimSet_StopAll(set);
}

GizmoBase* GizmoWorld_FindByName(WorldInfo* level, int32_t type, const char* name, bool referenceableOnly)
{
    GizmoBase* g = GizmoSys_FindManagedGizmo(GizmoWorld_GizmoSys(level), type, name);
    // The filter runs after the look-up: if the gizmo found is not referenceable the answer is
    // null, and no further gizmo of that name is tried.
    return g && (!referenceableOnly || (g->flags & kGizmoReferenceable)) ? g : nullptr;
}

uintptr_t GizmoWorld_LevelScriptContext(WorldInfo* level, int32_t i)
{
    // The index is held against both the number of scripts in use and the fixed size
    // kLevelScripts, so a record not in use gives 0 instead of a stale address.
    return level && i >= 0 && i < gLevelScripts.count && i < kLevelScripts
               ? reinterpret_cast<uintptr_t>(&gLevelScripts.records[i].instance)
               : 0;
}

// The argument must be 0 or the address of an AICreature, since it is cast straight back to one.
uintptr_t GizmoWorld_OpponentContext(uintptr_t scriptContext)
{
    const AICreature* opponent = scriptContext ? reinterpret_cast<const AICreature*>(scriptContext)->opponent
                                               : nullptr;
    if (!opponent)
        return 0;
    // An override script takes precedence over the opponent's own instance.
    return reinterpret_cast<uintptr_t>(opponent->scriptOverride ? opponent->scriptOverride
                                                                : opponent->scriptInstance);
}

int32_t GizmoWorld_CharacterCount()
{
    return gCharacterInstances ? gCharacterCount : 0;
}

bool GizmoWorld_FreePlay()
{
    return gPlayState.freePlay != 0;
}

const char* GizmoWorld_SpecialName(KuboSpecial* s) { return s ? s->Name() : nullptr; }
bool GizmoWorld_SpecialState(KuboSpecial* s) { return s && s->QueryState(0) != 0; }
void GizmoWorld_SpecialEnable(KuboSpecial* s, int32_t on)
{
    if (s)
        s->EnableObject(on);
}
void GizmoWorld_SpecialPlay(KuboSpecial* s, int32_t on)
{
    if (s)
        s->SetAnimFlag24(on);
}
// -1 marks a missing special, as 0 could be taken for a real count; the time below has no such
// mark and falls back to 0.
float GizmoWorld_SpecialFrameCount(KuboSpecial* s) { return s ? s->GetAnimFrameCount() : -1.0f; }
float GizmoWorld_SpecialAnimTime(KuboSpecial* s) { return s ? s->GetAnimTime() : 0.0f; }
void GizmoWorld_SpecialFlag(KuboSpecial* s)
{
    if (s)
        s->flags |= kSpecialSaveMatrix;
}
uint32_t GizmoWorld_SpecialQueryState(KuboSpecial* s, uint32_t query) { return s ? s->QueryState(query) : 0u; }
bool GizmoWorld_HasSpecialSystem(WorldInfo* level) { return level && level->specialSystem; }
void GizmoWorld_SpecialTrackProgress(WorldInfo* level, KuboSpecial* s)
{
    // Looking a special up by its name gives it its progress number.
    if (level && s && s->useNumber == 0 && s->Name())
        SpecialSystem_FindSpecial(level->specialSystem, s->Name(), 0);
}

bool GizmoWorld_BuilderPresent() { return theBuilderEditor != nullptr; }

// The level is ignored: the search goes through the global AI system, and finds nothing while
// there is none.
void* GizmoWorld_FindCharacter(WorldInfo*, const char* name)
{
    return gLevelAISystem ? AIGame_FindCharacterByName(gLevelAISystem, name) : nullptr;
}
// Unlike most hooks here, this one and the flags getter below need a non-null character.
uint8_t GizmoWorld_CharacterIndex(void* c) { return static_cast<CharacterInstance*>(c)->index; }
uint32_t GizmoWorld_CharacterFlags(void* c) { return static_cast<CharacterInstance*>(c)->stateFlags; }
const float* GizmoWorld_CharacterLocator(void* character, int32_t locator)
{
    auto* c = static_cast<CharacterInstance*>(character);
    // The range test stands before Character_HasLocator so that an index outside 0 to 63 never
    // reaches it or the array. The cached flag is required because the matrix is read from the
    // stored array, not computed here.
    if (!c || locator < 0 || locator >= 64 || !Character_HasLocator(c, locator) ||
        !(c->typeBlock.flags3804 & kCharLocatorsCached))
        return nullptr;
    return c->typeBlock.locators[locator];
}

KuboSpecial* GizmoWorld_ActionTargetSpecial(GIZFLOW* flow, char** argv, int32_t argc)
{
    return AIGame_FlowSpecialByWords(flow, argv, argc, nullptr);
}
GizmoBase* GizmoWorld_ActionTargetGizmo(GIZFLOW* flow, char** argv, int32_t argc)
{
    return AIGame_FlowGizmoByWords(flow, argv, argc, nullptr);
}
