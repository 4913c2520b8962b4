/*
 * Draws one special through SceneInstance_DrawLit and reads back what the draw left in the global
 * render state. The fixture installs a known camera, a counting light provider and an object built
 * around a box special. The tests then vary the cached position, tint, opacity, lighting switch
 * and light source, and compare the colour word, ambient, query count and stack depth.
 * RY_DRAWLIT_KEEP_LIGHTS is passed where a test must see the ambient the draw used, since a plain
 * draw brings the earlier lights back.
 */
#include "ry2api/ry3d/ryscenelitdraw.h"

#include "ry2api/ry3d/PC/ryrndr_pc.h"
#include "ry2api/ry3d/PC/rypostfxhooks_pc.h"
#include "ry2api/ry3d/ryframestate.h"
#include "ry2api/ry3d/rylightset.h"
#include "ry2api/ry3d/ryrenderstate.h"
#include "ry2api/ry3d/ryscenefile.h"
#include "ry2api/rycore/rycamera.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

// The provider's own parameter hook: counts queries and gives a fixed ambient.
class FixedAmbient : public RyLightSetParams {
public:
    void Hook(const float*, RyObjectLighting* r) override
    {
        ++queries;
        r->lit = 1;
        std::memcpy(r->ambient, ambient, sizeof ambient);
    }
    int queries = 0;
    float ambient[4] = {1.0f, 2.0f, 4.0f, 1.0f};
};

class LitDraw : public testing::Test {
protected:
    // The draw takes its camera, light provider and lighting switch from globals, so the old
    // values are kept here and TearDown restores them for the next test.
    void SetUp() override
    {
        savedCamera_ = ryFrameState.currentCamera;
        RYCAMERA& c = ryFrameState.currentCamera;
        c = RYCAMERA{};
        const float world[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        std::memcpy(c.world, world, sizeof world);
        c.fov = 1.5707964f;
        c.aspect = 1.0f;
        c.nearDist = 0.1f;
        c.farDist = 100.0f;
        RyCameraUpdateMatrices(&c);
        RyCameraUpdateFrustum(&c);
        savedOverride_ = ryLightSets.override;
        ryLightSets.override = &provider_;
        // The setter hands back the previous value; the tests use the same trick to read the
        // switch after a draw.
        savedFlag_ = RyRenderSetFlagByte(1);
        scene_ = std::make_unique<RyGScene>();
        special_ = RySpecial{};
        const float lo[3] = {-1, -1, -1}, hi[3] = {1, 1, 1};
        std::memcpy(special_.extentA, lo, sizeof lo);
        std::memcpy(special_.extentB, hi, sizeof hi);
        special_.sphereRadius = 1.5f;
        object_ = RySceneInstance{};
        object_.special = {scene_.get(), &special_};
        object_.opacity = 255;
        // The low 16 bits read as -1, zone unknown, and bits 20 to 22 stay clear, so no tint mode
        // is on until a test sets one.
        object_.zoneWord = 0xFFFF;
    }
    void TearDown() override
    {
        ryFrameState.currentCamera = savedCamera_;
        ryLightSets.override = savedOverride_;
        RyRenderSetFlagByte(savedFlag_);
    }
    RYCAMERA savedCamera_;
    RyLightSetParams* savedOverride_ = nullptr;
    uint8_t savedFlag_ = 0;
    FixedAmbient provider_;
    std::unique_ptr<RyGScene> scene_;
    RySpecial special_{};
    RySceneInstance object_{};
    // Elements 12 to 14 are the position, here (0, 0, 10), between the near distance 0.1 and the
    // far distance 100.
    const float at_[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 10, 1};
};

TEST_F(LitDraw, QueriedAmbientGivesTheColourWordAndTheLightsComeBack)
{
    const float ambient[3] = {0.1f, 0.2f, 0.3f};
    RyLightSetAmbient(ambient);
    const int32_t depth = RyLightingDepth();
    uint32_t colour = 0;
    SceneInstance_DrawLit(&object_, at_, 0, &colour, nullptr);
    // Channels are stored at 127.5 per unit, cut to whole numbers and capped at 255: ambient 1.0
    // gives 127, or 0x7F, while 2.0 and 4.0 both give 0xFF.
    EXPECT_EQ(colour, 0xFFFFFF7Fu);
    EXPECT_EQ(provider_.queries, 1);
    EXPECT_EQ(RyLightingDepth(), depth);
    // 0.2 is the ambient set before the draw, so the provider's 2.0 has been taken off again.
    EXPECT_FLOAT_EQ(ryRenderState.ambient[1], 0.2f);
    EXPECT_EQ(RyRenderSetFlagByte(1), 1);
    EXPECT_EQ(ryDrawVisibility, -1);
}

TEST_F(LitDraw, UnmovedObjectUsesItsCachedColour)
{
    // A stored position equal to the matrix's, together with a nonzero light word, lets the draw
    // skip the provider.
    std::memcpy(object_.cachedPosition, at_ + 12, sizeof object_.cachedPosition);
    object_.cachedLight = 0x80404040u;
    SceneInstance_DrawLit(&object_, at_, RY_DRAWLIT_KEEP_LIGHTS, nullptr, nullptr);
    EXPECT_EQ(provider_.queries, 0);
    // A stored byte decodes as byte * 2 / 255, so 0x40 gives 64 * 2 / 255 = 0.50196.
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(ryRenderState.ambient[i], 0.50196f, 1e-5f);
    EXPECT_NEAR(ryLightSetCopy.ambient[0], 0.50196f, 1e-5f);
}

TEST_F(LitDraw, TintAddsOrMultiplies)
{
    std::memcpy(object_.cachedPosition, at_ + 12, sizeof object_.cachedPosition);
    object_.cachedLight = 0x80404040u;
    object_.tint = 0x00FF0000u | 0x80; // r 0x80, b 0xFF
    object_.zoneWord |= RY_INSTANCE_TINT_MULTIPLY;
    SceneInstance_DrawLit(&object_, at_, RY_DRAWLIT_KEEP_LIGHTS, nullptr, nullptr);
    // Tint bytes use the same scale: 0x80 is 128 * 2 / 255 = 1.00392, and the zero green byte
    // turns that channel black.
    EXPECT_NEAR(ryRenderState.ambient[0], 0.50196f * 1.00392f, 1e-5f);
    EXPECT_NEAR(ryRenderState.ambient[1], 0.0f, 1e-6f);
    object_.zoneWord = (object_.zoneWord & ~RY_INSTANCE_TINT_MULTIPLY) | RY_INSTANCE_TINT_ADD;
    SceneInstance_DrawLit(&object_, at_, RY_DRAWLIT_KEEP_LIGHTS, nullptr, nullptr);
    // Blue 0xFF decodes to 2.0, added to the cached 0.50196 and not to the result of the
    // multiplied draw before.
    EXPECT_NEAR(ryRenderState.ambient[2], 0.50196f + 2.0f, 1e-5f);
}

TEST_F(LitDraw, FadeOnlyBelowFullOpacityAndLightingSwitchOff)
{
    const uint16_t serial = ryRenderFadeSerial;
    SceneInstance_DrawLit(&object_, at_, 0, nullptr, nullptr);
    // Full opacity starts no fade, so the serial stands still; opacity 128 below has to move it.
    EXPECT_EQ(ryRenderFadeSerial, serial);
    object_.opacity = 128;
    SceneInstance_DrawLit(&object_, at_, 0, nullptr, nullptr);
    EXPECT_NE(ryRenderFadeSerial, serial);
    EXPECT_EQ(ryRenderOptions.active, 0u);
    EXPECT_EQ(ryRenderOptions.flags & 1u, 0u);

    // Lighting switched off: no query, no push, the switch stays off.
    RyRenderSetFlagByte(0);
    const int32_t depth = RyLightingDepth();
    SceneInstance_DrawLit(&object_, at_, 0, nullptr, nullptr);
    // Both queries belong to the two lit draws above, so the draw with the switch off added none.
    EXPECT_EQ(provider_.queries, 2);
    EXPECT_EQ(RyLightingDepth(), depth);
    EXPECT_EQ(RyRenderSetFlagByte(0), 0);

    RySceneInstance none{};
    EXPECT_EQ(SceneInstance_DrawLit(&none, at_, 0, nullptr, nullptr), 0);
}

// The level's lighting as the game's modifier gives it: every record it
// fills is lit with a fixed ambient and one light from above.
class LevelLighting : public RyIrradianceModifier {
public:
    // No call hands this modifier to the draw, so its existence alone must be enough for the
    // provider's evaluation to reach it.
    void Apply(void*, RyObjectLighting* r) override
    {
        ++records;
        r->lit = 1;
        for (int i = 0; i < 3; ++i) {
            r->ambient[i] = 0.3f;
            r->colours[0][i] = 0.9f;
        }
        r->directions[0][0] = 0.0f;
        r->directions[0][1] = 1.0f;
    }
    int records = 0;
};

// With no light set over the object, the lit draw still takes its light from
// the provider's whole evaluation, the level's lighting included: a moving
// object is drawn in that light (not black), and the colour word it keeps for
// its rests holds that ambient.
TEST_F(LitDraw, TheLevelsLightingLightsAnObjectNoLightSetCovers)
{
    ryLightSets.override = savedOverride_; // the light sets' own shaping, none of the provider's
    LevelLighting level;
    uint32_t colour = 0;
    // The draw keeps its lights so they can be read below; the push and the final pop stop them
    // from reaching other tests.
    RyLightingPush();
    SceneInstance_DrawLit(&object_, at_, RY_DRAWLIT_KEEP_LIGHTS, &colour, nullptr);
    EXPECT_EQ(level.records, 1);
    // 0.3 * 127.5 is 38.25, stored as 38, or 0x26, in all three channels.
    EXPECT_EQ(colour, 0xFF262626u);
    EXPECT_NEAR(ryRenderState.ambient[0], 0.3f, 1e-6f);
    EXPECT_NEAR(ryRenderState.lightColours[0][1], 0.9f, 1e-6f);
    RyLightingPop();
}

} // namespace
