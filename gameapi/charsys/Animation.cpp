/*
 * Plays keyframe animations on objects and manages them for a level container. An AnimationManager
 * owns a list of animations, which hold tracks and events, and a list of instances, which tie an
 * animation to an object with a frame, direction and play mode of their own. Its Update hands the
 * frame time to AnimationInstance_Update; Advance then moves the frame and fires events, and
 * Animation::ApplyFrame lets the tracks write into the object. CreateManagedObject makes instances
 * from names or from another instance. An instance points to its animation without owning it.
 */
#include "gameapi/charsys/Animation.h"
#include "gameapi/scene/SceneObject.h"

#include "gameapi/charsys/AnimationClasses.h"
#include "gameapi/editor/EdClassRegistry.h"
#include "gameapi/editor/EdClassSearch.h"
#include "gameapi/editor/EdRef.h"
#include "gameapi/framework/FrameworkEvent.h"
#include "gameapi/framework/GameFramework.h"
#include "gameapi/levels/LevelContainer.h"
#include "gameapi/framework/ShortString.h"
#include "ry2api/rycore/rystring.h"

#include <cstdio>
#include <cstring>
#include <new>

bool (*gAnimationTimelineFrame)(float* frame) = nullptr; // optional: only while the game has a timeline
// Frame time of the last manager update that was not paused.
float gLastAnimationStep = 0.0f;

// ---- animations ------------------------------------------------------------------------

Animation::Animation(EdClassRecord* target) : targetClass(target)
{
    SetName("NewAnim");
}

// The animation owns its tracks and events. Each is unlinked before it is deleted, because the
// list runs through the nodes themselves and the next First() must not meet a freed one.
Animation::~Animation()
{
    while (KeyframeTrack* track = tracks.First()) {
        tracks.Unlink(track);
        delete track;
    }
    while (KeyframeEvent* event = events.First()) {
        events.Unlink(event);
        delete event;
    }
}

void Animation::ApplyFrame(float frame, void* object)
{
    currentFrame = frame;
    if (frame == appliedFrame)
        return;
    for (KeyframeTrack* track = tracks.First(); track; track = CSListHeader<KeyframeTrack>::Next(track)) {
        // A track without a property, and a rotation track, have no place
        // in the object to write to.
        if (!track->property || track->type == kTrackRotation)
            continue;
        track->Apply(frame, object);
    }
    appliedFrame = frame;
}

// FireEvents skips an event once it has fired, so the flags have to be cleared whenever playback
// starts, loops or turns round.
void Animation::RearmEvents()
{
    for (KeyframeEvent* e = events.First(); e; e = CSListHeader<KeyframeEvent>::Next(e))
        e->Fired = 0;
}

// ---- instances -------------------------------------------------------------------------

AnimationInstance* AnimationInstance_New() { return new (std::nothrow) AnimationInstance; }

// Releases the group name and the instance, but not the animation or the bound object. A linked
// instance has to be unlinked first, or its list keeps a pointer to freed memory.
void AnimationInstance_Free(AnimationInstance* instance)
{
    if (!instance)
        return;
    ShortString_Free(&instance->GroupName);
    delete instance;
}

namespace {

// With a member in the binding, the tracks work on that member's data inside the object; without
// one, on the object itself. Init and Update both go through here, so values are captured from the
// same place they are later written to.
void* BoundObject(const AnimationInstance* instance)
{
    const AnimationBinding& b = instance->binding;
    if (b.member)
        return b.member->GetDataPtr(b.object);
    return b.object;
}

// Fires the unfired events in [low, high]; one away from the start frame stops playback.
void FireEvents(AnimationInstance* instance, float low, float high)
{
    // Both ends of the range count. An event on the start frame is marked as fired but does not
    // stop playback, so playing from frame 0 gets past an event at 0. An event at 10 reached by a
    // step from 9 to 11 stops playback, and the current frame stays at 11.
    for (KeyframeEvent* e = instance->animation->events.First(); e; e = CSListHeader<KeyframeEvent>::Next(e)) {
        if (e->Fired || e->Frame < low || e->Frame > high)
            continue;
        e->Fired = 1;
        if (e->Frame != instance->startFrame)
            instance->playing = 0;
    }
}

// Moves one playing instance by a time step, fires the events it passed, and then lets the play
// mode deal with a frame that reached either end. An event that clears playing does not cut this
// short: the end handling still runs.
void Advance(AnimationInstance* in, float step)
{
    Animation* anim = in->animation;
    in->changed = 1;
    const float previous = in->currentFrame;
    // The step is scaled to frames: 0.5 at 30 FPS moves 15 frames.
    const float delta = step * in->FPS;
    in->currentFrame = in->forward ? previous + delta : previous - delta;
    // FireEvents expects the lower frame first, so the arguments swap when playing backwards.
    if (in->forward)
        FireEvents(in, previous, in->currentFrame);
    else
        FireEvents(in, in->currentFrame, previous);

    const float end = anim->EndFrame;
    const bool pastEnd = in->currentFrame >= end;
    const bool beforeStart = in->currentFrame <= 0.0f;
    if (!pastEnd && !beforeStart)
        return;
    switch (in->PlayMode) {
    case kPlayStopAtEnd:
        in->currentFrame = pastEnd ? end : 0.0f;
        in->playing = 0;
        break;
    case kPlayLooping:
        // Events are rearmed before the wrapped part is tested, so those near the other end can
        // fire in the same step.
        anim->RearmEvents();
        if (pastEnd) {
            // The overshoot carries over: with an end of 60, frame 62 becomes 2 and the events
            // from 0 to 2 fire.
            in->currentFrame -= end;
            FireEvents(in, 0.0f, in->currentFrame);
        } else {
            // Backwards, frame -2 becomes 58 and the events from 58 to 60 fire.
            in->currentFrame += end;
            FireEvents(in, in->currentFrame, end);
        }
        break;
    case kPlayPingPong: {
        float turn;
        if (in->forward) {
            // The overshoot is mirrored at the end: with an end of 60, frame 63 becomes 57.
            in->currentFrame = end - (in->currentFrame - end);
            turn = end;
        } else {
            // At the start the mirror is a change of sign, so -3 becomes 3.
            in->currentFrame = -in->currentFrame;
            turn = 0.0f;
        }
        in->forward = in->forward ? 0 : 1;
        // Rearming lets the events passed on the way out fire again on the way back, beginning
        // with those between the turning point and the mirrored frame.
        anim->RearmEvents();
        if (in->currentFrame < turn)
            FireEvents(in, in->currentFrame, turn);
        else
            FireEvents(in, turn, in->currentFrame);
        break;
    }
    // Any other mode, including the kPlayGotoFirstFrame that Init sets, goes back to frame 0 and
    // stops.
    default:
        in->currentFrame = 0.0f;
        in->playing = 0;
        break;
    }
}

} // namespace

// Resets the playback state and binds the instance, which starts out stopped at frame 0. The name
// and the scene slot are not set here; CreateManagedObject fills them in. With a class, object or
// animation missing, the instance is still valid but nothing is captured or applied.
void AnimationInstance_Init(AnimationInstance* instance, const AnimationBinding& binding, Animation* animation)
{
    ShortString_Free(&instance->GroupName);
    instance->followTimeline = 0;
    instance->PlaybackOptions = 0;
    instance->FPS = 30.0f;
    instance->PlayMode = kPlayGotoFirstFrame;
    instance->playing = 0;
    instance->forward = 1;
    instance->changed = 0;
    // No real start frame is known until AnimationInstance_SetPlaying records one.
    instance->startFrame = -1.0f;
    instance->currentFrame = 0.0f;
    instance->binding = binding;
    instance->animation = animation;
    instance->GroupName = ShortString_Create("[none]");
    if (binding.targetClass && binding.object && animation) {
        // What the tracks do not key keeps the object's own value: matrix
        // tracks take the object's matrix before the first frame is shown.
        void* object = BoundObject(instance);
        for (KeyframeTrack* t = animation->tracks.First(); t; t = CSListHeader<KeyframeTrack>::Next(t))
            if (t->property)
                t->CaptureValue(object);
        animation->ApplyFrame(instance->currentFrame, object);
    }
}

// Runs one step of an instance. An incomplete binding is ignored, which lets an instance exist
// whose object was not found or whose animation has been unloaded.
void AnimationInstance_Update(AnimationInstance* instance, float timeStep)
{
    if (!instance || !instance->animation || !instance->binding.targetClass || !instance->binding.object)
        return;
    float timeline = 0.0f;
    // The timeline function is optional, so it is tested before the call, and its frame is taken
    // only when it returns true.
    if (instance->followTimeline && instance->playing && gAnimationTimelineFrame &&
        gAnimationTimelineFrame(&timeline)) {
        instance->currentFrame = timeline;
        instance->changed = 1;
    }
    if (instance->playing)
        Advance(instance, timeStep);
    // A stopped instance with no change writes nothing, so other code can set the object's values
    // without having them overwritten here.
    if (!instance->changed)
        return;
    instance->animation->ApplyFrame(instance->currentFrame, BoundObject(instance));
    instance->changed = 0;
}

// Starting resumes from the current frame rather than from 0. That frame is recorded so that an
// event lying exactly on it does not stop playback at once.
void AnimationInstance_SetPlaying(AnimationInstance* instance, int32_t flag)
{
    if (!instance)
        return;
    instance->playing = flag;
    if (!flag)
        return;
    instance->startFrame = instance->currentFrame;
    if (instance->animation)
        instance->animation->RearmEvents();
}

void AnimationInstance_SetName(AnimationInstance* instance, const char* text)
{
    RyStrCpyS(instance->name, sizeof instance->name, text ? text : "");
}

void AnimationInstance_SetGroupName(AnimationInstance* instance, const char* text)
{
    ShortString_Free(&instance->GroupName);
    if (text)
        instance->GroupName = ShortString_Create(text);
}

// ---- look-ups --------------------------------------------------------------------------

AnimationManager* AnimationManager_Of(LevelContainer* container)
{
    // The cast gives null when the slot holds a manager of another type, so callers have a single
    // null case to handle.
    return container ? dynamic_cast<AnimationManager*>(LevelContainer_GetManager(container, kManagerAnimation))
                     : nullptr;
}

// Puts a record into its sorted place. Ordered records come first, by rising index, and unordered
// ones follow in the order they were added.
void SceneObjectInstance_Link(SceneObjectInstanceList* list, SceneObjectInstance* record)
{
    if (!list || !record)
        return;
    // A record has one pair of links, so it has to leave its present list before it can join
    // another. This also makes linking it again a way to re-sort it.
    SceneObjectInstance_Unlink(record);
    // Insert before the first record that sorts after it.
    SceneObjectInstance* before = nullptr;
    // With indices 1 and 3 in the list, a new 2 goes before the 3, and a second 3 goes after the
    // first but before any unordered record. An unordered record finds no place and is appended.
    if (record->ordered) {
        for (SceneObjectInstance* r = list->first; r && !before; r = r->next)
            if (!r->ordered || r->index > record->index)
                before = r;
    }
    record->next = before;
    record->prev = before ? before->prev : list->last;
    (record->prev ? record->prev->next : list->first) = record;
    (before ? before->prev : list->last) = record;
    record->list = list;
    ++list->count;
}

// Does nothing for a record in no list, so it can be called twice. The record is not freed.
void SceneObjectInstance_Unlink(SceneObjectInstance* record)
{
    if (!record || !record->list)
        return;
    auto* list = static_cast<SceneObjectInstanceList*>(record->list);
    (record->prev ? record->prev->next : list->first) = record->next;
    (record->next ? record->next->prev : list->last) = record->prev;
    record->next = record->prev = nullptr;
    record->list = nullptr;
    if (list->count)
        --list->count;
}

void AnimationManager_LinkSceneInstance(LevelContainer* container, SceneObjectInstance* record)
{
    if (AnimationManager* manager = record ? AnimationManager_Of(container) : nullptr)
        SceneObjectInstance_Link(&manager->sceneInstances, record);
}

AnimationManager* AnimationManager_ForSceneSlot(int32_t sceneSlot)
{
    return AnimationManager_Of(EdContainer_ForSceneSlot(sceneSlot));
}

// Searches in property order and goes into nested classes on the way, so a match inside an earlier
// nested class wins over a later property of the class itself. Names compare without regard to
// case.
EdRef* Animation_FindProperty(EdClassRecord* targetClass, const char* name)
{
    if (!targetClass || !name)
        return nullptr;
    for (EdRef* ref = targetClass->firstProperty; ref; ref = ref->next) {
        if (ref->flags & ED_REF_CLASS) {
            EdClassRecord* inner = EdClassRegistry_GetClass(targetClass->registry, ref->typeIndex);
            // A property whose type is the class itself is skipped, since that class is already
            // being searched.
            if (inner && inner != targetClass)
                if (EdRef* found = EdClass_FindPropertyByName(inner, name, 1))
                    return found;
            // The name of a nested class property is not compared itself; matches come from inside
            // it.
            continue;
        }
        if (ref->name && RyStrICmp(ref->name, name) == 0)
            return ref;
    }
    return nullptr;
}

// Asks the class for the object first. Failing that, it goes through the container's managers that
// list this class and compares the names of their objects. Without a container the second search
// is left out.
void* Animation_FindObject(EdClassRecord* targetClass, const char* name, LevelContainer* container)
{
    if (!targetClass || !name || !name[0])
        return nullptr;
    if (void* object = EdClass_FindObjectByName(targetClass, name, nullptr, nullptr))
        return object;
    if (!container)
        return nullptr;
    for (int32_t m = 0; m < kManagerTableSize; ++m) {
        EdClassManager* manager = LevelContainer_GetManager(container, m);
        if (!manager)
            continue;
        bool lists = false;
        for (int32_t c = 0; c < manager->ClassCount() && !lists; ++c)
            lists = manager->GetClass(c) == targetClass;
        if (!lists)
            continue;
        void* object = nullptr;
        // A null object asks the manager for its first one, and each result is passed back to get
        // the next.
        while ((object = manager->NextObject(targetClass, object)) != nullptr) {
            char text[129] = {};
            if (EdClass_GetObjectName(targetClass, object, text, sizeof text) && RyStrICmp(text, name) == 0)
                return object;
        }
    }
    return nullptr;
}

// ---- the manager -----------------------------------------------------------------------

AnimationManager::AnimationManager(LevelContainer* c) : container(c)
{
    owner = c;
    thingFlags = kThingNoProcess | kThingNoRender;
}

// Scene records are merely unlinked, since the manager does not own them. Instances are freed
// before the animations, so none is left pointing to a deleted one.
AnimationManager::~AnimationManager()
{
    while (sceneInstances.first)
        SceneObjectInstance_Unlink(sceneInstances.first);
    while (AnimationInstance* instance = instances.First()) {
        instances.Unlink(instance);
        AnimationInstance_Free(instance);
    }
    while (Animation* animation = animations.First()) {
        animations.Unlink(animation);
        delete animation;
    }
}

void AnimationManager::Update(ThingProcessData* data, const int32_t*, int32_t)
{
    // While paused the frames stand still, and gLastAnimationStep keeps its last value.
    if (!data || data->paused)
        return;
    for (AnimationInstance* i = instances.First(); i; i = CSListHeader<AnimationInstance>::Next(i))
        AnimationInstance_Update(i, data->frameTime);
    gLastAnimationStep = data->frameTime;
}

void* AnimationManager::CreateObject(const void* parameters, int32_t mode, uint32_t, uint32_t,
                                     const EdCreationContext* context)
{
    return CreateManagedObject(parameters, mode, context);
}

void AnimationManager::DestroyObject(void* object, uint32_t, uint32_t, EdCreationContext*)
{
    // The pointer is looked up in the list rather than cast, so an object that is not an instance
    // here is ignored. The loop must end after the removal, because the instance holding the next
    // link is gone.
    for (AnimationInstance* i = instances.First(); i; i = CSListHeader<AnimationInstance>::Next(i))
        if (i == object) {
            RemoveInstance(i);
            return;
        }
}

int32_t AnimationManager::CountObjects(EdClassRecord*) { return static_cast<int32_t>(instances.count); }

EdClassRecord* AnimationManager::GetClass(int32_t index)
{
    switch (index) {
    case 0:
        return AnimationHelper_Get()->classRecord;
    case 1:
        return AnimationInstanceHelper_Get()->classRecord;
    default:
        return nullptr;
    }
}

void* AnimationManager::NextObject(EdClassRecord*, void* current)
{
    if (!current)
        return instances.First();
    return CSListHeader<AnimationInstance>::Next(static_cast<AnimationInstance*>(current));
}

Animation* AnimationManager::FindAnimation(const char* text)
{
    if (!text)
        return nullptr;
    for (Animation* a = animations.First(); a; a = CSListHeader<Animation>::Next(a))
        if (RyStrICmp(a->GetName(), text) == 0)
            return a;
    return nullptr;
}

// Steps through the instances of one animation: pass null first, then the previous result, which
// must still be in the list.
AnimationInstance* AnimationManager::FindInstance(const Animation* animation, AnimationInstance* after)
{
    AnimationInstance* i = after ? CSListHeader<AnimationInstance>::Next(after) : instances.First();
    for (; i; i = CSListHeader<AnimationInstance>::Next(i))
        if (i->animation == animation)
            return i;
    return nullptr;
}

// Mode 0 builds an instance from the names in the parameters, mode 4 copies an existing instance,
// and any other mode returns the parameters unchanged. Null parameters, an unknown animation or a
// failed allocation give null.
void* AnimationManager::CreateManagedObject(const void* parameters, int32_t mode, const EdCreationContext* context)
{
    const int32_t slot = context ? context->sceneSlot : -1;
    if (mode == 0) {
        const auto* p = static_cast<const AnimationInstanceParams*>(parameters);
        if (!p)
            return nullptr;
        // The extra zero byte ends the text even when a name fills its field. The copies below
        // overwrite exactly kNameBytes, so that byte survives while the buffer is reused.
        char text[AnimationInstanceParams::kNameBytes + 1] = {};
        std::memcpy(text, p->animationToPlay, AnimationInstanceParams::kNameBytes);
        Animation* animation = FindAnimation(text);
        if (!animation)
            return nullptr;
        std::memcpy(text, p->className, AnimationInstanceParams::kNameBytes);
        // Unlike the animation, a class or object that cannot be found is no failure here; the
        // instance is made and stays idle.
        EdClassRecord* targetClass = Animation_ResolveClass(text);
        std::memcpy(text, p->object, AnimationInstanceParams::kNameBytes);
        void* object = Animation_FindObject(targetClass, text, container);
        AnimationInstance* instance = AnimationInstance_New();
        if (!instance)
            return nullptr;
        AnimationInstance_Init(instance, AnimationBinding{targetClass, object, nullptr}, animation);
        // Without a context the slot is -1, stored as 255. UnloadSlot casts it back to a signed
        // byte and sees -1 again.
        instance->sceneSlot = static_cast<uint8_t>(slot);
        // The animation was looked up in this manager, but the instance joins the manager of its
        // scene slot when there is one.
        AnimationManager* target = AnimationManager_ForSceneSlot(slot);
        (target ? target : this)->instances.Append(instance);
        AnimationInstance_Update(instance, 0.0f);
        AnimationInstance_SetName(instance, animation->GetName());
        return instance;
    }
    if (mode == 4) {
        const auto* source = static_cast<const AnimationInstance*>(parameters);
        if (!source)
            return nullptr;
        AnimationInstance* instance = AnimationInstance_New();
        if (!instance)
            return nullptr;
        AnimationInstance_Init(instance, source->binding, source->animation);
        instance->sceneSlot = static_cast<uint8_t>(slot);
        // These follow Init because Init resets them. The other playback fields keep its defaults,
        // so the copy is stopped at frame 0 with 30 FPS.
        instance->PlaybackOptions = source->PlaybackOptions;
        instance->PlayMode = source->PlayMode;
        AnimationInstance_Update(instance, 0.0f);
        instances.Append(instance);
        char objectName[65] = {};
        const AnimationBinding& b = source->binding;
        // A member flagged as a name supplies the text directly; otherwise the name comes from the
        // bound object's class.
        if (b.member && (b.member->flags & ED_REF_NAME))
            b.member->GetValue(b.object, ED_TYPE_STRING, objectName, sizeof objectName);
        else if (b.targetClass && b.object)
            EdClass_GetObjectName(b.targetClass, b.object, objectName, sizeof objectName);
        char text[AnimationInstance::kNameBytes + 8];
        std::snprintf(text, sizeof text, "INST_%s", objectName);
        AnimationInstance_SetName(instance, text);
        return instance;
    }
    return const_cast<void*>(parameters);
}

int32_t AnimationManager::RemoveInstance(AnimationInstance* instance)
{
    if (!instance)
        return 1;
    instances.Unlink(instance);
    AnimationInstance_Free(instance);
    // The event goes out after the instance is freed and carries no pointer to it, so listeners
    // find the list already without it.
    FrameworkEventAnimationUpdateData data;
    data.type = 0;
    data.channelMask = 0xFFFFFFFFu;
    data.value = 0;
    if (!gGameFramework)
        return 1;
    return FrameworkListenerList_Dispatch(&gGameFramework->listeners, kEventAnimationUpdated, &data);
}

void AnimationManager::UnloadSlot(int32_t slot)
{
    // Animations go first, then the instances of the slot. Those still point to a deleted
    // animation in between, but freeing an instance does not touch its animation.
    for (Animation* a = animations.First(); a;) {
        // The next link is read before the node can be deleted.
        Animation* next = CSListHeader<Animation>::Next(a);
        if (a->sceneSlot == slot) {
            // Instances of other slots that play it lose their animation.
            for (AnimationInstance* i = instances.First(); i; i = CSListHeader<AnimationInstance>::Next(i))
                if (i->animation == a && static_cast<int8_t>(i->sceneSlot) != slot)
                    i->animation = nullptr;
            animations.Unlink(a);
            delete a;
        }
        a = next;
    }
    for (AnimationInstance* i = instances.First(); i;) {
        AnimationInstance* next = CSListHeader<AnimationInstance>::Next(i);
        if (static_cast<int8_t>(i->sceneSlot) == slot) {
            instances.Unlink(i);
            AnimationInstance_Free(i);
        }
        i = next;
    }
}
