/*
 * Drives the naming keyboard through its page function, with button words set by hand in place of
 * a pad. Each test opens the keyboard for the name row or for row 30, a code, and then feeds
 * frames or writes the field directly. The results are read from the editor's slot 0, the level
 * record and the list of sounds played.
 */
#include "game/builder/BuilderKeyboard.h"

#include "game/builder/BuilderLevelFixture_test.h"
#include "game/builder/BuilderPages.h"
#include "game/builder/BuilderPlayerStates.h"
#include "game/builder/BuilderPlayerUpdate.h"

#include <string>

namespace {

struct KeyboardFixture : BuilderPageFixture {
    BuilderLevelRecord record;

    void SetUp() override
    {
        BuilderPageFixture::SetUp();
        pressed = 0;
        held = 0;
        // The finish branch stores the name here, so the tests can read it back from the fixture's
        // own record.
        world.builderRecord = &record;
        gBuilderPageFrameTime = 1.0f / 60.0f;
    }
    std::string Field() const { return builder->keyboardField[0]; }
    // One frame with these buttons; the held directions are let go after it.
    void Frame(uint32_t press, uint32_t hold = 0)
    {
        // The second call, without input, sets the repeat timers back to -1. Without it a
        // following Frame with the same direction would count as a hold and give no pulse until
        // the delay ran out.
        pressed = press;
        held = hold;
        Builder_KeyboardPage(builder.get(), &world, Player(0));
        pressed = 0;
        held = 0;
        Builder_KeyboardPage(builder.get(), &world, Player(0));
    }
};

TEST_F(KeyboardFixture, OpensAtTheEndOfTheName)
{
    std::strcpy(record.levelName, "MY LEVEL");
    Builder_OpenKeyboard(builder.get(), Player(0), kBuilderNameRow, &record);
    EXPECT_EQ(builder->playerState[0], kBuilderStateKeyboard);
    // The cursor sits on the first blank after the eight characters. A name of 20 has no such
    // blank, so the cursor is held at 19, on the last letter.
    EXPECT_EQ(builder->keyboardCursor[0], 8);
    EXPECT_EQ(Field(), "MY LEVEL            ");
    EXPECT_EQ(builder->keyboardLength[0], 20);
    std::strcpy(record.levelName, "ABCDEFGHIJKLMNOPQRST");
    Builder_OpenKeyboard(builder.get(), Player(0), kBuilderNameRow, &record);
    EXPECT_EQ(builder->keyboardCursor[0], 19);
    EXPECT_EQ(Field(), "ABCDEFGHIJKLMNOPQRST");
    // No name: the default; a code field is six blanks.
    Builder_OpenKeyboard(builder.get(), Player(0), kBuilderNameRow, nullptr);
    EXPECT_EQ(Field(), "MY LEVEL            ");
    Builder_OpenKeyboard(builder.get(), Player(0), 30, &record);
    EXPECT_EQ(Field(), "      ");
    EXPECT_EQ(builder->keyboardCursor[0], 0);
}

TEST_F(KeyboardFixture, SpinningWrapsThroughTheAlphabet)
{
    EXPECT_EQ(Builder_SpinKey('9', 1), 'A');
    EXPECT_EQ(Builder_SpinKey('A', -1), '9');
    EXPECT_EQ(Builder_SpinKey(' ', 1), '0');
    EXPECT_EQ(Builder_SpinKey('Z', 1), ' ');
    EXPECT_EQ(Builder_SpinKey('a', 1), 'B') << "a character not in the alphabet counts as A";
    EXPECT_EQ(Builder_SpinKey(0, 1), 'B');
}

TEST_F(KeyboardFixture, CursorStaysInTheField)
{
    Builder_OpenKeyboard(builder.get(), Player(0), 30, &record);
    Frame(0, kBuilderHeldLeft);
    EXPECT_EQ(builder->keyboardCursor[0], 0);
    // Eight separate presses from position 0, of which only five move: a field of six ends at
    // index 5.
    for (int32_t i = 0; i < 8; ++i)
        Frame(0, kBuilderHeldRight);
    EXPECT_EQ(builder->keyboardCursor[0], 5);
    Frame(0, kBuilderHeldForward);
    EXPECT_EQ(Field(), "     0");
    // Held, the spin repeats after half a second, then every tenth.
    held = kBuilderHeldBack;
    // At 60 frames a second the pulses fall at about frames 1, 31, 37, 43, 49 and 55. Six steps
    // back from "0" pass the blank, Z, Y, X and W and end on V.
    for (int32_t i = 0; i < 60; ++i)
        Builder_KeyboardPage(builder.get(), &world, Player(0));
    EXPECT_EQ(Field()[5], Builder_SpinKey(Builder_SpinKey(Builder_SpinKey(Builder_SpinKey(Builder_SpinKey(
                                                                              Builder_SpinKey('0', -1), -1), -1), -1), -1), -1));
}

TEST_F(KeyboardFixture, SelectStoresTheTrimmedName)
{
    Builder_OpenKeyboard(builder.get(), Player(0), kBuilderNameRow, &record);
    std::strcpy(builder->keyboardField[0], "  AB C              ");
    Frame(0x8);
    EXPECT_STREQ(record.levelName, "AB C");
    EXPECT_EQ(builder->playerState[0], kBuilderStateOptions);
    // An all-blank field is refused and the keyboard stays.
    Builder_OpenKeyboard(builder.get(), Player(0), kBuilderNameRow, &record);
    // Only the 20 characters are overwritten; the end mark set on opening stays at index 20.
    std::memset(builder->keyboardField[0], ' ', 20);
    sounds.clear();
    pressed = 0;
    // The no-select flag is worked out at the start of a page call, so a frame without buttons is
    // enough to refresh it.
    Builder_KeyboardPage(builder.get(), &world, Player(0));
    EXPECT_EQ(builder->keyboardNoSelect[0], 1);
    Frame(0x8);
    EXPECT_EQ(builder->playerState[0], kBuilderStateKeyboard);
    EXPECT_EQ(sounds.front(), 71);
    EXPECT_STREQ(record.levelName, "AB C");
    // Back stores nothing.
    std::strcpy(builder->keyboardField[0], "XY                  ");
    // Cancel goes back to the options state with the edited field unsaved, so the record still
    // holds the earlier name.
    Frame(0x1);
    EXPECT_EQ(builder->playerState[0], kBuilderStateOptions);
    EXPECT_STREQ(record.levelName, "AB C");
}

TEST_F(KeyboardFixture, CodeMustFillTheField)
{
    Builder_OpenKeyboard(builder.get(), Player(0), 30, &record);
    std::strcpy(builder->keyboardField[0], " AB   ");
    sounds.clear();
    Frame(0x8);
    EXPECT_EQ(sounds.back(), 71);
    EXPECT_EQ(builder->playerState[0], kBuilderStateKeyboard);
    // The trimmed text and its end mark; the end mark spins as an A.
    EXPECT_EQ(std::string(builder->keyboardField[0], 6), std::string("AB\0   ", 6));
    // Index 2 is where trimming put the end mark. Spinning it forward counts from "A" and gives
    // "B".
    builder->keyboardCursor[0] = 2;
    Frame(0, kBuilderHeldForward);
    EXPECT_EQ(builder->keyboardField[0][2], 'B');
    // All six characters are used, so trimming removes nothing and the length test passes.
    std::strcpy(builder->keyboardField[0], "ABC123");
    sounds.clear();
    Frame(0x8);
    EXPECT_EQ(sounds.back(), 69);
    EXPECT_STREQ(builder->keyboardField[0], "ABC123");
}

} // namespace
