/*
 * Gives each rule test a private world by pointing the game's globals at buffers the fixture owns.
 * SetUp copies the old globals, clears the rule tables and empties the level, area and character
 * lists; TearDown puts the copies back. In between, a test builds its world with the Make and Add
 * helpers, each of which points the matching global at its vector again, because growth can move
 * the records. Progress bytes and bought spells have their own buffers, reached through the save
 * data and the shop rules.
 */
#pragma once

// A small level, area, save and character world for the game's rule tests;
// every global it sets is given back at the end.

#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"
#include "game/levels/GameWorld.h"
#include "game/characters/AbilityRules.h"
#include "game/app/PlayModes.h"
#include "game/progress/SaveData.h"
#include "game/shop/ShopRules.h"
#include "game/progress/StoryYears.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <vector>

class RulesWorld : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_ = {gLevels, gLevelCount, gAreas, gAreaCount, gSaveData.levels, gCharList, gCharListCount,
                  gCurrentWorld, gTitlesLevel, gCurrentAreaIndex, gLastArea};
        savedPlay_ = gPlayState;
        savedShop_ = gShopRules;
        savedStory_ = gStory;
        savedRoles_ = gAbilityRoles;
        savedFlags_ = gYearFlags;
        gShopRules = ShopRules{};
        gStory = StoryBindings{};
        gAbilityRoles = AbilityRoles{};
        gYearFlags = YearFlags{};
        gPlayState = PlayState{};
        // MakeArea returns pointers into this vector and the room reserved here keeps them valid,
        // so a test makes at most 16 areas.
        areas_.reserve(16);
        progress_.assign(SaveLayout::kLevelCapacity * SaveLayout::kLevelEntryBytes, 0);
        gSaveData.levels = progress_.data();
        // Must follow the reset of gShopRules above, which would otherwise wipe this pointer.
        gShopRules.boughtSpells = bought_;
        gLevels = nullptr;
        gLevelCount = 0;
        gAreas = nullptr;
        gAreaCount = 0;
        gCharList = nullptr;
        gCharListCount = 0;
        gCurrentWorld = nullptr;
        gTitlesLevel = nullptr;
    }
    // gtest calls this before it destroys the fixture, so the globals leave the vectors while
    // those still exist.
    void TearDown() override
    {
        gLevels = saved_.levels;
        gLevelCount = saved_.levelCount;
        gAreas = saved_.areas;
        gAreaCount = saved_.areaCount;
        gSaveData.levels = saved_.progress;
        gCharList = saved_.charList;
        gCharListCount = saved_.charCount;
        gCurrentWorld = saved_.world;
        gTitlesLevel = saved_.titles;
        gCurrentAreaIndex = saved_.currentArea;
        gLastArea = saved_.lastArea;
        gPlayState = savedPlay_;
        gShopRules = savedShop_;
        gStory = savedStory_;
        gAbilityRoles = savedRoles_;
        gYearFlags = savedFlags_;
    }

    // Levels by name (the record's index is its slot); common names give the year variants.
    void MakeLevels(std::vector<std::pair<const char*, const char*>> named)
    {
        // A second call replaces the whole table, so pointers to earlier level records are no
        // longer valid.
        levels_.assign(named.size(), LevelRecord{});
        for (size_t i = 0; i < named.size(); ++i) {
            snprintf(levels_[i].name, sizeof levels_[i].name, "%s", named[i].first);
            snprintf(levels_[i].commonFile, sizeof levels_[i].commonFile, "%s", named[i].second);
            levels_[i].index = static_cast<int16_t>(i);
        }
        gLevels = levels_.data();
        gLevelCount = static_cast<int32_t>(levels_.size());
    }
    AreaRecord* MakeArea(const char* name, std::vector<int16_t> levels)
    {
        areas_.emplace_back();
        AreaRecord& a = areas_.back();
        snprintf(a.name, sizeof a.name, "%s", name);
        for (size_t i = 0; i < levels.size(); ++i)
            a.levels[i] = levels[i];
        a.levelCount = static_cast<uint8_t>(levels.size());
        a.index = static_cast<uint8_t>(areas_.size() - 1);
        gAreas = areas_.data();
        gAreaCount = static_cast<int32_t>(areas_.size());
        return &a;
    }
    // The flags sit in byte 3 of a level's entry, so slot 2 writes at 2 * kLevelEntryBytes + 3.
    // The OR keeps the other flags; the slot must be below kLevelCapacity.
    void Complete(int32_t slot) { progress_[slot * SaveLayout::kLevelEntryBytes + 3] |= kLevelProgressCompleted; }
    void SetBought(uint64_t mask) { BoughtSpells_Set(mask); }

    // Characters: one list entry and one game record each.
    int16_t AddCharacter(uint64_t mask = 0)
    {
        params_.push_back(new CharacterParams);
        // The 64-bit mask is split with the low word first: bit 33 becomes bit 1 of abilities[1].
        // Mask() joins the halves again.
        params_.back()->abilities[0] = static_cast<uint32_t>(mask);
        params_.back()->abilities[1] = static_cast<uint32_t>(mask >> 32);
        entries_.emplace_back();
        Relink();
        return static_cast<int16_t>(entries_.size() - 1);
    }
    // Adding an entry may move the list, so every entry is linked again and the global is
    // refreshed. The parameter records are separate allocations and stay where they are.
    void Relink()
    {
        for (size_t i = 0; i < entries_.size(); ++i) {
            entries_[i].params = params_[i];
            entries_[i].id = static_cast<uint16_t>(i);
        }
        gCharList = entries_.data();
        gCharListCount = static_cast<int32_t>(entries_.size());
    }
    CharacterParams& P(int16_t id) { return *params_[id]; }
    // The high word is widened before the shift, since shifting a 32-bit value by 32 is undefined.
    uint64_t Mask(int16_t id) { return uint64_t{P(id).abilities[1]} << 32 | P(id).abilities[0]; }
    // The bit must be 0 to 63; for m = 5, bit 2 gives true and bit 1 gives false.
    static bool Has(uint64_t m, int bit) { return (m >> bit & 1) != 0; }

    // The list entries only borrow the parameter records; params_ owns them.
    ~RulesWorld() override
    {
        for (CharacterParams* p : params_)
            delete p;
    }

    std::vector<uint8_t> progress_;
    uint8_t bought_[8] = {};
    std::vector<LevelRecord> levels_;
    std::vector<AreaRecord> areas_ = {};
    std::vector<CharListEntry> entries_;
    std::vector<CharacterParams*> params_;
    WorldInfo world_;

private:
    // SetUp fills this by position, so the member order must match its initialiser list. Swapping
    // two int32_t members would still compile.
    struct Saved {
        LevelRecord* levels;
        int32_t levelCount;
        AreaRecord* areas;
        int32_t areaCount;
        uint8_t* progress;
        CharListEntry* charList;
        int32_t charCount;
        WorldInfo* world;
        LevelRecord* titles;
        int32_t currentArea;
        int32_t lastArea;
    } saved_{};
    PlayState savedPlay_;
    ShopRules savedShop_;
    StoryBindings savedStory_;
    AbilityRoles savedRoles_;
    YearFlags savedFlags_;
};
