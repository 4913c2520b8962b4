/*
 * Checks join requests against a private input context swapped in for the engine's global one.
 * Presses are written straight into the context's latches, so no device is needed, and the ports,
 * context and window flag are put back after each test.
 */
#include "game/support/GamePads.h"

#include "ry2api/rycore/rypad.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>

namespace {

class PadJoinTest : public ::testing::Test {
protected:
    std::unique_ptr<RyPadInputContext> context_ = std::make_unique<RyPadInputContext>();
    // These initialisers run when the fixture is constructed, before SetUp replaces the globals.
    RyPadInputContext* savedContext_ = RyPadContext;
    uint8_t savedActive_ = RyPadWindowActive;
    RyPadPort savedPorts_[RY_PAD_PORT_COUNT];

    void SetUp() override
    {
        std::copy(std::begin(RyPadPorts), std::end(RyPadPorts), savedPorts_);
        RyPadContextInit(context_.get());
        RyPadContext = context_.get();
        RyPadWindowActive = 1;
        // Pad -1 and active 0 leave every port free to join.
        for (RyPadPort& p : RyPadPorts)
            p = RyPadPort{-1, 0, 0};
    }
    void TearDown() override
    {
        std::copy(std::begin(savedPorts_), std::end(savedPorts_), RyPadPorts);
        RyPadContext = savedContext_;
        RyPadWindowActive = savedActive_;
    }
    void Press(int32_t slot) { context_->learnLatched[slot] = {1, 0, 0, 0, 0, 0}; }
};

TEST_F(PadJoinTest, AFreePadJoinsOnTheFirstFreePort)
{
    int32_t port = -1;
    RyPadRecord* pad = nullptr;
    EXPECT_EQ(Pads_GetJoinRequest(&port, &pad), 0); // nothing pressed
    // Port 0 plays with pad 4; pad 4's press is not a request, pad 5's is.
    RyPadPorts[0] = RyPadPort{4, 1, 0};
    Press(4);
    EXPECT_EQ(Pads_GetJoinRequest(&port, &pad), 0);
    // Port 0 is active and is skipped, and pad 4 is masked out, so pad 5 lands on port 1.
    Press(5);
    ASSERT_EQ(Pads_GetJoinRequest(&port, &pad), 1);
    EXPECT_EQ(port, 1);
    EXPECT_EQ(pad, &RyPadRecords[5]);
    // Every port taken: no request.
    for (int32_t p = 1; p < RY_PAD_PORT_COUNT; ++p)
        RyPadPorts[p] = RyPadPort{p, 1, 0};
    EXPECT_EQ(Pads_GetJoinRequest(&port, &pad), 0);
}

TEST_F(PadJoinTest, NoRequestWhileTheWindowIsInactive)
{
    Press(6);
    RyPadWindowActive = 0;
    int32_t port = -1;
    RyPadRecord* pad = nullptr;
    EXPECT_EQ(Pads_GetJoinRequest(&port, &pad), 0);
    // The window is active again, so this time the missing context alone must give 0.
    RyPadContext = nullptr;
    RyPadWindowActive = 1;
    EXPECT_EQ(Pads_GetJoinRequest(&port, &pad), 0);
}

} // namespace
