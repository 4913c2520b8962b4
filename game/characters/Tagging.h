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

// Game values tagging reads.
struct TagServices {
    // A character playing this animation is never tagged (-1 none); the
    // alter ego's time is the game configuration's "standard_alterego_duration".
    int32_t noTagAnimation = -1;
    // The tag is read from the input state word's release bit instead of the pad.
    int32_t alternativeTagInput = 0;
    int32_t inputLock = 0;
    int32_t tagLock = 0;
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
