/*
 * Takes the game thing from game start to the frame on which play begins. Each mode function runs
 * its step tables in a fixed order and then sets the next mode: start leads to area preparation or
 * the titles, a loaded level to level start, level start to the intro, and the intro to play. The
 * functions hold the decisions, while the tables hold the work. They share gLevelFlow and the
 * global level, area, door and restart values, so the point at which each of these is cleared is
 * part of the contract.
 */
#include "game/app/LevelFlow.h"
#include "game/app/LevelFlow.h"
#include "game/sound/GameMusic.h"
#include "game/characters/CharSlotTable.h"
#include "game/characters/CharacterSight.h"

#include "game/levels/SuperCounter.h"

#include "game/cutscenes/MovieTable.h"

#include "game/aiscript/AIScriptSteps.h"
#include "game/builder/BuilderSteps.h"
#include "game/gizmos/GizmoSteps.h"
#include "game/hud/HudSteps.h"
#include "game/displays/DisplaySteps.h"
#include "game/camera/CameraSteps.h"
#include "game/aiscript/AICharacterPass.h"
#include "game/characters/LevelScripts.h"
#include "game/characters/CharacterSteps.h"
#include "game/chartypes/CharTypeSteps.h"
#include "game/front-end/AreaLoading.h"
#include "game/front-end/FrontEndSteps.h"
#include "game/app/ScreenStep.h"
#include "game/front-end/LegalScreen.h"
#include "game/levels/AreaTable.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelSteps.h"
#include "game/levels/SuperCounter.h"
#include "game/specials/FloatingBricks.h"
#include "game/app/PlayModes.h"
#include "game/app/Pause.h"
#include "game/progress/SaveData.h"
#include "game/progress/GameData.h"
#include "game/app/GameFlow.h"
#include "game/basics/GameMaths.h"
#include "game/app/GameModes.h"
#include "game/app/GameServices.h"
#include "game/app/PlayFrameSteps.h"
#include "game/app/GameSteps.h"
#include "game/app/NeighbourSteps.h"
#include "game/app/KuboGame.h"
#include "game/levels/WorldLoad.h"
#include "game/transitions/Fade.h"
#include "gameapi/framework/GameFramework.h"

LevelFlowState gLevelFlow;

namespace {

// Each step carries a name beside its function, and tables run from top to bottom. The name is
// what GameSteps_Runs looks up and what the tests check, so renaming a step affects both.
GameStep gStartGameSteps[] = {
    {"GameLogic_Reset", GameLogic_Reset},
    {"Players_InitSlots", Players_InitSlots},
    {"AIPathControl_Reset", AIPathControl_Reset},
    {"GameCam_ResetStart", GameCam_ResetStart},
};
GameStep gStartGameEnd[] = {
    {"Completion_Recount", Completion_Recount},
    {"Flock_SetValues", Flock_SetValues},
};
GameStep gHubStartSteps[] = {
    {"FrontEnd_HubAreaStart", FrontEnd_HubAreaStart},
};
GameStep gAttractSteps[] = {
    {"Screen_Step", Screen_Step},
};
GameStep gPrepareAreaScreen[] = {
    {"Screen_Step", Screen_Step},
};
GameStep gMessagesClear[] = {
    {"AIMessages_AreaChange", AIMessages_AreaChange},
};
GameStep gMessagesRestart[] = {
    {"AIMessages_Restart", AIMessages_Restart},
};
GameStep gSameAreaSteps[] = {
    {"SpawnGroups_Reset", SpawnGroups_Reset},
};
GameStep gAreaChangeSteps[] = {
    {"CharIcons_Reset", CharIcons_Reset},
    {"SpawnGroups_AreaChange", SpawnGroups_AreaChange},
    {"DoorNetwork_Reset", DoorNetwork_Reset},
};
GameStep gPrepareAreaSteps[] = {
    {"CharacterGroup_Reset", CharacterGroup_Reset},
    {"GamePanels_Reset", GamePanels_Reset},
    {"GameFlags_Publish", GameFlags_Publish},
    {"Area_WriteCounterText", Area_WriteCounterText},
};
GameStep gPrepareAreaEnd[] = {
    {"GameLogic_AreaStep", GameLogic_AreaStep},
    {"Players_ClearSlots", Players_ClearSlots},
};
// The lambdas read gCurrentWorld when the step runs. Passing it while the table is built would fix
// the value from program start, before any level is attached. The order is relied on: hostility is
// reset after the character slots are set up, and the super counters' gizmos are bound before
// collected characters are taken out.
GameStep gLevelStartSteps[] = {
    {"CharIcons_Reset", CharIcons_Reset},
    {"LevelParticles_Reload", LevelParticles_Reload},
    {"Pause_ClearState", Pause_ClearCurrent},
    {"Transition_LevelStart", Transition_LevelStart},
    {"Builder_ResetLevelState", Builder_ResetLevelState},
    {"LevelResources_Step", LevelResources_Step},
    {"AIGame_LevelStart", [] { AIGame_LevelStart(gCurrentWorld); }},
    {"CharSlots_LevelStart", [] { CharSlots_LevelStart(gCurrentWorld, gLevelAISystem); }},
    {"AIGame_ResetHostility",
     [] {
         // With the switch off, characters keep the hostility and targets they brought into the
         // level.
         if (gResetHostilityAtLevelStart)
             AIGame_ResetHostility(0);
     }},
    {"Level_StartReset", Level_StartReset},
    {"SuperCounters_BindGizmos", [] { SuperCounters_BindGizmos(gCurrentWorld); }},
    {"SuperCounters_RemoveCollectedCharacters",
     [] {
         // The count is capped at kGlobalSuperCounters because the saved array has that many
         // entries. Counters past the cap have no saved record to compare with.
         SuperCounters_RemoveCollectedCharacters(gSuperCounters, gSuperCounterSaved,
                                                 std::min(gSuperCounterCount, kGlobalSuperCounters));
     }},
    {"FloatingBricks_LevelStart", FloatingBricks_LevelStart},
    {"GameMusic_TitlesVolume", GameMusic_TitlesVolume},
    {"Display_ClearOrRefresh", Display_ClearOrRefresh},
    {"CharLogic_LevelStart", CharLogic_LevelStart},
    {"GameLogic_LevelStarts", GameLogic_LevelStarts},
    {"Game_LevelStartHook", Game_LevelStartHook},
    {"Characters_DamageLevelStart", Characters_DamageLevelStart},
    {"Area_LevelStart", Area_LevelStart},
    {"Game_SetupSplitScreen", Game_SetupSplitScreen},
    {"Game_AutosaveCheckCurrent", Game_AutosaveCheckCurrent},
};
GameStep gIntroSteps[] = {
    {"GameMusic_StartIntro", GameMusic_StartIntro},
    // Play starts this frame: every character learns which AI areas hold it.
    {"AIAreas_UpdateAll", [] { AIAreas_UpdateAll(gCurrentWorld, gLevelAISystem); }},
};
GameStep gLevelLoadedSteps[] = {
    {"FrontEnd_SequenceStart", FrontEnd_SequenceStart},
    {"Level_PostLevelStarted", Level_PostLevelStarted},
    {"Characters_CopyControlBits", Characters_CopyControlBits},
    {"Game_HooksStep", Game_HooksStep},
    {"FrontEnd_LoadAreaData", FrontEnd_LoadAreaData},
    {"Text_LevelStep", Text_LevelStep},
    {"GameSound_LevelStep", GameSound_LevelStep},
};

// An area record holds this value when it lies outside the episodes. Game_PrepareArea also uses it
// for an area that does not exist.
constexpr uint8_t kNoEpisode = 255;

// Gives null for a missing table, a negative index, or an index at or past the count. Callers read
// null as an area without flags and without an episode.
const AreaRecord* AreaAt(int32_t index)
{
    return gAreas && index >= 0 && index < gAreaCount ? &gAreas[index] : nullptr;
}

void PlayMovie(int32_t entry, uint8_t* address, uint32_t size)
{
    // The volume setting is divided by ten, so a setting of 7 plays at 0.7. The address of
    // movieFinished goes along with the call, which works because gLevelFlow lives as long as the
    // program.
    Movie_PlayForGame(Movie_Name(entry), address, size, gGameData.volume / 10.0f, gGameData.soundFlag,
                      &gLevelFlow.movieFinished);
}

// The attract movie plays over the free game arena with no world attached.
void PlayAttractMovie()
{
    // The world pointer is put aside and given back at the end, so the screen step below runs with
    // no world while the caller sees no change.
    WorldInfo* world = gCurrentWorld;
    gCurrentWorld = nullptr;
    const FrameworkFrameState* frame = gGameFramework ? &gGameFramework->frame : nullptr;
    // Only the unused tail of the arena is lent to the movie. With 32 of 128 bytes taken, it gets
    // the 96 bytes from memoryCurrent on. A full arena plays nothing.
    if (frame && frame->memoryCurrent && frame->memoryEnd > frame->memoryCurrent)
        PlayMovie(0, frame->memoryCurrent, static_cast<uint32_t>(frame->memoryEnd - frame->memoryCurrent));
    // The screen step runs even when there was no memory for the movie.
    GameSteps_Run(gAttractSteps);
    gCurrentWorld = world;
}

} // namespace

// The row number is the value pendingMovie holds. A name must fit in kMovieNameBytes together with
// its terminating zero.
const char kMovieTable[kMovieCount][kMovieNameBytes] = {"Attract_Mode", "Trailer_One", "Trailer_Two"};
uint8_t* gMovieBufferAddress = nullptr;
uint32_t gMovieBufferSize = 0;

void Game_StartGame(KuboGameThing* thing)
{
    GameSteps_Run(gStartGameSteps);
    // The attract movie comes before the level and area are chosen, and it plays for any non-zero
    // demo flag.
    if (gLevelFlow.demoFlag)
        PlayAttractMovie();
    if (gRestartPending)
        Completion_UnlockAll(0);
    if (gCurrentLevelIndex == -1)
        gCurrentLevelIndex = 0;
    // Without a level table there is no area to start in.
    if (gLevels && gCurrentLevelIndex < gLevelCount)
        gCurrentAreaIndex = gLevels[gCurrentLevelIndex].firstArea;
    // With no last, next or door value left over, the area preparation that follows cannot take
    // this start for leaving an area or going through a door.
    gLastArea = -1;
    gDoorDestination = -1;
    gNextArea = -1;
    const AreaRecord* area = AreaAt(gCurrentAreaIndex);
    const uint32_t areaFlags = area ? area->flags : 0;
    if (areaFlags & kAreaBonus) {
        // A bonus area is noted as such and skips the latch logic below, so the demo flag is not
        // raised to 2 here.
        gLevelFlow.demoAreaFlags = 1;
    } else if (gLevelFlow.demoFlag > 1 || (gLevelFlow.demoFlag && gLevelFlow.demoLatch)) {
        // A demo flag of 2, or of 1 with the latch already set, ends up as flag 2 with the latch
        // set. A flag of 1 without the latch passes through unchanged.
        gLevelFlow.demoLatch = 1;
        gLevelFlow.demoFlag = 2;
    }
    if (areaFlags & kAreaHub) {
        GameSteps_Run(gHubStartSteps);
    } else if (gLevelFlow.demoLatch) {
        // Outside a hub area a latched demo ends. Flag 1 and latch 1 in a bonus area both become
        // 0, whereas a hub area keeps them.
        gLevelFlow.demoLatch = 0;
        gLevelFlow.demoFlag = 0;
    }
    GameSteps_Run(gStartGameEnd);
    // Preparation is entered directly only when the alternate front end is on and skipping is not
    // forbidden. Otherwise the game goes to the titles first.
    Game_SetMode(thing, gAlternateFrontEnd && !gNoSkipFrontEnd ? kModePrepareArea : kModeGoToTitles);
    FrontEnd_Start();
}

void Game_PrepareArea(KuboGameThing* thing)
{
    // Only an area left after its story was completed is marked: every other
    // move between areas (a door, quitting to the hub) leaves its bit alone.
    if (gNextArea >= 0 && gLastArea >= 0 && gNextArea != gLastArea && !gRestartPending &&
        AreaSave_StoryCompletedArea() == gLastArea)
        AreaSave_SetOpened(gLastArea, 1);
    // This must follow the check above, which reads the note it clears. Dropping it on a restart
    // means a completion before the restart does not count when the area is left later.
    if (gNextArea != gLastArea || gRestartPending)
        AreaSave_NoteStoryCompleted(-1);
    // Without level data there is no area to prepare.
    if (gLevels) {
        GameSteps_Run(gPrepareAreaScreen);
        const AreaRecord* next = AreaAt(gNextArea);
        const AreaRecord* last = AreaAt(gLastArea);
        // An area that does not exist gets the same slot as one outside the episodes, so both lead
        // to clearing the messages.
        const uint8_t nextSlot = next ? next->episodeNumber : kNoEpisode;
        const uint8_t lastSlot = last ? last->episodeNumber : kNoEpisode;
        const bool bothSet = nextSlot != kNoEpisode && lastSlot != kNoEpisode;
        // Another area, or one outside the episodes, drops the transient
        // messages; replaying the same area starts them over.
        if (gNextArea != gLastArea || !bothSet)
            GameSteps_Run(gMessagesClear);
        else if (gRestartPending)
            GameSteps_Run(gMessagesRestart);
        // A door counts as a change even when it leads back into the same area. Spawn groups and
        // the door network then start fresh although the messages are kept.
        const bool change = gLevelFlow.demoFlag || gDoorDestination >= 0 || gNextArea != gLastArea;
        if (change)
            GameSteps_Run(gAreaChangeSteps);
        else
            GameSteps_Run(gSameAreaSteps);
        GameSteps_Run(gPrepareAreaSteps);
        const uint32_t nextFlags = next ? next->flags : 0;
        // The checkpoint survives only when the next area has the kAreaZorezir flag without
        // kAreaBonus. A missing next area has no flags and so clears it.
        if (!((nextFlags & kAreaZorezir) && !(nextFlags & kAreaBonus)))
            gLevelFlow.areaCheckpoint = 0;
        GameSteps_Run(gPrepareAreaEnd);
    }
    // Stands outside the level-data check and ahead of the load, so a queued trailer plays whether
    // or not there is an area to prepare.
    Game_PlayPendingMovie();
    // The front end chooses the next mode (1, 2 or 10); without level data
    // the game waits for it.
    if (GameSteps_Runs("Area_StartLoad"))
        Area_StartLoad(thing);
}

// Tries the kept buffer first, then the untouched arena, then the current world's buffer. True
// means that a source was picked, not that it holds memory, so the caller also checks the address
// and the size.
bool Game_ChooseMovieBuffer(uint8_t** address, uint32_t* size)
{
    MemoryBudgets a, b;
    if (gKuboGame)
        gKuboGame->GetMemoryBudgets(&a, &b);
    *address = nullptr;
    *size = 0;
    if (b.words[3] != 0) {
        *address = gMovieBufferAddress;
        *size = gMovieBufferSize;
        return true;
    }
    const FrameworkFrameState* frame = gGameFramework ? &gGameFramework->frame : nullptr;
    // The arena qualifies only while nothing has been taken from it. A single byte in use moves
    // the choice on to the world's buffer, however much of the arena is left.
    if (frame && frame->memoryCurrent == frame->memoryStart) {
        *address = frame->memoryStart;
        *size = static_cast<uint32_t>(frame->memoryEnd - frame->memoryStart);
        return true;
    }
    if (!gCurrentWorld)
        return false;
    *address = gCurrentWorld->bufferStart;
    *size = static_cast<uint32_t>(gCurrentWorld->bufferEnd - gCurrentWorld->bufferStart);
    return true;
}

void Game_PlayPendingMovie()
{
    const int32_t entry = gLevelFlow.pendingMovie;
    if (entry == -1)
        return;
    uint8_t* address = nullptr;
    uint32_t size = 0;
    if (Game_ChooseMovieBuffer(&address, &size) && address && size && Movie_Name(entry))
        PlayMovie(entry, address, size);
    // Finished is set and the entry cleared even if nothing could be played. Without this, a
    // missing buffer or an unknown entry would stay queued and be tried again at each area.
    gLevelFlow.movieFinished = 1;
    gLevelFlow.pendingMovie = -1;
}

void Game_LevelStart(KuboGameThing* thing)
{
    // On a fresh start the steps already see the flag raised. With a restart pending they see its
    // former value, and the flag is set after them in both cases.
    if (!gRestartPending)
        gLevelFlow.levelStartFlag = 1;
    GameSteps_Run(gLevelStartSteps);
    if (gCurrentWorld)
        gCurrentWorld->postEffectStarted = 0;
    thing->introDone = 0;
    // Frame time goes back to the fixed step. Game_LevelIntro adds this value to its timer.
    Game_FrameTime = gGameFixedTimeStep;
    gLevelFlow.levelStartFlag = 1;
    Game_SetMode(thing, kModeLevelIntro);
}

void Game_LevelIntro(KuboGameThing* thing)
{
    // Set on each intro frame, so the screen stays covered until the intro is over.
    Transition_SetLevel(1.0f);
    const LevelRecord* level = gCurrentWorld ? gCurrentWorld->level : nullptr;
    // Any one of three conditions ends the wait: the music is ready, the timer has reached the
    // intro length, or the level carries flag bit 10. Reaching the length exactly is enough, and
    // an intro length of 0 does not wait at all.
    const bool ready = GameMusic_IntroReady() || !(thing->introLength > thing->introTimer) ||
                       (level && (level->flags & (1u << 10)));
    if (!ready) {
        // The timer lets a level without its music go on after the intro length.
        thing->introTimer += Game_FrameTime;
        return;
    }
    // Runs once per intro, because the mode changes right after it.
    GameSteps_Run(gIntroSteps);
    Game_SetMode(thing, kModePlayEntering);
}

void Game_LevelLoaded(KuboGameThing* thing)
{
    // With no world or level attached the index is -1, so a pending level with a real index counts
    // as different.
    const int32_t current = gCurrentWorld && gCurrentWorld->level ? gCurrentWorld->level->index : -1;
    // If level 3 is loaded while level 5 is pending, the game turns to a level change before any
    // of the loaded steps run. A pending level equal to secondLevelSlot is let through.
    if (gPendingLevel && gPendingLevel->index != current && gPendingLevel->index != gLevelFlow.secondLevelSlot) {
        gDoorDestination = -1;
        Game_RequestMode(thing, kModeLevelChange);
        return;
    }
    // Arriving through a door that led to this level keeps lastLevel and the loading state. This
    // has to be decided before the door destination is cleared below.
    if (gDoorDestination < 0 || gDoorDestination != gCurrentLevelIndex) {
        gLevelFlow.lastLevel = gCurrentLevelIndex;
        Game_SetLoading(0);
    }
    gDoorDestination = -1;
    gLevelFlow.levelReady = 1;
    gRestartPending = 0;
    GameSteps_Run(gLevelLoadedSteps);
    // The intro's timer starts from zero for each loaded level, since Game_LevelIntro only ever
    // adds to it.
    thing->introTimer = 0.0f;
    const bool titles = gCurrentWorld && gCurrentWorld->level && gCurrentWorld->level->titlesLevel;
    if (gLevelFlow.apiMenuByte && titles && gLevelFlow.titlesMenuLatch) {
        // The latch is dropped so that the page opens once. Mode -1 then holds the flow here, and
        // MenuResult asks for level start when the menu's result is not 1.
        gLevelFlow.titlesMenuLatch = 0;
        SystemMenu_OpenPage(2);
        Game_SetMode(thing, -1);
        return;
    }
    Game_SetMode(thing, kModeLevelStart);
}
