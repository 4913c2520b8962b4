/*
 * Turns the two players' pad presses into browsing, accepting and answering on the purchase
 * screen. UpdateBrowse steps through the area table or pushes the confirmation menu; UpdateConfirm
 * answers it and pops it again. Both wait for the slide timer, and confirmOpen in gAreaPurchase
 * tells whether a question is still waiting for its answer.
 */
#include "game/hub/AreaPurchaseMenu.h"

#include "game/front-end/HubMenuPages.h"
#include "game/front-end/MenuInputStep.h"
#include "game/hub/AreaPurchase.h"
#include "game/hub/HubMenus.h"
#include "game/hub/HubState.h"
#include "game/levels/AreaTable.h"
#include "game/levels/LevelSelection.h"
#include "game/hud/Hints.h"
#include "gameapi/framework/MenuStack.h"
#include "gameapi/sound/SfxPlayer.h"
#include "ry2api/rycore/rypad.h"

namespace {

void CloseScreen()
{
    AreaPurchase_Close();
    Menu_Reset();
    Hub_LatchTrigger(&gHub.triggers[kHubTriggerPurchase], kPurchaseTriggerDelay);
}

// A present player's accept, with the top menu's selected row.
bool MenuAccept(int32_t* item)
{
    AreaPurchasePlayerInput players[2];
    HubMenuPages_ReadPads(players);
    const bool accept = (players[0].present && players[0].accept) || (players[1].present && players[1].accept);
    const MenuState* top = Menu_Top();
    if (!accept || !top)
        return false;
    *item = top->items[1];
    return true;
}

} // namespace

// The remainder is taken twice because it can be negative: from 0 by -1 among 5 areas, -1 + 5
// gives 4. The last try lands on the starting index again, so a lone area for sale finds itself.
int32_t AreaPurchase_NextForSale(int32_t index, int32_t step)
{
    const int32_t count = gAreas ? gAreaCount : 0;
    if (count <= 0)
        return index;
    int32_t at = index;
    for (int32_t tries = 0; tries < count; ++tries) {
        at = ((at + step) % count + count) % count;
        if (gAreas[at].flags & kAreaForSale)
            return at;
    }
    return index;
}

void AreaPurchase_UpdateBrowse()
{
    if (gAreaPurchase.slideTimer > 0.0f)
        return;
    AreaPurchasePlayerInput players[2];
    HubMenuPages_ReadPads(players);
    bool forward = false, backward = false;
    // Players are read in order and back comes before accept; either one returns at once and drops
    // any step gathered so far.
    for (const AreaPurchasePlayerInput& p : players) {
        if (!p.present)
            continue;
        if (p.left != p.right)
            (p.right ? forward : backward) = true;
        if (p.back) {
            CloseScreen();
            return;
        }
        if (p.accept && AreaPurchase_Accept()) {
            Players_SnapshotCharacters(0);
            Hint_Dismiss();
            Menu_Push(uint32_t(kMenuAreaPurchaseConfirm), 1);
            return;
        }
    }
    // Opposite steps of the two players cancel.
    if (forward == backward)
        return;
    const int32_t step = forward ? 1 : -1;
    const int32_t next = AreaPurchase_NextForSale(gAreaPurchase.browseIndex, step);
    gAreaPurchase.slideDirection = float(step);
    // With nowhere else to go there is no slide and no sound, so input is not held up.
    if (next == gAreaPurchase.browseIndex)
        return;
    gAreaPurchase.browseIndex = next;
    gAreaPurchase.browseFade = 0.0f;
    gAreaPurchase.slideTimer = kPurchaseSlideTime;
    Sfx_PlayNamed("JMagicPush", nullptr);
}

void AreaPurchase_UpdateConfirm()
{
    if (gAreaPurchase.slideTimer > 0.0f || !gAreaPurchase.confirmOpen)
        return;
    AreaPurchasePlayerInput players[2];
    HubMenuPages_ReadPads(players);
    // Back from either player is looked for first, so it wins over an accept in the same frame.
    for (const AreaPurchasePlayerInput& p : players)
        if (p.present && p.back) {
            Players_SnapshotCharacters(0);
            Hint_Dismiss();
            Menu_Pop();
            gAreaPurchase.confirmOpen = 0;
            return;
        }
    int32_t item = 0;
    if (MenuAccept(&item)) {
        // Once per confirmation, whichever player confirmed.
        AreaPurchase_Confirm(item);
        // Confirm leaves the flag set if it returns early; clearing it here keeps it in step with
        // the popped menu.
        gAreaPurchase.confirmOpen = 0;
        Menu_Pop();
    }
}
