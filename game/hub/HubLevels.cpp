#include "game/hub/HubLevels.h"

#include "game/levels/LevelSelection.h"

#include "game/characters/CharTypeStreaming.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/Players.h"
#include "game/gizmos/GizmoDoor.h"
#include "game/hub/HubHud.h"
#include "game/gizmos/GizmoSys.h"
#include "game/hub/HubPoints.h"
#include "game/hub/HubScripts.h"
#include "game/hub/HubState.h"
#include "game/levels/Episodes.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelChangeRequest.h"
#include "game/levels/LevelDescriptors.h"
#include "game/levels/LevelTable.h"
#include "game/shop/Shop.h"
#include "game/gizmos/GizmoMessages.h"
#include "game/hud/GameTimers.h"
#include "game/levels/LevelHelpers.h"
#include "game/basics/GameMaths.h"
#include "game/sound/GameSfx.h"
#include "game/hud/Hints.h"
#include "game/progress/Completion.h"
#include "game/app/KuboGame.h"
#include "game/app/PlayModes.h"
#include "game/transitions/ScreenFade.h"
#include "gameapi/framework/FrameworkAPIMenu.h"
#include "gameapi/framework/MenuStack.h"
#include "ry2api/rycore/rymaths.h"
#include "ry2api/ry3d/ryspecial.h"

#include <cstdio>

LevelRecord* gHubLevels[kHubLevels] = {};
RyHSpecial gHubLocators[kHubLocators] = {};
LevelRecord* gStartHubLevel = nullptr;

namespace {

// Hub level 1's four super spells are level data, one per story year.
const char* const kHubLevel1Watchers[] = {"SuperSpellit_Y1", "SuperSpellit_Y2", "SuperSpellit_Y3", "SuperSpellit_Y4"};
const char* const kHubLevel2Watchers[] = {"spellitCOGS"};
const char* const kHubLevel3Watchers[] = {"GoldBrickSpellit"};
const char* const kHubLevel4Watchers[] = {"V1_LOCKSP", "V2_LOCKSP", "V3_LOCKSP", "V4_LOCKSP", "V5_LOCKSP",
                                          "V6_LOCKSP", "V7_LOCKSP", "V8_LOCKSP", "V9_LOCKSP", "V10_LOCKSP"};
const char* const kHubLocatorNames[kHubLocators] = {
    "lock_4_off", "lock_4_on", "lock_5_off", "lock_5_on", "lock_6_off", "lock_6_on", "lock_b_off",
    "lock_b_on", "lock_4_7_off", "lock_4_7_on", "lock_5_7_off", "lock_5_7_on", "lock_6_7_off", "lock_6_7_on",
    nullptr, "holo", "ray1", "ray2", "ray3", "relicGlow_A_1", "relicGlow_A_2", "relicGlow_B_1",
    "relicGlow_B_2", "relicGlow_C_1", "relicGlow_C_2"};
constexpr int32_t kPanelCounters = 6;
constexpr float kCounterShowTime = 0.5f;
constexpr float kStudCounterBrowseTime = 1.0f;
constexpr int32_t kHubDoorSound = 69;
// While player 1's or 2's character is in this action the counters stay hidden.
constexpr int32_t kHubHideCountersAction = 155;
constexpr float kLevelDoorReachSquared = 6.25f;

bool gConveyor = false;

bool CountersHeldBack()
{
    for (int32_t p = 0; p < 2 && p < kMaxPlayers; ++p)
        if (PlayerSlots[p] && PlayerSlots[p]->typeBlock.action.id == kHubHideCountersAction)
            return true;
    return false;
}

// An active player within 2.5 of the door the current level names.
bool NearLevelDoor()
{
    WorldInfo* world = gCurrentWorld;
    if (!world || !world->level || !world->level->doorName[0])
        return false;
    const GizmoDoor* door = GizmoDoor_FindByName(0, world, world->level->doorName);
    if (!door)
        return false;
    for (const CharacterInstance* c : PlayerSlots)
        if (c && (c->stateFlags & kCharActive) &&
            RyVecDistSqr(c->position, door->position, nullptr) < kLevelDoorReachSquared)
            return true;
    return false;
}

int32_t NearestEpisode(uint32_t players)
{
    const HubEpisodePoint* p = HubEpisodePoint_FindNearest(players);
    return p && p->episode ? int32_t(p->episodeId) : -1;
}

void SetMessage(const char* name, float value)
{
    KUBOMessageSys::SetMessageValue(KUBOMessageSys::Get(), gCurrentWorld, name, 0, value, nullptr);
}
bool SystemMenuActive() { return gAPIMenuFlow && gAPIMenuFlow->IsMenuActive(); }
bool TransitionRunning() { return ScreenFade_GetLevel(&gScreenFadeTable) > 0.0f; }
bool SelectCategory(int32_t category) { return gCurrentWorld && Shop_SelectCategory(gCurrentWorld->shop, category); }
bool AnyMenuOpen() { return Menu_GetCurrentId() != -1; }
float FrameTime() { return Game_FrameTime; }

uint32_t PlayersIn(uint32_t zone, uint32_t* unionFlags = nullptr)
{
    if (unionFlags)
        *unionFlags = 0;
    return Players_OnTerrainFlags(zone, unionFlags);
}

void OpenMenu(int32_t id)
{
    Players_SnapshotCharacters(0);
    Hint_Dismiss();
    Menu_Push(uint32_t(id), -1);
}

void EpisodeTrigger()
{
    const uint32_t players = PlayersIn(kZoneEpisodeDoor);
    HubTriggerLatch& latch = gHub.triggers[kHubTriggerEpisode];
    if (!Hub_TriggerStep(&latch, players != 0, AnyMenuOpen(), FrameTime()))
        return;
    EpisodeMenu_OpenForDoor(NearestEpisode(players));
}

// The shop zone: browsing a sales category at the shop menu empties it;
// straight after a cutscene it is held occupied with the shop-only flag.
bool ShopZone(uint32_t* flags)
{
    *flags = 0;
    if (!gCurrentWorld || !gCurrentWorld->shop)
        return false;
    bool occupied = false;
    const int32_t top = Menu_GetCurrentId();
    // No arrived-from-cutscene flag is kept: the shop zone follows the players.
    if (top == kMenuShop && !gPlayState.freePlay && !gPlayState.levelLaunch && Shop_IsBrowsing(gCurrentWorld->shop)) {
        Hub_ShowPanelCounters(kStudCounterBrowseTime, 1);
    } else {
        occupied = PlayersIn(kZoneShopMask, flags) != 0;
    }
    Shop_TickAll(gCurrentWorld->shop);
    return occupied;
}

void NoticeTrigger(WorldInfo* world)
{
    const bool start = world && world->level && world->level == gStartHubLevel;
    const bool occupied = start && PlayersIn(kZoneNotice) != 0;
    const bool menuOpen = AnyMenuOpen();
    HubTriggerLatch& latch = gHub.triggers[kHubTriggerNotice];
    if (latch.latched) {
        if (!menuOpen && !occupied)
            latch.latched = 0;
        return;
    }
    if (!Hub_TriggerStep(&latch, occupied, menuOpen, FrameTime()))
        return;
    // No hub notice menu page is built: the trigger latches and opens nothing.
    latch.latched = 1;
}

void ShopTrigger(bool occupied, uint32_t flags)
{
    HubTriggerLatch& latch = gHub.triggers[kHubTriggerShop];
    // The delay stands still while the system menu is up.
    const float dt = SystemMenuActive() ? 0.0f : FrameTime();
    if (!Hub_TriggerStep(&latch, occupied, AnyMenuOpen(), dt))
        return;
    if (gCurrentWorld && gCurrentWorld->shop && Hub_ShopOpens(flags, SelectCategory))
        OpenMenu(kMenuShop);
}

// Actions during which no episode door takes the focus.
constexpr int32_t kEpisodeFocusHeldActions[] = {58, 59};

// A player's character in one of those actions, or riding something.
bool EpisodeFocusHeldBack()
{
    for (const CharacterInstance* c : PlayerSlots) {
        if (!c || !(c->stateFlags & kCharPlayerControlled))
            continue;
        if (c->riding & 1)
            return true;
        for (int32_t action : kEpisodeFocusHeldActions)
            if (c->typeBlock.action.id == action)
                return true;
    }
    return false;
}

// The episode door in view: the first record whose trigger gizmo has its
// output on; the all-episodes door only once the first episode has a story
// area done (else none); -1 none. The trigger gizmos keep no display object
// of their own here, so none is hidden or shown by the choice.
int32_t EpisodeDoorChoice()
{
    int32_t choice = -1;
    for (const HubEpisodePoint* p = HubEpisodePoints_Get(); p && p->episodeId != kHubEpisodePointEnd; ++p) {
        if (!p->gizmo || !Gizmo_GetOutput(p->gizmo, p->triggerOutput, 0))
            continue;
        if (p->episodeId != kHubEpisodeAll) {
            choice = p->episodeId;
        } else {
            HubEpisodeStats first;
            HubStats_Compute(0, -1, &first);
            choice = first.storyCompleted >= 1 ? kHubEpisodeAll : -1;
        }
        break;
    }
    return EpisodeFocusHeldBack() ? -1 : choice;
}

// The area door the players stand before: the first record with its area and
// door gizmo whose door has a player before it (-1 none). A level door has no
// display object of its own, so no other record's door is hidden.
int32_t AreaDoorChoice()
{
    for (const HubAreaPoint* p = HubAreaPoints_Get(); p && p->areaName; ++p)
        if (p->area && p->gizmo1 && HubAreaPoint_PlayerBefore(p))
            return p->area->index;
    return -1;
}

void FocusStep()
{
    const float dt = FrameTime();
    const bool transition = TransitionRunning();
    if (transition || AnyMenuOpen()) {
        Hub_ResetFocus();
        return;
    }
    const int32_t area = AreaDoorChoice();
    Hub_FocusStep(&gHub.focus[kHubFocusEpisode], EpisodeDoorChoice(), dt);
    const HubFocus& episode = gHub.focus[kHubFocusEpisode];
    // An episode door in view keeps the area doors' panels back.
    const int32_t candidate = episode.index != -1 && episode.fade > 0.0f ? -1 : area;
    HubFocus& focus = gHub.focus[kHubFocusArea];
    if (focus.fade == 0.0f)
        gHub.mapHubArea = candidate;
    Hub_FocusStep(&focus, candidate, dt);
}

} // namespace

// The hub levels' label scripts: at play start each level finds the gizmos
// its labels float over, and each frame the lock labels follow the players.
void Hub_RunLabelScript(WorldInfo* world, int32_t hubLevel, int32_t which)
{
    if (which == 0) {
        switch (hubLevel) {
        case 1:
            HubLabels_FindSuperKits(world);
            break;
        case 2:
            HubLabels_FindSingle(world, "spellitCOGS");
            break;
        case 3:
            HubLabels_FindSingle(world, "GoldBrickSpellit");
            break;
        case 4:
            HubLabels_FindLocks(world);
            break;
        default:
            break;
        }
    } else if (which == 2 && hubLevel == 1) {
        HubLabels_UpdateSuperKits();
    } else if (which == 2 && hubLevel >= 2) {
        HubLabels_UpdateLocks();
    }
}

void Hub_ResolveLevels()
{
    for (LevelRecord*& level : gHubLevels)
        level = nullptr;
    gStartHubLevel = nullptr;
    if (gKuboGame)
        gKuboGame->GetHubLevels(gHubLevels, &gStartHubLevel);
}

int32_t Hub_LevelNumber(const LevelRecord* level)
{
    for (int32_t i = 0; level && i < kHubLevels; ++i)
        if (gHubLevels[i] == level)
            return i + 1;
    return 0;
}

int32_t Hub_WatcherNames(int32_t hubLevel, const char* const** names)
{
    switch (hubLevel) {
    case 1:
        *names = kHubLevel1Watchers;
        return 4;
    case 2:
        *names = kHubLevel2Watchers;
        return 1;
    case 3:
        *names = kHubLevel3Watchers;
        return 1;
    case 4:
        *names = kHubLevel4Watchers;
        return 10;
    default:
        *names = nullptr;
        return 0;
    }
}

void Hub_OnLevelLoad(WorldInfo* world)
{
    const char* const* names = nullptr;
    const int32_t n = Hub_WatcherNames(Hub_LevelNumber(world ? world->level : nullptr), &names);
    // No spell-it watcher objects are built: the names find nothing to make.
    (void)names;
    (void)n;
}

void Hub_OnLevelStarted(WorldInfo* world)
{
    // No spell-it watchers are built to evaluate, and the progress keeps no hub-visited mark.
    SetMessage("msgIsHubSuperkitComplete", 0.0f);
    SetMessage("msgActiveSelectAreaEpisode", -1.0f);
    HubBuilder_SetMessages(world);
    gHub.counterLayout = kHubCounterLayoutHub;
    gHub.counterScale = 1.0f;
    Hub_StartTitle();
    HubAreaPoints_FromLevelDoors(world);
    HubAreaPoints_Resolve(world);
    HubEpisodePoints_Resolve(world);
    gConveyor = false; // no hub conveyor object is built
    Hub_ResetFocus();
    gHub.triggers[kHubTriggerEpisode].delay = kHubTriggerStartDelay;
    gHub.triggers[kHubTriggerShop].delay = kHubTriggerStartDelay;
    gHub.arrivalArea = -1;
    // No fountain, vault bank, after-return step or door placeholders are built for the hub.
    gHub.continueLevel = -1;
    gHub.mapHubArea = -1;
}

void Hub_OnLevelReset(WorldInfo* world)
{
    Hub_SetTwoOptionMode(0);
    gPlayState.levelLaunch = 0;
    Hub_FindLocators(world);
    const int32_t hubLevel = Hub_LevelNumber(world ? world->level : nullptr);
    if (hubLevel) {
        Hub_RunLabelScript(world, hubLevel, 0);
        if (hubLevel == 1)
            Hub_RunLabelScript(world, hubLevel, 1);
    }
    Completion_RecountCurrent();
}

void Hub_Update(WorldInfo* world)
{
    const int32_t hubLevel = Hub_LevelNumber(world ? world->level : nullptr);
    const int32_t menuOnTop = Menu_GetCurrentId();
    const bool episodeMenu = menuOnTop == kMenuEpisode || Menu_IsInStack(kMenuEpisode) != 0;
    SetMessage("msgActiveSelectAreaEpisode", gHub.openEpisode >= 0 && episodeMenu ? float(gHub.openEpisode) : -1.0f);
    if (SystemMenuActive())
        Hub_HidePanelCounters();
    gHub.pulseAlpha = Hub_PulseAt(gGameTimers.free.time);
    HubCharacterStateUpdate();
    Hub_TitleStep(FrameTime());
    EpisodeTrigger();
    uint32_t shopFlags = 0;
    const bool shopOccupied = ShopZone(&shopFlags);
    NoticeTrigger(world);
    ShopTrigger(shopOccupied, shopFlags);
    FocusStep();
    const int32_t top = Menu_GetCurrentId();
    if (Hub_IsFocusActive() || (AnyMenuOpen() && top != kMenuShop))
        Hint_Dismiss();
    // Near the level's door the counters show and the per-frame scripts run;
    // a player in the counter-hiding action hides them and stops the scripts.
    if (CountersHeldBack()) {
        Hub_ShowPanelCounters(0.0f, kPanelCounters);
        return;
    }
    if (NearLevelDoor())
        Hub_ShowPanelCounters(kCounterShowTime, kPanelCounters);
    if (hubLevel) {
        Hub_RunLabelScript(world, hubLevel, 2);
        if (hubLevel == 1)
            Hub_RunLabelScript(world, hubLevel, 3);
    }
}

void Hub_OnPreUpdate(WorldInfo* world)
{
    Shop_DrawAll(world ? world->shop : nullptr);
}

void Hub_DrawHud(WorldInfo* world)
{
    HubHud_Draw(world);
}

void Hub_OnFrame(WorldInfo*) {}

// The world keeps no level-choice block of its own here, so nothing is returned; the area
// doors taken from the level's doors go with its gizmos.
void Hub_OnLevelUnload(WorldInfo*) { HubAreaPoints_ForgetLevelDoors(); }

void Hub_FindLocators(WorldInfo* world)
{
    RyGScene* scene = world ? world->levelScene : nullptr;
    for (int32_t i = 0; i < kHubLocators; ++i) {
        RyHSpecial& h = gHubLocators[i];
        RySpecialClear(&h);
        if (!scene || !kHubLocatorNames[i] || !RySpecialFind(scene, &h, kHubLocatorNames[i]))
            continue;
        if (i >= kHubFirstEffectLocator)
            RySpecialSetVisible(&h, 0, 0);
    }
}

int32_t Hub_HasConveyor() { return gConveyor ? 1 : 0; }

void Hub_InstallLevelHooks(LevelRecord* level)
{
    if (!level || !(level->flags & kLevelHub))
        return;
    level->callbacks[kSlotInit] = Hub_OnLevelLoad;
    level->callbacks[kSlotStart] = Hub_OnLevelStarted;
    level->callbacks[kSlotBeginPlay] = Hub_OnLevelReset;
    level->callbacks[kSlotPlayUpdate] = Hub_Update;
    level->callbacks[kSlotLateUpdate] = nullptr;
    level->callbacks[kSlotEarlyUpdate] = Hub_OnPreUpdate;
    level->callbacks[kSlotDrawHud] = Hub_DrawHud;
    level->callbacks[kSlotExit] = Hub_OnFrame;
    level->callbacks[kSlotUnload] = Hub_OnLevelUnload;
}

int32_t Hub_EnterThroughLevelDoor(LevelRecord* hubLevel)
{
    if (!hubLevel || !hubLevel->doorName[0] || gHub.levelDoorMenu < 0)
        return 0;
    gHub.doorLevel = hubLevel;
    snprintf(gHub.doorName, sizeof gHub.doorName, "%s", hubLevel->doorName);
    Level_SetRequested(hubLevel);
    GameSfx_Play(kHubDoorSound, nullptr, 0);
    Menu_Push(uint32_t(gHub.levelDoorMenu), -1);
    return 1;
}

bool EpisodeMenu_OpenForDoor(int32_t episode)
{
    if (episode < 0 || Episode_Summarise(episode, -1) < 1)
        return false;
    gHub.openEpisode = episode;
    OpenMenu(kMenuEpisode);
    return true;
}
