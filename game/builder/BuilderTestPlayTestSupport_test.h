#pragma once

// What a test play reaches in the running game, set up for real: the level's
// restart request and the players' start points it leaves, the current area
// whose listed tester stands in for both players, and the world text pool the
// hold prompt is posted into. Each scope puts back what it changed.

#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"
#include "game/characters/Players.h"
#include "game/hud/WorldText.h"
#include "game/levels/AreaTable.h"
#include "game/levels/AreaText.h"
#include "game/levels/GameWorld.h"

#include <cstdint>
#include <string>
#include <vector>

namespace buildertest {

// The restart request and the start points of the first players.
class LevelRestart {
public:
    LevelRestart()
    {
        for (int32_t p = 0; p < 2; ++p)
            keptPoints_[p] = gPlayerStartPoints[p];
        gRestartPending = gLevelChangePending = 0;
    }
    ~LevelRestart()
    {
        for (int32_t p = 0; p < 2; ++p)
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
    PlayerStartPoint keptPoints_[2];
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
