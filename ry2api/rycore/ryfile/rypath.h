#pragma once

// Path normalising, path parts and the platform file-suffix table.

#include <cstdint>

// Canonical form: '\' only, "." and empty parts dropped, ".." folded. Bounded
// by outputSize. Returns 1.
int RyPathNormalise(char* output, int outputSize, const char* input);
// Each returns the length written.
int RyPathGetDir(char* output, const char* path);      // up to and including the last separator
int RyPathGetFileName(char* output, const char* path); // after the last separator
int RyPathGetBaseName(char* output, const char* path); // the file name without its extension
int RyPathGetExt(char* output, const char* path);      // after the last '.', without the dot

// Completes a name with "_" tag (null: "RUV") "." extension unless it already
// ends so; an existing extension is replaced. 0 on failure, else 1.
int RyPathPlatformName(char* out, const char* path, const char* extension, int outSize, const char* tag);
inline int RyPathPlatformNameDefault(char* out, const char* path, const char* extension, int outSize)
{
    return RyPathPlatformName(out, path, extension, outSize, nullptr);
}
// The engine core's name for the same builder (argument order as it calls it).
inline int RyFileBuildPlatformName(char* out, const char* name, const char* extension, int outSize, const char* tag)
{
    return RyPathPlatformName(out, name, extension, outSize, tag);
}

// Platform file-suffix table: the suffix stored reversed, lower case.
struct RyFilePlatformExt {
    char suffix[13];
    int8_t kind;
    uint8_t platform;
    int8_t length;
};
constexpr int RY_FILE_PLATFORM_EXT_ROWS = 96;
extern RyFilePlatformExt RyFilePlatformExtTable[RY_FILE_PLATFORM_EXT_ROWS];
extern int32_t RyFilePlatformExtCount;

// Clears and fills the suffix table (70 rows). Two names for the one set-up.
void RyFileBuildPlatformExtTable();
inline void RyResSuffixTableInit(int /*selector*/)
{
    RyFileBuildPlatformExtTable();
}
// Copies the file suffix of the kind for the platform (-1: the running one,
// 4) into destination; 0 when there is none or it does not fit capacity
// bytes with its zero.
int RyFileGetPlatformExt(char* destination, int32_t capacity, int32_t kind, int32_t platform);
// Copies the name and cuts off a known platform suffix; its kind, else -1.
int RyFileStripPlatformExt(char* output, const char* name);
