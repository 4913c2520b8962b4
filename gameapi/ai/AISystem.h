#pragma once

// The AI system's run-time records as the framework's built-in script
// handlers see them: the system with its players, node list, level data and
// edge groups, the creatures with their AI records, and the AI groups. The
// AI system owns them; each struct holds the fields the framework touches.

#include <cstdint>

struct AILevelData; // AIData.h: locators, areas, graphs of a scene slot
class AIConvexLocator;

// A player's character record.
class Brain;

struct AICharacter {
    const char* name;
    float position[3];
    Brain* brain; // null when none
};

struct AIPlayer {
    AICharacter* character;
    void* magicTarget; // the magic target the player node holds (a game gizmo), null none
};

// A node of the AI system's node list.
struct AIGraphNode {
    AIGraphNode* next;
    AIGraphNode* prev;
    float position[3];
};

// A trigger area: bit 2 of its flag byte marks a baddy inside.
struct AITriggerArea {
    const char* name;
    uint8_t flags;
};

struct AICreature;
class Brain;
class ConvexNode;
struct AIScriptInstance;

struct AIGroupMember {
    AIGroupMember* next;
    AIGroupMember* prev;
    AICreature* creature;
};

struct AIGroup {
    AIGroupMember* first;
    AIGroupMember* last;
    int32_t count;
    AICreature* leader;
    // The manager's group list and the formation.
    AIGroup* nextGroup;
    AIGroup* prevGroup;
    char* name;
    float sideSpacing;
    float rankSpacing;
    uint32_t formation; // 0 Rows, 1 Train
};

// The creature's first movement object: its mode word.
struct AIMoveObject {
    int32_t mode;
    uint32_t flags; // bit 4 moves in 3-D; low byte 1 with bit 0x10000: a follower waiting for its leader
};

// Bits of a creature's AI record.
constexpr uint32_t kAINoShadows = 0x2000;     // flags
constexpr uint32_t kAICircleClockwise = 0x80; // direction
// Behaviour flags set by the flag actions.
constexpr uint32_t kAIBehaveDontPush = 0x4;
constexpr uint32_t kAIBehaveShadowTerrain = 0x10;
constexpr uint32_t kAIBehaveFlatTerrain = 0x20;
constexpr uint32_t kAIBehaveNoTerrain = 0x40;
constexpr uint32_t kAIBehaveDontUseShadowTerrain = 0x100;
constexpr uint32_t kAIBehaveNoLosCheck = 0x1000;
constexpr uint32_t kAIBehaveCanSeeBehind = 0x2000;
constexpr uint32_t kAIBehaveNoFullPathSearch = 0x100000;

// The creature's AI record.
struct AICreatureAI {
    uint32_t flags;
    uint32_t behaviour;
    uint32_t direction;
    float extraCastLength;
    AIGroup* group;
    uint32_t zoneAbility; // bit n: the zone of bit number n
    float position[3];
    AILevelData* levelData;
    float stuckTime;
    AIMoveObject* firstObject;
};

// Bits of a creature's flags word.
constexpr uint32_t kAICreatureIgnoreWallSplines = 0x20;
constexpr uint32_t kAICreatureCheckWallSplines = 0x40;
constexpr uint32_t kAICreatureThreat = 0x200;
constexpr uint32_t kAICreatureRequiresLOS = 0x8000;
constexpr uint32_t kAICreaturePathBlocked = 0x40000;

struct AICreature {
    AICreatureAI* ai;
    float position[3];
    const char* name;
    AICreature* opponent;
    float opponentDistance;
    AICreature* nearestOpponent;
    float nearestOpponentDistance;
    uint32_t path; // set while the creature follows a path
    uint32_t flags;
    AIConvexLocator* respawnLocator;
    float facingTarget[3];
    uint8_t origin; // node number, 255: none
    // The per-character AI update's fields: this frame's goal, the brain's
    // wish and the point handed to the locomotion.
    Brain* brain;
    AIScriptInstance* scriptInstance;
    AIScriptInstance* scriptOverride;
    uint32_t aiFlags;        // bits 0-3 goal mode, 14 initialised, 18 path blocked, 21-24 a countdown
    float goalPoint[3];
    ConvexNode* goalNode;
    float targetRadius;
    float goalRadius;
    void* goalCharacter;     // the game's character record the goal follows
    float steerPosition[3];
    float stopDistance;
    float movePoint[3];
    float moveRadius;
    uint8_t gait;            // 0 run, 1 walk, 2 tiptoe
    uint32_t edgePermissions;
    uint8_t frameBytes[2];
    // What the game's conditions read.
    uint8_t activation;   // 2 active
    uint8_t spawnerIndex; // 255 none
    uint32_t spawnCount;
    uint8_t pathStatus;   // bit 2: cannot reach the destination
    uint32_t capability;  // tested against the capability table's masks
    float destination[3];
    float followDistance;    // cleared at every new line
    // The fighting rows' steering: the margin kept when closing in, and the move state the AI
    // reads (0 plain, 1 backing off, 2 a ranged stand-off).
    float approachMargin;
    uint8_t moveState;
    uint8_t controlSystem;   // 0 standard, 1 rotational
};

// The creature's capability word; its routes admit the graph's links by the
// same move bits, so the edge permissions follow it.
inline void AICreature_SetCapability(AICreature& creature, uint32_t word)
{
    creature.capability = word;
    creature.edgePermissions = word;
}

struct AISystem {
    AIPlayer* firstPlayer;
    AIPlayer* secondPlayer;
    AIPlayer* nearestPlayer;
    AIGraphNode* nodeHead;
    AIGraphNode* nodeTail;
    int32_t nodeCount;
    AILevelData* levelData;
    AIPlayer playerRecords[2]; // what firstPlayer and secondPlayer point at once set
};

// Gives the system its two players (null: that player is absent); the game
// owns the characters, which stay valid until the next call.
void AISystem_SetPlayers(AISystem* system, AICharacter* first, AICharacter* second);

