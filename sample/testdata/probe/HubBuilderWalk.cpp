// The hub's builder door: in the hub, the walker is put down south of the
// door to the builder level and walks in with the stick held forward; the
// builder level then starts in build mode with the builder's character as
// the player's, and the builder walks carry on in it from there.
#include "sample/testdata/probe/Probe.h"

#include "sample/SampleBuilder.h"
#include "sample/SampleHub.h"

#include "game/builder/BuilderEditor.h"
#include "game/builder/BuilderModes.h"
#include "game/builder/BuilderScreens.h"
#include "game/characters/CharacterBody.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/Players.h"
#include "game/gizmos/GizmoDoor.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelTable.h"

#include <cstdio>
#include <string>

namespace probe {
namespace {

enum class HubBuilderStep { Request, Loading, ToDoor, Building };
HubBuilderStep gHubBuilderStep = HubBuilderStep::Request;
uint32_t gHubBuilderFrom = 0;
int32_t gHubBuilderHub = -1, gHubBuilderLevel = -1;
// The level whose door the walker used.
std::string gHubBuilderDoorLevel = "none";

} // namespace

bool HubBuilderWalk(uint32_t in)
{
    const uint32_t at = in - gHubBuilderFrom;
    const auto step = [&](HubBuilderStep next) {
        gHubBuilderStep = next;
        gHubBuilderFrom = in;
    };
    WorldInfo* world = gCurrentWorld;
    CharacterInstance* player = PlayerSlots[0];
    switch (gHubBuilderStep) {
    case HubBuilderStep::Request:
        gHubBuilderHub = LevelIndex("hub");
        gHubBuilderLevel = LevelIndex(sample::kBuilderLevel);
        if (gHubBuilderHub < 0 || gHubBuilderLevel < 0) {
            Saw("hub builder door", "the hub or the builder level is not in the level list");
            return true;
        }
        // A loaded game goes on in the hub: it is not asked for again.
        if (!LevelPlaying(gHubBuilderHub))
            RequestLevel(gHubBuilderHub);
        step(HubBuilderStep::Loading);
        return false;
    case HubBuilderStep::Loading:
        if (LevelPlaying(gHubBuilderHub)) {
            step(HubBuilderStep::ToDoor);
        } else if (at > 1500) {
            Saw("hub builder door", "the hub never played");
            return true;
        }
        return false;
    case HubBuilderStep::ToDoor: {
        GizmoDoor* door = world ? GizmoDoor_FindByName(0, world, sample::kHubBuilderDoor) : nullptr;
        if (!door || !player) {
            Saw("hub builder door", door ? "no player" : "no builder door in the hub");
            return true;
        }
        if (at == 1) {
            const float before[3] = {door->position[0], 0.0f, door->position[2] - 3.0f};
            Character_PlaceAt(player, before, 0, 1);
        }
        if (at == 10)
            Pad(0.0f, 1.0f, false);
        if (door->wasUsed) {
            Pad(0.0f, 0.0f, false);
            gHubBuilderDoorLevel = world->level ? world->level->name : "none";
            step(HubBuilderStep::Building);
        } else if (at > 600) {
            Pad(0.0f, 0.0f, false);
            Saw("hub builder door", "never used, at " + PositionText(player->position));
            return true;
        }
        return false;
    }
    case HubBuilderStep::Building: {
        // The level's start took the build request its load made: the mode word
        // is 1 with nothing pending and the player plays the builder's character.
        const BuilderEditor* b = theBuilderEditor;
        if (LevelPlaying(gHubBuilderLevel) && b && b->levelRunning && gBuilderMode == 1) {
            char text[300];
            std::snprintf(text, sizeof text,
                          "door of %s into %s mode %d pending %d editor %d builder character %s player %s state %d",
                          gHubBuilderDoorLevel.c_str(), world->level->name, int(gBuilderMode), int(gBuilderPendingMode),
                          Builder_IsEditorActive(world), CharListName(gBuilderCharacters[0]),
                          player && player->typeName ? player->typeName : "none", int(b->playerState[0]));
            Saw("hub builder door", text);
            return true;
        }
        if (at > 1500) {
            char text[200];
            std::snprintf(text, sizeof text, "never built, level %s mode %d pending %d",
                          world && world->level ? world->level->name : "none", int(gBuilderMode),
                          int(gBuilderPendingMode));
            Saw("hub builder door", text);
            return true;
        }
        return false;
    }
    }
    return true;
}

} // namespace probe
