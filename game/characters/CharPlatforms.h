#pragma once

// Surfaces carried by characters: a level special per platform follows its
// carrier, and its body is the carrier's blocker body.

#include "ry2api/ry3d/ryspecial.h"

#include <cstddef>
#include <cstdint>

class Entity;
struct CharacterInstance;
struct RyGScene;

struct CharPlatform {
    RyHSpecial special{};
    uint16_t type = 0xFFFF;
    Entity* body = nullptr; // the special's physics body, null none
    CharacterInstance* character = nullptr;
};
struct CharPlatformTable {
    RyGScene* scene = nullptr;
    int32_t count = 0;
    CharPlatform* entries = nullptr;
};

// Reads "char_platform <character> <special>" lines of the level text (at
// most 65535 of its length bytes) into the arena from *cursor to end; an
// entry that would pass the end is dropped and the reading ends there.
// Null when no line gave an entry (the cursor then stays aligned).
CharPlatformTable* CharPlatforms_Load(RyGScene* scene, const char* text, size_t length, uint8_t** cursor,
                                      uint8_t* end);
// Also known as CharPlatforms_Load.
CharPlatformTable* CharPlatforms_LoadFromText(RyGScene* scene, const char* text, size_t length, uint8_t** cursor,
                                              uint8_t* end);
// Clears every in-use character's blocker body, then gives each platform
// the body of its special and the first free character of its type, whose
// blocker body that becomes.
void CharPlatforms_Bind(CharPlatformTable* table);
// Each platform follows its carrier (its locator, or its model), body and
// all; one without a live carrier is hidden.
void CharPlatforms_Update(CharPlatformTable* table);
CharacterInstance* CharPlatforms_FindByBody(const CharPlatformTable* table, const Entity* body);
// Blocker bodies out of the collision world for one query: each body added
// that was in the world is taken out, and goes back when the set is done.
class BlockerBodiesOut {
public:
    BlockerBodiesOut() = default;
    explicit BlockerBodiesOut(Entity* body) { Add(body); }
    BlockerBodiesOut(const BlockerBodiesOut&) = delete;
    BlockerBodiesOut& operator=(const BlockerBodiesOut&) = delete;
    ~BlockerBodiesOut() { PutBack(); }
    void Add(Entity* body);
    void PutBack();

private:
    static constexpr int32_t kMax = 66;
    Entity* bodies_[kMax] = {};
    int32_t count_ = 0;
};
