#pragma once

// The potion recipes cauldrons brew, read once from the game's potion file:
// per potion its name, up to four ingredient item types with their counts,
// how long the drunk potion lasts, and the ability and effects the game
// attaches to it.

#include <cstdint>

struct Character;
struct CharacterInstance;
struct PotionObject;
class GizmoBase;

constexpr int32_t kPotionRecords = 12;
constexpr int32_t kPotionIngredients = 4;
constexpr float kPotionDefaultTime = 30.0f;

struct PotionIngredient {
    char itemTypeName[32];
    uint8_t count;
};

struct PotionRecord {
    PotionIngredient ingredients[kPotionIngredients];
    char name[32];
    int32_t abilityId;
    int32_t ingredientCount;
    float time;
    void (*drinkEffect)(Character* character, GizmoBase* cauldron);
    void (*endEffect)();
    // Set as the record is read (the effect type is the ability id): the
    // routine a drink starts and the one its time ends.
    void (*startRoutine)(CharacterInstance* character, PotionObject* potion);
    void (*endRoutine)(CharacterInstance* character, PotionObject* potion);
};

using PotionCallback = void (*)(PotionRecord* record);

// The table (kPotionRecords records; an empty name ends it), null before it is read.
extern PotionRecord* gPotionTable;

// Builds the table in the permanent region from the cursor; a missing file
// gives the one default record. False when the region has no room.
bool GizmoInterfaceMixer_InitPotionTable(const char* path, PotionCallback callback, uint8_t** cursor,
                                         uint8_t* const* end);
// The record of that name (case-sensitive), null when none.
PotionRecord* PotionTable_Find(const char* name);
