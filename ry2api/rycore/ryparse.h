#pragma once

// The engine's keyword-file parser: lines and words of 8-bit or 16-bit text,
// comments after a semicolon, double-quoted words, numbers, and command tables
// that dispatch a line's first word by level. Four records in static storage;
// nothing is allocated.

#include <cstdint>

struct RyParser;
using RyParHandler = void (*)(RyParser*);
using RyParHandlerEx = void (*)(RyParser*, void*);

struct RyParCommand {
    const char* name; // null ends the table
    RyParHandler handler;
};
struct RyParCommandEx {
    const char* name;
    RyParHandlerEx handler;
};

constexpr int RY_PAR_RECORDS = 4;
constexpr int RY_PAR_READ_BYTES = 4096;
constexpr int RY_PAR_BUFFER_BYTES = 1024;
constexpr int RY_PAR_BANKS = 3;
constexpr int RY_PAR_LEVEL_SLOTS = 8;
constexpr int RY_PAR_MAX_LEVEL = 6;

struct RyParser {
    uint8_t* readBuffer; // null: the record is free
    uint32_t file;       // engine file handle
    char name[256];
    alignas(2) char line[RY_PAR_BUFFER_BYTES];
    alignas(2) char word[RY_PAR_BUFFER_BYTES];
    // The buffers in use; a reader may point them at larger power-of-two
    // buffers of its own (16-bit aligned for wide text).
    char* linePtr;
    char* wordPtr;
    int32_t lineSize;
    int32_t wordSize;
    int32_t wordPos;
    int32_t offset;      // next byte to consume
    int32_t firstOffset; // first byte in the read buffer
    int32_t lastOffset;  // last byte in the read buffer, -1 before the first read
    const RyParCommand* tables[RY_PAR_BANKS][RY_PAR_LEVEL_SLOTS];
    const RyParCommandEx* tablesEx[RY_PAR_BANKS][RY_PAR_LEVEL_SLOTS];
    int32_t level; // -1: no table pushed
    uint32_t fileSize;
    uint8_t wide; // 1: began FF FE, 2: began FE FF
    uint8_t utf8; // 1: began EF BB BF, 2: began BB EF BF
    uint8_t ownsFile; // 1: the memory file was made by RyParOpenMem, so closing the parser closes it
};

RyParser* RyParCreate(uint32_t fileHandle);
RyParser* RyParOpenFile(const char* path);
RyParser* RyParOpenMem(const char* name, void* buffer, uint32_t size);
// Frees the record; the caller's file stays open. The memory file
// RyParOpenMem made is the parser's own and is closed with it (no caller
// holds its handle).
void RyParClose(RyParser* parser);
// Frees the record and closes its file.
void RyParCloseFile(RyParser* parser);
// Opens the parser's file again by its name (closing the old handle when it
// is still open) and goes on reading at the next unread byte; parsers over
// memory are left alone.
void RyParReopen(RyParser* parser);

int32_t RyParNextLine(RyParser* parser);
int32_t RyParNextLineW(RyParser* parser);
int32_t RyParNextWord(RyParser* parser);
int32_t RyParNextWordW(RyParser* parser);
int32_t RyParGetInt(RyParser* parser);
// A word as RyParGetInt reads it: decimal, or hexadecimal after "0x" or "$".
int32_t RyParParseInt(const char* word);
float RyParGetFloat(RyParser* parser);

int32_t RyParPushCommands(RyParser* parser, const RyParCommand* table);
int32_t RyParPushCommandsEx(RyParser* parser, const RyParCommandEx* table);
int32_t RyParPushCommandSet(RyParser* parser, const RyParCommand* const* tables, int32_t count);
void RyParPopCommands(RyParser* parser);
int32_t RyParDoCommand(RyParser* parser);
// Reads the rest of the file with a command table: pushes it (when a level
// is free), dispatches the first word of every line and pops back to the
// level the parser had.
void RyParRunCommands(RyParser* parser, const RyParCommand* table);
int32_t RyParDoCommandEx(RyParser* parser, void* argument);

// The unknown-word handler of the calling thread; returns the previous one.
RyParHandler RyParSetUnknownHandler(RyParHandler handler);
// Where the most recently read word of the calling thread began in its line.
int32_t RyParLastWordPos();

// The 8-bit form of a 16-bit unit: below 256 kept, a few typographic signs
// mapped to their Windows-1252 bytes, anything else '?'.
uint8_t RyParNarrow(uint16_t unit);
// The current word as 8-bit text (narrowed in wide mode), cut to size - 1.
int32_t RyParWordText(const RyParser* parser, char* out, int32_t size);
// Moves to the next word of the line and copies it as RyParWordText does;
// false (out emptied) at the end of the line.
bool RyParReadWord(RyParser* parser, char* out, int32_t size);
// The 16-bit unit at index i of a wide buffer (modulo its size in units).
uint16_t RyParUnit(const char* buffer, int32_t sizeBytes, int32_t i);
