/*
 * Loads a level's cutscenes into the caller's memory region and takes them from queue to end.
 * LevelCutscenes_Load builds the set; Cutscene_StartQueued and Cutscene_StartLevelOpening hand
 * queued or chosen cutscenes to Cutscene_Start, which hides what they replace, sets speed, music
 * and camera and makes a taking-over one current. Cutscene_FinishEnded works off the ended list
 * and, for the current cutscene, has Cutscene_Release put the world back. The steps share
 * gCutscenes, whose pointers reach into the set's region without owning anything there, so
 * LevelCutscenes_Destroy must run before that region is reused.
 */
#include "game/cutscenes/CutscenePlay.h"
#include "game/cutscenes/CutsceneInternal.h"
#include "game/levels/AreaPlayedCutscenes.h"

#include "game/cutscenes/ClipList.h"
#include "game/cutscenes/CommonObjects.h"
#include "game/cutscenes/CutsceneActors.h"
#include "game/cutscenes/CutsceneCharacters.h"
#include "game/cutscenes/CutsceneNeighbours.h"
#include "game/cutscenes/CutsceneReflections.h"
#include "game/cutscenes/CutsceneTable.h"
#include "game/camera/GameCamera.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/Players.h"
#include "game/chartypes/CharList.h"
#include "game/app/LevelFlow.h"
#include "game/hud/GamePanel.h"
#include "game/hud/HudCutscene.h"
#include "game/hud/StatusDisplay.h"
#include "game/levels/AreaTable.h"
#include "game/levels/GameWorld.h"
#include "game/controls/GamePads.h"
#include "game/levels/LevelSelection.h"
#include "game/levels/LevelTable.h"
#include "game/app/GameRules.h"
#include "game/sound/GameSfx.h"
#include "game/app/PlayModes.h"
#include "gameapi/cutscene/SceneAnimEffects.h"
#include "gameapi/effects/objects/part/ParticleSystem.h"
#include "gameapi/levels/LevelContainer.h"
#include "gameapi/framework/GameFramework.h"
#include "gameapi/gui/GUITextPrint.h"
#include "gameapi/sound/SfxPlayer.h"
#include "game/transitions/FrameFx.h"
#include "game/transitions/ScreenFade.h"
#include "ry2api/ry3d/ryprim.h"
#include "ry2api/ry3d/ryrenderstate.h"
#include "ry2api/rycore/rymemorymanager.h"
#include "ry2api/rycore/rymusic.h"
#include "ry2api/rycore/ryparse.h"
#include "ry2api/rycore/rystring.h"
#include "ry2api/rysound3/rymusicplayer.h"
#include "ry2api/rysound3/rysoundsystem.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

CutsceneState gCutscenes;

// Before the framework exists the time is 0, so a speed worked out from it is 0 as well.
float Cutscene_FrameTime() { return gGameFramework ? gGameFramework->frame.frameTime : 0.0f; }
int32_t Cutscene_FrameCounter() { return gGameFramework ? static_cast<int32_t>(gGameFramework->frame.frameCount) : 0; }
CutsceneGameHooks gCutsceneGameHooks{};
// Bits raised by cutscene events. A taking-over cutscene has its own bits cleared when it starts
// and again when it ends as the current one.
uint32_t CutsceneEventBits = 0;

namespace {

constexpr uint32_t kMusicKind = 16;

// Fixes the argument so that the function fits the padsPressed service, which takes none.
uint32_t PlayersPadsPressed() { return Cutscene_PadsPressed(true); }

} // namespace

// The kind-16 music lives in the framework's music player; without one
// (before the sound start-up) there is none to cue or wait for.
void CutsceneMusic_Cue(int32_t track)
{
    if (RyMusicCurrent)
        RyMusicSetKindTrack(RyMusicCurrent, kMusicKind, track);
}
void CutsceneMusic_Play(int32_t options)
{
    if (RyMusicCurrent)
        RyStreamPlayTrack(RyMusicCurrent, kMusicKind, static_cast<uint32_t>(options));
}
int32_t CutsceneMusic_Resume() { return RyMusicCurrent ? RyMusicResumeKinds(RyMusicCurrent, kMusicKind) : 0; }
void CutsceneMusic_Pause()
{
    if (RyMusicCurrent)
        RyMusicPauseKinds(RyMusicCurrent, kMusicKind);
}

// One full-screen rectangle with the game's fade material, the alpha in the
// colour's top byte.
void Cutscene_DrawFadeRect(int32_t alpha)
{
    // An alpha of 128 becomes 0x80000000. Values have to stay within 0 to 255, since the bits
    // above are shifted out and 256 would draw as 0.
    RyDrawRect(0, 0, 10240, 3584, static_cast<uint32_t>(alpha) << 24, FrameFx_Materials().fade);
}

CutsceneServices CutsceneServices_Defaults()
{
    CutsceneServices s{};
    s.padsPressed = PlayersPadsPressed;
    return s;
}
CutsceneServices gCutsceneServices = CutsceneServices_Defaults();

int32_t CutsceneMusic_State(int32_t track)
{
    return RyMusicCurrent ? RyMusicGetTrackState(RyMusicCurrent, kMusicKind, track) : 0;
}

void CutsceneMusic_Stop(bool fade)
{
    if (RyMusicCurrent)
        RyMusicStopKinds(RyMusicCurrent, kMusicKind, fade ? 1u : 0u);
}

namespace {

using namespace cutscene_detail;
// Entries outside 0 to 31 are passed over, because a shift by such a count is undefined for a
// 32-bit word. An entry with bit 3 clears 0x8.
void ClearEventBits(const LevelCutscene* c)
{
    for (const CutsceneEventBit& e : c->eventBits)
        if (e.bit >= 0 && e.bit < 32)
            CutsceneEventBits &= ~(1u << e.bit);
}

// A directory "a" and a name "b" with ".txt" give cut\a\b.txt. Missing parts become empty, and
// snprintf cuts an overlong path to the buffer and still ends it with a zero.
void Join(char* out, size_t size, const CutsceneDef* def, const char* ext)
{
    snprintf(out, size, "cut\\%s\\%s%s", def->dir ? def->dir : "", def->name ? def->name : "", ext);
}

} // namespace

// The set, its cutscenes and their records are placed in the region between *cursor and end, and
// *cursor ends up behind them. Null means that nothing is kept: the cursor is then back at its
// starting value, also when no definition yields a cutscene, so a returned set holds at least one.
LevelCutsceneSet* LevelCutscenes_Load(uint8_t** cursor, uint8_t* end, int32_t levelIndex, WorldInfo* world)
{
    if (!cursor || !*cursor || !end || !gCutsceneDefs)
        return nullptr;
    uint8_t* const start = *cursor;
    // Rounds the cursor up to the alignment, which must be a power of two, and moves it only when
    // the block fits. From 0x1003, 8 bytes aligned to 4 are placed at 0x1004 and leave the cursor
    // at 0x100C.
    auto take = [&](size_t size, size_t align) -> void* {
        const uintptr_t at = (reinterpret_cast<uintptr_t>(*cursor) + align - 1) & ~(align - 1);
        if (at + size > reinterpret_cast<uintptr_t>(end))
            return nullptr;
        *cursor = reinterpret_cast<uint8_t*>(at + size);
        return reinterpret_cast<void*>(at);
    };
    void* header = take(sizeof(LevelCutsceneSet), alignof(LevelCutsceneSet));
    if (!header) {
        *cursor = start;
        return nullptr;
    }
    auto* set = new (header) LevelCutsceneSet();
    cutSceneHooks.draw.store(CutsceneChar_Draw); // the actors of level cutscenes
    cutSceneHooks.actorsReset.store(CutsceneAnim_ResetActors);
    cutSceneHooks.actorRedirect.store(CutsceneActor_Redirect);
    // One bit per character type that an actor of the set's scenes plays.
    const size_t typeWords = gCharListCount > 0 ? (static_cast<size_t>(gCharListCount) + 31) / 32 : 0;
    // Rounded up to whole words: 32 types need one word, 33 need two.
    if (typeWords) {
        set->characterTypes = static_cast<uint32_t*>(take(typeWords * sizeof(uint32_t), alignof(uint32_t)));
        if (!set->characterTypes) {
            *cursor = start;
            return nullptr;
        }
        memset(set->characterTypes, 0, typeWords * sizeof(uint32_t));
    }
    // The number of cutscenes is known only after the loop, so their pointers gather here and are
    // copied into the region in one piece.
    LevelCutscene* kept[kLevelCutsceneCapacity];
    int32_t count = 0;
    const LevelRecord* level = Level_FindByIndex(levelIndex);
    const uint32_t levelFlags = level ? level->flags : 0;
    // One set of scratch lists serves the scripts of the whole loop. It comes from the heap, so it
    // takes no room in the region, and is deleted once the loop is over.
    auto* lists = new (std::nothrow) CutsceneScratchLists();
    if (!lists) {
        *cursor = start;
        return nullptr;
    }
    char path[300];
    for (int32_t i = 0; i < gCutsceneDefCount && count < kLevelCutsceneCapacity; ++i) {
        CutsceneDef& d = gCutsceneDefs[i];
        if (!TakenForLevel(d, levelIndex, world))
            continue;
        // A cutscene that turns out not to load gives back all it took from here on, script data
        // included. When not even the cutscene itself fits, the loop ends and those already kept
        // remain.
        uint8_t* mark = *cursor;
        void* at = take(sizeof(LevelCutscene), alignof(LevelCutscene));
        if (!at)
            break;
        // The binding counts this cutscene's records; the set keeps the most
        // any one cutscene needs.
        const uint32_t maxAttachments = set->attachmentMax, maxEffects = set->effectMax;
        set->attachmentMax = set->effectMax = 0;
        // Must run on both ways on from here, the rejected cutscene and the kept one, or the
        // maximum of the earlier ones is lost. With 5 so far and 3 for this cutscene, the set goes
        // back to 5.
        auto keepMaxima = [&] {
            set->attachmentMax = std::max(set->attachmentMax, maxAttachments);
            set->effectMax = std::max(set->effectMax, maxEffects);
        };
        auto* c = new (at) LevelCutscene();
        // The defaults come before the script, which may be absent; the finishing step runs either
        // way.
        LevelCutscene_SetDefaults(c, gCutsceneGizmoSystemRuns);
        Join(path, sizeof path, &d, ".txt");
        if (RyParser* p = RyParOpenFile(path)) {
            CutsceneScript_Read(p, c, lists, world, cursor, end);
            RyParCloseFile(p);
        }
        CutsceneScript_Finish(c, lists, cursor, end);
        // Decided after the script has been read, because the script can set the flags tested
        // first. Otherwise an object definition, plain play, or an intro, midtro or outro level
        // lets the scene load.
        const bool load = (c->flags & (kCutsceneInGame | kCutsceneAlwaysLoad)) || (d.flags & kCutsceneDefObject) ||
                          Game_IsPlainPlay() != 0 || (levelFlags & (kLevelIntro | kLevelMidtro | kLevelOutro));
        Join(path, sizeof path, &d, ".cu2");
        if (!load || !CutsceneScene_Load(c, path, cursor, end) || !c->instance) {
            *cursor = mark;
            keepMaxima();
            continue;
        }
        // Animation frames per game frame: 30 fps at a frame time of 1/60 s gives 0.5.
        // Cutscene_Start works it out anew from the frame time then current.
        c->instance->speed = c->fps * Cutscene_FrameTime();
        // Named objects resolve against the level's scene first, then the
        // common objects; the first scene to have a name keeps it.
        if (world && c->instance->base) {
            CutScene_BindActors(c->instance->base, world->levelScene);
            if (RyGScene* const* common = CommonObjects_Scenes(world))
                for (; *common; ++common)
                    CutScene_BindActors(c->instance->base, *common);
        }
        CutsceneScene_BindActors(set, c->instance->base);
        LevelCutscene_CreateActorStates(c, cursor, end);
        // Takes no bytes and only moves the cursor to a multiple of 16 for what follows.
        take(0, 16);
        c->def = &d;
        kept[count++] = c;
        keepMaxima();
    }
    delete lists;
    if (count == 0) {
        *cursor = start;
        return nullptr;
    }
    auto** objects = static_cast<LevelCutscene**>(take(sizeof(LevelCutscene*) * count, alignof(LevelCutscene*)));
    if (!objects) {
        // The cutscenes are already complete here, so their actor states, instances and scenes
        // have to be released one by one before the cursor goes back.
        for (int32_t i = 0; i < count; ++i) {
            // The instances live in the region given back below.
            LevelCutscene_ReleaseActorStates(kept[i]);
            SceneAnim_Destroy(kept[i]->instance);
            kept[i]->instance = nullptr;
            CutsceneScene_Destroy(kept[i]);
        }
        *cursor = start;
        return nullptr;
    }
    memcpy(objects, kept, sizeof(LevelCutscene*) * count);
    set->objects = objects;
    set->count = count;
    // The records the cutscenes share; without room a cutscene fills none.
    if (set->attachmentMax)
        if (void* at = take(sizeof(CutsceneAttachmentRecord) * set->attachmentMax, alignof(CutsceneAttachmentRecord))) {
            set->attachments = static_cast<CutsceneAttachmentRecord*>(at);
            for (uint32_t i = 0; i < set->attachmentMax; ++i)
                new (&set->attachments[i]) CutsceneAttachmentRecord{};
        }
    if (set->effectMax)
        if (void* at = take(sizeof(CutsceneEffectRecord) * set->effectMax, alignof(CutsceneEffectRecord))) {
            set->effects = static_cast<CutsceneEffectRecord*>(at);
            for (uint32_t i = 0; i < set->effectMax; ++i)
                new (&set->effects[i]) CutsceneEffectRecord{};
        }
    return set;
}

// Releases what the cutscenes hold but frees no memory, since set and cutscenes lie in the region
// given to LevelCutscenes_Load. The cleared instance and scene pointers keep later users of a
// cutscene from reaching destroyed ones.
void LevelCutscenes_Destroy(LevelCutsceneSet* set)
{
    if (!set)
        return;
    for (int32_t i = 0; i < set->count; ++i) {
        LevelCutscene* c = set->objects[i];
        if (!c)
            continue;
        LevelCutscene_ReleaseActorStates(c);
        if (c->instance)
            SceneAnim_Destroy(c->instance);
        CutsceneScene_Destroy(c);
        if (gCutscenes.current == c)
            gCutscenes.current = nullptr;
        // Only compares the pointer, so it may follow the destruction, but it has to come before
        // the instance is cleared.
        Cutscene_ForgetCamera(c->instance);
        c->instance = nullptr;
        c->scene = nullptr;
    }
}

LevelCutscene* LevelCutscenes_FindByName(LevelCutsceneSet* set, const char* name)
{
    if (!set || !name)
        return nullptr;
    // Entries must not be null, which holds for sets from LevelCutscenes_Load; one without a
    // definition is passed over.
    for (int32_t i = 0; i < set->count; ++i)
        if (set->objects[i]->def && RyStrICmp(set->objects[i]->def->name, name) == 0)
            return set->objects[i];
    return nullptr;
}

// The name is used only when no cutscene is given. Null means that nothing was added: none found,
// all eight places taken, or the cutscene already animating, current or queued, so it can't stand
// in the queue twice.
LevelCutscene* Cutscene_Queue(LevelCutscene* c, LevelCutsceneSet* set, const char* name)
{
    if (!c)
        c = LevelCutscenes_FindByName(set, name);
    if (!c || gCutscenes.queueCount >= 8 || Animating(c->instance) || gCutscenes.current == c || IsQueued(c))
        return nullptr;
    gCutscenes.queue[gCutscenes.queueCount++] = c;
    return c;
}

void Cutscene_ForgetCamera(SceneAnimInstance* instance)
{
    // Acts only for the instance that has the camera, so ending one cutscene leaves another's
    // camera alone. The stored position loses its validity together with its owner.
    if (instance && gCutscenes.currentCamera == instance) {
        gCutscenes.currentCamera = nullptr;
        gCutscenes.cameraPositionValid = 0;
    }
}

// Null asks about any cutscene at all. A queued one counts as active although it hasn't started,
// unlike in Cutscene_IsBusy, which looks at the current and the requested one.
bool Cutscene_IsActive(const LevelCutscene* cutscene)
{
    const CutsceneState& st = gCutscenes;
    if (!cutscene)
        return st.current || st.queueCount > 0;
    if (st.current == cutscene)
        return true;
    for (int32_t i = 0; i < st.queueCount && i < 8; ++i)
        if (st.queue[i] == cutscene)
            return true;
    return false;
}
uint32_t Cutscene_PadsPressed(bool players)
{
    uint32_t bits = 0;
    bool anyPlayer = false;
    for (int32_t k = 0; players && k < 2; ++k)
        if (const CharacterInstance* c = PlayerSlots[k]) {
            // A player in a slot counts even when its control is inactive, and then the raw pads
            // below aren't read. They serve only when both slots are empty or players is false.
            anyPlayer = true;
            if (c->typeBlock.control && c->typeBlock.control->active)
                bits |= c->typeBlock.control->requested;
        }
    if (!anyPlayer && gGamePads)
        bits = gGamePads[0].requested | gGamePads[1].requested;
    return bits;
}

bool Cutscene_IsBusy() { return gCutscenes.current || gCutscenes.requested; }
void Cutscene_ClearRequest() { gCutscenes.requested = nullptr; }
void Cutscene_ClearQueue() { gCutscenes.queueCount = 0; }

// Does nothing unless a clip is selected. The bits are applied in turn, so an object with both 1
// and 2 ends up hidden.
void Cutscene_ApplyPlayerObjects(LevelCutscene* c)
{
    if (!c || !ClipList_GetSelected())
        return;
    for (int32_t i = 0; i < c->playerObjectCount && c->playerObjects; ++i) {
        const CutscenePlayerObject& o = c->playerObjects[i];
        if (o.flags & 1u)
            CutsceneSceneSpecial_Show(o.scene, o.special, true);
        if (o.flags & 2u)
            CutsceneSceneSpecial_Show(o.scene, o.special, false);
        if (o.flags & 4u)
            CutsceneSceneSpecial_ToAnimationEnd(o.scene, o.special);
    }
}

void Cutscene_StartQueued(WorldInfo* world)
{
    const int32_t n = gCutscenes.queueCount;
    LevelCutscene* queued[8];
    memcpy(queued, gCutscenes.queue, sizeof queued);
    // The queue is copied and emptied before the first start, so a cutscene queued by a start hook
    // isn't lost but waits for the next call.
    gCutscenes.queueCount = 0;
    for (int32_t i = 0; i < n; ++i)
        Cutscene_Start(world, queued[i]);
    const bool titles = world && world->level && world->level == gTitlesLevel;
    // Flagged music is cut without a fade once no cutscene is current, except in the titles level,
    // where it plays on.
    if (!titles && gCutscenes.musicFlag && !gCutscenes.current) {
        CutsceneMusic_Stop(false);
        gCutscenes.musicFlag = 0;
    }
}

void Cutscene_StartLevelOpening(WorldInfo* world)
{
    // A level starting in one area ends the visit of every other.
    const AreaRecord* area = world ? world->area : nullptr;
    for (int32_t i = 0; gAreas && i < gAreaCount; ++i)
        if (&gAreas[i] != area)
            Area_ForgetPlayedCutscenes(&gAreas[i]);
    CutsceneActors_RebindPlayers(world ? world->cutscenes : nullptr);
    gCutscenes.current = nullptr;
    gCutscenes.barsLevel = 0.0f;
    LevelCutsceneSet* set = world ? world->cutscenes : nullptr;
    if (!set || gGameConfig.cutscenesOff) {
        // With cutscenes off or no set in the world, queue and request are dropped, so nothing
        // left over starts later in the level.
        gCutscenes.queueCount = 0;
        gCutscenes.requested = nullptr;
        return;
    }
    // The first source with a result wins: the request, the selected clip's name, the set's first
    // cutscene if a clip is selected, a definition flagged as level intro, and last the search for
    // chained cutscenes.
    LevelCutscene* pick = nullptr;
    if (CutsceneDef* r = gCutscenes.requested) {
        gCutscenes.requested = nullptr;
        pick = LevelCutscenes_FindByName(set, r->name);
    }
    if (!pick)
        if (CutsceneClip* clip = ClipList_GetSelected())
            pick = clip->name[0] ? LevelCutscenes_FindByName(set, clip->name) : nullptr;
    // Reading the first entry needs a set that isn't empty, as LevelCutscenes_Load guarantees.
    if (!pick && ClipList_GetSelected())
        pick = set->objects[0];
    for (int32_t i = 0; !pick && i < set->count; ++i)
        if (set->objects[i]->def && (set->objects[i]->def->flags & kCutsceneDefLevelIntro))
            pick = set->objects[i];
    const uint32_t levelFlags = world->level ? world->level->flags : 0;
    // In an intro, midtro or outro level the opening is the first cutscene of the set that some
    // definition names as its next one, so a chain begun elsewhere carries on here.
    if (!pick && (levelFlags & (kLevelIntro | kLevelMidtro | kLevelOutro)))
        for (int32_t i = 0; !pick && i < set->count; ++i)
            for (int32_t d = 0; d < gCutsceneDefCount; ++d)
                if (gCutsceneDefs[d].nextCutscene == set->objects[i]->def) {
                    pick = set->objects[i];
                    break;
                }
    // A start that is refused leaves the bars at the 0 set above.
    if (pick && Cutscene_Start(world, pick))
        gCutscenes.barsLevel = 1.0f;
    // Drops whatever was queued up to now, including by the start itself.
    gCutscenes.queueCount = 0;
}

// Returns 1 when the cutscene starts and 0 when it is refused: no instance, an intro for one
// viewing during the demo, or one already seen with no clip selected. The refusals come before
// anything is hidden or marked as played, so a refused cutscene leaves the world as it was.
int32_t Cutscene_Start(WorldInfo* world, LevelCutscene* c)
{
    if (!c)
        return 0;
    CutsceneDef* def = c->def;
    // Remembered because a requested cutscene doesn't cue its music below. The request is used up
    // even if the start is then refused.
    bool requested = false;
    if (def && gCutscenes.requested == def) {
        gCutscenes.requested = nullptr;
        requested = true;
    }
    SceneAnimInstance* inst = c->instance;
    if (!inst)
        return 0;
    // The demo levels never show an intro meant to be seen once.
    const uint32_t introOnce = kCutsceneDefLevelIntro | kCutsceneDefPlayOnce;
    if (def && (def->flags & introOnce) == introOnce && gLevelFlow.demoFlag)
        return 0;
    // Has to be read before the cutscene is marked as played further down, or no viewing would
    // count as the first.
    const bool played = def && gCutscenePlayedSet && Cutscene_IsPlayed(def);
    c->flags2 = (def && gCutscenePlayedSet && !played) ? c->flags2 | kCutscene2FirstViewing
                                                      : c->flags2 & ~kCutscene2FirstViewing;
    const bool clipSelected = ClipList_GetSelected() != nullptr;
    AreaRecord* area = world ? world->area : nullptr;
    // Without a record of played cutscenes, one for a single viewing counts as seen. A selected
    // clip overrides this and the area's record alike.
    const bool seenOnce = def && (def->flags & kCutsceneDefPlayOnce) && (played || !gCutscenePlayedSet);
    const bool seenInArea = def && (def->flags & kCutsceneDefPlayOnceInArea) && Area_HasPlayedCutscene(area, def);
    if ((seenOnce || seenInArea) && !clipSelected)
        return 0;
    if (def) {
        Cutscene_MarkPlayed(def);
        if (area && !Area_HasPlayedCutscene(area, def))
            Area_AddPlayedCutscene(area, def);
        if (gCutsceneGameVariant == 1)
            for (CutsceneDef* m : gMinigameCutscenes)
                if (m && RyStrICmp(m->name, def->name) == 0)
                    Cutscene_MarkPlayed(m);
    }
    // The hooks of level cutscenes (the start-up cutscene installs its own).
    cutSceneHooks.draw.store(CutsceneChar_Draw);
    cutSceneHooks.objectEnd.store(CutsceneActor_PlaceCharacter);
    cutSceneHooks.node.store(CutsceneActor_DrawReflection);
    // The cutscene's own motion-blur exposures, when its script gives them.
    const bool exposures = (c->flags & kCutsceneBlurExposures) != 0;
    // Set on each start, so the exposures of an earlier cutscene don't carry over into one without
    // its own.
    RySetCameraBlurExposure(exposures ? c->cameraBlurExposure : 0.5f);
    RySetCharacterBlurExposure(exposures ? c->characterBlurExposure : 0.5f);
    // The scene's effect sets start in the level's placed effects.
    gSceneAnimEffectVfx = world && world->container ? world->container->vfxThing : nullptr;
    cutSceneHooks.actorsReset.store(CutsceneAnim_ResetActors);
    cutSceneHooks.actorRedirect.store(CutsceneActor_Redirect);
    if ((c->flags & kCutsceneTakesOver) && !(world && gCreditsLevel && world->level == gCreditsLevel))
        HudObj_EnsureOptionBits(nullptr, 1, 1);
    SceneAnim_Reset(inst);
    if (gCutsceneGameHooks.start)
        gCutsceneGameHooks.start(c);
    // Hide what the cutscene replaces.
    if (c->flags2 & kCutscene2HideAllGizmos) {
        CutsceneGizmos_HideAll(world, true);
    } else {
        for (int32_t i = 0; i < c->hiddenGizmoCount; ++i)
            CutsceneGizmo_Hide(c->hiddenGizmos[i], true);
        for (int32_t i = 0; i < c->hiddenGizmoTypeCount; ++i)
            CutsceneGizmoType_Hide(world, c->hiddenGizmoTypes[i], true);
    }
    for (int32_t i = 0; i < c->hiddenSpecialCount; ++i)
        CutsceneLevelSpecial_Show(c->hiddenSpecials[i], false);
    Cutscene_ApplyPlayerObjects(c);
    const float step = Cutscene_FrameTime();
    inst->speed = c->fps * step;
    // A blend source serves one start only: it is cleared here, so a replay without a new one
    // begins unblended. A negative duration is held to 0.
    if (c->blendSource) {
        SceneAnim_StartBlend(static_cast<SceneAnimInstance*>(c->blendSource), inst, std::fmax(0.0f, c->blendDuration));
        c->blendSource = nullptr;
    } else {
        SceneAnim_Start(inst, 1.0f);
    }
    inst->state = (c->flags & kCutsceneLooping) ? inst->state | kSceneAnimRepeat : inst->state & ~kSceneAnimRepeat;
    c->musicWaitTime = c->runTime = 0.0f;
    c->skipPromptTime = 0.0f;
    // Left over from an earlier play, these bits would make a replay skip or repeat its music and
    // debris steps.
    c->flags2 &= ~(kCutscene2DebrisDone | kCutscene2MusicCued | kCutscene2WaitMusic | kCutscene2HeldForMusic);
    c->startStamp = Cutscene_FrameCounter();
    // The cutscene's own track goes before the definition's; -1 in both means no music.
    const int32_t music = c->music != -1 ? c->music : def ? def->music : -1;
    if (!requested && music != -1) {
        c->flags2 |= kCutscene2MusicCued | kCutscene2WaitMusic;
        CutsceneMusic_Cue(music);
        // Replaces the speed worked out above, so the picture doesn't run ahead of the cued track.
        // Only a taking-over cutscene keeps the bits for waiting and being held.
        inst->speed = 0.0f;
        if (c->flags & kCutsceneTakesOver)
            c->flags2 |= kCutscene2HeldForMusic;
        else
            c->flags2 &= ~kCutscene2WaitMusic;
    } else {
        SceneAnim_SetCurrent(inst, 11);
        if (c->flags & kCutsceneTakesOver) {
            // A taking-over cutscene starts held here too, but without the bit for cued music.
            inst->speed = 0.0f;
            c->flags2 |= kCutscene2HeldForMusic | kCutscene2WaitMusic;
        }
    }
    CutsceneActors_FillRecords(world ? world->cutscenes : nullptr, c);
    if (c->flags & kCutsceneTakesOver) {
        for (GamePanel* panel : gGamePanels)
            Panel_ResetForPlay(panel);
        gCutscenes.framesCurrent = 0;
        LevelCutsceneSet* set = world ? world->cutscenes : nullptr;
        for (int32_t i = 0; set && i < set->count; ++i) {
            LevelCutscene* o = set->objects[i];
            // Of the others still animating, those that take over are stopped and give up the
            // camera, while the rest are paused. Object cutscenes play on.
            if (o == c || !Animating(o->instance))
                continue;
            if (o->flags & kCutsceneTakesOver) {
                o->instance->speed = 0.0f;
                SceneAnim_Stop(o->instance);
                Cutscene_ForgetCamera(o->instance);
            } else if (!IsObjectCutscene(o)) {
                o->instance->speed = 0.0f;
                o->instance->state |= kSceneAnimPaused;
            }
        }
        Particles_FlushAllEmitters();
        gCutscenes.current = c;
        // The stored position belongs to the previous camera and is kept only if this instance
        // already had it.
        if (gCutscenes.currentCamera != inst)
            gCutscenes.cameraPositionValid = 0;
        gCutscenes.currentCamera = inst;
        gCutscenes.drawWorld = (c->flags & kCutsceneDrawWorld) ? 1 : 0;
        gCutscenes.noFog = (c->flags & kCutsceneNoFog) ? 1 : 0;
        gCutscenes.soundGroupFilter = c->renderGroup;
        gStatusDisplay.showTimer = 0.0f;
        gStatusDisplay.fadeLevel = 0.0f;
        gCutscenes.playingCount = 1;
        gCutscenes.barsLevel = 1.0f;
        // Events of an earlier play must not look as if they had already happened in this one.
        ClearEventBits(c);
    }
    gCutscenes.soundGroupFilter = 1;
    return 1;
}

// Mirrors the hiding in Cutscene_Start and reads the same flag and lists, so these must not change
// while the cutscene plays. Objects set by Cutscene_ApplyPlayerObjects keep their state.
void Cutscene_RestoreWorld(WorldInfo* world, LevelCutscene* c)
{
    if (!c)
        return;
    if (c->flags2 & kCutscene2HideAllGizmos) {
        CutsceneGizmos_HideAll(world, false);
    } else {
        for (int32_t i = 0; i < c->hiddenGizmoCount; ++i)
            CutsceneGizmo_Hide(c->hiddenGizmos[i], false);
        for (int32_t i = 0; i < c->hiddenGizmoTypeCount; ++i)
            CutsceneGizmoType_Hide(world, c->hiddenGizmoTypes[i], false);
    }
    for (int32_t i = 0; i < c->hiddenSpecialCount; ++i)
        CutsceneLevelSpecial_Show(c->hiddenSpecials[i], true);
    if (gCutsceneGameHooks.restore)
        gCutsceneGameHooks.restore(c);
}

// Works on gCurrentWorld, so it has to be called while the cutscene's own world is still the
// current one.
void Cutscene_Release(LevelCutscene* c)
{
    if (!c)
        return;
    SceneAnim_Stop(c->instance);
    Cutscene_ForgetCamera(c->instance);
    CutsceneActors_ReleaseRecords(gCurrentWorld ? gCurrentWorld->cutscenes : nullptr);
    Cutscene_RestoreWorld(gCurrentWorld, c);
}

void Cutscene_FinishEnded(WorldInfo* world)
{
    // The count is read anew on each pass and cleared only after the loop, so an entry that a
    // callback appends is still handled in this call.
    for (int32_t i = 0; i < gCutscenes.endedCount; ++i) {
        LevelCutscene* c = gCutscenes.ended[i];
        if (!c)
            continue;
        SceneAnim_Finish(c->instance);
        Cutscene_ForgetCamera(c->instance);
        if (gCutscenes.current == c) {
            // Cleared before the camera reset and the release, so both already run with no
            // cutscene current. An ended cutscene that isn't current skips this block and goes
            // straight to its callback.
            gCutscenes.current = nullptr;
            GameCam_Reset(nullptr);
            Particles_FlushAllEmitters();
            Cutscene_Release(c);
            ClearEventBits(c);
        }
        // Comes last, when this cutscene is no longer current, so the callback can queue another.
        if (c->endCallback)
            c->endCallback(c);
    }
    gCutscenes.endedCount = 0;
    gCutscenes.endedCurrent = -1;
    // The fallback serves only the release of the shared records, which happens even when the
    // ended list was empty.
    if (!world)
        world = gCurrentWorld;
    CutsceneActors_ReleaseRecords(world ? world->cutscenes : nullptr);
}

// Unlike Cutscenes_LevelReset, this drops everything, including a request, the skip rules and a
// cutscene still playing. Nothing is stopped or restored, so that has to happen beforehand.
void Cutscenes_ResetState()
{
    gCutscenes = CutsceneState{};
    CutsceneEventBits = 0;
}
