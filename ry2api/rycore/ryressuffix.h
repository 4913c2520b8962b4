#pragma once

// Resource file suffixes: a name's resource type by its suffix, and the suffix
// of a type on a platform, through the file layer's suffix table.

#include <cstdint>

struct RyMemHeap;

constexpr int RY_PLATFORM_CODE = 4;

int RyGetPlatformCode();
// The type of the first table entry whose suffix ends the name, else -1.
// A length of 0 measures the name.
int RyResTypeFromName(const char* name, int length);
// Writes the suffix of a type on a platform (-1: this build's); 0 when it is
// longer than maxLength (out untouched), else 1.
int RyResSuffix(char* out, int maxLength, int type, int platform);
// The engine's global heap (the first entry of the heap table).
RyMemHeap* RyMemGetGlobalHeap();
