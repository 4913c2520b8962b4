// Post-effect level objects: the pool, the record reset, the keyed
// properties, older data and the distance weight.
#include "gameapi/lights/PostEffectObjects.h"

#include "gameapi/editor/EdClassDefinitions.h"
#include "gameapi/editor/EdObjectStream.h"
#include "gameapi/editor/EdTestSupport_test.h"
#include "gameapi/framework/FrameworkEvent.h"
#include "gameapi/levels/LevelContainer.h"
#include "gameapi/levels/LevelEditor.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Fixture wiring one manager into container slot 4 of the global level editor, with a registry
// holding Placeable and PostEffect. Tests make objects through the manager and reach their values
// through the class's properties, so pool, record and property code are exercised together.
class PostEffects : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(EdClassRegistry_Init(&registry, 8, 32, 8, 16, 2));
        EdClassRegistry_AddBuiltinTypes(&registry);
        Placeable_DefineClass(&registry);
        PostEffect_DefineClass(&registry);
        record = EdClassRegistry_FindClass(&registry, "PostEffect");
        ASSERT_NE(record, nullptr);
        manager = std::make_unique<PostEffectManager>(&container);
        ASSERT_TRUE(LevelContainer_SetManager(&container, kManagerPostEffect, manager.get()));
        // UnloadScene is given just a slot number, so the container has to be reachable through
        // the global slot table.
        gLevelEditor.slots[4].container = &container;
    }
    void TearDown() override
    {
        // DestroyObject takes the object off the list, so First moves on until it returns null.
        // This runs while the manager and the registry are still alive.
        while (manager->objects.First())
            manager->DestroyObject(static_cast<Placeable*>(manager->objects.First()), 0, 0, 0);
        gLevelEditor.slots[4].container = nullptr;
        // The saved version is a global; clearing it here keeps a test that stopped halfway from
        // changing how later tests write values.
        EdStreamSavedClassVersion = 0.0f;
        ed::test::DeleteProperties(record);
        ed::test::DeleteProperties(EdClassRegistry_FindClass(&registry, "Placeable"));
        // The helper is shared and outlives the fixture, so its pointer is dropped before the
        // registry holding the record is freed.
        PostEffectHelper_Get()->classRecord = nullptr;
        EdClassRegistry_Free(&registry);
    }
    PostEffectObject* Make(int32_t slot = 4)
    {
        EdCreationContext context{1, slot, 0};
        // PostEffectObject has two bases and the manager hands out a void pointer to the Placeable
        // one. The cast must go back through Placeable to arrive at the right address.
        return static_cast<PostEffectObject*>(static_cast<Placeable*>(manager->CreateObject(nullptr, 0, 0, 0, &context)));
    }
    EdRef* Prop(const char* name) { return ed::test::FindProperty(record, name); }
    void SetFloats(PostEffectObject* o, const char* name, std::vector<float> v)
    {
        Prop(name)->SetValue(static_cast<Placeable*>(o), ED_TYPE_FLOAT, v.data(), int32_t(v.size() * 4));
    }
    std::vector<float> GetFloats(PostEffectObject* o, const char* name, size_t n = 1)
    {
        // The -1 filling makes a value that GetValue did not write show up in the comparison. The
        // buffer holds three floats (12 bytes), so n may be at most 3.
        std::vector<float> v(3, -1.0f);
        Prop(name)->GetValue(static_cast<Placeable*>(o), ED_TYPE_FLOAT, v.data(), 12);
        v.resize(n);
        return v;
    }
    void SetInt(PostEffectObject* o, const char* name, int32_t v)
    {
        Prop(name)->SetValue(static_cast<Placeable*>(o), ED_TYPE_INT, &v, 4);
    }

    EdClassRegistry registry{};
    EdClassRecord* record = nullptr;
    LevelContainer container{"Level", nullptr};
    std::unique_ptr<PostEffectManager> manager;
};

TEST_F(PostEffects, ClassRegistersAliasesAndItsPropertiesInOrder)
{
    const std::vector<std::string> names = ed::test::PropertyNames(record);
    ASSERT_EQ(names.size(), 97u);
    EXPECT_EQ(names[0], "Placeable");
    EXPECT_EQ(names[1], "Type");
    // The name "Fog Colour" is registered twice, at 55 and at 79, so a name alone does not
    // identify a property's place in the order.
    EXPECT_EQ(names[55], "Fog Colour");
    EXPECT_EQ(names[79], "Fog Colour");
    EXPECT_EQ(names[80], "Fog Near");
    EXPECT_EQ(names[96], "Camera Upper Bound");
    EXPECT_EQ(record->version, 2.2f);
    // Names on the left are former spellings that must still resolve to the present property name.
    EXPECT_STREQ(EdClassRegistry_ResolveAlias(&registry, "Bloom Threshold"), "Bloom Threshold (Last-Gen)");
    EXPECT_STREQ(EdClassRegistry_ResolveAlias(&registry, "Exposure Min Luminance"), "Exposure Min Exposure");
    EXPECT_FALSE(Prop("DOF Aperture")->IsSaved());
    EXPECT_TRUE(Prop("DOF FStop")->IsSaved());
}

TEST_F(PostEffects, AFreshObjectHasTheResetValuesAndThePoolHoldsThirtyTwo)
{
    PostEffectObject* first = Make();
    ASSERT_NE(first, nullptr);
    const PostEffectRecord& r = *first->record;
    EXPECT_EQ(r.type, 3);
    EXPECT_EQ(r.enabled, 1);
    EXPECT_EQ(r.innerRadius, 4.0f);
    EXPECT_EQ(r.outerRadius, 5.0f);
    for (const RyPostEffectParam* block : {&r.bloom.head, &r.dof.head, &r.exposure.head, &r.colour.head, &r.ssao.head,
                                           &r.ring.head, &r.fog.head, &r.lens.head, &r.motionBlur.head, &r.water.head})
        EXPECT_EQ(block->enabled, 1);
    EXPECT_STREQ(first->GetName(), "PostEffect");
    EXPECT_EQ(first->IsVisible(), 1);

    std::vector<PostEffectObject*> all{first};
    // Starts at 1 because the first object is already in the list; 31 more fill the pool.
    for (int i = 1; i < kPostEffectPoolSize; ++i)
        all.push_back(Make());
    // The 33rd request yields null and leaves the object count at 32.
    EXPECT_EQ(Make(), nullptr);
    EXPECT_EQ(manager->GetObjectCount(), 32);

    PostEffectObject* tenth = all[9];
    // Both values differ from the reset ones (4 and 3), so the later checks can tell a reset
    // record from a reused one with leftovers.
    SetFloats(tenth, "Inner Radius", {9.0f});
    SetInt(tenth, "Type", 6);
    manager->DestroyObject(static_cast<Placeable*>(tenth), 0, 0, 0);
    PostEffectObject* again = Make();
    ASSERT_NE(again, nullptr);
    // With the other 31 records taken, index 9 is the one free place, so the new object must land
    // there.
    EXPECT_EQ(again->record, &manager->records[9]);
    EXPECT_EQ(again->record->type, 3);
    EXPECT_EQ(again->record->innerRadius, 4.0f);
}

TEST_F(PostEffects, KeyedPropertiesConvertTheirValues)
{
    PostEffectObject* o = Make();
    SetFloats(o, "DOF Aperture", {2.0f});
    SetFloats(o, "DOF Focal Length", {3.5f});
    // Aperture 2 and focal length 3.5 leave an fStop of 5, and the record and the "DOF FStop"
    // property agree on it.
    EXPECT_EQ(o->record->dof.fStop, 5.0f);
    EXPECT_EQ(GetFloats(o, "DOF FStop"), (std::vector<float>{5.0f}));

    SetFloats(o, "Fog Colour", {1.0f, 0.5f, 0.0f});
    // Colours are kept in 255 steps and cut off, not rounded: 0.5 * 255 = 127.5 becomes 127, which
    // reads back as about 0.498.
    EXPECT_EQ(GetFloats(o, "Fog Colour", 3), (std::vector<float>{1.0f, 127.0f / 255.0f, 0.0f}));

    struct Jitter {
        int32_t written, stored;
    };
    // Pairs of written and read-back counts: 5 drops to 4 and 100 is held at 16, while 0 and 8
    // pass unchanged.
    for (const Jitter j : {Jitter{5, 4}, Jitter{0, 0}, Jitter{100, 16}, Jitter{8, 8}}) {
        SetInt(o, "Jitter Samples", j.written);
        int32_t v = -1;
        Prop("Jitter Samples")->GetValue(static_cast<Placeable*>(o), ED_TYPE_INT, &v, 4);
        EXPECT_EQ(v, j.stored) << j.written;
    }

    SetFloats(o, "Process Colour", {0.1f, 0.2f, 0.3f});
    // The single-channel property reads the second component of the colour just written.
    EXPECT_EQ(GetFloats(o, "Process Colour Magenta-Green"), (std::vector<float>{0.2f}));
    SetFloats(o, "Position", {1, 2, 3});
    float m[16];
    o->GetMatrix(m);
    EXPECT_EQ(m[12], 1.0f);
    EXPECT_EQ(m[14], 3.0f);
    EXPECT_EQ(m[15], 1.0f);
    // A turned matrix keeps only its translation: a volume has no rotation.
    const float turned[16] = {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 4, 5, 6, 9};
    o->SetMatrix(turned);
    o->GetMatrix(m);
    // The rotation part is back to identity, the translation 4, 5, 6 stays, and the last element
    // is 1 although 9 was passed.
    const float expected[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 4, 5, 6, 1};
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(m[i], expected[i]) << i;
    o->SetVisible(0);
    EXPECT_EQ(o->record->enabled, 0);
}

TEST_F(PostEffects, OlderDataTakesTheLastGenerationBloomDefaults)
{
    struct Case {
        float version;
        float threshold, intensity;
    };
    // Versions 2.1 and 1.0 lie below the class version 2.2, so the written 0.25 and 3 are replaced
    // by 0.5 and 0.8. Version 2.2 keeps them, and so does 0, the value that stands when no version
    // is set.
    for (const Case c : {Case{2.1f, 0.5f, 0.8f}, Case{1.0f, 0.5f, 0.8f}, Case{2.2f, 0.25f, 3.0f}, Case{0.0f, 0.25f, 3.0f}}) {
        SCOPED_TRACE(c.version);
        PostEffectObject* o = Make();
        EdStreamSavedClassVersion = c.version;
        SetFloats(o, "Bloom Threshold (Last-Gen)", {0.25f});
        SetFloats(o, "Bloom Intensity (Last-Gen)", {3.0f});
        // Cleared before reading, so the version affects just the two writes above.
        EdStreamSavedClassVersion = 0.0f;
        EXPECT_EQ(GetFloats(o, "Bloom Threshold (Last-Gen)"), (std::vector<float>{c.threshold}));
        EXPECT_EQ(GetFloats(o, "Bloom Intensity (Last-Gen)"), (std::vector<float>{c.intensity}));
    }
}

TEST(PostEffectWeight, FullInsideTheInnerRadiusNoneFromTheOuter)
{
    PostEffectRecord r{};
    r.enabled = 1;
    r.innerRadius = 2.0f;
    r.outerRadius = 4.0f;
    struct Case {
        float x, weight;
    };
    // At distance 3 the weight is (4 - 3) / (4 - 2) = 0.5; the two radii themselves give exactly 1
    // and 0.
    for (const Case c : {Case{0, 1}, Case{2, 1}, Case{3, 0.5f}, Case{4, 0}, Case{9, 0}}) {
        const float at[3] = {c.x, 0, 0};
        EXPECT_EQ(PostEffect_RecordWeight(&r, at), c.weight) << c.x;
    }
    // With equal radii there is no band to blend over. Just inside gives 1, and on the shared edge
    // the outer rule wins with 0.
    r.outerRadius = 2.0f;
    const float inside[3] = {1.999f, 0, 0}, edge[3] = {2, 0, 0};
    EXPECT_EQ(PostEffect_RecordWeight(&r, inside), 1.0f);
    EXPECT_EQ(PostEffect_RecordWeight(&r, edge), 0.0f);
    // A disabled record reaches nowhere.
    r.enabled = 0;
    EXPECT_EQ(PostEffect_RecordWeight(&r, inside), 0.0f);
}

TEST_F(PostEffects, SceneRemovalTakesOnlyThatSlotsObjects)
{
    Make(4);
    PostEffectObject* other = Make(6);
    Make(4);
    // No container is set for slot 120 here, so nothing may be destroyed.
    PostEffectHelper_Get()->UnloadScene(120);
    EXPECT_EQ(manager->GetObjectCount(), 3);
    PostEffectHelper_Get()->UnloadScene(4);
    EXPECT_EQ(manager->GetObjectCount(), 1);
    EXPECT_EQ(manager->objects.First(), other);
    EXPECT_EQ(gLevelEditor.destroying, 0);
    // Exactly one of the three records taken stays marked in use, the one of the slot 6 object.
    EXPECT_EQ(manager->inUse[0] + manager->inUse[1] + manager->inUse[2], 1);

    // A supplied record is used as it is and frees nothing of the pool.
    PostEffectRecord own{};
    // Type 7 differs from the reset type 3, so finding it unchanged shows that a supplied record
    // is not reset.
    own.type = 7;
    PostEffectSource source{"Own", &own};
    EdCreationContext context{1, 4, 0};
    auto* supplied = static_cast<PostEffectObject*>(
        static_cast<Placeable*>(manager->CreateObject(&source, kPostEffectSuppliedKind, 0, 0, &context)));
    ASSERT_NE(supplied, nullptr);
    EXPECT_EQ(supplied->record, &own);
    EXPECT_EQ(own.type, 7);
    EXPECT_STREQ(supplied->GetName(), "Own");
}

} // namespace
