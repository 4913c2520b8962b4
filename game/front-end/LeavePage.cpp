#include "game/front-end/LeavePage.h"

#include "game/front-end/AreaLoading.h"
#include "game/front-end/Customiser.h"
#include "game/front-end/LevelEnd.h"
#include "game/front-end/MenuInputStep.h"
#include "game/levels/BoardHubLevel.h"
#include "game/aiscript/AISpawners.h"
#include "game/characters/CharacterPool.h"
#include "game/gizmos/GizmoDoor.h"
#include "game/gizmos/GizmoDoorNetworks.h"
#include "game/hud/StatusScreenRun.h"
#include "game/app/LevelFlow.h"
#include "game/levels/LevelSelection.h"
#include "game/levels/LevelTable.h"
#include "game/levels/LevelExit.h"
#include "game/app/PlayFrameSteps.h"
#include "game/app/PlayModes.h"
#include "game/progress/StoryYears.h"
#include "ry2api/rycore/ryaccessors2.h"
#include "ry2api/rycore/rysavecore.h"
#include "game/hub/HubPanels.h"
#include "game/hub/HubState.h"
#include "game/hud/KuboapiText.h"
#include "game/levels/AreaTable.h"
#include "game/levels/GameWorld.h"
#include "game/basics/GameAngles.h"
#include "game/progress/LevelProgress.h"
#include "gameapi/framework/GameFramework.h"
#include "gameapi/framework/MenuInput.h"
#include "game/front-end/GameMenus.h"
#include "gameapi/framework/MenuStack.h"
#include "gameapi/gui/MenuText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

bool ValidLevel(int32_t level) { return gLevels && level >= 0 && level < gLevelCount; }
int32_t IndexOf(const LevelRecord* level) { return level ? int32_t(level->index) : -1; }
const LevelRecord* WorldLevel() { return gCurrentWorld ? gCurrentWorld->level : nullptr; }
const AreaRecord* WorldArea() { return gCurrentWorld ? gCurrentWorld->area : nullptr; }

void CopyName(char* out, size_t size, const char* name)
{
    std::snprintf(out, size, "%s", name ? name : "");
}

// The status screen's next name: the stored hub return level's when the
// return area differs from the area to load, else the level's own (no level
// record holds a hub level); the arrival door's name pushed when asked.
void RecordReturnPointDefault(bool pushArrival)
{
    const LevelRecord* level = WorldLevel();
    if (!level)
        return;
    const char* name = level->name;
    if (gAreaLoad.hubReturnSet && gAreaLoad.hubReturnArea >= 0 && gAreaLoad.hubReturnArea != gCurrentAreaIndex &&
        ValidLevel(gAreaLoad.hubReturnLevel))
        name = gLevels[gAreaLoad.hubReturnLevel].name;
    StatusScreen_SetNextName(name);
    if (pushArrival)
        StatusScreen_PushName(theDoorSystem.arrivalDoorName);
}

} // namespace

int32_t HubLevel_Default()
{
    for (int32_t i = 0; gLevels && i < gLevelCount; ++i)
        if (gLevels[i].flags & kLevelHub)
            return i;
    return IndexOf(gTitlesLevel);
}

namespace {

int32_t Destination() { return GameMenus_DestinationLevel(); }
int32_t Current() { return IndexOf(WorldLevel()); }
uint32_t Flags(int32_t level) { return ValidLevel(level) ? gLevels[level].flags : 0u; }
uint32_t Flags2(int32_t level) { return ValidLevel(level) ? gLevels[level].flags2 : 0u; }
const char* Name(int32_t level) { return ValidLevel(level) ? static_cast<const char*>(gLevels[level].name) : nullptr; }
bool FreePlay() { return gPlayState.freePlay != 0; }
// The world has no kiosk byte: the attract mode alone.
bool AttractMode() { return gLevelFlow.demoFlag != 0; }

void Push(int32_t page) { Menu_Push(uint32_t(page), -1); }
void Pop() { Menu_Pop(); }
void SetNext(int32_t level) { GameMenus_SetNextLevel(level); }
void ChangeLevel(int32_t level)
{
    if (ValidLevel(level))
        Level_RequestChange(&gLevels[level], -1, -1);
}
int32_t ExitHookLevel(int32_t level)
{
    return gLevelExitHook ? IndexOf(gLevelExitHook(ValidLevel(level) ? &gLevels[level] : nullptr)) : -1;
}
int32_t FirstSpecialLevel() { return IndexOf(gTitlesLevel); }
// The special level, else the level the exit hook names.
int32_t SpecialOrHook(int32_t level)
{
    const int32_t special = FirstSpecialLevel();
    return special >= 0 ? special : ExitHookLevel(level);
}

void RecordReturnPoint(bool pushArrival)
{
    const int32_t level = Current();
    // The builder's hub level is not built: only free play and the vault keep no return point.
    if (FreePlay() || (Flags2(level) & kLeaveLevelVaultWord2))
        return;
    RecordReturnPointDefault(pushArrival);
}

// The level's progress and the characters left behind, kept before leaving.
// No character record holds a per-level record and the game keeps no resume
// marker, so nothing is detached or cleared after.
void SavePersistent()
{
    if (!gCurrentWorld)
        return;
    AICharacters_RecordInactive();
    LevelProgress_Save(gCurrentWorld, 0);
}

// Item 1 with a destination: go on, saving first where the game saves.
void GoOn(int32_t destination)
{
    RecordReturnPoint(true);
    if (gBuilderMode != 0) {
        Push(kPageBuilderSavePrompt);
    } else if (!FreePlay() || !(Flags(destination) & kLeaveLevelDirect)) {
        Push(kPageSaving);
    } else {
        SetNext(destination);
        GameMenus_CoverScreen();
        gMenuPages.leaveRequested = 1;
    }
}

// Item 0 with a destination: leave for the exit's level (or, in the
// builder, for the destination; the builder keeps no area byte to clear).
void LeaveForExit(int32_t destination)
{
    RecordReturnPoint(false);
    SavePersistent();
    ChangeLevel(gBuilderMode == 0 ? ExitHookLevel(Current()) : destination);
}

void DoorName(const char* name)
{
    CopyName(theDoorSystem.levelName, sizeof theDoorSystem.levelName, name);
}

// Leaving without a destination: where the players go, by the first rule
// that applies; -1 when no level change is started here. The area table
// holds no area-type destinations and no level record names its hub, so
// those rules fall through to the ones after them.
int32_t LeaveDestination(int32_t level)
{
    const bool attract = AttractMode();
    if (!attract && !FreePlay())
        gLevelEnd.returnName = theDoorSystem.arrivalDoorName;
    if (attract)
        return FirstSpecialLevel();
    const uint32_t flags = Flags(level);
    const uint32_t flags2 = Flags2(level);
    if (gPlayState.presetCharacter != 0) {
        gPlayState.presetLeave = 1;
        if (flags2 & kLeaveLevelVaultWord2)
            Hub_ApplyVaultArrival();
        return ValidLevel(gPlayState.presetLevel) ? gPlayState.presetLevel : -1;
    }
    const int32_t destination = Destination();
    if (destination >= 0) {
        SetNext(destination);
        return -1;
    }
    if ((flags & kLevelHub) || (flags2 & kLeaveLevelAttractWord2))
        return SpecialOrHook(level);
    const int32_t last = ValidLevel(gLevelFlow.lastLevel) ? gLevelFlow.lastLevel : -1;
    if ((flags2 & kLeaveLevelVaultWord2) && last >= 0) {
        DoorName(Name(level));
        return last;
    }
    const int32_t defaultHub = HubLevel_Default();
    if (level >= 0 && level == defaultHub)
        return SpecialOrHook(level);
    if (flags2 & kLeaveLevelHubWord2) {
        if (!FreePlay())
            gLevelEnd.returnName = Name(level);
        DoorName(Name(level));
        DoorTravel_GatherTravellers();
        return ExitHookLevel(level);
    }
    const int32_t hubReturn =
        gAreaLoad.hubReturnSet && ValidLevel(gAreaLoad.hubReturnLevel) ? gAreaLoad.hubReturnLevel : -1;
    if (hubReturn >= 0 && !FreePlay()) {
        DoorName(StatusScreen_GetNameSlot()->current);
        return hubReturn;
    }
    return defaultHub >= 0 ? defaultHub : ExitHookLevel(level);
}

bool SaveQuery() { return RySave.core != nullptr && RySaveIsBusy() == 0; }

void LeaveLevel()
{
    const int32_t level = Current();
    if (World_InBoardHubLevel()) {
        if (SaveQuery() && StatusScreen_GetMode() != 0) {
            Progress_PrepareForSave();
            FrameworkSave_RequestKind3();
        }
    } else {
        RecordReturnPoint(true);
    }
    // An unfinished level keeps no per-level words or resume marker to clear.
    SavePersistent();
    const int32_t to = LeaveDestination(level);
    if (to >= 0)
        ChangeLevel(to);
}

} // namespace

// The builder never blocks the leave: its leave-block query is not built.
bool LeavePage_HasDestination() { return Destination() >= 0; }

void LeavePage_Actions(const MenuPageInput& in)
{
    if (Game_NextLevelHandle() >= 0)
        return;
    const bool destinationCase = LeavePage_HasDestination();
    // Leaving the level abandons customiser edits not yet confirmed (the
    // wheel still open), before any save the leaving makes can keep them.
    if (in.accept && (in.item == 0 || (destinationCase && in.item == 1)))
        Customiser_RestoreRecords(gCurrentWorld);
    bool handled = false;
    if (in.accept && destinationCase && in.item == 1) {
        GoOn(Destination());
        handled = true;
    } else if (in.accept && destinationCase && in.item == 0) {
        LeaveForExit(Destination());
        handled = true;
    } else if (in.accept && !destinationCase && in.item == 0) {
        LeaveLevel();
        handled = true;
    }
    if (handled) {
        gMenuPages.menuSound = kSoundAccept;
    } else if (in.back || in.accept) {
        Pop();
        gMenuPages.menuSound = kSoundBack;
    }
}

namespace {

constexpr int32_t kTextBuilderLevel = 42, kTextAttract = 45, kTextGoOn = 50, kTextSaveGoOn = 48, kTextGoOnNoSave = 51,
                  kTextStay = 9, kTextYes = 10, kTextNo = 11, kTextSubtitle = 53;
constexpr uint32_t kLeaveLevelNoSubtitle = 0x4000000;
constexpr int32_t kAreaTypeLeave = 7;

const char* Text(int32_t id) { return GameText_Get(id); }
const char* ExitLabel()
{
    const char* exit = nullptr;
    Hub_GetExitTextIds(WorldArea() ? WorldArea()->flags : 0u, nullptr, &exit);
    return GameText_GetByKey(exit);
}

// Between the highlight colours, one swing every half second.
void PulseColour(uint8_t out[3])
{
    const float t = gGameFramework ? gGameFramework->frame.totalTime : 0.0f;
    const float p = 0.5f + 0.5f * Angle_SinQuarter(4.0f * 2.0f * std::fmod(t, 0.5f));
    for (int i = 0; i < 3; ++i)
        out[i] = uint8_t(float(gMenuText.highlightA[i]) +
                         p * (float(gMenuText.highlightB[i]) - float(gMenuText.highlightA[i])));
}

void PrintLine(const char* text, float y, const uint8_t c[3], uint8_t alpha)
{
    const MenuTextSettings& m = gMenuText;
    if (text && m.printer.printBox)
        m.printer.printBox(text, 0.0f, y, 1.0f, m.textSize, m.textSize, m.textSize, 0, c[0], c[1], c[2],
                           m.entryBoxWidth, 1, nullptr, false, alpha, -1, '\0', false);
}

} // namespace

LeavePageTitle LeavePage_Title()
{
    LeavePageTitle t;
    const uint32_t flags = Flags(Current());
    const uint32_t flags2 = Flags2(Current());
    if (LeavePage_HasDestination()) {
        t.linesAbove = 2.0f;
        if (gBuilderMode != 0) {
            // The builder's quit texts are not built: no title.
        } else if (flags & kLeaveLevelNoSubtitle) {
            t.title = Text(kTextBuilderLevel);
        } else {
            t.title = ExitLabel();
            t.subtitle = Text(kTextSubtitle);
        }
        return t;
    }
    const char* kind7 = MenuPages_AreaTypeText(kAreaTypeLeave);
    if (AttractMode()) {
        t.title = Text(kTextAttract);
        t.subtitle = Text(kTextSubtitle);
    } else if ((flags & kLevelHub) || (flags2 & kLeaveLevelAttractWord2)) {
        t.title = Text(kTextBuilderLevel);
    } else if (kind7) {
        t.title = kind7;
        if (WorldArea() && (WorldArea()->flags & kAreaHub) && !FreePlay())
            t.subtitle = Text(kTextSubtitle);
    } else {
        t.title = ExitLabel();
        t.subtitle = Text(kTextSubtitle);
    }
    return t;
}

void LeavePage_Draw(MenuState* state)
{
    if (!state)
        return;
    const uint8_t alpha = uint8_t(std::clamp(gMenuInput.brightness, 0, 128));
    if (!gMenuText.counting && !gMenuText.hideText) {
        const LeavePageTitle t = LeavePage_Title();
        const float line = state->lineSpacing != 0.0f ? state->lineSpacing : gMenuText.lineSpacing;
        // The pen starts at the first item: the title stands above it, the subtitle a line below the title.
        const float y = state->pen[2] - t.linesAbove * line;
        PrintLine(t.title, y, gMenuText.normal, alpha);
        uint8_t c[3];
        if (int16_t(state->items[1]) == 0)
            PulseColour(c);
        else
            std::copy_n(gMenuText.normal, 3, c);
        PrintLine(t.subtitle, y + line, c, alpha);
    }
    if (LeavePage_HasDestination()) {
        Menu_DrawEntry(state, Text(kTextGoOn), alpha);
        const bool device = GameMenus_SaveDeviceReady();
        Menu_DrawEntry(state, Text(device ? kTextSaveGoOn : kTextGoOnNoSave), alpha);
        Menu_DrawEntry(state, Text(kTextStay), alpha);
    } else {
        Menu_DrawEntry(state, Text(kTextYes), alpha);
        Menu_DrawEntry(state, Text(kTextNo), alpha);
    }
}
