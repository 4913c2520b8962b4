// The shader manager: objects shared by hash and key, the slot cursor and its
// limit, refused descriptions, the level adjustment and the object flags.

#include "ry2api/ry3d/rymaterial.h"
#include "ry2api/ry3d/ryshadersystem.h"
#include "ry2api/shaderbuilder/ShaderMtlDescFilter.h"
#include "ry2api/shaderbuilder/d3d/ryshadergenerate_pc.h"
#include "ry2api/shaderbuilder/d3d/ryshaderobject_pc.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

class ShaderManager : public ::testing::Test {
protected:
    void SetUp() override
    {
        level_ = ryShaderLevel;
        ryShaderLevel = 6;
        manager_ = std::make_unique<RyShaderManagerPC>();
        manager_->objects = ryShaderTable.entries;
        for (RyShaderObjectPC& o : ryShaderTable.entries) {
            RyShaderObjectReset(&o);
            o.flags = 0;
        }
        manager_->objects[0].refCount = 1;
        previous_ = ryShaderManager;
        ryShaderManager = manager_.get();
    }
    void TearDown() override
    {
        ryShaderManager = previous_;
        ryShaderLevel = level_;
    }
    static void Plain(RYMTL& m, uint32_t d)
    {
        std::memset(static_cast<void*>(&m), 0, sizeof m);
        m.stateA = 1u << 28; // opaque
        m.desc.word0 = 2;
        for (int32_t& t : m.desc.diffuseMapTID)
            t = 0;
        // Feature word D tells descriptions apart.
        for (int i = 0; i < 4; ++i)
            m.desc.flags[3 + i] = uint8_t(d >> (8 * i));
    }
    RyShaderObjectPC* Get(RYMTL& m, uint32_t flags = 0)
    {
        return GetShader(manager_.get(), &m.desc, &m, flags, 0, 0, nullptr, &created_);
    }
    std::unique_ptr<RyShaderManagerPC> manager_;
    RyShaderManagerPC* previous_ = nullptr;
    int32_t level_ = 0;
    int32_t created_ = 0;
};

TEST_F(ShaderManager, EqualDescriptionsShareOneObject)
{
    RYMTL a, b, c;
    Plain(a, 1);
    Plain(b, 1);
    Plain(c, 2);
    RyShaderObjectPC* oa = Get(a);
    RyShaderObjectPC* ob = Get(b);
    ASSERT_NE(oa, nullptr);
    EXPECT_EQ(oa, ob);
    EXPECT_EQ(oa->refCount, 2);
    EXPECT_EQ(oa->id, 1); // slot 0 is reserved
    EXPECT_NE(oa->keyHash, 0u);
    RyShaderObjectPC* oc = Get(c);
    EXPECT_NE(oc, oa);
    EXPECT_EQ(oc->id, 2);
    EXPECT_EQ(created_, 2);
    // The request through the render core's name gives the same object.
    EXPECT_EQ(RyShaderRequest(&ryShaderTable, &a.desc, &a, 0), oa);
    EXPECT_EQ(oa->refCount, 3);
}

TEST_F(ShaderManager, AHashCollisionDoesNotShareAnotherDescriptionsObject)
{
    RYMTL a, b;
    Plain(a, 1);
    Plain(b, 2);
    RyShaderObjectPC* oa = Get(a);
    ASSERT_NE(oa, nullptr);
    // Make b's object record hash like a's but hold another key record.
    RyShaderObjectPC* ob = Get(b);
    ASSERT_NE(ob, nullptr);
    const uint32_t hashA = oa->keyHash;
    ob->keyHash = hashA;
    --ob->refCount;
    oa->key[40] ^= 0xFF; // a's record no longer matches a's description
    RyShaderObjectPC* again = Get(a);
    EXPECT_NE(again, oa);
    EXPECT_EQ(again->keyHash, hashA);
}

TEST_F(ShaderManager, After1999LiveShadersTheNextYieldsNull)
{
    RYMTL m;
    for (uint32_t i = 0; i < 1999; ++i) {
        Plain(m, i + 1);
        ASSERT_NE(Get(m), nullptr) << i;
    }
    Plain(m, 5000);
    EXPECT_EQ(Get(m), nullptr);
    // A known description is still shared.
    Plain(m, 7);
    EXPECT_NE(Get(m), nullptr);
    // A released slot is reused, after the cursor wraps.
    ryShaderTable.entries[300].refCount = 0;
    Plain(m, 6000);
    RyShaderObjectPC* o = Get(m);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->id, 300);
}

TEST_F(ShaderManager, RemovedLayerOneYieldsNullWithoutTouchingASlot)
{
    RYMTL m;
    Plain(m, 3);
    m.desc.bytes4[0] = RY_REMOVED_BLEND;
    const int32_t cursor = manager_->cursor;
    EXPECT_EQ(Get(m), nullptr);
    EXPECT_EQ(manager_->cursor, cursor);
    EXPECT_EQ(created_, 0);
    EXPECT_EQ(ryShaderTable.entries[1].id, -1);
}

TEST_F(ShaderManager, ObjectFlagsComeFromTheFilter)
{
    ryShaderLevel = 5; // no depth target
    RYMTL m;
    Plain(m, 9);
    RyShaderObjectPC* colour = Get(m);
    ASSERT_NE(colour, nullptr);
    EXPECT_EQ(colour->flags & 0x7Fu, RY_SHADER_FLAG_COLOUR);
    RyShaderObjectPC* shadow = Get(m, RY_SHADER_REQ_SHADOW);
    ASSERT_NE(shadow, nullptr);
    EXPECT_EQ(shadow->flags & 0x7Fu, RY_SHADER_FLAG_SHADOW);
    RyShaderObjectPC* deferred = Get(m, RY_SHADER_REQ_DEFERRED);
    ASSERT_NE(deferred, nullptr);
    EXPECT_TRUE(deferred->flags & RY_SHADER_FLAG_DEFERRED);
    EXPECT_TRUE(deferred->flags & RY_SHADER_FLAG_NORMAL);
}

TEST_F(ShaderManager, LevelAdjustmentClearsWhatTheLevelCannotDraw)
{
    struct Case {
        int32_t level;
        uint32_t a, b, d;        // feature words in
        int16_t envCube, spec;
        uint32_t ea, eb, ed;     // feature words out
    } cases[] = {
        // Level 6 changes nothing.
        {6, 0x00818018u, 0x04201800u, 0x00001850u, 0, 0, 0x00818018u, 0x04201800u, 0x00001850u},
        // Level 3: the listed bits go; bit 1 of A becomes bit 0, B bit 9 becomes bit 8.
        {3, 0x00818018u | 2u, 0x04201800u | (1u << 9), 0x00001850u, 0, 0, 0x8001u, 1u << 8, 0x0u},
        // No environment cube: A bit 5 and B bit 13 go.
        {3, 1u << 5, 1u << 13, 0, 0, 0, 0, 0, 0},
        // A cube and no specular map keep them, but A bit 5 clears A bit 0 and B bit 8.
        {3, (1u << 5) | 1u, (1u << 13) | (1u << 8), 0, 1, 0, 1u << 5, 1u << 13, 0},
    };
    for (const Case& c : cases) {
        ryShaderLevel = c.level;
        RYMTL m;
        Plain(m, 0);
        m.desc.word1 = c.a;
        m.desc.flags[0] = uint8_t(c.b >> 8);
        m.desc.flags[1] = uint8_t(c.b >> 16);
        m.desc.flags[2] = uint8_t(c.b >> 24);
        for (int i = 0; i < 4; ++i)
            m.desc.flags[3 + i] = uint8_t(c.d >> (8 * i));
        m.desc.envMapCubicTID = c.envCube;
        m.desc.specularMapTID = c.spec;
        manager_->AdjustDesc(&m.desc, &m);
        EXPECT_EQ(RyMtlDescFeatureA(m.desc), c.ea) << c.level << " " << std::hex << c.a;
        EXPECT_EQ(RyMtlDescFeatureB(m.desc) & ~0xFFu, c.eb) << c.level << " " << std::hex << c.b;
        EXPECT_EQ(RyMtlDescFeatureD(m.desc), c.ed) << c.level << " " << std::hex << c.d;
    }
}

TEST_F(ShaderManager, HasSemanticWalksTheUsedUniforms)
{
    RyShaderObjectPC& o = ryShaderTable.entries[5];
    o.slots[107].reg = 3;
    o.slots[107].packed = RySlotPack(3, 1, 107, RY_UNIFORM_KIND_MATRIX, RY_UNIFORM_STAGE_VERTEX);
    o.usedUniforms = &o.slots[107];
    EXPECT_TRUE(RyShaderHasSemantic(&o, RY_SEMANTIC_MTXENVROTATION));
    EXPECT_FALSE(RyShaderHasSemantic(&o, 18));
    EXPECT_FALSE(RyShaderHasSemantic(nullptr, 107));
}

TEST_F(ShaderManager, MaterialUpdateRequestsThroughTheManager)
{
    ryShaderLevel = 5; // no depth target: only the deferred request adds targets
    ryMtlVariantCache.invalid = 1;
    const uint8_t variantSwitch = ryDepthVariantSwitch;
    const uint32_t options = ryShaderOptionFlags;
    ryDepthVariantSwitch = 1;
    RYMTL a, b;
    Plain(a, 0x21);
    Plain(b, 0x21);
    for (RYMTL* m : {&a, &b}) {
        m->depthVariant = 1;
        m->stateC &= ~RY_MTL_C_UNLISTED;
    }
    // shaderRequest 0 stands for the deferred request, which the options drop.
    ryShaderOptionFlags = 0;
    RyMtlUpdate(&a);
    ASSERT_GE(a.shaderId, 1);
    EXPECT_FALSE(ryShaderTable.entries[a.shaderId].flags & RY_SHADER_FLAG_DEFERRED);
    // The velocity shader of the class is made once; the next material adds a reference.
    ASSERT_GE(a.shaderIdDepth, 1);
    RyMtlUpdate(&b);
    EXPECT_EQ(b.shaderId, a.shaderId);
    EXPECT_EQ(b.shaderIdDepth, a.shaderIdDepth);
    EXPECT_EQ(ryShaderTable.entries[a.shaderIdDepth].refCount, 2);
    EXPECT_EQ(ryShaderTable.entries[a.shaderId].refCount, 2);
    EXPECT_EQ(manager_->cursor, 2); // two objects made: the main and the velocity shader
    // With option bit 5 the deferred request passes.
    ryShaderOptionFlags = 1u << 5;
    RyMtlUpdate(&b);
    ASSERT_GE(b.shaderId, 1);
    EXPECT_TRUE(ryShaderTable.entries[b.shaderId].flags & RY_SHADER_FLAG_DEFERRED);
    EXPECT_EQ(ryShaderTable.entries[a.shaderId].refCount, 1); // b dropped its old reference
    ryDepthVariantSwitch = variantSwitch;
    ryShaderOptionFlags = options;
    ryMtlVariantCache.invalid = 1;
}

TEST(ShaderManagerCreate, EmptyTableAndReservedSlot)
{
    static_assert(sizeof(RyShaderManagerPC) <= RY_SHADER_MANAGER_BYTES);
    std::vector<uint8_t> block(RY_SHADER_MANAGER_BYTES);
    RyShaderManagerPC* previous = ryShaderManager;
    ryShaderTable.entries[9].refCount = 4;
    RyShaderManagerCreate(block.data(), "", 0);
    RyShaderManagerPC* m = ryShaderManager;
    ASSERT_EQ(static_cast<void*>(m), static_cast<void*>(block.data()));
    EXPECT_EQ(m->cursor, -1);
    EXPECT_EQ(m->current, nullptr);
    EXPECT_EQ(m->objects[0].refCount, 1);
    EXPECT_EQ(m->objects[9].refCount, 0);
    EXPECT_EQ(m->objects[9].id, -1);
    EXPECT_EQ(m->objects[9].objectLevel, 6);
    EXPECT_EQ(m->objects[9].slots[148].reg, -1);
    EXPECT_EQ(RySlotUniformId(m->objects[9].slots[148]), 148u);
    m->~RyShaderManagerPC();
    ryShaderManager = previous;
}

} // namespace
