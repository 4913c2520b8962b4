// The save-slot boots of the probe, chosen by RY_PROBE_SLOTS in the
// environment: "write" saves the game's block into the four slots through the
// framework's save path and quits; "play" goes through the front end's load
// and save pages over slots the test spoiled, and loads the good one;
// "overwrite" saves a new game over the first slot with the player's yes.
// Each prints "saw:" lines as the walks do; a frame budget ends a boot whose
// outcome never comes (frames of a running save or load do not count).
#include "sample/testdata/probe/Probe.h"

#include "game/app/GameModes.h"
#include "game/app/KuboGameFramework.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelChangeRequest.h"
#include "game/levels/LevelStart.h"
#include "game/levels/LevelTable.h"
#include "game/progress/SaveData.h"
#include "game/transitions/ScreenFade.h"
#include "gameapi/framework/FrameworkAPIMenu.h"
#include "gameapi/framework/FrameworkEngine.h"
#include "gameapi/gui/GUIMenu.h"
#include "gameapi/gui/GUIText.h"
#include "gameapi/gui/GUIDrawObject.h"
#include "ry2api/ry3d/ryrendercontext_gen.h"
#include "ry2api/rycore/PC/bgproc_pc.h"
#include "ry2api/rycore/PC/rysavecore_pc.h"
#include "ry2api/rycore/rysavecore.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace probe {
namespace {

using FrameworkAPIMenu::APIMenuFlow;
using FrameworkAPIMenu::APIPage_MainMenuScreen;
using FrameworkAPIMenu::gAPISaveSlotsMenu;

enum class Mode { None, Write, Play, Overwrite };

Mode ModeOf()
{
    const char* mode = std::getenv("RY_PROBE_SLOTS");
    if (!mode)
        return Mode::None;
    if (std::strcmp(mode, "write") == 0)
        return Mode::Write;
    if (std::strcmp(mode, "play") == 0)
        return Mode::Play;
    if (std::strcmp(mode, "overwrite") == 0)
        return Mode::Overwrite;
    return Mode::None;
}
// Read once, on first use: the probe's start-up asks before this unit's own statics may be set.
Mode TheMode()
{
    static const Mode mode = ModeOf();
    return mode;
}

constexpr uint32_t kBudget = 9000;
uint32_t gCounted = 0;
bool gOver = false;

// The front-end states this walk passes through.
constexpr int32_t kPressStart = 4, kMainMenu = 5, kSlotList = 23, kConfirm = 24;

void Finish(const char* why)
{
    if (gOver)
        return;
    gOver = true;
    Pad(0.0f, 0.0f, false);
    Saw("slots over", why);
    gKuboGameFramework.quit = 1;
}

int32_t Page() { return gAPIMenuFlow ? gAPIMenuFlow->currentPage : -1; }

// The POSIX path of a slot's game-save item, empty without a save core.
std::string ItemFile(int32_t slot)
{
    RySaveCore* core = RySave.core;
    std::string posix;
    if (!core || !core->fileSets[0].valid || !RySavePosixPath(RySaveItemPath(slot, core->fileSets[0], 0), posix))
        return std::string();
    return posix;
}

std::vector<char> FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), {});
}

const LevelRecord* Hall() { return LevelTable_GetRecord(LevelIndex("hall")); }

// A button held for ten frames and let go; true once it is up again. The
// pad layer's join scan visits each device once in five frames, so a shorter
// press may pass unseen at the press-start page.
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

// The walk as steps: each runs every frame until it answers true; a step
// that waits too long ends the boot with its name.
struct Step {
    const char* name;
    bool (*frame)(uint32_t in);
    uint32_t limit;
};

Press gPress;
uint32_t gWait = 0;

// Presses the button, then waits for the page (or a frame count when page is -1).
bool PressThenWait(SDL_GameControllerButton button, uint32_t in, int32_t page)
{
    if (in == 1)
        gWait = 0;
    if (!gWait) {
        if (in < 12 || !gPress.Step(button))
            return false;
        gWait = in;
    }
    return page < 0 ? in >= gWait + 40 : Page() == page && in >= gWait + 20;
}

// The main menu's cursor moved onto the entry, then A.
bool ChooseMainEntry(int32_t entry, uint32_t in, int32_t nextPage)
{
    APIMenuFlow* flow = gAPIMenuFlow;
    GUIMenu* menu = flow ? flow->mainMenuScreen.menu : nullptr;
    const GUIMenuEntry* wanted = flow ? flow->mainMenuScreen.entries[entry] : nullptr;
    if (!menu || !wanted)
        return false;
    static bool on = false;
    if (in == 1)
        on = false;
    if (!on) {
        if (Page() != kMainMenu)
            return false;
        if (in % 16 != 0 && gPress.held < 0)
            return false;
        static SDL_GameControllerButton button = SDL_CONTROLLER_BUTTON_DPAD_DOWN;
        if (gPress.held >= 0) {
            gPress.Step(button);
            return false;
        }
        int32_t at = -1;
        for (int32_t i = 0; i < menu->VisibleCount(); ++i)
            if (menu->VisibleAt(i) == wanted->visibleEntry)
                at = i;
        const int32_t now = menu->AbsoluteSelection(0);
        if (now == at) {
            on = true;
            gWait = 0;
            return false;
        }
        button = at < now ? SDL_CONTROLLER_BUTTON_DPAD_UP : SDL_CONTROLLER_BUTTON_DPAD_DOWN;
        gPress.Step(button);
        return false;
    }
    return PressThenWait(SDL_CONTROLLER_BUTTON_A, in, nextPage);
}

int32_t Cursor() { return gAPISaveSlotsMenu ? gAPISaveSlotsMenu->AbsoluteSelection(0) : -1; }

// The slot list's cursor moved onto the slot with the pad, a row at a time.
bool ToSlot(int32_t slot, uint32_t in)
{
    static SDL_GameControllerButton button = SDL_CONTROLLER_BUTTON_DPAD_DOWN;
    if (gPress.held >= 0) {
        gPress.Step(button);
        return false;
    }
    if (in % 12 != 0)
        return false;
    const int32_t now = Cursor();
    if (now == slot)
        return true;
    button = slot < now ? SDL_CONTROLLER_BUTTON_DPAD_UP : SDL_CONTROLLER_BUTTON_DPAD_DOWN;
    gPress.Step(button);
    return false;
}

// What the slot list shows for each slot: its number and date texts.
std::string ListText()
{
    std::string text;
    GUIMenu* menu = gAPISaveSlotsMenu;
    for (int32_t i = 0; menu && i < menu->VisibleCount(); ++i) {
        GUIDrawObject* row = menu->VisibleAt(i);
        auto* title = dynamic_cast<GUIText*>(row ? GUIDrawObject_FindInTree(row, "Text") : nullptr);
        auto* date = dynamic_cast<GUIText*>(row ? GUIDrawObject_FindInTree(row, "SlotDateText") : nullptr);
        text += std::string(text.empty() ? "" : " | ") + (title ? title->DisplayText() : "?") + " / " +
                (date ? date->DisplayText() : "?");
    }
    return text;
}

// What the message page asks and where its yes/no cursor stands.
std::string QuestionText()
{
    APIMenuFlow* flow = gAPIMenuFlow;
    if (!flow)
        return "no flow";
    auto* text = dynamic_cast<GUIText*>(flow->menuPage.layout[FrameworkAPIMenu::APIMenuPage::kFullScreen]);
    const GUIMenu* yesNo = flow->menuPage.yesNoMenu;
    const int32_t cursor = yesNo ? yesNo->AbsoluteSelection(0) : -1;
    return std::string(text ? text->DisplayText() : "?") + " cursor " +
           (cursor == 0 ? "yes" : cursor == 1 ? "no" : std::to_string(cursor));
}

// The pages' background is a flat grey.
bool NotGrey(uint32_t rgb)
{
    const int r = int(rgb >> 16 & 0xFF), g = int(rgb >> 8 & 0xFF), b = int(rgb & 0xFF);
    return std::abs(r - g) > 24 || std::abs(g - b) > 24 || r > 200;
}
bool Drawn(uint32_t rgb) { return (rgb >> 16 & 0xFF) > 24 || (rgb >> 8 & 0xFF) > 24 || (rgb & 0xFF) > 24; }

// A frame read back from the window: asked for, then its drawn pixels.
bool Shot(const char* what, uint32_t in)
{
    if (in == 1) {
        gShotTaken.store(false, std::memory_order_release);
        ryFrameEndCallback = TakeShot;
        return false;
    }
    if (!gShotTaken.load(std::memory_order_acquire))
        return false;
    Saw(what, ShotPixels(Drawn) + " cover " + std::to_string(ScreenFade_CurrentLevel()));
    return true;
}

// ---- "write": the four slots saved from the game's block.

int32_t gWriting = -1;
bool WriteFrame(uint32_t in)
{
    (void)in;
    RySaveCore* core = RySave.core;
    if (!core || !core->IsIdle() || RySaveCoreBusy() || !gSaveData.block.data || Page() != kPressStart)
        return false;
    if (gWriting >= 0) {
        char text[200];
        std::snprintf(text, sizeof text, "%d error %u hall %s file %s", int(gWriting), RySave.error.load(),
                      Level_IsCompleted(Hall()) ? "done" : "not done", ItemFile(gWriting).c_str());
        Saw("wrote slot", text);
    }
    if (++gWriting == RY_SAVE_SLOTS) {
        FrameworkSaveCore_SetCurrentSlot(-1);
        return true;
    }
    // The last slot holds a game further on: the hall done, a larger progress.
    if (gWriting == RY_SAVE_SLOTS - 1) {
        Level_MarkCompleted(Hall());
        if (!Level_IsCompleted(Hall()))
            Saw("hall", "could not be marked done");
    }
    FrameworkSaveCore_SetCurrentSlot(gWriting);
    FrameworkSaveCore_SetProgress(gWriting == RY_SAVE_SLOTS - 1 ? 62.0f : 10.0f + float(gWriting));
    FrameworkSaveCore_Queue(3, gSaveData.block.data, 0, int32_t(gSaveData.block.size));
    return false;
}

const Step kWriteSteps[] = {{"write", WriteFrame, 3000}, {nullptr, nullptr, 0}};

// ---- "play": the load page over the spoiled slots, a save asked over a
// damaged one and answered no, and the good slot loaded.

std::vector<char> gFirstSlotBytes;
bool FirstSlotUnchanged() { return FileBytes(ItemFile(0)) == gFirstSlotBytes; }

bool AtPressStart(uint32_t in)
{
    if (Page() != kPressStart || in < 10 || !PadAttach())
        return false;
    MovieWatchPressStart(); // the movie's skip key, let go
    gFirstSlotBytes = FileBytes(ItemFile(0));
    Saw("hall at start", Level_IsCompleted(Hall()) ? "done" : "not done");
    return true;
}
// A at the press-start page, again every second while the page stays: a
// press made before the page takes input is lost.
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
bool ToLoadPage(uint32_t in)
{
    if (!ChooseMainEntry(APIPage_MainMenuScreen::kLoadGame, in, kSlotList))
        return false;
    return gAPIMenuFlow->saveOperation == 4 && gAPISaveSlotsMenu && gAPISaveSlotsMenu->VisibleCount() > 0;
}
bool LoadList(uint32_t in)
{
    if (in < 30)
        return false;
    Saw("load list", ListText());
    Saw("load cursor", std::to_string(Cursor()));
    return true;
}
// The slot rows as the shot shows them: each row's dark text, the slot's
// title at the middle and its date or state to the right of it: for each
// row, the title's width, and the count and left and right edges of the
// text beside it.
bool Ink(uint32_t rgb) { return (rgb >> 16 & 0xFF) < 70 && (rgb >> 8 & 0xFF) < 70 && (rgb & 0xFF) < 70; }
std::string RowsInShot()
{
    constexpr UINT kBeside = 745; // right of the longest title, in a 1024-wide picture
    const UINT w = gShotWidth, h = gShotHeight, beside = kBeside * w / 1024;
    std::string text;
    int rows = 0;
    for (UINT y = 0; y < h;) {
        const auto inkAt = [&](UINT row, UINT from, UINT to) {
            for (UINT x = from; x < to; ++x)
                if (Ink(gShot[size_t(row) * w + x]))
                    return true;
            return false;
        };
        if (!inkAt(y, 0, beside)) {
            ++y;
            continue;
        }
        UINT end = y;
        while (end + 1 < h && (inkAt(end + 1, 0, beside) || (end + 2 < h && inkAt(end + 2, 0, beside))))
            ++end;
        UINT left = w, right = 0, besideLeft = w, besideRight = 0;
        int count = 0;
        for (UINT row = y; row <= end + 1 && row < h; ++row)
            for (UINT x = 0; x < w; ++x) {
                if (!Ink(gShot[size_t(row) * w + x]))
                    continue;
                if (x < beside) {
                    left = std::min(left, x), right = std::max(right, x);
                } else {
                    ++count;
                    besideLeft = std::min(besideLeft, x), besideRight = std::max(besideRight, x);
                }
            }
        char one[96];
        std::snprintf(one, sizeof one, "%stitle %u beside %d %u %u", rows ? " | " : "", right - left + 1, count,
                      count ? besideLeft : 0, count ? besideRight : 0);
        text += one;
        ++rows;
        y = end + 2;
    }
    return text;
}
bool LoadListShot(uint32_t in)
{
    if (!Shot("load page shot", in))
        return false;
    Saw("load page rows", RowsInShot());
    return true;
}

// The cursor moved onto the slot, then A: true once A is up again.
int32_t gSlotPhase = 0;
bool SlotChosen(int32_t slot, uint32_t in)
{
    if (in == 1)
        gSlotPhase = 0;
    if (gSlotPhase == 0) {
        if (ToSlot(slot, in))
            gSlotPhase = 1;
        return false;
    }
    if (gSlotPhase == 1 && gPress.Step(SDL_CONTROLLER_BUTTON_A))
        gSlotPhase = 2;
    return gSlotPhase == 2;
}

// A damaged slot chosen: the list stays, no slot becomes current, nothing is read.
int32_t gDamaged = 0;
bool ChooseDamaged(uint32_t in)
{
    static uint32_t from = 0, pressedAt = 0;
    if (in == 1)
        from = 1, pressedAt = 0;
    if (!pressedAt) {
        if (SlotChosen(gDamaged, in - from + 1))
            pressedAt = in;
        return false;
    }
    if (in < pressedAt + 60)
        return false;
    char text[160];
    std::snprintf(text, sizeof text, "%d page %d current %d operation %d busy %d", int(gDamaged), int(Page()),
                  int(FrameworkSaveCore_CurrentSlot()), int(gAPIMenuFlow->saveOperation), RySaveCoreBusy() ? 1 : 0);
    Saw("chose damaged", text);
    if (++gDamaged < 3) {
        from = in + 1;
        pressedAt = 0;
        return false;
    }
    return true;
}
bool BackToMain(uint32_t in) { return PressThenWait(SDL_CONTROLLER_BUTTON_B, in, kMainMenu); }
bool ToSaveList(uint32_t in)
{
    if (!ChooseMainEntry(APIPage_MainMenuScreen::kNewGame, in, kSlotList))
        return false;
    return gAPIMenuFlow->saveOperation == 3 && gAPISaveSlotsMenu && gAPISaveSlotsMenu->VisibleCount() > 0;
}
bool SaveList(uint32_t in)
{
    if (in < 30)
        return false;
    Saw("save list", ListText());
    return true;
}
bool SaveOverFirst(uint32_t in) { return SlotChosen(0, in) && Page() == kConfirm; }
bool Question(uint32_t in)
{
    if (in < 30)
        return false;
    Saw("overwrite question", QuestionText() + " current " + std::to_string(FrameworkSaveCore_CurrentSlot()) +
                                  " file " + (FirstSlotUnchanged() ? "unchanged" : "changed"));
    return true;
}
// The menu's entry bars in the shot, top to bottom: rows holding a long run
// of white (the chosen entry's) or of another colour (the others'), as
// "white y0-y1" or "other y0-y1".
std::string BarsInShot()
{
    const UINT w = gShotWidth, h = gShotHeight, run = 300 * w / 1024;
    std::string text;
    int last = -1;
    UINT from = 0;
    const auto close = [&](UINT to) {
        if (last >= 0)
            text += std::string(text.empty() ? "" : " ") + (last ? "white " : "other ") + std::to_string(from) + "-" +
                    std::to_string(to);
    };
    for (UINT y = 0; y < h; ++y) {
        int kind = -1;
        UINT length = 0;
        for (UINT x = 1; x < w && kind < 0; ++x) {
            const uint32_t a = gShot[size_t(y) * w + x], b = gShot[size_t(y) * w + x - 1];
            length = a == b && NotGrey(a) ? length + 1 : 0;
            if (length >= run)
                kind = (a >> 16 & 0xFF) > 240 && (a >> 8 & 0xFF) > 240 && (a & 0xFF) > 240 ? 1 : 0;
        }
        if (kind != last) {
            close(y - 1);
            last = kind;
            from = y;
        }
    }
    close(h - 1);
    return text;
}
bool QuestionShot(uint32_t in)
{
    if (!Shot("question shot", in))
        return false;
    Saw("question bars", BarsInShot());
    return true;
}
bool AnswerNo(uint32_t in)
{
    if (!PressThenWait(SDL_CONTROLLER_BUTTON_A, in, kSlotList))
        return false;
    Saw("after no", "page " + std::to_string(Page()) + " current " + std::to_string(FrameworkSaveCore_CurrentSlot()) +
                        " file " + (FirstSlotUnchanged() ? "unchanged" : "changed"));
    return true;
}
bool ToLoadPageAgain(uint32_t in) { return ToLoadPage(in); }
bool LoadLast(uint32_t in) { return SlotChosen(3, in) && Page() == kConfirm; }
bool LoadQuestion(uint32_t in)
{
    if (in < 30)
        return false;
    Saw("load question", QuestionText());
    return true;
}
// Yes to the load; the result and notice pages pass with A until the game plays.
bool Loaded(uint32_t in)
{
    if (in == 1)
        gPress = {};
    const WorldInfo* world = gCurrentWorld;
    const KuboGameThing* thing = KuboGameThing_Instance();
    if (world && world->level && world->loaded == 1 && gLevelStart.worldStarted && thing &&
        thing->mode == kModePlay) {
        Saw("loaded", std::string("level ") + world->level->name + " hall " +
                          (Level_IsCompleted(Hall()) ? "done" : "not done") + " slot " +
                          std::to_string(FrameworkSaveCore_CurrentSlot()) + " first file " +
                          (FirstSlotUnchanged() ? "unchanged" : "changed"));
        return true;
    }
    const int32_t page = Page();
    if (gPress.held >= 0 || ((page == kConfirm || page == 28) && in % 30 == 0))
        gPress.Step(SDL_CONTROLLER_BUTTON_A);
    return false;
}

const Step kPlaySteps[] = {
    {"press start page", AtPressStart, 3000},
    {"main menu", PressStart, 600},
    {"load page", ToLoadPage, 1500},
    {"load list", LoadList, 100},
    {"load page shot", LoadListShot, 300},
    {"damaged slots", ChooseDamaged, 1500},
    {"back", BackToMain, 600},
    {"save page", ToSaveList, 1500},
    {"save list", SaveList, 100},
    {"first slot chosen", SaveOverFirst, 600},
    {"question", Question, 100},
    {"question shot", QuestionShot, 300},
    {"no", AnswerNo, 600},
    {"back again", BackToMain, 600},
    {"load page again", ToLoadPageAgain, 1500},
    {"last slot chosen", LoadLast, 600},
    {"load question", LoadQuestion, 100},
    {"load", Loaded, 3000},
    {nullptr, nullptr, 0},
};

// ---- "overwrite": a new game saved over the damaged first slot with yes.

bool Yes(uint32_t in)
{
    static bool moved = false;
    if (in == 1)
        moved = false;
    GUIMenu* yesNo = gAPIMenuFlow->menuPage.yesNoMenu;
    if (!moved) {
        if (gPress.held < 0 && in % 12 != 0)
            return false;
        if (gPress.held < 0 && yesNo && yesNo->AbsoluteSelection(0) == 0) {
            moved = true;
            gWait = 0;
            Saw("before yes", QuestionText() + " file " + (FirstSlotUnchanged() ? "unchanged" : "changed"));
            return false;
        }
        gPress.Step(SDL_CONTROLLER_BUTTON_DPAD_UP);
        return false;
    }
    return PressThenWait(SDL_CONTROLLER_BUTTON_A, in, 26);
}
bool Saved(uint32_t in)
{
    const int32_t page = Page();
    if (page == 28 || page == 0 || page == -1 || (in > 60 && !RySaveCoreBusy() && page != 26 && page != 27)) {
        RySaveCore* core = RySave.core;
        Saw("after yes", std::string("page ") + std::to_string(page) + " file " +
                             (FirstSlotUnchanged() ? "unchanged" : "changed") + " slot " +
                             (RySaveValidateSlot(core, 0) ? "valid" : "damaged") + " error " +
                             std::to_string(RySave.error.load()));
        return true;
    }
    return false;
}

const Step kOverwriteSteps[] = {
    {"press start page", AtPressStart, 3000},
    {"main menu", PressStart, 600},
    {"save page", ToSaveList, 1500},
    {"first slot chosen", SaveOverFirst, 600},
    {"question", [](uint32_t in) { return in >= 30; }, 100},
    {"yes", Yes, 600},
    {"saved", Saved, kBudget}, // the write waits on the disk, which a loaded machine may hold up
    {nullptr, nullptr, 0},
};

const Step* gSteps = nullptr;
int32_t gStep = 0;
uint32_t gStepFrame = 0;

void SlotsFrame()
{
    if (gOver)
        return;
    ++gFrames;
    if (!RyBgProcGetState() && RyBgProcGlobal()->pending.load() == 0 && !RySaveCoreBusy())
        ++gCounted;
    if (gCounted >= kBudget) {
        Finish("budget");
        return;
    }
    if (!gSteps)
        gSteps = TheMode() == Mode::Write ? kWriteSteps : TheMode() == Mode::Play ? kPlaySteps : kOverwriteSteps;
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
        gWait = 0;
        return;
    }
    if (in > step.limit) {
        Saw("stuck at", std::string(step.name) + " page " + std::to_string(Page()) + " operation " +
                            std::to_string(gAPIMenuFlow ? gAPIMenuFlow->saveOperation : -1) + " cursor " +
                            std::to_string(Cursor()) + " list " + ListText());
        Finish("stuck");
    }
}

} // namespace

void (*SlotsProbeFrame())() { return TheMode() == Mode::None ? nullptr : SlotsFrame; }

} // namespace probe
