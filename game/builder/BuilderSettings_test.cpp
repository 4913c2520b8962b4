#include "game/builder/BuilderSettings.h"

#include "game/builder/BuilderLevelFixture_test.h"
#include "game/builder/BuilderPages.h"
#include "game/builder/BuilderPlayerStates.h"
#include "game/builder/BuilderPlayerUpdate.h"
#include "game/gizmos/GizmoObstacle.h"

namespace {

struct SettingsFixture : BuilderPageFixture {
    BuilderLevelRecord record;
    BuilderSessionServices keptSession = gBuilderSessionServices;

    void SetUp() override
    {
        BuilderPageFixture::SetUp();
        gBuilderSessionServices.levelRecord = [](WorldInfo* w) { return w->builderRecord; };
        world.builderRecord = &record;
    }
    void TearDown() override
    {
        gBuilderSessionServices = keptSession;
        BuilderPageFixture::TearDown();
    }
    void Press(void (*page)(BuilderEditor*, WorldInfo*, CharacterInstance*), uint32_t button)
    {
        pressed = button;
        page(builder.get(), &world, Player(0));
        pressed = 0;
    }
};

TEST_F(SettingsFixture, CameraRowsAndOptions)
{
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
    builder->menuLayout[0] = wheel;
    builder->menuCount[0] = 1;
    builder->pageCursor[0] = 0;
    std::memset(builder->available[0], 1, sizeof builder->available[0]);
    Press(Builder_OptionsWheelPage, 0x8);
    ASSERT_EQ(builder->playerState[0], kBuilderStateCamera);
    EXPECT_EQ(builder->pageCursor[0], 85 - 81);
    sounds.clear();
    Press(Builder_CameraPage, 0x8);
    EXPECT_EQ(record.levelOption, 3);
    EXPECT_EQ(sounds, std::vector<int32_t>{69});
    EXPECT_EQ(builder->playerState[0], kBuilderStateCamera) << "the page stays open";
    builder->pageCursor[0] = 0;
    Press(Builder_CameraPage, 0x8);
    EXPECT_EQ(record.levelOption, 7);
    Press(Builder_CameraPage, 0x1);
    EXPECT_EQ(builder->playerState[0], kBuilderStateOptions);
}

TEST_F(SettingsFixture, WanderingTwiceIsRefused)
{
    auto* creature = new GizmoObstacle();
    creature->manager = managers[0].get();
    creature->templateGizmo = templates[0].get();
    creature->kind = 10;
    managers[0]->gizmos.Append(creature);
    builder->targetGizmo[0] = creature;
    static const uint8_t page[] = {135, 255, 1, 136, 255, 1};
    builder->menuLayout[0] = page;
    builder->menuCount[0] = 2;
    builder->pageCursor[0] = 1;
    std::memset(builder->available[0], 1, sizeof builder->available[0]);
    builder->playerState[0] = kBuilderStateAI;
    Press(Builder_AIPage, 0x8);
    EXPECT_EQ(creature->kind10Bytes[0], 1);
    EXPECT_EQ(sounds.back(), 69);
    Press(Builder_AIPage, 0x8);
    EXPECT_EQ(sounds.back(), 71) << "it already wanders";
    // A piece that is not a creature spawner is refused too.
    creature->kind = 9;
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
    builder->playerState[0] = kBuilderStateLandscape;
    Builder_OpenLayerPage(builder.get(), Player(0), from, &record);
    ASSERT_EQ(builder->playerState[0], kBuilderStateLayer);
    EXPECT_EQ(builder->returnState[0], kBuilderStateLandscape);
    Press(Builder_LayerPage, 0x1);
    EXPECT_EQ(builder->playerState[0], kBuilderStateLandscape);
    // From the options wheel, a layer choice stores it and goes back there.
    builder->playerState[0] = kBuilderStateOptions;
    Builder_OpenLayerPage(builder.get(), Player(0), from, &record);
    builder->pageCursor[0] = 2; // the water row of the page
    std::memset(builder->available[0], 1, sizeof builder->available[0]);
    Press(Builder_LayerPage, 0x8);
    EXPECT_EQ(record.sessionOption, 2);
    EXPECT_EQ(builder->playerState[0], kBuilderStateOptions);
}

} // namespace
