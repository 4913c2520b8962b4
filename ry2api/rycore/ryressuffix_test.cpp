/*
 * Checks the suffix lookup in both directions, the behaviour with an empty table, and the global
 * heap entry. The suffix table is shared by the whole process, so the tests that rely on its rows
 * build it first, and the one that clears it puts a saved copy back.
 */
#include "ry2api/rycore/ryressuffix.h"

#include "ry2api/rycore/ryfile/ryfile.h"
#include "ry2api/rycore/rymemorymanager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

TEST(ResSuffix, TypeFromName)
{
    RyFileBuildPlatformExtTable();
    struct Case {
        const char* name;
        int length;
        int type;
    };
    const Case cases[] = {
        {"levels\\hub\\hub_ruv.gsc", 0, 3},
        {"LEVELS\\HUB\\HUB_RUV.GSC", 0, 3}, // case folded
        {"music.OGG", 0, 7},
        {"anims\\walk_ps3.an3", 0, 0},
        {"anims\\walk.an3", 0, 0},           // platform-free ending
        {"Data_PC.PAK", 0, 9},
        {"x.pak", 0, 9},
        {".gsc", 0, 3},
        {"readme.txt", 0, -1},
        {"og", 0, -1},                       // shorter than every suffix
        {"", 0, -1},
        {nullptr, 0, -1},
        {"hub_ruv.gscXYZ", 11, 3},           // the given length, not the text's
    };
    for (const Case& c : cases) EXPECT_EQ(RyResTypeFromName(c.name, c.length), c.type) << (c.name ? c.name : "null");
}

TEST(ResSuffix, SuffixOfATypeOnAPlatform)
{
    RyFileBuildPlatformExtTable();
    char out[16];
    // The 16-byte buffer takes 15 characters and the terminator. Platform -1 resolves to code 4
    // here.
    ASSERT_EQ(RyResSuffix(out, 15, 3, -1), 1);
    EXPECT_STREQ(out, "_ruv.gsc");
    ASSERT_EQ(RyResSuffix(out, 15, 9, 0), 1);
    EXPECT_STREQ(out, "_ps2.pak");

    // Max length equal to the suffix length writes length + 1 bytes.
    std::memset(out, '#', sizeof out);
    // "_pc.pak" has 7 characters, so the terminator lands in out[7] and out[8] must keep its fill.
    ASSERT_EQ(RyResSuffix(out, 7, 9, 4), 1);
    EXPECT_STREQ(out, "_pc.pak");
    EXPECT_EQ(out[8], '#');

    std::memset(out, '#', sizeof out);
    // One less than the suffix needs: the call must refuse before it writes the first character.
    EXPECT_EQ(RyResSuffix(out, 6, 9, 4), 0);
    EXPECT_EQ(out[0], '#');
    EXPECT_EQ(RyGetPlatformCode(), 4);
}

TEST(ResSuffix, EmptyTableMatchesNothing)
{
    RyFilePlatformExt saved[RY_FILE_PLATFORM_EXT_ROWS];
    RyFileBuildPlatformExtTable();
    std::memcpy(saved, RyFilePlatformExtTable, sizeof saved);
    std::memset(RyFilePlatformExtTable, 0, sizeof RyFilePlatformExtTable);
    EXPECT_EQ(RyResTypeFromName("hub_ruv.gsc", 0), -1);
    char out[16];
    EXPECT_EQ(RyResSuffix(out, 15, 3, 4), 0);
    // The checks above are EXPECT, not ASSERT, so a failure still reaches this restore and later
    // tests keep their table.
    std::memcpy(RyFilePlatformExtTable, saved, sizeof saved);
}

TEST(ResSuffix, GlobalHeapIsTheFirstTableEntry)
{
    RyMemInit();
    EXPECT_EQ(RyMemGetGlobalHeap(), RyMemHeapTable[0]);
    EXPECT_NE(RyMemGetGlobalHeap(), nullptr);
}
