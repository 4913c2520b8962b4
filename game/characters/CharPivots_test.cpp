/*
 * Exercises the pivot table reader and the turn correction that uses its entries. The table tests
 * feed text to the reader through Read, which fills an arena and leaves the result in the global
 * gCharPivots; the turning tests then call Character_PivotTurn and compare what it gives with a
 * direct Character_PivotCorrect around the expected point. The wheel base test reads no table and
 * takes its pivots from the type's foot rectangle and speeds.
 */
#include "game/characters/CharPivots.h"

#include "game/characters/CharacterTestSupport_test.h"
#include "game/chartypes/CharDefAnims.h"
#include "ry2api/rycore/ryparse.h"
#include "ry2api/rycore/rystring.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

namespace {

using chartest::CharacterLevelTest;

// Indices into the name table given in SetUp, where 0 is "idle"; the two must stay in step.
constexpr int16_t kRun = 1, kWalk = 2;

// Five of the nine lines give entries. Lines with no action, an unknown character or an unknown
// action give none, so entry 2 comes from the sixth line. The two type0 run windows, 5 to 8 and 0
// to 20, overlap, which lets the order of entries be tested.
const char kPivots[] = "character type1 action run locator 16 start_frame 0 end_frame 10\n"
                       "character type1 action walk locator -1\n"
                       "character type2\n"
                       "character nobody action run\n"
                       "character type2 action nothing\n"
                       "character type0 action run locator 3 start_frame 5 end_frame 8\n"
                       "character type0 action run locator 4 start_frame 0 end_frame 20\n"
                       "unknown words character type3 ; a comment\n"
                       "character type3 action walk\n";

class CharPivotsTest : public CharacterLevelTest {
protected:
    void SetUp() override
    {
        CharacterLevelTest::SetUp();
        Keep(gCharPivots);
        Game_FrameTime = 0.1f;
        // The game's action names: "run" and "walk" at their ids.
        static const char* const kNames[] = {"idle", "run", "walk"};
        CharAnim_SetActionNameTables(kNames, 3, nullptr);
        GiveLocators(17);
    }
    void TearDown() override
    {
        CharAnim_SetActionNameTables(nullptr, 0, nullptr);
        CharacterLevelTest::TearDown();
    }

    int32_t Read(const std::string& text, uint8_t* arena, size_t size, uint8_t** cursor)
    {
        // The parser takes a writable buffer, so it gets a copy, which has to live until
        // RyParClose.
        std::string copy = text;
        RyParser* p = RyParOpenMem("pivots.txt", copy.data(), static_cast<uint32_t>(copy.size()));
        *cursor = arena;
        const int32_t n = CharPivots_Read(p, cursor, arena + size);
        RyParClose(p);
        return n;
    }

    // A character of type t turning from yaw 0 to a quarter turn.
    CharacterInstance* Turning(int16_t type)
    {
        CharacterInstance* c = Take();
        c->typeId = type;
        c->entry = &entries[type];
        c->yaw = 0;
        c->bodyYaw = 0;
        c->previousYaw = 0x4000; // the target facing
        c->typeBlock.flags3804 |= kCharLocatorsCached;
        // Locator l gets x = l and z = 1, so the corrected position tells which locator served as
        // the pivot.
        for (int32_t l = 0; l < 16; ++l) {
            c->typeBlock.locators[l][12] = static_cast<float>(l);
            c->typeBlock.locators[l][14] = 1.0f;
        }
        return c;
    }

    static void Expected(CharacterInstance* c, const float* point, float* m)
    {
        // Starting from zero leaves just the correction in m, to compare with a turn that also
        // starts from zero.
        m[0] = m[1] = m[2] = 0.0f;
        Character_PivotCorrect(c, m, point);
    }

    alignas(4) uint8_t arena[16 * 32] = {};
};

TEST_F(CharPivotsTest, TheReaderKeepsOnlyCompleteEntriesOfKnownNames)
{
    uint8_t* cursor = nullptr;
    ASSERT_EQ(Read(kPivots, arena, sizeof arena, &cursor), 5);
    ASSERT_EQ(gCharPivots, reinterpret_cast<const CharPivot*>(arena));
    // Five entries and the end mark at 16 bytes each: the cursor ends 96 bytes in.
    EXPECT_EQ(cursor, arena + 6 * 16);
    const CharPivot* t = gCharPivots;
    EXPECT_EQ(t[0].type, 1);
    EXPECT_EQ(t[0].action, kRun);
    EXPECT_EQ(t[0].locator, kPivotNone); // 16 is out of range
    EXPECT_EQ(t[0].endFrame, 10.0f);
    EXPECT_EQ(t[1].locator, kPivotNone); // -1 too
    EXPECT_EQ(t[2].type, 0);
    EXPECT_EQ(t[2].locator, 3);
    EXPECT_EQ(t[2].startFrame, 5.0f);
    EXPECT_EQ(t[3].locator, 4);
    EXPECT_EQ(t[4].type, 3);
    EXPECT_EQ(t[4].action, kWalk);
    EXPECT_EQ(t[5].type, kPivotNone);

    // No entries, no file, no path: no table.
    EXPECT_EQ(Read("character type2\n\n", arena, sizeof arena, &cursor), 0);
    EXPECT_EQ(gCharPivots, nullptr);
    // Without an entry the end mark takes no room either, and the cursor is back where it began.
    EXPECT_EQ(cursor, arena);
    EXPECT_EQ(CharPivots_Load("chars\\no_such_pivots.txt", &cursor, arena + sizeof arena), 0);
    EXPECT_EQ(CharPivots_Load(nullptr, &cursor, arena + sizeof arena), 0);
    EXPECT_EQ(gCharPivots, nullptr);
}

TEST_F(CharPivotsTest, ATableFillingItsArenaStopsWithWhatFits)
{
    alignas(4) uint8_t small[3 * 16 + 8] = {};
    const uint8_t guard = 0xAB;
    // These eight bytes lie past the size handed to Read, so a write beyond the arena's end would
    // change them.
    std::memset(small + 3 * 16, guard, 8);
    uint8_t* cursor = nullptr;
    EXPECT_EQ(Read(kPivots, small, 3 * 16, &cursor), 2); // two entries and the end mark
    EXPECT_EQ(cursor, small + 3 * 16);
    EXPECT_EQ(gCharPivots[1].action, kWalk);
    EXPECT_EQ(gCharPivots[2].type, kPivotNone);
    for (int32_t i = 0; i < 8; ++i)
        EXPECT_EQ(small[3 * 16 + i], guard);
    EXPECT_EQ(Read(kPivots, small, 16, &cursor), 0); // room for the end mark only
    EXPECT_EQ(gCharPivots, nullptr);
}

TEST_F(CharPivotsTest, TheFirstEntryWhoseWindowHoldsTheFrameTurnsTheCharacter)
{
    uint8_t* cursor = nullptr;
    ASSERT_EQ(Read(kPivots, arena, sizeof arena, &cursor), 5);

    // No locator: the turn completes at once.
    CharacterInstance* snap = Turning(1);
    snap->animation.current = kRun;
    snap->animation.frame = 4.0f;
    float m[3] = {1.0f, 2.0f, 3.0f};
    Character_PivotTurn(snap, m);
    EXPECT_EQ(snap->yaw, 0x4000);
    EXPECT_EQ(snap->bodyYaw, 0x4000);
    EXPECT_EQ(m[0], 1.0f);

    // At frame 6 both type0 windows fit and the earlier entry, locator 3, wins. At 12 only the
    // window 0 to 20 fits, which gives locator 4. At 25 neither fits and want stays zero.
    struct Case {
        float frame;
        int32_t locator; // -1: nothing corrected
    } cases[] = {{6.0f, 3}, {12.0f, 4}, {25.0f, -1}};
    for (const Case& k : cases) {
        CharacterInstance* c = Turning(0);
        c->animation.current = kRun;
        c->animation.frame = k.frame;
        float got[3] = {}, want[3] = {};
        if (k.locator >= 0) {
            const float point[3] = {static_cast<float>(k.locator), 0.0f, 1.0f};
            Expected(c, point, want);
            // A zero expectation would also be met by a turn that corrected nothing.
            ASSERT_NE(want[0], 0.0f);
        }
        Character_PivotTurn(c, got);
        EXPECT_FLOAT_EQ(got[0], want[0]) << k.frame;
        EXPECT_FLOAT_EQ(got[2], want[2]) << k.frame;
        EXPECT_EQ(c->yaw, 0) << k.frame;
    }

    // Already facing its target: left alone.
    CharacterInstance* still = Turning(1);
    still->animation.current = kRun;
    still->previousYaw = still->yaw;
    float n[3] = {1.0f, 0.0f, 0.0f};
    Character_PivotTurn(still, n);
    EXPECT_EQ(n[0], 1.0f);
}

TEST_F(CharPivotsTest, AWheelBaseMovesThePivotWithSpeed)
{
    CharacterParams& p = params[2];
    p.traits = kTypeFourPointTilt;
    p.footRect[0] = -0.5f;
    p.footRect[1] = -1.0f; // back
    p.footRect[2] = 0.5f;
    p.footRect[3] = 2.0f;  // front
    p.tiptoeSpeed = 1.0f;
    p.runSpeed = 3.0f;
    const float back[3] = {0.0f, 0.0f, -1.0f}, front[3] = {0.0f, 0.0f, 2.0f};
    // Mode 4 pivots on the back at tiptoe speed and on the front at run speed; mode 5 does the
    // reverse, tried here below the one speed and above the other. Modes 2 and 3 are tried at one
    // speed each, against back and front.
    struct Case {
        uint8_t mode;
        float speed;
        const float* pivot;
    } cases[] = {{4, 1.0f, back}, {4, 3.0f, front}, {5, 0.5f, front}, {5, 4.0f, back}, {2, 4.0f, back}, {3, 0.0f, front}};
    for (const Case& k : cases) {
        p.wheelBase = k.mode;
        CharacterInstance* c = Turning(2);
        c->velocity[0] = k.speed;
        float got[3] = {}, want[3] = {};
        Expected(c, k.pivot, want);
        Character_PivotTurn(c, got);
        EXPECT_NEAR(got[0], want[0], 1e-4f) << int(k.mode) << " at " << k.speed;
        EXPECT_NEAR(got[2], want[2], 1e-4f) << int(k.mode) << " at " << k.speed;
    }
}

} // namespace
