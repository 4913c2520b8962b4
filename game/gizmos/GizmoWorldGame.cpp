// The game's routines behind the gizmo framework's world hooks: the
// characters' used gizmo, the scene specials' instance bytes and objects
// parameter, the animation sets' forwarding, the level's gizmos by name, its
// flow graph and the play mode.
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
#include "game/actions/ActionBlock.h"
#include "game/app/PlayModes.h"
#include "gameapi/ai/AISystem.h"
#include "gameapi/scene/SceneObject.h"

namespace {

CharacterInstance* CharacterAt(int32_t i)
{
    return gCharacterInstances && i >= 0 && i < gCharacterCount ? &gCharacterInstances[i] : nullptr;
}

// The level's character list: type ids ending with kCharIdEnd; null until the level has one.
const CharIdEntry* LevelCharacters(WorldInfo* level)
{
    return level && level->level ? level->level->charList : nullptr;
}

template <typename T>
void Fill(T*& slot, T* value)
{
    if (!slot)
        slot = value;
}

} // namespace

bool GizmoWorld_BuilderPlayActive(WorldInfo* level)
{
    return level && level->builderRecord && level->level && (level->level->flags2 & kLevel2BuiltByBuilder) &&
           gBuilderMode == 1;
}

bool GizmoWorld_PieceStartsInvisible(WorldInfo* level, GizmoBase* gizmo)
{
    const BuilderPiece* piece = Builder_PieceOfTemplate(level, gizmo, true);
    return piece && (piece->flags & kPieceStartInvisible);
}

void GizmoWorld_InstallGameHooks()
{
    GizmoWorldHooks& w = gGizmoWorld;
    // A gizmo going away lets go of the characters using it.
    Fill(w.characterCount, +[] { return gCharacterInstances ? gCharacterCount : 0; });
    Fill(w.characterUsedGizmo, +[](int32_t i) -> void* {
        CharacterInstance* c = CharacterAt(i);
        return c && c->actionGizmo ? static_cast<GizmoBase*>(c->actionGizmo) : nullptr;
    });
    Fill(w.clearCharacterUsedGizmo, +[](int32_t i) {
        if (CharacterInstance* c = CharacterAt(i))
            c->actionGizmo = nullptr;
    });
    Fill(w.setCharacterAction, +[](int32_t i, int32_t action) {
        if (CharacterInstance* c = CharacterAt(i))
            Character_SetAction(&c->typeBlock.action, int16_t(action));
    });
    // Gizmos name the characters they follow by the level's character list.
    Fill(w.characterListCount, +[](WorldInfo* level) -> int32_t {
        const CharIdEntry* list = LevelCharacters(level);
        if (!list)
            return -1;
        int32_t n = 0;
        while (list[n].character != kCharIdEnd)
            ++n;
        return n;
    });
    Fill(w.characterEntryName, +[](WorldInfo* level, int32_t i, uint8_t* kind) -> const char* {
        const CharIdEntry* list = LevelCharacters(level);
        if (!list || i < 0)
            return nullptr;
        for (int32_t k = 0; k < i; ++k)
            if (list[k].character == kCharIdEnd)
                return nullptr;
        const CharIdEntry& e = list[i];
        if (e.character == kCharIdEnd || !gCharList || e.character >= gCharListCount)
            return nullptr;
        if (kind)
            *kind = e.kind;
        return gCharList[e.character].name;
    });
    Fill(w.builderMode, +[] { return gBuilderMode; });
    Fill(w.builderIsPlayActive, GizmoWorld_BuilderPlayActive);
    Fill(w.pieceStartsInvisible, GizmoWorld_PieceStartsInvisible);

    // Scene specials.
    Fill(w.specialGetInstanceByte, +[](KuboSpecial* s) { return s ? ClassObject_GetUserByte(s->object) : uint8_t{0}; });
    Fill(w.specialSetInstanceByte, +[](KuboSpecial* s, uint8_t value) {
        if (s)
            ClassObject_SetUserByte(s->object, value);
    });
    Fill(w.specialObjectsParam, +[](KuboSpecial* s, uint32_t value) {
        if (s)
            s->SetKeepBody(value);
    });
    Fill(w.specialsSetInstanceByte, +[](WorldInfo* level, uint8_t value) {
        SpecialSystem* system = level ? level->specialSystem : nullptr;
        for (KuboSpecial* s = system ? system->specials.First() : nullptr; s; s = CSListHeader<KuboSpecial>::Next(s))
            ClassObject_SetUserByte(s->object, value);
    });

    // Animation sets.
    Fill(w.animSetInstanceByte, GameAnimSet_SetObjectsInstanceByte);
    Fill(w.animEnable, GameAnimSet_SetObjectsFlagB);
    Fill(w.animObjectsParam, +[](GameAnimSet* set, uint32_t value) { GameAnimSet_SetEngineField176(set, int32_t(value)); });
    Fill(w.animPlay, +[](GameAnimSet* set, int32_t on) {
        if (on)
            GameAnimSet_Play(set, 1.0f, 0, 0);
        else
            GameAnimSet_StopAll(set);
    });
    Fill(w.animFrameCount, GameAnimSet_GetMaxFrames);
    Fill(w.animPlayedFrames, GameAnimSet_GetPlayedFrames);
    Fill(w.animFlag, GameAnimSet_SetSpecialFlag1);
    Fill(w.animQuery, GameAnimSet_CountQuery);

    // The level's gizmos and flow graph, and the play mode.
    Fill(w.findByName, +[](WorldInfo* level, int32_t type, const char* name, bool referenceableOnly) -> GizmoBase* {
        GizmoBase* g = GizmoSys_FindManagedGizmo(GizmoWorld_GizmoSys(level), type, name);
        return g && (!referenceableOnly || (g->flags & kGizmoReferenceable)) ? g : nullptr;
    });
    // Message scopes: a level script's context is its script instance; an
    // opponent's is the script its creature runs.
    Fill(w.levelScriptContext, +[](WorldInfo* level, int32_t i) -> uintptr_t {
        return level && i >= 0 && i < gLevelScripts.count && i < kLevelScripts
                   ? reinterpret_cast<uintptr_t>(&gLevelScripts.records[i].instance)
                   : 0;
    });
    Fill(w.opponentContext, +[](uintptr_t scriptContext) -> uintptr_t {
        const AICreature* opponent = scriptContext ? reinterpret_cast<const AICreature*>(scriptContext)->opponent
                                                   : nullptr;
        if (!opponent)
            return 0;
        return reinterpret_cast<uintptr_t>(opponent->scriptOverride ? opponent->scriptOverride
                                                                    : opponent->scriptInstance);
    });
    Fill(w.freePlay, +[] { return gPlayState.freePlay != 0; });
}
