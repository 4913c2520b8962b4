// The arena walk: the prowler its spawner made patrols, sees the walker,
// chases it over the level's graph and attacks it until the walker, killed,
// respawns.
#include "sample/testdata/probe/Probe.h"

#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/Players.h"
#include "game/levels/GameWorld.h"
#include "gameapi/ai/AIData.h"
#include "gameapi/ai/AIRoute.h"
#include "gameapi/ai/AIScript.h"
#include "gameapi/ai/AIScriptActions.h"
#include "game/characters/ActionBlock.h"
#include "game/actions/ActionYaw.h"
#include "game/actions/ActionIds.h"
#include "game/actions/CharControl.h"
#include "game/characters/CharacterFacing.h"
#include "gameapi/ai/Brain.h"
#include "gameapi/levels/LevelContainer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace probe {
namespace {

// The arena: asked for with the game's own level change. Once it plays, the
// prowler its spawner made walks its patrol; the walker steps towards the
// wall until the prowler sees it, and the prowler's chase takes it round the
// wall over the cells of the level's graph towards the walker; within reach
// its script turns to attacking the walker, whose hearts fall until it dies
// and respawns at its start. Then the walker goes back to the prowler and
// punches it until it dies.
enum class ArenaStep { Request, Loading, Patrol, Approach, Chase, Attack, Killed, Fight };
ArenaStep gArenaStep = ArenaStep::Request;
uint32_t gArenaFrom = 0;
int32_t gArenaLevel = -1;
float gPatrolMin = 1e9f, gPatrolMax = -1e9f;
std::vector<int> gChaseCells;
float gChaseClosest = 1e9f;
std::string gChaseStates;
// Where the prowler stood when the level first had it, and the walker's hit
// points when the prowler reached it.
float gProwlerMade[3] = {};
bool gProwlerSeen = false;
int gHeartsBefore = -1;
std::string gAttackStates;
bool gAttackPressed = false;
// The walker's death and respawn.
bool gWalkerDied = false;
// The fight back: the prowler's hearts and the blows that took them, whether
// the walker's punch ran, the prowler's flash, how hard a blow pushed it away
// (for a few frames after it), its death and what it plays 30 frames into it.
const CharacterInstance* gProwlerLast = nullptr;
int gProwlerHearts = -1;
bool gProwlerFlashed = false, gProwlerDying = false;
float gProwlerKnock = 0.0f;
int gKnockFrames = 0;
int gProwlerBlows = 0;
bool gWalkerPunched = false;
int gProwlerDeathAnim = -1;
uint32_t gDyingFrom = 0;
// The stick's bearing as the camera looks: 0 until found, then 3.
int gStickCalibration = 0;
uint16_t gStickForward = 0;
float gStickRight = 1.0f;

// The level's prowler: the character its spawner made, computer-driven and in use.
CharacterInstance* Prowler()
{
    for (int32_t i = 0; gCharacterInstances && i < gCharacterCount; ++i) {
        CharacterInstance* c = &gCharacterInstances[i];
        if ((c->stateFlags & kCharInUse) && (c->sideFlags & kCharAIControlled) && c->typeName &&
            std::strcmp(c->typeName, "prowler") == 0)
            return c;
    }
    return nullptr;
}

const char* ScriptState(const CharacterInstance* c)
{
    const AIScriptInstance* i = c ? c->ai.creature.scriptInstance : nullptr;
    return i && i->state && i->state->name ? i->state->name : "none";
}

// The cell of the level's graph a brain stands in (its place in the graph's list), -1 none.
int CellIndex(const WorldInfo* world, const ConvexNode* node)
{
    AIManager* ai = world && world->container ? world->container->aiManager : nullptr;
    int i = 0;
    for (ConvexGraph* g = ai ? ai->graphs.First() : nullptr; g; g = CSListHeader<ConvexGraph>::Next(g))
        for (ConvexNode* n = g->nodes.First(); n; n = CSListHeader<ConvexNode>::Next(n), ++i)
            if (n == node)
                return i;
    return -1;
}

// The walker's punch: the pad's attack button.
void Punch(bool down) { PadButton(SDL_CONTROLLER_BUTTON_X, down); }

} // namespace

bool ArenaWalk(uint32_t in)
{
    const uint32_t at = in - gArenaFrom;
    const auto step = [&](ArenaStep next) {
        gArenaStep = next;
        gArenaFrom = in;
    };
    WorldInfo* world = gCurrentWorld;
    switch (gArenaStep) {
    case ArenaStep::Request:
        gArenaLevel = LevelIndex("arena");
        if (gArenaLevel < 0) {
            Saw("arena", "not in the level list");
            return true;
        }
        RequestLevel(gArenaLevel);
        step(ArenaStep::Loading);
        return false;
    case ArenaStep::Loading: {
        if (const CharacterInstance* p = Prowler(); p && !gProwlerSeen && world && world->level &&
                                                    world->level->index == gArenaLevel) {
            std::copy(p->position, p->position + 3, gProwlerMade);
            gProwlerSeen = true;
        }
        if (LevelPlaying(gArenaLevel)) {
            const AIManager* ai = world->container ? world->container->aiManager : nullptr;
            const ConvexGraph* graph = ai ? ai->graphs.First() : nullptr;
            char text[160];
            std::snprintf(text, sizeof text, "level %d cells %d spawners %d player %s", int(world->levelIndex),
                          graph ? int(graph->nodes.count) : -1, ai ? int(ai->spawners.count) : -1,
                          PositionText(PlayerSlots[0]->position).c_str());
            Saw("arena", text);
            const CharacterInstance* p = Prowler();
            if (!p) {
                Saw("prowler", "none");
                return true;
            }
            const AIScriptInstance* script = p->ai.creature.scriptInstance;
            std::snprintf(text, sizeof text, "at %s script %s state %s brain %s", PositionText(gProwlerMade).c_str(),
                          script && script->script ? script->script->name : "none", ScriptState(p),
                          p->ai.creature.brain ? "yes" : "none");
            Saw("prowler", text);
            step(ArenaStep::Patrol);
        } else if (at > 1500) {
            Saw("arena", "never played, level " + std::to_string(world ? int(world->levelIndex) : -1));
            return true;
        }
        return false;
    }
    case ArenaStep::Patrol: {
        const CharacterInstance* p = Prowler();
        if (!p) {
            Saw("patrol", "the prowler is gone");
            return true;
        }
        gPatrolMin = std::min(gPatrolMin, p->position[0]);
        gPatrolMax = std::max(gPatrolMax, p->position[0]);
        if (at < 360)
            return false;
        char text[160];
        std::snprintf(text, sizeof text, "x %.2f to %.2f state %s at %s", gPatrolMin, gPatrolMax, ScriptState(p),
                      PositionText(p->position).c_str());
        Saw("patrol", text);
        Pad(0.0f, 1.0f, false);
        step(ArenaStep::Approach);
        return false;
    }
    case ArenaStep::Approach: {
        const CharacterInstance* c = PlayerSlots[0];
        if (c && c->position[2] > -2.0f) {
            Pad(0.0f, 0.0f, false);
            Saw("approach", PositionText(c->position));
            step(ArenaStep::Chase);
        } else if (at > 600) {
            Pad(0.0f, 0.0f, false);
            Saw("approach", std::string("never near the wall, ") + (c ? StateText(c) : "none") + " / " + PadsText());
            return true;
        }
        return false;
    }
    case ArenaStep::Chase: {
        const CharacterInstance* p = Prowler();
        const CharacterInstance* c = PlayerSlots[0];
        if (!p || !c) {
            Saw("chase", "the prowler or the player is gone");
            return true;
        }
        const Brain* brain = p->ai.creature.brain;
        const int cell = CellIndex(world, brain ? brain->currentNode : nullptr);
        if (cell >= 0 && (gChaseCells.empty() || gChaseCells.back() != cell))
            gChaseCells.push_back(cell);
        static std::string last;
        if (const std::string state = ScriptState(p); state != last) {
            gChaseStates += (gChaseStates.empty() ? "" : " ") + state;
            last = state;
        }
        const float d = std::hypot(p->position[0] - c->position[0], p->position[2] - c->position[2]);
        gChaseClosest = std::min(gChaseClosest, d);
        if (d < 2.0f || at > 600) {
            std::string cells;
            for (int k : gChaseCells)
                cells += (cells.empty() ? "" : " ") + std::to_string(k);
            char text[200];
            std::snprintf(text, sizeof text, "closest %.3f at %s route %d to cell %d", gChaseClosest,
                          PositionText(p->position).c_str(), brain && brain->route ? int(brain->route->count) : -1,
                          CellIndex(world, brain ? brain->targetNode : nullptr));
            Saw("chase", text);
            Saw("chase cells", cells);
            Saw("chase states", gChaseStates);
            if (d >= 2.0f)
                return true;
            gHeartsBefore = c->hitPoints;
            step(ArenaStep::Attack);
        }
        return false;
    }
    case ArenaStep::Attack: {
        // The walker stands; the prowler, within reach, attacks it until a hit lands.
        const CharacterInstance* p = Prowler();
        const CharacterInstance* c = PlayerSlots[0];
        if (!p || !c) {
            Saw("attack", "the prowler or the player is gone");
            return true;
        }
        static std::string last;
        if (const std::string state = ScriptState(p); state != last) {
            gAttackStates += (gAttackStates.empty() ? "" : " ") + state;
            last = state;
        }
        // Its script presses the attack button as a player's pad would.
        if (p->typeBlock.control && (p->typeBlock.control->requested & gCharButtons.attack))
            gAttackPressed = true;
        if (c->hitPoints < gHeartsBefore || at > 600) {
            char text[200];
            std::snprintf(text, sizeof text, "hearts %d to %d pressed %s states %s", gHeartsBefore, int(c->hitPoints),
                          gAttackPressed ? "yes" : "no", gAttackStates.c_str());
            Saw("attack", text);
            step(ArenaStep::Killed);
        }
        return false;
    }
    case ArenaStep::Killed: {
        // The walker stands while the prowler's blows take its hearts; killed,
        // it comes back at the level's respawn point with its hearts restored.
        const CharacterInstance* c = PlayerSlots[0];
        if (!c || !(c->stateFlags & kCharInUse)) {
            Saw("killed", "the walker is gone");
            return true;
        }
        const bool dying = (c->stateFlags >> 24) != 0;
        gWalkerDied = gWalkerDied || dying;
        if (gWalkerDied && !dying && c->hitPoints == c->maxHitPoints && c->onGround) {
            char text[200];
            std::snprintf(text, sizeof text, "hearts %d of %d at %s", int(c->hitPoints), int(c->maxHitPoints),
                          PositionText(c->position).c_str());
            Saw("respawn", text);
            step(ArenaStep::Fight);
        } else if (at > 3000) {
            Saw("respawn", std::string("never, ") + (gWalkerDied ? "died " : "alive ") + StateText(c));
            return true;
        }
        return false;
    }
    case ArenaStep::Fight: {
        // The walker goes up to the prowler, faces it and punches (the pad's
        // action button, pressed and let go) until it falls.
        const CharacterInstance* p = Prowler();
        const CharacterInstance* c = PlayerSlots[0];
        if (!c) {
            Saw("fight", "the walker is gone");
            return true;
        }
        if (p) {
            gProwlerLast = p;
            if (gProwlerHearts < 0)
                gProwlerHearts = p->hitPoints;
            gProwlerFlashed = gProwlerFlashed || p->flashTime > 0.0f;
            const float dx = p->position[0] - c->position[0], dz = p->position[2] - c->position[2];
            const float d = std::hypot(dx, dz), len = d > 0.0f ? d : 1.0f;
            if ((p->stateFlags >> 24) != 0 && !gProwlerDying) {
                gProwlerDying = true;
                gDyingFrom = at;
            }
            // What it plays once its death has begun.
            if (gProwlerDying && at == gDyingFrom + 30)
                gProwlerDeathAnim = p->animation.current;
            gWalkerPunched = gWalkerPunched || c->typeBlock.action.id == kActionPunch;
            if (p->hitPoints < gProwlerHearts)
                ++gProwlerBlows;
            if (p->hitPoints < gProwlerHearts || gKnockFrames > 0) {
                // Knocked back: pushed away from the walker by the blow.
                gKnockFrames = p->hitPoints < gProwlerHearts ? 10 : gKnockFrames - 1;
                gProwlerKnock = std::max(gProwlerKnock, (p->velocity[0] * dx + p->velocity[2] * dz) / len);
            }
            gProwlerHearts = std::min<int>(gProwlerHearts, p->hitPoints);
            // The stick steers as the camera looks: its forward and right are
            // found once from the yaws the game reads off it, then the stick is
            // turned so that the walker heads for the prowler.
            const uint16_t forward = Character_GetControlYaw(c, c->typeBlock.control);
            if (gStickCalibration == 0) {
                Pad(0.0f, 0.6f, false);
                gStickCalibration = 1;
            } else if (gStickCalibration == 1) {
                gStickForward = forward;
                Pad(0.6f, 0.0f, false);
                gStickCalibration = 2;
            } else if (gStickCalibration == 2) {
                gStickRight = int16_t(uint16_t(forward - gStickForward)) > 0 ? 1.0f : -1.0f;
                gStickCalibration = 3;
            }
            const float turn = float(int16_t(uint16_t(Action_YawTowards(dx, dz) - gStickForward))) *
                               (3.14159265f / 32768.0f);
            const float sx = gStickRight * std::sin(turn), sy = std::cos(turn);
            if (gStickCalibration < 3) {
            } else if (gProwlerDying) {
                Pad(0.0f, 0.0f, false);
                Punch(false);
            } else if (d > 1.0f) {
                Pad(sx * 0.6f, sy * 0.6f, false);
                Punch(false);
            } else if (at % 8 < 2) {
                Pad(sx * 0.2f, sy * 0.2f, false);
                Punch(false);
            } else {
                Pad(0.0f, 0.0f, false);
                Punch(at % 2 == 0);
            }
        }
        const bool gone = !p && gProwlerLast;
        if (gone || (gProwlerDying && at - gDyingFrom > 60) || at > 3000) {
            Pad(0.0f, 0.0f, false);
            Punch(false);
            char text[200];
            std::snprintf(text, sizeof text,
                          "prowler hearts %d blows %d punched %s flashed %s knocked %.2f died %s death animation %d",
                          gProwlerHearts, gProwlerBlows, gWalkerPunched ? "yes" : "no", gProwlerFlashed ? "yes" : "no",
                          gProwlerKnock, gProwlerDying ? "yes" : "no", gProwlerDeathAnim);
            Saw("fight", text);
            return true;
        }
        return false;
    }
    }
    return true;
}

} // namespace probe
