// The arena walk: the prowler its spawner made patrols, sees the walker,
// chases it over the level's graph and attacks it until the walker, killed,
// respawns; the walker climbs the step, the prowler follows it over the graph
// and jumps at the link up to the step's top, and the walker punches it until
// it dies and takes the studs it leaves (ArenaStuds.cpp). Frames read back show the prowler in front of the wall as it
// closes in, at the top of its jump and standing where it landed, and its hit
// flash. Back from its death, the walker casts a spell bolt at the prowler;
// once the prowler is dead, it walks up to the caster, whose bolts take its
// hearts, one read back in flight, and casts back at the caster from there,
// its own bolt read back on its way; last, it waits for the prowler's
// spawner to bring the prowler back.
#include "sample/testdata/probe/ArenaBolts.h"
#include "sample/testdata/probe/ArenaFarCast.h"
#include "sample/testdata/probe/ArenaPieces.h"
#include "sample/testdata/probe/ArenaStuds.h"
#include "sample/testdata/probe/ArenaStun.h"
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
#include "game/characters/LinkTraversal.h"
#include "game/actions/CharAction.h"
#include "game/actions/FixedActionIds.h"
#include "gameapi/ai/Brain.h"
#include "gameapi/levels/LevelContainer.h"
#include "ry2api/ry3d/ryrendercontext_gen.h"
#include "sample/SampleArena.h"
#include "sample/SampleArenaCaster.h"
#include "sample/SampleCharacter.h"
#include "sample/SampleSpellBolt.h"
#include "game/chartypes/CharDefAnims.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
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
// and respawns at its start. Then the walker climbs onto the step, the
// prowler's route after it takes the jump link up to the step's top, and the
// walker punches it until it dies.
enum class ArenaStep { Request, Loading, Patrol, Approach, Chase, Attack, Killed, Spell, Climb, Jump, Fight, Caster, FarCast, Stun, Revival };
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
int gProwlerReactions = 0; // blows after which it was in its hit reaction
bool gWalkerPunched = false;
int gProwlerDeathAnim = -1;
uint32_t gDyingFrom = 0;
// The walker's punch chain: the punch animations it played, in order, and
// the furthest step of its chain.
std::vector<int> gComboAnims;
int gComboStep = -1;
// The prowler's flash: its hit time just after the first blow, and the frame
// read back while it lasts (0 none yet, 1 asked for, 2 seen).
float gProwlerHitTime = 0.0f;
int gFlashShot = 0;
// Frames until the dying prowler leaves the level's characters.
int gProwlerGoneAfter = -1;
// The dead prowler's record from its death on: the states it went through
// (its life state, whether active, its AI state), and where it stood with
// how many hearts once it was active and alive again.
std::string gAfterDeath;
int gAfterDeathFrames = 0, gBackAfter = -1, gBackHearts = -1;
float gBackAt[3] = {};
// The climb onto the step: the waypoint the walker heads for. The prowler's
// way after it: the cells it crossed, its highest point, whether it jumped,
// its longest route and the cells that route leads into from the step's
// foot, and its frame read back in the air (0 none yet, 1 asked for, 2 seen).
int gClimbLeg = 0;
std::vector<int> gJumpCells;
float gJumpHighest = -1e9f;
bool gProwlerJumped = false;
int gRouteMost = -1;
std::string gRouteCells;
int gJumpShot = 0;
// Its flight over the link: where it last stood before leaving the ground in
// its jump, where it first stood again and in which cell, the frames between;
// and the frame read back once it stands on the step (0 none yet, 1 asked for,
// 2 seen).
float gLastStood[3] = {};
float gTookOff[3] = {}, gLanded[3] = {};
int gFlight = 0; // 0 not yet off the ground, 1 in the air, 2 landed
int gFlightFrames = 0, gLandedCell = -1;
int gLandShot = 0;
// The chase read back as the prowler closes in on the walker in front of the
// wall (0 none yet, 1 asked for, 2 seen).
int gChaseShot = 0;

// The spell cast back from the walker's death: 0 turning to the prowler, 1
// the button pressed, 2 its bolt in flight, 3 the bolt gone. The frames of
// the press, of the Shoot action's start and of the bolt's release, the
// animation frame at the release, where the bolt set out and the walker
// stood, how far the bolt flew and in how many frames, and what the prowler
// took.
int gSpell = 0;
// The frames of the spell step after which a state byte still set no longer holds the press back.
constexpr uint32_t kSpellStateWait = 300;
// The most frames the cast button is held for one press.
constexpr uint32_t kSpellPressFrames = 8;
// The least distance between the walker and the prowler for the killing blow.
constexpr float kLastBlowFrom = 0.85f;
// Where the walker fights: open floor in the camera's picture, well inside the
// floor's edges, so that the studs the prowler leaves come to rest on it and
// none flies off the level. The walker waits there for the prowler to follow
// it down from the step (at most the bound's frames).
constexpr float kFightPlace[2] = {4.5f, -2.5f};
constexpr uint32_t kFightPlaceBound = 900;
// The way from there to the caster's side: past the wall's east end.
constexpr float kRoundTheWall[2] = {4.5f, 1.5f};
bool gAtFightPlace = false;
uint32_t gSpellPress = 0;
int gSpellTurn = 0; // the walker's last turn to the prowler before a press
int gSpellStarted = -1, gSpellReleased = -1;
float gSpellReleaseFrame = -1.0f;
float gSpellFrom[3] = {}, gSpellWalker[3] = {};
uint16_t gSpellFacing = 0;
const Bolt* gSpellBolt = nullptr;
float gSpellFlew = 0.0f;
int gSpellFrames = 0;
int gSpellHearts = -1, gSpellHeartsAfter = -1;
bool gSpellFlashed = false, gSpellPunched = false;
float gSpellKnock = 0.0f;
int gSpellKnockFrames = 0;
// The prowler's hit reaction to the bolt: its action and animation on the
// frame the heart went, the frames it stayed in the TakeHit action, its pace
// on the last of them, and the animation it played once the reaction was over.
int gSpellReactionAction = -1, gSpellReactionAnim = -1;
int gSpellReactionFrames = 0, gSpellAfterAnim = -1;
float gSpellReactionPace = 0.0f;
bool gSpellReacting = false, gSpellReactionOver = false;
// The caster: its bolts before its phase (none expected), its script's
// states in its phase, its first bolt (where it set out, the caster's
// animation frame then), the walker's hearts before and after, the bolt's
// recent positions and its frame read back (0 none yet, 1 asked for, 2 seen).
int gCasterEarlyBolts = 0;
int gCasterLeg = 0;
std::string gCasterStates;
int gCasterShootFrames = 0;
const Bolt* gCasterBolt = nullptr;
bool gCasterOwnsBolt = false;
int gCasterBoltType = -1;
float gCasterFrom[3] = {}, gCasterAt[3] = {};
float gCasterReleaseFrame = -1.0f;
int gCasterHearts = -1, gCasterHeartsAfter = -1;
std::vector<std::array<float, 3>> gCasterTrail;
int gCasterPicture = 0;

// A computer-driven character of the level's of the type named, in use.
CharacterInstance* Creature(const char* type)
{
    for (int32_t i = 0; gCharacterInstances && i < gCharacterCount; ++i) {
        CharacterInstance* c = &gCharacterInstances[i];
        if ((c->stateFlags & kCharInUse) && (c->sideFlags & kCharAIControlled) && c->typeName &&
            std::strcmp(c->typeName, type) == 0)
            return c;
    }
    return nullptr;
}
// The level's prowler: the character its spawner made.
CharacterInstance* Prowler() { return Creature(sample::kArenaProwlerType); }
CharacterInstance* Caster() { return Creature(sample::kArenaCasterType); }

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

// The dead prowler's record, frame by frame.
void WatchAfterDeath()
{
    const CharacterInstance* p = gProwlerLast;
    if (!gProwlerDying || !p || gBackAfter >= 0)
        return;
    ++gAfterDeathFrames;
    const bool inUse = (p->stateFlags & kCharInUse) != 0;
    char state[64];
    std::snprintf(state, sizeof state, "%s life %u active %d ai %u", inUse ? "in-use" : "free",
                  unsigned(p->stateFlags >> 24), int((p->stateFlags & kCharActive) != 0), unsigned(p->ai.aiState));
    static std::string last;
    if (last != state) {
        gAfterDeath += (gAfterDeath.empty() ? "" : ", ") + std::to_string(gAfterDeathFrames) + ": " + state;
        last = state;
    }
    if (inUse && (p->stateFlags & kCharActive) && (p->stateFlags >> 24) == 0 && gAfterDeathFrames > 1) {
        gBackAfter = gAfterDeathFrames;
        gBackHearts = p->hitPoints;
        std::copy(p->position, p->position + 3, gBackAt);
    }
}

// The walker's punch: the pad's attack button.
void Punch(bool down) { PadButton(SDL_CONTROLLER_BUTTON_X, down); }

// A frame of the player's view read back once the game has drawn what it
// was when asked for (the first frames read back may have been built
// before): asked for on the first call, true on the call that has it.
int gShotsTaken = 0;
bool SettledShot(int frames = 3)
{
    if (gShotTaken.load(std::memory_order_acquire)) {
        gShotTaken.store(false, std::memory_order_relaxed);
        if (++gShotsTaken >= frames) {
            gShotsTaken = 0;
            return true;
        }
    }
    if (!ryFrameEndCallback && !gShotTaken.load(std::memory_order_acquire))
        ryFrameEndCallback = TakePlayerViewShot;
    return false;
}

uint32_t ShotAt(UINT x, UINT y) { return gShot[size_t(y) * gShotWidth + x]; }

// The prowler's violet, lit or in shade; its hit flash takes out all but the red.
bool Violet(uint32_t rgb)
{
    const int r = int(rgb >> 16 & 0xFF), g = int(rgb >> 8 & 0xFF), b = int(rgb & 0xFF);
    return b >= 24 && b > r && b > 4 * g;
}
bool FlashRed(uint32_t rgb)
{
    const int r = int(rgb >> 16 & 0xFF), g = int(rgb >> 8 & 0xFF), b = int(rgb & 0xFF);
    return r >= 30 && r > 4 * g && r > 3 * b;
}

// Where the shot's player view puts the prowler's middle, its pixel there and
// how many of the 61 x 61 pixels about it (the prowler's size where the
// camera sees it) are violet and red.
std::string ProwlerInShot(const CharacterInstance* p)
{
    const float middle[3] = {p->position[0], p->position[1] + 0.5f, p->position[2]};
    UINT x = 0, y = 0;
    if (!gShotHasView || !PixelOf(gShotViewProjection, middle, gShotWidth, gShotHeight, &x, &y))
        return "not in the picture";
    int violet = 0, red = 0;
    for (UINT row = y > 30 ? y - 30 : 0; row <= y + 30 && row < gShotHeight; ++row)
        for (UINT column = x > 30 ? x - 30 : 0; column <= x + 30 && column < gShotWidth; ++column) {
            violet += Violet(ShotAt(column, row));
            red += FlashRed(ShotAt(column, row));
        }
    char text[120];
    std::snprintf(text, sizeof text, "at %u %u pixel %06x violet %d red %d", x, y, ShotAt(x, y), violet, red);
    return text;
}

// The wall's grey, lit or in shade (the clear colour is black).
bool Grey(uint32_t rgb)
{
    const int r = int(rgb >> 16 & 0xFF), g = int(rgb >> 8 & 0xFF), b = int(rgb & 0xFF);
    return r >= 4 && std::abs(r - g) <= 8 && std::abs(g - b) <= 8 && std::abs(r - b) <= 8;
}

// The prowler's way over the link once the walker is up on the step: the
// cells it crosses, its route from the step's foot, its jump, its flight from
// take-off to landing, and frames read back at the top of its flight and once
// it stands on the step.
void WatchLink(const WorldInfo* world, const CharacterInstance* p)
{
    const Brain* brain = p->ai.creature.brain;
    const int cell = CellIndex(world, brain ? brain->currentNode : nullptr);
    if (cell >= 0 && (gJumpCells.empty() || gJumpCells.back() != cell))
        gJumpCells.push_back(cell);
    if (brain && brain->route) {
        gRouteMost = std::max(gRouteMost, int(brain->route->count));
        // The cells its route leads into, as it stands at the link.
        if (gRouteCells.empty() && brain->route->count > 0 && cell == 4)
            for (const AIRoutePoint* q = brain->route->head; q; q = q->next)
                gRouteCells += (gRouteCells.empty() ? "" : " ") +
                               std::to_string(CellIndex(world, q->item ? q->item->destination : nullptr));
    }
    gJumpHighest = std::max(gJumpHighest, p->position[1]);
    const LinkTraversalState* t = LinkTraversal_State(p);
    const bool jumping = (gFixedActions.jump >= 0 && p->typeBlock.action.id == gFixedActions.jump) ||
                         (t && t->jumpApproach == 5);
    gProwlerJumped = gProwlerJumped || jumping;
    if (gFlight == 0 && p->onGround)
        std::copy(p->position, p->position + 3, gLastStood);
    if (gFlight == 0 && jumping && !p->onGround && p->position[1] > gLastStood[1] + 0.05f) {
        std::copy(gLastStood, gLastStood + 3, gTookOff);
        gFlight = 1;
    }
    if (gFlight == 1) {
        ++gFlightFrames;
        if (p->onGround && p->verticalSpeed <= 0.0f) {
            std::copy(p->position, p->position + 3, gLanded);
            gLandedCell = cell;
            gFlight = 2;
        }
    }
    // At the top of its flight, on its way over, it is read back where it is.
    if (gJumpShot == 0 && gFlight == 1 && p->verticalSpeed <= 0.0f && p->position[1] > 0.2f)
        gJumpShot = 1;
    if (gJumpShot == 1 && SettledShot(2)) {
        gJumpShot = 2;
        const float floor[3] = {p->position[0], 0.0f, p->position[2]};
        UINT fx = 0, fy = 0;
        const bool seen = gShotHasView && PixelOf(gShotViewProjection, floor, gShotWidth, gShotHeight, &fx, &fy);
        // The lowest violet row in the columns about the prowler's middle.
        const float middle[3] = {p->position[0], p->position[1] + 0.5f, p->position[2]};
        UINT mx = 0, my = 0;
        int lowest = -1;
        if (seen && PixelOf(gShotViewProjection, middle, gShotWidth, gShotHeight, &mx, &my))
            for (UINT row = my; row < gShotHeight && row < my + 200; ++row)
                for (UINT column = mx > 6 ? mx - 6 : 0; column <= mx + 6 && column < gShotWidth; ++column)
                    if (Violet(ShotAt(column, row)))
                        lowest = int(row);
        char text[200];
        std::snprintf(text, sizeof text, "height %.2f lowest violet row %d floor row %d over %.2f %.2f ",
                      p->position[1], lowest, seen ? int(fy) : -1, p->position[0], p->position[2]);
        Saw("link picture", text + ProwlerInShot(p));
    }
    // Landed on the step, it is read back standing there.
    if (gLandShot == 0 && gFlight == 2 && gJumpShot == 2 && cell == 5 && p->onGround)
        gLandShot = 1;
    if (gLandShot == 1 && SettledShot(2)) {
        gLandShot = 2;
        Saw("link landing picture", "standing at " + PositionText(p->position) + " " + ProwlerInShot(p));
    }
}

// Back at its start after its death, the walker turns to the prowler and
// casts with the action button: the Shoot action's key frame releases the
// bolt from its front, and the bolt flies to the prowler and takes a heart.
// True when over (the lines printed).
bool ArenaSpell(uint32_t at)
{
    CharacterInstance* c = PlayerSlots[0];
    const CharacterInstance* p = Prowler();
    if (!c || !p) {
        Saw("spell", "the prowler or the walker is gone");
        return true;
    }
    if (!StickKnown(c))
        return false;
    const float dx = p->position[0] - c->position[0], dz = p->position[2] - c->position[2];
    const float d = std::hypot(dx, dz), len = d > 0.0f ? d : 1.0f;
    if (gSpellHearts < 0)
        gSpellHearts = gSpellHeartsAfter = p->hitPoints;
    const bool shooting = gFixedActions.shoot >= 0 && c->typeBlock.action.id == gFixedActions.shoot;
    gSpellPunched = gSpellPunched || c->typeBlock.action.id == kActionPunch;
    if (gSpell == 0) {
        // Turning on the spot to the prowler, then the button.
        const int turn = int16_t(uint16_t(Action_YawTowards(dx, dz) - c->facingYaw));
        gSpellTurn = turn;
        // Facing it, once the walker stands clear of its respawn (its state
        // byte back to 0, or long past the respawn where a byte stays set).
        if (std::abs(turn) < 1500 && ((c->stateFlags >> 24) == 0 || at > kSpellStateWait)) {
            Pad(0.0f, 0.0f, false);
            PadB(true);
            gSpell = 1;
            gSpellPress = at;
            gSpellStarted = gSpellReleased = -1;
        } else {
            // A push past the game's stick dead zone (a third of the throw):
            // a lighter one turns nothing. Far round, a firmer one.
            SteerTowards(c, dx, dz, std::abs(turn) > 8000 ? 0.6f : 0.45f, false);
        }
    } else if (gSpell == 1) {
        // The button stays down until the cast starts, a few frames at most
        // (well short of the hold that opens the spell wheel): a press the
        // game's update never saw down casts nothing.
        PadB(!shooting && at - gSpellPress < kSpellPressFrames);
        if (shooting && gSpellStarted < 0)
            gSpellStarted = int(at - gSpellPress);
        if (const Bolt* b = LiveBoltOf(c)) {
            gSpellBolt = b;
            gSpellReleased = int(at - gSpellPress);
            gSpellReleaseFrame = c->animation.frame;
            std::copy(b->position, b->position + 3, gSpellFrom);
            std::copy(c->position, c->position + 3, gSpellWalker);
            gSpellFacing = c->facingYaw;
            gSpell = 2;
        } else if (gSpellStarted < 0 && at - gSpellPress > 20) {
            gSpell = 0; // the press came in an action that casts nothing: again
        }
    } else if (gSpell == 2) {
        const Bolt* b = gSpellBolt;
        if (b && (b->state & kBoltLive) && b->owner == c) {
            ++gSpellFrames;
            gSpellFlew = std::max(gSpellFlew, std::hypot(b->position[0] - gSpellFrom[0], b->position[2] - gSpellFrom[2]));
        } else {
            gSpell = 3;
        }
    }
    // What the prowler took: its hearts, its flash and how hard it was pushed away.
    const bool blow = p->hitPoints < gSpellHeartsAfter;
    if (gSpell >= 2 && blow)
        gSpellKnockFrames = 10;
    if (gSpellKnockFrames > 0) {
        --gSpellKnockFrames;
        gSpellKnock = std::max(gSpellKnock, (p->velocity[0] * dx + p->velocity[2] * dz) / len);
    }
    if (gSpell >= 2)
        gSpellFlashed = gSpellFlashed || p->lighting.switches.hitTime > 0.0f;
    const bool takingHit = gFixedActions.takeHit >= 0 && p->typeBlock.action.id == gFixedActions.takeHit;
    if (gSpell >= 2 && blow && gSpellReactionAction < 0) {
        gSpellReactionAction = p->typeBlock.action.id;
        gSpellReactionAnim = p->animation.current;
        gSpellReacting = takingHit;
    }
    if (gSpellReacting && !gSpellReactionOver) {
        if (takingHit) {
            ++gSpellReactionFrames;
            gSpellReactionPace = std::hypot(p->velocity[0], p->velocity[2]);
        } else {
            gSpellReactionOver = true;
            gSpellAfterAnim = p->animation.current;
        }
    }
    gSpellHeartsAfter = std::min<int>(gSpellHeartsAfter, p->hitPoints);
    const bool reactionDone = !gSpellReacting || gSpellReactionOver;
    if ((gSpell == 3 && gSpellKnockFrames == 0 && reactionDone) || at > 900) {
        Pad(0.0f, 0.0f, false);
        PadB(false);
        char text[240];
        std::snprintf(text, sizeof text, "started %d released %d frames after the press at animation frame %.2f key %d",
                      gSpellStarted, gSpellReleased, gSpellReleaseFrame, sample::kShootReleaseFrame);
        char why[120];
        std::snprintf(why, sizeof why, " turn %d state %u prowler %s", gSpellTurn, unsigned(c->stateFlags >> 24),
                      PositionText(p->position).c_str());
        Saw("spell cast", gSpell >= 2 ? text : "never released, " + StateText(c) + why);
        const float ahead[2] = {std::sin(gSpellFacing * (3.14159265f / 32768.0f)),
                                std::cos(gSpellFacing * (3.14159265f / 32768.0f))};
        const float off[3] = {gSpellFrom[0] - gSpellWalker[0], gSpellFrom[1] - gSpellWalker[1],
                              gSpellFrom[2] - gSpellWalker[2]};
        std::snprintf(text, sizeof text, "from %s walker %s ahead %.2f aside %.2f up %.2f flew %.2f frames %d",
                      PositionText(gSpellFrom).c_str(), PositionText(gSpellWalker).c_str(),
                      off[0] * ahead[0] + off[2] * ahead[1], off[0] * ahead[1] - off[2] * ahead[0], off[1], gSpellFlew,
                      gSpellFrames);
        Saw("spell bolt", text);
        std::snprintf(text, sizeof text, "prowler hearts %d to %d flashed %s knocked %.2f punched %s", gSpellHearts,
                      gSpellHeartsAfter, gSpellFlashed ? "yes" : "no", gSpellKnock, gSpellPunched ? "yes" : "no");
        Saw("spell hit", text);
        std::snprintf(text, sizeof text,
                      "action %d take hit %d animation %d bolt's %d frames %d pace %.2f over %s then %d",
                      gSpellReactionAction, int(gFixedActions.takeHit), gSpellReactionAnim,
                      int(CharAnim_FindActionByName(sample::kSpellBoltHitAnimation)), gSpellReactionFrames,
                      gSpellReactionPace, gSpellReactionOver ? "yes" : "no", gSpellAfterAnim);
        Saw("spell reaction", text);
        return true;
    }
    return false;
}

// The prowler dead, the walker goes down off the step and along the far
// side towards the caster's corner until the caster sees it; the caster's
// bolts fly at it, one read back in flight, and take its hearts.
bool ArenaCaster(uint32_t at)
{
    CharacterInstance* c = PlayerSlots[0];
    const CharacterInstance* k = Caster();
    if (!c || !k) {
        Saw("caster", "the caster or the walker is gone");
        return true;
    }
    static std::string last;
    if (const std::string state = ScriptState(k); state != last) {
        gCasterStates += (gCasterStates.empty() ? "" : " ") + state;
        last = state;
    }
    if (gFixedActions.shoot >= 0 && k->typeBlock.action.id == gFixedActions.shoot)
        ++gCasterShootFrames;
    // Along the far side, short of the caster's corner.
    const float goal[2] = {sample::kArenaCaster[0] + 4.0f, sample::kArenaCaster[2] - 0.5f};
    if ((c->stateFlags >> 24) != 0 || !StickKnown(c)) {
        Pad(0.0f, 0.0f, false);
    } else if (gCasterLeg == 0 && c->position[2] < kRoundTheWall[1] - 0.3f) {
        // From the fight's place south of the wall, round its east end first.
        WalkTowards(c, kRoundTheWall[0], kRoundTheWall[1], 0.2f, 0.8f);
    } else if (gCasterLeg == 0) {
        const float dx = goal[0] - c->position[0], dz = goal[1] - c->position[2];
        if (std::hypot(dx, dz) < 0.4f) {
            Pad(0.0f, 0.0f, false);
            gCasterLeg = 1;
        } else {
            SteerTowards(c, dx, dz, 0.8f, false);
        }
    }
    if (gCasterHearts < 0 && gCasterLeg == 1)
        gCasterHearts = gCasterHeartsAfter = c->hitPoints;
    if (const Bolt* b = LiveBoltOf(k)) {
        if (!gCasterBolt) {
            gCasterBolt = b;
            gCasterOwnsBolt = b->owner == k;
            gCasterBoltType = b->typeId;
            std::copy(b->position, b->position + 3, gCasterFrom);
            std::copy(k->position, k->position + 3, gCasterAt);
            gCasterReleaseFrame = k->animation.frame;
        }
        // Read back once clear of the caster's body, which it sets out from.
        if (gCasterPicture == 0 && b == gCasterBolt &&
            std::hypot(b->position[0] - gCasterFrom[0], b->position[2] - gCasterFrom[2]) > 0.8f)
            gCasterPicture = 1;
        if (b == gCasterBolt) {
            gCasterTrail.push_back({b->position[0], b->position[1], b->position[2]});
            if (gCasterTrail.size() > 6)
                gCasterTrail.erase(gCasterTrail.begin());
        }
    }
    if (gCasterPicture == 1 && PlayerViewShotReady()) {
        gCasterPicture = 2;
        Saw("bolt picture", BoltInShot(gCasterTrail) + " orange in all " + ShotPixels(BoltOrange));
    }
    if (gCasterHearts >= 0)
        gCasterHeartsAfter = std::min<int>(gCasterHeartsAfter, c->hitPoints);
    const bool hit = gCasterHearts >= 0 && gCasterHeartsAfter < gCasterHearts;
    if ((hit && gCasterPicture == 2) || at > 2400) {
        Pad(0.0f, 0.0f, false);
        if (ryFrameEndCallback)
            return false;
        gShotTaken.store(false, std::memory_order_relaxed);
        char text[240];
        std::snprintf(text, sizeof text, "states %s shoot frames %d walker at %s", gCasterStates.c_str(),
                      gCasterShootFrames, PositionText(c->position).c_str());
        Saw("caster cast", text);
        if (gCasterBolt) {
            const float off[3] = {gCasterFrom[0] - gCasterAt[0], gCasterFrom[1] - gCasterAt[1],
                                  gCasterFrom[2] - gCasterAt[2]};
            std::snprintf(text, sizeof text, "owner %s type %d from %s caster %s off %.2f up %.2f at animation frame %.2f",
                          gCasterOwnsBolt ? "caster" : "other", gCasterBoltType,
                          PositionText(gCasterFrom).c_str(), PositionText(gCasterAt).c_str(),
                          std::hypot(off[0], off[2]), off[1], gCasterReleaseFrame);
            Saw("caster bolt", text);
        } else {
            Saw("caster bolt", "none");
        }
        std::snprintf(text, sizeof text, "walker hearts %d to %d", gCasterHearts, gCasterHeartsAfter);
        Saw("caster hit", text);
        return true;
    }
    return false;
}

} // namespace

bool ArenaWalk(uint32_t in)
{
    const uint32_t at = in - gArenaFrom;
    const auto step = [&](ArenaStep next) {
        gArenaStep = next;
        gArenaFrom = in;
    };
    WorldInfo* world = gCurrentWorld;
    if (gArenaStep < ArenaStep::Caster && LiveBoltOf(Caster()))
        ++gCasterEarlyBolts;
    WatchAfterDeath();
    // The chase's frame may come after the prowler has reached the walker.
    if (gChaseShot == 1 && SettledShot(2)) {
        gChaseShot = 2;
        if (const CharacterInstance* p = Prowler()) {
            // The wall's face behind the prowler as the camera looks: low down
            // the prowler hides it, above the prowler's head it shows.
            const float face = sample::kArenaWall[2] - sample::kArenaWallHalf[2] - 0.01f;
            const float low[3] = {p->position[0], 0.5f, face}, high[3] = {p->position[0], 1.7f, face};
            UINT lx = 0, ly = 0, hx = 0, hy = 0;
            const bool seen = gShotHasView && PixelOf(gShotViewProjection, low, gShotWidth, gShotHeight, &lx, &ly) &&
                              PixelOf(gShotViewProjection, high, gShotWidth, gShotHeight, &hx, &hy);
            char text[120];
            std::snprintf(text, sizeof text, "wall low %s high %s ",
                          !seen ? "unseen" : Violet(ShotAt(lx, ly)) ? "violet" : Grey(ShotAt(lx, ly)) ? "grey" : "other",
                          !seen ? "unseen" : Violet(ShotAt(hx, hy)) ? "violet" : Grey(ShotAt(hx, hy)) ? "grey" : "other");
            Saw("wall picture", text + ProwlerInShot(p));
        }
    }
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
        if (const CharacterInstance* k = Caster()) {
            const AIScriptInstance* script = k->ai.creature.scriptInstance;
            std::snprintf(text, sizeof text, "at %s script %s state %s", PositionText(k->position).c_str(),
                          script && script->script ? script->script->name : "none", ScriptState(k));
            Saw("caster", text);
        } else {
            Saw("caster", "none");
        }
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
        // Closing in on the walker on its side of the wall, the wall behind it as the camera looks.
        if (gChaseShot == 0 && cell == 0 && p->position[2] < -0.8f && d < 3.0f)
            gChaseShot = 1;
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
        static bool hit = false;
        if (!hit && (c->hitPoints < gHeartsBefore || at > 600)) {
            hit = true;
            char text[200];
            std::snprintf(text, sizeof text, "hearts %d to %d pressed %s states %s", gHeartsBefore, int(c->hitPoints),
                          gAttackPressed ? "yes" : "no", gAttackStates.c_str());
            Saw("attack", text);
        }
        if (hit)
            step(ArenaStep::Killed);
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
        // The first hit slid the HUD in: its row shows the hearts lost.
        static bool hitHearts = false;
        if (!hitHearts)
            hitHearts = HudHeartsSeen("hud row after the hit");
        static bool back = false;
        if (!back && gWalkerDied && !dying && c->hitPoints == c->maxHitPoints && c->onGround) {
            back = true;
            char text[200];
            std::snprintf(text, sizeof text, "hearts %d of %d at %s", int(c->hitPoints), int(c->maxHitPoints),
                          PositionText(c->position).c_str());
            Saw("respawn", text);
        } else if (!back && at > 3000) {
            Saw("respawn", std::string("never, ") + (gWalkerDied ? "died " : "alive ") + StateText(c));
            return true;
        }
        // Back with its hearts restored, the row is full again.
        static bool backHearts = false;
        if (back && hitHearts && !backHearts)
            backHearts = HudHeartsSeen("hud row after the respawn");
        if (back && backHearts)
            step(ArenaStep::Spell);
        return false;
    }
    case ArenaStep::Spell:
        if (ArenaSpell(at))
            step(ArenaStep::Climb);
        return false;
    case ArenaStep::Caster:
        if (ArenaCaster(at))
            step(ArenaStep::FarCast);
        return false;
    case ArenaStep::FarCast:
        if (ArenaFarCast(at, PlayerSlots[0], Caster()))
            step(ArenaStep::Stun);
        return false;
    case ArenaStep::Stun:
        if (ArenaStun(at, PlayerSlots[0], Caster()))
            step(ArenaStep::Revival);
        return false;
    case ArenaStep::Revival: {
        // The walker stands; the dead prowler's spawner brings it back at its post.
        if (gBackAfter < 0 && at < 2400)
            return false;
        Saw("prowler after death", gAfterDeath.empty() ? "never died" : gAfterDeath);
        char text[160];
        std::snprintf(text, sizeof text, "after %d frames at %s hearts %d of %d", gBackAfter,
                      PositionText(gBackAt).c_str(), gBackHearts, gProwlerLast ? int(gProwlerLast->maxHitPoints) : -1);
        Saw("prowler back", gBackAfter >= 0 ? text : "not after " + std::to_string(gAfterDeathFrames) + " frames");
        return true;
    }
    case ArenaStep::Climb: {
        // The walker runs round the wall's east end to the foot of the step
        // and jumps up onto it; a walker killed on the way starts again from
        // where it comes back.
        const CharacterInstance* c = PlayerSlots[0];
        if (!c || !(c->stateFlags & kCharInUse)) {
            Saw("climb", "the walker is gone");
            return true;
        }
        if (!StickKnown(c))
            return false;
        if ((c->stateFlags >> 24) != 0) {
            Pad(0.0f, 0.0f, false);
            gClimbLeg = 0;
            return false;
        }
        // It goes up well to the side of the link's landing and stands back from
        // the edge the jump lands on: a character on the landing point holds the
        // prowler back at the take-off.
        constexpr float kLegs[][2] = {{6.6f, -1.8f}, {6.6f, 2.6f}, {6.6f, 5.2f}, {6.5f, 6.5f}};
        const bool up = c->position[1] > 0.45f && c->onGround;
        const auto away = [&](int leg) {
            return std::hypot(kLegs[leg][0] - c->position[0], kLegs[leg][1] - c->position[2]);
        };
        if ((gClimbLeg < 2 && away(gClimbLeg) < 0.4f) || (gClimbLeg == 2 && up))
            ++gClimbLeg;
        // Up on the step, the prowler's way after it leads over the link.
        if (const CharacterInstance* p = Prowler(); p && gClimbLeg == 3)
            WatchLink(world, p);
        const float dx = kLegs[gClimbLeg][0] - c->position[0], dz = kLegs[gClimbLeg][1] - c->position[2];
        if (gClimbLeg == 3 && up && std::hypot(dx, dz) < 0.3f) {
            Pad(0.0f, 0.0f, false);
            Saw("climb", "on the step at " + PositionText(c->position));
            step(ArenaStep::Jump);
        } else if (at > 2400) {
            Pad(0.0f, 0.0f, false);
            Saw("climb", "never on the step, leg " + std::to_string(gClimbLeg) + " " + StateText(c));
            return true;
        } else if (gClimbLeg != 2) {
            SteerTowards(c, dx, dz, gClimbLeg == 3 ? 0.4f : 1.0f, false);
        } else {
            // At its foot: the jump button, pressed and let go, with the stick towards the top.
            SteerTowards(c, dx, dz, 0.5f, at % 30 < 10);
        }
        return false;
    }
    case ArenaStep::Jump: {
        // The walker waits on the step; the prowler's way to it goes over the
        // graph's link from the floor before the step to its top, which only a
        // jump takes.
        const CharacterInstance* p = Prowler();
        const CharacterInstance* c = PlayerSlots[0];
        if (!p || !c) {
            Saw("link jump", "the prowler or the player is gone");
            return true;
        }
        WatchLink(world, p);
        const int cell = CellIndex(world, p->ai.creature.brain ? p->ai.creature.brain->currentNode : nullptr);
        const bool up = cell == 5 && p->position[1] > 0.45f && p->onGround;
        if ((up && gJumpShot != 1 && gLandShot != 1) || at > 1800) {
            std::string cells;
            for (int k : gJumpCells)
                cells += (cells.empty() ? "" : " ") + std::to_string(k);
            Saw("link cells", cells);
            Saw("link route", gRouteCells.empty() ? "none" : gRouteCells);
            char text[200];
            std::snprintf(text, sizeof text, "%s jumped %s highest %.2f route %d at %s walker %s",
                          up ? "up" : "never up", gProwlerJumped ? "yes" : "no", gJumpHighest, gRouteMost,
                          PositionText(p->position).c_str(), PositionText(c->position).c_str());
            Saw("link jump", text);
            std::snprintf(text, sizeof text, "took off at %s landed at %s cell %d on ground %d frames %d",
                          PositionText(gTookOff).c_str(), PositionText(gLanded).c_str(), gLandedCell,
                          int(p->onGround), gFlightFrames);
            Saw("link flight", gFlight == 2 ? text : gFlight == 1 ? "still in the air" : "never off the ground");
            step(ArenaStep::Fight);
        }
        return false;
    }
    case ArenaStep::Fight: {
        // The walker goes up to the prowler, faces it and punches (the pad's
        // action button, pressed and let go) until it falls.
        const CharacterInstance* p = Prowler();
        CharacterInstance* c = PlayerSlots[0];
        if (!c) {
            Saw("fight", "the walker is gone");
            return true;
        }
        if (!gAtFightPlace) {
            Punch(false);
            const bool there = !StickKnown(c) || WalkTowards(c, kFightPlace[0], kFightPlace[1], 0.3f, 0.8f);
            if (there)
                Pad(0.0f, 0.0f, false);
            const bool near =
                p && std::hypot(p->position[0] - c->position[0], p->position[2] - c->position[2]) < 2.0f;
            if (!(there && near) && at < kFightPlaceBound)
                return false;
            gAtFightPlace = true;
            char text[120];
            std::snprintf(text, sizeof text, "walker at %s prowler at %s", PositionText(c->position).c_str(),
                          p ? PositionText(p->position).c_str() : "gone");
            Saw("place of the fight", text);
        }
        ArenaStudsWatch(c, p);
        if (p) {
            gProwlerLast = p;
            if (gProwlerHearts < 0)
                gProwlerHearts = p->hitPoints;
            const bool blow = p->hitPoints < gProwlerHearts;
            // The first blow's flash, in state and in a frame read back while it lasts.
            if (blow && gFlashShot == 0) {
                gProwlerHitTime = p->lighting.switches.hitTime;
                gFlashShot = 1;
            }
            if (gFlashShot == 1 && SettledShot(2)) {
                gFlashShot = 2;
                char text[160];
                std::snprintf(text, sizeof text, "hit time %.2f then %.2f picture ", gProwlerHitTime,
                              p->lighting.switches.hitTime);
                Saw("flash", text + ProwlerInShot(p));
            }
            gProwlerFlashed = gProwlerFlashed || p->lighting.switches.hitTime > 0.0f;
            const float dx = p->position[0] - c->position[0], dz = p->position[2] - c->position[2];
            const float d = std::hypot(dx, dz), len = d > 0.0f ? d : 1.0f;
            if ((p->stateFlags >> 24) != 0 && !gProwlerDying) {
                gProwlerDying = true;
                gDyingFrom = at;
            }
            // What it plays once its death has begun.
            if (gProwlerDying && at == gDyingFrom + 30)
                gProwlerDeathAnim = p->animation.current;
            if (c->typeBlock.action.id == kActionPunch) {
                gWalkerPunched = true;
                if (gComboAnims.empty() || gComboAnims.back() != c->animation.current)
                    gComboAnims.push_back(c->animation.current);
                gComboStep = std::max(gComboStep, int(c->punchStep));
            }
            if (blow) {
                ++gProwlerBlows;
                if (gFixedActions.takeHit >= 0 && p->typeBlock.action.id == gFixedActions.takeHit)
                    ++gProwlerReactions;
            }
            if (blow || gKnockFrames > 0) {
                // Knocked back: pushed away from the walker by the blow.
                gKnockFrames = blow ? 10 : gKnockFrames - 1;
                gProwlerKnock = std::max(gProwlerKnock, (p->velocity[0] * dx + p->velocity[2] * dz) / len);
            }
            gProwlerHearts = std::min<int>(gProwlerHearts, p->hitPoints);
            if (!StickKnown(c)) {
            } else if (gProwlerDying) {
                // It dies: the walker takes what it leaves (below).
                Punch(false);
            } else if (d > 1.0f) {
                SteerTowards(c, dx, dz, 0.6f, false);
                Punch(false);
            } else if (p->hitPoints == 1 && d < kLastBlowFrom) {
                // The last blow lands from the edge of the walker's reach: the
                // studs it knocks out of the prowler's centre set out clear of
                // the walker, which would take them at once where they start.
                SteerTowards(c, -dx, -dz, 0.3f, false);
                Punch(false);
            } else if (at % 8 < 2) {
                SteerTowards(c, dx, dz, 0.2f, false);
                Punch(false);
            } else {
                Pad(0.0f, 0.0f, false);
                Punch(at % 2 == 0);
            }
        }
        const bool gone = !p && gProwlerLast;
        if (gProwlerDying)
            ArenaPiecesWatch(gProwlerLast);
        if (gone && gProwlerDying && gProwlerGoneAfter < 0)
            gProwlerGoneAfter = int(at - gDyingFrom);
        // Dying or gone, what it left is taken.
        const bool studsOver = !gProwlerDying || ArenaStudsCollect(at - gDyingFrom, c);
        if (((gone || (gProwlerDying && at - gDyingFrom > 600)) && studsOver) || at > 3600) {
            Pad(0.0f, 0.0f, false);
            Punch(false);
            // A frame still asked for is let through first: the next walk reads its own.
            if (ryFrameEndCallback)
                return false;
            gShotTaken.store(false, std::memory_order_relaxed);
            char text[200];
            std::snprintf(text, sizeof text,
                          "prowler hearts %d blows %d punched %s flashed %s knocked %.2f died %s gone after %d "
                          "death animation %d reactions %d",
                          gProwlerHearts, gProwlerBlows, gWalkerPunched ? "yes" : "no", gProwlerFlashed ? "yes" : "no",
                          gProwlerKnock, gProwlerDying ? "yes" : "no", gProwlerGoneAfter, gProwlerDeathAnim,
                          gProwlerReactions);
            Saw("fight", text);
            std::string combo;
            for (int k : gComboAnims)
                combo += (combo.empty() ? "" : " ") + std::to_string(k);
            Saw("combo", "animations " + combo + " step " + std::to_string(gComboStep));
            ArenaStudsReport();
            ArenaPiecesReport();
            if (gFlashShot != 2)
                Saw("flash", "never read back, hit time " + std::to_string(gProwlerHitTime));
            std::snprintf(text, sizeof text, "state %s bolts %d", ScriptState(Caster()), gCasterEarlyBolts);
            Saw("caster before", text);
            step(ArenaStep::Caster);
        }
        return false;
    }
    }
    return true;
}

} // namespace probe
