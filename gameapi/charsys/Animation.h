#pragma once

// Keyframe animations of level objects: an animation (tracks written against
// a class, an end frame and events), the instance that plays it on one
// object, and the per-level manager that owns both and steps the instances
// every frame.

#include "gameapi/framework/CSList.h"
#include "gameapi/editor/EdClassManager.h"
#include "gameapi/framework/GameFrameworkOptions.h"
#include "gameapi/cutscene/KeyframeTrack.h"

#include <cstdint>

class EdRef;
class LevelContainer;
struct EdClassRecord;

struct KeyframeEvent : CSListLink<KeyframeEvent> {
    float Frame = 0.0f;
    int32_t Fired = 0;
    int32_t Type = 0;
    uint8_t sceneSlot = 255;
};

class Animation : public CSListLink<Animation> {
public:
    static constexpr int32_t kNameCapacity = 128;

    explicit Animation(EdClassRecord* targetClass);
    Animation(const Animation&) = delete;
    Animation& operator=(const Animation&) = delete;
    // Deletes every track and event.
    virtual ~Animation();

    void SetName(const char* text) { name.Assign(text); }
    const char* GetName() const { return name.c_str(); }
    // Evaluates every track into the object unless the frame was the last applied.
    void ApplyFrame(float frame, void* object);
    // The event list's Fired flags cleared.
    void RearmEvents();

    CSListHeader<KeyframeTrack> tracks;
    CSListHeader<KeyframeEvent> events;
    float currentFrame = 0.0f;
    float appliedFrame = -1.0f;
    float EndFrame = 0.0f;
    EdClassRecord* targetClass;
    FixedString<kNameCapacity> name;
    int32_t sceneSlot = -1;
};

// Play modes.
enum AnimationPlayMode : int32_t {
    kPlayStopAtEnd = 0,
    kPlayLooping = 1,
    kPlayPingPong = 2,
    kPlayGotoFirstFrame = 3,
};

struct AnimationBinding {
    EdClassRecord* targetClass = nullptr;
    void* object = nullptr;
    EdRef* member = nullptr; // null for a direct binding
};

struct AnimationInstance : CSListLink<AnimationInstance> {
    static constexpr int kNameBytes = 67;

    uint8_t followTimeline = 0;
    char name[kNameBytes] = {};
    AnimationBinding binding;
    Animation* animation = nullptr;
    uint8_t PlaybackOptions = 0; // 0 manual, 1 automatic
    float FPS = 30.0f;
    uint8_t* GroupName = nullptr; // heap short string
    int32_t PlayMode = kPlayGotoFirstFrame;
    int32_t playing = 0;
    int32_t forward = 1;
    int32_t changed = 0;
    float startFrame = -1.0f;
    float currentFrame = 0.0f;
    uint8_t sceneSlot = 0;
};

// A new zero-filled instance record (null when memory ran out); freed with
// AnimationInstance_Free, which also frees its group name.
AnimationInstance* AnimationInstance_New();
void AnimationInstance_Free(AnimationInstance* instance);
// Fills the record as when made, copies the binding and the animation, and
// shows frame 0 at once when class and object are both set.
void AnimationInstance_Init(AnimationInstance* instance, const AnimationBinding& binding, Animation* animation);
// Advances the instance by the time step (seconds): speed, direction,
// events, the play mode at the ends, and the tracks applied when the frame moved.
void AnimationInstance_Update(AnimationInstance* instance, float timeStep);
// playing = flag; starting also takes the start frame and re-arms the events.
void AnimationInstance_SetPlaying(AnimationInstance* instance, int32_t flag);
// Names the instance, cut to fit.
void AnimationInstance_SetName(AnimationInstance* instance, const char* text);
// Replaces the group name (null leaves it empty).
void AnimationInstance_SetGroupName(AnimationInstance* instance, const char* text);

// The frame of the game's current timeline, followed by instances that ask
// for it; null while the game has no timeline. Returns false without one.
extern bool (*gAnimationTimelineFrame)(float* frame);
// The time step of the last animation update.
extern float gLastAnimationStep;

struct SceneObjectInstance;

// The animated scene instances of a level: ordered records come first, in
// rising index and then in the order they came; the others follow appended.
struct SceneObjectInstanceList {
    SceneObjectInstance* first = nullptr;
    SceneObjectInstance* last = nullptr;
    uint32_t count = 0;
};
// Links the record into the list (out of any list that holds it first).
void SceneObjectInstance_Link(SceneObjectInstanceList* list, SceneObjectInstance* record);
// Takes the record out of the list that holds it; its list becomes null.
void SceneObjectInstance_Unlink(SceneObjectInstance* record);

class AnimationManager : public EdClassManager {
public:
    explicit AnimationManager(LevelContainer* container);
    // Frees every instance, then deletes every animation.
    ~AnimationManager() override;

    const char* GetName() const override { return "AnimationManager"; }
    void Update(ThingProcessData* data, const int32_t* registration, int32_t parameter) override;
    void Render(ThingRenderData*, const int32_t*, int32_t) override {}
    // Mode 0 creates from instance parameters, mode 4 clones; any other mode
    // returns the given object.
    void* CreateObject(const void* parameters, int32_t mode, uint32_t flags, uint32_t extra,
                       const EdCreationContext* context) override;
    void DestroyObject(void* object, uint32_t a, uint32_t b, EdCreationContext* context) override;
    int32_t CountObjects(EdClassRecord* record) override;
    int32_t ClassCount() override { return 2; }
    EdClassRecord* GetClass(int32_t index) override;
    void* NextObject(EdClassRecord* record, void* current) override;

    void* CreateManagedObject(const void* parameters, int32_t mode, const EdCreationContext* context);
    // Unlinks and frees the instance, then tells the listeners (event 0x800C).
    int32_t RemoveInstance(AnimationInstance* instance);
    // The next instance after the given one (from the first for null) that
    // plays the animation; null when none.
    AnimationInstance* FindInstance(const Animation* animation, AnimationInstance* after);
    // The animation of the name (case-insensitive), or null.
    Animation* FindAnimation(const char* name);
    // Deletes the animations and frees the instances of a scene slot.
    void UnloadSlot(int32_t slot);

    LevelContainer* container;
    CSListHeader<AnimationInstance> instances;
    CSListHeader<Animation> animations;
    // Left by each record as its object goes; the manager's end lets go of
    // those still listed.
    SceneObjectInstanceList sceneInstances;
};

// Links the record into the animated-instance list of the container's
// animation manager; nothing without either.
void AnimationManager_LinkSceneInstance(LevelContainer* container, SceneObjectInstance* record);

// The animation manager of a level container (manager 8), or null.
AnimationManager* AnimationManager_Of(LevelContainer* container);
// The animation manager of the container of a scene slot, or null.
AnimationManager* AnimationManager_ForSceneSlot(int32_t sceneSlot);
// Finds an object of a class by name: the class's own objects first, then
// the objects of every manager of the container that lists the class.
void* Animation_FindObject(EdClassRecord* targetClass, const char* name, LevelContainer* container);
// The first property of the class with the name (case-insensitive),
// searching into class-typed members; null when none.
EdRef* Animation_FindProperty(EdClassRecord* targetClass, const char* name);
