// The engine's services over real engine data: a character scene written by
// the scene writer and loaded by the scene reader, animations written by the
// animation writer, Deflate-wrapped and unpacked by the animation cache, and
// sampled by the engine's skeleton sampler.

#include "gameapi/charsys/CharSysEngine.h"

#include "gameapi/charsys/AnimCache.h"
#include "gameapi/charsys/CharAttachmentInst.h"
#include "gameapi/charsys/CharInst.h"
#include "gameapi/charsys/CharInstDraw.h"
#include "gameapi/charsys/CharInstTestSupport_test.h"
#include "gameapi/charsys/CharSysFrameTestSupport_test.h"
#include "gameapi/levels/ResourceLoader.h"
#include "gameapi/levels/ResourceRef.h"
#include "gameapi/levels/Resources.h"
#include "ry2api/ry3d/PC/ryrndr_pc.h"
#include "sample/writers/RyAnimWriter.h"
#include "sample/writers/RySceneWriter.h"
#include "ry2api/ry3d/ryanimdata.h"
#include "ry2api/ry3d/ryscenedestroy.h"
#include "ry2api/ry3d/ryscenefile.h"
#include "ry2api/ry3d/ryview.h"
#include "ry2api/rycore/ryfile/RyDatTestSupport_test.h"
#include "ry2api/rycore/ryfile/ryfile.h"
#include "ry2api/rycore/ryfile/ryfilerequest.h"
#include "ry2api/rycore/ryfile/ryfilerequestkinds.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

using charsys::test::CharWorld;

namespace charsys::test {

// A loaded resource of the loader's classes bound to a handle, without the
// loader: the slot, the resource in its loaded state and the handle on it.
template <class R, class Info>
struct LoadedResource {
    template <class... Args>
    explicit LoadedResource(Args... infoArgs) : info(infoArgs...), resource(&slot, &info)
    {
        slot.resourceId = resource.type;
        slot.resource = &resource;
        resource.state = 3;
        ref.resource = &slot;
    }
    ~LoadedResource() { ref.resource = nullptr; }
    ResourceSlot slot{};
    Info info;
    R resource;
    ResourceRef ref;
};
using LoadedCharacter = LoadedResource<CharacterResource, CharacterResourceInfo>;

// A prepared animation (its size word, then the record) whose joint j is
// translated along x by values[j], wrapped in a Deflate block.
struct DeflatedAnim : LoadedResource<AnimResource, AnimResourceInfo> {
    explicit DeflatedAnim(std::initializer_list<float> values) : LoadedResource("walk.anm", nullptr, uint8_t(0), int32_t(ANIMCACHE_DEFLATE), 0u, uint8_t(0))
    {
        const std::string prepared = PreparedAnimation(values);
        block = ry::test::DeflateBlock(prepared);
        resource.kind = ANIMCACHE_DEFLATE;
        resource.animation = block.data();
        resource.loadedSize = uint32_t(block.size());
        resource.parameter = uint32_t(prepared.size());
    }
    std::string block;
};

// A scene of two detail levels (skeletons of three and two chained joints);
// the first carries two markers, on joints 0 and 1.
inline std::string CharacterScene()
{
    using ry::test::Skeleton;
    using ry::test::StreamBytes;
    ry::test::SceneFile f;
    f.skeletons = StreamBytes().count(2).bytes(Skeleton(4, 3, false, "", 2)).bytes(Skeleton(4, 2)).s;
    return f.Bytes();
}

struct EngineFixture : ::testing::Test {
    void SetUp() override
    {
        previous = CharSys_SetRenderServices(CharSysEngine_RenderServices());
        previousCache = gAnimCache;
        gAnimCache = AnimCache_Create(1);
        ASSERT_TRUE(AnimCache_Setup(gAnimCache, 1 << 16));
        previousFullDecode = RyAnimSetFullDecode(0);
        file = CharacterScene();
        scene = RySceneLoadFile(nullptr, nullptr, RyFileMemOpen(file.data(), uint32_t(file.size()), 0));
        ASSERT_NE(scene, nullptr);
        ASSERT_NE(scene->nextSkeleton, nullptr);
        model.resource.character = scene;
        world.definition.model.resource = &model.slot;
    }
    void TearDown() override
    {
        for (CharInst* i : world.instances)
            CharInst_Release(i);
        world.instances.clear();
        world.definition.model.resource = nullptr;
        for (auto& e : world.entries)
            e->animation.resource = nullptr;
        CharSysEngine_ForgetScene(scene);
        model.resource.character = nullptr;
        if (scene)
            RySceneDestroy(scene);
        AnimCache_Destroy(gAnimCache);
        gAnimCache = previousCache;
        RyAnimSetFullDecode(previousFullDecode);
        CharSys_SetRenderServices(previous);
    }
    const float* Joint(const CharInst* inst, int j) const { return inst->jointMatrices + 16 * j; }

    CharWorld world;
    LoadedCharacter model{"hero.ghg"};
    std::string file;
    RyGScene* scene = nullptr;
    const CharSysRenderServices* previous = nullptr;
    AnimCache* previousCache = nullptr;
    uint8_t previousFullDecode = 0;
};

} // namespace charsys::test

namespace {

using charsys::test::DeflatedAnim;
using charsys::test::EngineFixture;

TEST_F(EngineFixture, TheScenesDetailChainGivesEachLevelsJointsBoundsAndTheRemapToTheFirst)
{
    const CharSysRenderServices& r = CharSys_RenderServices();
    CharSysSceneInfo info;
    ASSERT_TRUE(r.scene(&world.definition.model, 0, &info));
    EXPECT_EQ(info.jointCount, 3);
    EXPECT_EQ(info.firstSceneJointCount, 3);
    EXPECT_EQ(info.chainLength, 2);
    EXPECT_EQ(info.remap, nullptr);
    EXPECT_EQ(info.layerCount, 1); // the writer's one blend record
    EXPECT_FLOAT_EQ(info.boundsMin[2], -3.0f);
    EXPECT_FLOAT_EQ(info.boundsMax[1], 2.0f);

    ASSERT_TRUE(r.scene(&world.definition.model, 1, &info));
    EXPECT_EQ(info.jointCount, 2);
    EXPECT_EQ(info.firstSceneJointCount, 3);
    ASSERT_NE(info.remap, nullptr);
    EXPECT_EQ(info.remap[0], 0); // unnamed joints match by number
    EXPECT_EQ(info.remap[1], 1);

    ASSERT_TRUE(r.scene(&world.definition.model, 5, &info)); // past the chain: the first level
    EXPECT_EQ(info.jointCount, 3);

    // The jointed model the draw takes: one joint record per skeleton joint,
    // parents from the file.
    const RyModel* m = CharSysEngine_Model(scene);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->jointCount, 3);
    EXPECT_EQ(m->joints[0].parent, 255);
    EXPECT_EQ(m->joints[2].parent, 1);
    EXPECT_EQ(m, CharSysEngine_Model(scene)) << "built once";
    // The same models through the character's resource, level by level.
    EXPECT_EQ(CharSysEngine_ModelOfResource(&world.definition.model, 0), m);
    const RyModel* second = CharSysEngine_ModelOfResource(&world.definition.model, 1);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->jointCount, 2);
    EXPECT_EQ(CharSysEngine_ModelOfResource(&world.definition.model, 5), m) << "past the chain: the first level";

    // Nothing for a handle without a loaded character.
    model.resource.state = 1;
    EXPECT_FALSE(r.scene(&world.definition.model, 0, &info));
    EXPECT_EQ(CharSysEngine_ModelOfResource(&world.definition.model, 0), nullptr);
    model.resource.state = 3;
    ResourceRef none;
    EXPECT_FALSE(r.scene(&none, 0, &info));
    EXPECT_EQ(CharSysEngine_ModelOfResource(&none, 0), nullptr);
}

TEST_F(EngineFixture, APlayedActionIsSampledFromItsDeflatedBlockThroughTheCacheAndTheEnginesSampler)
{
    DeflatedAnim walk{1.0f, 2.0f, 3.0f};
    world.Add({.action = 1})->animation.resource = &walk.slot;
    CharInst* inst = world.NewInstance();
    inst->forcedLod = 0;
    ASSERT_NE(CharInst_PlayAction(inst, 1, 0, 0), 0);
    const uint32_t decodes = gAnimCache->decodeCount;
    CharInst_Evaluate(inst);
    ASSERT_EQ(inst->jointCount, 3u);
    // The chain's joints carry their parents' translations.
    EXPECT_FLOAT_EQ(Joint(inst, 0)[12], 1.0f);
    EXPECT_FLOAT_EQ(Joint(inst, 1)[12], 3.0f);
    EXPECT_FLOAT_EQ(Joint(inst, 2)[12], 6.0f);
    EXPECT_EQ(gAnimCache->decodeCount, decodes + 1);
    CharInst_Evaluate(inst);
    EXPECT_EQ(gAnimCache->decodeCount, decodes + 1) << "the unpacked block is served again";
}

// The skeleton's markers are the model's locators: the model has as many as
// its first level carries, and a posed instance places each on its joint.
TEST_F(EngineFixture, TheSkeletonsMarkersAreTheModelsLocatorsPlacedOnTheirJoints)
{
    const CharSysRenderServices& r = CharSys_RenderServices();
    ASSERT_NE(r.hasLocator, nullptr);
    EXPECT_TRUE(r.hasLocator(&world.definition.model, 0));
    EXPECT_TRUE(r.hasLocator(&world.definition.model, 1));
    EXPECT_FALSE(r.hasLocator(&world.definition.model, 2));
    EXPECT_FALSE(r.hasLocator(&world.definition.model, -1));
    ResourceRef none;
    EXPECT_FALSE(r.hasLocator(&none, 0));

    DeflatedAnim walk{1.0f, 2.0f, 3.0f};
    world.Add({.action = 1})->animation.resource = &walk.slot;
    CharInst* inst = world.NewInstance();
    inst->forcedLod = 0;
    ASSERT_NE(CharInst_PlayAction(inst, 1, 0, 0), 0);
    inst->world[14] = 5.0f;
    CharInst_Evaluate(inst);
    ASSERT_NE(inst->model, nullptr);
    EXPECT_EQ(inst->model->locatorCount, 2u);
    const float offset[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // Marker k lies k + 1 along x from joint k (joint 0 at 1, joint 1 at 3).
    const struct {
        int32_t locator;
        float x;
    } cases[] = {{0, 2.0f}, {1, 5.0f}};
    for (const auto& k : cases) {
        float m[16];
        CharInst_LocatorMatrix(inst, k.locator, offset, inst->world, m);
        EXPECT_FLOAT_EQ(m[12], k.x) << k.locator;
        EXPECT_FLOAT_EQ(m[14], 5.0f) << k.locator;
    }

    // The second level carries none: a pose there has no locators.
    inst->forcedLod = 1;
    CharInst_Evaluate(inst);
    ASSERT_NE(inst->model, nullptr);
    EXPECT_EQ(inst->model->locatorCount, 0u);
}

TEST_F(EngineFixture, WithoutAnAnimationTheRestPoseOfTheLevelIsBuilt)
{
    // A block that unpacks to something other than an animation.
    DeflatedAnim broken{1.0f};
    std::string junk(64, 'x');
    broken.block = ry::test::DeflateBlock(junk);
    broken.resource.animation = broken.block.data();
    broken.resource.loadedSize = uint32_t(broken.block.size());
    broken.resource.parameter = 64;
    world.Add({.action = 1})->animation.resource = &broken.slot;
    CharInst* inst = world.NewInstance();
    inst->forcedLod = 1;
    CharInst_PlayAction(inst, 1, 0, 0);
    CharInst_Evaluate(inst);
    EXPECT_EQ(inst->lod, 1);
    ASSERT_EQ(inst->jointCount, 2u);
    for (int j = 0; j < 2; ++j) {
        EXPECT_FLOAT_EQ(Joint(inst, j)[0], 1.0f);
        EXPECT_FLOAT_EQ(Joint(inst, j)[12], 0.0f);
    }
}

TEST_F(EngineFixture, TheLevelFollowsTheViewsDistanceAgainstEachLevelsSwitchingDistance)
{
    const CharSysRenderServices& r = CharSys_RenderServices();
    float world16[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const int32_t savedView = ryCurrentView;
    float savedEye[3];
    std::memcpy(savedEye, ryViewTable[0].eye, sizeof savedEye);
    ryCurrentView = 0;
    ryViewTable[0].eye[0] = ryViewTable[0].eye[1] = ryViewTable[0].eye[2] = 0.0f;
    // The writer's levels switch at 100 (squared distance).
    world16[12] = 5.0f;
    EXPECT_EQ(r.selectLod(&world.definition.model, world16), 0);
    world16[12] = 10.0f;
    EXPECT_EQ(r.selectLod(&world.definition.model, world16), 1);
    EXPECT_FLOAT_EQ(r.cameraDistance(world16 + 12), 10.0f);
    ryCurrentView = savedView;
    std::memcpy(ryViewTable[0].eye, savedEye, sizeof savedEye);
}

} // namespace

namespace {

TEST(CharacterResourceLoad, AsksForThePhysicsBlockBesideTheModelWithoutItsPlatformExtension)
{
    charsys::test::LoadedCharacter c("chars/hero/hero_ruv.ghg");
    c.resource.state = 0;
    c.resource.Load();
    ASSERT_NE(c.resource.modelRequest, nullptr);
    ASSERT_NE(c.resource.physicsRequest, nullptr);
    EXPECT_STREQ(c.resource.physicsRequest->path, "chars\\hero\\hero.kne");
    EXPECT_STREQ(c.resource.path, "chars\\hero\\hero_ruv.ghg") << "the model keeps its own path";
    RyFileRequest_Delete(c.resource.modelRequest);
    RyFileRequest_Delete(c.resource.physicsRequest);
    c.resource.modelRequest = c.resource.physicsRequest = nullptr;
}

// A see-through character is drawn in the engine's two fade passes: the engine's render services set the
// draw's fade (depth only, then blended at the opacity) and clear it after.
TEST(CharSysEngineRender, TheFadePassesReachTheRenderState)
{
    const RyRenderFade keptOptions = ryRenderOptions, keptState = ryRenderStateFade;
    const CharSysRenderServices* engine = CharSysEngine_RenderServices();
    ASSERT_NE(engine->setRenderParams, nullptr);
    struct Pass {
        int32_t mode;
        float value;
    } passes[] = {{2, 0.01f}, {1, 0.5f}, {0, 0.0f}};
    for (const Pass& p : passes) {
        engine->setRenderParams(p.mode, p.value);
        EXPECT_EQ(ryRenderStateFade.active, uint32_t(p.mode)) << p.mode;
        EXPECT_EQ((ryRenderOptions.flags & 1u) != 0, p.mode != 0) << p.mode;
        if (p.mode) {
            EXPECT_FLOAT_EQ(ryRenderStateFade.alpha, p.value) << p.mode;
        }
    }
    ryRenderOptions = keptOptions;
    ryRenderStateFade = keptState;
}

} // namespace
