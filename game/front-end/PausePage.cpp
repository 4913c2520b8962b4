#include "game/front-end/PausePage.h"

#include "game/support/GameModes.h"
#include "gameapi/framework/FrameworkGlobals.h"

PausePageServices gPausePageServices = [] {
    PausePageServices s{};
    s.resume = [] { GameThing_RequestResume(KuboGameThing_Instance(), 1, 1); };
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
