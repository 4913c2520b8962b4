// Typed accessors of resource handles over the real loader.
#include "gameapi/levels/ResourceRefAccessors.h"

#include "gameapi/levels/ResourceLoader.h"
#include "gameapi/levels/ResourceLoaderInit.h"
#include "gameapi/levels/ResourceRef.h"
#include "gameapi/levels/Resources.h"
#include "gameapi/sound/SfxTestSupport_test.h"
#include "ry2api/ry3d/ryscene.h"
#include "ry2api/ry3d/ryscenefile.h"
#include "ry2api/rycore/rythread_gen.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {


// Runs the accessors against a real loader whose memory is the 64 KiB arena below. The loader is
// given the addresses of cursor and end, so these members have to outlive it; TearDown destroys it
// while they still exist.
class ResourceAccessorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RyThreadInitMain();
        loader = ResLoader_Create(reinterpret_cast<intptr_t>(&cursor), reinterpret_cast<intptr_t>(&end), 6);
        ASSERT_NE(loader, nullptr);
        // "boom" is second in the table, so its expected sample id is 1.
        sound = ry::test::SampleTableOf({"hiss", "boom"});
    }
    void TearDown() override
    {
        ResLoader_Destroy();
        sound.reset();
    }
    std::vector<uint8_t> arena = std::vector<uint8_t>(64 * 1024);
    uint8_t* cursor = arena.data();
    uint8_t* end = arena.data() + arena.size();
    ResourceLoader* loader = nullptr;
    std::unique_ptr<SoundInterface> sound;
};

TEST_F(ResourceAccessorTest, SoundSamplesAndLoadState)
{
    SFXResourceInfo boom("boom");
    ResourceRef sound;
    ResourceLoader_Request(&sound, loader, &boom, nullptr, 0);
    ASSERT_NE(sound.resource, nullptr);
    // No pump or wait comes between the request and this check: a sample is expected to be loaded
    // when the request returns.
    EXPECT_EQ(ResourceRef_IsLoaded(&sound), 1);
    EXPECT_EQ(SoundRef_GetSampleId(&sound), 1);
    EXPECT_EQ(ModelRef_GetInstance(&sound), nullptr);
    EXPECT_EQ(ResourceRef_GetContext(&sound), loader->current);

    // Copies and entries share one reference-counted entry.
    auto* entry = static_cast<ResourceSlot*>(sound.resource);
    ResourceRef copy, assigned;
    ResourceRef_CopyFrom(&copy, &sound);
    ResourceRef_AssignEntry(&assigned, entry);
    // One reference each for sound, copy and assigned.
    EXPECT_EQ(entry->referenceCount, 3);
    EXPECT_EQ(SoundRef_GetSampleId(&assigned), 1);
    // Assigning null only drops the old reference, taking the count from 3 to 2. The two left are
    // released below, before TearDown destroys the loader.
    ResourceRef_AssignEntry(&assigned, nullptr);
    EXPECT_EQ(entry->referenceCount, 2);
    ResourceRef_ReleaseAndClearEntry(&copy);
    ResourceRef_ReleaseAndClearEntry(&sound);

    ResourceRef none;
    EXPECT_EQ(ResourceRef_IsLoaded(&none), 0);
    EXPECT_EQ(ResourceRef_GetContext(&none), nullptr);
    EXPECT_EQ(SoundRef_GetSampleId(&none), -1);
    EXPECT_EQ(ModelRef_GetInstance(nullptr), nullptr);
}

TEST(ResourceAccessors, TypesDecideWhatAHandleGives)
{
    // The slot, resource and handle are wired by hand on the stack, so type and state can be set
    // without a loader.
    ResourceSlot slot{};
    SubPakFileResourceInfo info(RES_CHARACTER, "chars\\hero.chr", "", 0);
    CharacterResource model(&slot, &info);
    int instance = 0;
    model.character = &instance;
    slot.resource = &model;
    ResourceRef handle;
    handle.resource = &slot;
    EXPECT_EQ(ModelRef_GetInstance(&handle), &instance);
    EXPECT_EQ(SoundRef_GetSampleId(&handle), -1); // a type-2 resource
    // A new resource starts in state 0. Having a model instance does not make it loaded; only
    // state 3 does.
    EXPECT_EQ(ResourceRef_IsLoaded(&handle), 0);
    model.state = 3;
    EXPECT_EQ(ResourceRef_IsLoaded(&handle), 1);
    // The slot was put in the handle without taking a reference, so the handle is emptied before
    // it goes out of scope.
    handle.resource = nullptr;
    SceneData_Release(nullptr);
}

TEST(ResourceAccessors, SpecialsAreFoundInTheScenesOfSceneHandles)
{
    RySpecial specials[2]{};
    specials[0].namePtr = "door";
    specials[1].namePtr = "lever";
    RySceneDisplay display{};
    display.specialCount = 2;
    display.specials = specials;
    RyGScene engineScene;
    engineScene.displayRecord = &display;

    ResourceSlot slot{};
    SceneResourceInfo info("levels\\hall.scn");
    SceneResource scene(&slot, &info);
    // The resource stores a RYSCENE pointer, and ResourceRef_FindSpecial casts it back to RyGScene
    // before searching.
    scene.scene = reinterpret_cast<RYSCENE*>(&engineScene);
    slot.resource = &scene;
    ResourceRef handle;
    handle.resource = &slot;

    RyHSpecial found{};
    SceneSpecialRef lever{&handle, "lever"}, missing{&handle, "window"}, unnamed{&handle, nullptr};
    EXPECT_EQ(ResourceRef_FindSpecial(&lever, &found), 1);
    EXPECT_EQ(found.special, &specials[1]);
    EXPECT_EQ(ResourceRef_FindSpecial(&missing, &found), 0);
    // A null name is turned down before the scene is searched, while "window" above is searched
    // for and not found.
    EXPECT_EQ(ResourceRef_FindSpecial(&unnamed, &found), 0);
    ResourceRef none;
    SceneSpecialRef noScene{&none, "door"};
    EXPECT_EQ(ResourceRef_FindSpecial(&noScene, &found), 0);
    // The engine scene is a local of this test, so the resource must let go of it before its
    // destructor runs.
    scene.scene = nullptr;
    handle.resource = nullptr;
}

} // namespace
