#pragma once

// String banks: the game's texts by label, loaded from table-shaped keyword
// files (a header naming the label, language, platform and type columns).

#include <cstdint>

constexpr int RY_STRING_BANKS = 5;
constexpr int RY_STRING_BANK_BUCKETS = 100;
constexpr int RY_STRING_BANK_BUFFERS = 256;
constexpr uint32_t RY_STRING_BANK_BUFFER_BYTES = 2048;

struct RyStringBankEntry {
    const char* label;
    const char* platform; // null: every platform
    const char* type;
    const char* text;
    RyStringBankEntry* next;
};

struct RyStringBank {
    uint8_t callerMemory;
    char* buffers[RY_STRING_BANK_BUFFERS];
    int32_t bufferIndex;
    uint32_t bytesLeft;
    RyStringBankEntry* entries;
    int32_t entryCount;
    int32_t lineCount;
    RyStringBankEntry* buckets[RY_STRING_BANK_BUCKETS];
};

extern RyStringBank RyStringBanks[RY_STRING_BANKS];
// The text a failed lookup returns (one blank); callers may compare addresses.
extern const char* const RyStringBankMissing;

void RyStringBankSetCurrent(int32_t bank);
int32_t RyStringBankLoad(const char* path, const char* labelColumn, const char* languageColumn);
const char* RyStringBankFind(const char* label, const char** outLabel = nullptr);
void RyStringBankSetPlatform(const char* platform);
void RySetContextName(const char* type);

