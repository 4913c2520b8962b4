#include "game/front-end/LeavePage.h"

#include "game/hub/HubState.h"

LeavePageServices gLeavePageServices = [] {
    LeavePageServices s{};
    s.applyVaultArrival = Hub_ApplyVaultArrival;
    return s;
}();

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
    if (Ask(L().freePlay) || (Flags2(level) & kLeaveLevelVaultWord2) || Ask(L().inBuilderHubLevel))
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
