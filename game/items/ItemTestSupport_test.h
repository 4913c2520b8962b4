#pragma once

// Item tests: a region for the type tables, the real locator and action-name
// tables holding the names the tests' types use, and a level record.

#include "game/chartypes/CharDefAnims.h"
#include "game/items/ItemNamesTestSupport_test.h"
#include "game/items/ItemTypes.h"
#include "game/levels/GameWorld.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <string>
#include <strings.h>

namespace ry::items_test {

constexpr uint16_t kLeftHand = 3, kRightHand = 4, kBack = 5, kHip = 6;

// The defined locators: left_hand, right_hand, back and hip at their ids.
inline constexpr const char* kTestLocators = "l0\nl1\nl2\nleft_hand\nright_hand\nback\nhip\n";
// The action-name table: the types' animations at ids 100-105, the ids below unnamed.
inline const char* const* TestActionNames()
{
    static const char* names[106] = {};
    const char* const named[] = {"throwanim", "lunge1", "lunge2", "fightanim", "blockanim", "pickanim"};
    for (int32_t i = 0; i < 6; ++i)
        names[100 + i] = named[i];
    return names;
}

class ItemTypesFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        CharAnim_SetActionNameTables(TestActionNames(), 106, nullptr);
        cursor_ = region_;
        ItemTypes_RemoveAll();
    }
    void TearDown() override
    {
        ItemTypes_RemoveAll();
        CharAnim_SetActionNameTables(nullptr, 0, nullptr);
    }
    ItemTypeTable* Load(const std::string& text)
    {
        texts_.push_back(text);
        const std::string& kept = texts_.back();
        uint8_t* end = region_ + sizeof region_;
        return ItemTypes_LoadMem("PlayerItemTypes.txt", reinterpret_cast<const uint8_t*>(kept.data()),
                                 static_cast<uint32_t>(kept.size()), &cursor_, &end);
    }
    WorldInfo* Level() { return &level_; }

    alignas(16) uint8_t region_[1 << 16] = {};
    uint8_t* cursor_ = region_;
    std::deque<std::string> texts_;
    WorldInfo level_;
    DefinedLocatorNames locators_{kTestLocators};
};

} // namespace ry::items_test
