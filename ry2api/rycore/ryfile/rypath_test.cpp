#include "ry2api/rycore/ryfile/rypath.h"

#include <gtest/gtest.h>

#include <string>

TEST(RyPath, NormaliseFoldsDotsAndSeparators)
{
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"a/b/../c", "a\\c"},         {"a/./b//", "a\\b"},     {"../x", "..\\x"},
        {"\\..\\x", "\\x"},           {"C:/x/../y", "C:\\y"},  {"\\\\server\\a", "\\\\server\\a"},
        {"", "."},                    {".", "."},              {"a\\b\\..\\..", "."},
        {"../../a/../b", "..\\..\\b"}, {"C:..\\x", "C:..\\x"}, {"upd:\\PATCH.DAT", "upd:\\PATCH.DAT"},
        {"\\\\", "\\\\"},
    };
    for (const Case& c : cases) {
        char out[64];
        EXPECT_EQ(RyPathNormalise(out, sizeof out, c.in), 1);
        EXPECT_STREQ(out, c.out) << c.in;
    }
    char small[4];
    RyPathNormalise(small, sizeof small, "abcdefgh");
    EXPECT_STREQ(small, "abc"); // bounded by the output
}

TEST(RyPath, PartsOfAPath)
{
    char out[64];
    EXPECT_EQ(RyPathGetDir(out, "levels\\hub/hub_pc.gsc"), 11);
    EXPECT_STREQ(out, "levels\\hub/");
    EXPECT_EQ(RyPathGetDir(out, "name"), 0);
    EXPECT_STREQ(out, "");
    RyPathGetFileName(out, "levels\\hub\\hub_pc.gsc");
    EXPECT_STREQ(out, "hub_pc.gsc");
    RyPathGetBaseName(out, "levels\\hub\\hub_pc.gsc");
    EXPECT_STREQ(out, "hub_pc");
    RyPathGetBaseName(out, "a.dir\\name");
    EXPECT_STREQ(out, "name"); // a dotted folder does not cut the name
    EXPECT_EQ(RyPathGetExt(out, "name"), 0);
    EXPECT_STREQ(out, "");
    RyPathGetExt(out, "music.ogg");
    EXPECT_STREQ(out, "ogg");
}

TEST(RyPath, PlatformNames)
{
    struct Case {
        const char* path;
        const char* tag;
        int result;
        const char* out;
    } cases[] = {
        {"stuff\\gradient", nullptr, 1, "stuff\\gradient_RUV.tex"},
        {"a\\b.dds", nullptr, 1, "a\\b_RUV.tex"},
        {"stuff\\gradient_RUV.tex", nullptr, 1, "stuff\\gradient_RUV.tex"},
        {"STUFF\\GRADIENT_ruv.TEX", nullptr, 1, "STUFF\\GRADIENT_ruv.TEX"},
        {"a.b\\c", "PC", 1, "a.b\\c_PC.tex"},
        {"folder\\", nullptr, 0, ""},
        {"", nullptr, 1, ""},
    };
    for (const Case& c : cases) {
        char out[64] = {};
        EXPECT_EQ(RyPathPlatformName(out, c.path, "tex", sizeof out, c.tag), c.result) << c.path;
        if (c.result) {
            EXPECT_STREQ(out, c.out) << c.path;
        }
    }
    char tiny[8];
    EXPECT_EQ(RyFileBuildPlatformName(tiny, "longname", "ft2", sizeof tiny, "RUV"), 0);
}

TEST(RyPath, PlatformSuffixTable)
{
    RyFileBuildPlatformExtTable();
    EXPECT_EQ(RyFilePlatformExtCount, 70);
    EXPECT_EQ(RyFilePlatformExtTable[70].suffix[0], 0);
    // Platform 4's rows come in their own kind order.
    EXPECT_EQ(RyFilePlatformExtTable[20].platform, 4);
    EXPECT_EQ(RyFilePlatformExtTable[21].kind, 5);
    EXPECT_EQ(std::string(RyFilePlatformExtTable[21].suffix), "2uc.cp_");
    EXPECT_EQ(RyFilePlatformExtTable[69].platform, 255);
    struct Case {
        const char* name;
        const char* out;
        int kind;
    } cases[] = {
        {"hub_ruv.gsc", "hub", 3},   {"MUSIC.OGG", "MUSIC", 7},    {"song.xma", "song", 6},
        {"readme.txt", "readme.txt", -1}, {"x.pak", "x", 9},       {"level_PC.PAK", "level", 9},
        {"", "", -1},
    };
    for (const Case& c : cases) {
        char out[64];
        EXPECT_EQ(RyFileStripPlatformExt(out, c.name), c.kind) << c.name;
        EXPECT_STREQ(out, c.out) << c.name;
    }
}

TEST(RyPath, PlatformSuffixOfAKind)
{
    struct Case {
        int32_t kind, platform, capacity;
        const char* suffix; // null: none given
    } cases[] = {
        {0, -1, 33, "_ps3.an3"}, {1, -1, 33, ".cbs"}, {2, -1, 21, "_ruv.ghg"}, {3, 4, 21, "_ruv.gsc"},
        {3, 7, 21, "_wii.gsc"},  {0, -1, 8, nullptr},  {0, -1, 9, "_ps3.an3"}, {42, -1, 33, nullptr},
        {0, 2, 33, nullptr}, // no such platform
    };
    for (const Case& c : cases) {
        char out[40] = "unchanged";
        const int ok = RyFileGetPlatformExt(out, c.capacity, c.kind, c.platform);
        EXPECT_EQ(ok, c.suffix ? 1 : 0) << c.kind << " " << c.platform << " " << c.capacity;
        if (c.suffix) {
            EXPECT_STREQ(out, c.suffix);
        }
    }
}
