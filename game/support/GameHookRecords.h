#pragma once

// The hook records the shared gameplay code reads: switches, tuning values
// and callbacks installed once at start-up (a null callback means the
// module's default).

#include <cstdint>

// The interface records of the magic-target (C), spell-letter (B) and
// construction (A) gizmos.
struct MagicGizmoRecord {
    uint8_t bytes[4] = {};
    float floats[2] = {};
    void (*callback)() = nullptr;
};
extern MagicGizmoRecord gConstructionRecordA;
extern MagicGizmoRecord gSpellLetterRecordB;
extern MagicGizmoRecord gMagicTargetRecordC;

// The spell interface record: bytes 0-7 and seven callbacks.
struct SpellInterfaceRecord {
    uint8_t bytes[8] = {};
    void (*callbacks[7])() = {};
};
extern SpellInterfaceRecord gSpellInterface;
