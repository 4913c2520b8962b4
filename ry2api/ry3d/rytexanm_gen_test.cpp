#include "ry2api/ry3d/rytexanm_gen.h"

#include "ry2api/ry3d/rymaterial.h"
#include "ry2api/rycore/ryangle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// A program block with the given code.
struct Program {
    std::unique_ptr<uint8_t[]> block;
    RyTexAnimScript* p;
    explicit Program(std::vector<int16_t> code, uint16_t mask = 1)
    {
        const uint32_t bytes = RyTexAnimScriptBytes(static_cast<uint32_t>(code.size()));
        block.reset(new uint8_t[bytes]());
        p = reinterpret_cast<RyTexAnimScript*>(block.get());
        for (int& t : p->onTargets) t = -1;
        for (int& t : p->offTargets) t = -1;
        p->scriptMask = mask;
        p->codeLength = static_cast<uint16_t>(code.size());
        std::memcpy(p->code, code.data(), code.size() * sizeof(int16_t));
    }
};

struct TexAnimTest : ::testing::Test {
    RYMTL material{};
    int16_t frames[8] = {100, 101, 102, 103, static_cast<int16_t>(0x8000 | 7), 105, 106, 107};
    void SetUp() override
    {
        ryTexAnimGlobals = RyTexAnimGlobals{};
        RyTexAnimSetScriptMask(1);
        RyTexAnimFrameBegin(1.0f / 60.0f);
    }
    RyTexAnimInstance Instance(const Program& prog)
    {
        RyTexAnimInstance in{};
        in.program = prog.p;
        in.material = &material;
        in.frames = frames;
        in.frameCount = 8;
        return in;
    }
};

TEST_F(TexAnimTest, RepeatRunsItsBodyCountPlusOneTimes)
{
    // repeat 3; tex 1; repend; tex 2; end
    Program prog({13, 3, 0, 0, 1, 14, 0, 2, 16});
    RyTexAnimInstance in = Instance(prog);
    int shown = 0;
    for (int i = 0; i < 10; ++i) {
        RyTexAnimScriptStep(&in);
        if (in.frame == 1) ++shown;
        if (in.frame == 2) break;
    }
    EXPECT_EQ(shown, 4);
    EXPECT_EQ(in.frame, 2);
    EXPECT_EQ(material.textureId, 102);
    EXPECT_EQ(in.loopDepth, 0);
}

TEST_F(TexAnimTest, ShowingAFrameSetsBothTextureIds)
{
    Program prog({0, 4, 16});
    RyTexAnimInstance in = Instance(prog);
    RyTexAnimScriptStep(&in);
    EXPECT_EQ(material.textureId, static_cast<int16_t>(0x8007));
    EXPECT_EQ(material.desc.diffuseMapTID[0], 7);
    // A frame beyond the table (from a script's operand) is not read.
    Program far({0, 300, 0, -2, 16});
    RyTexAnimInstance f = Instance(far);
    material.textureId = 1;
    RyTexAnimScriptStep(&f);
    RyTexAnimScriptStep(&f);
    EXPECT_EQ(material.textureId, 1);
    EXPECT_EQ(f.frame, -2);
}

TEST_F(TexAnimTest, MaskAndTriggers)
{
    // 0: wait 600; 3: tex 1; 5: end; 6: tex 2; 8: end; 9: tex 3; 11: end
    Program prog({4, 600, 0, 0, 1, 16, 0, 2, 16, 0, 3, 16}, 2);
    prog.p->offMask = 1u << 4;
    prog.p->offTargets[4] = 6;
    prog.p->onMask = 1u << 0;
    prog.p->onTargets[0] = 9;
    RyTexAnimInstance in = Instance(prog);
    in.timer = 1000;
    RyTexAnimSetEventBits(1u << 4);
    RyTexAnimSetEventBits(1u << 0); // bit 4 off and bit 0 on in one frame
    RyTexAnimScriptStep(&in);
    EXPECT_EQ(in.timer, 1000); // the mask misses the global mask: nothing
    EXPECT_EQ(in.position, 0);
    RyTexAnimSetScriptMask(3);
    RyTexAnimFrameBegin(1.0f / 60.0f);
    RyTexAnimScriptStep(&in);
    EXPECT_EQ(in.frame, 3); // "on" wins
    EXPECT_EQ(in.position, 11);
}

TEST_F(TexAnimTest, RandomFramesWaitsAndTimers)
{
    // texr 1; wait 4096 (60 frames); texr 1; end. Frames of 1/64 s.
    RyTexAnimFrameBegin(1.0f / 64.0f);
    Program prog({1, 1, 4, 4096, 0, 1, 1, 16});
    RyTexAnimInstance in = Instance(prog);
    RyTexAnimScriptStep(&in);
    EXPECT_EQ(in.frame, 0);
    const uint32_t state = ryTexAnimGlobals.random;
    EXPECT_NE(state, 0u); // the generator advanced
    EXPECT_EQ(state, 520949737u ^ 123459876u);
    RyTexAnimScriptStep(&in); // the wait
    EXPECT_EQ(in.timer, 4096);
    int frames = 0;
    while (in.position != 7 && frames < 100) {
        RyTexAnimScriptStep(&in);
        ++frames;
    }
    EXPECT_EQ(frames, 64); // one second
    EXPECT_NE(ryTexAnimGlobals.random, state);

    // A negative frame delay leaves a negative timer: set to 0, the next frame runs at once.
    Program neg({7, -500, 0, 0, 1, 0, 2, 16});
    RyTexAnimInstance n = Instance(neg);
    RyTexAnimScriptStep(&n);
    EXPECT_EQ(n.timer, 0);
    RyTexAnimScriptStep(&n);
    EXPECT_EQ(n.frame, 2);
}

TEST_F(TexAnimTest, BranchesCallsAndCrossReferences)
{
    // 0: tex 3; 2: btex 5(!=) 3 -> 12; 6: gosub 14; 8: tex 6; 10: end; 11: end;
    // 12: tex 1; 14 (sub): tex 5; 16: ret
    Program prog({0, 3, 11, 5, 3, 12, 10, 14, 0, 6, 16, 16, 0, 1, 0, 5, 12});
    RyTexAnimInstance in = Instance(prog);
    RyTexAnimScriptStep(&in); // tex 3
    RyTexAnimScriptStep(&in); // frame 3: not taken; gosub; tex 5
    EXPECT_EQ(in.frame, 5);
    EXPECT_EQ(in.callDepth, 1);
    RyTexAnimScriptStep(&in); // ret; tex 6
    EXPECT_EQ(in.frame, 6);
    EXPECT_EQ(in.callDepth, 0);

    // untiltex leaves its loop when the frame matches.
    // repeat 100; texadj +1 [0, 4]; untiltex (3 = frame); tex 0; end
    Program until({13, 100, 0, 2, 1, 0, 4, 15, 0, 3, 0, 0, 16});
    RyTexAnimInstance u = Instance(until);
    int steps = 0;
    do {
        RyTexAnimScriptStep(&u);
        ++steps;
    } while (u.frame != 0 && steps < 20);
    EXPECT_EQ(u.frame, 0);
    EXPECT_EQ(steps, 4);
    EXPECT_EQ(u.loopDepth, 0);

    // xref: the other instance exporting label 7 jumps to it.
    Program listener({16, 0, 2, 16});
    listener.p->exportCount = 1;
    listener.p->exportIds[0] = 7;
    listener.p->exportPositions[0] = 1;
    Program caller({17, 7, 16});
    RyTexAnimInstance instances[2] = {Instance(listener), Instance(caller)};
    instances[0].timer = 99;
    RyTexAnimInstanceSet set = {instances, 2};
    ASSERT_TRUE(RyTexAnimRegisterInstances(&set));
    RyTexAnimScriptStep(&instances[1]);
    EXPECT_EQ(instances[0].position, 1);
    EXPECT_EQ(instances[0].timer, 0);
    EXPECT_EQ(instances[1].position, 2);
    RyTexAnimUnregisterInstances(&set);

    // A goto loop that never waits is cut off, not run forever.
    Program spin({9, 0});
    RyTexAnimInstance s = Instance(spin);
    RyTexAnimScriptStep(&s);
    EXPECT_EQ(s.position, 0);
}

TEST(UVAnim, ScrollWrapsAndWavesFollowTheAngleSine)
{
    RYMTL m{};
    for (int32_t& id : m.desc.layerIds) id = -1;
    m.desc.layerIds[0] = 3;
    m.desc.layers[0] = {2, 3, 0.0f, 0.5f, 0.75f, 0.25f};
    m.desc.layerIds[1] = 4;
    m.desc.layers[1] = {4, 0, 2.0f, 0.0f, 0.5f, 0.0f};
    m.desc.layerOffsets[2] = 9.0f;
    m.desc.layers[2] = {2, 2, 0, 0, 1, 1}; // no texture: untouched
    m.desc.layerOffsets[4] = 0.3f;
    RYMTL* mats[1] = {&m};
    const int32_t animated[1] = {0};
    RyMtlUVAnimSet set = {mats, 1, animated, 1};
    ASSERT_TRUE(RyMtlUVAnimRegister(&set));
    ryMtlUVTime = 0.0f;
    ryMtlUVSpeed = 1.0f;
    for (int i = 0; i < 3; ++i) RyMtlUVAnimUpdate(1.0f);
    EXPECT_FLOAT_EQ(m.desc.layerOffsets[0], 0.25f); // 3 x 0.75 wrapped
    EXPECT_GE(m.desc.layerOffsets[0], 0.0f);
    EXPECT_LT(m.desc.layerOffsets[0], 1.0f);
    EXPECT_FLOAT_EQ(m.desc.layerOffsets[1], 0.5f * RySinAngle(static_cast<int32_t>(0.75f * 65536.0f)));
    EXPECT_FLOAT_EQ(m.desc.layerOffsets[2], 2.0f * RySinAngle(static_cast<int32_t>(0.5f * 65536.0f) + 16384));
    EXPECT_EQ(m.desc.layerOffsets[3], 0.0f); // mode 0
    EXPECT_EQ(m.desc.layerOffsets[4], 0.3f);
    // A disabled layer bit or a frozen first layer stops the material.
    ryMtlUVDisableMask = 1u << (m.layer & 31);
    RyMtlUVAnimUpdate(0.1f);
    EXPECT_FLOAT_EQ(m.desc.layerOffsets[0], 0.25f);
    ryMtlUVDisableMask = 0;
    RyMtlUVAnimUnregister(&set);
    ryMtlUVTime = 0.0f;
}

} // namespace
