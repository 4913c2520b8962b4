/*
 * Tests the settings pages by calling them directly, one call per button press. A test fills in
 * player 0's menu fields by hand or opens a page from the options wheel, then checks the record,
 * the builder's state and the sounds played. The character tests also swap the global character
 * and area tables for small local ones and put the old ones back afterwards.
 */
#include "game/builder/BuilderSettings.h"

#include "game/builder/BuilderLevelFixture_test.h"
#include "game/builder/BuilderPages.h"
#include "game/builder/BuilderPlayerStates.h"
#include "game/builder/BuilderPlayerUpdate.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"
#include "game/gizmos/GizmoObstacle.h"
#include "game/levels/AreaTable.h"

#include <cstdio>
#include <vector>

namespace {

struct SettingsFixture : BuilderPageFixture {
    // The world points at this record during a test, so what a page stores can be read here
    // directly.
    BuilderLevelRecord record;

    void SetUp() override
    {
        BuilderPageFixture::SetUp();
        world.builderRecord = &record;
    }
    void TearDown() override
    {
        BuilderPageFixture::TearDown();
    }
    // Calls the page once with the button down and then releases it, so the next call does not see
    // a stale press. In these tests 0x8 selects and 0x1 goes back.
    void Press(void (*page)(BuilderEditor*, WorldInfo*, CharacterInstance*), uint32_t button)
    {
        pressed = button;
        page(builder.get(), &world, Player(0));
        pressed = 0;
    }
};

TEST_F(SettingsFixture, CameraRowsAndOptions)
{
    // Going from row to option and back must return the same row, which fails if two rows share an
    // option.
    for (int32_t row = 81; row <= 92; ++row)
        EXPECT_EQ(Builder_CameraRowOfOption(Builder_CameraOptionOfRow(row)), row);
    EXPECT_EQ(Builder_CameraRowOfOption(12), 88) << "any other option shows the middle row";
}

TEST_F(SettingsFixture, CameraPageKeepsTheShownOptionAndStillAccepts)
{
    record.levelOption = 3; // upper middle, row 85
    builder->playerState[0] = kBuilderStateOptions;
    builder->returnState[0] = kBuilderStateOptions;
    // The options wheel's camera row opens the page on the option shown.
    static const uint8_t wheel[] = {27, 3, 1};
    // The builder stores only the pointer, so the layout is static. It holds one three-byte entry
    // whose first byte is the row, here 27 for the camera page.
    builder->menuLayout[0] = wheel;
    builder->menuCount[0] = 1;
    builder->pageCursor[0] = 0;
    std::memset(builder->available[0], 1, sizeof builder->available[0]);
    Press(Builder_OptionsWheelPage, 0x8);
    ASSERT_EQ(builder->playerState[0], kBuilderStateCamera);
    EXPECT_EQ(builder->pageCursor[0], 85 - 81);
    sounds.clear();
    // Choosing the option already stored counts as a normal choice: sound 69 again, unlike the AI
    // page, which ends a repeat with 71.
    Press(Builder_CameraPage, 0x8);
    EXPECT_EQ(record.levelOption, 3);
    EXPECT_EQ(sounds, std::vector<int32_t>{69});
    EXPECT_EQ(builder->playerState[0], kBuilderStateCamera) << "the page stays open";
    // Cursor 0 is row 81, which stands for option 7.
    builder->pageCursor[0] = 0;
    Press(Builder_CameraPage, 0x8);
    EXPECT_EQ(record.levelOption, 7);
    // Back leads to the options wheel because opening the page from there set returnState.
    Press(Builder_CameraPage, 0x1);
    EXPECT_EQ(builder->playerState[0], kBuilderStateOptions);
}

TEST_F(SettingsFixture, WanderingTwiceIsRefused)
{
    auto* creature = new GizmoObstacle();
    creature->manager = managers[0].get();
    creature->templateGizmo = templates[0].get();
    // Kind 10 is the only obstacle kind whose bytes the AI page changes.
    creature->kind = 10;
    managers[0]->gizmos.Append(creature);
    builder->targetGizmo[0] = creature;
    static const uint8_t page[] = {135, 255, 1, 136, 255, 1};
    builder->menuLayout[0] = page;
    builder->menuCount[0] = 2;
    // The second entry is row 136, so the press stores 136 - 135 = 1 in byte 0.
    builder->pageCursor[0] = 1;
    std::memset(builder->available[0], 1, sizeof builder->available[0]);
    builder->playerState[0] = kBuilderStateAI;
    Press(Builder_AIPage, 0x8);
    EXPECT_EQ(creature->kind10Bytes[0], 1);
    EXPECT_EQ(sounds.back(), 69);
    // The same row again finds the byte already 1, so nothing changes and the last sound is 71.
    Press(Builder_AIPage, 0x8);
    EXPECT_EQ(sounds.back(), 71) << "it already wanders";
    // A piece that is not a creature spawner is refused too.
    creature->kind = 9;
    // Cursor 0 is row 135, which would store 0 in a kind 10 obstacle. The byte staying 1 shows
    // that the kind check stopped the write.
    builder->pageCursor[0] = 0;
    Press(Builder_AIPage, 0x8);
    EXPECT_EQ(creature->kind10Bytes[0], 1);
    EXPECT_EQ(sounds.back(), 71);
}

TEST_F(SettingsFixture, LayerPageGoesBackWhereItCameFrom)
{
    static const uint8_t from[] = {18, 0, 1};
    builder->menuLayout[0] = from;
    builder->menuCount[0] = 1;
    builder->pageCursor[0] = 0;
    // The layer page takes its return state from the state the player is in when it opens, so this
    // is set first.
    builder->playerState[0] = kBuilderStateLandscape;
    Builder_OpenLayerPage(builder.get(), Player(0), from, &record);
    ASSERT_EQ(builder->playerState[0], kBuilderStateLayer);
    EXPECT_EQ(builder->returnState[0], kBuilderStateLandscape);
    // Back stores no layer and reopens the landscape menu.
    Press(Builder_LayerPage, 0x1);
    EXPECT_EQ(builder->playerState[0], kBuilderStateLandscape);
    // From the options wheel, a layer choice stores it and goes back there.
    builder->playerState[0] = kBuilderStateOptions;
    Builder_OpenLayerPage(builder.get(), Player(0), from, &record);
    builder->pageCursor[0] = 2; // the water row of the page
    std::memset(builder->available[0], 1, sizeof builder->available[0]);
    Press(Builder_LayerPage, 0x8);
    // Only row 80 maps to layer 2, so this also fixes which row sits at cursor 2.
    EXPECT_EQ(record.sessionOption, 2);
    EXPECT_EQ(builder->playerState[0], kBuilderStateOptions);
}

// The player-character page over a level table of three characters.
struct CharacterPageFixture : SettingsFixture {
    // The global tables are saved as the fixture is built, before SetUp replaces them.
    CharListEntry* keptList = gCharList;
    int32_t keptListCount = gCharListCount;
    AreaRecord* keptAreas = gAreas;
    int32_t keptAreaCount = gAreaCount;
    std::vector<CharListEntry> list = std::vector<CharListEntry>(10);
    CharacterParams locked;
    AreaRecord areas[1];
    // Character ids in page order. The cursor is a position in this table, not an id: cursor 1
    // means character 7.
    int16_t table[3] = {4, 7, 9};

    void SetUp() override
    {
        SettingsFixture::SetUp();
        for (int32_t i = 0; i < 10; ++i)
            std::snprintf(list[i].name, sizeof list[i].name, "Char%d", i);
        // Only character 9 gets an unlock index, so it is the one entry a press can be refused
        // for.
        locked.unlockIndex = 3;
        list[9].params = &locked;
        gCharList = list.data();
        gCharListCount = 10;
        gAreas = areas;
        gAreaCount = 1;
        world.builderCharacters = table;
        world.builderCharacterCount = 3;
        record.player1Character = 7;
        record.player2Character = 11; // not in the table
    }
    void TearDown() override
    {
        // The globals point into this fixture's members, so they must be restored before those
        // members are destroyed.
        gCharList = keptList;
        gCharListCount = keptListCount;
        gAreas = keptAreas;
        gAreaCount = keptAreaCount;
        SettingsFixture::TearDown();
    }
    // Opens a page the way a player would, through a wheel with the given row as its only entry.
    // The layout is static because the builder still points at it after this returns.
    void OpenFromWheel(uint8_t row)
    {
        static uint8_t wheel[3];
        wheel[0] = row, wheel[1] = 3, wheel[2] = 1;
        builder->playerState[0] = kBuilderStateOptions;
        builder->returnState[0] = 0;
        builder->menuLayout[0] = wheel;
        builder->menuCount[0] = 1;
        builder->pageCursor[0] = 0;
        std::memset(builder->available[0], 1, sizeof builder->available[0]);
        Press(Builder_OptionsWheelPage, 0x8);
    }
};

TEST_F(CharacterPageFixture, OpensOnThePlayersCharacterAndStoresTheChoice)
{
    OpenFromWheel(15);
    ASSERT_EQ(builder->playerState[0], kBuilderStateCharacters);
    // Character 7 sits at position 1 of the table {4, 7, 9}.
    EXPECT_EQ(builder->pageCursor[0], 1);
    EXPECT_EQ(builder->menuCount[0], 3);
    EXPECT_EQ(builder->returnState[0], kBuilderStateOptions);
    // Player 2's character is not listed: the cursor starts at entry 0.
    OpenFromWheel(16);
    ASSERT_EQ(builder->playerState[0], kBuilderStateCharacters);
    EXPECT_EQ(builder->pageCursor[0], 0);
    sounds.clear();
    builder->pageCursor[0] = 0;
    // The page was opened from row 16, so the choice goes to player 2. Entry 0 is character 4, and
    // its name is copied from the character list.
    Press(Builder_CharacterPage, 0x8);
    EXPECT_EQ(record.player2Character, 4);
    EXPECT_STREQ(record.player2Name, "Char4");
    EXPECT_EQ(record.player1Character, 7) << "player 1 is left alone";
    EXPECT_EQ(sounds.front(), 69);
    EXPECT_EQ(builder->playerState[0], kBuilderStateOptions);
    // Back chooses nothing.
    OpenFromWheel(15);
    sounds.clear();
    Press(Builder_CharacterPage, 0x1);
    EXPECT_EQ(record.player1Character, 7);
    EXPECT_EQ(sounds.front(), 70);
    EXPECT_EQ(builder->playerState[0], kBuilderStateOptions);
}

TEST_F(CharacterPageFixture, ALockedCharacterIsRefusedUnlessItIsAnAreaDefault)
{
    // The area must be an element of gAreas for the lock to count; the second part of this test
    // uses one that is not.
    world.area = &areas[0];
    OpenFromWheel(15);
    builder->pageCursor[0] = 2; // character 9, locked
    sounds.clear();
    Press(Builder_CharacterPage, 0x8);
    EXPECT_EQ(record.player1Character, 7);
    EXPECT_EQ(sounds, std::vector<int32_t>{71});
    EXPECT_EQ(builder->playerState[0], kBuilderStateCharacters) << "the page stays open";
    // Outside the area table the lock does not apply.
    AreaRecord loose;
    world.area = &loose;
    // The refused press left the page open with the cursor on character 9, so pressing again is
    // enough.
    Press(Builder_CharacterPage, 0x8);
    EXPECT_EQ(record.player1Character, 9);
    // An area default may always be chosen.
    world.area = &areas[0];
    // The default sits in slot 1 while row 15 chooses for player 1, so a match in either player's
    // slot must be enough.
    areas[0].builderDefaultPlayers[1] = 9;
    // Player 1 already has character 9 from the press above; without this reset the last check
    // would pass even if the choice were refused.
    record.player1Character = 7;
    OpenFromWheel(15);
    builder->pageCursor[0] = 2;
    Press(Builder_CharacterPage, 0x8);
    EXPECT_EQ(record.player1Character, 9);
    EXPECT_STREQ(record.player1Name, "Char9");
}

TEST_F(CharacterPageFixture, WithoutATableThePageHasNothingToChoose)
{
    // With no entries the lookup finds no position for character 7, so the cursor falls back to 0.
    world.builderCharacters = nullptr;
    world.builderCharacterCount = 0;
    OpenFromWheel(15);
    ASSERT_EQ(builder->playerState[0], kBuilderStateCharacters);
    EXPECT_EQ(builder->pageCursor[0], 0);
    // A press on the empty page stores nothing and returns to the options wheel, so the player is
    // not stuck there.
    Press(Builder_CharacterPage, 0x8);
    EXPECT_EQ(record.player1Character, 7);
    EXPECT_EQ(builder->playerState[0], kBuilderStateOptions);
}

} // namespace
