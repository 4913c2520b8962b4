#pragma once

// Item tests: a region for the type tables, name tables of other systems as
// small fixed lists, and a level record.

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
inline int gNamedSpecial, gIconSpecial, gDefaultSpecial;

struct NameId {
    const char* name;
    int32_t id;
};
template <size_t N> int32_t FindIn(const NameId (&table)[N], const char* name)
{
    for (const NameId& e : table)
        if (!strcasecmp(e.name, name))
            return e.id;
    return -1;
}

// The defined locators: left_hand, right_hand, back and hip at their ids.
inline constexpr const char* kTestLocators = "l0\nl1\nl2\nleft_hand\nright_hand\nback\nhip\n";
inline int32_t TestAnim(const char* n)
{
    static const NameId t[] = {{"throwanim", 100}, {"lunge1", 101}, {"lunge2", 102}, {"fightanim", 103},
                               {"blockanim", 104}, {"pickanim", 105}};
    return FindIn(t, n);
}
inline int32_t TestSample(const char* n)
{
    static const NameId t[] = {{"bang", 7}, {"boom", 8}};
    return FindIn(t, n);
}
inline int32_t TestString(const char* n)
{
    static const NameId t[] = {{"x1", 21}, {"x2", 22}, {"x3", 23}, {"x4", 24}, {"x5", 25}};
    return FindIn(t, n);
}
inline int32_t TestEffect(const char* n)
{
    static const NameId t[] = {{"e1", 11}, {"e2", 12}, {"e3", 13}, {"e4", 14}};
    return FindIn(t, n);
}
inline int32_t TestCharacter(const char* n)
{
    static const NameId t[] = {{"hero", 2}};
    return FindIn(t, n);
}

class ItemTypesFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_ = gItemTypeLookups;
        gItemTypeLookups = ItemTypeLookups{};
        gItemTypeLookups.animAction = TestAnim;
        gItemTypeLookups.sample = TestSample;
        gItemTypeLookups.stringIndex = TestString;
        gItemTypeLookups.groundEffect = TestEffect;
        gItemTypeLookups.character = TestCharacter;
        gItemTypeLookups.namedObject = [](WorldInfo*, const char* obj, ItemSceneHandle* out) {
            if (std::strcmp(obj, "known"))
                return false;
            out->special = &gNamedSpecial;
            return true;
        };
        gItemTypeLookups.iconScene = [](int32_t, const char*, ItemSceneHandle* out) {
            out->special = &gIconSpecial;
            return true;
        };
        gItemTypeLookups.defaultItem = [](WorldInfo*, ItemSceneHandle* out) {
            out->special = &gDefaultSpecial;
            return true;
        };
        cursor_ = region_;
        ItemTypes_RemoveAll();
    }
    void TearDown() override
    {
        ItemTypes_RemoveAll();
        gItemTypeLookups = saved_;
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
    ItemTypeLookups saved_;
    DefinedLocatorNames locators_{kTestLocators};
};

} // namespace ry::items_test
