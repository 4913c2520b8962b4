/*
 * Drives the palette page, the play menu and the player reset through a level fixture, one call
 * per frame, and checks the editor's per-player arrays, the sounds and the studs afterwards. The
 * fixture replaces the global page masks, unlock set and stud total, and puts them back after each
 * test, so purchases made in one test don't reach the next. A second fixture tests the character
 * lock against collection and save data, and a last test covers the icon name and the animation
 * call.
 */
#include "game/builder/BuilderPalettePage.h"

#include "game/builder/BuilderLevelFixture_test.h"
#include "game/builder/BuilderPages.h"
#include "game/builder/BuilderPlayerStates.h"
#include "game/builder/BuilderPlayerUpdate.h"
#include "game/pickups/PickupHooks.h"
#include "game/builder/BuilderPieces.h"
#include "game/builder/BuilderPlayerServices.h"
#include "game/characters/CharacterInstance.h"
#include "game/chartypes/CollectionTestSupport_test.h"
#include "ry2api/ry3d/ryspecial.h"
#include "ry2api/ry3d/ryscenefile.h"

namespace {

// Pieces 0-3 in menu 4, their templates listed; piece 2 locked by unlock index 9.
struct PaletteFixture : BuilderPageFixture {
    // The globals as they were before the test; TearDown writes them back.
    uint32_t keptPages[2] = {};
    uint64_t keptStuds = gPickupGame.sharedStuds;
    uint8_t* keptUnlock = gBuilderUnlockSet;
    uint8_t unlockSet[64] = {};

    void SetUp() override
    {
        BuilderPageFixture::SetUp();
        std::memcpy(keptPages, gBuilderPageMasks, sizeof keptPages);
        gBuilderPageMasks[0] = 0x100;
        gBuilderPageMasks[1] = 0x200;
        ListTemplates();
        // The other pieces go to menu 12, so menu 4 holds exactly four and menu 17 none.
        for (int32_t i = 0; i < kPieces; ++i)
            pieces[i].menu = i < 4 ? 4 : 12;
        // Index 9 is bit 1 of byte 1 in the empty set, so the piece starts out locked.
        pieces[2].unlock = 9;
        pieces[2].cost = 100;
        gBuilderUnlockSet = unlockSet;
        builder->paletteMenu[0] = 4;
        builder->playerState[0] = kBuilderStatePalette;
    }
    void TearDown() override
    {
        std::memcpy(gBuilderPageMasks, keptPages, sizeof keptPages);
        gPickupGame.sharedStuds = keptStuds;
        gBuilderUnlockSet = keptUnlock;
        BuilderPageFixture::TearDown();
    }
    // Runs one page frame with the button down, then releases it so that a later update doesn't
    // see it again. In these tests 0x8 selects, 0x1 goes back, and 0x100 and 0x200 are the
    // shoulders.
    void Press(uint32_t button)
    {
        pressed = button;
        Builder_PalettePageUpdate(builder.get(), &world, Player(0));
        pressed = 0;
    }
};

TEST_F(PaletteFixture, MenuPiecesAndGroups)
{
    BuilderPiece* list[8];
    EXPECT_EQ(Builder_MenuPieces(builder.get(), &world, 4, list, 8), 4);
    EXPECT_EQ(list[3], &pieces[3]);
    // -1 takes in every menu, so the pieces of menu 12 are counted too.
    EXPECT_EQ(Builder_MenuPieces(builder.get(), &world, -1, list, 8), kPieces);
    // Covers the wrap at both ends of a group, a plain step inside one, and menus 0 and 9, which
    // belong to no group and stay put.
    struct Case {
        int32_t menu, step, next;
    } cases[] = {{8, 1, 2}, {2, -1, 8}, {11, -1, 13}, {13, 1, 11}, {16, 1, 17}, {18, 1, 16}, {0, 1, 0}, {9, 1, 9}};
    for (const Case& k : cases)
        EXPECT_EQ(Builder_StepPaletteMenu(k.menu, k.step), k.next) << k.menu << " " << k.step;
    // The right shoulder moves the page on within its group.
    for (int32_t i = 0; i < 4; ++i)
        pieces[i].menu = 8;
    // The pieces were moved to menu 8 first because an empty menu would close the page before the
    // shoulder is read. From 8, the last of its group, one step up wraps to 2.
    builder->paletteMenu[0] = 8;
    Press(0x200);
    EXPECT_EQ(builder->paletteMenu[0], 2);
    EXPECT_EQ(sounds.back(), 55);
}

TEST_F(PaletteFixture, BuyingNeedsMoreStudsThanThePrice)
{
    // Puts the cursor on the locked piece, which costs 100.
    builder->pageCursor[0] = 2;
    gPickupGame.sharedStuds = 100;
    Press(0x8);
    EXPECT_EQ(gPickupGame.sharedStuds, 100u) << "a total equal to the price does not buy";
    EXPECT_EQ(sounds.back(), 71);
    EXPECT_EQ(builder->playerState[0], kBuilderStatePalette);
    EXPECT_STREQ(builder->promptText[0][kPromptCross], "BUILDER_BUY");
    // The flag is set because 100 studs don't exceed the price of 100.
    EXPECT_EQ(builder->promptFlag[0][kPromptCross], 1);
    gPickupGame.sharedStuds = 101;
    Press(0x8);
    // 101 - 100 leaves 1 stud. The page stays open, as buying doesn't choose the piece.
    EXPECT_EQ(gPickupGame.sharedStuds, 1u);
    EXPECT_EQ(sounds.back(), 278);
    EXPECT_TRUE(Builder_IsPieceUnlocked(9));
    // Bought, it is chosen like any other.
    Press(0x8);
    EXPECT_EQ(builder->playerState[0], kBuilderStateCarrying);
    EXPECT_EQ(builder->menuEntry[0], nodes[2]);
}

TEST_F(PaletteFixture, LockedFreePieceCanNeitherBeChosenNorBought)
{
    // Without a price the buying branch can't be taken, however many studs there are.
    pieces[2].cost = 0;
    builder->pageCursor[0] = 2;
    gPickupGame.sharedStuds = 1000;
    Press(0x8);
    EXPECT_EQ(builder->playerState[0], kBuilderStatePalette);
    EXPECT_EQ(sounds.back(), 71);
    EXPECT_EQ(gPickupGame.sharedStuds, 1000u);
    // A refused press returns before the step that makes the entry follow the cursor, and that
    // step skips locked pieces anyway.
    EXPECT_NE(builder->menuEntry[0], nodes[2]);
    // A tutorial treats it as unlocked.
    builder->tutorialActive = 1;
    // The lock is lifted by the active tutorial alone. Step 4 is past the early part of tutorial
    // 7, where a choice leaves the copy and last entries untouched.
    builder->tutorialNumber = 7;
    builder->tutorialStep = 4;
    Press(0x8);
    EXPECT_EQ(builder->playerState[0], kBuilderStateCarrying);
}

TEST_F(PaletteFixture, ShrunkListClampsTheCursor)
{
    // Far past the four pieces, as if the cursor had been left by a longer list.
    builder->pageCursor[0] = 40;
    Builder_PalettePageUpdate(builder.get(), &world, Player(0));
    EXPECT_EQ(builder->pageCursor[0], 3);
    // No button was pressed: the entry follows the clamped cursor by itself.
    EXPECT_EQ(builder->menuEntry[0], nodes[3]);
    // An empty menu closes the page.
    builder->paletteMenu[0] = 17;
    Builder_PalettePageUpdate(builder.get(), &world, Player(0));
    EXPECT_EQ(builder->playerState[0], kBuilderStateRoaming);
    EXPECT_EQ(builder->menuEntry[0], nullptr);
}

TEST_F(PaletteFixture, PlayMenuOpensOnTheStartPointAndBacksOut)
{
    GizmoBase* start = Place(0, 3.0f, 0.0f, 4.0f);
    Builder_OpenPlayMenu(builder.get(), Player(0), start);
    EXPECT_EQ(builder->playerState[0], kBuilderStatePlayMenu);
    // Index 2 is the third coordinate, 4.0 from the start point, which shows that the position
    // came from the gizmo and not from the player.
    EXPECT_FLOAT_EQ(builder->savedPosition[0][2], 4.0f);
    EXPECT_EQ(builder->menuCount[0], 1);
    // Set directly because Press runs the palette page, not the play menu.
    pressed = 0x1;
    Builder_PlayMenuUpdate(builder.get(), &world, Player(0));
    EXPECT_EQ(builder->playerState[0], kBuilderStateRoaming);
}

TEST_F(PaletteFixture, ResetPicksANewHintColourEveryTime)
{
    // The same random answer over and over: the reset must still move on.
    CharacterInstance* c = Player(0);
    c->stateFlags = 0x202;
    builder->targetGizmo[0] = Place(1, 0.0f, 0.0f, 0.0f);
    builder->hintVariant[0] = 2;
    // 26216 / 13108 = 2, the variant already in place, so this draw has to be rejected.
    NextRandomDraw(13108 * 2);
    Builder_ResetPlayer(builder.get(), c);
    EXPECT_NE(builder->hintVariant[0], 2);
    EXPECT_EQ(builder->targetGizmo[0], nullptr);
    EXPECT_EQ(builder->menuSelection[0], 255);
    uint8_t previous = builder->hintVariant[0];
    for (int32_t i = 0; i < 20; ++i) {
        // The products wrap at 65536, so the draws map to 1, 2, 3, 4, 0 and around again; the
        // fifth is 65540 - 65536 = 4, which divides to 0.
        NextRandomDraw(13108 * (i + 1) % 65536);
        Builder_ResetPlayer(builder.get(), c);
        EXPECT_NE(builder->hintVariant[0], previous);
        previous = builder->hintVariant[0];
    }
    // Not a player: ignored.
    c->stateFlags = 0x2;
    // Without bit 0x200 the reset returns before touching anything, so the 1 set here must
    // survive.
    builder->hintVariant[0] = 1;
    Builder_ResetPlayer(builder.get(), c);
    EXPECT_EQ(builder->hintVariant[0], 1);
}

// A piece naming a character stays locked until progress makes the type
// available: through the game's own collection and save data.
class PieceCharacters : public CollectionFixture {};

TEST_F(PieceCharacters, APieceOfACharacterNotYetAvailableIsLocked)
{
    // The piece has no unlock index of its own, so only the character decides. The builder is
    // passed as null, which rules out a tutorial lifting the lock.
    BuilderPiece piece;
    piece.character = 1; // hero
    EXPECT_EQ(Builder_PaletteLocked(nullptr, &piece), 1) << "no collection: nothing is available";
    Load("collect hero story\ncollect mage\n");
    EXPECT_EQ(Builder_PaletteLocked(nullptr, &piece), 0) << "collected, and no save data to lock it";
    uint8_t unlocks[88] = {};
    uint8_t bytes[700] = {};
    // With save data present, being collected is no longer enough: the type has to be unlocked in
    // it as well.
    gSaveData.characterUnlocks = unlocks;
    gSaveData.characterBytes = bytes;
    EXPECT_EQ(Builder_PaletteLocked(nullptr, &piece), 1) << "not unlocked yet";
    ASSERT_EQ(CharType_Unlock(1), 1);
    EXPECT_EQ(Builder_PaletteLocked(nullptr, &piece), 0);
    piece.character = 4; // rat: defined, never collected
    EXPECT_EQ(Builder_PaletteLocked(nullptr, &piece), 1);
    piece.character = 25; // past the list: no character to lock it
    EXPECT_EQ(Builder_PaletteLocked(nullptr, &piece), 0);
}

// The piece's icon is named by its special object; the builder's animation
// becomes the one its action plays, and a role without one keeps it.
TEST(BuilderCharacterRoutines, TheIconNameAndTheActionAnimationComeFromTheirOwners)
{
    // A writable array, as the special object holds a pointer to its name and not a copy.
    char name[] = "Loc_Fence";
    RySpecial special{};
    special.namePtr = name;
    RyGScene scene{};
    BuilderIconHandle icon{&scene, &special};
    EXPECT_STREQ(Builder_IconName(&icon), "Loc_Fence");
    // A handle without a special object has no name to give, and the answer is null, not an empty
    // string.
    icon.special = nullptr;
    EXPECT_EQ(Builder_IconName(&icon), nullptr);

    CharacterInstance c;
    c.typeBlock.action.animation = 3;
    Builder_PlayAnim(&c, 12);
    EXPECT_EQ(c.typeBlock.action.animation, 12);
    // -1 stands for a role without an animation, so the 12 set before must remain.
    Builder_PlayAnim(&c, -1);
    EXPECT_EQ(c.typeBlock.action.animation, 12);
    EXPECT_TRUE(Builder_AnimHasFrame(&c)) << "a character without a record has no animation to wait for";
}

} // namespace
