#include "game/front-end/LeavePage.h"

#include "game/front-end/AreaLoading.h"
#include "game/front-end/Customiser.h"
#include "game/front-end/LevelEnd.h"
#include "game/front-end/MenuInputStep.h"
#include "game/aiscript/AISpawners.h"
#include "game/characters/CharacterPool.h"
#include "game/gizmos/GizmoDoor.h"
#include "game/gizmos/GizmoDoorNetworks.h"
#include "game/hud/StatusScreenRun.h"
#include "game/levels/LevelFlow.h"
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

LeavePageServices LeavePageServices_Defaults()
{
    LeavePageServices s{};
    // The builder's leave-block and keep queries, its hub level, quit texts
    // and builder byte: the builder answers none of them yet, so a builder
    // session neither blocks the leave nor keeps its byte.
    s.builderMode = [] { return gBuilderMode; };
    s.freePlay = [] { return gPlayState.freePlay != 0; };
    // The world has no kiosk byte: the attract mode alone.
    s.attractOrKiosk = [] { return gLevelFlow.demoFlag != 0; };
    s.attractMode = [] { return gLevelFlow.demoFlag != 0; };
    s.nextLevelHandle = Game_NextLevelHandle;
    s.currentLevel = [] { return IndexOf(WorldLevel()); };
    s.levelFlags = [](int32_t level) { return ValidLevel(level) ? gLevels[level].flags : 0u; };
    s.levelFlags2 = [](int32_t level) { return ValidLevel(level) ? gLevels[level].flags2 : 0u; };
    s.levelName = [](int32_t level) { return ValidLevel(level) ? static_cast<const char*>(gLevels[level].name) : nullptr; };
    s.recordReturnPoint = RecordReturnPointDefault;
    s.savePersistent = [] {
        if (!gCurrentWorld)
            return;
        AICharacters_RecordInactive();
        LevelProgress_Save(gCurrentWorld, 0);
    };
    // No character record holds a per-level record, and the game keeps no
    // resume marker: nothing to detach or clear.
    s.resumeFlag = [] { return int32_t{0}; };
    s.exitHookLevel = [](int32_t level) {
        return gLevelExitHook ? IndexOf(gLevelExitHook(ValidLevel(level) ? &gLevels[level] : nullptr)) : -1;
    };
    s.changeLevel = [](int32_t level) {
        if (ValidLevel(level))
            Level_RequestChange(&gLevels[level], -1, -1);
    };
    s.inBoardHubLevel = World_InBoardHubLevel;
    s.saveQuery = [] { return RySave.core != nullptr && RySaveIsBusy() == 0; };
    s.statusMode = StatusScreen_GetMode;
    s.prepareSave = Progress_PrepareForSave;
    s.requestSave = [] { FrameworkSave_RequestKind3(); };
    s.levelCompleted = [] { return (Level_ProgressFlags(WorldLevel()) & kLevelProgressCompleted) != 0; };
    s.returnToArrivalName = [] { gLevelEnd.returnName = theDoorSystem.arrivalDoorName; };
    s.returnToLevelName = [](int32_t level) {
        gLevelEnd.returnName = ValidLevel(level) ? gLevels[level].name : nullptr;
    };
    s.firstSpecialLevel = [] { return IndexOf(gTitlesLevel); };
    s.presetCharacter = [] { return gPlayState.presetCharacter != 0; };
    s.setPresetLeave = [] { gPlayState.presetLeave = 1; };
    s.presetLevel = [] { return ValidLevel(gPlayState.presetLevel) ? gPlayState.presetLevel : -1; };
    s.areaTypeText = MenuPages_AreaTypeText;
    s.applyVaultArrival = Hub_ApplyVaultArrival;
    s.lastPlayedLevel = [] { return ValidLevel(gLevelFlow.lastLevel) ? gLevelFlow.lastLevel : -1; };
    s.setDoorLevelName = [](const char* name) {
        CopyName(theDoorSystem.levelName, sizeof theDoorSystem.levelName, name);
    };
    s.defaultHubLevel = HubLevel_Default;
    // The area table holds no area-type destinations and no level record a hub level.
    s.areaKind7Destination = [] { return int32_t{-1}; };
    s.recordArrivalCharacters = DoorTravel_GatherTravellers;
    s.hubReturnLevel = [] {
        return gAreaLoad.hubReturnSet && ValidLevel(gAreaLoad.hubReturnLevel) ? gAreaLoad.hubReturnLevel : -1;
    };
    s.statusNameSlot = [] { return static_cast<const char*>(StatusScreen_GetNameSlot()->current); };
    s.inHubArea = [] { return WorldArea() && (WorldArea()->flags & kAreaHub); };
    s.clock = [] { return gGameFramework ? gGameFramework->frame.totalTime : 0.0f; };
    return s;
}

LeavePageServices gLeavePageServices = LeavePageServices_Defaults();

namespace {

LeavePageServices& L() { return gLeavePageServices; }
MenuPageServices& P() { return gMenuPageServices; }
bool Ask(bool (*query)()) { return query && query(); }
int32_t Get(int32_t (*query)(), int32_t none) { return query ? query() : none; }
void Do(void (*action)())
{
    if (action)
        action();
}

int32_t Destination() { return P().destinationLevel ? P().destinationLevel() : -1; }
int32_t Current() { return Get(L().currentLevel, -1); }
uint32_t Flags(int32_t level) { return level >= 0 && L().levelFlags ? L().levelFlags(level) : 0; }
uint32_t Flags2(int32_t level) { return level >= 0 && L().levelFlags2 ? L().levelFlags2(level) : 0; }
const char* Name(int32_t level) { return level >= 0 && L().levelName ? L().levelName(level) : nullptr; }

void Push(int32_t page)
{
    if (P().push)
        P().push(page, -1);
}
void Pop()
{
    if (P().pop)
        P().pop();
}
void SetNext(int32_t level)
{
    if (P().setNextLevel)
        P().setNextLevel(level);
}
void ChangeLevel(int32_t level)
{
    if (L().changeLevel)
        L().changeLevel(level);
}
int32_t ExitHookLevel(int32_t level) { return L().exitHookLevel ? L().exitHookLevel(level) : -1; }
// The special level, else the level the exit hook names.
int32_t SpecialOrHook(int32_t level)
{
    const int32_t special = Get(L().firstSpecialLevel, -1);
    return special >= 0 ? special : ExitHookLevel(level);
}

void RecordReturnPoint(bool pushArrival)
{
    const int32_t level = Current();
    // The builder's hub level is not built: only free play and the vault keep no return point.
    if (Ask(L().freePlay) || (Flags2(level) & kLeaveLevelVaultWord2))
        return;
    if (L().recordReturnPoint)
        L().recordReturnPoint(pushArrival);
}

void ClearResumeMarker()
{
    if (Get(L().resumeFlag, 0) == 1)
        Do(L().clearResumeMarker);
}

// Item 1 with a destination: go on, saving first where the game saves.
void GoOn(int32_t destination)
{
    RecordReturnPoint(true);
    if (Get(L().builderMode, 0) != 0) {
        Push(kPageBuilderSavePrompt);
    } else if (!Ask(L().freePlay) || !(Flags(destination) & kLeaveLevelDirect)) {
        Push(kPageSaving);
    } else {
        SetNext(destination);
        if (P().coverWithTransition)
            P().coverWithTransition();
        gMenuPages.leaveRequested = 1;
    }
}

// Item 0 with a destination: leave for the exit's level (or, in the
// builder, for the destination).
void LeaveForExit(int32_t destination)
{
    RecordReturnPoint(false);
    Do(L().savePersistent);
    Do(L().detachPerLevelRecords);
    ClearResumeMarker();
    if (Get(L().builderMode, 0) == 0) {
        ChangeLevel(ExitHookLevel(Current()));
        return;
    }
    if (!Ask(L().builderKeep))
        Do(L().clearAreaBuilderByte);
    ChangeLevel(destination);
}

void DoorName(const char* name)
{
    if (L().setDoorLevelName)
        L().setDoorLevelName(name);
}

// Leaving without a destination: where the players go, by the first rule
// that applies; -1 when no level change is started here.
int32_t LeaveDestination(int32_t level)
{
    const bool attract = Ask(L().attractOrKiosk);
    if (!attract && !Ask(L().freePlay))
        Do(L().returnToArrivalName);
    if (attract)
        return Get(L().firstSpecialLevel, -1);
    const uint32_t flags = Flags(level);
    const uint32_t flags2 = Flags2(level);
    if (Ask(L().presetCharacter)) {
        Do(L().setPresetLeave);
        if (flags2 & kLeaveLevelVaultWord2)
            Do(L().applyVaultArrival);
        return Get(L().presetLevel, -1);
    }
    const int32_t destination = Destination();
    if (destination >= 0) {
        SetNext(destination);
        return -1;
    }
    if ((flags & kLeaveLevelBuilder) || (flags2 & kLeaveLevelAttractWord2))
        return SpecialOrHook(level);
    const int32_t last = Get(L().lastPlayedLevel, -1);
    if ((flags2 & kLeaveLevelVaultWord2) && last >= 0) {
        DoorName(Name(level));
        return last;
    }
    const int32_t defaultHub = Get(L().defaultHubLevel, -1);
    if (level >= 0 && level == defaultHub)
        return SpecialOrHook(level);
    const int32_t kind7 = Get(L().areaKind7Destination, -1);
    if (kind7 >= 0)
        return kind7;
    if (flags2 & kLeaveLevelHubWord2) {
        const int32_t hub = L().hubOfLevel ? L().hubOfLevel(level) : -1;
        if (!Ask(L().freePlay) && L().returnToLevelName)
            L().returnToLevelName(level);
        DoorName(Name(level));
        Do(L().recordArrivalCharacters);
        return hub >= 0 ? hub : ExitHookLevel(level);
    }
    const int32_t hubReturn = Get(L().hubReturnLevel, -1);
    if (hubReturn >= 0 && !Ask(L().freePlay)) {
        DoorName(L().statusNameSlot ? L().statusNameSlot() : nullptr);
        return hubReturn;
    }
    return defaultHub >= 0 ? defaultHub : ExitHookLevel(level);
}

void LeaveLevel()
{
    const int32_t level = Current();
    if (Ask(L().inBoardHubLevel)) {
        if (Ask(L().saveQuery) && Get(L().statusMode, 0) != 0) {
            Do(L().prepareSave);
            Do(L().requestSave);
        }
    } else {
        RecordReturnPoint(true);
    }
    Do(L().savePersistent);
    if (!Ask(L().levelCompleted)) {
        Do(L().clearPerLevelWords);
        ClearResumeMarker();
    }
    const int32_t to = LeaveDestination(level);
    if (to >= 0)
        ChangeLevel(to);
}

} // namespace

bool LeavePage_HasDestination() { return Destination() >= 0 && !Ask(L().builderLeaveBlocked); }

void LeavePage_Actions(const MenuPageInput& in)
{
    if (Get(L().nextLevelHandle, -1) >= 0)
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
    const float t = L().clock ? L().clock() : 0.0f;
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
        if (Get(L().builderMode, 0) != 0) {
            t.title = L().builderQuitTitle ? L().builderQuitTitle() : nullptr;
            t.subtitle = L().builderQuitMessage ? L().builderQuitMessage() : nullptr;
        } else if (flags & kLeaveLevelNoSubtitle) {
            t.title = Text(kTextBuilderLevel);
        } else {
            t.title = ExitLabel();
            t.subtitle = Text(kTextSubtitle);
        }
        return t;
    }
    const char* kind7 = L().areaTypeText ? L().areaTypeText(kAreaTypeLeave) : nullptr;
    if (Ask(L().attractMode)) {
        t.title = Text(kTextAttract);
        t.subtitle = Text(kTextSubtitle);
    } else if ((flags & kLeaveLevelBuilder) || (flags2 & kLeaveLevelAttractWord2)) {
        t.title = Text(kTextBuilderLevel);
    } else if (kind7) {
        t.title = kind7;
        if (Ask(L().inHubArea) && !Ask(L().freePlay))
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
        const bool device = P().saveDeviceReady && P().saveDeviceReady();
        Menu_DrawEntry(state, Text(device ? kTextSaveGoOn : kTextGoOnNoSave), alpha);
        Menu_DrawEntry(state, Text(kTextStay), alpha);
    } else {
        Menu_DrawEntry(state, Text(kTextYes), alpha);
        Menu_DrawEntry(state, Text(kTextNo), alpha);
    }
}
