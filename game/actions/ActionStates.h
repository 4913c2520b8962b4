#pragma once

// The per-character state of special moves, disabled states, riders and the
// hit steps, kept in the character record.

#include <cstdint>

struct CharacterInstance;

// State bits of a character's move (CharSpecialMove::bits).
constexpr uint32_t kSmBitMoveAction = 0x1;
constexpr uint32_t kSmBitContinueAttack = 0x2;
constexpr uint32_t kSmBitContinueAction = 0x4;
constexpr uint32_t kSmBitByAttack = 0x8;
constexpr uint32_t kSmBitByAction = 0x10;
constexpr uint32_t kSmBitDisarmed = 0x20;
constexpr uint32_t kSmBitVoiceOrHurt = 0x40;
constexpr uint32_t kSmBitPartnerFree = 0x80;
constexpr uint32_t kSmBitHitKey = 0x100;
constexpr uint32_t kSmBitSettleKey = 0x200;
constexpr uint32_t kSmBitCursorUsed = 0x400;
constexpr uint32_t kSmBitThrown = 0x800;
constexpr uint32_t kSmBitNearObstacle = 0x1000;
constexpr uint32_t kSmBitMoveOver = 0x2000;

// A character's part in a move.
struct CharSpecialMove {
    int8_t move = -1;
    int16_t anim = -1;       // the action it plays in the move
    int8_t phase = -1;
    uint8_t chain = 0;
    uint32_t bits = 0;
    float disarmTime = 0.0f;
    float throwTime = 0.0f;
    float meter = 0.0f;
    float mashTimer = 0.0f;
    float targetingTime = 0.0f;
    float targetHold = 0.0f;
    float flashTime = 0.0f;
    float reference[3] = {};  // the attacker's reference position (a victim: its copy)
    uint16_t baseYaw = 0;     // an attacker's; a victim's copy
    uint64_t met[2] = {};
    CharacterInstance* target = nullptr; // what a targeting move aims at
    int8_t targetKind = -1;  // 2 character, -1 none
    uint8_t targetFlags = 0; // bit 0 line of sight blocked, bit 1 far
    float coolDown = 0.0f;   // a player's special-move cool-down
    float cursor[3] = {};    // the aiming cursor on the screen (x, y in -1..1)
    float cursorVelocity[3] = {};
};
// Webbed, deactivated and whip-tied characters, and the spreading zap.
struct CharDisabledState {
    uint8_t struggleCount = 0;
    uint8_t hops = 0;
    float zapSpreadDelay = 0.0f; // 0 none
    float bounceTimer = 0.0f;
    float bounceOffset = 0.0f;   // the vertical draw offset of a hopping tied character
    const CharacterInstance* tetherSource = nullptr;
    float tetherPoint[3] = {};   // the holder's anchor point
    uint8_t operatedMachine = 0; // kept off unless someone operates it
};

// A rider carried on a host, or the host.
struct CharRiderLink {
    uint8_t mode = 0;  // 0 none, 1 host, 2 rider
    uint8_t flags = 0; // bit 0 does not steer, bit 1 reads the host's pad, bit 2 linked by a spawn group
    CharacterInstance* partner = nullptr;
    int16_t hostLocator = -1;
    int16_t riderLocator = -1;
    float offset[3] = {};
    float turnSpeed = 0.0f;
};

// The recoil, the targeted death flight and the hover jump.
struct CharRecoilState {
    float speed = 0.0f;           // the recoil's horizontal speed
    float fallStartHeight = 2000000.0f; // 2000000: none
    uint8_t hoverState = 0;       // 1 hovering
    float hoverTime = 0.0f;
    float savedVelocityY = 0.0f;  // the vertical velocity the character update kept
    uint8_t touching = 0;         // the movement touched a surface this frame
};
