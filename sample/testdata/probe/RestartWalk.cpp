// The restart boots of the probe, chosen by RY_PROBE_RESTART in the
// environment. "first" starts a new game in the first slot, goes to the hub,
// takes the studs of an award there, takes the token of the character the
// hub's shop sells and buys it there, walks through the hall's door and
// takes the hall's goal coin (the level done), is given two gold bricks and
// saves through the game's own save page; it prints what it saved and plays
// on until the runner ends it. "load" loads the first slot from the front end
// and prints what it holds, then opens the hub's shop and prints what it
// shows of the bought character. With RY_PROBE_RESTART_STOP_AT set, "load"
// instead changes the counters after the load and saves again, the process's
// file size held to that many bytes: the write that would pass them stops
// its thread, the probe prints so and the runner kills it there. "over"
// starts a new game from the front end into the used first slot, confirming
// the overwrite, its write held the same way. "builder-save" starts a new
// game, walks from the hub through its builder door, builds the builder
// level and saves it to its builder slot; "builder-load" loads the first
// slot and goes through the hub's builder door to the builder level, which
// its slot fills.
#include "sample/testdata/probe/Probe.h"

#include "sample/SampleHubShop.h"

#include "game/app/GameModes.h"
#include "game/app/KuboGameFramework.h"
#include "game/characters/CharacterBody.h"
#include "game/characters/Players.h"
#include "game/chartypes/CharCollection.h"
#include "game/chartypes/CharList.h"
#include "game/front-end/GameMenus.h"
#include "game/front-end/MenuPages.h"
#include "gameapi/framework/MenuStack.h"
#include "game/gizmos/GizmoDoor.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelChangeRequest.h"
#include "game/levels/LevelStart.h"
#include "game/levels/LevelTable.h"
#include "game/pickups/GizmoPickup.h"
#include "game/pickups/PickupHooks.h"
#include "game/pickups/StudValues.h"
#include "game/progress/Completion.h"
#include "game/progress/ProgressCounters.h"
#include "game/progress/SaveData.h"
#include "game/shop/Shop.h"
#include "gameapi/framework/FrameworkAPIMenu.h"
#include "gameapi/framework/FrameworkEngine.h"
#include "gameapi/gui/GUIMenu.h"
#include "ry2api/rycore/PC/bgproc_pc.h"
#include "ry2api/rycore/PC/rysavecore_pc.h"
#include "ry2api/rycore/rysavecore.h"

#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace probe {
namespace {

using FrameworkAPIMenu::APIMenuFlow;
using FrameworkAPIMenu::APIPage_MainMenuScreen;
using FrameworkAPIMenu::gAPISaveSlotsMenu;

enum class Mode { None, First, Load, Over, BuilderSave, BuilderLoad };

Mode ModeOf()
{
    const char* mode = std::getenv("RY_PROBE_RESTART");
    if (!mode)
        return Mode::None;
    if (std::strcmp(mode, "first") == 0)
        return Mode::First;
    if (std::strcmp(mode, "load") == 0)
        return Mode::Load;
    if (std::strcmp(mode, "over") == 0)
        return Mode::Over;
    if (std::strcmp(mode, "builder-save") == 0)
        return Mode::BuilderSave;
    if (std::strcmp(mode, "builder-load") == 0)
        return Mode::BuilderLoad;
    return Mode::None;
}
// Read once, on first use: the probe's start-up asks before this unit's own statics may be set.
Mode TheMode()
{
    static const Mode mode = ModeOf();
    return mode;
}

// The file size the interrupted save may reach, 0 for none.
long StopAt()
{
    const char* text = std::getenv("RY_PROBE_RESTART_STOP_AT");
    return text ? std::strtol(text, nullptr, 10) : 0;
}

// Frames a boot may run for its outcome (frames of a running save or load do not count).
constexpr uint32_t kBudget = 12000;
uint32_t gCounted = 0;
bool gOver = false;

constexpr int32_t kPressStart = 4, kMainMenu = 5, kSlotList = 23, kConfirm = 24, kSaved = 28;

int32_t Page() { return gAPIMenuFlow ? gAPIMenuFlow->currentPage : -1; }

void Finish(const char* why)
{
    if (gOver)
        return;
    gOver = true;
    Pad(0.0f, 0.0f, false);
    Saw("restart over", why);
    gKuboGameFramework.quit = 1;
}

const LevelRecord* Hall() { return LevelTable_GetRecord(LevelIndex("hall")); }

constexpr const char* kSold = sample::kHubShopCharacter;

// What the game holds of the progress the restart must keep: the purchase is
// the character's owned byte, the collection whether it may be played.
std::string ProgressText()
{
    const int32_t sold = CharList_FindByName(kSold);
    const bool owned = sold >= 0 && gSaveData.characterBytes && gSaveData.characterBytes[sold];
    char text[240];
    std::snprintf(text, sizeof text, "hall %s studs %llu gold bricks %d %s bought %s collection %s completion %u of %u",
                  Level_IsCompleted(Hall()) ? "done" : "not done",
                  static_cast<unsigned long long>(Progress_StudTotal()), int(gGameRewards.goldBricks), kSold,
                  owned ? "yes" : "no", sold >= 0 && CharType_IsAvailable(sold, -1, 0) ? "yes" : "no",
                  unsigned(Completion_Points()), gCompletion.maximum);
    return text;
}

// The POSIX path of a slot's game-save item, empty without a save core.
std::string ItemFile(int32_t slot)
{
    RySaveCore* core = RySave.core;
    std::string posix;
    if (!core || !core->fileSets[0].valid || !RySavePosixPath(RySaveItemPath(slot, core->fileSets[0], 0), posix))
        return std::string();
    return posix;
}

// A button held for ten frames and let go; true once it is up again.
struct Press {
    int held = -1;
    bool Step(SDL_GameControllerButton button)
    {
        if (held < 0) {
            held = 0;
            if (button == SDL_CONTROLLER_BUTTON_A)
                Pad(0.0f, 0.0f, true);
            else
                PadButton(button, true);
        }
        if (++held < 10)
            return false;
        if (button == SDL_CONTROLLER_BUTTON_A)
            Pad(0.0f, 0.0f, false);
        else
            PadButton(button, false);
        held = -1;
        return true;
    }
};
Press gPress;

struct Step {
    const char* name;
    bool (*frame)(uint32_t in);
    uint32_t limit;
};

// At the press-start page the start-up movie's watcher lets go of the key
// with which it skipped the movie: held on, that key would keep every other
// key of the keyboard from reading in the menus.
bool AtPressStart(uint32_t in)
{
    if (Page() != kPressStart || in <= 10 || !PadAttach())
        return false;
    MovieWatchPressStart();
    return true;
}

// A at the press-start page, again every second while it stays.
bool PressStart(uint32_t in)
{
    if (gPress.held >= 0) {
        gPress.Step(SDL_CONTROLLER_BUTTON_A);
        return false;
    }
    if (Page() == kMainMenu)
        return true;
    if (Page() == kPressStart && in % 60 == 12)
        gPress.Step(SDL_CONTROLLER_BUTTON_A);
    return false;
}

// The main menu's cursor moved onto the entry with the pad, then A; true once the slot list shows.
bool ChooseMainEntry(int32_t entry, uint32_t in)
{
    APIMenuFlow* flow = gAPIMenuFlow;
    GUIMenu* menu = flow ? flow->mainMenuScreen.menu : nullptr;
    const GUIMenuEntry* wanted = flow ? flow->mainMenuScreen.entries[entry] : nullptr;
    static SDL_GameControllerButton button = SDL_CONTROLLER_BUTTON_A;
    if (gPress.held >= 0) {
        gPress.Step(button);
        return false;
    }
    if (Page() == kSlotList && gAPISaveSlotsMenu && gAPISaveSlotsMenu->VisibleCount() > 0)
        return true;
    if (!menu || !wanted || Page() != kMainMenu)
        return false;
    if (in % 16 != 0)
        return false;
    int32_t at = -1;
    for (int32_t i = 0; i < menu->VisibleCount(); ++i)
        if (menu->VisibleAt(i) == wanted->visibleEntry)
            at = i;
    const int32_t now = menu->AbsoluteSelection(0);
    button = now == at  ? SDL_CONTROLLER_BUTTON_A
             : at < now ? SDL_CONTROLLER_BUTTON_DPAD_UP
                        : SDL_CONTROLLER_BUTTON_DPAD_DOWN;
    gPress.Step(button);
    return false;
}
bool ToNewGame(uint32_t in) { return ChooseMainEntry(APIPage_MainMenuScreen::kNewGame, in); }
bool ToLoadGame(uint32_t in) { return ChooseMainEntry(APIPage_MainMenuScreen::kLoadGame, in); }

int32_t Cursor() { return gAPISaveSlotsMenu ? gAPISaveSlotsMenu->AbsoluteSelection(0) : -1; }

// The slot list's cursor onto the first slot, then A on it and on the pages
// after it (the question, the result) until the game plays.
bool IntoPlay(uint32_t in)
{
    const WorldInfo* world = gCurrentWorld;
    const KuboGameThing* thing = KuboGameThing_Instance();
    if (world && world->level && world->loaded == 1 && gLevelStart.worldStarted && thing && thing->mode == kModePlay &&
        PlayerSlots[0] && PlayerSlots[0]->onGround)
        return true;
    if (gPress.held >= 0) {
        gPress.Step(Page() == kSlotList && Cursor() > 0 ? SDL_CONTROLLER_BUTTON_DPAD_UP : SDL_CONTROLLER_BUTTON_A);
        return false;
    }
    const int32_t page = Page();
    if ((page == kSlotList || page == kConfirm || page == kSaved) && in % 30 == 0)
        gPress.Step(page == kSlotList && Cursor() > 0 ? SDL_CONTROLLER_BUTTON_DPAD_UP : SDL_CONTROLLER_BUTTON_A);
    return false;
}

// ---- "first": the hub, the hall and its goal, the save.

int32_t gHub = -1;
bool ToHub(uint32_t in)
{
    if (in == 1) {
        Saw("restart started", ProgressText());
        // The first level's story done, as its end marks it: a game loaded
        // past the first level goes on in the hub.
        if (gCurrentWorld && gCurrentWorld->level)
            Level_MarkCompleted(gCurrentWorld->level);
        gHub = LevelIndex("hub");
        if (gHub < 0) {
            Finish("no hub");
            return false;
        }
        RequestLevel(gHub);
    }
    return LevelPlaying(gHub);
}

bool ShopOpen() { return Menu_GetCurrentWord() == kShopMenuId; }

// Put down before the hall's door, the walker walks in.
bool ThroughHallDoor(uint32_t in)
{
    WorldInfo* world = gCurrentWorld;
    const GizmoDoor* door = GizmoDoor_FindByName(0, world, "door_to_hall");
    CharacterInstance* c = PlayerSlots[0];
    if (!door || !c)
        return false;
    if (in == 1) {
        const float before[3] = {door->position[0], 0.0f, door->position[2] - 3.0f};
        Character_PlaceAt(c, before, 0, 1);
    }
    // The shop may open once more while the walker still stood on its
    // counter's pad: the back button leaves it.
    if (ShopOpen()) {
        PadB(in % 30 < 5);
        return false;
    }
    if (in >= 10)
        Pad(0.0f, 1.0f, false);
    if (!door->wasUsed)
        return false;
    Pad(0.0f, 0.0f, false);
    return true;
}

// In the hall, the walker is put down on its goal coin: taking it completes the level.
bool OnGoal(uint32_t)
{
    const int32_t hall = LevelIndex("hall");
    if (!LevelPlaying(hall))
        return false;
    GizmoPickup* goal = Pickups_FindByName(gCurrentWorld, "goal");
    if (!goal) {
        Finish("the hall has no goal");
        return false;
    }
    const float on[3] = {goal->position[0], 0.0f, goal->position[2]};
    Character_PlaceAt(PlayerSlots[0], on, 0, 1);
    return true;
}

uint32_t gSaves = 0;
bool gWasBusy = false;
uint32_t gQueued = 0; // the save ring's write index last frame

// The level's end takes the walker back to the hub with the hall marked done.
bool BackInHub(uint32_t) { return LevelPlaying(gHub); }

// An award of studs where the walker stands, as a reward spills them: their
// icons fly to the counter and count into the total on arrival.
constexpr uint64_t kAward = 30; // in silver studs, the one stud kind the sample draws
uint64_t gStudsBefore = 0;
bool StudsAwarded(uint32_t in)
{
    CharacterInstance* c = PlayerSlots[0];
    if (!c)
        return false;
    if (in == 1) {
        gStudsBefore = Progress_StudTotal();
        Pickups_AwardValue(kAward, c->position, 0, 0);
    }
    return Progress_StudTotal() == gStudsBefore + kAward;
}

// The shop's counter pad opens its page, where A buys the selected
// character and the pad's back button leaves.
constexpr float kCounterAt[3] = {sample::kHubCounterAt[0], 0.1f, sample::kHubCounterAt[2]};
bool Token(uint32_t in) { return HubTokenWalk(in); }
// The hub shop walk's purchase: on the counter's pad the shop opens, Return
// buys the character and the back button leaves, which saves the game.
bool ShopBought(uint32_t in) { return HubShopBuyWalk(in); }
// The back button, pressed each second while the shop's page is up and no
// system page takes the pad, leaves; leaving after a purchase saves through
// the system menu's pages, and the step is done once they are gone and the
// write is done.
bool ShopLeft(uint32_t in)
{
    const bool system = gAPIMenuFlow && gAPIMenuFlow->IsMenuActive();
    if (in % 60 == 1 && ShopOpen() && !system)
        PadB(true);
    if (in % 60 == 6)
        PadB(false);
    return in > 6 && !ShopOpen() && !system && !RySaveCoreBusy();
}

// The game's own save page: it saves the running game into its slot and goes back to play.
uint32_t gSavesBefore = 0;
bool Saved(uint32_t in)
{
    if (in == 1) {
        gSavesBefore = gSaves;
        Menu_Push(uint32_t(kPageSaving), -1);
        return false;
    }
    return gSaves > gSavesBefore && !RySaveCoreBusy() && Menu_Depth() == 0;
}

// The sample has no gold brick to find: the probe gives two, as a level's award does.
bool GoldBricksGiven(uint32_t)
{
    Reward_AddGoldBricks(2);
    return true;
}

bool ReportSaved(uint32_t)
{
    Saw("restart saved", ProgressText());
    Saw("restart slot", std::to_string(FrameworkSaveCore_CurrentSlot()) + " error " +
                            std::to_string(RySave.error.load()) + " file " + ItemFile(FrameworkSaveCore_CurrentSlot()));
    return true;
}

// Play goes on until the runner ends the boot.
bool PlayOn(uint32_t) { return false; }

const Step kFirstSteps[] = {
    {"press start page", AtPressStart, 3000},
    {"main menu", PressStart, 600},
    {"new game", ToNewGame, 1500},
    {"into play", IntoPlay, 3000},
    {"hub", ToHub, 2000},
    {"studs", StudsAwarded, 600},
    {"token", Token, 700},
    {"shop buy", ShopBought, 5000},
    {"shop left", ShopLeft, 3000},
    {"hall door", ThroughHallDoor, 600},
    {"goal", OnGoal, 2000},
    {"back in hub", BackInHub, 3000},
    {"gold bricks", GoldBricksGiven, 10},
    {"save", Saved, kBudget}, // the write waits on the disk, which a loaded machine may hold up
    {"report", ReportSaved, 10},
    {"play on", PlayOn, kBudget},
    {nullptr, nullptr, 0},
};

// ---- "load": the first slot loaded from the front end.

bool ReportLoaded(uint32_t)
{
    const WorldInfo* world = gCurrentWorld;
    Saw("restart loaded", ProgressText());
    Saw("restart level", std::string(world && world->level ? world->level->name : "none") + " slot " +
                             std::to_string(FrameworkSaveCore_CurrentSlot()));
    return true;
}

// The loaded game changes (more studs taken, one more gold brick) before it is saved again.
bool Changed(uint32_t in)
{
    if (!StudsAwarded(in))
        return false;
    Reward_AddGoldBricks(1);
    Saw("restart changed", ProgressText());
    return true;
}

// The slot's file held to the stop's size: the write that would pass it
// raises the file-size signal on the thread writing, whose handler prints
// the line the runner waits for and keeps the thread there until the runner
// kills the process.
char gStopLine[64];
size_t gStopLength = 0;
void HoldTheWrite(int)
{
    (void)!write(STDOUT_FILENO, gStopLine, gStopLength);
    for (;;)
        pause();
}

// Holds every later write of the process to the stop's size; false (the boot
// over) when the limit cannot be had.
bool HoldWritesAtTheStop()
{
    const long stop = StopAt();
    gStopLength = size_t(std::snprintf(gStopLine, sizeof gStopLine, "saw: save stopped at %ld\n", stop));
    struct sigaction action = {};
    action.sa_handler = HoldTheWrite;
    sigemptyset(&action.sa_mask);
    rlimit limit = {};
    if (sigaction(SIGXFSZ, &action, nullptr) != 0 || getrlimit(RLIMIT_FSIZE, &limit) != 0) {
        Finish("no file-size limit");
        return false;
    }
    limit.rlim_cur = rlim_t(stop);
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) {
        Finish("no file-size limit");
        return false;
    }
    return true;
}

bool HeldSave(uint32_t in)
{
    if (in == 1 && !HoldWritesAtTheStop())
        return false;
    // The save ends only when the stop lies past the file's end.
    if (!Saved(in))
        return false;
    Saw("restart saved", ProgressText());
    return true;
}

// The loaded game's shop: on the counter's pad its page opens on the
// character the shop sells, which it shows as bought.
bool ShopShown(uint32_t in)
{
    CharacterInstance* c = PlayerSlots[0];
    const Shop* shop = gCurrentWorld ? gCurrentWorld->shop : nullptr;
    if (!c || !shop) {
        Finish("the hub has no shop");
        return false;
    }
    if (in == 1)
        Character_PlaceAt(c, kCounterAt, 0, 1);
    const ShopCategoryBase* counter = ShopOpen() ? shop->current : nullptr;
    const ShopItemBase* item = counter ? counter->selected : nullptr;
    if (!item)
        return false;
    static const char* const kStates[] = {"locked", "for sale", "owned"};
    Saw("restart shop", std::string("counter ") + counter->name + " item " + item->name + " " +
                            (item->state < 3 ? kStates[item->state] : "?"));
    return true;
}

const Step kLoadSteps[] = {
    {"press start page", AtPressStart, 3000},
    {"main menu", PressStart, 600},
    {"load game", ToLoadGame, 1500},
    {"into play", IntoPlay, 3000},
    {"report", ReportLoaded, 10},
    {"shop shown", ShopShown, 600},
    {"shop left", ShopLeft, 3000},
    {nullptr, nullptr, 0},
};

const Step kStopSteps[] = {
    {"press start page", AtPressStart, 3000},
    {"main menu", PressStart, 600},
    {"load game", ToLoadGame, 1500},
    {"into play", IntoPlay, 3000},
    {"report", ReportLoaded, 10},
    {"change", Changed, 600},
    {"held save", HeldSave, kBudget},
    {nullptr, nullptr, 0},
};

// ---- "over": a new game into the used first slot from the front end.

// The slot list and the overwrite question answered, the new game's first
// save over the slot is held at the stop. The question opens on "no": the
// cursor is put on "yes" before A.
bool HeldNewGame(uint32_t in)
{
    if (in == 1 && !HoldWritesAtTheStop())
        return false;
    GUIMenu* question = gAPIMenuFlow ? gAPIMenuFlow->menuPage.yesNoMenu : nullptr;
    if (Page() == kConfirm && question && gPress.held < 0 && in % 30 == 0) {
        question->SetEntrySelected(false, -1, 0, false);
        question->SetSelection(0, 0, true);
        question->SetEntrySelected(true, -1, 0, false);
    }
    if (!IntoPlay(in))
        return false;
    Saw("restart saved", ProgressText());
    return true;
}

const Step kOverSteps[] = {
    {"press start page", AtPressStart, 3000},
    {"main menu", PressStart, 600},
    {"new game", ToNewGame, 1500},
    {"held new game", HeldNewGame, kBudget},
    {nullptr, nullptr, 0},
};

// ---- "builder-save" and "builder-load": the builder level kept in its builder slot.

const Step kBuilderSaveSteps[] = {
    {"press start page", AtPressStart, 3000},
    {"main menu", PressStart, 600},
    {"new game", ToNewGame, 1500},
    {"into play", IntoPlay, 3000},
    {"hub builder door", HubBuilderWalk, 6000},
    {"builder", BuilderWalk, 6000},
    {"builder place", BuilderPlaceWalk, 6000},
    {"builder save", BuilderSaveWalk, kBudget}, // the write waits on the disk
    {nullptr, nullptr, 0},
};

const Step kBuilderLoadSteps[] = {
    {"press start page", AtPressStart, 3000},
    {"main menu", PressStart, 600},
    {"load game", ToLoadGame, 1500},
    {"into play", IntoPlay, 3000},
    {"hub builder door", HubBuilderWalk, 6000},
    {"builder loaded", BuilderSlotLoadWalk, 6000},
    {"builder test play", BuilderTestPlayWalk, 6000},
    {"builder back", BuilderBackWalk, 6000},
    {nullptr, nullptr, 0},
};

const Step* gSteps = nullptr;
int32_t gStep = 0;
uint32_t gStepFrame = 0;

void RestartFrame()
{
    if (gOver)
        return;
    ++gFrames;
    // A write is counted once queued or seen busy: a short one can be queued
    // and done between two frames on a loaded machine.
    const bool busy = RySaveCoreBusy();
    const uint32_t queued = RySave.writeIndex.load(std::memory_order_acquire);
    if ((busy && !gWasBusy) || queued != gQueued)
        ++gSaves;
    gWasBusy = busy;
    gQueued = queued;
    if (!RyBgProcGetState() && RyBgProcGlobal()->pending.load() == 0 && !busy)
        ++gCounted;
    if (gCounted >= kBudget) {
        Finish("budget");
        return;
    }
    if (!gSteps)
        gSteps = TheMode() == Mode::First         ? kFirstSteps
                 : TheMode() == Mode::Over        ? kOverSteps
                 : TheMode() == Mode::BuilderSave ? kBuilderSaveSteps
                 : TheMode() == Mode::BuilderLoad ? kBuilderLoadSteps
                 : StopAt() > 0                   ? kStopSteps
                                                  : kLoadSteps;
    const Step& step = gSteps[gStep];
    if (!step.name) {
        Finish("done");
        return;
    }
    const uint32_t in = ++gStepFrame;
    if (step.frame(in)) {
        ++gStep;
        gStepFrame = 0;
        gPress = {};
        return;
    }
    if (in > step.limit) {
        const WorldInfo* world = gCurrentWorld;
        Saw("stuck at", std::string(step.name) + " page " + std::to_string(Page()) + " menu " +
                            std::to_string(Menu_GetCurrentWord()) + " level " +
                            (world && world->level ? world->level->name : "none") + " " + ProgressText());
        Finish("stuck");
    }
}

} // namespace

void (*RestartProbeFrame())() { return TheMode() == Mode::None ? nullptr : RestartFrame; }

} // namespace probe
