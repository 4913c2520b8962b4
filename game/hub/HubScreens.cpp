/*
 * Runs one hub screen at a time: gHubScreen holds the shown id and its timer, and a table gives
 * the functions to call for that id. Each step first checks whether the challenge time has run
 * out, which can show the end screen, and then advances the timer and calls the update, so a
 * screen is already updated in the step that shows it. Drawing is a separate call.
 */
#include "game/hub/HubScreens.h"

#include "game/app/ChallengeEnd.h"
#include "game/app/Pause.h"
#include "game/app/PlayModes.h"
#include "game/basics/GameMaths.h"
#include "game/hud/GameTimers.h"
#include "game/levels/AreaTable.h"
#include "game/levels/GameWorld.h"

HubScreenState gHubScreen;

namespace {

// Entries {id, enter, draw, update, 0, -1, 0}; the other hub screens have no handlers in this game.
const HubScreen kHubScreens[] = {
    {kHubScreenChallengeEnd, nullptr, Challenge_DrawTimer, Challenge_EndUpdate, 0, -1, 0},
};

} // namespace

const HubScreen* HubScreen_Find(int32_t id)
{
    for (const HubScreen& s : kHubScreens)
        if (s.id == id)
            return &s;
    return nullptr;
}

void HubScreen_Show(int32_t id)
{
    // An id without a table entry changes nothing, so the screen already shown stays.
    const HubScreen* screen = HubScreen_Find(id);
    if (!screen)
        return;
    if (screen->init)
        screen->init();
    gHubScreen.shown = id;
    gHubScreen.timer = 0.0f;
}

void HubScreen_Close() { gHubScreen = HubScreenState{}; }

void HubScreens_Update(float frameTime)
{
    const HubScreen* screen = HubScreen_Find(gHubScreen.shown);
    if (!screen)
        return;
    gHubScreen.timer += frameTime;
    // The handler gets the timer's address, so it can change the time as well as read it.
    if (screen->update)
        screen->update(&gHubScreen.timer);
}

void HubScreens_Draw()
{
    const HubScreen* screen = HubScreen_Find(gHubScreen.shown);
    if (screen && screen->draw)
        screen->draw();
}

void HubScreens_WatchChallenge(const WorldInfo* world)
{
    const AreaRecord* area = world ? world->area : nullptr;
    // The shown test matters after the time is up: without it each step would show the screen
    // again and set its timer back to 0. A timeTrialTime of 0 means no limit, as any time would
    // reach it at once.
    if (gHubScreen.shown != -1 || !gPlayState.challengeMode || !area || area->timeTrialTime == 0)
        return;
    if (gGameTimers.areaChallenge.time >= static_cast<float>(area->timeTrialTime))
        HubScreen_Show(kHubScreenChallengeEnd);
}

void HubScreens_Step()
{
    HubScreens_WatchChallenge(gCurrentWorld);
    HubScreens_Update(Game_FrameTime);
}
