/*
 * Decides when progress is autosaved, gathers the sound samples a character needs, hashes names,
 * and answers questions about players and gizmos by name. The autosave takes two steps over one
 * AutosaveRecord: a check sets state 1 when progress differs from the record, and a later tick
 * waits for a quiet moment, copies the progress and requests the save. A sound preload list is
 * cleared, filled character by character, then closed with -1 before it is handed on.
 */
#include "game/app/GameFlow.h"

#include "game/characters/CharacterInstance.h"
#include "game/characters/Players.h"
#include "game/chartypes/CharList.h"
#include "game/gizmos/GizmoSys.h"
#include "game/gizmos/GizmoWorld.h"
#include "game/levels/GameWorld.h"
#include "game/app/LevelFlow.h"
#include "game/levels/LevelSteps.h"
#include "game/progress/GameData.h"
#include "game/actions/FixedActionIds.h"
#include "game/app/GameServices.h"
#include "game/app/KuboGame.h"
#include "game/app/PlayFrameSteps.h"
#include "gameapi/sound/SfxSampleTable.h"
#include "ry2api/rycore/rystring.h"

AutosaveRecord gAutosave;
AutosaveInputs gAutosaveInputs;

namespace {
// The record holds the progress copied at the last save request, so one differing field is enough
// to call for a new save.
bool ProgressDiffers(const AutosaveRecord* r)
{
    return gGameData.storyPosition != r->storyPosition || gGameData.progressA != r->progressA ||
           gGameData.progressB != r->progressB;
}
} // namespace

void Game_AutosaveCheck(AutosaveRecord* record, WorldInfo* world, int32_t force)
{
    if (!record)
        return;
    // A forced check and the credits level skip the conditions below, and they replace a waiting
    // state 2 as well.
    if (force || gAutosaveInputs.creditsLevel) {
        record->state = 1;
        return;
    }
    const LevelRecord* level = world ? world->level : nullptr;
    // No level counts as a place that saves. With one, either bit of 0x60 forbids it: flags 0x20
    // blocks the save even when flags2 has 0x40.
    const bool savesHere = !level || (!(level->flags & 0x60) && (level->flags2 & 0x40));
    if (savesHere && gDoorDestination < 0 && !gAutosaveInputs.areaChangePending && record->state == 0 &&
        ProgressDiffers(record))
        record->state = 1;
}

void Game_AutosaveCheckCurrent() { Game_AutosaveCheck(&gAutosave, gCurrentWorld, 0); }

int32_t Game_AutosaveTick(AutosaveRecord* record, WorldInfo* world)
{
    (void)world;
    if (!record)
        return 0;
    if (record->state == 1) {
        const AutosaveInputs& in = gAutosaveInputs;
        // The credits level waits only for its timer to leave zero. Elsewhere one unmet condition
        // leaves state 1 standing, so the next tick asks again.
        const bool proceed = in.creditsLevel ? in.creditsTimer != 0.0f
                                             : !gCutscenePlaying && !gCutsceneActive && !in.engineOverlay &&
                                                   gLevelFlow.pendingMovie == -1 && in.frontEndFade > 0.2f &&
                                                   !in.systemMenuActive;
        if (!proceed)
            return 0;
        // Copying the progress here lets the next unforced check outside the credits level find no
        // difference and stay idle.
        record->state = 0;
        record->storyPosition = gGameData.storyPosition;
        record->progressA = gGameData.progressA;
        record->progressB = gGameData.progressB;
        return FrameworkSave_RequestKind3();
    }
    if (record->state == 2 && !gAutosaveInputs.systemMenuActive) {
        record->state = 0;
        Level_StartTitles();
    }
    return 0;
}

// The text is padded with spaces to the smallest width of 4, 8, 12, 16, 24 or 32 that holds it: 5
// characters hash as 8. Past 32 the rest is ignored. The unsigned arithmetic wraps at 32 bits.
uint32_t Game_NameHash(const char* text)
{
    const int32_t n = RyStrLen(text);
    int32_t width = 32;
    for (int32_t w : {4, 8, 12, 16, 24})
        if (n <= w) {
            width = w;
            break;
        }
    uint32_t h = 5381;
    const int32_t counted = n < 32 ? n : 32;
    for (int32_t i = 0; i < counted; ++i) {
        uint8_t c = static_cast<uint8_t>(text[i]);
        if (c >= 'a' && c <= 'z')
            c = static_cast<uint8_t>(c - 'a' + 'A');
        h = h * 79u + c;
    }
    for (int32_t i = counted; i < width; ++i)
        h = h * 79u + 32u;
    return h;
}

void SfxPreloadList_Clear(SfxPreloadList* list)
{
    if (list)
        list->count = 0;
}

void SfxPreloadList_Add(SfxPreloadList* list, int32_t id)
{
    // A -1 inside the list would end it for the sound system.
    if (!list || id < 0 || list->count >= SfxPreloadList::kCapacity)
        return;
    for (int32_t i = 0; i < list->count; ++i)
        if (list->ids[i] == id)
            return;
    list->ids[list->count++] = id;
}

int32_t SfxPreloadList_End(SfxPreloadList* list)
{
    if (!list)
        return 0;
    // The array has one element more than kCapacity, so the -1 fits a full list. The count stays
    // as it was, and an id added later overwrites the terminator.
    list->ids[list->count] = -1;
    return list->count;
}

namespace {

void AddNamed(SoundInterface* sound, SfxPreloadList* list, const char* name)
{
    if (sound)
        SfxPreloadList_Add(list, Sfx_FindSampleIndex(sound, name));
}

} // namespace

void CharSfx_AddToList(SoundInterface* sound, const CharSfxSource* c, SfxPreloadList* list)
{
    if (!c || !list || !(c->listFlags & 0x2))
        return;
    if (c->secondFlags & 0x20)
        SfxPreloadList_Add(list, 196);
    if (c->modelCapability & 0x80)
        SfxPreloadList_Add(list, 204);
    // Every slot but 1 is taken. The order matters once the list nears its capacity, since ids
    // added after that are dropped.
    static constexpr int8_t kSlotOrder[] = {2,  3,  5,  4,  6,  7,  8,  21, 9,  10, 11, 12,
                                            22, 23, 13, 14, 15, 16, 17, 18, 19, 20, 0};
    if (c->soundSlots)
        for (int8_t slot : kSlotOrder)
            SfxPreloadList_Add(list, c->soundSlots[slot]);
    if (c->towCable)
        for (const char* name : {"TowCable_Fire", "TowCable_Latch", "TowCable_Detach", "TowCable_Snap"})
            AddNamed(sound, list, name);
    if (c->electricBars)
        AddNamed(sound, list, "Elec_Bars_Loop");
    if (c->poo)
        AddNamed(sound, list, "Kubo_Poo");
    if (c->plop)
        AddNamed(sound, list, "Kubo_PLOP");
    if (c->flies)
        AddNamed(sound, list, "FliesLp");
}

void Game_RunGameObjectHook()
{
    if (gKuboGame)
        gKuboGame->OnPermDataLoaded();
}

GizmoBase* Game_FindNamedObject(void*, const char* name, void*)
{
    if (!name || !*name)
        return nullptr;
    return GizmoSys_FindManagedGizmo(GizmoWorld_GizmoSys(gCurrentWorld), -1, name);
}

float Gizmo_IsFlaggedByName(const char* name, GizmoBase* gizmo)
{
    // The name is tested first, so an empty one gives 0.0 even when a gizmo is passed in.
    if (!name || !*name)
        return 0.0f;
    if (!gizmo)
        gizmo = Game_FindNamedObject(nullptr, name, nullptr);
    return gizmo && (gizmo->flags & kGizmoActive) ? 1.0f : 0.0f;
}

float Player_HasName(const char* name)
{
    for (int i = 0; i < 2; ++i) {
        const CharacterInstance* c = PlayerSlots[i];
        if (c && (c->stateFlags & kCharacterPlayerControlled) && c->record && c->entry &&
            RyStrICmp(c->entry->name, name) == 0)
            return 1.0f;
    }
    return 0.0f;
}
