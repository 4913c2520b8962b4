/*
 * Checks how RyRenderStateEmit turns a changed render state into display-list commands. The tests
 * set up a state, emit it against a snapshot of what was last written, and then read the command
 * list and the data blocks its operands point at. A change takes effect only when the state's
 * serial moves along with a component's counter, so the tests raise both. The blocks live in the
 * fixture's own frame memory, and engine globals that a test borrows are put back afterwards.
 */
#include "ry2api/ry3d/ryrenderstateemit.h"

#include "ry2api/ry3d/PC/ryrndr_pc.h"
#include "ry2api/ry3d/rydlist_gen.h"
#include "ry2api/ry3d/ryframememory.h"
#include "ry2api/ry3d/ryrenderstate.h"
#include "ry2api/rycore/RyTestSupport_test.h"

#include <gtest/gtest.h>

#include <cmath>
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
        // The cache of built blocks matches on a state's address and serial. Each test starts at
        // serial 1 and its fixture may land at the same address, so an old entry could hand out a
        // block from memory already freed.
        RyRenderStateEmitReset();
        std::memset(static_cast<void*>(&state), 0, sizeof(state));
        // The reset snapshot must match neither this serial nor the counters below: with an equal
        // serial the emit returns at once, and an equal counter leaves its component out.
        state.serial = 1;
        for (uint16_t& c : state.counters)
            c = 1;
        RyDListSnapshotReset(&local);
        list.Reset();
    }
    // The cursor and the buffer are members of the fixture, so the frame memory must let go of
    // them before they are destroyed.
    void TearDown() override { RyFrameMemorySet(nullptr, nullptr); }

    // Collects the opcodes in list order over all blocks. list.count applies to the block being
    // filled; an earlier block is full and ends in a link command, which is followed and not
    // reported.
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
    // No byte table is current, so that component is left out; the override's
    // 165 comes before the fade's.
    EXPECT_EQ(Opcodes(), (std::vector<uint8_t>{148, 154, 166, 165, 165, 171, 177}));
    EXPECT_EQ(local.serial, 1u);
    for (const RyDListCmd* c = list.head; c < list.head + list.count; ++c) {
        EXPECT_EQ(c->kind, 3);
        EXPECT_EQ(c->operand % 16, 0u);
    }
    RyRenderStateEmit(nullptr, &local, &state, &list);
    EXPECT_EQ(list.count, 7);
}

TEST_F(RenderStateEmit, TheViewCommandCarriesTheCameraRecordTheRenderThreadReads)
{
    // A perspective with near 0.5 and far 100 (m22 = f / (f - n), m32 = -n m22),
    // and the view of a camera eight units up looking down.
    const float m00 = 1.5f, m11 = 2.0f, m22 = 100.0f / 99.5f, m32 = -0.5f * m22;
    // The state's packed order is m00, m11, m22, m20, m21, m23, m32, m33, so the 1.0 is m23,
    // checked below as element 11.
    const float packed[8] = {m00, m11, m22, 0.0f, 0.0f, 1.0f, m32, 0.0f};
    std::memcpy(state.projection, packed, sizeof packed);
    const float view[16] = {1, 0, 0, 0, 0, 0, -1, 0, 0, 1, 0, 0, 0, 0, 8, 1};
    std::memcpy(state.view, view, sizeof view);
    const float area[4] = {0.25f, 0.0f, 0.5f, 1.0f};
    std::memcpy(state.viewportArea, area, sizeof area);
    RyRenderStateEmit(nullptr, &local, &state, &list);
    const RyDListCmd* c = list.head;
    while (c < list.head + list.count && c->opcode != RY_RS_OP_VIEW) ++c;
    ASSERT_LT(c, list.head + list.count);
    const auto* b = RyDListOperandPtr<const RyRsViewBlock>(c->operand);
    // In the record's order: projection, view, their product, its inverse,
    // the viewport fractions and the projection's parameters.
    EXPECT_EQ(b->projection[0], m00);
    EXPECT_EQ(b->projection[5], m11);
    EXPECT_EQ(b->projection[10], m22);
    EXPECT_EQ(b->projection[11], 1.0f);
    EXPECT_EQ(b->projection[14], m32);
    EXPECT_EQ(std::memcmp(b->view, view, sizeof view), 0);
    float identity[16] = {};
    for (int r = 0; r < 4; ++r)
        for (int k = 0; k < 4; ++k) {
            float sum = 0.0f;
            for (int j = 0; j < 4; ++j) sum += b->viewProjection[r * 4 + j] * b->inverseViewProjection[j * 4 + k];
            identity[r * 4 + k] = sum;
        }
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(identity[i], i % 5 == 0 ? 1.0f : 0.0f, 1e-4f) << i;
    EXPECT_EQ(std::memcmp(b->viewportFractions, area, sizeof area), 0);
    EXPECT_NEAR(b->projectionParams[0], 0.5f, 1e-5f);
    // Far comes from m32 / (1 - m22), and 1 - m22 is only about -0.005 here, so rounding weighs
    // more than in the near plane and the tolerance is wider.
    EXPECT_NEAR(b->projectionParams[1], 100.0f, 1e-3f);
    EXPECT_NEAR(b->projectionParams[2], 99.5f, 1e-3f);
    EXPECT_FLOAT_EQ(b->inverseProjection[0], 1.0f / m00);
    EXPECT_FLOAT_EQ(b->inverseProjection[1], 1.0f / m11);
    // The frustum at the near plane: x from -n / m00 to n / m00.
    EXPECT_NEAR(b->frustumParams[0], -0.5f / m00, 1e-5f);
    EXPECT_NEAR(b->frustumParams[1], 1.0f / m00, 1e-5f);
    EXPECT_NEAR(b->frustumParams[3], 1.0f / m11, 1e-5f);
    // The eye, eight units up from the view's rotation and translation.
    EXPECT_NEAR(b->position[0], 0.0f, 1e-6f);
    EXPECT_NEAR(b->position[1], 8.0f, 1e-6f);
    EXPECT_NEAR(b->position[2], 0.0f, 1e-6f);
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
    // The largest value is taken per channel across the three lights, so this is 0.3 + 0.295 +
    // 0.0275 = 0.6225, more than any one light gives.
    EXPECT_FLOAT_EQ(lights->brightness, 0.3f * 1.0f + 0.59f * 0.5f + 0.11f * 0.25f);
    EXPECT_EQ(lights->lights[0][0][3], 1.0f);
    EXPECT_EQ(lights->lights[2][1][3], 1.0f);
}

TEST_F(RenderStateEmit, BlocksAreSharedByDrawsOfOneState)
{
    RyDListSnapshot other;
    // A fresh snapshot makes the second list receive every component again, yet state and serial
    // are the same, so BuiltFor finds the first draw's blocks and the operands match.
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
    // The first draw wrote seven commands, every later one a lights command.
    const RyDListCmd* first = list.head;
    EXPECT_EQ(first[RY_DLIST_BLOCK_COMMANDS].opcode, 141);
    EXPECT_EQ(first[RY_DLIST_BLOCK_COMMANDS].kind, 1);
    const auto* next = RyDListOperandPtr<RyDListCmd>(first[RY_DLIST_BLOCK_COMMANDS].operand);
    EXPECT_EQ(next, list.block);
    EXPECT_EQ(next[0].opcode, 148);
    // The 76 commands need a second block; Opcodes steps over the link between the two, so it is
    // not in the sum.
    EXPECT_EQ(Opcodes().size(), 7u + 69u);
}

TEST_F(RenderStateEmit, TableIsWrittenOnlyWhileOneIsCurrent)
{
    static const int8_t values[5] = {127, -127, 0, 64, 1};
    static const RySignedByteTable table = {5, 9, values};
    const RySignedByteTable* saved = ryRndrSignedTable;
    ryRndrSignedTable = &table;
    RyRenderStateEmit(nullptr, &local, &state, &list);
    // Put back before the first ASSERT, which would leave the test early on failure.
    ryRndrSignedTable = saved;
    const std::vector<uint8_t> ops = Opcodes();
    ASSERT_EQ(ops.size(), 8u);
    EXPECT_EQ(ops[6], 169);
    // The block holds the count, the second word and then each value over 127, with the value part
    // padded to a multiple of four: 5 values take 8 floats, 10 with the header.
    const auto* block = RyDListOperandPtr<float>(list.head[6].operand);
    uint32_t count = 0;
    std::memcpy(&count, block, 4);
    EXPECT_EQ(count, 5u);
    EXPECT_FLOAT_EQ(block[2], 1.0f);
    EXPECT_FLOAT_EQ(block[3], -1.0f);
}

// The fade's command carries the tint the 165 handler uploads: its switch,
// its alpha (1.0 while it is off) and the colour scales; an override's own
// 165 brings the fade's after it again.
TEST_F(RenderStateEmit, TheFadeIsWrittenAsItsTintAfterAnyOverride)
{
    // The fade belongs to the engine's render state.
    const RyRenderFade kept = ryRenderStateFade;
    const RyRenderState keptState = ryRenderState;
    // BuildFade takes the fade only for the record at ryRenderState's own address, so the
    // fixture's state is copied there instead of being emitted directly.
    ryRenderState = state;
    RyRenderState& main = ryRenderState;
    RyRenderStateEmit(nullptr, &local, &main, &list);
    auto alphaOf = [](const RyTintRecord& t) {
        float a = 0.0f;
        std::memcpy(&a, &t.b, sizeof a);
        return a;
    };
    struct Case {
        const char* name;
        uint32_t active;
        float alpha;
        int group; // the counter the change moves
        std::vector<uint8_t> written;
        float tintAlpha;
    };
    // The fade and word components share one counter, so a fade change writes 165 and 171. An
    // override change writes its own 165 and forces the fade's. The alpha replaces 1.0 only if it
    // is below 1, a test that 4.0 and NaN fail; -1 passes it and is then raised to 0.
    const Case cases[] = {
        {"a fade", 1, 0.5f, RY_RS_FADE, {165, 171}, 0.5f},
        {"the fade off, its alpha kept", 0, 0.5f, RY_RS_FADE, {165, 171}, 1.0f},
        {"an override under a fade", 1, 0.25f, RY_RS_OVERRIDE, {165, 165}, 0.25f},
        {"above 1 is opaque", 1, 4.0f, RY_RS_FADE, {165, 171}, 1.0f},
        {"below 0 is clear", 1, -1.0f, RY_RS_FADE, {165, 171}, 0.0f},
        {"not a number is opaque", 1, std::nanf(""), RY_RS_FADE, {165, 171}, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ryRenderStateFade = {c.active, 0, c.alpha, {1.0f, 0.5f, 0.25f}, 0};
        // Without a new serial the emit would return early. It also makes BuiltFor start a new
        // entry, so the fade block is built from the values just set.
        ++main.serial;
        ++main.counters[c.group];
        const int32_t before = int32_t(Opcodes().size());
        RyRenderStateEmit(nullptr, &local, &main, &list);
        const std::vector<uint8_t> ops = Opcodes();
        EXPECT_EQ(std::vector<uint8_t>(ops.begin() + before, ops.end()), c.written);
        // The fade's command is the last tint of the list.
        const RyDListCmd* tint = nullptr;
        const RyDListCmd* block = list.head;
        for (int i = 0; block && (block != list.block || i < list.count);) {
            if (i == RY_DLIST_BLOCK_COMMANDS) {
                block = RyDListOperandPtr<RyDListCmd>(block[i].operand);
                i = 0;
                continue;
            }
            if (block[i].opcode == 165)
                tint = &block[i];
            ++i;
        }
        ASSERT_NE(tint, nullptr);
        const RyTintRecord t = *RyDListOperandPtr<const RyTintRecord>(tint->operand);
        EXPECT_EQ(t.a, c.active);
        EXPECT_FLOAT_EQ(alphaOf(t), c.tintAlpha);
        EXPECT_EQ(t.c, 1.0f);
        EXPECT_EQ(t.d, 0.5f);
        EXPECT_EQ(t.e, 0.25f);
    }
    // Another state record (the 2-D one) draws unfaded whatever the fade.
    ryRenderStateFade = {1, 0, 0.5f, {1.0f, 0.5f, 0.25f}, 0};
    RyDListSnapshot other;
    RyDListSnapshotReset(&other);
    RYDLIST second;
    RyRenderStateEmit(nullptr, &other, &state, &second);
    const RyTintRecord* unfaded = nullptr;
    // Override and fade share opcode 165, so the loop keeps the last match, which is the fade's.
    for (int32_t i = 0; i < second.count; ++i)
        if (second.head[i].opcode == RY_RS_OP_FADE)
            unfaded = RyDListOperandPtr<const RyTintRecord>(second.head[i].operand);
    ASSERT_NE(unfaded, nullptr);
    EXPECT_EQ(unfaded->a, 0u);
    EXPECT_FLOAT_EQ(alphaOf(*unfaded), 1.0f);
    EXPECT_EQ(unfaded->d, 1.0f);
    ryRenderStateFade = kept;
    ryRenderState = keptState;
}

TEST_F(RenderStateEmit, OutOfFrameMemoryWritesNothingAndNullStateStops)
{
    // With no frame memory the first block fails, and the emit returns before it appends a command
    // or copies the serial, so the snapshot still counts as out of date.
    RyFrameMemorySet(nullptr, nullptr);
    RyRenderStateEmit(nullptr, &local, &state, &list);
    EXPECT_EQ(list.head, nullptr);
    EXPECT_NE(local.serial, state.serial);

    const std::string text = ry::test::FatalText([&] { RyRenderStateEmit(nullptr, &local, nullptr, &list); });
    EXPECT_NE(text.find("local_state"), std::string::npos);
}

} // namespace
