/*
 * Brings the current area into memory and starts its level. Area_StartLoad prepares the shared
 * region and chooses between a direct load and background jobs; LoadAreaData then fills the region
 * with scenes, icons and character data and gives what is left to the two worlds as level buffers.
 * During a background load WorldMap_Update and AreaTransition_Update run once per call as small
 * state machines, waiting for areaLoaded before they cover the screen and change the mode. The
 * order is strict: the previous area index, the region and the marks must be set before
 * LoadAreaData runs.
 */
#include "game/front-end/AreaLoading.h"

#include "game/levels/AreaText.h"

#include "game/actions/TakeOver.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/Players.h"
#include "game/chartypes/CharLoading.h"
#include "game/front-end/AreaCharacters.h"
#include "game/front-end/AreaCharacterLoad.h"
#include "game/hud/GameTimers.h"
#include "game/levels/AreaDoors.h"
#include "game/levels/AreaTable.h"
#include "game/levels/GameWorld.h"
#include "game/levels/GuideManager.h"
#include "game/app/LevelFlow.h"
#include "game/levels/LevelResourceList.h"
#include "game/levels/LevelTable.h"
#include "game/levels/WorldLoad.h"
#include "game/basics/GameMaths.h"
#include "game/app/GameModes.h"
#include "game/front-end/LoadingCauldron.h"
#include "game/basics/PermBuffer.h"
#include "game/app/PermData.h"
#include "game/app/PlayModes.h"
#include "game/levels/SuperCounterCounts.h"
#include "game/transitions/Fade.h"
#include "game/transitions/FrameFx.h"
#include "gameapi/framework/FrameworkGlobals.h"
#include "gameapi/framework/FrameworkListOps.h"
#include "gameapi/framework/GameFramework.h"
#include "gameapi/gui/GUITextPrint.h"
#include "gameapi/levels/LevelEditor.h"
#include "gameapi/levels/ResourceRefAccessors.h"
#include "gameapi/sound/SoundInterface.h"
#include "gameapi/sound/SoundObject.h"
#include "ry2api/ry3d/ryscenefile.h"
#include "ry2api/rycore/PC/bgproc_pc.h"
#include "ry2api/rycore/ryaccessors2.h"
#include "ry2api/rycore/rymemorymanager.h"
#include "ry2api/rycore/rymusic.h"
#include "ry2api/rycore/ryscopetree.h"
#include "ry2api/rysound3/rymusicplayer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

AreaLoadState gAreaLoad;
AreaRegion gAreaRegion;
AreaRegion gAreaExtraData;
AreaKindWords gAreaKind;
AreaLoadedData gAreaLoadedData;
TransitionPicture gTransitionPicture;

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr int32_t kOverlayPass = 5300;
constexpr float kLoadingTextY = -0.745f;
constexpr float kLoadingTextSize = 0.5f;
constexpr int32_t kDependentCapacity = 701;
// One below the list's capacity of 150.
constexpr int32_t kDependentListLimit = 149;
constexpr uint32_t kHiddenTypeFlags = 0x50000;
constexpr uint8_t kDependentExcludeSources = 0x22;
// This game's identity number; the loading text is left out for game 2.
constexpr int32_t kGameIdentity = 1;
constexpr float kMapMusicFadeSeconds = 1.0f;
constexpr uint32_t kAllMusicKinds = 0xFFFFFFFFu;

// Jobs run one at a time, in the order posted.
void RunAreaLoad(RyBgProcMessage*) { LoadAreaData(1); }
void StartLevel(int32_t);
void RunLevelStart(RyBgProcMessage*) { StartLevel(1); }
bool PostAreaJob(int32_t job)
{
    // The result is false when the job could not be posted.
    return RyBgProcPost(job == kAreaJobLevelStart ? RunLevelStart : RunAreaLoad, nullptr, nullptr, 0) != nullptr;
}
bool BackgroundBusy() { return RyBgProcGetState() != nullptr; }

// On false the output is left unwritten, so callers set it to null first.
bool LastPlayed(const LevelRecord** out)
{
    const int32_t index = gLevelFlow.lastLevel;
    if (index < 0 || !gLevels || index >= gLevelCount)
        return false;
    *out = &gLevels[index];
    return true;
}
// An area change comes after the level's unload: only a level still in is told too.
void BroadcastGizmos()
{
    WorldInfo* world = gCurrentWorld && gCurrentWorld->loaded ? gCurrentWorld : nullptr;
    GizmoManagers_Broadcast(LevelResourceList_Global(), world, 0);
}
void SetLoadMode(uint32_t mode, uint32_t* previous)
{
    const uint32_t old = RySetLoadMode(mode);
    if (previous)
        *previous = old;
}
void DestroySounds() { SoundObjects_DestroyAll(); }
// Null without a sound system or current music; the helpers below then do nothing, and MusicLevel
// gives 0.
RyMusicPlayer* MusicPlayer() { return gSoundSystem && RyMusicCurrent ? &gSoundSystem->music : nullptr; }
// Preset-character play (the play state's flag) loads the same area again.
bool PresetCharacters() { return gPlayState.presetCharacter != 0; }
float MusicLevel()
{
    const RyMusicPlayer* player = MusicPlayer();
    return player ? player->targetVolume : 0.0f;
}
void SetMusicLevel(float level)
{
    if (RyMusicPlayer* player = MusicPlayer())
        RyMusicFadeVolume(player, level, 0.0f);
}
// The level's music fades out while the map screen covers the load; its
// tracks stop when the screen ends, and the next level starts its own.
void StartMapMusic()
{
    if (RyMusicPlayer* player = MusicPlayer())
        RyMusicFadeVolume(player, 0.0f, kMapMusicFadeSeconds);
}
void StopMapMusic()
{
    if (RyMusicPlayer* player = MusicPlayer())
        RyMusicStopKinds(player, kAllMusicKinds, 0);
}
// The level start step: the current level is loaded into the world not played.
void StartLevel(int32_t)
{
    // Level_LoadJob takes no argument, so the level wanted is named here first.
    gRequestedLevel = gCurrentLevelIndex;
    Level_LoadJob();
    // Nothing is pending once the level it named is in.
    if (gPendingLevel && gLoadingWorld && gLoadingWorld->loaded && gLoadingWorld->level == gPendingLevel)
        gPendingLevel = nullptr;
}
// The level's share: world A from the region's 32-aligned cursor, the whole
// rest in kind 1, else the first half (rounded down to 32 bytes) with world B
// taking the rest. The region is used up.
void SplitForLevel(int32_t kind, uint8_t** cursor, uint8_t* end)
{
    WorldInfo* a = WorldInfo_A();
    WorldInfo* b = WorldInfo_B();
    if (!a || !b || !*cursor || *cursor >= end)
        return;
    // Rounds the address up to a multiple of 32, the alignment both world buffers start on; a
    // region with nothing left after that is not split.
    const uintptr_t at = (reinterpret_cast<uintptr_t>(*cursor) + 31) & ~uintptr_t(31);
    if (at >= reinterpret_cast<uintptr_t>(end))
        return;
    uint8_t* start = *cursor + (at - reinterpret_cast<uintptr_t>(*cursor));
    const size_t size = size_t(end - start);
    // With kind 2 and 1000 bytes, half is 500, rounded down to 480: world A gets 480 bytes and
    // world B 520. With kind 1 the middle is the end, so world B gets an empty buffer.
    uint8_t* middle = kind == 1 ? end : start + ((size / 2) & ~size_t(31));
    a->bufferStart = a->bufferCursor = start;
    a->bufferEnd = middle;
    b->bufferStart = b->bufferCursor = middle;
    b->bufferEnd = end;
    *cursor = end;
}
// The game's area region is what the permanent data left of the game's
// memory; it is claimed at the first area start.
void ClaimRegion()
{
    // A region once claimed is kept for good; later area starts only move its cursor.
    if (gAreaRegion.start)
        return;
    uint8_t** cursor = PermBuffer_Cursor();
    uint8_t** end = PermBuffer_End();
    if (!*cursor || !*end || *cursor >= *end)
        return;
    Game_AlignCursor(cursor, end, 16);
    // The permanent buffer's cursor is then moved to its end, so that nothing else can be given
    // the same memory.
    AreaRegion_Set(*cursor, *end);
    *cursor = *end;
}
const char* AreaName(const AreaRecord* area) { return area->nameText ? area->nameText : area->name; }
// Centred, one box line across the screen; the alpha is a byte.
void PrintText(const char* text, float y, float size, float alpha)
{
    // Limits the alpha to 0..255 before the cast to a byte: 300 becomes 255, and a negative value
    // becomes 0.
    const float a = alpha > 0.0f ? std::min(alpha, 255.0f) : 0.0f;
    GUIText_PrintBox(text, 0.0f, y, 1.0f, size, size, size, 0, 255, 255, 255, 2.0f, 1, nullptr, false,
                     static_cast<uint8_t>(a), false);
}

AreaLoadServices& S() { return gAreaLoadServices; }

// Gives null for -1, for an index past the table and while no table is set, so callers can pass
// the current index unchecked.
AreaRecord* AreaAt(int32_t index) { return gAreas && index >= 0 && index < gAreaCount ? &gAreas[index] : nullptr; }
LevelRecord* LevelAt(int32_t index)
{
    return gLevels && index >= 0 && index < gLevelCount ? &gLevels[index] : nullptr;
}

uint8_t* AlignUp(uint8_t* p, uintptr_t alignment)
{
    // The mask works only for powers of two: address 0x1003 with alignment 4 becomes 0x1004.
    return reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(p) + alignment - 1) & ~(alignment - 1));
}

// A block of the region, zero-filled (null when it does not fit).
uint8_t* TakeBlock(uint32_t size, uintptr_t alignment)
{
    if (!gAreaRegion.cursor)
        return nullptr;
    uint8_t* at = AlignUp(gAreaRegion.cursor, alignment);
    // The room left is compared with the size, rather than adding the size to the pointer, which
    // could run past the end. On failure the cursor stays where it was.
    if (at > gAreaRegion.end || size_t(gAreaRegion.end - at) < size)
        return nullptr;
    std::memset(at, 0, size);
    gAreaRegion.cursor = at + size;
    return at;
}

// Each load is bracketed by a profiling scope that counts what it took of the area region.
uint32_t gScopeCounter = 0;
void Scope(const char* name, bool begin)
{
    // The counter is refreshed before both begin and end, so the difference between the two
    // readings is what was taken of the region in between. Scopes nest and must be closed in
    // reverse order.
    gScopeCounter = gAreaRegion.cursor && gAreaRegion.start ? uint32_t(gAreaRegion.cursor - gAreaRegion.start) : 0;
    if (begin)
        RyScopeBegin(&RyScopeTree, name, &gScopeCounter);
    else
        RyScopeEnd(&RyScopeTree, &gScopeCounter);
}

bool FreePlay() { return gPlayState.freePlay != 0; }
// Background loading: the veto setting clear and the background setting set.
bool BackgroundLoading() { return gPermBackgroundLoad && !gPermBackgroundVeto; }

// Loads a scene at the region's cursor rounded to the alignment.
RyGScene* LoadAreaScene(const char* path, uintptr_t alignment)
{
    if (!gAreaRegion.cursor)
        return nullptr;
    uint8_t* at = AlignUp(gAreaRegion.cursor, alignment);
    if (at > gAreaRegion.end)
        return nullptr;
    // The cursor moves past the alignment padding before the scope opens, so the padding is not
    // counted towards the scene.
    gAreaRegion.cursor = at;
    Scope(path, true);
    RyGScene* scene = RySceneLoad(&gAreaRegion.cursor, gAreaRegion.end, path);
    Scope(path, false);
    return scene;
}

bool SameAreaReentry()
{
    // Preset-character play is never a re-entry, even into the same area, so the region is emptied
    // and the area loaded anew.
    return !PresetCharacters() && gCurrentAreaIndex >= 0 && gCurrentAreaIndex == gPreviousAreaIndex;
}

// An area change: every load but a same-area re-entry.
bool AreaChange()
{
    // An index that names no area counts as a change even when it equals the previous one, for
    // example when both are -1.
    return PresetCharacters() || !AreaAt(gCurrentAreaIndex) || gCurrentAreaIndex != gPreviousAreaIndex;
}

// Each transition the map starts puts the loading cauldron back to its covered-screen wait.
void CoverAtOnce()
{
    Cauldron_Reset(&gLoadingCauldron);
    // The transition starts at level 1, fully covered, instead of growing from 0 as in
    // StartCovering.
    Transition_Start(kStandardTransition, 2, 1.0f);
}
bool Covered() { return Transition_Type() == kStandardTransition && Transition_Level() == 1.0f; }
bool Covering() { return Transition_Type() == kStandardTransition && Transition_Direction() == 2; }
void StartCovering()
{
    Cauldron_Reset(&gLoadingCauldron);
    // A transition already running in direction 2 goes on from its present level, so the picture
    // does not jump back to uncovered.
    Transition_Start(kStandardTransition, 2, Transition_Direction() == 2 ? Transition_Level() : 0.0f);
}

void ClearFades()
{
    gAreaLoad.fadeValues[0] = gAreaLoad.fadeValues[1] = 0.0f;
}

bool PictureUp() { return gTransitionPicture.handles[0] && gTransitionPicture.handles[1]; }

// The same area words as the character code reads them.
void WriteCharacterAreaWords(const AreaKindWords& k)
{
    gVehicleAreaFlag = k.freeRoam ? 1 : 0;
    gBonusAreaFlag = k.bonus ? 1 : 0;
    gCharacterLevel.floatingVehicleArea = k.floating ? 1 : 0;
    gCharacterLevel.drivingVehicleArea = k.driving ? 1 : 0;
}

void WriteKindWords(const AreaRecord* area)
{
    AreaKindWords& k = gAreaKind;
    // The two builder words are set by Area_StartLoad before this call, so they are carried over
    // the reset of all the others.
    const uint32_t builderMode = k.builderMode;
    const uint32_t builderCopy = k.builderModeCopy;
    k = AreaKindWords{};
    k.builderMode = builderMode;
    k.builderModeCopy = builderCopy;
    if (!area) {
        WriteCharacterAreaWords(k);
        return;
    }
    const uint32_t f = area->flags;
    if (f & kAreaVehicle) {
        k.freeRoam = 1;
        k.areaValue = 50.0f;
        // Exactly one of the three kinds is set in a vehicle area. Bit 0x80000 wins over 0x100000,
        // and driving is the case with neither.
        if (f & 0x80000)
            k.flying = 1;
        else if (f & 0x100000)
            k.floating = 1;
        else
            k.driving = 1;
    }
    if (f & 0x4000)
        k.tokenSetA = 1;
    else if (f & 0x8000)
        k.tokenSetB = 1;
    k.bonus = (f & kAreaBonus) ? 1 : 0;
    k.superBonus = (f & kAreaSuperBonus) ? 1 : 0;
    // Vehicle areas with the bonus flag too, the hubs of the character list, are left out here
    // though freeRoam is set for them.
    k.playFreeRoam = (k.freeRoam && !(f & kAreaBonus)) ? 1 : 0;
    WriteCharacterAreaWords(k);
}

void SetLevelHandles()
{
    // Null when the current index names no level. StartLevel clears it again once that level is
    // loaded.
    gPendingLevel = LevelAt(gCurrentLevelIndex);
    Game_SetLoading(0);
}

} // namespace

AreaLoadServices gAreaLoadServices{};

void AreaRegion_Set(uint8_t* start, uint8_t* end)
{
    gAreaRegion.start = gAreaRegion.cursor = start;
    gAreaRegion.end = end;
}

void TransitionPicture_Drop()
{
    // The handles are left alone, so PictureUp can still be true after a drop.
    gTransitionPicture.flags &= ~1u;
    gTransitionPicture.shownTime = 0.0f;
}

void Area_ReleaseScenes()
{
    // The entry goes first: the table's watchers hear of it while its scene still stands.
    const int32_t slot = SceneTable_FindByName(&gLevelEditor, "Area Scene");
    if (slot >= 0)
        SceneTable_RemoveScene(&gLevelEditor, slot, nullptr);
    AreaLoadedData& d = gAreaLoadedData;
    d.areaSceneSlot = -1;
    // The loop goes over the addresses of the fields, so that each pointer is cleared along with
    // its release.
    for (RyGScene** scene : {&d.areaScene, &d.vehicleScene, &d.iconScene}) {
        SceneData_Release(*scene);
        *scene = nullptr;
    }
}

void Area_StartLoad(KuboGameThing* thing)
{
    // The area left is the one whose data is in memory.
    gPreviousAreaIndex = gAreaLoad.loadedArea;
    AreaRecord* area = AreaAt(gCurrentAreaIndex);
    // Both this test and AreaChange compare against gPreviousAreaIndex, which is why it is set
    // above.
    const bool reentry = SameAreaReentry();
    const bool preset = PresetCharacters();
    ClaimRegion();
    // A new area empties the region; its extra data block comes first (kept-data
    // areas keep theirs in free play).
    if (!reentry) {
        gAreaRegion.cursor = gAreaRegion.start;
        const bool kept = area && (area->flags & kAreaFlagKeptData) && !FreePlay();
        // A kept-data area outside free play, an area with a buffer size of 0 and a block that
        // does not fit all leave gAreaExtraData empty.
        uint8_t* block = area && !kept && area->progressBufferSize ? TakeBlock(area->progressBufferSize, 4) : nullptr;
        if (block)
            gAreaExtraData = {block, block, block + area->progressBufferSize};
        else
            gAreaExtraData = {};
    }
    // builderSuppress holds for a single load: it is read here and cleared two lines down.
    // Preset-character play never turns the builder mode on.
    const uint32_t builder = !preset && !gAreaLoad.builderSuppress && area && (area->flags & kAreaFlagBuilder) ? 1 : 0;
    gAreaKind.builderMode = gAreaKind.builderModeCopy = builder;
    gAreaLoad.builderSuppress = 0;
    WriteKindWords(area);
    // Cleared before any job is posted; otherwise a waiting state machine would take the last
    // area's mark for the new one's.
    gAreaLoad.areaLoaded.store(0, std::memory_order_relaxed);
    gAreaLoad.levelStartMark = 0;
    GameTimer_Set(&gGameTimers.areaChallenge, 0.0f);

    const bool background = BackgroundLoading();
    const LevelRecord* selected = LevelAt(gCurrentLevelIndex);
    const bool playing = gCurrentWorld && gCurrentWorld->loaded && gCurrentWorld->levelIndex == gCurrentLevelIndex;
    // The level is loaded when the area's reload flag demands it, or when it is neither the last
    // one loaded nor the one in the current world.
    const bool levelNeedsLoad = (area && (area->flags & kAreaFlagReloadLevel)) ||
                                (gCurrentLevelIndex != gLastLoadedLevel.load() && !playing);
    (void)selected;

    // The area stays and only the level changes. levelStartMark is 0 here, so LoadAreaData does
    // not start the level; it is started as a step of its own afterwards.
    if (area && gCurrentAreaIndex == gPreviousAreaIndex && levelNeedsLoad) {
        Game_SetMode(thing, kModeLoadingLevel);
        if (background) {
            // Jobs run in the order posted, so the area's data is in before the level start job
            // runs.
            PostAreaJob(kAreaJobLoad);
            SetLevelHandles();
            PostAreaJob(kAreaJobLevelStart);
        } else {
            LoadAreaData(0);
            SetLevelHandles();
            StartLevel(0);
            Game_SetMode(thing, kModeLevelLoaded);
        }
        return;
    }
    if (!reentry && background) {
        gAreaLoad.backgroundLoad = 1;
        if (gGameFramework)
            Game_FrameTime = gGameFramework->frame.rawFrameTime;
        gLetterboxAmount = 1.0f;
        // The music level is read before StartMapMusic begins its fade to 0, so that the map's
        // last state can put it back.
        gAreaLoad.savedMusicLevel = MusicLevel();
        if (!gFogColours.override)
            FrameFx_ResetFogColours();
        // Set before the job is posted, because LoadAreaData reads it on the background thread to
        // decide whether to start the level.
        gAreaLoad.levelStartMark = 1;
        StartMapMusic();
        Game_SetMode(thing, kModeWorldMap);
        PostAreaJob(kAreaJobLoad);
        return;
    }
    // Reached without background loading, and by a re-entry whose level needs no load of its own.
    // Everything runs within this call, so the mode is already kModeLevelLoaded on return.
    Game_SetMode(thing, kModeLoadingLevel);
    gAreaLoad.levelStartMark = 1;
    LoadAreaData(0);
    gAreaLoad.masterFade = 1.0f;
    Game_SetMode(thing, kModeLevelLoaded);
}

// The states run 0 set up, 1 wait for the load, 2 cover the screen, 3 clean up and leave. Each
// call handles one state, so a full pass takes at least four calls.
void WorldMap_Update(KuboGameThing* thing)
{
    gAreaLoad.mapTime += Game_FrameTime;
    switch (gAreaLoad.mapState) {
    case 0: {
        gAreaLoad.loadingScreen = 1;
        const LevelRecord* last = nullptr;
        // Without a valid last level the screen is not covered at once, and covering waits until
        // state 2.
        if (LastPlayed(&last)) {
            CoverAtOnce();
            TransitionPicture_Drop();
        }
        gAreaLoad.mapTime = 0.0f;
        ClearFades();
        gAreaLoad.mapState = 1;
        break;
    }
    case 1:
        WorldMap_Idle();
        // The acquire load pairs with the release store at the end of LoadAreaData: once the 1 is
        // seen, everything the job wrote before it can be read here.
        if (gAreaLoad.areaLoaded.load(std::memory_order_acquire))
            gAreaLoad.mapState = 2;
        break;
    case 2:
        // While a save is running the state is held and covering does not begin.
        if (RySaveIsBusy())
            break;
        // The test keeps the cover from being started anew on each call, which would reset the
        // cauldron every time.
        if (!Covering())
            StartCovering();
        if (Covered())
            gAreaLoad.mapState = 3;
        break;
    case 3:
        // By now the screen is covered, so the tracks and sounds can stop out of sight. The saved
        // music level is restored after the stop, ready for the next level's music.
        gAreaLoad.masterFade = 1.0f;
        gLetterboxAmount = 0.0f;
        StopMapMusic();
        DestroySounds();
        SetMusicLevel(gAreaLoad.savedMusicLevel);
        gAreaLoad.backgroundLoad = 0;
        gAreaLoad.levelStartMark = 0;
        TransitionPicture_Drop();
        gAreaLoad.loadingScreen = 0;
        Game_SetMode(thing, kModeLevelLoaded);
        // Back to 0, so that the next map load begins with the set-up state.
        gAreaLoad.mapState = 0;
        break;
    default:
        gAreaLoad.mapState = 0;
        break;
    }
}

// Unlike the map's switch, states 1 to 3 fall through: when the load is done and no cover is
// needed, one call goes from waiting to the new mode. State 0 takes a call of its own.
void AreaTransition_Update(KuboGameThing* thing, int32_t nextMode)
{
    gAreaLoad.transitionTime += Game_FrameTime;
    // Loading counts as finished only when no job is left, the area is marked loaded and no level
    // is being loaded. The area mark alone is not enough, as a separate level start job may still
    // follow.
    const bool stillLoading = BackgroundBusy() || !gAreaLoad.areaLoaded.load(std::memory_order_acquire) ||
                              gLoadingLevel.load() != -1;
    const bool levelStays = nextMode == kModeLevelLoaded ||
                            (gCurrentWorld && gPendingLevel && gCurrentWorld->level == gPendingLevel);
    if (gAreaLoad.transitionState == 0) {
        const LevelRecord* last = nullptr;
        const bool recorded = LastPlayed(&last);
        // The limit is 0.5 for a last level with the short-picture flag, else 3. A picture shown
        // for no longer than that is dropped and the screen covered at once; one shown for longer
        // stays up.
        const float limit = recorded && last && (last->flags & kLevelFlagShortPicture) ? 0.5f : 3.0f;
        if ((PictureUp() && gTransitionPicture.shownTime <= limit) || Covered()) {
            CoverAtOnce();
            TransitionPicture_Drop();
        }
        // The loading text's alpha is worked out from this time, so the text begins its fade from
        // the start of the wait.
        gAreaLoad.transitionTime = 0.0f;
        ClearFades();
        gAreaLoad.transitionState = 1;
        return;
    }
    if (gAreaLoad.transitionState == 1) {
        if (stillLoading)
            return;
        gAreaLoad.transitionState = 2;
    }
    if (gAreaLoad.transitionState == 2) {
        // TransitionPicture_Drop keeps the handles, so this branch can run again on each call
        // until the screen is covered. Without a picture, or when another level is to follow, the
        // cover is skipped.
        if (PictureUp() && levelStays) {
            TransitionPicture_Drop();
            if (!Covering())
                StartCovering();
            if (!Covered())
                return;
        }
        gAreaLoad.transitionState = 3;
    }
    gAreaLoad.masterFade = 1.0f;
    gAreaLoad.transitionTime = 0.0f;
    gAreaLoad.transitionState = 0;
    Game_SetMode(thing, nextMode);
}

// The text is hidden up to t = 1, fades in over the next 0.5 and then pulses between 32 and 64,
// twice per unit of t. At t = 1.25, f is 0.25 and a is 0.5, the sine is about 0, and the result is
// 0.75 * 0.5 * 64 = 24. At t = 1.625 the sine is 1 and the result is 64.
float AreaTransition_TextAlpha(float t)
{
    const float f = std::min(std::max(t - 1.0f, 0.0f), 1.5f);
    const float a = f < 0.5f ? 2.0f * f : 1.0f;
    const float amplitude = a / 4.0f;
    return (0.75f + amplitude * std::sin(2.0f * t * 2.0f * kPi)) * a * 64.0f;
}

void AreaTransition_DrawText(int32_t renderEvent)
{
    // Draws in the overlay pass alone, while a transition is running and no picture is flagged as
    // showing.
    if (renderEvent != kOverlayPass || gAreaLoad.transitionState == 0 || (gTransitionPicture.flags & 1u))
        return;
    if (kGameIdentity == 2)
        return;
    const AreaRecord* area = AreaAt(gCurrentAreaIndex);
    const LevelRecord* level = LevelAt(gCurrentLevelIndex);
    // A level index that names no level still shows the area's name; a level with the
    // short-picture flag suppresses it.
    if (!area || (level && (level->flags & kLevelFlagShortPicture)))
        return;
    const float alpha = AreaTransition_TextAlpha(gAreaLoad.transitionTime);
    if (!(alpha > 0.0f))
        return;
    if (const char* name = AreaName(area))
        PrintText(name, kLoadingTextY, kLoadingTextSize, alpha);
}

// This game's map loading screen shows only the covered screen.
void WorldMap_DrawText(int32_t) {}

void Area_ResetPlayState()
{
    const int32_t area = gCurrentAreaIndex;
    if (S().resetPlayState)
        S().resetPlayState(area);
    GameTimer_Set(&gGameTimers.play, 0.0f);
    GameTimer_Set(&gGameTimers.free, 0.0f);
    GameTimer_Set(&gGameTimers.levelClock, 0.0f);
    const AreaRecord* next = AreaAt(area);
    const AreaRecord* previous = AreaAt(gPreviousAreaIndex);
    // The way back: into a hub from outside it, or between area groups.
    if (!FreePlay() && !PresetCharacters() && next) {
        const uint8_t group = next->episodeNumber;
        const uint8_t previousGroup = previous ? previous->episodeNumber : 255;
        // Coming from no valid area counts as coming from outside a hub.
        if ((next->flags & kAreaHub) && (!previous || !(previous->flags & kAreaHub))) {
            // The hub position is set only if no hub return is stored yet, while the area and
            // level below are renewed on each entry from outside.
            if (!gAreaLoad.hubReturnSet && S().setHubPosition)
                S().setHubPosition();
            gAreaLoad.hubReturnSet = 1;
            gAreaLoad.hubReturnArea = area;
            gAreaLoad.hubReturnLevel = gCurrentLevelIndex;
        } else if (previous && group != previousGroup) {
            // Entering a hub from outside takes the branch above, so the return area and level
            // keep their older values then.
            gAreaLoad.returnArea = gPreviousAreaIndex;
            gAreaLoad.returnLevel = gLevelFlow.lastLevel;
        }
    }
    const LevelRecord* level = LevelAt(gCurrentLevelIndex);
    // The flag is raised for a missing level too.
    if (!level || !(level->flags & 0x1000000))
        gAreaLoad.areaEntryFlag = 1;
    if (next && (next->flags & kAreaFlagDoorWeb)) {
        // Arriving from another area sets the top flag bit on each level the area lists; coming
        // back into the same area clears it. LevelAt leaves out list entries that name no level.
        const bool differs = area != gPreviousAreaIndex;
        for (int32_t i = 0; i < next->levelCount && i < kAreaMaxLevels; ++i)
            if (LevelRecord* listed = LevelAt(next->levels[i]))
                listed->flags = differs ? (listed->flags | 0x80000000u) : (listed->flags & ~0x80000000u);
    }
}

void LoadAreaData(int32_t fromBackground)
{
    AreaRecord* area = AreaAt(gCurrentAreaIndex);
    const bool preset = PresetCharacters();
    const bool change = AreaChange();
    Game_SetLoading(0);
    // Without the background setting each area gets a memory context of its own.
    if (!gPermBackgroundLoad && (!area || preset || change)) {
        char name[48];
        if (area)
            std::snprintf(name, sizeof name, "%s", area->name);
        else
            std::snprintf(name, sizeof name, "Area(-1)");
        RyMemPushContext(name);
        ++gAreaLoad.contextsPushed;
    }
    Scope("LoadAreaData", true);
    Scope("AreaData", true);
    const uint32_t flags = area ? area->flags : 0;
    // Has to come before the character step, because AreaCharacters_Build reads the lists the text
    // file fills. On a re-entry, lists, counters and mounts stay as they are.
    if (change && area) {
        // The area's text file fills the character lists (the level's own without an area).
        AreaText_Load(gCurrentAreaIndex, gCurrentLevelIndex, nullptr, nullptr);
        // The new area's counters start from none collected.
        SuperCounters_ClearArea(gCurrentAreaIndex);
        // Mounts are kept across the levels of one area only.
        KeptTakeOvers_Clear();
        // The guide's door web: cleared, then read for a hub's levels.
        if (gGuideManager) {
            gGuideManager->ClearDoorWeb();
            if (flags & kAreaFlagDoorWeb)
                gGuideManager->LoadDoorWeb(area);
        }
    }

    Scope("LoadAreaData_AreaScenes", true);
    if (change && area) {
        // An area without a folder uses its own name for it: name "abc" gives levels\abc\abc.gsc.
        const char* folder = area->folder[0] ? area->folder : area->name;
        char path[128];
        std::snprintf(path, sizeof path, "levels\\%s\\%s.gsc", folder, area->name);
        gAreaLoadedData.areaScene = LoadAreaScene(path, 4);
        gAreaLoadedData.areaSceneSlot = -1;
        // The framework's own container holds it: the area outlives its levels.
        if (gAreaLoadedData.areaScene)
            gAreaLoadedData.areaSceneSlot = Level_AddScene("Area Scene", path, gAreaLoadedData.areaScene, nullptr);
        std::snprintf(path, sizeof path, "levels\\%s\\KuboSets.txt", folder);
        if (gAreaRegion.cursor)
            LevelResourceList_LoadArea(path, &gAreaRegion.cursor, gAreaRegion.end);
        // Comes after the area's resource list is read, so that the broadcast goes out with the
        // new area's list in place.
        BroadcastGizmos();
        gAreaLoadedData.vehicleScene =
            (flags & (kAreaVehicle | kAreaBonus)) ? LoadAreaScene("stuff\\vehicle_things.gsc", 4) : nullptr;
        gAreaLoadedData.iconScene = nullptr;
        if (flags & kAreaFlagDoorWeb) {
            uint32_t previousMode = 0;
            // The icons are loaded in mode 0, and the old mode is put back right after so that
            // later loads are not affected.
            SetLoadMode(0, &previousMode);
            gAreaLoadedData.iconScene = LoadAreaScene("stuff\\icons\\icons_all.gsc", 64);
            SetLoadMode(previousMode, nullptr);
        }
    }
    Scope("LoadAreaData_AreaScenes", false);

    // Which characters the area loads.
    Scope("LoadAreaData_Characters", true);
    bool listChosen = false;
    // A plain re-entry keeps the list and models already loaded; rebuildCharacters forces a new
    // list without an area change.
    if (preset || gAreaLoad.rebuildCharacters || change) {
        int16_t p1 = -1, p2 = -1;
        // Without the service both stay -1, and AreaCharacters_Build takes the characters the
        // players have in their slots.
        if (S().chosenCharacters)
            S().chosenCharacters(area, &p1, &p2);
        AreaCharacters_Build(p1, p2, gCurrentAreaIndex);
        gAreaLoad.rebuildCharacters = 0;
        listChosen = true;
    }
    if (listChosen) {
        // Dependants of the listed characters, while there is room.
        {
            CharIdItem listed[kAreaCharacterCapacity];
            const int32_t n = std::min(gAreaCharacters.count, kAreaCharacterCapacity);
            for (int32_t i = 0; i < n; ++i)
                listed[i] = {gAreaCharacters.entries[i].id, gAreaCharacters.entries[i].load,
                             gAreaCharacters.entries[i].source};
            static CharIdItem found[kDependentCapacity];
            // The array is static and still holds the ids of the last call, so the end mark must
            // be renewed each time.
            found[0] = CharIdItem{kCharIdListEnd, 0, 0}; // without rules nothing is written
            CharList_CollectDependentIds(listed, n, gExtraModelRules, found, kDependentCapacity,
                                         kDependentExcludeSources);
            // AreaCharacters_Build's own pass takes at most 16 dependants; this one has room for
            // 701 and stops once the list holds 149. Ids already listed are not added twice, and
            // new ones stay at the end, as the list is not sorted again.
            for (int32_t i = 0; i < kDependentCapacity && found[i].id != kCharIdListEnd &&
                                gAreaCharacters.count < kDependentListLimit;
                 ++i)
                AreaCharacters_Add(found[i].id, 1, kCharSourceDependent);
        }
        Scope("LoadAreaData_LoadCharacterModels", true);
        int16_t ids[kAreaCharacterCapacity];
        uint8_t loads[kAreaCharacterCapacity];
        int32_t n = 0;
        for (int32_t i = 0; i < gAreaCharacters.count && i < kAreaCharacterCapacity; ++i) {
            const AreaCharacterEntry& e = gAreaCharacters.entries[i];
            ids[n] = e.id;
            loads[n] = e.load; // the game has no quick-load switch: loads take the full path
            ++n;
        }
        // Loading the models first releases the last area's, its icons too.
        if (!AreaCharacters_LoadModels(ids, loads, n))
            gAreaLoad.loadFailed = 1;
        // Loading goes on after a failed model load; the failure is only noted in loadFailed.
        // Icons and scenes take their memory from the region and so must come before the level's
        // share is split off.
        AreaCharacters_LoadIcons(ids, n, &gAreaRegion.cursor, gAreaRegion.end);
        Scope("LoadAreaData_LoadCharacterModels", false);
        AreaCharacters_LoadScenes(&gAreaRegion.cursor, gAreaRegion.end);
    }
    Scope("LoadAreaData_Characters", false);

    // The area's hub extras, then the level's share of the region.
    gAreaLoadedData.extrasKind = 0;
    if (change && area) {
        // The door web flag wins over the builder flag when both are set.
        const int32_t kind = (flags & kAreaFlagDoorWeb) ? 4 : (flags & kAreaFlagBuilder) ? 2 : 0;
        // No hub extras are built: nothing more loads for the kind.
        gAreaLoadedData.extrasKind = kind;
    }
    const bool roomLeft = gAreaRegion.cursor && gAreaRegion.cursor < gAreaRegion.end;
    gAreaLoadedData.levelSplitKind = 0;
    // A split uses up the region, so a re-entry that loaded nothing normally finds no room left,
    // and the worlds keep their buffers. An area with the shared-region flag is split only if room
    // is left.
    if ((!(flags & kAreaFlagSharedRegion) && change) || roomLeft) {
        const int32_t kind = (flags & kAreaSingleBuffer) ? 1 : 2;
        SplitForLevel(kind, &gAreaRegion.cursor, gAreaRegion.end);
        gAreaLoadedData.levelSplitKind = kind;
    }

    // Must follow the split, which gives the worlds the buffers the level is loaded into. When
    // only the level changes the mark is 0 and Area_StartLoad starts the level itself.
    if (gAreaLoad.levelStartMark) {
        SetLevelHandles();
        StartLevel(fromBackground);
    }
    // Recorded at the end, so that the next Area_StartLoad takes this area as the previous one.
    gAreaLoad.loadedArea = gCurrentAreaIndex;
    Scope("AreaData", false);
    Scope("LoadAreaData", false);
    // Must stay the last step: the release store publishes all the writes above to the thread that
    // waits for the 1, which may use the area at once.
    gAreaLoad.areaLoaded.store(1, std::memory_order_release);
}
