#pragma once

// The extras (cheats) of the gameplay support routines.

#include <cstdint>

// The switched-on extras' flags ANDed with the 64-bit mask (low, high words).
uint64_t Extras_MaskFlags(uint32_t maskLow, uint32_t maskHigh);
// Whether the extra of that name is switched on.
int32_t Extras_IsOn(const char* name);
// Set while the extras multipliers are suspended.
extern uint8_t Extras_Suspended;
// The index of the extra of that name, or -1.
int32_t Extras_FindByName(const char* name);
// Records that the extra is found in that level / area.
void Extras_SetFoundInLevel(int32_t extra, int32_t level);
void Extras_SetFoundInArea(int32_t extra, int32_t area);
// The debris (particle type) index of a name, or -1.
int32_t Debris_FindByName(const char* name);
// The phobia bits of the layer entry the name index gives the name; 0 when unknown.
uint32_t TypeTable_IdByName(const char* name);
