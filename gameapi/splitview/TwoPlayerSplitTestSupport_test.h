#pragma once

// A two-player split of the screen: players 0 and 1 added in mode 0, each player's slot seeing
// through the view of its own number.

#include "gameapi/splitview/VirtualSplitScreen.h"
#include "ry2api/rycore/RyCameraTestSupport_test.h"
#include "ry2api/ry3d/ryframestate.h"
#include "ry2api/ry3d/ryview.h"

#include <gtest/gtest.h>

#include <memory>

inline void SplitScreenTest_TwoPlayers(VirtualSplitScreen& split)
{
    VirtualSplitScreen_Init(&split);
    split.mode = 0;
    ASSERT_EQ(VirtualSplitScreen_AddPlayer(&split, 0, 0, 0), 1);
    ASSERT_EQ(VirtualSplitScreen_AddPlayer(&split, 1, 1, 0), 2);
    split.viewCount = 2;
    for (int32_t player = 0; player < 2; ++player) {
        const int32_t slot = VirtualSplitScreen_GetPlayerSlot(&split, player);
        split.slots[slot].view = int8_t(slot);
    }
}

// Two players' views looking along +z from x = -500 and x = 500 (a quarter turn, square, near 1,
// far 100), and the main camera between them, with clipping of the current view off.
struct SideBySideViews : ::testing::Test {
    void SetUp() override
    {
        savedCamera = ryFrameState.currentCamera;
        savedClip = ryViewTable[ryCurrentView].clipEnabled;
        ryViewTable[ryCurrentView].clipEnabled = 0;
        ryFrameState.currentCamera = ry::test::CameraAt(0.0f, 0.0f, 0.0f, 1.0f, 1.0f);
        s = std::make_unique<VirtualSplitScreen>();
        VirtualSplitScreen_Init(s.get());
        s->activeSlots = 2;
        s->viewCount = 2;
        for (int k = 0; k < 2; ++k) {
            s->slots[k].player = uint8_t(k);
            s->slots[k].view = int8_t(k);
            s->views[k].splitWeight = 1.0f;
        }
        s->views[0].camera = ry::test::CameraAt(-500.0f, 0.0f, 0.0f, 1.0f, 1.0f);
        s->views[1].camera = ry::test::CameraAt(500.0f, 0.0f, 0.0f, 1.0f, 1.0f);
    }
    void TearDown() override
    {
        ryFrameState.currentCamera = savedCamera;
        ryViewTable[ryCurrentView].clipEnabled = savedClip;
    }
    RYCAMERA savedCamera;
    uint8_t savedClip = 0;
    std::unique_ptr<VirtualSplitScreen> s;
};
