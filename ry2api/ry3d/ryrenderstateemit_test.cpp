#include "ry2api/ry3d/ryrenderstateemit.h"

#include "ry2api/ry3d/rydlist_gen.h"
#include "ry2api/ry3d/ryframememory.h"
#include "ry2api/ry3d/ryrenderstate.h"
#include "ry2api/rycore/RyTestSupport_test.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

class RenderStateEmit : public ::testing::Test {
protected:
    void SetUp() override
    {
        memory.assign(1 << 20, 0);
        cursor = memory.data();
        RyFrameMemorySet(&cursor, memory.data() + memory.size());
        RyRenderStateEmitReset();
        std::memset(static_cast<void*>(&state), 0, sizeof(state));
        state.serial = 1;
        for (uint16_t& c : state.counters)
            c = 1;
        RyDListSnapshotReset(&local);
        list.Reset();
    }
    void TearDown() override { RyFrameMemorySet(nullptr, nullptr); }

    std::vector<uint8_t> Opcodes() const
    {
        std::vector<uint8_t> ops;
        const RyDListCmd* block = list.head;
        int i = 0;
        while (block && (block != list.block || i < list.count)) {
            if (i == RY_DLIST_BLOCK_COMMANDS) {
                block = RyDListOperandPtr<RyDListCmd>(block[i].operand);
                i = 0;
                continue;
            }
            ops.push_back(block[i++].opcode);
        }
        return ops;
    }

    std::vector<uint8_t> memory;
    uint8_t* cursor = nullptr;
    RyRenderState state{};
    RyDListSnapshot local{};
    RYDLIST list;
};

TEST_F(RenderStateEmit, FirstDrawWritesEveryComponentInOrderAndTheSecondNothing)
{
    RyRenderStateEmit(nullptr, &local, &state, &list);
    // No byte table is current, so that component is left out.
    EXPECT_EQ(Opcodes(), (std::vector<uint8_t>{148, 154, 166, 165, 171, 177}));
    EXPECT_EQ(local.serial, 1u);
    for (const RyDListCmd* c = list.head; c < list.head + list.count; ++c) {
        EXPECT_EQ(c->kind, 3);
        EXPECT_EQ(c->operand % 16, 0u);
    }
    RyRenderStateEmit(nullptr, &local, &state, &list);
    EXPECT_EQ(list.count, 6);
}

TEST_F(RenderStateEmit, LightsChangeWritesOneCommandWithTheBrightness)
{
    RyRenderStateEmit(nullptr, &local, &state, &list);
    const int32_t before = list.count;
    state.serial = 2;
    state.counters[RY_RS_LIGHTS] = 2;
    state.lightColours[0][0] = 1.0f;  // largest red
    state.lightColours[1][1] = 0.5f;  // largest green
    state.lightColours[2][2] = 0.25f; // largest blue
    RyRenderStateEmit(nullptr, &local, &state, &list);
    ASSERT_EQ(list.count, before + 1);
    const RyDListCmd& c = list.block[list.count - 1];
    EXPECT_EQ(c.opcode, 148);
    const auto* lights = RyDListOperandPtr<RyRsLightsBlock>(c.operand);
    EXPECT_FLOAT_EQ(lights->brightness, 0.3f * 1.0f + 0.59f * 0.5f + 0.11f * 0.25f);
    EXPECT_EQ(lights->lights[0][0][3], 1.0f);
    EXPECT_EQ(lights->lights[2][1][3], 1.0f);
}

TEST_F(RenderStateEmit, BlocksAreSharedByDrawsOfOneState)
{
    RyDListSnapshot other;
    RyDListSnapshotReset(&other);
    RYDLIST second;
    RyRenderStateEmit(nullptr, &local, &state, &list);
    RyRenderStateEmit(nullptr, &other, &state, &second);
    ASSERT_EQ(list.count, second.count);
    for (int32_t i = 0; i < list.count; ++i)
        EXPECT_EQ(list.head[i].operand, second.head[i].operand) << i;
}

TEST_F(RenderStateEmit, SixtyFourthCommandOfABlockIsTheLink)
{
    for (uint32_t draw = 0; draw < 70; ++draw) {
        state.serial = 100 + draw;
        state.counters[RY_RS_LIGHTS] = uint16_t(100 + draw);
        RyRenderStateEmit(nullptr, &local, &state, &list);
    }
    // The first draw wrote six commands, every later one a lights command.
    const RyDListCmd* first = list.head;
    EXPECT_EQ(first[RY_DLIST_BLOCK_COMMANDS].opcode, 141);
    EXPECT_EQ(first[RY_DLIST_BLOCK_COMMANDS].kind, 1);
    const auto* next = RyDListOperandPtr<RyDListCmd>(first[RY_DLIST_BLOCK_COMMANDS].operand);
    EXPECT_EQ(next, list.block);
    EXPECT_EQ(next[0].opcode, 148);
    EXPECT_EQ(Opcodes().size(), 6u + 69u);
}

TEST_F(RenderStateEmit, TableIsWrittenOnlyWhileOneIsCurrent)
{
    static const int8_t values[5] = {127, -127, 0, 64, 1};
    static const RySignedByteTable table = {5, 9, values};
    const RySignedByteTable* saved = ryRndrSignedTable;
    ryRndrSignedTable = &table;
    RyRenderStateEmit(nullptr, &local, &state, &list);
    ryRndrSignedTable = saved;
    const std::vector<uint8_t> ops = Opcodes();
    ASSERT_EQ(ops.size(), 7u);
    EXPECT_EQ(ops[5], 169);
    const auto* block = RyDListOperandPtr<float>(list.head[5].operand);
    uint32_t count = 0;
    std::memcpy(&count, block, 4);
    EXPECT_EQ(count, 5u);
    EXPECT_FLOAT_EQ(block[2], 1.0f);
    EXPECT_FLOAT_EQ(block[3], -1.0f);
}

TEST_F(RenderStateEmit, OutOfFrameMemoryWritesNothingAndNullStateStops)
{
    RyFrameMemorySet(nullptr, nullptr);
    RyRenderStateEmit(nullptr, &local, &state, &list);
    EXPECT_EQ(list.head, nullptr);
    EXPECT_NE(local.serial, state.serial);

    const std::string text = ry::test::FatalText([&] { RyRenderStateEmit(nullptr, &local, nullptr, &list); });
    EXPECT_NE(text.find("local_state"), std::string::npos);
}

} // namespace
