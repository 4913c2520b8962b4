#pragma once

#include <cstdint>

// Field functions with which the Win32 layer's walkers step through resource
// templates, and the scan codes that mark a key message as an extended key.

// One step of a walk: the address after the item at the given address.
using SkipItemFunction = const void* (*)(const void* address, void* parameter);

// Applies the step count times from start; the bytes covered (0 for a count
// of 0 or less), also kept as the last skip size.
uint32_t SkipItems(const void* start, SkipItemFunction step, int count, void* parameter);
uint32_t GetLastSkipSize();

// The resource-walk flag; Set returns the previous value.
bool SetResourceWalkFlag(bool flag);
bool GetResourceWalkFlag();

// Bytes that round value up to a multiple of alignment; 0 for alignment 0.
uint32_t GetPadding(uint32_t value, uint32_t alignment);
// Rounds offset up to the smaller of alignment and the packing limit (0, so
// the offset comes back unchanged: template fields are read packed).
uint32_t AlignField(uint32_t offset, int alignment);

// True for the 13 scan codes of the keys that Windows marks as extended.
bool IsExtendedScanCode(int scanCode);
