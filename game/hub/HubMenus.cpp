/*
 * Runs the hub's level options, builder door, episode special and episode list menus. Each update
 * reads two pads and the frame time, moves a cursor or accepts a row, and holds still while the
 * screen fade is up. Story starts, superstory, the single-vehicle start and closing go through a
 * state and timer, so they act some time after the press; other choices push the next menu or
 * request a level at once. The chosen level lives in the hub's selection, which must be set before
 * a menu or start that reads it. Starts write the play state first and then request the level
 * change.
 */
#include "game/hub/HubMenus.h"

#include "game/aiscript/AIGameFlowBoxActions.h"
#include "game/gizmos/GizmoDoor.h"
#include "game/gizmos/GizmoMessages.h"
#include "game/gizmos/GizmoDoorNetworks.h"
#include "game/hud/GameTimers.h"
#include "game/front-end/AreaCharacters.h"
#include "game/app/EngineSteps.h"
#include "game/extras/Extras.h"
#include "game/app/PlayModes.h"
#include "game/transitions/FrameFx.h"
#include "game/transitions/ScreenFade.h"

#include "game/front-end/MenuPages.h"

#include "game/hub/CharSelect.h"
#include "game/hub/HubMenuDraw.h"
#include "game/hub/HubState.h"
#include "game/levels/AreaTable.h"
#include "game/levels/Episodes.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelTable.h"
#include "game/levels/Terrain.h"
#include "game/hub/CollectionGrid.h"
#include "game/basics/GameMaths.h"
#include "game/displays/InteractiveDisplayManager.h"
#include "game/displays/LevelSelectMap.h"
#include "game/front-end/GameMenus.h"
#include "game/levels/LevelSelection.h"
#include "game/progress/StoryYears.h"
#include "game/sound/GameSfx.h"
#include "gameapi/framework/MenuStack.h"

#include <cstdio>

// Shared by the level options, the builder door and the episode list, which uses only the flash
// timer. The first two reset option and state on entry, so neither inherits the other's cursor.
HubMenuOptions gHubMenuOptions;
namespace {
// A level whose area is the first of its episode starts at the episode's
// introduction area's first level (null: no introduction).
const LevelRecord* IntroductionLevel(const LevelRecord* level)
{
    if (!level || !gAreas || level->areaIndex >= gAreaCount)
        return nullptr;
    // Zero-based place of the area in its episode. Only 0 leads to the introduction; the episode's
    // second area gives 1 and returns null.
    int32_t position = -1;
    const int32_t episode = Episode_FindByArea(level->areaIndex, &position);
    if (episode < 0 || position != 0 || !gEpisodes || episode >= gEpisodeCount)
        return nullptr;
    const AreaRecord* intro = gEpisodes[episode].introArea;
    return intro ? Level_FindByIndex(intro->levels[0]) : nullptr;
}
const LevelRecord* TutorialLevel(int32_t step)
{
    // Step 0 stands for no tutorial to play. The level name runs one ahead of the step: step 1
    // looks up TutorialBuilder2 and step 4 TutorialBuilder5.
    if (step < 1 || step > 4)
        return nullptr;
    char name[32];
    std::snprintf(name, sizeof name, "TutorialBuilder%d", step + 1);
    return Level_FindByName(name, nullptr);
}
} // namespace

// Callbacks start out null, and the code here tests each one before calling it, so a service that
// is not supplied counts as a no.
HubMenuServices gHubMenuServices{};
// Row in the open episode's area list, used directly as the index into its areas.
int32_t gEpisodeMenuEntry = 0;
// Keeps the episode and the vehicle pair across the delay between accepting a row and the start
// that uses them.
EpisodeSpecialMenu gEpisodeSpecial;

namespace {

constexpr int32_t kAlphaOn = 0x80;
constexpr int32_t kAlphaDim = 0x20;

HubMenuServices& S() { return gHubMenuServices; }
bool ChallengeModeOn() { return gPlayState.challengeMode != 0; }
bool Ask(bool (*query)()) { return query && query(); }
void Sound(int32_t id) { GameSfx_Play(id, nullptr, 0); }
// The selected level's area flags.
uint32_t AreaFlags()
{
    const int32_t area = Hub_SelectedArea();
    // With no selected area the flags read as 0, so neither the story-only nor the challenge rule
    // applies.
    return area >= 0 ? gAreas[area].flags : 0u;
}
bool StoryCompleted() { return AreaSave_IsComplete(Hub_SelectedArea()) != 0; }
// Menus return on this before they touch timers or pads, so a transition pauses a running delay
// and presses made under it are ignored.
bool Covered() { return ScreenFade_GetLevel(&gScreenFadeTable) > 0.0f; }
void SetNextLevel(const LevelRecord* level)
{
    // Null is ignored, so a failed lookup can be passed straight in and the current level stays.
    if (level)
        Level_RequestChange(const_cast<LevelRecord*>(level), -1, -1);
}
const LevelRecord* Selected() { return Hub_SelectedLevel(); }

// Only starts the countdown. The menu's own update plays the sound and pops it once the delay has
// run out.
void StartClosing()
{
    gHubMenuOptions.state = kHubMenuClosing;
    gHubMenuOptions.timer = 0.0f;
    gHubMenuOptions.delay = kHubMenuCloseDelay;
}

// Back over the episode list pops to it; otherwise the menu closes.
void BackToListOrClose()
{
    if (HubMenus_MenuBelow() == kMenuEpisodeList) {
        Menu_Pop();
    } else {
        StartClosing();
    }
}

// Moves one row without wrapping; downAllowed blocks only the way down. With last = 2 and option
// 1, down gives 2, and another down changes nothing and makes no sound.
void MoveOption(int32_t direction, int32_t last, bool downAllowed)
{
    HubMenuOptions& m = gHubMenuOptions;
    const int32_t before = m.option;
    if (direction < 0 && m.option > 0)
        --m.option;
    else if (direction > 0 && m.option < last && downAllowed)
        ++m.option;
    if (m.option != before) {
        Sound(kSoundMove);
        // Restarts the highlight fade for the new row; the updates bring it back up to 1.
        m.optionFade = 0.0f;
    }
}

// The chosen map location's story level, launched as a story level start;
// the board goes off. Without a story level the menu comes back unchanged.
void StartStory()
{
    // The board's counter selects the pin's level as the hub's selected one.
    const LevelRecord* level = Hub_SelectedLevel();
    if (!level) {
        gHubMenuOptions.state = kHubMenuChoosing;
        return;
    }
    Hub_SetSelectedLevel(level);
    // A story start from the hub drops free play and marks the launch.
    gPlayState.freePlay = gPlayState.freePlay2 = 0;
    gPlayState.levelLaunch = 1;
    // Free play has to be cleared by now: with it set, ThroughIntroduction would return the level
    // itself and skip the introduction.
    HubMenus_StartStoryLevel(level);
    if (auto* board = dynamic_cast<LevelSelectMap*>(theInteractiveDisplayManager.FindByType("LevelSelectMap", 0)))
        board->SetActive(false);
}

} // namespace

int32_t HubMenus_MenuBelow()
{
    // The top menu sits at depth - 1, so the one beneath is at depth - 2: depth 3 gives index 1. A
    // lone menu gives -1 and has nothing below it.
    const int32_t below = Menu_Depth() - 2;
    if (below < 0 || below >= kMenuStackLevels)
        return -1;
    const MenuState& state = gMenuSystem.stack.levels[below];
    if (state.menuIndex == kMenuNone || state.menuIndex >= gMenuSystem.count)
        return -1;
    return int32_t(gMenuSystem.registrations[state.menuIndex].id);
}

// Tests the completed bit of the selected level itself, whereas StoryCompleted asks the save data
// of its area. The two can differ, and the door menus accept either.
bool HubMenus_LevelDone() { return (Level_ProgressFlags(Hub_SelectedLevel()) & kLevelProgressCompleted) != 0; }

// Pads that are not present are skipped. Up wins over down, so one player holding down and the
// other up gives -1.
int32_t HubMenus_Direction(const HubMenuPad pads[2])
{
    bool up = false, down = false;
    for (int i = 0; i < 2; ++i) {
        if (!pads[i].present)
            continue;
        up = up || pads[i].up;
        down = down || pads[i].down;
    }
    return up ? -1 : down ? 1 : 0;
}

bool HubMenus_Accept(const HubMenuPad pads[2])
{
    return (pads[0].present && pads[0].accept) || (pads[1].present && pads[1].accept);
}

bool HubMenus_Back(const HubMenuPad pads[2])
{
    return (pads[0].present && pads[0].back) || (pads[1].present && pads[1].back);
}

void LevelOptions_Enter()
{
    const uint32_t flags = AreaFlags();
    // Starts on free play once the story is complete. A story-only area has no second row, so it
    // must start on 0.
    gHubMenuOptions.option = !(flags & kAreaStoryOnly) && StoryCompleted() ? 1 : 0;
    gHubMenuOptions.state = kHubMenuChoosing;
}

void LevelOptions_Update(const HubMenuPad pads[2], float dt, bool door)
{
    HubMenuOptions& m = gHubMenuOptions;
    if (Covered())
        return;
    m.optionFade = Math_Approach(m.optionFade, 1.0f, kOptionFadeRate * dt);
    // After a choice the pads are no longer read; only the timer runs until the delay is reached.
    if (m.state != kHubMenuChoosing) {
        m.timer += dt;
        if (m.timer < m.delay)
            return;
        if (m.state == kHubMenuClosing) {
            Sound(kSoundBack);
            Menu_Pop();
            // The state is shared with the builder door, so it goes back to choosing and no later
            // menu finds itself still closing.
            m.state = kHubMenuChoosing;
        } else if (m.state == kHubMenuStoryPending && !gLevelChangePending) {
            // Reached only when no level change is pending. Otherwise the state stays as it is and
            // a later update tries again.
            StartStory();
        }
        // The free-play start belongs to the character selection.
        return;
    }
    const uint32_t flags = AreaFlags();
    // Index of the last row, not a count: 0 for story only, 1 with free play, 2 when challenge
    // mode is on and the area has a challenge.
    const int32_t last = (flags & kAreaStoryOnly) ? 0 : (ChallengeModeOn() && (flags & kAreaChallenge)) ? 2 : 1;
    if (HubMenus_Accept(pads)) {
        Sound(kSoundAccept);
        if (m.option == 0) {
            m.state = kHubMenuStoryPending;
            m.timer = 0.0f;
            m.delay = kHubMenuCloseDelay;
        } else {
            // Free play and the challenge start from the character selection
            // with the players' own characters.
            const LevelRecord* level = Selected();
            // The episode special menu sets this to 1 for its own selections, so an ordinary
            // free-play selection has to clear it.
            gCharSelect.bonus = 0;
            // Area index 255 is passed on as -1, meaning no area. The other two -1 values suggest
            // no characters.
            CharSelect_Open(level && level->areaIndex != 255 ? level->areaIndex : -1, -1, -1);
            Menu_Push(uint32_t(kMenuCharacterSelection), -1);
        }
        return;
    }
    if (HubMenus_Back(pads)) {
        Sound(kSoundBack);
        BackToListOrClose();
        return;
    }
    // Same condition that LevelOptions_Lines uses to light the lower rows, so a dimmed row is also
    // one the cursor cannot reach. Change both together.
    const bool downAllowed = StoryCompleted() || (door && HubMenus_LevelDone());
    MoveOption(HubMenus_Direction(pads), last, downAllowed);
}

void BuilderDoor_Enter()
{
    gHubMenuOptions.option = 0;
    gHubMenuOptions.state = kHubMenuChoosing;
}

// Rows are packed without gaps: play, then build if offered, then tutorial if offered. The indices
// worked out here must match the order in BuilderDoor_Lines.
void BuilderDoor_Update(const HubMenuPad pads[2], float dt)
{
    HubMenuOptions& m = gHubMenuOptions;
    if (Covered())
        return;
    m.optionFade = Math_Approach(m.optionFade, 1.0f, kOptionFadeRate * dt);
    if (m.state == kHubMenuClosing) {
        m.timer += dt;
        if (m.timer < m.delay)
            return;
        Sound(kSoundBack);
        Menu_Pop();
        m.state = kHubMenuChoosing;
        return;
    }
    if (m.state != kHubMenuChoosing)
        return;
    const bool build = HubMenus_LevelDone() && Ask(S().firstTutorialStepSet);
    const bool tutorial = Ask(S().tutorialOffered);
    // Each offered extra row adds one: none gives 0, both give 2.
    const int32_t last = (build ? 1 : 0) + (tutorial ? 1 : 0);
    if (HubMenus_Accept(pads)) {
        Sound(kSoundAccept);
        // The tutorial moves up when the build row is absent: it is option 2 with build offered
        // and option 1 without.
        const int32_t tutorialOption = build ? 2 : 1;
        const LevelRecord* level = Selected();
        int32_t playMode = 0;
        if (m.option == 0) {
            // Only the play row uses mode 1; build and tutorial keep 0.
            playMode = 1;
        } else if (m.option == tutorialOption && tutorial) {
            const int32_t step = S().firstClearTutorialStep ? S().firstClearTutorialStep() : 0;
            const LevelRecord* t = step > 0 ? TutorialLevel(step) : nullptr;
            // With every step set the selected level stays.
            if (t) {
                level = t;
                Hub_SetSelectedLevel(level);
            }
        } else if (!(m.option == 1 && build)) {
            // The offers are asked again on every update, so the cursor may stand on a row that is
            // no longer there. Such a press starts nothing.
            return;
        }
        SetNextLevel(level);
        gBuilderPlayMode = playMode;
        return;
    }
    if (HubMenus_Back(pads)) {
        if (S().leaveBuilderDoor)
            S().leaveBuilderDoor();
        // The vault's scripts hear of the way back whether or not any key item was taken.
        if (gCurrentWorld)
            KUBOMessageSys::SetMessageValue(KUBOMessageSys::Get(), gCurrentWorld, "PickedUp", 0, 1.0f, nullptr);
        Sound(kSoundBack);
        BackToListOrClose();
        return;
    }
    // Offering a row is not enough: until the area's story or the level is complete, the cursor
    // stays on the first row.
    const bool downAllowed = StoryCompleted() || HubMenus_LevelDone();
    MoveOption(HubMenus_Direction(pads), last, downAllowed);
}

// Writes the text keys in row order and returns how many were written. One fixed row and two
// optional ones fit the three slots exactly.
int32_t BuilderDoor_Lines(const char* out[3])
{
    const bool done = HubMenus_LevelDone();
    int32_t n = 0;
    out[n++] = done ? "REPLAY_BONUS" : "PLAY_BONUS";
    if (done && Ask(S().firstTutorialStepSet))
        out[n++] = "BUILDLEVEL";
    if (Ask(S().tutorialOffered))
        out[n++] = "BUILDTUTORIAL";
    return n;
}

// Fills text keys and matching alphas and returns the row count. In two-option mode both story
// rows come first, so free play takes the third slot and the challenge row is dropped for lack of
// room.
int32_t LevelOptions_Lines(const char* out[3], int32_t alpha[3], bool twoOptionMode, bool door)
{
    const bool story = StoryCompleted();
    const bool done = story || (door && HubMenus_LevelDone());
    const uint32_t flags = AreaFlags();
    int32_t n = 0;
    if (twoOptionMode) {
        out[n] = "REPLAY_STORY";
        alpha[n++] = kAlphaOn;
        out[n] = "STORY";
        alpha[n++] = kAlphaOn;
    } else {
        out[n] = story ? "REPLAY_STORY" : "STORY";
        alpha[n++] = kAlphaOn;
    }
    if (!(flags & kAreaStoryOnly) && n < 3) {
        out[n] = "FREEPLAY";
        alpha[n++] = done ? kAlphaOn : kAlphaDim;
        // The room check keeps both three-entry arrays in bounds when two story rows were already
        // written.
        if (ChallengeModeOn() && (flags & kAreaChallenge) && n < 3) {
            out[n] = "CHALLENGE";
            alpha[n++] = done ? kAlphaOn : kAlphaDim;
        }
    }
    return n;
}

namespace {
// Outside free play a level with an introduction starts there, the level kept to continue with.
const LevelRecord* ThroughIntroduction(const LevelRecord* level)
{
    if (gPlayState.freePlay)
        return level;
    const LevelRecord* intro = IntroductionLevel(level);
    if (!intro)
        return level;
    // An introduction was found, so the level passed in is remembered by index before the
    // introduction replaces it. Without an introduction the stored value is left alone.
    gHub.continueLevel = level ? level->index : -1;
    return intro;
}
} // namespace

void EpisodeSpecial_StartSuperstory(int32_t episode)
{
    PlayState& p = gPlayState;
    p.superstoryMode = 1;
    p.superstoryEpisode = episode;
    GameTimer_Set(&p.superstoryTimer, 0.0f);
    p.freePlay = p.freePlay2 = 0;
    Extras_SwitchOff(0);
    // Reads the level selected when the row was accepted. Free play was cleared above so that the
    // introduction is not skipped.
    SetNextLevel(ThroughIntroduction(Selected()));
    ScreenFade_SetLevel(&gScreenFadeTable, 1.0f);
}

// Goes straight to the selected level with no introduction. The character pair is built for that
// level's first area before the change is requested.
void EpisodeSpecial_StartVehicleBonus(const int16_t characters[2])
{
    const LevelRecord* level = Selected();
    if (level)
        AreaCharacters_Build(characters[0], characters[1], level->firstArea);
    gPlayState.startMode = 2;
    gPlayState.freePlay = gPlayState.freePlay2 = 1;
    SetNextLevel(level);
    ScreenFade_SetLevel(&gScreenFadeTable, 1.0f);
}

// Sets the play state only; requesting the level is left to the caller.
void HubMenus_StartFreePlay()
{
    gPlayState.startMode = 1;
    gPlayState.freePlay = gPlayState.freePlay2 = 1;
}

// Free play must already be off if the episode's introduction is to be shown, as StartStory
// ensures.
void HubMenus_StartStoryLevel(const LevelRecord* level)
{
    SetNextLevel(ThroughIntroduction(level));
    gAIGameTakeOverReleaseLock = 0; // the flow box's take-over release lock goes with the old level
    GameMenus_CoverScreen();
}

namespace {
// Anything outside the level table becomes -1, so the hub's selection is either a valid index or
// none.
void SelectLevel(int32_t level) { gHub.selectedLevel = gLevels && level >= 0 && level < gLevelCount ? level : -1; }
void OpenSelection(bool suggested)
{
    EpisodeSpecial_OpenSelection(suggested);
    Menu_Push(uint32_t(kMenuCharacterSelection), -1);
}
} // namespace

void EpisodeSpecial_Enter()
{
    EpisodeSpecialMenu& m = gEpisodeSpecial;
    m.option = 0;
    m.area = Hub_SelectedArea();
    // An area that belongs to no episode, or no area at all, gives a negative episode, which
    // reduces the menu to its first row.
    m.episode = m.area >= 0 ? Episode_FindByArea(m.area, nullptr) : -1;
    m.state = kSpecialChoosing;
    m.timer = 0.0f;
    // Set once here because the choices below reset only the timer.
    m.delay = kHubMenuCloseDelay;
}

// Option 0 is the superstory, 1 the bonus level and 2 the vehicle bonus. Superstory, a single
// vehicle and leaving wait out the delay; the rest open the character selection at once.
void EpisodeSpecial_Update(const HubMenuPad pads[2], float dt)
{
    EpisodeSpecialMenu& m = gEpisodeSpecial;
    // A covering transition or the freeze fade holds the menu.
    if (ScreenFade_GetLevel(&gScreenFadeTable) > 0.0f || gFreezeFade > 0.0f)
        return;
    if (m.state != kSpecialChoosing) {
        m.timer += dt;
        if (m.timer < m.delay)
            return;
        switch (m.state) {
        case kSpecialSuperstory:
            EpisodeSpecial_StartSuperstory(m.episode);
            break;
        case kSpecialVehicle:
        case kSpecialVehicle2:
            EpisodeSpecial_StartVehicleBonus(m.characters);
            break;
        case kSpecialLeaving:
            HubMenus_LeaveToHub();
            break;
        default:
            break;
        }
        // Every action above raises the screen fade to full, so while it stays up the next updates
        // return at the top and read no second press.
        m.state = kSpecialChoosing;
        return;
    }
    int16_t one = -1;
    const int32_t vehicles = EpisodeSpecial_VehicleCharacters(&one);
    if (HubMenus_Accept(pads)) {
        Sound(kSoundAccept);
        if (m.option == 0) {
            if (m.episode >= 0) {
                // The delayed start reads the hub's selection rather than taking a level, so the
                // selection has to be made now.
                SelectLevel(EpisodeSpecial_FirstAreaLevel(m.episode));
                m.state = kSpecialSuperstory;
                m.timer = 0.0f;
            } else {
                OpenSelection(false);
            }
            return;
        }
        // Stays -1 without an episode or a matching area, and then neither bonus row can start.
        const int32_t level = m.episode >= 0 ? EpisodeSpecial_BonusLevel(m.episode, m.option == 2) : -1;
        if (m.option == 1 && level >= 0) {
            SelectLevel(level);
            OpenSelection(false);
        } else if (m.option == 2 && vehicles > 0 && level >= 0) {
            SelectLevel(level);
            if (vehicles == 1) {
                // With a single vehicle there is nothing to choose: both players get it and the
                // selection is skipped. Two or more open the selection with the first two
                // suggested.
                m.characters[0] = m.characters[1] = one;
                m.state = kSpecialVehicle;
                m.timer = 0.0f;
            } else {
                OpenSelection(true);
            }
        } else if (m.option == 2) {
            // Reached when no vehicle is available or the episode has no vehicle level.
            Sound(kSoundRefused);
        }
        return;
    }
    if (HubMenus_Back(pads)) {
        Sound(kSoundBack);
        m.state = kSpecialLeaving;
        m.timer = 0.0f;
        return;
    }
    const int32_t direction = HubMenus_Direction(pads);
    // Without an episode the cursor stays on the first row.
    if (m.episode < 0 || direction == 0)
        return;
    // The bonus row can be reached at any time, the vehicle row only from it and only with a
    // vehicle available. Neither end wraps.
    if (direction < 0 && m.option > 0) {
        Sound(kSoundMove);
        --m.option;
    } else if (direction > 0 && (m.option == 0 || (m.option == 1 && vehicles > 0))) {
        Sound(kSoundMove);
        ++m.option;
    }
}

void HubMenus_LeaveToHub()
{
    HubMenus_ReturnToHub();
}

void HubMenus_ReturnToHub()
{
    StateRecordTable_Reset();
    GameTimer_Set(&gGameTimers.levelClock, 0.0f);
    // The door last used gives its name as the arrival point, cut to 63 characters. If no door was
    // used, the stored name is left untouched.
    if (const GizmoDoor* door = theDoorSystem.usedDoor)
        std::snprintf(theDoorSystem.arrivalDoorName, sizeof theDoorSystem.arrivalDoorName, "%.63s", door->name);
    Game_SetPendingFlags(3);
    gPlayState.returnToHub = 1;
    ScreenFade_SetLevel(&gScreenFadeTable, 1.0f);
}

// A bad episode, entry or area returns before anything is written, so the earlier selection
// stands. A valid area whose first level is out of range still becomes the map area, with the
// selected level set to -1.
void EpisodeMenu_ChooseEntry(int32_t entry)
{
    const int32_t episode = gHub.openEpisode;
    if (!gEpisodes || episode < 0 || episode >= gEpisodeCount || entry < 0 || entry >= gEpisodes[episode].areaCount)
        return;
    const int32_t area = gEpisodes[episode].areas[entry];
    if (!gAreas || area < 0 || area >= gAreaCount)
        return;
    gHub.mapHubArea = area;
    const int32_t level = gAreas[area].levels[0];
    gHub.selectedLevel = gLevels && level >= 0 && level < gLevelCount ? level : -1;
}

void EpisodeMenu_Enter()
{
    gHubMenuOptions.flashTimer = 0.0f;
    gEpisodeMenuEntry = 0;
}

void EpisodeMenu_Update(const HubMenuPad pads[2], float dt)
{
    if (Covered())
        return;
    gHubMenuOptions.flashTimer += dt;
    if (HubMenus_Accept(pads)) {
        Sound(kSoundAccept);
        // Has to come before the push, because the level options work from the selected level's
        // area.
        EpisodeMenu_ChooseEntry(gEpisodeMenuEntry);
        gHub.focus[kHubFocusEpisode].fade = gHub.focus[kHubFocusArea].fade = 0.0f;
        Menu_Push(uint32_t(kMenuLevelOptions), -1);
        return;
    }
    if (HubMenus_Back(pads)) {
        Sound(kSoundBack);
        Menu_ResetStack();
        // Closing latches the episode trigger until the players leave its zone.
        Hub_LatchTrigger(&gHub.triggers[kHubTriggerEpisode], kEpisodeMenuRearm);
        return;
    }
    const int32_t direction = HubMenus_Direction(pads);
    const int32_t before = gEpisodeMenuEntry;
    // A count, so the last reachable row is count - 1: with five areas the cursor stops at 4.
    const int32_t count = EpisodeMenu_EntryCount();
    if (direction < 0 && gEpisodeMenuEntry > 0)
        --gEpisodeMenuEntry;
    else if (direction > 0 && gEpisodeMenuEntry + 1 < count) // every listed area can be reached
        ++gEpisodeMenuEntry;
    if (gEpisodeMenuEntry != before)
        Sound(kSoundMove);
}

namespace {

// First level of an area, or -1 if the area or its level lies outside the loaded tables.
int32_t AreaLevel(int32_t area)
{
    if (!gAreas || area < 0 || area >= gAreaCount)
        return -1;
    const int32_t level = gAreas[area].levels[0];
    return gLevels && level >= 0 && level < gLevelCount ? level : -1;
}
const EpisodeRecord* EpisodeAt(int32_t episode)
{
    return gEpisodes && episode >= 0 && episode < gEpisodeCount ? &gEpisodes[episode] : nullptr;
}

} // namespace

// An unknown or empty episode gives -1, which SelectLevel stores as no selection.
int32_t EpisodeSpecial_FirstAreaLevel(int32_t episode)
{
    const EpisodeRecord* e = EpisodeAt(episode);
    return e && e->areaCount > 0 ? AreaLevel(e->areas[0]) : -1;
}

int32_t EpisodeSpecial_BonusLevel(int32_t episode, bool vehicle)
{
    const EpisodeRecord* e = EpisodeAt(episode);
    // Both searches look at the same flag mask. The vehicle area is asked for with every bit of
    // it, the plain bonus area with only the bonus bit.
    return e ? AreaLevel(Episode_FindAreaByFlags(e, kSpecialAreaMask, vehicle ? kSpecialAreaMask : kAreaBonus)) : -1;
}

// Returns how many vehicles are available and hands back the first, which matters to the menu only
// when the count is 1.
int32_t EpisodeSpecial_VehicleCharacters(int16_t* one)
{
    int32_t first = -1, second = -1;
    const int32_t n = Collection_ListAvailable(&gCharGrids.vehicle, 0, 0, nullptr, &first, &second);
    if (one)
        *one = int16_t(first);
    return n;
}

void EpisodeSpecial_OpenSelection(bool suggested)
{
    // Both stay -1 unless suggestions are wanted, the same values the level options pass for no
    // suggestion.
    int32_t first = -1, second = -1;
    if (suggested)
        Collection_ListAvailable(&gCharGrids.vehicle, 0, 0, nullptr, &first, &second);
    const int32_t area = Hub_SelectedArea();
    CharSelect_Open(area, int16_t(first), int16_t(second));
    gCharSelect.bonus = 1;
}
