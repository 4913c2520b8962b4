// Characters drawn through the engine on Mesa: a character instance of the
// one-joint character scene whose "Trigger Layers" trigger turns that layer
// on, evaluated and drawn by the engine's services into a 64 x 64 frame: the
// colour pass reports the draw and the part's pixels change.

#include "gameapi/charsys/CharSysFrameTestSupport_test.h"

namespace {

using charsys::test::CharacterFrame;
using charsys::test::HalfTargetMesh;

TEST_F(CharacterFrame, ALayerTriggerTurnsOnThePartTheModelDrawPutsIntoTheFrame)
{
    HalfTargetMesh::BeforeDevice();
    ASSERT_TRUE(Create());
    charsys::test::MaterialPool pool;
    constexpr uint32_t kGreen = 0xFF00FF00u;
    HalfTargetMesh half;
    ASSERT_TRUE(half.Make(kGreen));

    {
        charsys::test::OneJointCharacter character(half);
        ASSERT_TRUE(character.ok);
        CharAnimTriggers_RegisterBuiltIn(nullptr, nullptr);
        CharTriggerLayersData hat;
        hat.layersOn = 0x2;
        CharAnimTrigger trigger;
        trigger.type = gCharTriggerLayers;
        trigger.owner = character.entry;
        trigger.triggerData.object = &hat;
        CharTriggerRange range;
        range.startFrame = 0;
        range.endFrame = 100;
        trigger.ranges.Append(&range);
        character.entry->triggers.Append(&trigger);
        CharInst* inst = character.NewInstance(0x1);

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
        character.world.instances.clear();
        character.entry->triggers.Remove(&trigger);
        trigger.ranges.Remove(&range);
        trigger.triggerData.object = nullptr;
        CharAnimTriggers_DestroyAll();
    }
    ReleaseDeviceData(&half.mesh);
}

} // namespace
