// The hub walk: the game's clocks in play, stopped by the pause page and
// going again after it; then the hub's level door takes the walker into its
// level.
#include "sample/testdata/probe/Probe.h"

#include "game/characters/CharacterBody.h"
#include "game/characters/Players.h"
#include "game/front-end/PausePage.h"
#include "game/gizmos/GizmoDoor.h"
#include "game/hud/GameTimers.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelTable.h"
#include "gameapi/framework/GameFramework.h"
#include "gameapi/framework/MenuStack.h"

#include <cstdio>
#include <string>

namespace probe {
namespace {

enum class HubStep { Request, Loading, Playing, Pause, Paused, Resume, Resumed, ToDoor, ThroughDoor };
HubStep gHubStep = HubStep::Request;
uint32_t gHubFrom = 0;
int32_t gHubLevel = -1, gDoorLevel = -1;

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

// A span of a second of frames (the probe runs at a fixed sixtieth of a second).
constexpr uint32_t kSpan = 60;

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
            for (const char* name : {"door_to_sample", "door_to_arena"})
                doors += GizmoDoor_FindByName(0, world, name) != nullptr;
            char text[160];
            std::snprintf(text, sizeof text, "level %d hub %s doors %d player %s", int(world->levelIndex),
                          world->level->flags & kLevelHub ? "yes" : "no", doors,
                          PositionText(PlayerSlots[0]->position).c_str());
            Saw("hub", text);
            gClocksFrom = gGameTimers;
            step(HubStep::Playing);
        } else if (at > 1500) {
            Saw("hub", "never played");
            return true;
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
        Key(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, true);
        step(HubStep::Resume);
        return false;
    case HubStep::Resume:
        if (at == 3)
            Key(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, false);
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
            Saw("hub door", "into level " + std::to_string(world->levelIndex) + " at " +
                                PositionText(PlayerSlots[0]->position));
            return true;
        } else if (at > 1500) {
            Saw("hub door", "the level never played, level " + std::to_string(world ? int(world->levelIndex) : -1));
            return true;
        }
        return false;
    }
    return true;
}

} // namespace probe
