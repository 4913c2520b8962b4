#include "game/hub/AreaPurchaseMenu.h"

#include "game/hub/AreaPurchase.h"
#include "game/levels/AreaTable.h"
#include "gameapi/framework/MenuStack.h"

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
}
