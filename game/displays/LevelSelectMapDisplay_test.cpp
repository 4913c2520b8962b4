/*
 * Checks the factory against a static buffer, covering placement, cursor movement and refusal for
 * lack of room.
 */
#include "game/displays/LevelSelectMapDisplay.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(LevelSelectMapDisplay, TheFactoryPlacesAnAlignedDisplayOnlyBeforeTheEnd)
{
    // With the base aligned to 16, a cursor at offset 1 must round up to offset 16.
    alignas(16) static uint8_t buffer[1024];
    constexpr size_t kSize = sizeof(LevelSelectMapDisplay);
    struct Case {
        size_t start, end;
        bool made;
    } cases[] = {
        {1, 16 + kSize + 1, true}, // ends one byte before the end
        {1, 16 + kSize, false},    // would reach the end
        {16, 8, false},            // cursor past the end
    };
    for (const Case& c : cases) {
        // Non-zero filler, so the null and zero checks below can't pass on leftover zeros.
        std::memset(buffer, 0xAA, sizeof buffer);
        uint8_t* cursor = buffer + c.start;
        uint8_t* end = buffer + c.end;
        InteractiveDisplay* display = LevelSelectMap_CreateDisplay(&cursor, &end);
        EXPECT_EQ(display != nullptr, c.made) << c.end;
        if (!display) {
            EXPECT_EQ(cursor, buffer + c.start);
            continue;
        }
        auto* map = dynamic_cast<LevelSelectMapDisplay*>(display);
        ASSERT_NE(map, nullptr);
        EXPECT_EQ(reinterpret_cast<uint8_t*>(map), buffer + 16);
        EXPECT_EQ(map->entries.first, nullptr);
        EXPECT_EQ(map->entries.count, 0u);
        EXPECT_EQ(cursor, buffer + 16 + kSize);
        // The object lives in the static buffer, so its destructor is called directly instead of
        // delete.
        map->~LevelSelectMapDisplay();
    }
    // A null cursor at a null end has no room.
    uint8_t* none = nullptr;
    EXPECT_EQ(LevelSelectMap_CreateDisplay(&none, &none), nullptr);
}

} // namespace
