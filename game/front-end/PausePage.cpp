#include "game/front-end/PausePage.h"
#include "gameapi/framework/MenuStack.h"

#include "game/builder/BuilderEditor.h"
#include "game/builder/BuilderModes.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/PlayerDropIn.h"
#include "game/characters/Players.h"
#include "game/hub/HubPanels.h"
#include "game/front-end/AreaLoading.h"
#include "game/front-end/GameMenus.h"
#include "game/hud/KuboapiText.h"
#include "game/levels/AreaTable.h"
#include "game/levels/GameWorld.h"
#include "game/app/LevelFlow.h"
#include "game/levels/LevelTable.h"
#include "game/app/GameModes.h"
#include "game/controls/GamePads.h"
#include "game/app/Pause.h"
#include "game/app/PlayModes.h"
#include "gameapi/framework/FrameworkGlobals.h"
#include "gameapi/framework/MenuInput.h"
#include "gameapi/gui/MenuText.h"

#include <algorithm>

namespace {
bool BuilderArea() { return gCurrentWorld && gCurrentWorld->area && (gCurrentWorld->area->flags & kAreaFlagBuilder); }
} // namespace

namespace {

bool AttractOrKiosk() { return gLevelFlow.demoFlag != 0; } // the world has no kiosk byte
bool BuilderPlaysHere() { return BuilderArea() && gBuilderMode == 1; }
bool BuilderBuildsHere() { return BuilderArea() && (gBuilderMode == 2 || gBuilderMode == 3); }
bool BuilderBusy() { return Builder_IsPlayerBusy(theBuilderEditor, -1) != 0; }
// The game keeps no level-redirect word: the timed challenge alone holds the extras back.
bool LevelRedirect() { return gPlayState.challengeMode != 0; }
void Resume() { GameThing_RequestResume(KuboGameThing_Instance(), 1, 1); }

// The player whose pad paused drops out. (No character word is known as the
// state word whose bit 29 the drop-out clears: it is left as it is.)
void DropOutPausingPlayer()
{
    for (int32_t i = 0; i < kMaxPlayers && gGamePads; ++i) {
        const CharacterInstance* c = PlayerSlots[i];
        const GamePadState* pad = c ? c->typeBlock.control : nullptr;
        if (pad && pad >= gGamePads && pad < gGamePads + kGamePadSlots && pad - gGamePads == gPause.pad) {
            Player_DropOut(i, 0, 0, 0, 0);
            return;
        }
    }
}

void Sound(int32_t id) { gMenuPages.menuSound = id; }
void Push(int32_t page, int32_t item) { Menu_Push(uint32_t(page), item); }

} // namespace

int32_t PausePage_Items(PauseItem items[5])
{
    int32_t n = 0;
    items[n++] = PauseItem::Resume;
    items[n++] = PauseItem::Options;
    const bool builderHere = BuilderPlaysHere() || BuilderBuildsHere();
    if (!AttractOrKiosk() || builderHere)
        items[n++] = PauseItem::Third;
    // No drop-out block flag is set by anything: two players always may.
    if (Players_CountFlag200() > 1)
        items[n++] = PauseItem::DropOut;
    items[n++] = PauseItem::Leave;
    return n;
}

void PausePage_Actions(const MenuPageInput& in)
{
    if (!in.accept)
        return;
    PauseItem items[5];
    const int32_t n = PausePage_Items(items);
    if (in.item < 0 || in.item >= n)
        return;
    Sound(kSoundAccept);
    switch (items[in.item]) {
    case PauseItem::Resume: Resume(); break;
    case PauseItem::Options: Push(kPageOptions, 0); break;
    case PauseItem::Third:
        // The builder's play action and refusal are not built: a free builder
        // plays nothing, and only the challenge refuses the extras.
        if (BuilderPlaysHere()) {
            if (BuilderBusy())
                Sound(kSoundRefused);
        } else if (!LevelRedirect()) {
            Push(kPageExtras, 0);
        } else {
            Sound(kSoundRefused);
        }
        break;
    case PauseItem::DropOut: DropOutPausingPlayer(); break;
    case PauseItem::Leave:
        // The builder's take-back and leave block are not built: a free
        // builder takes nothing back, and the destination alone chooses.
        if (!BuilderBuildsHere() || BuilderBusy()) {
            const bool noDestination = GameMenus_DestinationLevel() < 0;
            Push(kPageLeaveQuestion, noDestination ? 1 : 2);
        }
        break;
    }
}

namespace {

constexpr int32_t kTextResume = 33, kTextOptions = 34, kTextExtras = 36, kTextDropOut = 37, kTextPreset = 80,
                  kTextLeaveSpecial = 38, kTextAttract = 45, kTextQuitToHub = 40, kTextQuitStory = 54;
constexpr uint32_t kLevelNoSubtitle = 0x4000000, kLevel2Attract = 0x40,
                   kLevel2Hub = 0x200, kLevel2Vault = 0x2, kLevelHubKinds = 0xE0;
constexpr int32_t kAreaTypeLeaveText = 2;

uint32_t LevelFlags() { return gCurrentWorld && gCurrentWorld->level ? gCurrentWorld->level->flags : 0u; }
uint32_t LevelFlags2() { return gCurrentWorld && gCurrentWorld->level ? gCurrentWorld->level->flags2 : 0u; }
uint32_t AreaFlags() { return gCurrentWorld && gCurrentWorld->area ? gCurrentWorld->area->flags : 0u; }
// The builder's own leave texts are not built: its lines fall to the game's texts.
const char* BuilderText(int32_t) { return nullptr; }

// The leave line, by the first rule that applies.
const char* LeaveText()
{
    if (gPlayState.presetCharacter)
        return GameText_Get(kTextPreset);
    if (BuilderBuildsHere())
        return BuilderText(BuilderBusy() ? 2 : 1);
    if (BuilderPlaysHere())
        return BuilderText(2);
    const uint32_t flags = LevelFlags(), flags2 = LevelFlags2();
    if ((flags & (kLevelHub | kLevelNoSubtitle)) || (flags2 & kLevel2Attract))
        return GameText_Get(kTextLeaveSpecial);
    if (const char* areaText = MenuPages_AreaTypeText(kAreaTypeLeaveText))
        return areaText;
    if (AttractOrKiosk())
        return GameText_Get(kTextAttract);
    // The game lists no special areas: the leave line falls to the later rules.
    if (flags2 & kLevel2Hub)
        return GameText_Get(kTextQuitStory);
    if (!(AreaFlags() & kAreaFlagDoorWeb) && !gPlayState.freePlay && !(flags2 & kLevel2Vault))
        return GameText_Get(kTextQuitStory);
    if (flags & kLevelHubKinds) {
        const char* hub = nullptr;
        Hub_GetExitTextIds(AreaFlags(), &hub, nullptr);
        return GameText_GetByKey(hub);
    }
    return GameText_Get(kTextQuitToHub);
}

} // namespace

const char* PausePage_ItemText(PauseItem item)
{
    switch (item) {
    case PauseItem::Resume: return GameText_Get(kTextResume);
    case PauseItem::Options: return GameText_Get(kTextOptions);
    case PauseItem::Third: return BuilderPlaysHere() ? BuilderText(0) : GameText_Get(kTextExtras);
    case PauseItem::DropOut: return GameText_Get(kTextDropOut);
    case PauseItem::Leave: return LeaveText();
    }
    return nullptr;
}

void PausePage_Draw(MenuState* state)
{
    if (!state)
        return;
    const uint8_t alpha = uint8_t(std::clamp(gMenuInput.brightness, 0, 128));
    PauseItem items[5];
    const int32_t n = PausePage_Items(items);
    for (int32_t i = 0; i < n; ++i) {
        // The third line dims while the builder is busy or the extras are refused.
        const bool dim = items[i] == PauseItem::Third && (BuilderPlaysHere() ? BuilderBusy() : LevelRedirect());
        const char* text = PausePage_ItemText(items[i]);
        Menu_DrawEntry(state, text ? text : "", dim ? uint8_t(alpha / 2) : alpha);
    }
}
