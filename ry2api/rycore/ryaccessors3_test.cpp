/*
 * GoogleTest cases for the movie forwarders, command names, list selection, brightness, bank
 * tables, vector lengths and the render option. Fakes and tables live on each test's stack, while
 * ryEngineWords and the bank table pointer are globals shared by the tests. The bank and render
 * option tests therefore put their globals back before they end.
 */
#include "ry2api/rycore/ryaccessors3.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Gives each forwarder a distinct answer, so a call sent to the wrong slot shows up. Stop returns
// its running count, and Play records the argument and returns 7.
class ScriptedPlayer : public RyMoviePlayerInterface {
public:
    int32_t Stop() override { return ++stops; }
    int32_t Play(int32_t argument) override { return played = argument, 7; }
    double GetTime() override { return 1.25; }
    double GetLength() override { return 9.5; }
    int32_t GetState() override { return state; }
    int32_t stops = 0, played = -1, state = 0;
};

TEST(MovieForwarders, AnswerForThePlayerOrZeroWithoutOne)
{
    ScriptedPlayer player;
    RyGuiMovie movie = {{}, &player};
    // Pairs of player state and expected answer; 1, 0 and 5 take the default branch.
    const struct {
        int32_t reported, answer;
    } states[] = {{4, 2}, {3, 4}, {2, 1}, {1, 0}, {0, 0}, {5, 0}};
    for (const auto& s : states) {
        player.state = s.reported;
        EXPECT_EQ(RyFmvGetState(&movie), s.answer) << s.reported;
    }
    EXPECT_EQ(RyFmvStop(&movie), 1);
    EXPECT_EQ(RyFmvPlay(&movie, 3), 7);
    EXPECT_EQ(player.played, 3);
    EXPECT_DOUBLE_EQ(RyFmvGetTime(&movie), 1.25);
    EXPECT_DOUBLE_EQ(RyFmvGetLength(&movie), 9.5);
    EXPECT_EQ(RyFmvGetState(nullptr), 0);
    EXPECT_EQ(RyFmvStop(nullptr), 0);
    EXPECT_EQ(RyFmvPlay(nullptr, 1), 0);
    EXPECT_DOUBLE_EQ(RyFmvGetTime(nullptr), 0.0);
    EXPECT_DOUBLE_EQ(RyFmvGetLength(nullptr), 0.0);
}

TEST(StreamCommandNames, SixNamesThenTheUnknownText)
{
    const char* const names[] = {"CMD_OPEN",        "CMD_OPEN_LOOP", "CMD_REOPEN",
                                 "CMD_REOPEN_LOOP", "CMD_CLOSE",     "CMD_HANDLE_DISC_ERROR"};
    for (int i = 0; i < 6; ++i) EXPECT_STREQ(RyStreamCommandName(i), names[i]);
    for (int bad : {-1, 6, 1000}) EXPECT_STREQ(RyStreamCommandName(bad), "Error : Unknown command!");
}

TEST(GuiList, SelectionNotifiesAndEnabledBitsFollowTheIndex)
{
    struct Counting : RyGuiList {
        void OnSelectionChanged() override { ++changes; }
        int changes = 0;
    } list;
    list.enabledMask = 0b1010;
    EXPECT_EQ(RyListHasSelection(&list), 0);
    // -1 resolves to the selection, which is itself still -1, so the answer is 0.
    EXPECT_EQ(RyListItemEnabled(&list, -1), 0);
    RyListSetSelection(&list, 3);
    EXPECT_EQ(list.changes, 1);
    EXPECT_EQ(RyListGetSelection(&list), 3);
    // The selection is now 3, and bit 3 of 0b1010 is set. Index 2 hits a clear bit, and 40 is
    // refused before the shift.
    EXPECT_EQ(RyListItemEnabled(&list, -1), 1);
    EXPECT_EQ(RyListItemEnabled(&list, 2), 0);
    EXPECT_EQ(RyListItemEnabled(&list, 40), 0);
    RyListSetSelection(&list, -1);
    // Clearing the selection does not notify, so the count stays at 1.
    EXPECT_EQ(list.changes, 1);
    EXPECT_EQ(RyListHasSelection(&list), 0);
}

TEST(Brightness, StoresTheReciprocalWithinItsBounds)
{
    // 2.0 and 0.5 sit exactly on the bounds and 0.25 lies beyond one. With the remap, 3.0 becomes
    // 1.4 and stores about 0.714; 0.5 becomes 0.8 and stores 1.25.
    const struct {
        float brightness;
        int32_t remap;
        float stored;
    } cases[] = {{1.0f, 0, 1.0f}, {1.6f, 0, 1.0f / 1.6f}, {2.0f, 0, 0.5f}, {0.5f, 0, 2.0f}, {0.25f, 0, 2.0f},
                 {3.0f, 1, 1.0f / (1.0f + 2.0f * 0.20000005f)}, {0.5f, 1, 1.0f / (1.0f - 0.5f * 0.19999999f * 2.0f)}};
    for (const auto& c : cases) {
        RySetBrightness(c.brightness, c.remap);
        EXPECT_FLOAT_EQ(ryEngineWords.inverseBrightness, c.stored) << c.brightness << " " << c.remap;
    }
}

TEST(BankEntries, FlippingClearsTheArraysOfTheNewBank)
{
    uint32_t banks[3] = {0, 1, 0};
    uint32_t a0[3] = {5, 5, 5}, a1[3] = {6, 6, 6};
    RyBankTable table = {3, banks, {{a0, nullptr, nullptr}, {a1, nullptr, nullptr}}};
    ryBankTables = &table;
    ryBankTableCount = 1;
    RyToggleBankEntry(0, 0); // 0 -> 1: bank 0's arrays
    EXPECT_EQ(banks[0], 1u);
    EXPECT_EQ(a0[0], 0u);
    EXPECT_EQ(a1[0], 6u);
    // The words are {1, 1, 0} here and flip to {0, 0, 1}. Entries 0 and 1 enter the second bank
    // and clear a1; entry 2 enters the first and clears a0.
    RyToggleBankEntry(0, -1);
    EXPECT_EQ(banks[0], 0u);
    EXPECT_EQ(banks[1], 0u);
    EXPECT_EQ(banks[2], 1u);
    EXPECT_EQ(a1[0], 0u);
    EXPECT_EQ(a1[1], 0u);
    EXPECT_EQ(a0[2], 0u);
    RyToggleBankEntry(1, 0); // no such table
    // Entry 3 equals the count, so nothing is touched.
    RyToggleBankEntry(0, 3);
    // The table is a local, so the global must let go of it before the test returns.
    ryBankTables = nullptr;
    ryBankTableCount = 0;
}

TEST(VectorUtilities, RowLengthsAndTheFlatLength)
{
    // The 9s and the last row would change the lengths if they were read. The zero row must give
    // 0, and -2 gives 2.
    const float m[16] = {3, 4, 0, 9, 0, 0, 0, 9, 0, 0, -2, 9, 1, 1, 1, 1};
    float scale[3];
    RyMtxGetScale(scale, m);
    EXPECT_FLOAT_EQ(scale[0], 5.0f);
    EXPECT_FLOAT_EQ(scale[1], 0.0f);
    EXPECT_FLOAT_EQ(scale[2], 2.0f);
    const float v[3] = {3, 100, -4};
    EXPECT_FLOAT_EQ(RyVecLengthXZ(v), 5.0f);
    const float up[3] = {0, 1, 0};
    EXPECT_FLOAT_EQ(RyVecLengthXZ(up), 0.0f);
}

TEST(RenderOption, NeedsBothEngineBytesAndTheObjectByte)
{
    RyRenderOptionObject on = {1}, off = {0};
    // Relies on both engine bytes still being zero when the test starts.
    EXPECT_EQ(RyRenderOptionEnabled(&on), 0);
    ryEngineWords.renderOptionByte = 1;
    RySetStateOptionByte4(0, 1);
    EXPECT_EQ(RyRenderOptionEnabled(&on), 1);
    EXPECT_EQ(RyRenderOptionEnabled(&off), 0);
    EXPECT_EQ(RyRenderOptionEnabled(nullptr), 0);
    // Puts back the defaults, including 1.0 for inverseBrightness.
    ryEngineWords = RyEngineWords{};
}

} // namespace
