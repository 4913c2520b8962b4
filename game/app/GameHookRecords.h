#pragma once

// The hook records the shared gameplay code reads: switches and tuning values
// set once at start-up. The routines they once named are called directly.

#include <cstdint>

struct CharacterInstance;

// The magic-target gizmo reads its record (C) as the game mode's magic settings
// (gGizmoMagicSettings); the spell-letter (B) and construction (A) records are
// their units' own (gSpellItOptions, gLocomoteHighlight).

// The spell interface record's switches, bytes 0-7.
struct SpellInterfaceRecord {
    uint8_t bytes[8] = {};
};
extern SpellInterfaceRecord gSpellInterface;

// The bolt interface record's switches and homing values; the live bolts take
// them over at start-up.
struct BoltInterfaceRecord {
    uint8_t bytes[4] = {};
    float floats[2] = {};
};
extern BoltInterfaceRecord gBoltInterface;

// The target-list interface record's switches.
struct TargetListInterfaceRecord {
    uint8_t bytes[2] = {};
};
extern TargetListInterfaceRecord gTargetListInterface;

// The character hooks record's switch.
struct CharacterHooksRecord {
    uint8_t enabled = 0;
};
extern CharacterHooksRecord gCharacterHooks;

// The item interface record's switches.
struct ItemInterfaceRecord {
    uint8_t bytes[2] = {};
};
extern ItemInterfaceRecord gItemInterface;

// The game hooks record's counting rule.
extern int32_t (*gCountsAsPlayerHook)(CharacterInstance* first, CharacterInstance* second);

// Fills the records above with this game's functions and settings.
void GameHookRecords_Install();
// Back to nothing installed (tests).
void GameHookRecords_Reset();
