// The courtyard loaded by the game's own level load job from the set as the
// writer leaves it: its scene bound to the registry entry of its name, its
// torch swinging with the scene's clock, and the level's particle type,
// timed effect and effect link with it.

#include "sample/SampleCourtyard.h"
#include "tools/fuzz/FuzzSampleSet.h"
#include "tools/testmain/FreshProcess.h"

#include "game/levels/GameWorld.h"
#include "gameapi/effects/objects/ObjectEffects.h"
#include "gameapi/effects/objects/SceneBinding.h"
#include "gameapi/effects/objects/part/ParticleTypes.h"
#include "gameapi/effects/objects/part/TimedFx.h"
#include "ry2api/ry3d/ryanimlocator.h"
#include "ry2api/ry3d/rysceneupdate.h"
#include "ry2api/ry3d/ryspecial.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

// The torch's swing: rest, out to +swing at a quarter, back at a half, out to
// -swing at three quarters, as the keys lie; x between them as the keys blend.
float SwingAt(float frame)
{
    const float quarter = float(sample::kCourtyardSwingFrames + 1) / 4.0f;
    const float keys[5] = {0.0f, sample::kCourtyardSwing, 0.0f, -sample::kCourtyardSwing, 0.0f};
    const float p = (frame - 1.0f) / quarter;
    const int k = std::min(int(p), 3);
    return keys[k] + (keys[k + 1] - keys[k]) * (p - float(k));
}

TEST(SampleCourtyardLoad, TheLevelLoadJobLoadsTheCourtyardBindsItsSceneByNameAndItsTorchSwingsWithTheScenesClock)
{
    ry::test::ExpectInFreshProcess([] {
        ASSERT_GE(FuzzSampleSet_Level(), 0);
        const int32_t courtyard = FuzzSampleSet_LevelNamed("courtyard");
        ASSERT_GE(courtyard, 0) << "the courtyard is in the level list";
        // A class-registry entry named as the level's scene, behind one of another name.
        SceneBindingEntry other{}, named{};
        std::strcpy(other.name, "arena_scene");
        std::strcpy(named.name, "Courtyard_Scene");
        other.next = &named;
        gSceneBindings.first = &other;
        gRequestedLevel = courtyard;
        Level_LoadJob();
        WorldInfo* world = gLoadingWorld;
        ASSERT_NE(world, nullptr);
        EXPECT_TRUE(world->loaded);
        RyGScene* scene = world->levelScene;
        ASSERT_NE(scene, nullptr);
        // The load binds the entry of its scene's name (regardless of case) to the scene.
        EXPECT_EQ(named.scene, scene);
        EXPECT_EQ(other.scene, nullptr);
        gSceneBindings.first = nullptr;
        RyHSpecial torch{};
        ASSERT_TRUE(RySpecialFind(scene, &torch, sample::kCourtyardTorchName));
        const auto* locator = static_cast<const RyAnimLocator*>(RySpecialGetLink(&torch));
        ASSERT_NE(locator, nullptr) << "the torch follows its locator";
        EXPECT_EQ(locator->frameCount, sample::kCourtyardSwingFrames);
        // A second of the scene's clock, a step a frame, takes it from rest to
        // near its first turn; the effect links then place its flame there.
        for (int f = 0; f < 30; ++f) {
            RySceneUpdate(scene, 1.0f / 30.0f);
            const float* p = RySpecialGetPos(&torch);
            ASSERT_NEAR(p[0], sample::kCourtyardTorch[0] + SwingAt(locator->time), 1e-3f) << "frame " << f;
            EXPECT_EQ(p[1], sample::kCourtyardTorch[1]);
            EXPECT_EQ(p[2], sample::kCourtyardTorch[2]);
        }
        EXPECT_GT(RySpecialGetPos(&torch)[0], 0.9f * sample::kCourtyardSwing);

        // The level's own particle type, its timed effect and the torch's link.
        EXPECT_GE(world->particleGroup, 0);
        EXPECT_GE(Particles_FindType(sample::kCourtyardFlameType), 1);
        EXPECT_GE(world->effectGroup, 0);
        EXPECT_GE(TimedFx_FindByName(sample::kCourtyardSparksName), 0);
        const ObjectEffectLink& link = objectEffects.links[0];
        EXPECT_EQ(link.objectIndex, 0);
        EXPECT_EQ(link.particleCount, 1);
        EXPECT_STREQ(link.particleNames[0], sample::kCourtyardFlameType);
        EXPECT_EQ(objectEffects.scenes[0][0], scene);
        EXPECT_EQ(objectEffects.loaded[0], 1);
        for (int r = 1; r < OBJECT_EFFECT_LINKS; ++r)
            EXPECT_EQ(objectEffects.links[r].objectIndex, -1) << r;

        // The links are the loaded level's: they go with its effects.
        WorldInfo_UnloadAll(1);
        EXPECT_EQ(objectEffects.links[0].objectIndex, -1);
        gRequestedLevel = -1;
        for (int32_t i = 0; i < gAreaCount; ++i)
            AreaProgress_Free(&gAreas[i]);
    });
}

} // namespace
