/*
 * Reads the potion file line by line into one block of 12 records and looks records up by name.
 * The loader publishes the block in gPotionTable before it parses, and until then PotionTable_Find
 * returns null. Keyword lines act on the record opened by the latest name line, held as an index
 * that is -1 while no record is open.
 */
#include "game/gizmos/GizmoPotionTable.h"

#include "game/basics/PermBuffer.h"
#include "ry2api/rycore/ryparse.h"
#include "ry2api/rycore/rystring.h"

#include <cstring>

PotionRecord* gPotionTable = nullptr;

namespace {
void SetDefault(PotionRecord& record)
{
    RyStrNCpy(record.name, "default_potion", sizeof record.name);
    RyStrNCpy(record.ingredients[0].itemTypeName, "default_ingredient", sizeof record.ingredients[0].itemTypeName);
    record.ingredients[0].count = 1;
    record.ingredientCount = 1;
    record.time = kPotionDefaultTime;
}
} // namespace

bool GizmoInterfaceMixer_InitPotionTable(const char* path, PotionCallback callback, uint8_t** cursor,
                                         uint8_t* const* end)
{
    // Nothing here clears the block, so parsing counts on it arriving zeroed: ingredientCount has
    // to start at 0, and an unused record needs an empty name to end the table.
    auto* table = static_cast<PotionRecord*>(Game_BumpAlloc(cursor, end, sizeof(PotionRecord) * kPotionRecords));
    if (!table)
        return false;
    gPotionTable = table;
    RyParser* parser = path ? RyParOpenFile(path) : nullptr;
    if (!parser) {
        SetDefault(table[0]);
        return true;
    }
    int32_t current = -1;
    // Counted apart from current, which goes back to -1 at the thirteenth name; a fourteenth would
    // otherwise open record 0 again.
    int32_t names = 0;
    char word[32];
    while (RyParNextLine(parser) > 0) {
        if (!RyParReadWord(parser, word, sizeof word))
            continue;
        // Lines that would write outside the 12 x 4 table are ignored.
        if (RyStrICmp(word, "name") == 0) {
            // The lines of a potion beyond the table belong to no record.
            if (++names > kPotionRecords) {
                current = -1;
                continue;
            }
            PotionRecord& record = table[++current];
            RyParReadWord(parser, record.name, sizeof record.name);
            record.time = kPotionDefaultTime;
            // Runs before the ingredient and time lines are read, so the callback sees the name
            // and the default time.
            if (callback)
                callback(&record);
        } else if (RyStrICmp(word, "ingredient") == 0) {
            if (current < 0 || table[current].ingredientCount >= kPotionIngredients)
                continue;
            PotionRecord& record = table[current];
            PotionIngredient& ingredient = record.ingredients[record.ingredientCount++];
            RyParReadWord(parser, ingredient.itemTypeName, sizeof ingredient.itemTypeName);
            const int32_t count = RyParGetInt(parser);
            ingredient.count = static_cast<uint8_t>(count == 0 ? 1 : count);
        } else if (RyStrICmp(word, "time") == 0) {
            if (current < 0)
                continue;
            const float seconds = RyParGetFloat(parser);
            table[current].time = seconds > 0.0f ? seconds : kPotionDefaultTime;
        }
    }
    RyParCloseFile(parser);
    return true;
}

PotionRecord* PotionTable_Find(const char* name)
{
    if (!gPotionTable || !name)
        return nullptr;
    for (int32_t i = 0; i < kPotionRecords && gPotionTable[i].name[0]; ++i)
        if (std::strcmp(gPotionTable[i].name, name) == 0)
            return &gPotionTable[i];
    return nullptr;
}
