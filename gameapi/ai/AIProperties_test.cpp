/*
 * Tests the settings record from two sides: through the direct accessors, and through the editor
 * properties that AIProperties_DefineClass binds to it. Writes go to local records, so
 * gAIProperties keeps its defaults throughout. The render mode is a global, and the second test
 * sets it back to 0 by hand.
 */
#include "gameapi/ai/AIProperties.h"

#include "gameapi/editor/EdClassRegistry.h"
#include "gameapi/editor/EdTestSupport_test.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

TEST(AIProperties, DefaultsAndAngleAccessors)
{
    AIProperties s;
    // These checks read the program's global record, so they hold only while nothing run earlier
    // has edited it.
    EXPECT_FLOAT_EQ(gAIProperties.maxStepAngle, 10.0f);
    EXPECT_FLOAT_EQ(gAIProperties.maxStepAngleCos, 0.9848087f);
    EXPECT_FLOAT_EQ(gAIProperties.maxDropAngle, 55.0f);
    EXPECT_FLOAT_EQ(gAIProperties.maxDropAngleCos, 0.5735766f);
    EXPECT_FLOAT_EQ(s.polyMergeNormalCos, 0.98f);
    EXPECT_FLOAT_EQ(gAIJumpGravity[1], -5.0f);
    // The accessors store the engine polynomial's cosines: the defaults are
    // exactly what it gives for the default angles.
    struct Case {
        float degrees, cosine;
    };
    // The expected values are the polynomial's, not the exact cosines: 0 degrees gives 1.0000035,
    // slightly above 1. With a tolerance of 1e-7, replacing the polynomial with std::cos would
    // fail at 0 degrees.
    for (const Case& k : {Case{10.0f, 0.9848087f}, Case{55.0f, 0.5735766f}, Case{60.0f, 0.50000024f},
                          Case{0.0f, 1.0000035f}, Case{90.0f, 0.0f}}) {
        AIProperties_SetMaxStepAngle(&s, k.degrees);
        AIProperties_SetMaxDropAngle(&s, k.degrees);
        EXPECT_EQ(s.maxStepAngle, k.degrees);
        EXPECT_NEAR(s.maxStepAngleCos, k.cosine, 1e-7f) << k.degrees;
        EXPECT_NEAR(s.maxDropAngleCos, k.cosine, 1e-7f) << k.degrees;
    }
    // The loop's last case left 90 in the field, so 90 is what must survive the NaN.
    AIProperties_SetMaxDropAngle(&s, NAN);
    EXPECT_FLOAT_EQ(s.maxDropAngle, 90.0f);
    AIProperties_Reset(&s);
    EXPECT_FLOAT_EQ(s.maxStepAngle, 10.0f);
}

TEST(AIProperties, PropertiesClass)
{
    ed::test::RegistryScope registry;
    AIProperties_DefineClass(registry.get());
    EdClassRecord* record = gAIPropertiesRef.classRecord;
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(gAIPropertiesRef.settings, &gAIProperties);
    // A second registration has to find the first class; adding it again would change the pointer
    // or repeat names in the list below.
    AIProperties_DefineClass(registry.get()); // once a registry
    EXPECT_EQ(gAIPropertiesRef.classRecord, record);
    EXPECT_EQ(record, EdClassRegistry_FindClass(registry.get(), "AIProperties"));
    // The list is compared in order: twelve plain floats, the two angles, then the flag and the
    // mode.
    EXPECT_EQ(ed::test::PropertyNames(record),
              (std::vector<std::string>{"Minimum Floor Normal Y Cos Angle (0=Flat, 1=Wally)", "Vertex Merge Tolerance",
                                        "Poly Merge Normal Cos Ang", "Wall Poly Merge Normal Cos Ang",
                                        "Minimum Polygon Size", "Max Steppable Gap Distance", "Max Step Distance",
                                        "Max Step Up Height", "Max Jump Up Height", "Step Up Cost", "Jump Up Cost",
                                        "Min Step Width", "Max Step Angle Diff", "Max Drop Angle (0=vert, 90=hori)",
                                        "Special Render Mode?", "Special Render Mode"}));
    AIProperties s;
    auto get = [&](const char* name) {
        // Starting at -1 shows up a read that wrote nothing, which would otherwise pass for the 0
        // expected of "Step Up Cost".
        float v = -1.0f;
        EdRef* ref = ed::test::FindProperty(record, name);
        EXPECT_NE(ref, nullptr) << name;
        if (ref)
            ref->GetValue(&s, ED_TYPE_FLOAT, &v, 4);
        return v;
    };
    EXPECT_EQ(get("Max Step Angle Diff"), 10.0f);
    EXPECT_EQ(get("Max Drop Angle (0=vert, 90=hori)"), 55.0f);
    EXPECT_EQ(get("Max Jump Up Height"), 0.4f);
    EXPECT_EQ(get("Step Up Cost"), 0.0f);
    EXPECT_EQ(get("Minimum Floor Normal Y Cos Angle (0=Flat, 1=Wally)"), 0.7f);
    // Writing an angle stores its cosine beside it.
    const float sixty = 60.0f;
    ed::test::FindProperty(record, "Max Drop Angle (0=vert, 90=hori)")->SetValue(&s, ED_TYPE_FLOAT, &sixty, 4);
    EXPECT_EQ(s.maxDropAngle, 60.0f);
    EXPECT_NEAR(s.maxDropAngleCos, 0.50000024f, 1e-7f);
    const float height = 0.25f;
    ed::test::FindProperty(record, "Max Step Up Height")->SetValue(&s, ED_TYPE_FLOAT, &height, 4);
    EXPECT_EQ(s.maxStepUpHeight, 0.25f);
    // The render mode is not saved.
    EdRef* mode = ed::test::FindProperty(record, "Special Render Mode");
    EXPECT_FALSE(mode->IsSaved());
    const int16_t two = 2;
    // The record is passed only because SetValue refuses a null object; the 2 lands in the global.
    mode->SetValue(&s, ED_TYPE_SHORT, &two, 2);
    EXPECT_EQ(gAISpecialRenderMode, 2);
    // The global outlives the test, so it is cleared for whatever runs next.
    gAISpecialRenderMode = 0;
    for (EdRef* ref = record->firstProperty; ref; ref = ref->next)
        EXPECT_NE(ref->flags & 0x8000u, 0u) << ref->name;
    // This comes last because the loop above still walks the property list.
    ed::test::DeleteProperties(record);
}
