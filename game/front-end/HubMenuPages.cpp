/*
 * Connects the hub's menus to the game's menu table, where each row names the functions for
 * entering a menu, drawing it and running its frame. A frame function reads both players' buttons
 * into a local array and passes them to the menu's own update code, so the menu state is not held
 * here. The character selection differs: it handles the players one by one, with repeating
 * directions, and then takes one common step. Both ways of reading start from the same pad
 * look-up, so they agree on who is present.
 */
#include "game/front-end/HubMenuPages.h"

#include "game/aiscript/AIGameFlowBoxActions.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/Players.h"
#include "game/displays/InteractiveDisplayManager.h"
#include "game/displays/LevelSelectMap.h"
#include "game/front-end/GameMenus.h"
#include "game/front-end/MenuInputStep.h"
#include "game/hub/CharSelect.h"
#include "game/hub/CharSelectDraw.h"
#include "game/hub/HubMenuDraw.h"
#include "game/hub/HubMenus.h"
#include "game/hub/HubState.h"
#include "game/levels/AreaTable.h"
#include "game/levels/Episodes.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelSelection.h"
#include "game/app/GameIdentity.h"
#include "game/app/PlayModes.h"
#include "game/progress/StoryYears.h"
#include "game/transitions/ScreenFade.h"
#include "game/basics/GameMaths.h"
#include "game/controls/GamePads.h"
#include "game/sound/GameSfx.h"
#include "game/transitions/FrameFx.h"
#include "gameapi/framework/MenuStack.h"
#include "gameapi/gui/MenuText.h"
#include "ry2api/rycore/rypad.h"

// Goes from the player's slot to the character, then to its control and that control's pad record.
// An empty slot and a character without a control both give null, which callers take as an absent
// player.
const RyPadRecord* HubMenuPages_PlayerPad(int32_t player)
{
    if (player < 0 || player >= kMaxPlayers)
        return nullptr;
    const CharacterInstance* c = PlayerSlots[player];
    return c && c->typeBlock.control ? c->typeBlock.control->engineRecord : nullptr;
}

namespace {

float FrameTime() { return Game_FrameTime; }

void Read(HubMenuPad pads[2])
{
    HubMenuPages_ReadPads(pads);
}

void EpisodeFrame(MenuState*)
{
    HubMenuPad pads[2];
    Read(pads);
    EpisodeMenu_Update(pads, FrameTime());
}
void LevelOptionsFrame(MenuState*)
{
    HubMenuPad pads[2];
    Read(pads);
    LevelOptions_Update(pads, FrameTime(), false);
}
// The door options run the same code as the level options. The last argument tells the two apart,
// here as in the draw functions.
void DoorOptionsFrame(MenuState*)
{
    HubMenuPad pads[2];
    Read(pads);
    LevelOptions_Update(pads, FrameTime(), true);
}
void BuilderDoorFrame(MenuState*)
{
    HubMenuPad pads[2];
    Read(pads);
    BuilderDoor_Update(pads, FrameTime());
}
void EpisodeSpecialFrame(MenuState*)
{
    HubMenuPad pads[2];
    Read(pads);
    EpisodeSpecial_Update(pads, FrameTime());
}
// Each present player's buttons, then the cooldowns and the all-ready check.
void CharacterSelectionFrame(MenuState*)
{
    // The whole frame is skipped for other values, so neither the input nor the step runs then.
    if (GameId_Index != 1)
        return;
    HubMenuPad pads[2];
    Read(pads);
    // Both players' moves and buttons are handled before the common step, so the step sees this
    // frame's input from both.
    for (int32_t player = 0; player < 2; ++player) {
        if (!pads[player].present)
            continue;
        CharSelect_PlayerMove(player, HubMenuPages_ReadDirections(player));
        CharSelect_PlayerInput(player, pads[player].accept, pads[player].back);
    }
    CharSelect_Step(FrameTime());
}


void EpisodeEnter(MenuState*) { EpisodeMenu_Enter(); }
void LevelOptionsEnter(MenuState*) { LevelOptions_Enter(); }
void BuilderDoorEnter(MenuState*) { BuilderDoor_Enter(); }
void EpisodeSpecialEnter(MenuState*) { EpisodeSpecial_Enter(); }

// These two wrappers fix the argument, because the Drawn template accepts only a function without
// parameters.
void LevelOptionsDraw() { LevelOptions_Draw(false); }
void DoorOptionsDraw() { LevelOptions_Draw(true); }
// The stack's counting pass finds no entries: the menus print their own lines.
template <void (*Draw)()> void Drawn(MenuState*)
{
    if (!gMenuText.counting)
        Draw();
}

// The menus read the pads and draw themselves; the stack's lists stay empty.
const MenuRegistration kRows[] = {
    {kMenuEpisodeList, EpisodeEnter, Drawn<EpisodeMenu_Draw>, EpisodeFrame, nullptr, {kMenuNone, kMenuNone}, 0, 0, 0},
    {kMenuLevelOptions, LevelOptionsEnter, Drawn<LevelOptionsDraw>, LevelOptionsFrame, nullptr,
     {kMenuNone, kMenuNone}, 0, 0, 0},
    {kMenuBuilderDoor, BuilderDoorEnter, Drawn<BuilderDoor_Draw>, BuilderDoorFrame, nullptr, {kMenuNone, kMenuNone},
     0, 0, 0},
    {kMenuDoorOptions, LevelOptionsEnter, Drawn<DoorOptionsDraw>, DoorOptionsFrame, nullptr, {kMenuNone, kMenuNone}, 0,
     0, 0},
    {kMenuEpisodeSpecial, EpisodeSpecialEnter, Drawn<EpisodeSpecial_Draw>, EpisodeSpecialFrame, nullptr,
     {kMenuNone, kMenuNone}, 0, 0, 0},
    {kMenuCharacterSelection, nullptr, Drawn<CharSelect_Draw>, CharacterSelectionFrame, nullptr, {kMenuNone, kMenuNone}, 0, 0, 0},
};

} // namespace

void HubMenuPages_ReadPads(HubMenuPad pads[2])
{
    for (int32_t player = 0; player < 2; ++player) {
        HubMenuPad& p = pads[player];
        // Resets the entry before the look-up. Callers pass an array they have not filled, and an
        // absent player's entry is left as it is here.
        p = HubMenuPad{};
        const RyPadRecord* pad = HubMenuPages_PlayerPad(player);
        if (!pad)
            continue;
        p.present = true;
        p.accept = (pad->pressed & kMenuAcceptMask) != 0;
        p.back = (pad->pressed & kMenuBackMask) != 0;
        p.up = (pad->pressed & RY_PAD_UP) != 0;
        p.down = (pad->pressed & RY_PAD_DOWN) != 0;
        p.left = (pad->pressed & RY_PAD_LEFT) != 0;
        p.right = (pad->pressed & RY_PAD_RIGHT) != 0;
    }
}

uint32_t HubMenuPages_ReadDirections(int32_t player)
{
    const RyPadRecord* pad = HubMenuPages_PlayerPad(player);
    if (!pad)
        return 0;
    // The order of this table sets the result bits: entry i becomes bit 1 << i, so left, entry 2,
    // gives 4.
    static const uint32_t kBits[4] = {RY_PAD_UP, RY_PAD_DOWN, RY_PAD_LEFT, RY_PAD_RIGHT};
    // The repeat reader needs both sets in the same bit order: the new presses and the buttons
    // still held down. The player number goes with them, as the two players repeat separately.
    uint32_t pressed = 0, held = 0;
    for (int32_t i = 0; i < 4; ++i) {
        pressed |= (pad->pressed & kBits[i]) ? 1u << i : 0u;
        held |= (pad->buttons & kBits[i]) ? 1u << i : 0u;
    }
    return MenuPad_ReadRepeat(pressed, held, player, kCharSelectRepeatDelay, kCharSelectRepeatRate) & 0xFu;
}


const MenuRegistration* HubMenuPages_Rows(int32_t* count)
{
    // The count may be left out by passing null. The rows are constant and live for the whole run,
    // so the caller does not free them.
    if (count)
        *count = int32_t(sizeof kRows / sizeof kRows[0]);
    return kRows;
}
