#pragma once

// What the condition families share: the none values, the player
// characters, the alive tests, distances and the area and locator look-ups.

#include "game/aiscript/AIGameHandlers.h"
#include "game/aiscript/AIGameTables.h"

#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/Players.h"

#include <cmath>
#include <cstdint>

class AIConvexArea;
class AIConvexLocator;
class AIConvexLocatorSet;

constexpr float kAIGameNoDistance = 1000000000.0f;

inline float AIGame_Truth(bool value) { return value ? 1.0f : 0.0f; }

// The game's two player-character globals and the player slots.
inline CharacterInstance* AIGame_Player1() { return PlayerFocus1; }
inline CharacterInstance* AIGame_Player2() { return PlayerFocus2; }
inline CharacterInstance* AIGame_Slot(int32_t i) { return i >= 0 && i < kMaxPlayers ? PlayerSlots[i] : nullptr; }

// Alive: bit 1 set and the top byte clear; in use and alive: bits 0 and 1.
inline bool AIGame_IsAlive(const CharacterInstance* c)
{
    return c && (c->stateFlags & kCharActive) && (c->stateFlags >> 24) == 0;
}
inline bool AIGame_InUseAlive(const CharacterInstance* c)
{
    return c && (c->stateFlags & kCharStateMask) == kCharStateMask;
}
inline bool AIGame_InAction(const CharacterInstance* c, int32_t id)
{
    return c && id >= 0 && c->typeBlock.action.id == id;
}
inline bool AIGame_PlayerControlled(const CharacterInstance* c)
{
    return c && (c->stateFlags & kCharPlayerControlled);
}
inline bool AIGame_Invisible(const CharacterInstance* c) { return c && (c->invisibility & 0x30000u); }
// Either pair of the other's collision class words meets our contact words.
inline bool AIGame_Touches(const CharacterInstance* self, const CharacterInstance* other)
{
    return self && other && (other->identity & self->contactMask) != 0;
}

float AIGame_Distance(const float* a, const float* b);
float AIGame_DistanceXZ(const float* a, const float* b);

// The setup's character when there is one, else the word resolved now, else
// the creature's own; a word that resolves to nobody gives null.
CharacterInstance* AIGame_NamedNowOrOwn(AISystem* system, AICreature* creature, const char* word);
// The alter-ego word test: "any", the pet-rat form word (form id set) or the
// animal-form word (form id -1) on a kind-16 record; a null word is "any".
bool AIGame_AlterEgoMatches(const CharacterInstance* c, const char* word);
// Whether an item type is named (non-null setup) and held by a character.
// AI areas: by name in the level's AI data, the bit of an area, the bit of
// the instance's current trigger area; -1 for none (no bit above 63).
AIConvexArea* AIGame_FindArea(AISystem* system, const char* name);
int32_t AIGame_AreaBit(AISystem* system, const AIConvexArea* area);
int32_t AIGame_TriggerAreaBit(const AIScriptInstance* instance);
// The bit of the setup's area, else of the instance's current trigger area.
int32_t AIGame_AreaBitOrCurrent(AISystem* system, const AIScriptInstance* instance, uintptr_t setup);
inline bool AIGame_HasAreaBit(const CharacterInstance* c, int32_t bit)
{
    return c && bit >= 0 && bit < 64 && ((c->areaMask >> bit) & 1u);
}
// Inside the area's box: turned by minus its yaw, |x| <= half-width,
// -0.1 <= y <= height, |z| <= half-depth.
bool AIGame_InAreaBox(const AIConvexArea* area, const float* point);
AIConvexLocator* AIGame_FindLocator(AISystem* system, const char* name);
AIConvexLocatorSet* AIGame_FindLocatorSet(AISystem* system, const char* name);

uintptr_t AIGame_SetupArea(AISystem* system, const char* word);
uintptr_t AIGame_SetupLocator(AISystem* system, const char* word);
uintptr_t AIGame_SetupLocatorSet(AISystem* system, const char* word);
uintptr_t AIGame_SetupCharacterKey(AISystem* system, const char* word);
uintptr_t AIGame_SetupCharType(AISystem* system, const char* word);
uintptr_t AIGame_SetupVariant(AISystem* system, const char* word);
uintptr_t AIGame_SetupBoltType(AISystem* system, const char* word);
uintptr_t AIGame_SetupAnimAction(AISystem* system, const char* word);
uintptr_t AIGame_SetupFloatBits(AISystem* system, const char* word);
uintptr_t AIGame_SetupSpawnSet(AISystem* system, const char* word);
uintptr_t AIGame_SetupAbility(AISystem* system, const char* word);
uintptr_t AIGame_SetupWordItself(AISystem* system, const char* word);
uintptr_t AIGame_SetupGroupNumber(AISystem* system, const char* word);
uintptr_t AIGame_SetupCapability(AISystem* system, const char* word);

// The type index of a character type name (-1 when none) and a character's type name.
int32_t AIGame_CharTypeByName(const char* name);
const char* AIGame_TypeName(const CharacterInstance* c);

// Game-wide words the conditions read; the game's own code keeps them.
struct AIGameWorldState {
    // Action ids from the game's data, -1 until named.
    int16_t ledgeAction = -1;
    int16_t swimAction = -1;
    int16_t celebrateAction = -1;
    uint32_t partyUnderCover = 0;
    int32_t baddiesSeeingPlayers = 0;
    float dropBackInTimer = 0.0f;
    float alertTime = 0.0f;
    float alertPosition[3] = {};
    int32_t partyCount = 0;
    int32_t superCarrySlot = -1;
    uint8_t musicOn = 0;
    uint32_t musicOther = 0;
    uint8_t activeSwords = 0;
    uint32_t playMode = 0;
    uint32_t demoFreeplay = 0;
    uint32_t miniCutRunning = 0;
    uint32_t miniCutCamera = 0;
    uint64_t unlockedAbilities = 0;
    uint8_t spawnSetAlive[33] = {}; // per spawn set 1 to 32
    uint8_t demo = 0;          // the engine's demo byte
    float screenWipe = 0.0f;   // the framework's screen-wipe amount
    // The level clock that stops while the framework's menus are up.
    float levelClockNoMenus = 0.0f;
    // Per character slot, bit n: slot n seen.
    const uint64_t* lineOfSight = nullptr;
    float cameraPosition[3] = {};
    float cameraForward[3] = {0.0f, 0.0f, 1.0f};
    // Per character slot: the super-carry slot byte the character holds (null: all 0).
    const uint8_t* superCarrySlots = nullptr;
};
extern AIGameWorldState gAIGameWorld;
uintptr_t AIGame_SetupSide(AISystem* system, const char* word);
uintptr_t AIGame_SetupLevel(AISystem* system, const char* word);
uintptr_t AIGame_SetupParam(AISystem* system, const char* word);
uintptr_t AIGame_SetupObstacle(AISystem* system, const char* word);
uintptr_t AIGame_SetupSpecial(AISystem* system, const char* word);
uintptr_t AIGame_SetupBlowUp(AISystem* system, const char* word);
// The level's magic target of that name.
uintptr_t AIGame_SetupMagic(AISystem* system, const char* word);
uintptr_t AIGame_SetupAnyGizmo(AISystem* system, const char* word);
uintptr_t AIGame_SetupItemType(AISystem* system, const char* word);
// The level's gizmo of that type and name (a dotted name: a complex gizmo's
// child); null for an unknown type or name.
struct GizmoHead* AIGame_FindGizmoOfType(int32_t type, const char* name);
// Setups of the level gizmo families: a lever, an item, the level flow's box.
uintptr_t AIGame_SetupLever(AISystem* system, const char* word);
uintptr_t AIGame_SetupItem(AISystem* system, const char* word);
uintptr_t AIGame_SetupFlowBox(AISystem* system, const char* word);
uintptr_t AIGame_SetupSock(AISystem* system, const char* word);
// A scene object's place in the level scene (-1 none); a magic target whose
// platform bit is set; a locomote construction; a special's animation record.
uintptr_t AIGame_SetupSceneObject(AISystem* system, const char* word);
uintptr_t AIGame_SetupMagicPlatform(AISystem* system, const char* word);
uintptr_t AIGame_SetupLocomote(AISystem* system, const char* word);
uintptr_t AIGame_SetupSpecialAnim(AISystem* system, const char* word);
