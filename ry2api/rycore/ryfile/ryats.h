#pragma once

// Animated-texture scripts: small text programs compiled into 16-bit codes,
// kept on one engine-wide list that the texture animation code runs.

#include <cstdint>

constexpr int RY_ATS_ENTRY_POINTS = 32;
constexpr int RY_ATS_EXPORTS = 32;
constexpr int RY_ATS_LABELS = 64;
constexpr int RY_ATS_EXTERNAL_NAMES = 256;
constexpr int RY_ATS_NAME_CHARS = 20;
constexpr uint32_t RY_ATS_HEAP_RECORD = 1024;

enum : uint16_t {
    RY_ATS_TEX = 0, RY_ATS_TEXR = 1, RY_ATS_TEXADJ = 2, RY_ATS_TEXADJR = 3, RY_ATS_WAIT = 4, RY_ATS_RATE = 7,
    RY_ATS_GOTO = 9, RY_ATS_GOSUB = 10, RY_ATS_BTEX = 11, RY_ATS_RET = 12, RY_ATS_REPEAT = 13, RY_ATS_REPEND = 14,
    RY_ATS_UNTILTEX = 15, RY_ATS_END = 16, RY_ATS_XREF = 17,
};

struct RyAtsExport {
    uint16_t name;     // external-name index
    uint16_t position; // code position
};

// A compiled script; its code words follow the record (RyAtsCode).
struct RyAtsScript {
    RyAtsScript* next;
    RyAtsScript* prev;
    char name[33];
    int32_t on[RY_ATS_ENTRY_POINTS];
    int32_t off[RY_ATS_ENTRY_POINTS];
    uint32_t onMask;
    uint32_t offMask;
    RyAtsExport exports[RY_ATS_EXPORTS];
    uint32_t exportCount;
    int16_t codeLength; // in words
    uint16_t flags;
    uint16_t scriptMask;
};
inline uint16_t* RyAtsCode(RyAtsScript* script)
{
    return reinterpret_cast<uint16_t*>(script + 1);
}

// The engine-wide list of compiled scripts, newest first.
extern RyAtsScript* RyAtsScriptList;
// The shared external-name table.
extern char RyAtsExternalNames[RY_ATS_EXTERNAL_NAMES][RY_ATS_NAME_CHARS + 1];
extern int32_t RyAtsExternalCount;
// Set when the script list is read from the pak named after it.
extern uint8_t RyAtsUsePak;

// Compiles one script from the open file. With a cursor the record is placed
// at *cursor (aligned for its pointers) and the cursor advanced past its code, never past
// limit (null: 1,024 bytes); without one it takes 1,024 bytes of heap.
// Null when the script does not fit, overflows a table or no parser is free.
RyAtsScript* RyAtsRead(uint32_t fileHandle, uint8_t** cursor, uint8_t* limit = nullptr);
// Loads every script the list names (the last line first); 0, or -1 when the
// list's pak exists but has no usable size.
int RyAtsLoadList(const char* listPath, uint8_t** cursor, uint8_t* limit);
// Opens the path, compiles it into the arena and closes it; null when it cannot be opened.
RyAtsScript* RyFileLoadAts(const char* path, uint8_t** cursor, int unused0 = 0, int unused1 = 0);
// Unlinks every script and empties the external names (heap records are freed).
void RyAtsReset();
