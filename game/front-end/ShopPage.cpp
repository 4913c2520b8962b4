/*
 * Runs the shop as a menu page over the current world's shop. Each frame hands the pad to the shop
 * until its update returns nonzero, which plays the leaving sound, saves if something calls for
 * it, and closes the page. A close request from other code goes straight to closing.
 */
#include "game/front-end/ShopPage.h"

#include "game/hub/HubHud.h"

#include "game/characters/CharacterInstance.h"
#include "game/characters/Players.h"
#include "game/chartypes/CharIcon.h"
#include "game/displays/InteractiveDisplayManager.h"
#include "game/hud/GamePanel.h"
#include "game/levels/GameWorld.h"
#include "game/shop/Shop.h"
#include "game/progress/Completion.h"
#include "game/sound/GameSfx.h"
#include "game/progress/LevelProgress.h"
#include "game/app/PlayFrameSteps.h"
#include "gameapi/framework/MenuStack.h"
#include "gameapi/gui/MenuText.h"

ShopPageState gShopPage;

namespace {

const CharacterInstance* Player(int32_t player)
{
    // An index outside the players in the game or the slot array gives null, as does an empty
    // slot, so callers test the result.
    return player >= 0 && player < gPlayerCount && player < kMaxPlayers ? PlayerSlots[player] : nullptr;
}

void ShowHud(float seconds)
{
    for (GamePanel* panel : gGamePanels)
        if (panel)
            panel->elements[kHudElementAll].showTimer = seconds;
}

} // namespace

namespace {
Shop* WorldShop() { return gCurrentWorld ? gCurrentWorld->shop : nullptr; }
bool PlayerControlled(int32_t player)
{
    const CharacterInstance* c = Player(player);
    return c && (c->stateFlags & kCharacterPlayerControlled);
}
} // namespace

void ShopPage_Enter(MenuState*) { Shop_Open(WorldShop()); }

void ShopPage_Draw(MenuState*)
{
    Shop* shop = WorldShop();
    if (gMenuText.hideText || Shop_IsLevelSelect(shop))
        return;
    for (int32_t player = 0; player < 2; ++player)
        if (const CharacterInstance* c = Player(player))
            CharIcon_Draw(c->typeId, 0, player == 0 ? -kShopPageIconX : kShopPageIconX, kShopPageIconY,
                          kShopPageIconScale, PlayerControlled(player) ? 1.0f : 0.5f, 0);
}

void ShopPage_Close()
{
    Shop* shop = WorldShop();
    // Browsing is asked below while the shop is still open, since Shop_Close drops the open
    // category. The longer hold then overwrites this one, 2 s in place of 0.6 s.
    ShowHud(kShopPageHudHold);
    // After browsing the sales the counters stay up a little longer.
    if (Shop_IsBrowsing(shop) || theInteractiveDisplayManager.FindEngaged("ShopComputer"))
        ShowHud(kShopPageHudBrowsed);
    // The selection has to be stored before the reset empties the stack.
    Menu_SaveSelection(gMenuSystem.stack.current);
    Menu_ResetStack();
    Shop_Close(shop);
    Completion_RecountCurrent();
    // The shop keeps no spot table: nothing to clear.
}

void ShopPage_Frame(MenuState* state)
{
    // Handled before the shop is updated, so a requested close takes no input, plays no sound and
    // asks for no save.
    if (gShopPage.closeRequest) {
        ShopPage_Close();
        gShopPage.closeRequest = 0;
        return;
    }
    Shop* shop = WorldShop();
    const MenuPadRecord pad = MenuPadRecord_FromMenu(state);
    if (!shop || !Shop_Update(shop, &pad))
        return;
    GameSfx_Play(kShopPageSoundLeave, nullptr, 0);
    if (shop->bought || gShopPage.saveRequest) {
        // The completion count and level progress are brought up to date before the save is
        // requested.
        Completion_RecountCurrent();
        Hub_HidePanelCounters();
        Progress_PrepareForSave();
        FrameworkSave_RequestKind3();
        gShopPage.saveRequest = 0;
    }
    ShopPage_Close();
}
