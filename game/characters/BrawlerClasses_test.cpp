/*
 * Checks the mask stored for classes 1 to 4, the fall back to class 0 for 9 and -1, and that a
 * null character or name is accepted.
 */
#include "game/characters/BrawlerClasses.h"

#include "game/characters/CharacterInstance.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(BrawlerClasses, AClassSetsItsBlockMaskAndAnOutOfRangeOneCountsAsNone)
{
    auto c = std::make_unique<CharacterInstance>();
    const struct {
        int32_t cls;
        uint8_t kept;
        uint16_t mask;
    } cases[] = {{1, 1, 0}, {2, 2, 0x100}, {3, 3, 0x7BD}, {4, 4, 0x2E0}, {9, 0, 0}, {-1, 0, 0}};
    for (const auto& k : cases) {
        // Every bit is set beforehand, so an expected mask of 0 shows that the setter really wrote
        // it.
        c->blockMask = 0xFFFF;
        Character_SetBrawlerClass(c.get(), k.cls);
        EXPECT_EQ(c->brawlerClass, k.kept) << k.cls;
        EXPECT_EQ(c->blockMask, k.mask) << k.cls;
    }
    Character_SetBrawlerClass(nullptr, 2);
    EXPECT_EQ(BrawlerClass_ByName("Sniper"), 4);
    EXPECT_EQ(BrawlerClass_ByName(nullptr), 0);
}

} // namespace
