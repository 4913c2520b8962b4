// One builder session through the real pieces: the builder screens in the
// menu table, the palette page, the build action, the held switch, a goal
// in a test run from the start points and back to build mode.

#include "game/builder/BuilderBuildAction.h"
#include "game/builder/BuilderLevelFixture_test.h"
#include "game/builder/BuilderTestPlayTestSupport_test.h"
#include "game/builder/BuilderPages.h"
#include "game/builder/BuilderPalettePage.h"
#include "game/builder/BuilderPlayerStates.h"
#include "game/builder/BuilderPlayerUpdate.h"
#include "game/builder/BuilderRunEnd.h"
#include "game/builder/BuilderScreens.h"
#include "game/builder/BuilderTestPlay.h"
#include "game/characters/Players.h"
#include "game/pickups/PickupHooks.h"
#include "gameapi/framework/MenuInput.h"
#include "gameapi/framework/MenuStack.h"

namespace {

struct SessionFixture : BuilderPageFixture {
    uint64_t keptStuds = gPickupGame.sharedStuds;
    uint8_t* keptUnlock = gBuilderUnlockSet;
    uint8_t unlockSet[64] = {};
    int32_t keptPending = gBuilderPendingMode;
    std::unique_ptr<MenuSystem> keptMenus = std::make_unique<MenuSystem>(gMenuSystem);
    CharacterInstance* keptSlots[kMaxPlayers] = {};
    BuilderLevelRecord record;
    // The level's restart request (no area tester: the record's characters play), the level's
    // roster (character 1 builds) and the world text pool.
    buildertest::LevelRestart restart;
    buildertest::LevelRoster roster{world, 1};
    buildertest::AreaTester area;
    buildertest::PostedTexts posted;
    static inline GizmoBase* goal = nullptr;

    void SetUp() override
    {
        BuilderPageFixture::SetUp();
        std::copy(std::begin(PlayerSlots), std::end(PlayerSlots), keptSlots);
        std::fill(std::begin(PlayerSlots), std::end(PlayerSlots), nullptr);
        PlayerSlots[0] = Player(0);
        ListTemplates();
        for (int32_t i = 0; i < kPieces; ++i)
            pieces[i].menu = 4;
        pieces[1].unlock = 3;
        pieces[1].cost = 50;
        gBuilderUnlockSet = unlockSet;
        gPickupGame.sharedStuds = 80;
        record.player1Character = record.player2Character = 1;
        world.builderRecord = &record;
        goal = nullptr;
        GiveBuilderClass(0x1200);
        gMenuSystem = MenuSystem{};
        int32_t count = 0;
        const MenuRegistration* rows = BuilderScreens_Rows(&count);
        Menu_RegisterGameMenus(rows, count, 0, 0, 0);
        Menu_ResetStack();
        for (auto& p : players)
            p->stateFlags = 0x202;
    }
    void TearDown() override
    {
        std::copy(std::begin(keptSlots), std::end(keptSlots), PlayerSlots);
        gPickupGame.sharedStuds = keptStuds;
        gBuilderUnlockSet = keptUnlock;
        gBuilderPendingMode = keptPending;
        gMenuSystem = *keptMenus;
        gMenuInput = MenuInputState{};
        gBuilderFinishingCharacter = nullptr;
        BuilderPageFixture::TearDown();
    }
    void Frame(CharacterInstance* c, float dt = 0.016f)
    {
        Builder_UpdatePlayer(builder.get(), c, dt);
        pressed = 0;
    }
};

TEST_F(SessionFixture, BuyPlaceTestAndValidate)
{
    CharacterInstance* c = Player(0);
    // Entering build mode asks for mode 1 at the next start.
    Builder_Enter(builder.get(), &world, c, 1);
    EXPECT_EQ(gBuilderPendingMode, 1);
    gBuilderMode = 1;
    // The palette page: the locked piece 1 is bought, then chosen.
    builder->paletteMenu[0] = 4;
    builder->pageCursor[0] = 1;
    Builder_SetPlayerState(builder.get(), c, kBuilderStatePalette);
    pressed = 0x8;
    Frame(c);
    EXPECT_EQ(gPickupGame.sharedStuds, 30u);
    pressed = 0x8;
    Frame(c);
    ASSERT_EQ(builder->playerState[0], kBuilderStateCarrying);
    ASSERT_EQ(builder->menuEntry[0], nodes[1]);
    // The build action puts it down.
    Builder_SetCharacterAction(c, Builder_ActionPlace());
    c->typeBlock.action.value = 1.0f;
    Builder_UpdateBuildAction(builder.get(), &world, c, 1.0f);
    EXPECT_EQ(Listed(), 1);
    goal = managers[0]->gizmos.First();
    // Held, the switch prompts, then starts the test at 1.35 s.
    Builder_SetPlayerState(builder.get(), c, kBuilderStateRoaming);
    Builder_SetCharacterAction(c, -1);
    c->builderHold[kBuilderHoldSwitch] = 1.0f;
    Frame(c);
    EXPECT_FALSE(restart.Take());
    c->builderHold[kBuilderHoldSwitch] = 1.35f;
    Frame(c);
    EXPECT_TRUE(restart.Take());
    EXPECT_EQ(gBuilderPendingMode, 2);
    EXPECT_EQ(builder->restoreAfterTest, 1);
    // A run from the start points reaches the goal: validated, screen 27.
    gBuilderMode = 3;
    Builder_OnGoalTrigger(builder.get(), &world, goal, &record);
    EXPECT_EQ(record.state, kBuilderRecordValidated);
    ASSERT_NE(Menu_Top(), nullptr);
    EXPECT_EQ(Menu_GetCurrentWord(), kBuilderScreenRunComplete);
    // After three seconds the screen asks for build mode again.
    gBuilderPendingMode = 0;
    gMenuInput.active = 1;
    MenuStack_UpdateInput(0, 0, 0, 0, 3.1f, 0, 0, 0, 0);
    EXPECT_EQ(gBuilderPendingMode, 1);
}

} // namespace
