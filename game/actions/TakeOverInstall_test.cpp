#include "game/actions/TakeOverInstall.h"

#include "game/characters/ControlSwap.h"
#include "game/actions/PlayerLabel.h"

#include <gtest/gtest.h>

namespace {

TEST(TakeOverInstall, TheStartUpHandsOnTheSwapCooldownAndTheLabelScale)
{
    const ControlSwapState savedTakeOver = gControlSwap;
    const PlayerLabelSettings savedLabels = gPlayerLabels;
    TakeOver_InstallHooks(0.25f);
    EXPECT_FLOAT_EQ(gControlSwap.swapCooldown, 0.25f);
    EXPECT_FLOAT_EQ(gPlayerLabels.scale, 0.7f);
    gControlSwap = savedTakeOver;
    gPlayerLabels = savedLabels;
}

} // namespace
