#pragma once

// What the aiming routines add to the target record and the target lists:
// kind and visibility helpers and the state bits of the kind word. The record
// lives inside the character, so this header stands alone.

#include "game/spells/TargetRules.h"

#include <cstdint>

// Kind word: bits 0-3 the kind, 4-5 the visibility, then the state bits; the
// record's sub-index and bolt bytes are its third and fourth bytes.
constexpr uint32_t kTargetVisibilityMask = 0x30;
constexpr uint32_t kTargetLocked = 0x40;
constexpr uint32_t kTargetHasSubIndex = kTargetHasSub;
constexpr uint32_t kTargetMarkerMoving = 0x100;
constexpr uint32_t kTargetKept = kTargetReleased;
constexpr uint32_t kTargetLockAnim = kTargetHeld;

enum : int32_t {
    kTargetNone = 1,
    kTargetCharacter = 2,
    kTargetObjectSecond = 3, // a level object whose position is the second point
    kTargetObjectStored = 4, // a level object whose position is stored further on
    kTargetDestroyable = 5,
    kTargetObstacle = 6,
    kTargetItem = 8,
    kTargetMagic = 9,
    kTargetSpellPoint = 10,
    kTargetConstruction = 11,
};

enum : int32_t {
    kTargetVisible = 0,
    kTargetBlocked = 1,
    kTargetOutOfRange = 2,
    kTargetHiddenZone = 3,
};

// The character's ranged status bits: it has a target; a fire request is posted.
constexpr uint32_t kHasTarget = 0x1000;
constexpr uint32_t kFireRequested = 0x40000;

inline int32_t Target_Kind(uint32_t kind) { return static_cast<int32_t>(kind & kTargetKindMask); }
inline int32_t Target_Visibility(uint32_t kind) { return static_cast<int32_t>((kind & kTargetVisibilityMask) >> 4); }
inline uint32_t Target_WithVisibility(uint32_t kind, int32_t visibility)
{
    return (kind & ~kTargetVisibilityMask) | ((static_cast<uint32_t>(visibility) & 3u) << 4);
}
// A list entry keeps the record's sub-index in the third byte of its word.
inline uint32_t Target_EntryWord(const TargetRecord& r)
{
    return (r.word & 0xFF00FFFFu) | (static_cast<uint32_t>(r.subIndex) << 16);
}
inline uint8_t Target_EntrySubIndex(uint32_t word) { return static_cast<uint8_t>(word >> 16); }
