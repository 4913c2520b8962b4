#pragma once

// A save data block of a test's own, carved from a buffer the holder owns; the game's block comes
// back when it goes.

#include "game/progress/SaveData.h"

#include <gtest/gtest.h>

#include <vector>

class ScopedSaveData {
public:
    ScopedSaveData() : saved_(gSaveData), region_(kSaveDataBytes + 32, 0)
    {
        uint8_t* cursor = region_.data();
        allocated_ = SaveData_Allocate(&cursor, region_.data() + region_.size());
        EXPECT_TRUE(allocated_);
    }
    ~ScopedSaveData() { gSaveData = saved_; }
    ScopedSaveData(const ScopedSaveData&) = delete;
    ScopedSaveData& operator=(const ScopedSaveData&) = delete;
    bool allocated() const { return allocated_; }

private:
    SaveData saved_;
    std::vector<uint8_t> region_;
    bool allocated_ = false;
};
