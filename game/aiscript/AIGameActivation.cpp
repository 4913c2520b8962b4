// Script rows that switch characters into and out of play: one at a time,
// by name or by set number; players disabled for a time; the split-screen
// co-op mode; the creature-swarm grid.

#include "game/aiscript/AICharacterPass.h"
#include "game/app/GameHooks.h"
#include "game/aiscript/AIGameActionWords.h"
#include "game/aiscript/AIGameHandlers.h"
#include "game/aiscript/AIGamePlacement.h"
#include "game/aiscript/AIGameTakeOvers.h"
#include "game/aiscript/AIGameTables.h"

#include "game/characters/ControlSwap.h"
#include "game/camera/GameCamera.h"
#include "game/aiscript/AISpawners.h"
#include "game/characters/CharacterBody.h"
#include "game/characters/CharacterHits.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/Players.h"
#include "game/chartypes/CharList.h"
#include "game/levels/GameWorld.h"
#include "game/actions/Jumping.h"
#include "game/levels/LevelStart.h"
#include "gameapi/framework/FrameworkGameHooks.h"
#include "gameapi/splitview/VirtualSplitScreen.h"
#include "gameapi/scene/Socks.h"
#include "ry2api/rycore/rystring.h"
#include "ry2api/rycore/ryspline.h"
#include "ry2api/ry3d/ryspecial.h"

#include <cmath>
#include <cstring>

namespace {

// The game camera the placement rows read: the first main camera.
const GameCamera* Camera() { return gGameCamMain; }

// The rows below finish even when the framework has no split screen: the call is then skipped and
// nothing else changes.
void SetCoOpState(int32_t state, int32_t players)
{
    if (VirtualSplitScreen* split = Framework_GetSplitScreen())
        VirtualSplitScreen_SetMode(split, state, players);
}

} // namespace

// Copies out the spawner's stored place. The place functions below share its contract: 1 means the
// outputs were filled, and 0 means the source was missing, so callers must test the result before
// using them.
int32_t AIGame_SpawnerPlace(AISystem* system, int32_t spawner, float* position, uint16_t* yaw)
{
    const AISpawnerRecord* r = AISpawners_Get(system, spawner);
    if (!r)
        return 0;
    std::memcpy(position, r->position, sizeof r->position);
    *yaw = r->angle;
    return 1;
}

int32_t AIGame_SpecialPosition(const char* name, float* position)
{
    RyHSpecial h{};
    // The world, its level scene and the name are tested first, so the search runs only with all
    // three present.
    if (!gCurrentWorld || !gCurrentWorld->levelScene || !name || !RySpecialFind(gCurrentWorld->levelScene, &h, name))
        return 0;
    const float* at = RySpecialGetPos(&h);
    if (!at)
        return 0;
    std::memcpy(position, at, 3 * sizeof(float));
    return 1;
}

int32_t AIGame_CameraPlace(float* position, uint16_t* yaw)
{
    const GameCamera* cam = Camera();
    if (!cam)
        return 0;
    std::memcpy(position, cam->eye, sizeof cam->eye);
    *yaw = uint16_t(cam->yaw);
    return 1;
}

// A cursor at the sock's first point (its last for fromEnd, walking back)
// moved along its centre line; the heading is the sock's at that segment.
int32_t AIGame_SockPoint(int32_t sock, int32_t fromEnd, float distance, float* position, uint16_t* pitch,
                         uint16_t* yaw)
{
    const SockTableHeader* socks = gCurrentWorld ? gCurrentWorld->cameraSocks : nullptr;
    // The sock number indexes the table directly, so it must lie in 0 to SOCK_COUNT - 1.
    if (!socks || !socks->table || sock < 0 || sock >= SOCK_COUNT)
        return 0;
    const SockRecord& r = socks->table[sock];
    const int32_t points = r.primary ? r.primary->pointCount : 0;
    // A circuit has one more segment, joining its last point to its first: 5 points give 4
    // segments when open and 5 as a circuit. An open sock with one point gives 0 and is refused
    // below.
    const int32_t segments = r.segments ? (r.circuit ? points : points - 1) : 0;
    if (segments <= 0)
        return 0;
    // From the end, the cursor starts at fraction 1 of the last segment (segment 3 of an open
    // 5-point sock). The distance is negated below, so a positive distance walks into the sock
    // from either end.
    const SockTrackPosition start{uint8_t(sock), fromEnd ? segments - 1 : 0, fromEnd ? 1.0f : 0.0f};
    SockTrackPosition at{};
    // Pitch and yaw are looked up by the segment reached, not blended along it, so they change in
    // steps at the points. A sock without centre angles gives 0 for both.
    if (!SockCursor_Advance(socks->table, &start, fromEnd ? -distance : distance, &at, position))
        return 0;
    *pitch = r.centreAngles ? r.centreAngles[at.segment].pitch : 0;
    *yaw = r.centreAngles ? r.centreAngles[at.segment].heading : 0;
    return 1;
}

// Gives a position but no heading. With the eye at (0, 1, 0) and a forward row of (0, 0, 1) the
// result is (0, 1, -2).
int32_t AIGame_BehindCamera(float* position)
{
    const GameCamera* cam = Camera();
    if (!cam)
        return 0;
    // The forward row of the camera's matrix, 2 units back from the eye.
    for (int32_t k = 0; k < 3; ++k)
        position[k] = cam->eye[k] - 2.0f * cam->axes[6 + k];
    return 1;
}

AIGamePlacementServices AIGamePlacement_Defaults() { return AIGamePlacementServices{}; }
// Its switch pointers are tested before each use in this code, so either may be null.
AIGamePlacementServices gAIGamePlacement = AIGamePlacement_Defaults();
// Activations counted per set; set n lives at index n - 1, which fits the range 1 to 32 that
// AIGame_CharacterSet lets through. Being a byte, a count goes from 255 back to 0.
uint8_t gAIGameActiveSets[32] = {};
float gAIGameLastSnap[3] = {};

namespace {

// In seconds, about 31 years: a finite time that stands for "until something ends it".
constexpr float kForever = 1000000000.0f;
// Size of the type array in AIAct_LastPartyActivate, and so the most matched names it takes.
constexpr int32_t kDebugChars = 8;

using aigame::Whole;

// The own character, or the one "character=" names (none when unknown).
CharacterInstance* Target(AISystem* system, AICreature* creature, char** words, int32_t count)
{
    // A "character=" word decides alone: when its name is unknown the result is null, with no
    // fallback to the own character.
    if (const char* name = AIGame_FindKeyValue(words, count, "character="))
        return GameHook_Call(system, name);
    return AIGame_CreatureCharacter(creature);
}

bool InUse(const CharacterInstance& c) { return (c.stateFlags & kCharInUse) != 0; }
// Every bit of the mask must be set; a character with only some of them does not count as active.
bool Active(const CharacterInstance& c) { return (c.stateFlags & kCharStateMask) == kCharStateMask; }

// Every character of the set that passes the test, in pool order.
template <class Test, class Act>
void ForSet(int32_t set, Test test, Act act)
{
    // Walks no further than both the live count and the pool size, and not at all without a pool.
    // Callers pass a set of at least 1, because 0 is what AIGame_CharacterSet gives characters
    // without a set and would match them all.
    for (int32_t i = 0; gCharacterInstances && i < gCharacterCount && i < kCharacterPoolSize; ++i) {
        CharacterInstance& c = gCharacterInstances[i];
        if (test(c) && AIGame_CharacterSet(&c) == set)
            act(&c);
    }
}

} // namespace

AIScriptInstance* AIGame_CharacterScript(CharacterInstance* character)
{
    return character ? character->ai.creature.scriptInstance : nullptr;
}

// Gives 1 to 32, or 0 for no script, no set or a number outside that range. Callers rely on this
// when they index with set - 1.
int32_t AIGame_CharacterSet(CharacterInstance* character)
{
    AIScriptInstance* s = AIGame_CharacterScript(character);
    return s && s->spawnSet >= 1 && s->spawnSet <= 32 ? s->spawnSet : 0;
}

void AIGame_ActivateCharacter(AISystem* system, CharacterInstance* c)
{
    if (!c)
        return;
    // Slot 255 marks a character without a spawner: it is reset where it stands. The others go
    // back through their spawner, which needs the AI system.
    if (c->ai.spawnerSlot == 255) {
        Character_ResetPhysicsBody(c, 1);
        // The game's party refresh: a player character gets the script of the game mode, others keep theirs.
        GameHook_RefreshPartyFlag(c);
    } else {
        Character_ReactivateAtSpawner(c, system);
    }
    // Counted on every activation, also of a character already active.
    if (int32_t set = AIGame_CharacterSet(c))
        ++gAIGameActiveSets[set - 1];
}

int32_t AIAct_Activate(RY_AIACT_ARGS)
{
    if (!first)
        return 1;
    // A set word wins over "character=" and over the own character; those are looked at only when
    // it gives 0.
    if (int32_t set = AIGame_SetWord(instance, words, count)) {
        // The test is "in use", not "active", so inactive members are reached. Members already
        // active are activated and counted again.
        ForSet(set, InUse, [system](CharacterInstance* c) { AIGame_ActivateCharacter(system, c); });
        return 1;
    }
    AIGame_ActivateCharacter(system, Target(system, creature, words, count));
    return 1;
}

int32_t AIAct_DeActivate(RY_AIACT_ARGS)
{
    if (!first)
        return 1;
    if (int32_t set = AIGame_SetWord(instance, words, count)) {
        // Here only fully active members are taken, unlike in AIAct_Activate. The set's entry in
        // gAIGameActiveSets is not lowered.
        ForSet(set, Active, Character_Deactivate);
        return 1;
    }
    if (CharacterInstance* c = Target(system, creature, words, count))
        Character_Deactivate(c);
    return 1;
}

int32_t AIAct_ActivateChar(RY_AIACT_ARGS)
{
    (void)instance;
    if (!first || !AIGame_CreatureCharacter(creature))
        return 1;
    // Each word is searched by itself with a count of 1, so a row may carry several "creature="
    // words and each one is activated.
    for (int32_t i = 0; words && i < count; ++i)
        if (const char* name = AIGame_FindKeyValue(&words[i], 1, "creature="))
            Character_ActivateByName(system, name, nullptr, 0, 0);
    return 1;
}

int32_t AIAct_LastPartyActivate(RY_AIACT_ARGS)
{
    (void)instance;
    CharacterInstance* c = AIGame_CreatureCharacter(creature);
    // A front-end switch that is present and non-zero skips the row, which still reports itself
    // done.
    if (!first || !c || (gAIGamePlacement.frontEndSwitch && *gAIGamePlacement.frontEndSwitch != 0))
        return 1;
    int32_t types[kDebugChars];
    int32_t typeCount = 0;
    for (int32_t i = 0; words && i < count && typeCount < kDebugChars; ++i) {
        const char* name = AIGame_FindKeyValue(&words[i], 1, "DebugChar=");
        // Names compare without regard to case. A name not in the list adds nothing, so later ones
        // move up: with three names and the second unknown, the third gets place 1.
        for (int32_t t = 0; name && gCharList && t < gCharListCount; ++t)
            if (RyStrICmp(gCharList[t].name, name) == 0) {
                types[typeCount++] = t;
                break;
            }
    }
    // The game keeps no party list, so it is always empty: the slot is the type's place among the DebugChar names.
    int32_t slot = -1;
    // The first match wins, so a type named twice keeps its lower place. A character whose type is
    // not named is left alone.
    for (int32_t k = 0; k < typeCount && slot < 0; ++k)
        if (types[k] == c->typeId)
            slot = k;
    if (slot < 0)
        return 1;
    c->typeBlock.action.flags &= ~0x200u; // no longer untaggable
    AIGame_ActivateCharacter(system, c);
    // The place can reach 7, so it is checked against the number of player slots before indexing.
    // An empty slot, or one already holding this character, needs no tag.
    if (slot < kMaxPlayers && PlayerSlots[slot] && PlayerSlots[slot] != c) {
        // The notice switch is held at 0 while the tag runs and then gets its earlier value back,
        // so the tag leaves the setting unchanged.
        int32_t kept = gAIGamePlacement.noticeSwitch ? *gAIGamePlacement.noticeSwitch : 0;
        if (gAIGamePlacement.noticeSwitch)
            *gAIGamePlacement.noticeSwitch = 0;
        AIGame_TagTo(PlayerSlots[slot], c);
        if (gAIGamePlacement.noticeSwitch)
            *gAIGamePlacement.noticeSwitch = kept;
    }
    return 1;
}

int32_t AIAct_ReEvaluateKrawlyGrid(RY_AIACT_ARGS)
{
    // No play-area rebuild of the creature-swarm grid is built: the row is done at once.
    (void)system, (void)instance, (void)creature, (void)first, (void)words, (void)count;
    return 1;
}

int32_t AIAct_WhipTie(RY_AIACT_ARGS)
{
    (void)instance;
    // A fixed 5 seconds; unlike AIAct_SetDeActivated, this row leaves deactivationType as it was.
    if (first)
        Character_Disable(Target(system, creature, words, count), 5.0f);
    return 1;
}

int32_t AIAct_ActivatePlayer(RY_AIACT_ARGS)
{
    (void)system, (void)instance;
    CharacterInstance* c = AIGame_CreatureCharacter(creature);
    if (!first || !c)
        return 1;
    // "character=rideobject" turns the row from the own character to its controller.
    for (int32_t i = 0; words && i < count; ++i)
        if (Whole(words[i], "character=rideobject"))
            c = c->typeBlock.controller;
    // Tested again because the controller may be null; the row then ends nothing.
    if (c)
        Character_EndDeactivated(c);
    return 1;
}

int32_t AIAct_DeActivatePlayer(RY_AIACT_ARGS)
{
    (void)system, (void)instance, (void)words, (void)count;
    // The disable has no practical time limit; AIAct_ActivatePlayer is the row that ends it.
    if (first)
        Character_Disable(AIGame_CreatureCharacter(creature), kForever);
    return 1;
}

int32_t AIAct_DeactivateAllPlayers(RY_AIACT_ARGS)
{
    (void)system, (void)instance, (void)creature, (void)words, (void)count;
    if (!first)
        return 1;
    // Empty slots are skipped. The body reset is passed 0 here, where an activation passes 1.
    for (CharacterInstance* c : PlayerSlots)
        if (c) {
            Character_Disable(c, kForever);
            Character_ResetPhysicsBody(c, 0);
        }
    return 1;
}

int32_t AIAct_SplitCoOpActivate(RY_AIACT_ARGS)
{
    (void)system, (void)instance, (void)creature, (void)words, (void)count, (void)first;
    // Not guarded by first: the row is done in a single call, using the player count of that
    // moment.
    SetCoOpState(2, gPlayerCount);
    return 1;
}

int32_t AIAct_SplitCoOpDeActivate(RY_AIACT_ARGS)
{
    (void)system, (void)instance, (void)creature, (void)words, (void)count, (void)first;
    SetCoOpState(3, gPlayerCount);
    return 1;
}

int32_t AIAct_SetDeActivated(RY_AIACT_ARGS)
{
    if (!first)
        return 1;
    CharacterInstance* c = Target(system, creature, words, count);
    if (!c)
        return 1;
    // Without a "time=" word the character stays disabled until it is ended explicitly.
    float seconds = kForever;
    if (const char* t = AIGame_FindKeyValue(words, count, "time="))
        seconds = AIScript_WordValue(instance, t);
    // The attacker word names who did it; the disable itself does not use it.
    uint8_t type = 0;
    // The stored type is the name's place plus 1, so "whip" gives 3. A missing or unknown kind
    // gives 0.
    if (const char* kind = AIGame_FindKeyValue(words, count, "type=")) {
        static const char* const kTypes[] = {"mindtrick", "superdisable", "whip", "chain"};
        for (int32_t k = 0; k < 4; ++k)
            if (RyStrICmp(kind, kTypes[k]) == 0)
                type = uint8_t(k + 1);
    }
    Character_Disable(c, seconds);
    // Written after the disable, so this row's value is the one that stands. It is written even
    // without a "type=" word, which resets an earlier type to 0.
    c->deactivationType = type;
    return 1;
}
