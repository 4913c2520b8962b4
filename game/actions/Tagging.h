#pragma once

// Tagging: a player hands control to another member of the party with the tag
// button (or steps through the party with the two cycle buttons). The swap
// itself is the control swap in tag mode.

#include <cstdint>

struct CharacterInstance;
struct HintRecord;

constexpr uint32_t kTagButton = 0x10;
constexpr uint32_t kTagCycleBack = 0x5;
constexpr uint32_t kTagCycleForward = 0xA;
constexpr int32_t kSoundTagged = 51;
constexpr int32_t kSoundTagFailed = 52;
constexpr float kChangeBackHold = 1.0f;

// Game values and hooks tagging reads; an empty hook is skipped (an absent
// tag-allowed predicate answers 0).
struct TagServices {
    // A character playing this animation is never tagged (-1 none); the
    // alter ego's time is the game configuration's "standard_alterego_duration".
    int32_t noTagAnimation = -1;
    // The tag is read from the input state word's release bit instead of the pad.
    int32_t alternativeTagInput = 0;
    // The level builder's editing mode: entered by a long tag hold when it is
    // not busy and no level is selected.
    int32_t (*builderEditing)() = nullptr;
    int32_t (*builderBusy)() = nullptr;
    void (*builderEnter)(CharacterInstance* c) = nullptr; // null: the builder's own entry
    void (*builderHoldFeedback)(CharacterInstance* c, float held) = nullptr;
    int32_t inputLock = 0;
    int32_t tagLock = 0;
    // optional: the game's tag-allowed predicate (absent: 0) and per-frame tag hook.
    int32_t (*tagAllowed)(CharacterInstance* c) = nullptr;
    void (*perFrame)(CharacterInstance* c) = nullptr;
    // Whether a character type may be tagged in mode 3 (default: the game's id table).
    int32_t (*taggableType)(int32_t type) = nullptr;
    void (*playSound)(int32_t id, const float* at) = nullptr;
};
extern TagServices gTagServices;

CharacterInstance* Tag_FindNearestCandidate(CharacterInstance* c, int32_t skipUnsuitable, int32_t allowBehind,
                                            int32_t skipPlayers, float distance);
// The player slot of the next eligible party member (direction 3 backwards), or -1.
int32_t Tag_CycleCandidate(CharacterInstance* c, int32_t direction);
// Once a frame for every character.
void Character_UpdateTagging(CharacterInstance* c);
// The condition of the two tag hints (the first and the second tag): the
// hint table's handler of their rows.
int32_t TagHint_Condition(HintRecord* hint);
