#include "game/front-end/PausePage.h"

#include "game/builder/BuilderEditor.h"
#include "game/builder/BuilderModes.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/PlayerDropIn.h"
#include "game/characters/Players.h"
#include "game/hub/HubPanels.h"
#include "game/front-end/AreaLoading.h"
#include "game/hud/KuboapiText.h"
#include "game/levels/AreaTable.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelFlow.h"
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

PausePageServices gPausePageServices = [] {
    PausePageServices s{};
    s.resume = [] { GameThing_RequestResume(KuboGameThing_Instance(), 1, 1); };
    s.playerControlled = Players_CountFlag200;
    s.attractOrKiosk = [] { return gLevelFlow.demoFlag != 0; };
    s.builderPlaysHere = [] { return BuilderArea() && gBuilderMode == 1; };
    s.builderBuildsHere = [] { return BuilderArea() && (gBuilderMode == 2 || gBuilderMode == 3); };
    s.builderBusy = [] { return Builder_IsPlayerBusy(theBuilderEditor, -1) != 0; };
    // The game keeps no level-redirect word: the timed challenge alone holds the extras back.
    s.levelRedirect = [] { return gPlayState.challengeMode != 0; };
    // The player whose pad paused drops out. (No character word is known as
    // the state word whose bit 29 the drop-out clears: it is left as it is.)
    s.dropOutPausingPlayer = [] {
        for (int32_t i = 0; i < kMaxPlayers && gGamePads; ++i) {
            const CharacterInstance* c = PlayerSlots[i];
            const GamePadState* pad = c ? c->typeBlock.control : nullptr;
            if (pad && pad >= gGamePads && pad < gGamePads + kGamePadSlots && pad - gGamePads == gPause.pad) {
                Player_DropOut(i, 0, 0, 0, 0);
                return;
            }
        }
    };
    return s;
}();

namespace {

const PausePageServices& S() { return gPausePageServices; }
bool Ask(bool (*query)()) { return query && query(); }
void Sound(int32_t id) { gMenuPages.menuSound = id; }
void Push(int32_t page, int32_t item)
{
    if (gMenuPageServices.push)
        gMenuPageServices.push(page, item);
}
void Run(void (*action)())
{
    if (action)
        action();
}

} // namespace

int32_t PausePage_Items(PauseItem items[5])
{
    int32_t n = 0;
    items[n++] = PauseItem::Resume;
    items[n++] = PauseItem::Options;
    const bool builderHere = Ask(S().builderPlaysHere) || Ask(S().builderBuildsHere);
    if (!Ask(S().attractOrKiosk) || builderHere)
        items[n++] = PauseItem::Third;
    const int32_t players = S().playerControlled ? S().playerControlled() : 0;
    if (players > 1 && !Ask(S().dropOutBlocked))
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
    case PauseItem::Resume: Run(S().resume); break;
    case PauseItem::Options: Push(kPageOptions, 0); break;
    case PauseItem::Third:
        if (Ask(S().builderPlaysHere)) {
            if (Ask(S().builderBusy))
                Sound(kSoundRefused);
            else
                Run(S().builderPlay);
        } else if (!Ask(S().levelRedirect) && !Ask(S().builderRefuses)) {
            Push(kPageExtras, 0);
        } else {
            Sound(kSoundRefused);
        }
        break;
    case PauseItem::DropOut: Run(S().dropOutPausingPlayer); break;
    case PauseItem::Leave:
        if (Ask(S().builderBuildsHere) && !Ask(S().builderBusy)) {
            Run(S().builderTakeBack);
        } else {
            const bool noDestination = !gMenuPageServices.destinationLevel || gMenuPageServices.destinationLevel() < 0;
            Push(kPageLeaveQuestion, noDestination || Ask(S().leaveBlocked) ? 1 : 2);
        }
        break;
    }
}

namespace {

constexpr int32_t kTextResume = 33, kTextOptions = 34, kTextExtras = 36, kTextDropOut = 37, kTextPreset = 80,
                  kTextLeaveSpecial = 38, kTextAttract = 45, kTextQuitToHub = 40, kTextQuitStory = 54;
constexpr uint32_t kLevelBuilderArea = 0x1000000, kLevelNoSubtitle = 0x4000000, kLevel2Attract = 0x40,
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
    if (Ask(S().builderBuildsHere))
        return BuilderText(Ask(S().builderBusy) ? 2 : 1);
    if (Ask(S().builderPlaysHere))
        return BuilderText(2);
    const uint32_t flags = LevelFlags(), flags2 = LevelFlags2();
    if ((flags & (kLevelBuilderArea | kLevelNoSubtitle)) || (flags2 & kLevel2Attract))
        return GameText_Get(kTextLeaveSpecial);
    if (const char* areaText = MenuPages_AreaTypeText(kAreaTypeLeaveText))
        return areaText;
    if (Ask(S().attractOrKiosk))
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
    case PauseItem::Third: return Ask(S().builderPlaysHere) ? BuilderText(0) : GameText_Get(kTextExtras);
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
        const bool dim = items[i] == PauseItem::Third &&
                         (Ask(S().builderPlaysHere) ? Ask(S().builderBusy)
                                                    : Ask(S().levelRedirect) || Ask(S().builderRefuses));
        const char* text = PausePage_ItemText(items[i]);
        Menu_DrawEntry(state, text ? text : "", dim ? uint8_t(alpha / 2) : alpha);
    }
}
