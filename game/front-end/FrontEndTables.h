#pragma once

// The front end's constant tables: the language menu, the ability table of
// the spell shop and lessons, the world map's episode table and the hidden
// button sequence.

#include <cstdint>

struct LanguageMenuEntry {
    int32_t language; // -1 ends the list
    int32_t value;
};
constexpr int32_t kLanguageMenuEntries = 7;
extern const LanguageMenuEntry kLanguageMenu[kLanguageMenuEntries];

struct AbilityEntry {
    const char* background;
    const char* icon;
    const char* id;
    const char* spare;
    const char* hintKey;
    uint32_t slotWord; // bits 16-23: the ability slot the record counts as
};
constexpr int32_t kAbilityEntries = 38;
constexpr int32_t kAbilitySlots = 32;
extern const AbilityEntry kAbilityTable[kAbilityEntries];
inline int32_t Ability_Slot(const AbilityEntry& e) { return static_cast<int32_t>((e.slotWord >> 16) & 0xFFu); }

struct EpisodeEntry {
    const char* id;
    const char* introId;
    const char* firstAreaId;
    const char* particleCurve;
    int32_t kind;    // 0 story, 2 the bonus level
    uint8_t chapter; // 1-4, 0xFF for the bonus level
    int32_t reserved[2];
    int32_t runtime[2]; // the world map's
};
constexpr int32_t kEpisodeEntries = 25;
constexpr int32_t kEpisodeChapters = 4;
extern EpisodeEntry gEpisodeTable[kEpisodeEntries];

constexpr int32_t kHiddenSequenceLength = 15;
// The pad-button masks of the hidden sequence, built from the face buttons on
// first use.
const uint32_t* HiddenButtonSequence();
