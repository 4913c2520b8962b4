// Level-editor animation data end to end on real scene objects: the
// objects, tracks, keys and instance made by the class helpers, written to
// a stream, the level's animations unloaded, the stream read back through
// the class system, and the manager's frames moving the scene's special.
#include "gameapi/charsys/Animation.h"
#include "gameapi/charsys/AnimationClasses.h"
#include "gameapi/editor/EdClassDefinitions.h"
#include "gameapi/editor/EdObjectStream.h"
#include "gameapi/editor/EdStream.h"
#include "gameapi/editor/EdTestSupport_test.h"
#include "gameapi/framework/FrameworkRecorder_test.h"
#include "gameapi/levels/LevelContainer.h"
#include "gameapi/scene/PlaceableClass.h"
#include "gameapi/scene/SceneObject.h"
#include "ry2api/ry3d/ryscenefile.h"
#include "ry2api/ry3d/ryspecial.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// The fixture attaches the container and the scene to this editor slot, and the creation contexts
// name the same slot, so the class helpers, the stream read and UnloadScene work on one level.
constexpr int32_t kSlot = 6;

// A scene of two visible specials, "Lift" and "Gate".
struct TwoSpecials {
    // The display record points into the vector's storage and the scene points at the display
    // record, so the vector must not grow and the struct must not be copied or moved once this has
    // run.
    TwoSpecials() : specials(2)
    {
        const char* names[2] = {"Lift", "Gate"};
        for (int i = 0; i < 2; ++i) {
            RySpecial& s = specials[size_t(i)];
            s.namePtr = names[i];
            s.instance = -1;
            s.flags = RY_SPECIAL_VISIBLE | RY_SPECIAL_SHOWN;
            s.sphereRadius = 1.0f;
            // Just the diagonal and the x translation are written; the remaining elements keep
            // what the vector gave its new entries. Row 3 holds the translation, so Lift stands at
            // x = 0 and Gate at x = 10.
            for (int r = 0; r < 4; ++r)
                s.matrix.m[r][r] = 1.0f;
            s.matrix.m[3][0] = 10.0f * float(i);
        }
        display.specialCount = 2;
        display.specials = specials.data();
        scene.displayRecord = &display;
    }
    RyGScene scene;
    RySceneDisplay display{};
    std::vector<RySpecial> specials;
};

// Both managers work on one container, and the scene-added event at the end of SetUp gives the
// scene object manager its objects. The tests then make animation data through the class helpers
// and reach the scene objects by name or through the manager's first object.
class AnimatedSceneObjects : public FrameworkTest {
protected:
    void SetUp() override
    {
        FrameworkTest::SetUp();
        registry = scope.get();
        Placeable_DefineClass(registry);
        SceneObject_DefineClass(registry);
#define K4_DEFINE(Name) Name##_DefineClass(registry);
        K4_DEFINE(Keyframe) K4_DEFINE(KeyframeSub) K4_DEFINE(KeyframeSubList) K4_DEFINE(KeyframeList)
        K4_DEFINE(KeyframeEvent) K4_DEFINE(Animation) K4_DEFINE(KeyframeSub2) K4_DEFINE(Keyframe2)
        K4_DEFINE(KeyframeVector2) K4_DEFINE(KeyframeTrack2) K4_DEFINE(KeyframeEvent2)
        K4_DEFINE(KeyframeTrackRotation2) K4_DEFINE(KeyframeMatrixTrack2) K4_DEFINE(KeyframeColourTrack2)
        K4_DEFINE(Animation2) K4_DEFINE(AnimationInstance2)
#undef K4_DEFINE
        objects = std::make_unique<SceneObjectManager>(&container);
        animations.reset(static_cast<AnimationManager*>(AnimationManager_Create(&container)));
        // The container receives plain pointers while the unique_ptrs keep ownership, so TearDown
        // takes each pointer out of the container before resetting its manager.
        LevelContainer_SetManager(&container, kManagerSceneObject, objects.get());
        LevelContainer_SetManager(&container, kManagerAnimation, animations.get());
        for (EditorLayer& layer : gLevelEditor.layers)
            layer.enabled = 1;
        gLevelEditor.slots[kSlot].container = &container;
        gLevelEditor.slots[kSlot].scene = reinterpret_cast<RYSCENE*>(&scene.scene);
        gLevelEditor.slots[kSlot].flags = kSceneSlotVisible;
        // The context carries the slot number and no scene, so the slot's container, scene and
        // flags have to be in place before the event is sent.
        EdCreationContext context{1, kSlot, 0};
        FrameworkEventAddSceneData added;
        added.context = &context;
        objects->HandleThingEvent(kEventSceneAdded, &added);
    }

    void TearDown() override
    {
        // Animations go first, while the scene objects their instances are bound to still exist.
        // The objects are then destroyed one at a time; the loop can end because each call takes
        // the object off the list.
        LevelContainer_SetManager(&container, kManagerAnimation, nullptr);
        animations.reset();
        while (objects->first)
            objects->DestroyObject(static_cast<Placeable*>(objects->first), 0, 0, 0);
        LevelContainer_SetManager(&container, kManagerSceneObject, nullptr);
        objects.reset();
        for (EditorLayer& layer : gLevelEditor.layers)
            layer.enabled = 0;
        // The helper comes from a getter and is not owned by the fixture, so its pointer to a
        // record of this registry is cleared before the registry goes away.
        SceneObjectHelper_Get()->classRecord = nullptr;
        for (int32_t i = 0; i < registry->classCount; ++i)
            ed::test::DeleteProperties(EdClassRegistry_GetClass(registry, i));
        FrameworkTest::TearDown();
    }

    EdClassInterface* Helper(const char* name) { return EdClassRegistry_FindClass(registry, name)->helper; }

    // The scene objects' "Rise" animation of 30 frames, with its matrix track (null on failure).
    KeyframeTrackMatrix* RiseMatrixTrack(EdCreationContext& context, Animation** made = nullptr)
    {
        AnimationParams animationParams{};
        std::strcpy(animationParams.className, "SceneObject");
        auto* animation =
            static_cast<Animation*>(Helper("Animation 2.0")->CreateObject(&animationParams, 0, 0, 0, &context));
        if (made)
            *made = animation;
        if (!animation)
            return nullptr;
        animation->SetName("Rise");
        animation->EndFrame = 30.0f;
        KeyframeTrackParams trackParams{kTrackMatrix, "Mtx"};
        // The helper attaches the new track to the parent current at the call, so this scope must
        // open before CreateObject and last until it returns.
        AnimationCreationParent parent(animation);
        return static_cast<KeyframeTrackMatrix*>(
            Helper("KeyframeMatrixTrack 2.0")->CreateObject(&trackParams, 0, 0, 0, &context));
    }

    // A key of the track at the frame (null on failure).
    Keyframe* Key(EdCreationContext& context, KeyframeTrack* track, float frame, float value)
    {
        AnimationCreationParent parent(track);
        auto* k = static_cast<Keyframe*>(Helper("Keyframe 2.0")->CreateObject(nullptr, 0, 0, 0, &context));
        if (k) {
            k->Frame = frame;
            k->FrameValue = value;
        }
        return k;
    }

    // The instance playing "Rise" on the scene object "gate".
    AnimationInstance* RiseOnTheGate(EdCreationContext& context)
    {
        // The animation is looked up by name, so "Rise" must exist before this is called. The
        // lower-case "gate" still finds the special named "Gate".
        AnimationInstanceParams instanceParams{};
        std::strcpy(instanceParams.object, "gate");
        std::strcpy(instanceParams.className, "SceneObject");
        std::strcpy(instanceParams.animationToPlay, "Rise");
        return static_cast<AnimationInstance*>(
            Helper("Animation Instance 2.0")->CreateObject(&instanceParams, 0, 0, 0, &context));
    }

    ed::test::RegistryScope scope;
    EdClassRegistry* registry = nullptr;
    TwoSpecials scene;
    LevelContainer container{"Level", nullptr};
    std::unique_ptr<SceneObjectManager> objects;
    std::unique_ptr<AnimationManager> animations;
};

TEST_F(AnimatedSceneObjects, AStreamedAnimationMovesTheSpecialEachFrame)
{
    ASSERT_EQ(scene.specials[1].matrix.m[3][0], 10.0f);
    EdCreationContext context{1, kSlot, 0};
    // The editor's objects, made through the class helpers.
    Animation* animation = nullptr;
    KeyframeTrackMatrix* matrix = RiseMatrixTrack(context, &animation);
    ASSERT_NE(animation, nullptr);
    ASSERT_NE(matrix, nullptr);
    ASSERT_NE(matrix->property, nullptr) << "the placeable's matrix, found inside the class's base";
    matrix->CaptureValue(static_cast<Placeable*>(objects->first)); // keeps x and the scale
    // A failed ASSERT inside the lambda returns from the lambda alone: the failure is recorded,
    // but the test goes on with the next key.
    auto key = [&](KeyframeTrack* track, float frame, float value) {
        ASSERT_NE(Key(context, track, frame, value), nullptr);
    };
    key(&matrix->PositionY, 0.0f, 0.0f);
    // Six units in 30 frames is 0.2 a frame, so frame 15 must show a height of 3.
    key(&matrix->PositionY, 30.0f, 6.0f);
    for (KeyframeTrack* s : {static_cast<KeyframeTrack*>(&matrix->ScaleX), static_cast<KeyframeTrack*>(&matrix->ScaleY),
                             static_cast<KeyframeTrack*>(&matrix->ScaleZ)})
        key(s, 0.0f, 1.0f);
    key(&matrix->PositionX, 0.0f, 10.0f);
    AnimationInstance* instance = RiseOnTheGate(context);
    ASSERT_NE(instance, nullptr);
    ASSERT_NE(instance->binding.object, nullptr) << "found among the scene objects by name";
    // This writes the option without starting anything; it travels in the stream, and the instance
    // starts when it is read back, as the playing check below expects.
    instance->PlaybackOptions = 1;

    ClassObjectList list;
    EdFoundObject a{EdClassRegistry_FindClass(registry, "Animation 2.0"), animation, 0};
    EdFoundObject i{EdClassRegistry_FindClass(registry, "Animation Instance 2.0"), instance, 0};
    // The animation is listed before the instance that names it, since an instance is made by
    // looking its animation up by name.
    ClassObjectList_Add(&list, &a);
    ClassObjectList_Add(&list, &i);
    ed::test::MemoryFile out(1 << 16);
    std::vector<uint8_t> bytes;
    {
        EdFileOutputStream stream(out.handle());
        EdSerialiseContext write;
        write.stream = &stream;
        ASSERT_TRUE(EdObjectStream_Write(registry, &list, nullptr, &write)) << write.error;
        bytes = out.Written();
    }
    // From here the earlier animation, matrix and instance pointers dangle; what follows works
    // with the objects read back.
    AnimationInstanceHelper_Get()->UnloadScene(kSlot);
    ASSERT_EQ(animations->animations.count, 0u);

    ed::test::MemoryFile in(bytes);
    EdFileInputStream stream(in.handle());
    EdSerialiseContext read;
    read.stream = &stream;
    read.creation = &context;
    ClassObjectList back;
    ASSERT_TRUE(EdObjectStream_Read(registry, &back, nullptr, &read)) << read.error;
    ASSERT_EQ(animations->instances.count, 1u);
    AnimationInstance* played = animations->instances.First();
    EXPECT_EQ(played->playing, 1);
    auto* gate = static_cast<Placeable*>(played->binding.object);
    float m[16];
    gate->GetMatrix(m);
    EXPECT_FLOAT_EQ(m[12], 10.0f);
    EXPECT_FLOAT_EQ(m[13], 0.0f);

    ThingProcessData frame;
    frame.frameTime = 0.5f; // 15 frames
    animations->Update(&frame, nullptr, 0);
    gate->GetMatrix(m);
    EXPECT_FLOAT_EQ(m[13], 3.0f);
    EXPECT_FLOAT_EQ(m[12], 10.0f);
    EXPECT_FLOAT_EQ(m[0], 1.0f);
    animations->Update(&frame, nullptr, 0);
    // The second step brings the clock from 15 to 30, the end frame. The third makes the result
    // the same whether playback ends on reaching frame 30 or on passing it: frame 0, stopped.
    animations->Update(&frame, nullptr, 0);
    gate->GetMatrix(m);
    EXPECT_FLOAT_EQ(m[13], 0.0f) << "the default play mode goes back to the first frame";
    EXPECT_EQ(played->playing, 0);
    // The order of the manager's list is not assumed: when the gate comes first, the other object
    // is not looked at.
    auto* lift = static_cast<Placeable*>(objects->first) == gate ? nullptr : static_cast<Placeable*>(objects->first);
    if (lift) {
        lift->GetMatrix(m);
        EXPECT_FLOAT_EQ(m[13], 0.0f) << "the other object never moves";
    }
}

} // namespace

namespace {

// An animation whose matrix track keys only the height: the instance bound to
// "gate" (at x = 10, unit scale) keeps its x and its scale while it rises.
TEST_F(AnimatedSceneObjects, AnInstanceKeepsWhatItsMatrixTrackDoesNotKey)
{
    EdCreationContext context{1, kSlot, 0};
    KeyframeTrackMatrix* matrix = RiseMatrixTrack(context);
    ASSERT_NE(matrix, nullptr);
    for (float frame : {0.0f, 30.0f})
        ASSERT_NE(Key(context, &matrix->PositionY, frame, frame / 5.0f), nullptr);
    AnimationInstance* instance = RiseOnTheGate(context);
    ASSERT_NE(instance, nullptr);
    ASSERT_NE(instance->binding.object, nullptr);
    // No stream is read here, so nothing starts the instance on its own; playback is switched on
    // by hand.
    instance->playing = 1;

    ThingProcessData frame;
    frame.frameTime = 0.5f; // 15 frames
    animations->Update(&frame, nullptr, 0);
    float m[16];
    static_cast<Placeable*>(instance->binding.object)->GetMatrix(m);
    EXPECT_FLOAT_EQ(m[13], 3.0f);
    EXPECT_FLOAT_EQ(m[12], 10.0f) << "x is not keyed: the gate's own";
    EXPECT_FLOAT_EQ(m[0], 1.0f) << "nor the scale";
    EXPECT_FLOAT_EQ(m[5], 1.0f);
    EXPECT_FLOAT_EQ(m[10], 1.0f);
}

} // namespace
