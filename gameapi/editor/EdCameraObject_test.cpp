// Editor cameras: their defaults, the keyed properties and the position.
#include "gameapi/editor/EdCameraObject.h"

#include "gameapi/editor/EdClassDefinitions.h"
#include "gameapi/editor/EdTestSupport_test.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Gives each test its own registry with one camera in it. The camera helper is shared by the whole
// process, though, so whatever a test leaves in it would reach the next one.
class Cameras : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(EdClassRegistry_Init(&registry, 4, 32, 5, 16, 2));
        EdClassRegistry_AddBuiltinTypes(&registry);
        // Placeable comes first because Camera_DefineClass adds the inherited part only if it
        // finds that class.
        Placeable_DefineClass(&registry);
        Camera_DefineClass(&registry);
        record = EdClassRegistry_FindClass(&registry, "Camera");
        ASSERT_NE(record, nullptr);
        // The second value is the scene slot, which the defaults test reads back as 4.
        EdCreationContext context{1, 4, 0};
        object = EdCameraHelper_Get()->CreateObject(nullptr, 0, 0, 0, &context);
        ASSERT_NE(object, nullptr);
    }
    void TearDown() override
    {
        // Cameras and properties go before the registry, since the class records used to reach the
        // properties belong to it. The helper's record pointer is then cleared because it would
        // otherwise point into freed tables.
        EdCameraHelper_Get()->Clear();
        ed::test::DeleteProperties(record);
        ed::test::DeleteProperties(EdClassRegistry_FindClass(&registry, "Placeable"));
        EdCameraHelper_Get()->classRecord = nullptr;
        EdClassRegistry_Free(&registry);
    }
    float Read(const char* name)
    {
        // No default checked below is -1, so a read that stored nothing cannot pass for a real
        // value.
        float value = -1.0f;
        EXPECT_EQ(ed::test::FindProperty(record, name)->GetValue(object, ED_TYPE_FLOAT, &value, 4), 4) << name;
        return value;
    }
    int32_t Write(const char* name, float value)
    {
        return ed::test::FindProperty(record, name)->SetValue(object, ED_TYPE_FLOAT, &value, 4);
    }

    EdClassRegistry registry{};
    EdClassRecord* record = nullptr;
    void* object = nullptr;
};

TEST_F(Cameras, ANewCameraReadsItsDefaults)
{
    EXPECT_EQ(Read("FOV"), 0.75f);
    EXPECT_EQ(Read("C_Near_Clip"), 0.15f);
    EXPECT_EQ(Read("C_Far_Clip"), 10000.0f);
    EXPECT_EQ(Read("Aspect"), 0.0f);
    EXPECT_EQ(Read("Radius"), 1.0f);
    EXPECT_EQ(EdCameraHelper_Get()->CountObjects(nullptr), 1);
    // The camera was made with slot 4 in its context, and the constructor passed that on to
    // Placeable.
    EXPECT_EQ(static_cast<Placeable*>(object)->GetSceneSlot(), 4);
}

TEST_F(Cameras, KeyedValuesShareOrIgnoreWrites)
{
    struct Case {
        const char* written;
        const char* read;
        float value;
        float expected;
        int32_t answer;
    };
    // The cases run in order on one camera, so earlier writes persist. The first two show the
    // shared float from both sides. The read-only rows expect answer 0 and the old value: 0 for
    // the ratios, 1 for the radius. The last row shows that Near_Clip and C_Near_Clip are separate
    // fields, as 2 in one leaves 0.15 in the other.
    const Case cases[] = {
        {"Ortho_Width", "Portal_Near_Clip", 12.0f, 12.0f, 1},
        {"Portal_Near_Clip", "Ortho_Width", 3.0f, 3.0f, 1},
        {"Clipping_Ratio_X", "Clipping_Ratio_X", 5.0f, 0.0f, 0},
        {"Clippping_Ration_Y", "Clippping_Ration_Y", 5.0f, 0.0f, 0},
        {"Radius", "Radius", 5.0f, 1.0f, 0},
        {"Scissoring_Ratio_X", "Scissoring_Ratio_X", 0.5f, 0.5f, 1},
        {"Near_Clip", "Near_Clip", 2.0f, 2.0f, 1},
        {"Near_Clip", "C_Near_Clip", 2.0f, 0.15f, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Write(c.written, c.value), c.answer) << c.written;
        EXPECT_EQ(Read(c.read), c.expected) << c.written << " -> " << c.read;
    }
}

TEST_F(Cameras, PositionsKeepTheirFourthValue)
{
    auto* camera = static_cast<EdCameraObject*>(static_cast<Placeable*>(object));
    // The fourth value is 0 where a new camera's matrix has 1, so m[15] reading 0 proves it was
    // stored, and m[0] still being 1 shows the rest of the matrix was untouched.
    const float position[4] = {1, 2, 3, 0};
    camera->SetPosition(position);
    float out[4];
    camera->GetPosition(out);
    EXPECT_EQ(std::vector<float>(out, out + 4), (std::vector<float>{1, 2, 3, 0}));
    float m[16];
    camera->GetMatrix(m);
    EXPECT_EQ(m[15], 0.0f);
    EXPECT_EQ(m[0], 1.0f);
}

} // namespace
