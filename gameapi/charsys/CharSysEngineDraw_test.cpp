// Characters drawn through the engine on Mesa: a written character scene
// whose one skeleton joint carries a special as its rigid part on layer 1, a
// character instance of it whose "Trigger Layers" trigger turns that layer
// on, evaluated and drawn by the engine's services into a 64 x 64 frame: the
// colour pass reports the draw and the part's pixels change.

#include "gameapi/charsys/CharSysFrameTestSupport_test.h"

namespace {

using charsys::test::CharacterFrame;
using charsys::test::HalfTargetMesh;
using charsys::test::LayeredPart;
using ry::test::SceneFile;
using ry::test::Skeleton;
using ry::test::StreamBytes;

TEST_F(CharacterFrame, ALayerTriggerTurnsOnThePartTheModelDrawPutsIntoTheFrame)
{
    HalfTargetMesh::BeforeDevice();
    ASSERT_TRUE(Create());
    charsys::test::MaterialPool pool;
    constexpr uint32_t kGreen = 0xFF00FF00u;
    HalfTargetMesh half;
    ASSERT_TRUE(half.Make(kGreen));

    // The character scene: one skeleton of one joint.
    SceneFile f;
    f.skeletons = StreamBytes().count(1).bytes(Skeleton(4, 1)).s;
    file_ = f.Bytes();
    RyGScene* scene = RySceneLoadFile(nullptr, nullptr, RyFileMemOpen(file_.data(), uint32_t(file_.size()), 0));
    ASSERT_NE(scene, nullptr);
    {
        LayeredPart hatPart(scene, &half.mesh, half.material);
        ASSERT_TRUE(hatPart.bound);

        // The character: its model the loaded scene, no animation (the rest pose).
        charsys::test::CharWorld world;
        CharacterResourceInfo info("hero.ghg");
        ResourceSlot slot{};
        CharacterResource model(&slot, &info);
        slot.resourceId = RES_CHARACTER;
        slot.resource = &model;
        model.character = scene;
        model.state = 3;
        world.definition.model.resource = &slot;
        CharAnimTriggers_RegisterBuiltIn(nullptr, nullptr);
        CharAnimEntry* entry = world.Add({.action = 1, .entryFrame = 0, .exitFrame = 100});
        CharTriggerLayersData hat;
        hat.layersOn = 0x2;
        CharAnimTrigger trigger;
        trigger.type = gCharTriggerLayers;
        trigger.owner = entry;
        trigger.triggerData.object = &hat;
        CharTriggerRange range;
        range.startFrame = 0;
        range.endFrame = 100;
        trigger.ranges.Append(&range);
        entry->triggers.Append(&trigger);
        CharInst* inst = world.NewInstance();
        inst->layerMask = 0x1;
        CharInst_PlayAction(inst, 1, 0, 0);

        BeginFrame();
        EXPECT_EQ(CharInst_Draw(inst, nullptr, nullptr, nullptr), 0) << "layer 1 is off: nothing to draw";
        CharInst_Advance(inst, 0.1f, 1.0f);
        CharInst_FireTriggers(inst);
        EXPECT_EQ(inst->layerMask, 0x3u);
        ++RyFrameCounter; // the next frame evaluates the new layers
        EXPECT_EQ(CharInst_Draw(inst, nullptr, nullptr, nullptr), 1) << "the colour pass drew";
        --RyFrameCounter;
        int green = 0, clear = 0;
        FinishFrame(kGreen, &green, &clear);
        EXPECT_EQ(green, 32 * 64) << "the part covers the left half";
        EXPECT_EQ(clear, 32 * 64);

        CharInst_Release(inst);
        world.instances.clear();
        entry->triggers.Remove(&trigger);
        trigger.ranges.Remove(&range);
        trigger.triggerData.object = nullptr;
        CharAnimTriggers_DestroyAll();
        world.definition.model.resource = nullptr;
        model.character = nullptr;
        slot.resource = nullptr;
    }
    RySceneDestroy(scene);
    ReleaseDeviceData(&half.mesh);
}

} // namespace
