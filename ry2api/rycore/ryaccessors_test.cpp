/*
 * GoogleTest cases for small engine services: button edges, scratch words, threshold tables,
 * string replacement, input mappings, resource references, row arithmetic and engine words. Most
 * of these services keep their state in globals such as RyInputButtons, RyPadContext, RySystem and
 * RyWords. Tests set the state they need first, and several save it or reset it at the end so that
 * later tests are not disturbed.
 */
#include "ry2api/rycore/ryaccessors.h"

#include "ry2api/rycore/rypad.h"
#include "ry2api/rycore/ryupdatesystem.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

TEST(Accessors, LevelEffectsAndButtonEdges)
{
    // A negative level is expected back as 0, while 0.5 comes back unchanged.
    RyLevelEffectSetA(-0.5f);
    EXPECT_EQ(RyLevelEffectGetA(), 0.0f);
    RyLevelEffectSetB(0.5f);
    EXPECT_EQ(RyLevelEffectGetB(), 0.5f);

    RyInputButtons = {};
    // The second call is compared with the first. Going from 0110 to 0011, bit 0 is new and so
    // pressed, bit 2 is gone and so released, and bit 1 is held and appears in neither.
    RyInputSetButtons(0b0110);
    RyInputSetButtons(0b0011);
    EXPECT_EQ(RyInputButtons.pressed, 0b0001u);
    EXPECT_EQ(RyInputButtons.released, 0b0100u);
    EXPECT_EQ(RyInputButtons.buttons, 0b0011u);
}

TEST(Accessors, ScratchWordsComeFromTheTopAndRunOut)
{
    RyScratchWordsReset();
    // One word more than the pool's 4096. The failed request also uses the pool up, so even a
    // single word is refused afterwards.
    EXPECT_EQ(RyScratchAllocWords(4097), nullptr);
    EXPECT_EQ(RyScratchAllocWords(1), nullptr); // stays empty until the reset
    RyScratchWordsReset();
    uint32_t* a = RyScratchAllocWords(96);
    uint32_t* b = RyScratchAllocWords(4000);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // Blocks are handed out downwards: b starts 4000 words below a. The two requests add up to
    // 4096, so a request for 0 still returns the current position and a request for 1 fails.
    EXPECT_EQ(a - b, 4000);
    EXPECT_EQ(RyScratchAllocWords(0), b);
    EXPECT_EQ(RyScratchAllocWords(1), nullptr);
    RyScratchWordsReset();
}

TEST(Accessors, ThresholdTableSteps)
{
    const float thresholds[] = {1, 2, 3};
    const uint8_t values[] = {10, 20, 30};
    const RyThresholdTable table{3, thresholds, values};
    // The index is the number of thresholds reached, and equality counts: at 2.5 two are reached,
    // giving index 2 and values[1], which is 20. Falling back to index 0 gives values[0]. The 99
    // shows that the value is left unwritten when the index does not move.
    const struct {
        uint8_t index;
        float time;
        uint8_t index2, value;
        int moved;
    } cases[] = {{0, 2.5f, 2, 20, 1}, {0, 0.5f, 0, 99, 0}, {3, 5.0f, 3, 99, 0},
                 {3, 1.5f, 1, 10, 1}, {2, 0.0f, 0, 10, 1}, {1, 1.0f, 1, 99, 0}};
    for (const auto& k : cases) {
        uint8_t index = k.index, value = 99;
        EXPECT_EQ(RyThresholdTableStep(&table, &index, &value, k.time), k.moved) << int(k.index) << " " << k.time;
        EXPECT_EQ(index, k.index2) << int(k.index) << " " << k.time;
        EXPECT_EQ(value, k.value) << int(k.index) << " " << k.time;
    }
}

TEST(Accessors, HashCombineAndReplace)
{
    EXPECT_EQ(RyHashCombine(0, 0), 0x12345678u);
    // The top bit of the first argument is expected to arrive as bit 0, where it cancels against
    // the second argument.
    EXPECT_EQ(RyHashCombine(0x80000000u, 1), 0x12345678u ^ 1u ^ 1u);

    // Matching ignores case, also for the bytes E9 and C9, and unmatched bytes keep their own
    // case. Inserted text is not searched again, or "aaa" with "a" to "aa" would not end. An empty
    // search text copies the source.
    const struct {
        const char *source, *find, *replacement, *out;
    } cases[] = {{"Music\\$LANG\\list.txt", "$lang", "en", "Music\\en\\list.txt"},
                 {"$lang/$Lang", "$lang", "fr", "fr/fr"},
                 {"", "$lang", "en", ""},
                 {"aaa", "a", "aa", "aaaaaa"},
                 {"\xE9t\xE9", "\xC9T", "x", "x\xE9"},
                 {"none", "", "x", "none"}};
    for (const auto& k : cases) {
        char out[64];
        RyStrIReplace(out, k.source, k.find, k.replacement);
        EXPECT_STREQ(out, k.out) << k.source;
    }
}

TEST(Accessors, InputModeAndMappingCopies)
{
    auto context = std::make_unique<RyPadInputContext>();
    RyPadContextInit(context.get());
    RyPadContext = context.get();
    RyInputSetMode(1);
    EXPECT_EQ(context->menuMode, 1);
    EXPECT_EQ(context->settleCounter, 6);
    // Clearing the counter by hand shows that setting the mode already in force does not start it
    // again.
    context->settleCounter = 0;
    RyInputSetMode(1);
    EXPECT_EQ(context->settleCounter, 0);

    context->devices[5].mapping.entries[3] = {PADDIGITAL, 7};
    // The arguments are device, direction and saved slot. Direction 1 copies the device's mapping
    // into the slot and records the device as owner; direction 0 copies the slot back to the
    // device.
    RyInputCopyMapping(5, 1, 2);
    EXPECT_EQ(context->portMappings[2].entries[3], (RyPadMappingEntry{PADDIGITAL, 7}));
    EXPECT_EQ(context->portMappingOwners[2], 5);
    context->portMappings[2].entries[4] = {KEYDIGITAL, 9};
    RyInputCopyMapping(6, 0, 2);
    EXPECT_EQ(context->devices[6].mapping.entries[4], (RyPadMappingEntry{KEYDIGITAL, 9}));
    // Device -1 and slot 4 have no expectation after them; the calls just have to return.
    RyInputCopyMapping(-1, 1, 0);
    RyInputCopyMapping(5, 1, 4); // no such saved mapping
    // The context is freed when the test ends, so the global pointer is cleared first.
    RyPadContext = nullptr;
}

} // namespace

namespace {

TEST(Accessors, ResourceReferences)
{
    RyResource twice{2, 1, 0, 0xD00D};
    RyResource* handle = &twice;
    // Each release drops one reference and clears the caller's handle. The state changes when the
    // count reaches 0, not before.
    RyResRelease(&handle);
    EXPECT_EQ(twice.count, 1);
    EXPECT_EQ(twice.state, 1);
    EXPECT_EQ(handle, nullptr);
    handle = &twice;
    RyResRelease(&handle);
    EXPECT_EQ(twice.count, 0);
    EXPECT_EQ(twice.state, RY_RES_TO_FREE);
    // A count of 0 leaves handle and resource alone.
    twice.state = 1;
    handle = &twice;
    RyResRelease(&handle);
    EXPECT_EQ(handle, &twice);
    EXPECT_EQ(twice.state, 1);
    // Unlike RyResRelease, this one counts down from 0 to -1 and still clears the handle. It
    // answers 1 even for a handle that is already null.
    EXPECT_EQ(RyResReleaseAlways(&handle), 1);
    EXPECT_EQ(twice.count, -1);
    EXPECT_EQ(handle, nullptr);
    RyResRelease(nullptr);
    EXPECT_EQ(RyResReleaseAlways(&handle), 1);

    const uint32_t frames = RySystem.frameCounter;
    RyResResetFrame = 10;
    RySystem.frameCounter = 20;
    RyResource used{1, 0, 0, 0xBEEF};
    handle = &used;
    EXPECT_EQ(RyResTouch(&handle), 0xBEEFu);
    EXPECT_EQ(used.frameStamp, 20u);
    // The resource was stamped at frame 20: an age of 2 frames is still recent, 3 is not.
    struct Case {
        uint32_t frame;
        int recent;
    } cases[] = {{20, 1}, {22, 1}, {23, 0}};
    for (const Case& k : cases) {
        RySystem.frameCounter = k.frame;
        EXPECT_EQ(RyResRecentlyUsed(&used), k.recent) << k.frame;
    }
    RySystem.frameCounter = 20;
    // A stamp equal to the reset frame already counts as old, so a recent stamp has to be later
    // than the reset.
    RyResResetFrame = 20; // stamped before the reset
    EXPECT_EQ(RyResRecentlyUsed(&used), 0);
    RySystem.frameCounter = frames;
    RyResResetFrame = 0;
}

TEST(Accessors, RowsFillsFlagsAndModeRecords)
{
    float rows[4][4];
    for (int r = 0; r < 4; ++r)
        for (int i = 0; i < 4; ++i)
            rows[r][i] = float(r + 1);
    const float v[4] = {2.0f, 0.5f, -1.0f, 0.0f};
    // Each column is scaled by its own component: row 2 holds 3s, so its first entry becomes 3 * 2
    // = 6. The add that follows makes it 8.
    RyVec4RowsScale(rows, v);
    EXPECT_EQ(rows[2][0], 6.0f);
    EXPECT_EQ(rows[2][1], 1.5f);
    EXPECT_EQ(rows[3][2], -4.0f);
    EXPECT_EQ(rows[0][3], 0.0f);
    RyVec4RowsAdd(rows, v);
    EXPECT_EQ(rows[2][0], 8.0f);
    EXPECT_EQ(rows[3][2], -5.0f);

    uint8_t block[50];
    std::memset(block, 0, sizeof block);
    // The count is in blocks of 16 bytes: 3 blocks fill bytes 0 to 47 and leave byte 48 alone.
    RyMemSet16(block, 0xAB, 3);
    EXPECT_EQ(block[47], 0xAB);
    EXPECT_EQ(block[48], 0);

    uint32_t flags = 0xF0;
    RySetObjectFlag(&flags, 1);
    EXPECT_EQ(flags, 0xF1u);
    // Setting 1 adds bit 0 to the word, but setting 0 clears the whole word, including the 0xF0.
    RySetObjectFlag(&flags, 0);
    EXPECT_EQ(flags, 0u);
    RySetObjectFlag(nullptr, 1);

    RyModeRecord mode;
    RyModeRecordReset(&mode);
    EXPECT_EQ(mode.words[0], -1);
    EXPECT_EQ(mode.words[2], 0);
    EXPECT_EQ(mode.words[5], -1);
    EXPECT_EQ(mode.set, 0);
    const intptr_t builder[6] = {0, 0, 51200, 51200, 0, 0};
    RyModeRecordSet(&mode, builder);
    EXPECT_EQ(mode.words[3], 51200);
    EXPECT_EQ(mode.set, 1);
}

} // namespace

namespace {

TEST(Accessors, EngineWordsSwapsAndBackups)
{
    // The copy supplies the expected old values for the swaps and restores the whole block at the
    // end.
    const RyAccessorWords saved = RyWords;
    EXPECT_EQ(RySwapWordA(5), saved.swapA);
    EXPECT_EQ(RySwapWordA(6), 5);
    EXPECT_EQ(RySwapWordB(-1), saved.swapB);
    EXPECT_EQ(RyAnimSetFlagByte(9), saved.animFlagByte);
    EXPECT_EQ(RyAnimSetFlagByte(0), 9);
    EXPECT_EQ(RySetLoadingWord(3), 3);
    RyWords.savedByte = 7;
    RySaveByte();
    // Overwrites the byte between save and restore, so the 7 can come only from the backup.
    RyWords.savedByte = 1;
    RyRestoreByte();
    EXPECT_EQ(RyWords.savedByte, 7);
    RyWords.renderListByte = 4;
    RyRenderSetListWord(11);
    EXPECT_EQ(RyWords.renderListWord, 11);
    EXPECT_EQ(RyWords.renderListByte, 0);
    EXPECT_EQ(RyRenderMarkDirty(), 1);
    EXPECT_EQ(RyWords.renderDirty[3], 0xFF);
    RySetFloatA(2.5f);
    EXPECT_EQ(RyGetFloatA(), 2.5f);
    RyWords = saved;
}

} // namespace
