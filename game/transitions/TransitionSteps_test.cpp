/*
 * Checks the level-change step against a hand-built world of one current level, one pending level
 * and one area. The fixture points the game's globals at its own records, so each case only sets
 * the flags, the pending change or the door it is about. The step is then run once per situation
 * and judged by the transition's level and direction, the still-screen request and the speed
 * factor.
 */
#include "game/transitions/TransitionSteps.h"

#include "game/levels/AreaTable.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelTable.h"
#include "game/transitions/Fade.h"
#include "game/transitions/FrameFx.h"
#include "game/transitions/ScreenFade.h"

#include <gtest/gtest.h>

namespace {

// The globals the level-change transition reads, given back after each case.
class LevelChangeTransition : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedWorld_ = gCurrentWorld;
        savedPending_ = gPendingLevel;
        savedChange_ = gLevelChangePending;
        savedDoor_ = gDoorDestination;
        savedAreas_ = gAreas;
        savedAreaCount_ = gAreaCount;
        savedFactor_ = gTransitionSpeedFactors[0];
        // Must come after the saves above, as it overwrites the very globals they read.
        Arrange();
    }
    // The world, levels and transition one case starts from (saved state untouched).
    void Arrange()
    {
        world_.level = &current_;
        gCurrentWorld = &world_;
        gPendingLevel = &next_;
        // Index 0 with a count of 1 passes the step's range check, so the flags of area_ take part
        // in the choice.
        next_.firstArea = 0;
        gAreas = &area_;
        gAreaCount = 1;
        gLevelChangePending = 1;
        gDoorDestination = -1;
        gTransitionSpeedFactors[0] = 1.0f;
        // Starts at 1 so that both outcomes show: covering at once clears it, a fade leaves it
        // alone.
        gStillScreen.requested = 1;
        ScreenFade_ClearCurrent();
        gScreenFadeTable = ScreenFadeTable{};
        ScreenFade_RegisterKinds(&gScreenFadeTable);
        // Direction 1 at level 0 lets the step act, and a later direction of 2 can only come from
        // the step.
        Transition_Start(kStandardTransition, 1, 0.0f);
    }
    void TearDown() override
    {
        gCurrentWorld = savedWorld_;
        gPendingLevel = savedPending_;
        gLevelChangePending = savedChange_;
        gDoorDestination = savedDoor_;
        gAreas = savedAreas_;
        gAreaCount = savedAreaCount_;
        gTransitionSpeedFactors[0] = savedFactor_;
        gStillScreen.requested = 0;
        ScreenFade_ClearCurrent();
        gScreenFadeTable = ScreenFadeTable{};
    }

    WorldInfo world_;
    LevelRecord current_, next_;
    AreaRecord area_;
    WorldInfo* savedWorld_ = nullptr;
    LevelRecord* savedPending_ = nullptr;
    uint8_t savedChange_ = 0;
    int32_t savedDoor_ = -1;
    AreaRecord* savedAreas_ = nullptr;
    int32_t savedAreaCount_ = 0;
    float savedFactor_ = 1.0f;
};

TEST_F(LevelChangeTransition, AFadeLevelFadesOutAndOtherChangesCoverAtOnce)
{
    struct Case {
        const char* name;
        uint32_t currentFlags, nextFlags, areaFlags;
        bool fades;
    };
    const Case cases[] = {
        {"ordinary levels", 0, 0, 0, false},
        {"fade level to an ordinary one", 1u << 10, 0, 0, true},
        {"fade level to a level with bit 24", 1u << 10, 1u << 24, 0, false},
        {"fade level to a quick-cut area", 1u << 10, 0, 1u << 1, false},
    };
    for (const Case& c : cases) {
        // A row that covers the screen leaves the level at 1, and the step would then return early
        // for the next row. Arrange is used rather than SetUp, which would save the fixture's own
        // pointers over the game's.
        Arrange();
        current_.flags = c.currentFlags;
        next_.flags = c.nextFlags;
        area_.flags = c.areaFlags;
        Transition_LevelChangeStep();
        if (c.fades) {
            EXPECT_EQ(Transition_Direction(), 2) << c.name;
            EXPECT_EQ(Transition_Level(), 0.0f) << c.name;
            EXPECT_EQ(gStillScreen.requested, 1) << c.name;
        } else {
            EXPECT_EQ(Transition_Level(), 1.0f) << c.name;
            EXPECT_EQ(gStillScreen.requested, 0) << c.name;
        }
    }
}

TEST_F(LevelChangeTransition, NothingWithoutAChangeOrOnceTheScreenIsCovering)
{
    gLevelChangePending = 0;
    Transition_LevelChangeStep();
    EXPECT_EQ(Transition_Level(), 0.0f);
    gLevelChangePending = 1;
    // A level other than 0 means a transition is already under way, so neither it nor the request
    // may change.
    Transition_SetLevel(0.5f);
    Transition_LevelChangeStep();
    EXPECT_EQ(Transition_Level(), 0.5f);
    EXPECT_EQ(gStillScreen.requested, 1);
}

TEST_F(LevelChangeTransition, ADoorChangeRunsAtThreeQuartersSpeed)
{
    // Any index from 0 up counts as a door; the factor is set after the choice between fading and
    // covering.
    gDoorDestination = 3;
    Transition_LevelChangeStep();
    EXPECT_EQ(gTransitionSpeedFactors[0], 0.75f);
}

} // namespace
