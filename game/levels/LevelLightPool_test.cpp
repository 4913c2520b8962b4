// The level's frame lights on the engine's dynamic light objects and its
// manager, culled against a real camera: the pool's order, exhaustion,
// off-screen requests, colour words, destruction and the debug cross.
#include "game/levels/LevelLightPool.h"

#include "gameapi/editor/EdClassRegistry.h"
#include "gameapi/levels/LevelContainer.h"
#include "gameapi/levels/LevelEditor.h"
#include "gameapi/lights/DeferredLights.h"
#include "ry2api/rycore/rycamera.h"
#include "ry2api/ry3d/ryview.h"
#include "ry2api/rycore/RyCameraTestSupport_test.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr int32_t kSlot = 9;

// Wires a pool to a container and light manager of its own in one scene slot, so that creation and
// destruction run the real path from slot to manager without a loaded level. The slot table and
// the current camera are globals: TearDown clears the slot and restores the camera.
class LevelLightPoolTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(LevelContainer_SetManager(&container, kManagerDynamicLight, &manager));
        gLevelEditor.slots[kSlot].container = &container;
        savedCamera = ryFrameState.currentCamera;
        // At the origin looking along +z, 90 degrees, near 1, far 100.
        RYCAMERA& cam = ryFrameState.currentCamera;
        ry::test::LookAlongZ(cam);
        uint8_t* cursor = buffer;
        uint8_t* end = buffer + sizeof buffer;
        pool = DynamicLights_Create(&cursor, &end, kLevelLightPoolCapacity);
        ASSERT_NE(pool, nullptr);
        // A new pool has lightList at -1, so it must be pointed at the slot that holds the test's
        // manager.
        pool->lightList = kSlot;
    }
    void TearDown() override
    {
        // The lights go first, while the slot still leads to the manager; with the container
        // cleared earlier the pool could not reach the manager to destroy them.
        DynamicLights_DestroyAll(pool);
        gLevelEditor.slots[kSlot].container = nullptr;
        ryFrameState.currentCamera = savedCamera;
    }
    // One static array backs all calls, so a result holds only until the next call. That is enough
    // here because placing a light copies the three values.
    const float* Ahead(float x) { static float p[3]; p[0] = x; p[1] = 0; p[2] = 10; return p; }
    int32_t LitCount() const
    {
        int32_t n = 0;
        for (uint8_t i = 0; i < pool->created; ++i)
            n += pool->lights[i]->light.enabled ? 1 : 0;
        return n;
    }

    // Serves as the bump region. With 64-bit pointers the eight entries take 64 bytes, which
    // leaves plenty of room for the pool itself.
    alignas(16) uint8_t buffer[512] = {};
    LevelLightPool* pool = nullptr;
    LevelContainer container{"Level", nullptr};
    DynamicLightManager manager{&container};
    RYCAMERA savedCamera{};
};

TEST_F(LevelLightPoolTest, OfNineLightsTheFirstEightShineAndEachIsSetUp)
{
    DynamicLights_BeginFrame(pool);
    // The x positions run from 0 to 4 at depth 10, well inside a 90 degree view, so the ninth
    // light is lost to the capacity and not to culling.
    for (int i = 0; i < 9; ++i)
        DynamicLights_Add(pool, Ahead(float(i) * 0.5f), 2.0f, 0xFF00FF00u);
    EXPECT_EQ(pool->created, 8);
    EXPECT_EQ(pool->used, 8);
    EXPECT_EQ(manager.objects.count, 8u);
    EXPECT_EQ(LitCount(), 8);
    // Entry 7 is the eighth add, so x is 7 * 0.5 = 3.5, and the falloff starts at half the radius
    // of 2.
    const RyDynamicLight& l = pool->lights[7]->light;
    EXPECT_FLOAT_EQ(l.position[0], 3.5f);
    EXPECT_FLOAT_EQ(l.attenuationStart, 1.0f);
    EXPECT_FLOAT_EQ(l.range, 2.0f);
    EXPECT_EQ(l.shadowMode, 3);
    EXPECT_EQ(l.wordA, 1u);
    EXPECT_EQ(l.wordE, 2);
    EXPECT_FLOAT_EQ(l.diffuseIntensity, 1.2f);
    EXPECT_FLOAT_EQ(l.nearDistance, 0.8f);
}

TEST_F(LevelLightPoolTest, ColourWordsUnpackWithRedInTheLowByte)
{
    // Each word has one non-zero colour byte, while the top byte varies between FF, 00 and 12 to
    // show that it does not affect the result.
    struct Case {
        uint32_t word;
        float r, g, b;
    } cases[] = {{0xFF00FF00u, 0, 1, 0}, {0xFF0000FFu, 1, 0, 0}, {0x00FF0000u, 0, 0, 1}, {0x12000080u, 128 / 255.0f, 0, 0}};
    for (const Case& c : cases) {
        // Starting a new frame for each case makes every colour land in entry 0.
        DynamicLights_BeginFrame(pool);
        DynamicLights_Add(pool, Ahead(0), 0.6f, c.word);
        const RyDynamicLight& l = pool->lights[0]->light;
        EXPECT_FLOAT_EQ(l.colour[0], c.r) << std::hex << c.word;
        EXPECT_FLOAT_EQ(l.colour[1], c.g) << std::hex << c.word;
        EXPECT_FLOAT_EQ(l.colour[2], c.b) << std::hex << c.word;
    }
}

TEST_F(LevelLightPoolTest, OffScreenRequestsTakeNoEntryAndLaterFramesReuseTheObjects)
{
    DynamicLights_BeginFrame(pool);
    // With radius 1 the box spans z from -21 to -19, wholly behind a camera that looks along +z.
    const float behind[3] = {0, 0, -20};
    DynamicLights_Add(pool, behind, 1.0f, 0xFFFFFFFFu);
    EXPECT_EQ(pool->used, 0);
    EXPECT_EQ(pool->created, 0);
    for (int i = 0; i < 3; ++i)
        DynamicLights_Add(pool, Ahead(float(i)), 1.0f, 0xFFFFFFFFu);
    DynamicLightObject* first = pool->lights[0];
    EXPECT_EQ(pool->created, 3);

    DynamicLights_BeginFrame(pool);
    EXPECT_EQ(LitCount(), 0);
    // Three objects exist but only one is asked for, so entry 0 is lit again in place and the
    // other two stay dark.
    DynamicLights_Add(pool, Ahead(0), 1.0f, 0xFFFFFFFFu);
    EXPECT_EQ(pool->created, 3);
    EXPECT_EQ(pool->lights[0], first);
    EXPECT_EQ(LitCount(), 1);
    EXPECT_TRUE(pool->lights[0]->light.enabled);
}

TEST_F(LevelLightPoolTest, AfterDestroyAllTheNextAddCreatesEntryZeroAgain)
{
    DynamicLights_BeginFrame(pool);
    DynamicLights_Add(pool, Ahead(0), 1.0f, 0xFFFFFFFFu);
    DynamicLights_Add(pool, Ahead(1), 1.0f, 0xFFFFFFFFu);
    DynamicLights_DestroyAll(pool);
    EXPECT_EQ(pool->created, 0);
    EXPECT_EQ(pool->used, 0);
    EXPECT_EQ(pool->lights[0], nullptr);
    EXPECT_EQ(manager.objects.count, 0u);
    // This works without a new BeginFrame because DestroyAll has reset the used count as well.
    DynamicLights_Add(pool, Ahead(0), 1.0f, 0xFFFFFFFFu);
    EXPECT_EQ(pool->created, 1);
    EXPECT_NE(pool->lights[0], nullptr);
    EXPECT_EQ(manager.objects.count, 1u);
}

TEST_F(LevelLightPoolTest, LightsTheirSceneAlreadyDestroyedAreOnlyForgotten)
{
    DynamicLights_BeginFrame(pool);
    DynamicLights_Add(pool, Ahead(0), 1.0f, 0xFFFFFFFFu);
    DynamicLights_Add(pool, Ahead(1), 1.0f, 0xFFFFFFFFu);
    // The scene's unload destroys its lights first.
    manager.DestroyObject(static_cast<Placeable*>(pool->lights[0]), 0, 0, nullptr);
    // The pool still holds the pointer of the destroyed entry 0, while the second light is still
    // listed; DestroyAll has to tell them apart through the manager's list.
    EXPECT_EQ(manager.objects.count, 1u);
    DynamicLights_DestroyAll(pool); // no second destruction of entry 0
    EXPECT_EQ(manager.objects.count, 0u);
    EXPECT_EQ(pool->created, 0);
}

TEST_F(LevelLightPoolTest, WithoutAManagerARequestIsDroppedAndNullsDoNothing)
{
    gLevelEditor.slots[kSlot].container = nullptr;
    DynamicLights_BeginFrame(pool);
    DynamicLights_Add(pool, Ahead(0), 1.0f, 0xFFFFFFFFu);
    EXPECT_EQ(pool->created, 0);
    EXPECT_EQ(pool->used, 0);
    // The refused request left both counts at 0, so the same pool creates entry 0 as soon as the
    // manager can be reached again.
    gLevelEditor.slots[kSlot].container = &container;
    DynamicLights_Add(pool, Ahead(0), 1.0f, 0xFFFFFFFFu);
    EXPECT_EQ(pool->created, 1);
    DynamicLights_Add(nullptr, Ahead(0), 1.0f, 0);
    DynamicLights_Add(pool, nullptr, 1.0f, 0);
    DynamicLights_BeginFrame(nullptr);
    DynamicLights_DestroyAll(nullptr);

    // With 64-bit pointers eight entries alone need 64 bytes, so 24 cannot hold both blocks, and
    // the cursor must end up where it began even if the pool itself fitted.
    uint8_t small[24];
    uint8_t* cursor = small;
    uint8_t* end = small + sizeof small;
    EXPECT_EQ(DynamicLights_Create(&cursor, &end, 8), nullptr);
    EXPECT_EQ(cursor, small);
    EXPECT_EQ(DynamicLights_Create(&cursor, &end, 0), nullptr);
    EXPECT_EQ(DynamicLights_Create(nullptr, &end, 8), nullptr);
}

std::vector<std::vector<float>> gLines;
void RecordLine(const float* a, const float* b, uint32_t colour)
{
    // Only the low colour byte is recorded, which a float holds exactly: 0xFF0000FF becomes 255.
    gLines.push_back({a[0], a[1], a[2], b[0], b[1], b[2], float(colour & 0xFF)});
}

TEST(DebugCross, ThreeAxisLinesThroughThePoint)
{
    auto saved = gDebugLineHook;
    gDebugLineHook = RecordLine;
    gLines.clear();
    const float p[3] = {1, 2, 3};
    Debug_DrawCross(p, 0.5f, 0xFF0000FFu);
    // The hook goes back before the first ASSERT, because a failed one returns from the test and
    // would leave the recorder installed.
    gDebugLineHook = saved;
    ASSERT_EQ(gLines.size(), 3u);
    EXPECT_EQ(gLines[0], (std::vector<float>{0.5f, 2, 3, 1.5f, 2, 3, 255}));
    EXPECT_EQ(gLines[1], (std::vector<float>{1, 1.5f, 3, 1, 2.5f, 3, 255}));
    EXPECT_EQ(gLines[2], (std::vector<float>{1, 2, 2.5f, 1, 2, 3.5f, 255}));
}

} // namespace
