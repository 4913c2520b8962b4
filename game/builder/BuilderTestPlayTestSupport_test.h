#pragma once

// What a test play and the builder's screens reach in the running game, set up
// for real: the level's restart request and the players' start points it
// leaves, the current area whose listed tester stands in for both players, the
// level's roster, and the world text pool the hold prompt is posted into. Each
// scope puts back what it changed.

#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"
#include "game/characters/Players.h"
#include "game/hud/WorldText.h"
#include "game/levels/AreaTable.h"
#include "game/levels/AreaText.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelTable.h"

#include <cstdint>
#include <string>
#include <vector>

namespace buildertest {

// The restart request and the players' start points.
class LevelRestart {
public:
    LevelRestart()
    {
        for (int32_t p = 0; p < kMaxPlayers; ++p)
            keptPoints_[p] = gPlayerStartPoints[p];
        gRestartPending = gLevelChangePending = 0;
    }
    ~LevelRestart()
    {
        for (int32_t p = 0; p < kMaxPlayers; ++p)
            gPlayerStartPoints[p] = keptPoints_[p];
        gRestartPending = keptRestart_;
        gLevelChangePending = keptChange_;
    }
    LevelRestart(const LevelRestart&) = delete;
    LevelRestart& operator=(const LevelRestart&) = delete;

    // Whether a restart was asked for since the last ask (the request is taken).
    bool Take()
    {
        const bool asked = gRestartPending != 0;
        gRestartPending = gLevelChangePending = 0;
        return asked;
    }
    // The first player's start point the restart leaves.
    static const float* FirstStart() { return gPlayerStartPoints[0].position; }

private:
    PlayerStartPoint keptPoints_[kMaxPlayers];
    uint8_t keptRestart_ = gRestartPending, keptChange_ = gLevelChangePending;
};

// The current area, whose second character list holds the character list's
// entries given to Set; entry `tester` alone may test-play. Set(-1): no area.
class AreaTester {
public:
    AreaTester() { Set(-1); }
    ~AreaTester()
    {
        gCharList = keptList_;
        gCharListCount = keptCount_;
        gAreas = keptAreas_;
        gAreaCount = keptAreaCount_;
        gCurrentAreaIndex = keptCurrent_;
    }
    AreaTester(const AreaTester&) = delete;
    AreaTester& operator=(const AreaTester&) = delete;

    void Set(int32_t tester)
    {
        if (tester < 0) {
            gCurrentAreaIndex = -1;
            return;
        }
        tester_.flagWords[kFlagWordE] = 1u << 22; // "builder_tester"
        entries_.assign(size_t(tester) + 1, CharListEntry{});
        for (size_t i = 0; i < entries_.size(); ++i) {
            entries_[i].id = uint16_t(i);
            entries_[i].params = int32_t(i) == tester ? &tester_ : &plain_;
        }
        listed_.assign(entries_.size() + 1, CharIdEntry{});
        for (size_t i = 0; i < entries_.size(); ++i)
            listed_[i].character = uint16_t(i);
        area_.charLists[1] = listed_.data();
        gCharList = entries_.data();
        gCharListCount = int32_t(entries_.size());
        gAreas = &area_;
        gAreaCount = 1;
        gCurrentAreaIndex = 0;
    }

private:
    CharacterParams tester_, plain_;
    std::vector<CharListEntry> entries_;
    std::vector<CharIdEntry> listed_;
    AreaRecord area_;
    CharListEntry* const keptList_ = gCharList;
    const int32_t keptCount_ = gCharListCount;
    AreaRecord* const keptAreas_ = gAreas;
    const int32_t keptAreaCount_ = gAreaCount, keptCurrent_ = gCurrentAreaIndex;
};

// The level's roster: a level record of its own in the world, whose first
// character list names the list entry `id`, the one entry with list flags.
class LevelRoster {
public:
    LevelRoster(WorldInfo& world, int32_t id) : world_(world)
    {
        entries_.assign(size_t(id) + 1, CharListEntry{});
        for (size_t i = 0; i < entries_.size(); ++i)
            entries_[i].id = uint16_t(i);
        entries_[size_t(id)].listFlags = kListFaceChar;
        listed_[0].character = uint16_t(id);
        level_.charLists[0] = listed_;
        world.level = &level_;
        gCharList = entries_.data();
        gCharListCount = int32_t(entries_.size());
    }
    ~LevelRoster()
    {
        world_.level = keptLevel_;
        gCharList = keptList_;
        gCharListCount = keptCount_;
    }
    LevelRoster(const LevelRoster&) = delete;
    LevelRoster& operator=(const LevelRoster&) = delete;

private:
    WorldInfo& world_;
    LevelRecord level_;
    std::vector<CharListEntry> entries_;
    CharIdEntry listed_[2];
    LevelRecord* const keptLevel_ = world_.level;
    CharListEntry* const keptList_ = gCharList;
    const int32_t keptCount_ = gCharListCount;
};

// A world text pool of the test's own.
class PostedTexts {
public:
    PostedTexts()
    {
        uint8_t* cursor = buffer_.data();
        uint8_t* end = buffer_.data() + buffer_.size();
        WorldText_AllocPool(&cursor, &end);
    }
    ~PostedTexts()
    {
        gWorldTextPool = keptPool_;
        gWorldTextCursor = keptCursor_;
    }
    PostedTexts(const PostedTexts&) = delete;
    PostedTexts& operator=(const PostedTexts&) = delete;

    // The texts posted since the last ask, in pool order; the pool is emptied.
    std::vector<std::string> Take()
    {
        std::vector<std::string> out;
        for (int32_t i = 0; i < kWorldTextEntries; ++i) {
            const WorldTextEntry& e = gWorldTextPool[i];
            if (e.inUse)
                out.emplace_back(e.textPointer ? e.textPointer : e.text);
        }
        WorldText_Clear();
        return out;
    }

private:
    std::vector<uint8_t> buffer_ = std::vector<uint8_t>(sizeof(WorldTextEntry) * kWorldTextEntries + 64);
    WorldTextEntry* const keptPool_ = gWorldTextPool;
    const int32_t keptCursor_ = gWorldTextCursor;
};

} // namespace buildertest
