// The dynamic light pool, light sets and the flicker of placed lights.
#include "gameapi/lights/DynamicLights.h"

#include "ry2api/rycore/ryrandom.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Checks the pool through a fixture of four entries carved from its own buffer, and light sets and
// flicker through tests that need no pool. The pool and the flicker settings are globals, so the
// fixture installs a new pool for each test and clears it afterwards, and the flicker test
// restores the settings it changed. Most checks go through the index functions and then read the
// entry directly.
class DynamicLightTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(DynamicLights_CreatePool(buffer.data(), uint32_t(buffer.size()), 4), 4); }
    void TearDown() override { dynamicLights = DynamicLightPool{}; }
    std::vector<uint8_t> buffer = std::vector<uint8_t>(4096);
};

TEST_F(DynamicLightTest, CreatedLightsTakeTheDefaultsAndSerials)
{
    int32_t a = DynamicLight_Create();
    int32_t b = DynamicLight_Create();
    ASSERT_GE(a, 0);
    ASSERT_NE(a, b);
    DynamicLight* l = DynamicLight_Get(a);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->direction[2], 1.0f);
    EXPECT_EQ(l->colour[1], 1.0f);
    EXPECT_EQ(l->colour2[2], 0.5f);
    EXPECT_EQ(l->innerRange, 1.0f);
    EXPECT_EQ(l->outerRange, 2.0f);
    EXPECT_EQ(l->extra[3], 0.1f);
    EXPECT_EQ(l->type, 2);
    EXPECT_EQ(DynamicLight_Get(b)->serial, l->serial + 1);
    EXPECT_EQ(dynamicLights.inUse, 2);
    // Puts the counter at its last value so that the next creation has to wrap.
    dynamicLights.serial = 0xFFFF;
    int32_t c = DynamicLight_Create();
    EXPECT_EQ(DynamicLight_Get(c)->serial, 1); // wraps past 0
}

TEST_F(DynamicLightTest, SettersCheckIndexAndValues)
{
    int32_t n = DynamicLight_Create();
    const float red[3] = {1, 0, 0}, pos[3] = {4, 5, 6};
    struct Case {
        const char* name;
        int32_t got;
        int32_t want;
    };
    // The initialisers run in the order listed, so the checks after the loop see the combined
    // result. Type 9 stays because the later type call aims at entry 3, which is free, and index 4
    // is the first one past the pool.
    const Case cases[] = {
        {"type_0", DynamicLight_SetType(n, 0), 0},
        {"type_10", DynamicLight_SetType(n, 10), 0},
        {"type_9", DynamicLight_SetType(n, 9), 1},
        {"range", DynamicLight_SetRange(n, 5, 3), 1},
        {"colours_none", DynamicLight_SetColours(n, nullptr, nullptr), 0},
        {"colour_second_only", DynamicLight_SetColours(n, nullptr, red), 1},
        {"position", DynamicLight_SetPosition(n, pos), 1},
        {"free_entry", DynamicLight_SetType(3, 4), 0},
        {"negative", DynamicLight_SetPosition(-1, pos), 0},
        {"past_pool", DynamicLight_SetRange(4, 1, 2), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.want) << c.name;
    DynamicLight* l = DynamicLight_Get(n);
    EXPECT_EQ(l->type, 9);
    EXPECT_EQ(l->innerRange, 5.0f);
    EXPECT_EQ(l->outerRange, 5.0f);
    // The null first colour leaves the default 1.0 in place, while the second takes red, whose
    // green 0 replaces the default 0.5.
    EXPECT_EQ(l->colour[0], 1.0f);
    EXPECT_EQ(l->colour2[1], 0.0f);
    EXPECT_EQ(l->position[2], 6.0f);
}

TEST_F(DynamicLightTest, EnableReturnsThePreviousStateAndFreeAllEmptiesThePool)
{
    int32_t n = DynamicLight_Create();
    EXPECT_EQ(DynamicLight_SetEnabled(n, 0), 1);
    EXPECT_EQ(DynamicLight_SetEnabled(n, 0), 0); // already off
    EXPECT_EQ(DynamicLight_SetEnabled(n, 1), 0);
    EXPECT_EQ(DynamicLight_SetEnabled(n, 1), 1);
    // Index 7 lies outside the four entries; the 0 here means no light, though a light that was
    // off returns the same.
    EXPECT_EQ(DynamicLight_SetEnabled(7, 1), 0);
    // Three more lights fill the pool of four, so the next creation has to fail.
    for (int i = 0; i < 3; ++i)
        DynamicLight_Create();
    EXPECT_EQ(DynamicLight_Create(), -1); // full
    DynamicLight_Free(n);
    EXPECT_EQ(dynamicLights.inUse, 3);
    EXPECT_EQ(DynamicLight_Get(n), nullptr);
    // Returns the capacity of 4, although only three lights were in use.
    EXPECT_EQ(DynamicLights_FreeAll(), 4);
    EXPECT_EQ(dynamicLights.inUse, 0);
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(DynamicLight_Get(i), nullptr);
    EXPECT_GE(DynamicLight_Create(), 0);
}

TEST(DynamicLightPool, APoolThatDoesNotFitIsRefused)
{
    // Room for one 208-byte entry but not for four, which need 832 bytes before any pool overhead.
    std::vector<uint8_t> small(300);
    EXPECT_EQ(DynamicLights_CreatePool(small.data(), uint32_t(small.size()), 4), 0);
    EXPECT_EQ(DynamicLight_Create(), -1);
    EXPECT_EQ(DynamicLight_SetType(0, 3), 0);
    dynamicLights = DynamicLightPool{};
}

TEST(LightSets, KeysAndDefinitions)
{
    LightSet set{};
    set.definitions[3] = {1, 77, {}};
    set.definitions[5] = {0, 88, {}}; // not in use
    set.definitions[11] = {1, 88, {}};
    EXPECT_EQ(LightSet_FindByKey(&set, 77), 3);
    // Definition 5 has the same key but is not in use, so the search goes on to 11.
    EXPECT_EQ(LightSet_FindByKey(&set, 88), 11);
    EXPECT_EQ(LightSet_FindByKey(&set, 99), -1);
    EXPECT_EQ(LightSet_FindByKey(nullptr, 77), -1);
    LightDefinition* d = nullptr;
    EXPECT_EQ(LightSet_GetDefinition(&set, 11, &d), 1);
    EXPECT_EQ(d, &set.definitions[11]);
    // Cleared so that a null at the end shows the refused calls left the output alone.
    d = nullptr;
    EXPECT_EQ(LightSet_GetDefinition(&set, 12, &d), 0);
    EXPECT_EQ(LightSet_GetDefinition(&set, -1, &d), 0);
    EXPECT_EQ(d, nullptr);
}

TEST(LightFlicker, JitterOnlyFlickeringTypesAndBlendTowardTheTarget)
{
    FlickerSettings saved = flickerSettings;
    flickerSettings.amplitude[0] = flickerSettings.amplitude[1] = flickerSettings.amplitude[2] = 0.2f;
    flickerSettings.blendRate = 2.0f;
    flickerSettings.frameTime = 0.1f;
    DynamicLight steady{}, torch{};
    steady.type = 2;
    torch.type = 8;

    FlickerLight a{&steady, {0, 0, 2, 0}, {}, 0.0f, {}};
    DynamicLight_UpdateFlicker(&a);
    EXPECT_EQ(a.target[2], 2.0f); // no jitter, no normalising with intensity 0
    EXPECT_EQ(a.current[2], 2.0f);

    // A fixed seed makes the jitter the same on every run.
    RyRandSeed(5);
    FlickerLight b{&torch, {0, 0, 1, 1}, {}, 0.0f, {}};
    DynamicLight_UpdateFlicker(&b);
    // The jitter alone would change the length; it returns to 1 because the intensity is not 0.
    float len = std::sqrt(b.target[0] * b.target[0] + b.target[1] * b.target[1] + b.target[2] * b.target[2]);
    EXPECT_NEAR(len, 1.0f, 1e-5f);
    EXPECT_TRUE(b.target[0] != 0.0f || b.target[1] != 0.0f);

    // A full blend starts from the current values.
    FlickerLight c{&steady, {1, 0, 0, 1}, {}, 1.0f, {0, 0, 1, 3}};
    DynamicLight_UpdateFlicker(&c);
    EXPECT_EQ(c.blendStart[3], 3.0f);
    float f = 0.999f;
    // The start intensity 3 and target 1 give 0.999 * 3 + 0.001 * 1 = 2.998. The steady type adds
    // no jitter, so the expected values can be worked out exactly.
    EXPECT_NEAR(c.current[3], f * 3 + (1 - f) * 1, 1e-5f);
    float cx = (1 - f), cz = f, cl = std::sqrt(cx * cx + cz * cz);
    EXPECT_NEAR(c.current[0], cx / cl, 1e-5f);
    EXPECT_NEAR(c.current[2], cz / cl, 1e-5f);
    // One call takes off frame time times rate, 0.1 * 2 = 0.2, leaving 0.799.
    EXPECT_FLOAT_EQ(c.blend, 0.999f - 0.2f);
    // From 0.799 four calls reach 0, so ten also cover calls made after the blend has ended.
    for (int i = 0; i < 10; ++i)
        DynamicLight_UpdateFlicker(&c);
    EXPECT_EQ(c.blend, 0.0f);
    DynamicLight_UpdateFlicker(&c);
    // Exact equality holds because at blend 0 the target is copied without arithmetic.
    EXPECT_EQ(c.current[0], 1.0f);

    // A zero start direction takes the target's at once.
    FlickerLight d{nullptr, {0, 1, 0, 1}, {0, 0, 0, 5}, 0.5f, {}};
    // With no entry there is no jitter, but the blend still runs: the intensity becomes 0.5 * 5 +
    // 0.5 * 1 = 3.
    DynamicLight_UpdateFlicker(&d);
    EXPECT_EQ(d.current[1], 1.0f);
    EXPECT_FLOAT_EQ(d.current[3], 3.0f);
    flickerSettings = saved;
}

} // namespace
