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

AreaPurchaseMenuServices gAreaPurchaseMenuServices;

namespace {

const AreaPurchaseMenuServices& S() { return gAreaPurchaseMenuServices; }
void Run(void (*action)())
{
    if (action)
        action();
}

void CloseScreen()
{
    AreaPurchase_Close();
    Run(S().resetMenus);
    if (S().armTrigger)
        S().armTrigger(kPurchaseTriggerDelay);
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

int32_t AreaPurchase_NextForSale(int32_t index, int32_t step)
{
    const int32_t count = S().areaCount ? S().areaCount() : 0;
    if (count <= 0 || !S().areaFlags)
        return index;
    int32_t at = index;
    for (int32_t tries = 0; tries < count; ++tries) {
        at = ((at + step) % count + count) % count;
        if (S().areaFlags(at) & kAreaForSale)
            return at;
    }
    return index;
}

void AreaPurchase_UpdateBrowse()
{
    if (gAreaPurchase.slideTimer > 0.0f)
        return;
    AreaPurchasePlayerInput players[2];
    if (S().readPlayers)
        S().readPlayers(players);
    bool forward = false, backward = false;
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
            Run(S().snapshotPlayers);
            Run(S().dismissHint);
            if (S().push)
                S().push(kMenuAreaPurchaseConfirm, 1);
            return;
        }
    }
    // Opposite steps of the two players cancel.
    if (forward == backward)
        return;
    const int32_t step = forward ? 1 : -1;
    const int32_t next = AreaPurchase_NextForSale(gAreaPurchase.browseIndex, step);
    gAreaPurchase.slideDirection = float(step);
    if (next == gAreaPurchase.browseIndex)
        return;
    gAreaPurchase.browseIndex = next;
    gAreaPurchase.browseFade = 0.0f;
    gAreaPurchase.slideTimer = kPurchaseSlideTime;
    Run(S().browseSound);
}

void AreaPurchase_UpdateConfirm()
{
    if (gAreaPurchase.slideTimer > 0.0f || !gAreaPurchase.confirmOpen)
        return;
    AreaPurchasePlayerInput players[2];
    if (S().readPlayers)
        S().readPlayers(players);
    for (const AreaPurchasePlayerInput& p : players)
        if (p.present && p.back) {
            Run(S().snapshotPlayers);
            Run(S().dismissHint);
            Run(S().pop);
            gAreaPurchase.confirmOpen = 0;
            return;
        }
    int32_t item = 0;
    if (S().menuAccept && S().menuAccept(&item)) {
        // Once per confirmation, whichever player confirmed.
        AreaPurchase_Confirm(item);
        gAreaPurchase.confirmOpen = 0;
        Run(S().pop);
    }
}

void AreaPurchaseMenuServices_Install()
{
    AreaPurchaseMenuServices& s = gAreaPurchaseMenuServices;
    if (!s.areaCount)
        s.areaCount = [] { return gAreas ? gAreaCount : 0; };
    if (!s.areaFlags)
        s.areaFlags = [](int32_t area) { return gAreas && area >= 0 && area < gAreaCount ? gAreas[area].flags : 0u; };
    if (!s.push)
        s.push = [](int32_t menu, int32_t item) { Menu_Push(uint32_t(menu), item); };
    if (!s.pop)
        s.pop = [] { Menu_Pop(); };
    if (!s.resetMenus)
        s.resetMenus = Menu_Reset;
    if (!s.readPlayers)
        s.readPlayers = HubMenuPages_ReadPads;
    if (!s.menuAccept)
        s.menuAccept = MenuAccept;
    if (!s.snapshotPlayers)
        s.snapshotPlayers = [] { Players_SnapshotCharacters(0); };
    if (!s.dismissHint)
        s.dismissHint = Hint_Dismiss;
    if (!s.browseSound)
        s.browseSound = [] { Sfx_PlayNamed("JMagicPush", nullptr); };
    if (!s.armTrigger)
        s.armTrigger = [](float delay) { Hub_LatchTrigger(&gHub.triggers[kHubTriggerPurchase], delay); };
}
