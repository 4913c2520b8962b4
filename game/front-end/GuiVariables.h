#pragma once

// The GUI variable list: named records the GUI pages read (flags the game
// publishes), found by name and made on first use. They live for the run.

#include <cstdint>

struct GuiVariable;

constexpr int32_t kGuiVariableCapacity = 64;
constexpr int32_t kGuiVariableNameBytes = 32;

// The record of the name (case-insensitive), made cleared when there is
// none; null for a null or empty name or when the list is full.
GuiVariable* GuiVariable_FindOrCreate(const char* name);
// The record of the name, or null.
GuiVariable* GuiVariable_Find(const char* name);
int32_t GuiVariable_Count();
// Empties the list (records handed out before are gone).
void GuiVariables_Clear();
