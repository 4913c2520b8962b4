#pragma once

// The flow-box commands' shared look-ups and the game state they switch.

#include "game/gizmos/GizmoFlow.h"

#include <cstdint>

class GizmoBase;

// The game's effect switches, one byte per id, and the loaded level's mask of
// the effects switched off (bit n of word n / 32).
constexpr int32_t kAIGameEffectSwitches = 128;
extern uint8_t gAIGameEffectSwitch[kAIGameEffectSwitches];
extern uint32_t gAIGameLevelEffectOff[kAIGameEffectSwitches / 32];

// The value of the first word holding the key (anywhere, case-insensitive)
// with one more character, the separator, skipped; null when absent.
const char* AIGame_FlowKeyValue(char** words, int32_t count, const char* key);
// Whether a word equals the literal (case-insensitive).
bool AIGame_FlowHasWord(char** words, int32_t count, const char* literal);

// A gizmo of the type (-1 any) by name: first among the parts of the graph's
// own complex gizmo, then among the level's managed gizmos.
GizmoBase* AIGame_FlowNamedGizmo(GIZFLOW* flow, int32_t type, const char* name);
// The gizmo the words name ("name=", "type="); *on is false when any word
// holds "FALSE". Null without "name=".
GizmoBase* AIGame_FlowGizmoByWords(GIZFLOW* flow, char** words, int32_t count, bool* on);
