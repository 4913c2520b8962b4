#include "game/front-end/GameMenus.h"

#include "game/builder/BuilderScreens.h"
#include "game/front-end/HubMenuPages.h"
#include "game/front-end/MenuPages.h"

#include "game/levels/GameWorld.h"
#include "game/levels/LevelChangeRequest.h"
#include "game/levels/LevelSelection.h"
#include "game/levels/LevelTable.h"
#include "game/levels/LevelExit.h"
#include "game/progress/LevelProgress.h"
#include "game/sound/AudioOptions.h"
#include "game/app/PlayFrameSteps.h"
#include "game/progress/SaveData.h"
#include "game/app/NeighbourSteps.h"
#include "game/transitions/ScreenFade.h"
#include "gameapi/framework/GameFramework.h"
#include "gameapi/framework/MenuStack.h"
#include "gameapi/sound/SfxPlayer.h"
#include "ry2api/rycore/ryaccessors2.h"
#include "ry2api/rycore/rylang.h"
#include "ry2api/rycore/rysavecore.h"
#include "ry2api/rycore/rysettings.h"

#include <algorithm>
#include <iterator>

namespace {

struct GameMenuTable {
    MenuRegistration rows[kMenuMaxGame];
    int32_t count = 0;
};

void Append(GameMenuTable& table, const MenuRegistration* rows, int32_t count)
{
    const int32_t n = std::clamp(count, 0, kMenuMaxGame - table.count);
    std::copy(rows, rows + n, table.rows + table.count);
    table.count += n;
}

const GameMenuTable& Table()
{
    static const GameMenuTable table = [] {
        GameMenuTable t{};
        int32_t count = 0;
        const MenuRegistration* rows = MenuPages_Rows(&count);
        Append(t, rows, count);
        rows = BuilderScreens_Rows(&count);
        Append(t, rows, count);
        rows = HubMenuPages_Rows(&count);
        Append(t, rows, count);
        return t;
    }();
    return table;
}

// The menu id of a stack level's page, -1 without one.
int32_t PageAt(int32_t level)
{
    if (level < 0 || level >= kMenuStackLevels)
        return -1;
    const MenuState& state = gMenuSystem.stack.levels[level];
    if (state.menuIndex == kMenuNone || state.menuIndex >= gMenuSystem.count)
        return -1;
    return int32_t(gMenuSystem.registrations[state.menuIndex].id);
}

// The options page edits the save data's options record: its bytes 4 and 5
// are the effects and music volumes (copied), 6 the master volume (0..10),
// 7 the level-music switch and 12 the display flag.
static_assert(sizeof(OptionsSettings) == 16, "the options record's first sixteen bytes");
constexpr int32_t kEffects = 4, kMusic = 5, kMaster = 6, kLevelMusic = 7;
// Leaving the page keeps the volumes and the switch in the engine's settings file.

} // namespace

// Saving: the device answers while the engine's save core is up; a save may
// start while none runs; the page waits while the core or the framework's save
// pages work.
bool GameMenus_SaveDeviceReady() { return RySave.core != nullptr; }
bool GameMenus_SaveAllowed() { return RySaveIsBusy() == 0; }
bool GameMenus_SaveBusy()
{
    if (RySaveIsBusy())
        return true;
    if (!gGameFramework)
        return false;
    const auto& flow = gGameFramework->apiMenuFlow;
    return flow.IsMenuActive() || flow.IsBlockingPageShowing();
}
int32_t GameMenus_DestinationLevel()
{
    const LevelRecord* level = World_DestinationLevel(gCurrentWorld);
    return level ? int32_t(level->index) : -1;
}

// The level is finished and marked (story play or otherwise); the area's
// first level is chosen next when nothing else is.
void GameMenus_MarkCompleted()
{
    gLevelSelection.levelCompleted = 1;
    Level_MarkFinishedAndChooseNext();
}

// The volumes follow the copy while it is edited.
void GameMenus_ApplySettings(const OptionsSettings& settings) { GameSfx_ApplyOptions(settings.bytes); }

void GameMenus_CoverScreen()
{
    constexpr int32_t kLevelChangeKind = 6, kCovering = 2;
    ScreenFade_StartKind(kLevelChangeKind, kCovering, -1.0f);
    ScreenFade_SetRate(&gScreenFadeTable, 1.0f);
}

// The stack's input step leaves this frame's summary in the level's outputs:
// the row, the rows' count, the left and right steps, accept and back.
void GameMenus_ReadInput(const MenuState* state, MenuPageInput* in)
{
    if (!state)
        return;
    in->item = int16_t(state->items[1]);
    in->itemCount = state->outputs[6];
    in->left = state->outputs[10] != 0;
    in->right = state->outputs[11] != 0;
    in->accept = state->outputs[12] != 0;
    in->back = state->outputs[13] != 0;
    in->time = state->menuTime;
}
// The language of that row of the engine's table (the end row chooses none).
void GameMenus_SelectLanguage(int32_t index)
{
    for (int32_t i = 0; RyLanguageTable[i].id != RY_LANG_NONE; ++i)
        if (i == index) {
            RyLangSetCurrent(RyLanguageTable[i].id);
            return;
        }
}

void GameMenus_SetNextLevel(int32_t level)
{
    if (gLevels && level >= 0 && level < gLevelCount)
        Level_RequestChange(&gLevels[level], -1, -1);
}

void GameMenus_RequestSave()
{
    Progress_PrepareForSave();
    FrameworkSave_RequestKind3();
}

OptionsSettings* GameMenus_StoredSettings()
{
    return gSaveData.options ? reinterpret_cast<OptionsSettings*>(gSaveData.options) : nullptr;
}

int32_t GameMenus_CurrentPage() { return Menu_Depth() > 0 ? PageAt(Menu_Depth() - 1) : -1; }
int32_t GameMenus_PageBelow() { return Menu_Depth() > 1 ? PageAt(Menu_Depth() - 2) : -1; }

void GameMenus_SaveEngineSettings(const OptionsSettings& settings)
{
    RySettings& e = RyEngineSettings;
    e.sfxVolume = settings.bytes[kEffects];
    e.musicVolume = settings.bytes[kMusic];
    e.masterVolume = settings.bytes[kMaster];
    e.musicEnabled = settings.bytes[kLevelMusic];
    RySaveSettings(&e);
}

const MenuRegistration* GameMenus_Rows(int32_t* count)
{
    const GameMenuTable& table = Table();
    if (count)
        *count = table.count;
    return table.rows;
}

void GameMenus_Register()
{
    int32_t count = 0;
    const MenuRegistration* rows = GameMenus_Rows(&count);
    // The stack copies the rows; the handler word is not kept.
    Menu_RegisterGameMenus(rows, count, kGameMenusArgA, 0, kGameMenusArgC);
}
