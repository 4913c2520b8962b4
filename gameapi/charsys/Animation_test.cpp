// Animations, their instances and the animation manager: playback, the
// instance life cycle with its events, the class schemas and the legacy
// classes read into the current structures.
#include "gameapi/charsys/Animation.h"

#include "gameapi/charsys/AnimationClasses.h"
#include "gameapi/editor/EdClassDefinitions.h"
#include "gameapi/editor/EdClassSearch.h"
#include "gameapi/editor/EdObjectStream.h"
#include "gameapi/editor/EdStream.h"
#include "gameapi/editor/EdTestSupport_test.h"
#include "gameapi/framework/FrameworkRecorder_test.h"
#include "gameapi/levels/LevelContainer.h"
#include "gameapi/framework/ShortString.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace {

using ed::test::RegistryScope;

// A plain animated object: a name and a height.
struct Thing {
    // Must stay the first member: the "Name" property is registered at offset 0 with 32 bytes.
    // Names copied in by AddThing therefore have at most 31 characters.
    char name[32] = {};
    float height = 0.0f;
    // Raised by CountingRef on each write of the height, so a test can tell a frame that was
    // applied again from one that was skipped, even when the value is the same.
    int32_t applies = 0;
    float matrix[16] = {};
};

// Gives the class system a way to walk the test's things, which is how an instance's object is
// found by name. The helper owns the things; instances just point at them.
class ThingHelper : public EdClassInterface {
public:
    void* NextObject(void* current, void*) override { return ed::test::NextObjectIn(objects, current); }
    // A deque, because instances keep pointers to its elements: adding at the end leaves existing
    // elements where they are, while a vector could move them.
    std::deque<Thing> objects;
};

// Counts the writes a track makes into a thing.
class CountingRef : public EdRef {
public:
    using EdRef::EdRef;
    // The count goes up before the base class stores the value. The cast is unchecked, so this
    // reference may be registered on the Thing class alone.
    int32_t SetValue(void* object, int32_t typeId, const void* source, int32_t limit) override
    {
        ++static_cast<Thing*>(object)->applies;
        return EdRef::SetValue(object, typeId, source, limit);
    }
};

// Records the event types in the order they arrive. Setup and object creation may send events too,
// so tests clear the list just before the step they check.
class Listener : public IFrameworkEventListener {
public:
    Listener() : IFrameworkEventListener(0xFFFFFFFFu) {}
    int32_t HandleEvent(uint32_t type, FrameworkEventData*) override
    {
        types.push_back(type);
        return 1;
    }
    std::vector<uint32_t> types;
};

// Registers a small Thing class beside the animation classes, then lets tests build animations by
// hand through MakeAnimation and MakeInstance or through the class helpers. Both ways end in the
// same manager, which is reached through the container in the editor slot.
class AnimationTest : public FrameworkTest {
protected:
    static constexpr int32_t kSlot = 5;

    void SetUp() override
    {
        FrameworkTest::SetUp();
        registry = scope.get();
        thingClass = EdClassRegistry_AddClass(registry, "Thing", &things, 0, nullptr, nullptr, 1.0f);
        things.classRecord = thingClass;
        // The property flagged as the name is what lets object lookups match a thing by its text.
        EdClass_AddProperty(thingClass, new EdRef(registry, "String", "Name", 0, 32, ED_REF_NAME));
        // The pointer is kept because MakeAnimation builds its tracks directly on this property,
        // and tests compare it with the property that a created or streamed track resolved by
        // name.
        height = new CountingRef(registry, "Float", "Height", static_cast<uint32_t>(offsetof(Thing, height)), 4, 0);
        EdClass_AddProperty(thingClass, height);
        EdClass_AddProperty(thingClass,
                            new EdRef(registry, "Mtx", "Mtx", static_cast<uint32_t>(offsetof(Thing, matrix)), 64, 0));
#define K4_DEFINE(Name) Name##_DefineClass(registry);
        // The order here decides the class indices, which SchemasRegisterInOrder checks one by
        // one. It also decides which of the two classes named "KeyframeSub" a search by name
        // returns.
        K4_DEFINE(Keyframe) K4_DEFINE(KeyframeSub) K4_DEFINE(KeyframeSubList) K4_DEFINE(KeyframeList)
        K4_DEFINE(KeyframeEvent) K4_DEFINE(Animation) K4_DEFINE(KeyframeSub2) K4_DEFINE(Keyframe2)
        K4_DEFINE(KeyframeVector2) K4_DEFINE(KeyframeTrack2) K4_DEFINE(KeyframeEvent2)
        K4_DEFINE(KeyframeTrackRotation2) K4_DEFINE(KeyframeMatrixTrack2) K4_DEFINE(KeyframeColourTrack2)
        K4_DEFINE(Animation2) K4_DEFINE(AnimationInstance2)
#undef K4_DEFINE
        manager = static_cast<AnimationManager*>(AnimationManager_Create(&container));
        LevelContainer_SetManager(&container, kManagerAnimation, manager);
        gLevelEditor.slots[kSlot].container = &container;
        CMListBase::PushBack(&framework->listeners, static_cast<IFrameworkEventListener*>(&listener));
    }

    void TearDown() override
    {
        // The slot and the container let go of their pointers before the manager is deleted. The
        // properties follow after it, because the manager's tracks refer to them.
        gLevelEditor.slots[kSlot].container = nullptr;
        LevelContainer_SetManager(&container, kManagerAnimation, nullptr);
        delete manager;
        for (int32_t i = 0; i < registry->classCount; ++i)
            ed::test::DeleteProperties(EdClassRegistry_GetClass(registry, i));
        FrameworkTest::TearDown();
    }

    Thing* AddThing(const char* name)
    {
        things.objects.emplace_back();
        std::strcpy(things.objects.back().name, name);
        return &things.objects.back();
    }

    // An animation of the thing's height from 0 at frame 0 to 10 at frame 10.
    Animation* MakeAnimation(const char* name, float end = 10.0f)
    {
        // Key values equal their frame numbers, so the thing's height reads directly as the
        // applied frame: with an end of 20, frame 5 shows height 5. Tests use this to check the
        // clock and the written value together.
        auto* a = new Animation(thingClass);
        a->SetName(name);
        a->EndFrame = end;
        a->sceneSlot = kSlot;
        KeyframeTrack* track = KeyframeTrack_Create(kTrackFloat, kSlot, height, nullptr);
        track->AppendKey(Keyframe_Create(kTrackFloat, track, 0.0f, 0.0f, 0));
        track->AppendKey(Keyframe_Create(kTrackFloat, track, end, end, 0));
        a->tracks.Append(track);
        // The animation goes straight into the manager's list without the class helper. The
        // manager holds it from then on, so tests must not delete it themselves.
        manager->animations.Append(a);
        return a;
    }

    AnimationInstance* MakeInstance(Animation* a, Thing* object)
    {
        AnimationInstance* i = AnimationInstance_New();
        // Initialising already shows frame 0 on the object, so a thing's height changes here,
        // before any update. A null object is accepted and gives an instance that never moves.
        AnimationInstance_Init(i, AnimationBinding{thingClass, object, nullptr}, a);
        i->sceneSlot = kSlot;
        manager->instances.Append(i);
        return i;
    }

    void AddEvent(Animation* a, float frame)
    {
        auto* e = new KeyframeEvent;
        e->Frame = frame;
        // Events stay in the order they were added and are not sorted by frame, so First and Next
        // follow the calls of a test.
        a->events.Append(e);
    }

    RegistryScope scope;
    EdClassRegistry* registry = nullptr;
    ThingHelper things;
    EdClassRecord* thingClass = nullptr;
    CountingRef* height = nullptr;
    LevelContainer container{"Level", nullptr};
    AnimationManager* manager = nullptr;
    Listener listener;
};

TEST_F(AnimationTest, PlaybackAtTheEnds)
{
    struct Case {
        // Serves as the thing's name, the animation's name and the failure message at once, so it
        // has to fit the 32 bytes of a thing's name.
        const char* what;
        int32_t mode;
        int32_t forward;
        float start;
        // In seconds. At the default 30 frames a second, 1/30 moves the clock by one frame and 0.5
        // by fifteen.
        float step;
        float frame;
        int32_t playing;
        int32_t forwardAfter;
    };
    // Looping keeps the overshoot: 9.5 + 1 = 10.5 becomes 0.5, and backward 0.5 - 1 = -0.5 becomes
    // 9.5. Ping pong reflects 10.5 to 9.5 and turns round. Stopping clamps instead: 0 + 15 gives
    // 10, and 5 - 15 gives 0. The last case, 2 + 3 = 5, meets no end and keeps playing.
    const Case cases[] = {
        {"stop at end forward", kPlayStopAtEnd, 1, 0.0f, 0.5f, 10.0f, 0, 1},
        {"stop at end backward", kPlayStopAtEnd, 0, 5.0f, 0.5f, 0.0f, 0, 0},
        {"looping forward", kPlayLooping, 1, 9.5f, 1.0f / 30.0f, 0.5f, 1, 1},
        {"looping backward", kPlayLooping, 0, 0.5f, 1.0f / 30.0f, 9.5f, 1, 0},
        {"ping pong", kPlayPingPong, 1, 9.5f, 1.0f / 30.0f, 9.5f, 1, 0},
        {"goto first frame", kPlayGotoFirstFrame, 1, 9.5f, 1.0f / 30.0f, 0.0f, 0, 1},
        {"inside", kPlayStopAtEnd, 1, 2.0f, 0.1f, 5.0f, 1, 1},
    };
    for (const Case& c : cases) {
        // A new thing, animation and instance for each case, so that no case inherits a frame
        // already applied by an earlier one.
        Thing* thing = AddThing(c.what);
        AnimationInstance* i = MakeInstance(MakeAnimation(c.what), thing);
        i->PlayMode = c.mode;
        i->forward = c.forward;
        i->currentFrame = c.start;
        AnimationInstance_SetPlaying(i, 1);
        AnimationInstance_Update(i, c.step);
        EXPECT_NEAR(i->currentFrame, c.frame, 1e-4f) << c.what;
        EXPECT_EQ(i->playing, c.playing) << c.what;
        EXPECT_EQ(i->forward, c.forwardAfter) << c.what;
        EXPECT_NEAR(thing->height, c.frame, 1e-4f) << c.what << ": the frame reaches the object";
    }
}

TEST_F(AnimationTest, EventsFireAndStopPlayback)
{
    Thing* thing = AddThing("t");
    Animation* a = MakeAnimation("events");
    AddEvent(a, 0.25f);
    AddEvent(a, 9.8f);
    AddEvent(a, 3.0f);
    AnimationInstance* i = MakeInstance(a, thing);
    i->PlayMode = kPlayLooping;
    // One frame takes the clock from 9.5 to 10.5, which wraps to 0.5. On the way it passes the
    // event at 9.8 and, after the wrap, the one at 0.25; the event at 3 lies outside the step.
    i->currentFrame = 9.5f;
    AnimationInstance_SetPlaying(i, 1);
    AnimationInstance_Update(i, 1.0f / 30.0f);
    // The list order is the order of the AddEvent calls: frames 0.25, 9.8 and 3.
    KeyframeEvent* first = a->events.First();
    KeyframeEvent* second = CSListHeader<KeyframeEvent>::Next(first);
    KeyframeEvent* third = CSListHeader<KeyframeEvent>::Next(second);
    EXPECT_EQ(first->Fired, 1) << "fired again after the wrap";
    EXPECT_EQ(second->Fired, 0) << "re-armed by the wrap";
    EXPECT_EQ(third->Fired, 0);
    EXPECT_EQ(i->playing, 0) << "an event away from the start frame stops playback";

    // An event at the start frame fires without stopping.
    i->PlayMode = kPlayStopAtEnd;
    // The clock starts exactly on the event's frame and moves by 0.01 * 30 = 0.3 to 3.3, short of
    // the end, so nothing but the event could have stopped it.
    i->currentFrame = 3.0f;
    AnimationInstance_SetPlaying(i, 1);
    AnimationInstance_Update(i, 0.01f);
    EXPECT_EQ(third->Fired, 1);
    EXPECT_EQ(i->playing, 1);
}

TEST_F(AnimationTest, NewInstancesShowFrameZeroOnce)
{
    Thing* thing = AddThing("t");
    thing->height = 42.0f;
    Animation* a = MakeAnimation("once");
    MakeInstance(a, thing);
    // The single write comes from the initialisation inside MakeInstance; no update has run yet.
    EXPECT_EQ(thing->applies, 1);
    EXPECT_FLOAT_EQ(thing->height, 0.0f);
    MakeInstance(a, thing);
    EXPECT_EQ(thing->applies, 1) << "the applied frame is shared";
    // An instance whose frame does not move applies no more.
    AnimationInstance* i = manager->instances.First();
    // With a rate of 0 the clock stays at the frame set by hand. The first update writes frame 4,
    // since frame 0 was the last one applied; the second finds the frame unchanged and writes
    // nothing, which makes two writes in total.
    i->FPS = 0.0f;
    i->currentFrame = 4.0f;
    AnimationInstance_SetPlaying(i, 1);
    AnimationInstance_Update(i, 0.1f);
    AnimationInstance_Update(i, 0.1f);
    EXPECT_EQ(thing->applies, 2);
    // Without an object nothing moves.
    AnimationInstance* lost = MakeInstance(a, nullptr);
    AnimationInstance_SetPlaying(lost, 1);
    AnimationInstance_Update(lost, 1.0f);
    EXPECT_FLOAT_EQ(lost->currentFrame, 0.0f);
}

TEST_F(AnimationTest, ManagerCreatesClonesAndRemoves)
{
    Thing* thing = AddThing("Crate01");
    MakeAnimation("Lift");
    AnimationInstanceParams params{};
    // The case differs on purpose from "Crate01" and "Lift": both lookups ignore it, and the
    // instance takes its name from the animation's own spelling, not from the parameters.
    std::strcpy(params.object, "crate01");
    std::strcpy(params.className, "Thing");
    std::strcpy(params.animationToPlay, "LIFT");
    EdCreationContext context;
    context.sceneSlot = kSlot;
    auto* i = static_cast<AnimationInstance*>(manager->CreateObject(&params, 0, 0, 0, &context));
    ASSERT_NE(i, nullptr);
    EXPECT_EQ(i->binding.object, thing);
    EXPECT_STREQ(i->name, "Lift");
    // An animation that cannot be found makes the creation fail with null, although the object and
    // its class are valid; missing parameters do the same.
    std::strcpy(params.animationToPlay, "Drop");
    EXPECT_EQ(manager->CreateObject(&params, 0, 0, 0, &context), nullptr);
    EXPECT_EQ(manager->CreateObject(nullptr, 0, 0, 0, &context), nullptr);
    int marker = 0;
    // Mode 2 hands back the pointer it was given. An int stands in for the object, so the call
    // must not read it as an instance.
    EXPECT_EQ(manager->CreateObject(&marker, 2, 0, 0, &context), &marker);

    i->PlaybackOptions = 1;
    i->PlayMode = kPlayPingPong;
    // Rate and group are set away from their defaults so that the clone can show what it does not
    // take over. Mode 4 copies the playback options and the play mode, while the rate is 30 again,
    // the group "[none]" and the name "INST_" plus the object's name.
    i->FPS = 12.0f;
    AnimationInstance_SetGroupName(i, "doors");
    auto* clone = static_cast<AnimationInstance*>(manager->CreateObject(i, 4, 0, 0, &context));
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->PlaybackOptions, 1);
    EXPECT_EQ(clone->PlayMode, kPlayPingPong);
    EXPECT_FLOAT_EQ(clone->FPS, 30.0f);
    EXPECT_STREQ(ShortString_Text(clone->GroupName), "[none]");
    EXPECT_STREQ(clone->name, "INST_Crate01");
    EXPECT_EQ(manager->CountObjects(nullptr), 2);

    listener.types.clear();
    EXPECT_EQ(manager->RemoveInstance(clone), 1);
    // Removing through the manager sends the update event and no destroy notice, unlike the path
    // through the framework in the next test.
    EXPECT_EQ(listener.types, std::vector<uint32_t>{0x800Cu});
    EXPECT_EQ(manager->CountObjects(nullptr), 1);
}

TEST_F(AnimationTest, DestroyEventsRemoveTheBoundInstances)
{
    Thing* thing = AddThing("t");
    Animation* a = MakeAnimation("a");
    AnimationInstance* first = MakeInstance(a, thing);
    AnimationInstance* second = MakeInstance(a, thing);
    FrameworkContextRecord context;
    context.sceneSlot = kSlot;
    FrameworkEventDestroyData data;
    // The object and its class number together identify what is being destroyed. The handler is
    // called directly here, so the thing itself stays alive and the same record can be sent again
    // with other flags.
    data.object = thing;
    data.classNumber = EdClassRegistry_IndexOf(registry, thingClass);
    data.context = &context;
    data.destroyFlags = 0x10;
    AnimationInstanceHelper_Get()->HandleEvent(0x8003, &data);
    EXPECT_EQ(manager->instances.count, 2u) << "flag 0x10 changes nothing";
    data.destroyFlags = 0;
    AnimationInstanceHelper_Get()->HandleEvent(0x8003, &data);
    ASSERT_EQ(manager->instances.count, 1u);
    EXPECT_EQ(manager->instances.First(), second) << "only the first direct instance goes";
    (void)first;

    // Destroying the animation destroys every instance that plays it.
    MakeInstance(a, AddThing("u"));
    data.object = a;
    // The class number now names the animation class, so the object is matched against what the
    // instances play instead of what they are bound to. The remaining instance on "t" and the new
    // one on "u" both go.
    data.classNumber = EdClassRegistry_IndexOf(registry, AnimationHelper_Get()->classRecord);
    AnimationInstanceHelper_Get()->HandleEvent(0x8003, &data);
    EXPECT_EQ(manager->instances.count, 0u);

    // Through the framework: the destroy notice reaches the helper, which
    // destroys the instance with a notice of its own and the update event.
    Thing* door = AddThing("door");
    MakeInstance(a, door);
    listener.types.clear();
    framework->SendDestroyEvent(door, EdClassRegistry_IndexOf(registry, thingClass), 0, 0, 0, &context);
    EXPECT_EQ(manager->instances.count, 0u);
    // Two 0x8003 notices arrive, one for the door and one for its instance, with the update event
    // between them.
    EXPECT_EQ(listener.types, (std::vector<uint32_t>{0x8003u, 0x800Cu, 0x8003u}));
}

TEST_F(AnimationTest, ResumeAndUnload)
{
    Thing* thing = AddThing("t");
    Animation* mine = MakeAnimation("mine");
    Animation* other = MakeAnimation("other");
    // Moves the second animation, and below its instance, out of the slot that is unloaded later;
    // both have to survive that unload.
    other->sceneSlot = 9;
    AnimationInstance* automatic = MakeInstance(mine, thing);
    automatic->PlaybackOptions = 1;
    AnimationInstance* manual = MakeInstance(other, thing);
    manual->sceneSlot = 9;
    AddEvent(mine, 2.0f);
    // Set beforehand so that the resume event has something to clear: starting an automatic
    // instance re-arms its animation's events. The manual instance keeps its playback option and
    // stays stopped.
    mine->events.First()->Fired = 1;
    AnimationInstanceHelper_Get()->HandleEvent(0x801E, &gFrameworkEventData);
    EXPECT_EQ(automatic->playing, 1);
    EXPECT_EQ(mine->events.First()->Fired, 0);
    EXPECT_EQ(manual->playing, 0);

    AnimationInstanceHelper_Get()->UnloadScene(kSlot);
    ASSERT_EQ(manager->animations.count, 1u);
    EXPECT_EQ(manager->animations.First(), other);
    ASSERT_EQ(manager->instances.count, 1u);
    EXPECT_EQ(manager->instances.First(), manual);
}

TEST_F(AnimationTest, SchemasRegisterInOrder)
{
    // The sixteen definitions in SetUp give 25 records, because a class with creation parameters
    // registers its parameter record just before itself. Names must match exactly, including the
    // two spaces in the rotation parameters.
    const char* expected[] = {
        "Keyframe", "KeyframeSub", "Animation SubKeyframe List Params", "KeyframeSubList",
        "Animation Keyframe List Params", "KeyframeList", "KeyframeEvent", "Animation Params", "Animation",
        "KeyframeSub", "Keyframe 2.0", "KeyframeVector 2.0", "Animation Keyframe Track Params 2.0",
        "KeyframeTrack 2.0", "KeyframeEvent 2.0", "Animation Keyframe Track Rotation Params  2.0",
        "KeyframeTrackRotation 2.0", "Keyframe Track Matrix Params 2.0", "KeyframeMatrixTrack 2.0",
        "Keyframe Track Colour Params 2.0", "KeyframeColourTrack 2.0", "Animation 2.0 Params", "Animation 2.0",
        "Animation Instance Params 2.0", "Animation Instance 2.0",
    };
    // Counting starts after the Thing class, so whatever the registry held before it does not
    // shift the expected positions.
    const int32_t base = EdClassRegistry_IndexOf(registry, thingClass) + 1;
    for (int32_t n = 0; n < int32_t(std::size(expected)); ++n) {
        EdClassRecord* r = EdClassRegistry_GetClass(registry, base + n);
        ASSERT_NE(r, nullptr) << expected[n];
        EXPECT_STREQ(r->name, expected[n]);
    }
    // The name occurs at positions 1 and 9; a search returns the earlier record, which belongs to
    // the legacy keys.
    EXPECT_EQ(EdClassRegistry_FindClass(registry, "KeyframeSub"), EdClassRegistry_GetClass(registry, base + 1));
    EdClassRecord* matrix = EdClassRegistry_FindClass(registry, "KeyframeMatrixTrack 2.0");
    for (EdRef* ref = matrix->firstProperty; ref; ref = ref->next)
        EXPECT_GE(ref->typeIndex, 0) << ref->name << " resolves its class";
    EXPECT_EQ(matrix->parameterClass, EdClassRegistry_FindClass(registry, "Keyframe Track Matrix Params 2.0"));
    EXPECT_TRUE(matrix->parameterClass->classFlags & 0x10);
    EXPECT_EQ(manager->GetClass(0), EdClassRegistry_FindClass(registry, "Animation 2.0"));
    EXPECT_EQ(manager->GetClass(1), EdClassRegistry_FindClass(registry, "Animation Instance 2.0"));
    EXPECT_EQ(manager->GetClass(2), nullptr);
}

TEST_F(AnimationTest, InstancePropertiesReachTheRecord)
{
    Thing* thing = AddThing("t");
    Animation* a = MakeAnimation("p");
    AddEvent(a, 1.0f);
    a->events.First()->Fired = 1;
    AnimationInstance* i = MakeInstance(a, thing);
    EdClassRecord* r = EdClassRegistry_FindClass(registry, "Animation Instance 2.0");
    const float fps = 24.0f;
    ed::test::FindProperty(r, "FPS")->SetValue(i, ED_TYPE_FLOAT, &fps, 4);
    EXPECT_FLOAT_EQ(i->FPS, 24.0f);
    // Going through the property does more than store the byte: it starts playback and re-arms the
    // animation's events. Writing PlaybackOptions directly, as other tests do, has no such effect.
    const int8_t automatic = 1;
    ed::test::FindProperty(r, "Playback Options")->SetValue(i, ED_TYPE_CHAR, &automatic, 1);
    EXPECT_EQ(i->playing, 1);
    EXPECT_EQ(a->events.First()->Fired, 0);
    ed::test::FindProperty(r, "Group Name")->SetValue(i, ED_TYPE_STRING, "lifts", 128);
    char text[16] = {};
    ed::test::FindProperty(r, "Group Name")->GetValue(i, ED_TYPE_STRING, text, sizeof text);
    EXPECT_STREQ(text, "lifts");

    EdClassRecord* ar = EdClassRegistry_FindClass(registry, "Animation 2.0");
    // A name holds 128 bytes including its terminator, so 200 characters are cut to 127 and not
    // rejected.
    const std::string longName(200, 'n');
    ed::test::FindProperty(ar, "Name")->SetValue(a, ED_TYPE_STRING, longName.c_str(), 256);
    EXPECT_EQ(std::strlen(a->GetName()), 127u);
    const int8_t slot = 7;
    ed::test::FindProperty(ar, "LED File")->SetValue(a, ED_TYPE_CHAR, &slot, 1);
    EXPECT_EQ(a->sceneSlot, 7);
}

TEST_F(AnimationTest, LegacyObjectsBuildTheCurrentStructures)
{
    Thing* thing = AddThing("Lift");
    EdCreationContext context;
    context.sceneSlot = kSlot;
    EdClassRecord* legacy = EdClassRegistry_FindClass(registry, "Animation");
    LegacyAnimationParams params{};
    std::strcpy(params.objectName, "lift");
    std::strcpy(params.className, "Thing");
    // One legacy object stands for two current ones: the call makes an animation and an instance
    // bound to the thing, and returns the instance. Its name stays empty, and the legacy class
    // counts no objects of its own.
    auto* instance = static_cast<AnimationInstance*>(legacy->helper->CreateObject(&params, 0, 0, 0, &context));
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->binding.object, thing);
    ASSERT_NE(instance->animation, nullptr);
    EXPECT_EQ(instance->name[0], '\0');
    EXPECT_EQ(legacy->helper->CountObjects(nullptr), 0);

    // Legacy lists and keys arrive with their owners current, as a stream reads them.
    EdClassRecord* listClass = EdClassRegistry_FindClass(registry, "KeyframeList");
    EdClassRecord* subListClass = EdClassRegistry_FindClass(registry, "KeyframeSubList");
    EdClassRecord* keyClass = EdClassRegistry_FindClass(registry, "Keyframe");
    // Taken by position, one after the legacy key class, because two records share the name
    // "KeyframeSub".
    EdClassRecord* subKeyClass = EdClassRegistry_GetClass(registry, EdClassRegistry_IndexOf(registry, keyClass) + 1);
    KeyframeTrackParams list{kTrackFloat, "Height"};
    // The owner is the instance, not its animation; the tracks still end up in the animation that
    // the instance plays.
    AnimationCreationParent owner(instance);
    auto* track = static_cast<KeyframeTrack*>(listClass->helper->CreateObject(&list, 0, 0, 0, &context));
    ASSERT_NE(track, nullptr);
    EXPECT_EQ(track->property, height);
    // Thing has no property of this name, yet the matrix track is created all the same.
    KeyframeTrackParams matrixList{kTrackMatrix, "Nothing"};
    auto* matrix = static_cast<KeyframeTrackMatrix*>(listClass->helper->CreateObject(&matrixList, 0, 0, 0, &context));
    ASSERT_NE(matrix, nullptr);
    {
        // Each inner scope hands the parent back at its closing brace, so the scopes have to nest
        // and end in reverse order.
        AnimationCreationParent inner(matrix);
        KeyframeTrackParams rotation{kTrackRotation, ""};
        // A matrix track already contains its sub-tracks, so asking for one returns the address of
        // the member and allocates nothing. A type it does not contain, such as the red channel,
        // returns the matrix itself.
        EXPECT_EQ(subListClass->helper->CreateObject(&rotation, 0, 0, 0, &context), &matrix->Rotation);
        KeyframeTrackParams red{kTrackColourR, ""};
        EXPECT_EQ(subListClass->helper->CreateObject(&red, 0, 0, 0, &context), matrix);
    }
    {
        AnimationCreationParent inner(&matrix->ScaleY);
        auto* key = static_cast<Keyframe*>(subKeyClass->helper->CreateObject(nullptr, 0, 0, 0, &context));
        ASSERT_NE(key, nullptr);
        key->Frame = 40.0f;
    }
    EXPECT_FLOAT_EQ(instance->animation->EndFrame, 0.0f) << "sub-track keys leave the end frame";
    {
        AnimationCreationParent inner(track);
        auto* key = static_cast<Keyframe*>(keyClass->helper->CreateObject(nullptr, 0, 0, 0, &context));
        ASSERT_NE(key, nullptr);
        key->Frame = 12.0f;
        // The end frame is worked out here, after the key's frame is known, from the keys of all
        // tracks: 12 in this one and 40 inside the matrix give 40.
        keyClass->helper->AfterStream(key, nullptr);
    }
    EXPECT_FLOAT_EQ(instance->animation->EndFrame, 40.0f) << "the largest frame, inside the matrix included";
}

TEST_F(AnimationTest, LevelStreamsCarryAnimationsAndInstances)
{
    Thing* thing = AddThing("Door");
    // An animation of the height and a matrix track, with an event, as the editor holds it.
    Animation* a = MakeAnimation("Open", 20.0f);
    auto* matrix = new KeyframeTrackMatrix(ed::test::FindProperty(thingClass, "Mtx"));
    for (KeyframeTrack* s : {static_cast<KeyframeTrack*>(&matrix->ScaleX), static_cast<KeyframeTrack*>(&matrix->ScaleY),
                             static_cast<KeyframeTrack*>(&matrix->ScaleZ)})
        s->AppendKey(Keyframe_Create(s->type, s, 0.0f, 1.0f, 0));
    matrix->PositionY.AppendKey(Keyframe_Create(0, &matrix->PositionY, 0.0f, 0.0f, 0));
    matrix->PositionY.AppendKey(Keyframe_Create(0, &matrix->PositionY, 20.0f, 4.0f, 0));
    auto* turn = static_cast<KeyframeVector*>(Keyframe_Create(kTrackRotation, &matrix->Rotation, 20.0f, 0, 0));
    turn->FrameValueVec[1] = 90.0f;
    matrix->Rotation.AppendKey(Keyframe_Create(kTrackRotation, &matrix->Rotation, 0.0f, 0, 0));
    // The turn was created first but is appended second, which keeps the list in frame order: 0,
    // then 20.
    matrix->Rotation.AppendKey(turn);
    a->tracks.Append(matrix);
    AddEvent(a, 15.0f);
    AnimationInstance* i = MakeInstance(a, thing);
    i->PlayMode = kPlayLooping;
    i->FPS = 10.0f;
    i->PlaybackOptions = 1;

    ClassObjectList list;
    EdFoundObject animationItem{AnimationHelper_Get()->classRecord, a, 0};
    EdFoundObject instanceItem{AnimationInstanceHelper_Get()->classRecord, i, 0};
    ClassObjectList_Add(&list, &animationItem);
    ClassObjectList_Add(&list, &instanceItem);
    ed::test::MemoryFile out(1 << 16);
    std::vector<uint8_t> bytes;
    {
        EdFileOutputStream stream(out.handle());
        EdSerialiseContext context;
        context.stream = &stream;
        ASSERT_TRUE(EdObjectStream_Write(registry, &list, nullptr, &context)) << context.error;
        bytes = out.Written();
    }
    // The level is unloaded and read again from the stream.
    AnimationInstanceHelper_Get()->UnloadScene(kSlot);
    ASSERT_EQ(manager->animations.count, 0u);
    ASSERT_EQ(manager->instances.count, 0u);
    // A value that no key produces, so the later check for 0 proves that reading the instance
    // applied frame 0.
    thing->height = -1.0f;

    ed::test::MemoryFile in(bytes);
    EdFileInputStream stream(in.handle());
    EdCreationContext creation;
    creation.sceneSlot = kSlot;
    EdSerialiseContext context;
    context.stream = &stream;
    context.creation = &creation;
    ClassObjectList read;
    ASSERT_TRUE(EdObjectStream_Read(registry, &read, nullptr, &context)) << context.error;

    ASSERT_EQ(manager->animations.count, 1u);
    Animation* back = manager->animations.First();
    EXPECT_STREQ(back->GetName(), "Open");
    EXPECT_FLOAT_EQ(back->EndFrame, 20.0f);
    EXPECT_EQ(back->targetClass, thingClass);
    ASSERT_EQ(back->tracks.count, 2u);
    EXPECT_EQ(back->events.count, 1u);
    KeyframeTrack* heightTrack = back->tracks.First();
    EXPECT_EQ(heightTrack->property, height);
    EXPECT_EQ(heightTrack->keyframes.count, 2u);
    // The cast checks that the stream rebuilt a real matrix track and not a plain one; it comes
    // last, as it was appended after the height track.
    auto* matrixBack = dynamic_cast<KeyframeTrackMatrix*>(back->tracks.Last());
    ASSERT_NE(matrixBack, nullptr);
    EXPECT_EQ(matrixBack->PositionY.keyframes.count, 2u);
    ASSERT_EQ(matrixBack->Rotation.keyframes.count, 2u);
    EXPECT_FLOAT_EQ(static_cast<KeyframeVector*>(matrixBack->Rotation.keyframes.Last())->FrameValueVec[1], 90.0f);

    ASSERT_EQ(manager->instances.count, 1u);
    AnimationInstance* played = manager->instances.First();
    EXPECT_EQ(played->animation, back);
    EXPECT_EQ(played->binding.object, thing);
    EXPECT_EQ(played->PlayMode, kPlayLooping);
    EXPECT_FLOAT_EQ(played->FPS, 10.0f);
    EXPECT_EQ(played->playing, 1) << "an automatic instance starts when read";
    EXPECT_FLOAT_EQ(thing->height, 0.0f) << "frame 0 is shown at once";

    // The manager plays it each frame.
    ThingProcessData frame;
    // At the instance's own rate of 10, half a second is 5 frames: height 5, and a y of 4 * 5 / 20
    // = 1.
    frame.frameTime = 0.5f;
    manager->Update(&frame, nullptr, 0);
    EXPECT_FLOAT_EQ(played->currentFrame, 5.0f);
    EXPECT_FLOAT_EQ(thing->height, 5.0f);
    EXPECT_NEAR(thing->matrix[13], 1.0f, 1e-5f);
    frame.paused = 1;
    manager->Update(&frame, nullptr, 0);
    EXPECT_FLOAT_EQ(played->currentFrame, 5.0f) << "a paused frame moves nothing";
    frame.paused = 0;
    manager->Update(&frame, nullptr, 0);
    // The clock stands at frame 10, so y is 2 and the turn is 45 degrees. With unit scale the
    // first matrix element is then cos 45, about 0.707.
    EXPECT_NEAR(thing->matrix[13], 2.0f, 1e-5f);
    EXPECT_NEAR(thing->matrix[0], std::cos(3.14159265f / 4.0f), 2e-3f) << "halfway through the turn";
}

TEST_F(AnimationTest, KeyHelpersMakeAndRemoveKeys)
{
    EdClassRecord* keyClass = EdClassRegistry_FindClass(registry, "Keyframe 2.0");
    // The track belongs to this test and not to the manager. Its slot 3 is passed on to keys made
    // under it, even though the creation context is null.
    std::unique_ptr<KeyframeTrack> track(KeyframeTrack_Create(kTrackFloat, 3, height, nullptr));
    Keyframe* made[3] = {};
    {
        AnimationCreationParent parent(track.get());
        for (Keyframe*& key : made)
            key = static_cast<Keyframe*>(keyClass->helper->CreateObject(nullptr, 0, 0, 0, nullptr));
    }
    ASSERT_EQ(track->keyframes.count, 3u);
    EXPECT_EQ(made[0]->sceneSlot, 3);
    EdRef* frame = ed::test::FindProperty(keyClass, "Frame");
    const float values[3] = {2.0f, 5.0f, -4.0f};
    for (int k = 0; k < 3; ++k)
        frame->SetValue(made[k], ED_TYPE_FLOAT, &values[k], 4);
    EXPECT_FLOAT_EQ(made[2]->Frame, 0.0f) << "a negative frame is stored as 0";
    // Written to the field directly, which leaves two keys at frame 2. The removal below looks for
    // the frame and not the pointer, so made[0] is deleted and made[1] remains valid.
    made[1]->Frame = 2.0f;
    // Removing the second key of frame 2 removes the first key of that frame.
    keyClass->helper->DestroyObject(made[1], 0, 0, 0);
    ASSERT_EQ(track->keyframes.count, 2u);
    EXPECT_EQ(track->keyframes.First(), made[1]);
    EXPECT_EQ(keyClass->helper->CountObjects(track.get()), 2);
}

} // namespace
