// The hub walk: the game's clocks in play, stopped under the pause page and
// going again after it, the pause page's options and resume lines; the hub's
// door into the arena and the pause page's way back; the hall, whose end
// brings the walker back with the level done; and a second player joining
// with a second pad; and, back in the hub, each door's info panel as the
// frame read back shows it before the door, and none away from the doors;
// then, on this later visit, the hub's stud and its shop (HubShopWalk.cpp).
#include "sample/testdata/probe/Probe.h"

#include "game/characters/CharacterBody.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/Players.h"
#include "game/app/PlayModes.h"
#include "game/front-end/PausePage.h"
#include "game/gizmos/GizmoDoor.h"
#include "game/hub/HubState.h"
#include "game/levels/AreaTable.h"
#include "game/levels/Episodes.h"
#include "game/hud/GameTimers.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelChangeRequest.h"
#include "game/levels/LevelTable.h"
#include "game/pickups/GizmoPickup.h"
#include "game/progress/ProgressCounters.h"
#include "gameapi/framework/GameFramework.h"
#include "gameapi/framework/MenuStack.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace probe {
namespace {

// The play state's hub mode and free play words.
std::string HubModeText()
{
    return "mode " + std::to_string(gPlayState.hubMode) + " free play " + std::to_string(gPlayState.freePlay);
}

enum class HubStep {
    Request, Loading, Token, Playing, Pause, Paused, ToOptions, Options, OptionsBack, ToResume, Resume, Resumed,
    ToDoor, ThroughDoor, LevelPause, ToLeave, Leave, Back, ToHall, InHall, HallDone, TitleOver, BeforeDoor,
    DoorShot, Away, AwayShot, Stud, Shop
};
HubStep gHubStep = HubStep::Request;
uint32_t gHubFrom = 0;
int32_t gHubLevel = -1, gDoorLevel = -1;
bool gLeaveAsked = false;
int32_t gHallLevel = -1;
bool gGoalPlaced = false;

// The clocks as they stood when a span began.
GameTimerSet gClocksFrom;

// How far each clock moved since the span began, in seconds.
std::string ClocksMoved()
{
    const GameTimerSet& t = gGameTimers;
    const auto moved = [](const GameTimer& now, const GameTimer& from) { return now.time - from.time; };
    char text[200];
    std::snprintf(text, sizeof text, "play %.2f player %.2f free %.2f pause %.2f hud %.2f", moved(t.play, gClocksFrom.play),
                  moved(t.player[0], gClocksFrom.player[0]), moved(t.free, gClocksFrom.free),
                  moved(t.pause, gClocksFrom.pause), moved(t.hud, gClocksFrom.hud));
    return text;
}

bool PauseOpen()
{
    return gGameFramework && gGameFramework->frame.paused && Menu_GetCurrentWord() == uint32_t(kPagePause);
}

// The pause page's lines as it shows them.
std::string PauseLines()
{
    PauseItem items[5];
    const int32_t n = PausePage_Items(items);
    std::string lines;
    for (int32_t i = 0; i < n; ++i) {
        const char* text = PausePage_ItemText(items[i]);
        lines += std::string(lines.empty() ? "" : " / ") + (text && text[0] ? text : "(none)");
    }
    return lines;
}

// Moves the top menu's cursor a row at a time with the arrow keys, each
// press let go before the next; true once it stands on the row.
bool CursorTo(int32_t row, uint32_t at)
{
    const MenuState* top = Menu_Top();
    if (!top)
        return false;
    const int32_t now = top->items[1];
    const SDL_Scancode code = row < now ? SDL_SCANCODE_UP : SDL_SCANCODE_DOWN;
    const SDL_Keycode symbol = row < now ? SDLK_UP : SDLK_DOWN;
    if (at % 10 == 4) {
        Key(SDL_SCANCODE_UP, SDLK_UP, false);
        Key(SDL_SCANCODE_DOWN, SDLK_DOWN, false);
    }
    if (at % 10 != 0)
        return false;
    if (now == row)
        return true;
    Key(code, symbol, true);
    return false;
}

// A span of a second of frames (the probe runs at a fixed sixtieth of a second).
constexpr uint32_t kSpan = 60;

// The hub's doors and the levels they lead to.
struct HubDoorName {
    const char* door;
    const char* level;
};
constexpr HubDoorName kDoors[] = {
    {"door_to_courtyard", "courtyard"}, {"door_to_sample", "sample"}, {"door_to_cellar", "cellar"},
    {"door_to_arena", "arena"},         {"door_to_yard", "yard"},     {"door_to_hall", "hall"},
    {"door_to_workshop", "workshop"},
};
size_t gDoorAt = 0;

// The panels' title yellow and counter pink, as the frame shows them.
bool PanelTitle(uint32_t rgb)
{
    const uint32_t r = rgb >> 16 & 0xFF, g = rgb >> 8 & 0xFF, b = rgb & 0xFF;
    return r >= 200 && g >= 140 && g <= 230 && b <= 80;
}
bool PanelCounter(uint32_t rgb)
{
    const uint32_t r = rgb >> 16 & 0xFF, g = rgb >> 8 & 0xFF, b = rgb & 0xFF;
    return r >= 200 && g <= 70 && b >= 80 && b <= 180;
}

// The area door the hub focuses: its level's folder and how far its panel has faded in.
std::string AreaFocusText()
{
    const HubFocus& f = gHub.focus[kHubFocusArea];
    const AreaRecord* a = gAreas && f.index >= 0 && f.index < gAreaCount ? &gAreas[f.index] : nullptr;
    const int32_t level = a ? a->levels[0] : -1;
    char text[96];
    std::snprintf(text, sizeof text, "focus %s fade %.2f", level >= 0 && level < gLevelCount ? gLevels[level].name : "none",
                  f.fade);
    return text;
}
int32_t AreaOf(const char* level)
{
    const int32_t index = LevelIndex(level);
    return index >= 0 ? int32_t(gLevels[index].areaIndex) : -1;
}

} // namespace

bool HubWalk(uint32_t in)
{
    const uint32_t at = in - gHubFrom;
    const auto step = [&](HubStep next) {
        gHubStep = next;
        gHubFrom = in;
    };
    WorldInfo* world = gCurrentWorld;
    switch (gHubStep) {
    case HubStep::Request:
        gHubLevel = LevelIndex("hub");
        if (gHubLevel < 0) {
            Saw("hub", "not in the level list");
            return true;
        }
        RequestLevel(gHubLevel);
        step(HubStep::Loading);
        return false;
    case HubStep::Loading:
        if (LevelPlaying(gHubLevel)) {
            int doors = 0;
            for (const HubDoorName& d : kDoors)
                doors += GizmoDoor_FindByName(0, world, d.door) != nullptr;
            char text[160];
            std::snprintf(text, sizeof text, "level %s hub %s doors %d player %s", world->level->name,
                          world->level->flags & kLevelHub ? "yes" : "no", doors,
                          PositionText(PlayerSlots[0]->position).c_str());
            Saw("hub", text);
            Saw("hub mode in hub", HubModeText());
            step(HubStep::Token);
        } else if (at > 1500) {
            Saw("hub", "never played");
            return true;
        }
        return false;
    case HubStep::Token:
        // The shop's character token, taken while the hub is fresh; then the clocks are read from here.
        if (HubTokenWalk(at)) {
            gClocksFrom = gGameTimers;
            step(HubStep::Playing);
        }
        return false;
    case HubStep::Playing:
        if (at < kSpan)
            return false;
        Saw("clocks in play", ClocksMoved());
        Key(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, true);
        step(HubStep::Pause);
        return false;
    case HubStep::Pause:
        if (at == 3)
            Key(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, false);
        if (at > 3 && PauseOpen()) {
            gClocksFrom = gGameTimers;
            step(HubStep::Paused);
        } else if (at > 300) {
            Saw("clocks paused", "the pause page never opened");
            return true;
        }
        return false;
    case HubStep::Paused:
        if (at < kSpan)
            return false;
        Saw("clocks paused", ClocksMoved());
        Saw("hub paused", PauseLines());
        step(HubStep::ToOptions);
        return false;
    case HubStep::ToOptions:
        // The pause page's second line opens the options page; Escape there comes back.
        if (CursorTo(1, at)) {
            Key(SDL_SCANCODE_RETURN, SDLK_RETURN, true);
            step(HubStep::Options);
        } else if (at > 300) {
            Saw("pause options", "the cursor never reached the options line");
            return true;
        }
        return false;
    case HubStep::Options:
        if (at == 4)
            Key(SDL_SCANCODE_RETURN, SDLK_RETURN, false);
        if (at > 4 && Menu_GetCurrentWord() == uint32_t(kPageOptions)) {
            Saw("pause options", "page " + std::to_string(Menu_GetCurrentWord()) + " menus " + std::to_string(Menu_Depth()));
            // Back with the pad's B: Escape is the pad's Start too, and Start resumes play from any page.
            PadB(true);
            step(HubStep::OptionsBack);
        } else if (at > 300) {
            Saw("pause options", "never opened, menu " + std::to_string(Menu_GetCurrentWord()));
            return true;
        }
        return false;
    case HubStep::OptionsBack:
        if (at == 4)
            PadB(false);
        if (at > 4 && PauseOpen()) {
            Saw("options back", "page " + std::to_string(Menu_GetCurrentWord()) + " menus " + std::to_string(Menu_Depth()));
            step(HubStep::ToResume);
        } else if (at > 300) {
            Saw("options back", "never, menu " + std::to_string(Menu_GetCurrentWord()));
            return true;
        }
        return false;
    case HubStep::ToResume:
        // The first line resumes play.
        if (CursorTo(0, at)) {
            Key(SDL_SCANCODE_RETURN, SDLK_RETURN, true);
            step(HubStep::Resume);
        } else if (at > 300) {
            Saw("clocks resumed", "the cursor never reached the resume line");
            return true;
        }
        return false;
    case HubStep::Resume:
        if (at == 4)
            Key(SDL_SCANCODE_RETURN, SDLK_RETURN, false);
        if (at > 3 && gGameFramework && !gGameFramework->frame.paused) {
            gClocksFrom = gGameTimers;
            step(HubStep::Resumed);
        } else if (at > 300) {
            Saw("clocks resumed", "the game never resumed");
            return true;
        }
        return false;
    case HubStep::Resumed:
        if (at < kSpan)
            return false;
        Saw("clocks resumed", ClocksMoved());
        step(HubStep::ToDoor);
        return false;
    case HubStep::ToDoor: {
        // Put down before the arena's door, the walker walks in.
        const GizmoDoor* door = GizmoDoor_FindByName(0, world, "door_to_arena");
        CharacterInstance* c = PlayerSlots[0];
        if (!door || !c) {
            Saw("hub door", door ? "no player" : "no door to the arena");
            return true;
        }
        if (at == 1) {
            const float before[3] = {door->position[0], 0.0f, door->position[2] - 3.0f};
            Character_PlaceAt(c, before, 0, 1);
        }
        if (at == 10)
            Pad(0.0f, 1.0f, false);
        if (door->wasUsed) {
            Pad(0.0f, 0.0f, false);
            gDoorLevel = LevelIndex("arena");
            step(HubStep::ThroughDoor);
        } else if (at > 600) {
            Pad(0.0f, 0.0f, false);
            Saw("hub door", "never used, at " + PositionText(c->position));
            return true;
        }
        return false;
    }
    case HubStep::ThroughDoor:
        if (LevelPlaying(gDoorLevel)) {
            Saw("hub door", std::string("into ") + world->level->name + " at " +
                                PositionText(PlayerSlots[0]->position));
            Saw("hub mode in level", HubModeText());
            Key(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, true);
            step(HubStep::LevelPause);
            return false;
        } else if (at > 1500) {
            Saw("hub door", "the level never played, level " + std::to_string(world ? int(world->levelIndex) : -1));
            return true;
        }
        return false;
    case HubStep::LevelPause:
        // Paused in the level, the cursor goes down to the pause page's last line, the leave line.
        if (at == 3)
            Key(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, false);
        if (at > 3 && PauseOpen()) {
            Saw("level paused", PauseLines());
            step(HubStep::ToLeave);
        } else if (at > 300) {
            Saw("level paused", "never");
            return true;
        }
        return false;
    case HubStep::ToLeave: {
        PauseItem items[5];
        const int32_t n = PausePage_Items(items);
        if (Menu_GetCurrentWord() != uint32_t(kPagePause)) {
            Saw("leave", "the pause page went");
            return true;
        }
        if (CursorTo(n - 1, at)) {
            Key(SDL_SCANCODE_RETURN, SDLK_RETURN, true);
            step(HubStep::Leave);
        } else if (at > 300) {
            Saw("leave", "the cursor never reached the leave line");
            return true;
        }
        return false;
    }
    case HubStep::Leave: {
        // On the leave question the cursor goes up to its first line, the yes to leaving.
        if (at == 4)
            Key(SDL_SCANCODE_RETURN, SDLK_RETURN, false);
        const MenuState* top = Menu_Top();
        if (at <= 4 || Menu_GetCurrentWord() != uint32_t(kPageLeaveQuestion) || !top) {
            if (at > 300) {
                Saw("leave question", "never, menu " + std::to_string(Menu_GetCurrentWord()));
                return true;
            }
            return false;
        }
        if (!gLeaveAsked) {
            gLeaveAsked = true;
            Saw("leave question", "row " + std::to_string(top->items[1]));
        }
        if (CursorTo(0, at)) {
            Key(SDL_SCANCODE_RETURN, SDLK_RETURN, true);
            step(HubStep::Back);
        }
        if (at > 600) {
            Saw("leave question", "the cursor never reached yes");
            return true;
        }
        return false;
    }
    case HubStep::Back:
        if (at == 4)
            Key(SDL_SCANCODE_RETURN, SDLK_RETURN, false);
        if (at > 4 && world && world->level && world->level->index != gDoorLevel && world->loaded == 1 &&
            LevelPlaying(world->level->index)) {
            Saw("quit to", std::string(world->level->name) + " at " + PositionText(PlayerSlots[0]->position));
            step(HubStep::ToHall);
            return false;
        } else if (at > 2000) {
            Saw("quit to", "never left, menu " + std::to_string(Menu_GetCurrentWord()) + " level " +
                               std::to_string(world ? int(world->levelIndex) : -1));
            return true;
        }
        return false;
    case HubStep::ToHall: {
        // Back in the hub, the walker walks in through the hall's door.
        const GizmoDoor* door = GizmoDoor_FindByName(0, world, "door_to_hall");
        CharacterInstance* c = PlayerSlots[0];
        if (!door || !c) {
            Saw("hall", door ? "no player" : "no door to the hall");
            return true;
        }
        if (at == 1) {
            const float before[3] = {door->position[0], 0.0f, door->position[2] - 3.0f};
            Character_PlaceAt(c, before, 0, 1);
        }
        if (at == 10)
            Pad(0.0f, 1.0f, false);
        static bool sawBefore = false;
        if (!sawBefore && gHub.focus[kHubFocusArea].index == AreaOf("hall")) {
            sawBefore = true;
            Saw("panel before hall", std::string("focus hall done ") +
                                         (AreaSave_IsComplete(AreaOf("hall")) ? "yes" : "no"));
        }
        if (door->wasUsed) {
            Pad(0.0f, 0.0f, false);
            gHallLevel = LevelIndex("hall");
            step(HubStep::InHall);
        } else if (at > 600) {
            Pad(0.0f, 0.0f, false);
            Saw("hall", "its door was never used, at " + PositionText(c->position));
            return true;
        }
        return false;
    }
    case HubStep::InHall:
        // In the hall, the walker is put down on its goal coin: taking it completes the level.
        if (LevelPlaying(gHallLevel) && !gGoalPlaced) {
            GizmoPickup* goal = Pickups_FindByName(world, "goal");
            const LevelRecord* hall = LevelTable_GetRecord(gHallLevel);
            Saw("hall", std::string("goal ") + (goal ? "there" : "missing") + " done " +
                            (Level_IsCompleted(hall) ? "yes" : "no"));
            if (!goal)
                return true;
            Saw("studs before hall goal", "total " + std::to_string(Progress_StudTotal()) + " pending " +
                                  std::to_string(Progress_PendingStuds(-1)));
            const float on[3] = {goal->position[0], 0.0f, goal->position[2]};
            Character_PlaceAt(PlayerSlots[0], on, 0, 1);
            gGoalPlaced = true;
            step(HubStep::HallDone);
        } else if (at > 1500) {
            Saw("hall", "never played");
            return true;
        }
        return false;
    case HubStep::HallDone:
        // The level's end takes the walker back to the hub with the hall marked done.
        if (world && world->level && world->level->index == gHubLevel && LevelPlaying(gHubLevel)) {
            const LevelRecord* hall = LevelTable_GetRecord(gHallLevel);
            Saw("hall done", std::string("back in ") + world->level->name + " done " +
                                 (Level_IsCompleted(hall) ? "yes" : "no") + " at " +
                                 PositionText(PlayerSlots[0]->position));
            Saw("studs back from hall", "total " + std::to_string(Progress_StudTotal()) + " pending " +
                                       std::to_string(Progress_PendingStuds(-1)));
            step(HubStep::TitleOver);
            return false;
        } else if (at > 2000) {
            Saw("hall done", "never back, level " + std::to_string(world ? int(world->levelIndex) : -1));
            return true;
        }
        return false;
    case HubStep::TitleOver:
        // The hub's title shares the panels' yellow: the panels are read once it has gone.
        if (!gHub.titleRunning) {
            gDoorAt = 0;
            step(HubStep::BeforeDoor);
        } else if (at > 1500) {
            Saw("hub panels", "the hub's title never went");
            return true;
        }
        return false;
    case HubStep::BeforeDoor: {
        // Put down a step and a half before the door, the walker stands until its panel has faded in.
        const HubDoorName& d = kDoors[gDoorAt];
        const GizmoDoor* door = GizmoDoor_FindByName(0, world, d.door);
        if (!door || !PlayerSlots[0]) {
            Saw("hub panels", std::string("no ") + d.door);
            return true;
        }
        if (at == 1) {
            const float before[3] = {door->position[0], 0.0f, door->position[2] - 1.5f};
            Character_PlaceAt(PlayerSlots[0], before, 0, 1);
        }
        const HubFocus& f = gHub.focus[kHubFocusArea];
        if (at > 1 && f.index == AreaOf(d.level) && f.fade >= 1.0f) {
            PlayerViewShotReady();
            step(HubStep::DoorShot);
        } else if (at > 600) {
            Saw((std::string("panel ") + d.level).c_str(), "never shown, " + AreaFocusText());
            return true;
        }
        return false;
    }
    case HubStep::DoorShot: {
        if (!PlayerViewShotReady())
            return false;
        const HubDoorName& d = kDoors[gDoorAt];
        const HubFocus& f = gHub.focus[kHubFocusArea];
        const char* name = gAreas && f.index >= 0 && f.index < gAreaCount ? gAreas[f.index].nameText : nullptr;
        Saw((std::string("panel ") + d.level).c_str(), AreaFocusText() + " title " + ShotPixels(PanelTitle) +
                                                           " counter " + ShotPixels(PanelCounter) + " name " +
                                                           (name ? name : "(none)") + " done " +
                                                           (AreaSave_IsComplete(f.index) ? "yes" : "no"));
        if (++gDoorAt < std::size(kDoors))
            step(HubStep::BeforeDoor);
        else
            step(HubStep::Away);
        return false;
    }
    case HubStep::Away:
        // Back at the hub's start, away from every door, the panel fades out.
        if (at == 1) {
            const float start[3] = {0.0f, 0.0f, -5.0f};
            Character_PlaceAt(PlayerSlots[0], start, 0, 1);
        }
        if (at > 1 && gHub.focus[kHubFocusArea].index == -1 && gHub.focus[kHubFocusArea].fade == 0.0f) {
            PlayerViewShotReady();
            step(HubStep::AwayShot);
        } else if (at > 600) {
            Saw("panel away", "never hidden, " + AreaFocusText());
            return true;
        }
        return false;
    case HubStep::AwayShot:
        if (!PlayerViewShotReady())
            return false;
        Saw("panel away", AreaFocusText() + " title " + ShotPixels(PanelTitle) + " counter " + ShotPixels(PanelCounter));
        step(HubStep::Stud);
        return false;
    case HubStep::Stud:
        if (HubStudWalk(at))
            step(HubStep::Shop);
        return false;
    case HubStep::Shop:
        return HubShopWalk(in);
    }
    return true;
}

} // namespace probe
