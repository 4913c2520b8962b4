/*
 * Reads a collection text into the game's global collection while the character list, the area
 * table and the save data are the test's own. SetUp keeps the game's values and starts from an
 * empty collection, Load writes the text to a temporary root and reads it into a fresh arena, and
 * Record looks at the result. TearDown clears the collection while the arena still exists, then
 * puts the game's values back.
 */
#pragma once

#include "game/chartypes/CharList.h"
#include "game/levels/AreaTable.h"
#include "game/chartypes/CharCollection.h"
#include "game/progress/SaveData.h"
#include "ry2api/rycore/ryfile/RyFileTestSupport_test.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

// "chars\collection.txt" in a temporary data root, read against a character
// list and an area table of the test's own, into an arena with room for a
// given number of records.
class CollectionFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedList_ = gCharList;
        savedListCount_ = gCharListCount;
        savedAreas_ = gAreas;
        savedAreaCount_ = gAreaCount;
        savedSave_ = gSaveData;
        const char* names[] = {"nobody", "hero", "mage", "troll", "rat", "owl"};
        for (int32_t i = 0; i < 6; ++i)
            std::strncpy(list_[i].name, names[i], sizeof list_[i].name - 1);
        // Types 6 to 19 carry their index in their name, so "extra12" is type 12.
        for (int32_t i = 6; i < 20; ++i)
            std::snprintf(list_[i].name, sizeof list_[i].name, "extra%d", i);
        gCharList = list_;
        gCharListCount = 20;
        std::strncpy(areas_[0].name, "Forest", sizeof areas_[0].name - 1);
        std::strncpy(areas_[1].name, "Castle", sizeof areas_[1].name - 1);
        gAreas = areas_;
        gAreaCount = 2;
        gSaveData = SaveData{};
        Collection_Clear();
    }
    void TearDown() override
    {
        Collection_Clear();
        gCharList = savedList_;
        gCharListCount = savedListCount_;
        gAreas = savedAreas_;
        gAreaCount = savedAreaCount_;
        gSaveData = savedSave_;
    }
    void Load(const std::string& text, size_t records = 64)
    {
        root_.Write("chars\\collection.txt", text);
        // The fill is not zero, so a field the reader forgets to set shows up. Cursor and end are
        // taken afterwards because assigning can move the storage.
        arena_.assign(records * sizeof(CollectionRecord) + 3, 0xA5);
        cursor_ = arena_.data();
        end_ = arena_.data() + arena_.size();
        Collection_Load("chars\\collection.txt", &cursor_, end_);
    }
    // There is no range check; the index must be below gCollection.count.
    const CollectionRecord& Record(int32_t i) { return gCollection.records[i]; }

    ry::test::FileLayerRoot root_;
    CharListEntry list_[20];
    AreaRecord areas_[2];
    std::vector<uint8_t> arena_;
    uint8_t* cursor_ = nullptr;
    uint8_t* end_ = nullptr;
    CharListEntry* savedList_ = nullptr;
    int32_t savedListCount_ = 0;
    AreaRecord* savedAreas_ = nullptr;
    int32_t savedAreaCount_ = 0;
    SaveData savedSave_;
};
