// The writer's images as the loader reads them: the tables, names and tracks
// come back, and the tracks sample to the keys written.
#include "gameapi/cutscene/CutSceneWriter.h"

#include "gameapi/cutscene/CutScenePlayer.h"
#include "gameapi/cutscene/SceneObjSample.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// A scene with keyed and unkeyed actors, a camera and a light curve, so that one image covers
// tracks and their absence. Keys lie at frames 1 and 61, which makes frame 31 the exact midpoint.
CutSceneFileDesc PanAndWalk()
{
    CutSceneFileDesc d;
    CutSceneCameraDesc cam;
    cam.name = "pan";
    // The first key's focal length of 0 has to be read as 35 when the track is sampled.
    cam.keys = {{1.0f, {-4, 3, -7}, {-1, 0, 2}, 0.0f}, {61.0f, {4, 3, -7}, {1, 0, 2}, 50.0f}};
    d.cameras.push_back(cam);
    CutSceneActorDesc actor;
    actor.name = "walker";
    actor.matrix[12] = 3.0f;
    CutSceneActorKey a, b;
    a.frame = 1.0f;
    a.position[0] = 3.0f;
    a.action = 2;
    // Copying the first key keeps action 2 in both, so the sampled action does not depend on which
    // key is chosen.
    b = a;
    b.frame = 61.0f;
    b.position[0] = -3.0f;
    b.opacity = 0.5f;
    actor.keys = {a, b};
    d.actors.push_back(actor);
    d.actors.push_back(CutSceneActorDesc{"prop", 0x1, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 0, 5, 1}, {}});
    d.lights.push_back({{1.0f, 30.0f}, {0, 255}});
    return d;
}

} // namespace

TEST(CutSceneWriter, AnImageLoadsWithItsNamesAndItsTracksSampleToTheKeys)
{
    std::string bytes = CutScene_WriteFile(PanAndWalk());
    ASSERT_FALSE(bytes.empty());
    std::vector<uint8_t> image(bytes.begin(), bytes.end());
    CutSceneData* d = CutScene_FromImage(image.data(), uint32_t(image.size()), nullptr, nullptr, 1);
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d->cameraCount, 1);
    ASSERT_EQ(d->actorCount, 2);
    ASSERT_EQ(d->lightCount, 1u);
    EXPECT_STREQ(d->cameras[0].name, "pan");
    EXPECT_STREQ(d->actors[0].name, "walker");
    EXPECT_STREQ(d->actors[1].name, "prop");
    EXPECT_EQ(d->actors[1].tracks, nullptr) << "an actor without keys has no track block";
    EXPECT_EQ(d->actors[0].record[88], 0x1);
    EXPECT_EQ(d->lights[0].table.count, 2);

    // Halfway: the camera between its keys, the lens too.
    SceneAnimCameraLens lens{};
    ASSERT_TRUE(SceneObj_SampleCamera(&d->cameras[0], 31.0f, &lens));
    // The eye moves from x = -4 to 4, which is 0 halfway, while y is 3 in both keys.
    EXPECT_FLOAT_EQ(lens.matrix[12], 0.0f);
    EXPECT_FLOAT_EQ(lens.matrix[13], 3.0f);
    EXPECT_FLOAT_EQ(lens.target[0], 0.0f);
    // (35 + 50) / 2 is 42.5; blending with the raw 0 would give 25.
    EXPECT_FLOAT_EQ(lens.focalLength, 42.5f) << "a key's 0 is 35 mm";
    SceneObjActorValues v;
    SceneObj_SampleActor(&d->actors[0], 31.0f, &v);
    // The keys run from x = 3 to -3. A result of 3 would mean that the record's matrix was used in
    // place of the track.
    EXPECT_FLOAT_EQ(v.root[12], 0.0f);
    EXPECT_EQ(v.action, 2);
    EXPECT_FLOAT_EQ(v.opacity, 0.75f);
    SceneObj_SampleActor(&d->actors[1], 31.0f, &v);
    EXPECT_FLOAT_EQ(v.root[12], 5.0f) << "the record's matrix holds";
    CutScene_ReleaseData(d);
}

// What the count fields cannot hold is not written.
TEST(CutSceneWriter, TablesTooLongForTheirCountsOrUnevenCurvesWriteNothing)
{
    CutSceneFileDesc keys;
    // One key more than the limit, the smallest count that is refused.
    keys.cameras.push_back({"long", std::vector<CutSceneCameraKey>(65536)});
    CutSceneFileDesc uneven;
    uneven.lights.push_back({{1.0f, 2.0f}, {0}});
    for (const CutSceneFileDesc* d : {&keys, &uneven})
        EXPECT_TRUE(CutScene_WriteFile(*d).empty());
    EXPECT_FALSE(CutScene_WriteFile(CutSceneFileDesc{}).empty()) << "an empty scene is a header";
}
