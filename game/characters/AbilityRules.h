#pragma once

// The game's own ability rules on top of what the character files set: bits
// derived once from the door types a character may open and the items it
// carries, and the spell bits recomputed at every level start and area
// change from the story year, the play mode and the spells bought.

#include <cstdint>

struct WorldInfo;
struct AreaRecord;
struct CharacterInstance;

// Spell-wheel slot k grants group k.
extern const uint64_t kSpellGroupMasks[8];
constexpr uint64_t kExtraAbilityBits = 0x02400000; // bits 22 and 25
constexpr uint64_t kBuilderAbilityBit = uint64_t{1} << 33;

// Characters, levels and areas the rules name by role (-1 / null: absent).
struct AbilityRoles {
    int16_t hero = -1;
    int16_t firstFriend = -1;
    int16_t secondFriend = -1;
    int16_t groundskeeper = -1;
    int16_t ghostGirl = -1;
    int16_t headmistress = -1;
    int16_t elfServant = -1;
    int16_t villainTeachers[2] = {-1, -1};
    int16_t traitor = -1;
    int16_t youngDarkWizard = -1;
    int16_t werewolfTeacher = -1;
    int16_t prisonerForms[2] = {-1, -1};
    const AreaRecord* year3ClosingAreas[3] = {};
    int32_t year3Corridors[2] = {-1, -1};   // level-table slots
    int32_t year2Flashbacks[2] = {-1, -1};  // level-table slots
    const AreaRecord* prologueArea = nullptr; // the year-1 prologue area
    // Where the groundskeeper keeps its carried item (level-table slots): the two forest
    // levels of year 1, the enclosure and the forest level of year 4.
    int32_t groundskeeperItemLevels[4] = {-1, -1, -1, -1};
};
extern AbilityRoles gAbilityRoles;

// The flags the year pass computes; the replay flag (a story level entered
// again from the level-select map) and builder mode.
struct YearFlags {
    int32_t firstFriend = 0;
    int32_t secondFriend = 0;
    int32_t hero = 0;
    uint8_t replay = 0;
    uint8_t builderMode = 0;
};
extern YearFlags gYearFlags;

// The door-type indices looked up by name (serpent speech, snake, time
// device, the four houses, boy, girl), the ability bits in use, and the
// item module's type byte of an item type name (-1 missing).
constexpr int32_t kDoorTypeSerpentSpeech = 0;
constexpr int32_t kDoorTypeSnake = 1;
constexpr int32_t kDoorTypeTimeDevice = 2;
constexpr int32_t kDoorTypeHouse1 = 3; // houses 1-4 follow
constexpr int32_t kDoorTypeBoy = 7;
constexpr int32_t kDoorTypeGirl = 8;
extern int32_t gSecurityDoorIndex[9];
extern uint64_t gAbilityBitsInUse;
extern int32_t (*gItemTypeByteByName)(const char* name);

// What the spell-use predicates read of the transformation and spell-wheel
// modules.
struct SpellUseServices {
    int16_t blockingActions[2] = {-1, -1}; // the two fixed actions that stop magic-target use
};
extern SpellUseServices gSpellUse;

void CharDefs_ApplyDoorAbilities();
// The default game's ability lookups: the character ids of "NoDoor" and "LoveHearts" (-1 absent),
// and every bit of the ability-mask filter below 18 in use.
struct DefaultAbilityIds {
    int32_t noDoor = -1;
    int32_t loveHearts = -1;
};
extern DefaultAbilityIds gDefaultAbilityIds;
constexpr uint64_t kDefaultAbilityFilter = 0x3FFFF;
void DefaultAbilities_Lookup();
// The definition bytes the derived mask reads besides the list entry's definition flags: flag byte
// 3 (bits 2 and 6), the signed threshold word and the first option byte (bit 2). The character
// definitions answer by character id; null (or a null answer): all clear.
struct CharDefAbilityBytes {
    uint8_t flagByte3 = 0;
    int16_t thresholds = 0;
    uint8_t optionByte0 = 0;
};
extern bool (*gCharDefAbilityBytes)(int32_t id, CharDefAbilityBytes* out);
// After the character definitions load: the lookups above, then per character (unless its list
// entry opts out) the ability bits its definition flags, flag bytes and id grant.
void CharDefs_DeriveAbilityMask();
// The 64-bit ability mask of the character's game data (0 without one).
uint64_t Character_GetSpellAbilities(const CharacterInstance* character);
int32_t Character_CanUseSpellNow(const CharacterInstance* character);
int32_t Character_CanUseMagicTarget(const CharacterInstance* character, int32_t kind);
void Abilities_ApplyYearRules(WorldInfo* world);
// After a character got its default items: the groundskeeper gives up its best item of item
// ability 0x80000 outside its four levels, and state flag 0x1000 follows item-ability bit 20
// (always set for the elf servant).
constexpr uint32_t kCharacterItemFlag = 0x1000;
void Character_ApplyItemRules(CharacterInstance* character);
// State bit 0x40 follows spell mode 3 (the light); returns the state word.
uint32_t Character_UpdateWandLightFlag(CharacterInstance* character);
// The game's wand-light permission: the light routine itself checks the wand, the ground and the
// busy actions; the game refuses none.
bool Character_MayLightWand(CharacterInstance* character);
