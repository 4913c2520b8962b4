#pragma once

// The spell wheel: the spell groups of the eight wheel slots, the next spell
// of a slot, the icon a character type shows, a character type's allowed
// mask, and the selector that turns a player's choice into the character's
// selected slot and spell.

#include "game/spells/SpellSelect.h"

#include <cstdint>

constexpr int32_t kWheelSlots = 8;
constexpr int32_t kSpellGroupEnd = -1;
constexpr int32_t kSpellGroupUseBest = 254;
constexpr uint8_t kWheelSpecialEmptyIcon = 32;

enum WheelEntryState : uint8_t { kWheelNormal = 1, kWheelHighlighted = 2, kWheelEmpty = 3 };

struct SpellGroup {
    int16_t best[20];
    int16_t cycle[20];
};
extern const SpellGroup kSpellGroups[kWheelSlots];
// A group list's length up to its end mark (20 at most).
inline int32_t SpellGroup_Length(const int16_t* list)
{
    int32_t n = 0;
    while (n < 20 && list[n] != kSpellGroupEnd)
        ++n;
    return n;
}
// Whether the mask allows the spell (bits 0-63).
inline bool SpellMask_Allows(uint64_t mask, int32_t spell)
{
    return spell >= 0 && spell < 64 && (mask & (uint64_t{1} << spell));
}

struct WheelEntry {
    uint8_t icon = 0;
    uint8_t slot = 0;
    uint8_t state = 0;
};
extern const WheelEntry kDefaultWheel[kWheelSlots];

// How a character type changes the icons it shows.
enum SpellIconKind : int32_t {
    kSpellIconOrdinary = 0,
    kSpellIconSpecial,       // the special type: icon 0 becomes 32
    kSpellIconHero,          // the hero type or a kind-4 type: icon 20 becomes 21
    kSpellIconSecondForm,    // 20 becomes 36 (34 with the fixed form model)
    kSpellIconSecondFormFixed,
    kSpellIconThirdForm,     // 20 becomes 35
    kSpellIconFourthForm,    // 20 becomes 37
};
uint8_t SpellIcon_ForKind(SpellIconKind kind, uint8_t icon);

// The next spell of a slot for a character allowed the mask; -1 for a
// negative slot. The special type keeps its current spell (its caller).
int32_t SpellGroup_NextSpellInMask(uint64_t allowed, int32_t slot, int32_t current, int32_t cycle, int32_t best);

// What a character type's allowed mask is recomputed from.
struct SpellMaskInputs {
    uint64_t known = 0;         // the known-spells mask
    uint8_t allSpells = 0;      // the all-spells switch
    uint8_t everySpellLevel = 0; // the current level lets every spell be used
    uint8_t storyLevel = 0;
    uint8_t firstSpecialLevel = 0;
    int32_t lesson = -1;        // the current lesson spell
    uint8_t heroLike = 0;       // the hero type or a kind-4 type
    uint8_t mayUse22And25 = 0;
};
uint64_t Spells_AllowedMask(uint64_t current, const SpellMaskInputs& in);

// ---- the wheel of each player and the characters' spell state -------------

struct CharacterInstance;
struct WorldInfo;

constexpr int32_t kSpellIconCount = 38;
constexpr uint8_t kNoWheelSlot = 255; // the character's spell-mode byte: no slot selected
constexpr uint16_t kQuarterTurn = 16384;

// The per-frame spell step bits of a character (cleared each frame by the reset).
constexpr uint8_t kSpellStepCasting = 0x1;
constexpr uint8_t kSpellStepLight = 0x2;

// What Character_SpellAction is asked to do (the selector's pending action word).
enum SpellActionKind : int32_t { kSpellActionNone = 0, kSpellActionForm = 1, kSpellActionLight = 3 };

// The game's spell selector: the selection the HUD and the Choose action read,
// and per player the wheel's eight entries with the spell behind each.
struct SpellSelectorObject {
    SpellSelectState select;
    WheelEntry wheels[2][kWheelSlots] = {};
    int8_t entrySpells[2][kWheelSlots] = {};
    SelectEntry lists[2][kWheelSlots] = {};
    int32_t pendingAction[2] = {};
    uint16_t turnAngle[2] = {};
    SelectItemDef* icons = nullptr;
    int32_t iconCount = 0;
    WorldInfo* world = nullptr;
    const char* textures[2] = {};
    float fades[2] = {};
    uint8_t flags[2] = {};
    int16_t lastType[2] = {-1, -1}; // the type each player's wheel was last built for
};

// The game-wide words of the wheel; the designated characters are the game
// rules' (type ids, -1 none) and the special types the game binds by name.
struct SpellWheelWords {
    uint8_t highlightBits = 0;
    uint8_t shown = 0;
    uint8_t refresh = 0;
    uint8_t keepSelection = 0;
    uint8_t spellsOff = 0; // the level switches spells off
    int16_t designated = -1;
    int16_t lessonCharacter = -1;
    int16_t formCharacter = -1;
    int16_t rider = -1;
    int16_t specialType = -1;
    int16_t formTypes[3] = {-1, -1, -1}; // the second, third and fourth form types
    int32_t fixedFormModel = -1;
    int32_t firstSpecialLevel = -1;      // a level-table slot
};
extern SpellWheelWords gSpellWheel;
// Null until SpellWheel_Create; lives for the rest of the game.
extern SpellSelectorObject* gSpellSelector;

void SpellWheel_Create();
void SpellWheel_Rebuild(CharacterInstance* character);
void SpellWheel_Choose(CharacterInstance* character);
void SpellWheel_CharacterUpdate(CharacterInstance* character);
void SpellWheel_SpecialTypeAim(CharacterInstance* character);
void SpellWheel_RefreshEntries(CharacterInstance* character);
int32_t SpellGroup_NextSpell(CharacterInstance* character, int32_t slot, int32_t current, int32_t cycle, int32_t best);
uint8_t SpellIcon_ForCharacter(const CharacterInstance* character, uint8_t icon);
void Spells_RefreshAllowed();
void SpellWheel_SetHighlighted(int32_t slot, int32_t on);
void Character_ResetSpellState(CharacterInstance* character);
void Character_SpellAction(CharacterInstance* character, int32_t kind);
// The character's selected slot (-1 none) and its type's allowed-spell mask.
int32_t Character_SelectedSlot(const CharacterInstance* character);
uint64_t Character_AllowedSpells(const CharacterInstance* character);
// Frees the selector (the game's end, and tests).
void SpellWheel_Destroy();
