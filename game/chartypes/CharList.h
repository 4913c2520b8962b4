#pragma once

// The character list read from "chars\chars.txt" (at most 700 characters).

#include <cstdint>

struct RyParser;
struct CharacterParams;

struct CharListEntry {
    char name[32] = {};
    uint32_t kindFlags = 0;       // the class flags: 0x2000 vehicle, 0x40000000 non-character
    uint32_t definitionFlags = 0; // kCharDefNoAwkwardLocator marks exclusions
    uint8_t awkwardLocator = 255; // 255: unset
    const char* displayName = nullptr; // localised name, null none
    uint16_t modelCharacter = 0xFFFF;  // "use_model", 0xFFFF none
    CharacterParams* params = nullptr; // the type's game record
    float mass = 1.0f;
    float radius = 0.5f;
    float bottom = -0.5f; // "miny"
    float top = 0.5f;     // "maxy"
    float modelScale = 1.0f;
    uint32_t entryFlags = 0; // kEntry* bits
    uint8_t paintingMode = 0; // 0 any scene, 1 "painting_only", 2 "painting_never"
    // The movement, animation-choice and pose callbacks.
    void (*callbacks[3])(struct CharacterInstance*) = {};
};
constexpr uint32_t kEntryRespawn = 0x1;
constexpr uint32_t kEntryDontPush = 0x2;
constexpr uint32_t kEntryOnlyActiveWhenTakenOver = 0x4;
constexpr uint32_t kCharKindNoAwkwardLocator = 0x40002000;
constexpr uint32_t kCharDefNoAwkwardLocator = 0x3;

extern CharListEntry* gCharList;
extern int32_t gCharListCount;
// The character system's limit on blend-shape distance.
extern float gCharSysMaxBlendShapeDistance;

// The index of a name (case-insensitive), -1 when absent.
int32_t CharList_FindByName(const char* name);
// The next word as a locator slot -1..15; false for no word or one out of range.
bool CharFile_ReadLocator(RyParser* parser, int32_t* locator);
