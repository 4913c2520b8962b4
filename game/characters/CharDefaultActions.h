#pragma once

// The default action slots a character's movement and idle logic play: the
// game's ids, the type's own actions, and the situation (held item, water,
// take-over, stances).

#include <cstdint>

struct CharacterInstance;
struct ItemType;

// Slot indexes: 0 is the base idle (+4960), slot i the i16 at +4960 + 2i.
enum : int32_t { kDefIdle, kDefTiptoe, kDefWalk, kDefRun, kDefIn, kDefOut, kDefShoot, kDefShootBack = 7,
    kDefShootQuick = 10, kDefJump = 11, kDefLand = 12, kDefTurn = 13, kDefPairA = 14, kDefPairB = 15,
    kDefHeld = 16, kDefSlotCount = 22 };

// The game-wide ids (the game core installs them at start-up; -1 none).
struct CharDefaultActionIds {
    int16_t slots[kDefSlotCount];
    int16_t water[4];          // idle, tiptoe, walk, run
    int16_t waterInZone[4];    // in a flagged camera zone
    int16_t takenOver[4];      // idle, walk, tiptoe, run
    int16_t stateIdle;         // state bit 18
    int16_t stancePairA[2];    // +4546 bit 7: idle, then the movement slots
    int16_t stancePairB[2];    // +4546 bit 4
    int16_t heldItem[3];       // an item type without held-item actions
    int16_t cutsceneAction;    // the character action that keeps the defaults
    int16_t waitAction;        // the character action of waiting
    int16_t waitAnimation;
};
extern CharDefaultActionIds gCharDefaultActionIds;
CharDefaultActionIds CharDefaultActionIds_None();

int16_t* Character_DefaultActionSlot(CharacterInstance* c, int32_t slot);
// The character's own jump and landing animations (its jump and land slots).
int16_t Character_JumpAnim(const CharacterInstance* character);
int16_t Character_LandingAnim(const CharacterInstance* character);
void Character_SetDefaultActions(CharacterInstance* c, int32_t keepSituation);
