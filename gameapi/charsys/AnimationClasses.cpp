/*
 * Describes animations, their tracks, keys and events, and the instances that play them to the
 * editor's class registry, so that generic editor and stream code can list, create, destroy and
 * edit them. Helpers do the object work by walking the animation managers of the level containers,
 * and numbered properties turn a value's number into a read or write of the matching field. A new
 * child object finds its parent through a scoped global or, failing that, the owner named by the
 * stream being read. Legacy classes build the same runtime objects as the 2.0 classes but list
 * nothing themselves. The DefineClass functions depend on order, since child links look classes up
 * by name and need them registered first.
 */
#include "gameapi/charsys/AnimationClasses.h"

#include "gameapi/charsys/Animation.h"
#include "gameapi/editor/EdClassDefinitions.h"
#include "gameapi/editor/EdClassManager.h"
#include "gameapi/editor/EdClassRegistry.h"
#include "gameapi/editor/EdClassSearch.h"
#include "gameapi/editor/EdObjectStream.h"
#include "gameapi/framework/GameFramework.h"
#include "gameapi/cutscene/KeyframeTrack.h"
#include "gameapi/levels/LevelContainer.h"
#include "gameapi/levels/LevelContainerManager.h"
#include "gameapi/levels/LevelEditor.h"
#include "gameapi/framework/ShortString.h"
#include "ry2api/rycore/rystring.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <new>
#include <vector>

namespace {

// Added to a property's number where a plain EdRef takes a member offset. A property made with
// kNumbered + 5 reaches case 5 of the GetValue and SetValue switches through Number().
constexpr uint32_t kNumbered = 0x80000000u;
// Play resumes: automatic instances start.
constexpr uint32_t kEventPlayResume = 0x801E;

// Every animation manager of the running levels, each once.
std::vector<AnimationManager*> AllManagers()
{
    // The order of this list fixes the order of every walk below: the container of slot -1 first,
    // then the slots from 0 upwards.
    std::vector<AnimationManager*> out;
    auto add = [&](LevelContainer* container) {
        AnimationManager* m = AnimationManager_Of(container);
        // Two slots may lead to the same manager. Listed twice, its objects would come up twice in
        // a walk, and NextInWalk would never end: in A, B, A, B the object after the last B is
        // found as the second A, again and again.
        if (m && std::find(out.begin(), out.end(), m) == out.end())
            out.push_back(m);
    };
    add(EdContainer_ForSceneSlot(-1));
    for (int32_t slot = 0; slot < kSceneSlotCount; ++slot)
        add(gLevelEditor.slots[slot].container);
    return out;
}

// The object after current in a list built by the walker (the first for null).
template <typename Walk>
void* NextInWalk(void* current, Walk walk)
{
    // With null, the first object yielded is the answer; otherwise taking starts one object after
    // current. For the walk A, B, C and current A, A switches take on, B is found and C is passed
    // over. A current that is not in the walk gives null, as does the last object.
    bool take = current == nullptr;
    void* found = nullptr;
    // The walker has no way to stop early, so objects that come after the found one are simply
    // ignored. Each call starts the walk afresh, which makes listing n objects cost in the order
    // of n squared steps.
    walk([&](void* object) {
        if (found)
            return;
        if (take)
            found = object;
        else if (object == current)
            take = true;
    });
    return found;
}

// Visits the track itself first, then the component tracks embedded in a colour or matrix track.
// It goes one level deep. The visitor is taken by reference so that whatever it gathers survives
// from one call to the next.
template <typename Visit>
void EachTrack(KeyframeTrack* track, Visit& visit)
{
    visit(track);
    if (auto* colour = dynamic_cast<KeyframeTrackColour*>(track)) {
        visit(&colour->ColourR);
        visit(&colour->ColourG);
        visit(&colour->ColourB);
    } else if (auto* matrix = dynamic_cast<KeyframeTrackMatrix*>(track)) {
        // A braced list needs a single element type, hence the casts to the common base. A
        // component added to the matrix track has to be added here, or KnownTrack will refuse it
        // as a stream owner and its keys will be missing from the key walk.
        for (KeyframeTrack* sub :
             {static_cast<KeyframeTrack*>(&matrix->PositionX), static_cast<KeyframeTrack*>(&matrix->PositionY),
              static_cast<KeyframeTrack*>(&matrix->PositionZ), static_cast<KeyframeTrack*>(&matrix->Rotation),
              static_cast<KeyframeTrack*>(&matrix->ScaleX), static_cast<KeyframeTrack*>(&matrix->ScaleY),
              static_cast<KeyframeTrack*>(&matrix->ScaleZ)})
            visit(sub);
    }
}

// Every track (with the components of composite ones) of every animation.
template <typename Visit>
void EachTrackEverywhere(Visit visit)
{
    // The visitor must not unlink or delete the track it is given, because the loop reads that
    // track's link afterwards to go on.
    for (AnimationManager* m : AllManagers())
        for (Animation* a = m->animations.First(); a; a = CSListHeader<Animation>::Next(a))
            for (KeyframeTrack* t = a->tracks.First(); t; t = CSListHeader<KeyframeTrack>::Next(t))
                EachTrack(t, visit);
}

// Matches the top-level tracks of an animation. A component such as PositionX gives null, which is
// how DestroyObject leaves embedded tracks alone. The pointer is compared and not read, so it need
// not point to a live track.
Animation* AnimationOfTrack(const KeyframeTrack* track)
{
    for (AnimationManager* m : AllManagers())
        for (Animation* a = m->animations.First(); a; a = CSListHeader<Animation>::Next(a))
            for (KeyframeTrack* t = a->tracks.First(); t; t = CSListHeader<KeyframeTrack>::Next(t))
                if (t == track)
                    return a;
    return nullptr;
}

// Events hold no pointer to their animation, so the owner is found by searching the event lists.
Animation* AnimationOfEvent(const KeyframeEvent* event)
{
    for (AnimationManager* m : AllManagers())
        for (Animation* a = m->animations.First(); a; a = CSListHeader<Animation>::Next(a))
            for (KeyframeEvent* e = a->events.First(); e; e = CSListHeader<KeyframeEvent>::Next(e))
                if (e == event)
                    return a;
    return nullptr;
}

void CopyName(char* out, const char* in, int32_t bytes)
{
    // The whole field is cleared before the copy, so no bytes of an earlier, longer name stay
    // behind in the record. A null name leaves the field empty.
    std::memset(out, 0, static_cast<size_t>(bytes));
    if (in)
        RyStrCpyS(out, static_cast<size_t>(bytes), in);
}

// A bounded copy of a name field of a params record.
struct NameText {
    // One byte more than is copied: a field filled to its 128th byte has no terminator of its own,
    // and the last zero here ends the text. The field given must have 128 readable bytes.
    char text[129] = {};
    explicit NameText(const char* field) { std::memcpy(text, field, 128); }
};

// Copies at most limit bytes and returns how many were copied. A limit of zero or less means no
// limit: 16 bytes with limit 12 copy 12, with limit 0 they copy 16.
int32_t CopyWords(void* destination, const void* source, int32_t bytes, int32_t limit)
{
    if (!destination)
        return 0;
    const int32_t n = limit > 0 ? std::min(bytes, limit) : bytes;
    std::memcpy(destination, source, static_cast<size_t>(n));
    return n;
}

// The parent for the objects made next, set through AnimationCreationParent. It has no type: the
// helper that runs next reads it as an animation, an instance or a track, so it must be set to the
// kind that helper expects.
void* gCreationParent = nullptr;

// A stream names the owner of the objects it reads, and a malformed stream
// may name any object: a stream's owner is used only when it is one of the
// running animations, tracks or instances.
bool KnownAnimation(const void* object)
{
    for (AnimationManager* m : AllManagers())
        for (Animation* a = m->animations.First(); a; a = CSListHeader<Animation>::Next(a))
            if (a == object)
                return true;
    return false;
}

// Component tracks count as known too, because the walk visits them. Without that, keys whose
// stream owner is the PositionX of a matrix track would find no track to go into.
bool KnownTrack(const void* object)
{
    bool found = false;
    EachTrackEverywhere([&](KeyframeTrack* t) { found = found || t == object; });
    return found;
}

bool KnownInstance(const void* object)
{
    for (AnimationManager* m : AllManagers())
        for (AnimationInstance* i = m->instances.First(); i; i = CSListHeader<AnimationInstance>::Next(i))
            if (i == object)
                return true;
    return false;
}

// A parent set by the program wins over the stream and is used as it stands. The owner named by a
// stream goes through the given test first, since the callers cast the result to their own type.
void* CreationParent(bool (*known)(const void*))
{
    if (gCreationParent)
        return gCreationParent;
    void* owner = EdObjectStream_CurrentOwner();
    return owner && known(owner) ? owner : nullptr;
}

// The test passed in matches the cast, so a track or an instance named as owner yields null here
// instead of being read as an animation.
Animation* ParentAnimation() { return static_cast<Animation*>(CreationParent(KnownAnimation)); }
AnimationInstance* ParentInstance() { return static_cast<AnimationInstance*>(CreationParent(KnownInstance)); }

// ---- helpers of tracks and keys ----------------------------------------------------------

KeyframeTrack* OwnerTrack() { return static_cast<KeyframeTrack*>(CreationParent(KnownTrack)); }

// Takes null for both arguments, so callers can pass on the result of a creation that failed. From
// here on the track belongs to the animation's list.
void AppendTrack(Animation* animation, KeyframeTrack* track)
{
    if (animation && track)
        animation->tracks.Append(track);
}

// Which tracks a track helper writes as its own objects.
enum class TrackFilter { Plain, Rotation, Matrix, Colour };

// Four registered classes share an animation's single track list. The filter decides which of its
// tracks a class walks and what kind of track it creates.
class TrackHelper : public EdClassInterface {
public:
    explicit TrackHelper(TrackFilter f) : filter(f) {}

    bool Lists(KeyframeTrack* track, Animation* animation) const
    {
        switch (filter) {
        case TrackFilter::Plain:
            // Rotation tracks pass this test as well, so they are walked under the plain track
            // class; that is why the rotation filter lists nothing.
            return track->type != kTrackMatrix && track->type != kTrackColour;
        case TrackFilter::Rotation:
            return false;
        case TrackFilter::Matrix:
            // The first matrix track that is not empty is the one listed. With an empty one
            // followed by two filled ones, the second track of the three is listed and the other
            // two are not.
            for (KeyframeTrack* t = animation->tracks.First(); t; t = CSListHeader<KeyframeTrack>::Next(t))
                if (t->type == kTrackMatrix && !t->IsEmpty())
                    return t == track;
            return false;
        case TrackFilter::Colour:
            // As for matrix tracks, but an empty colour track counts too: the first one of that
            // type is listed, filled or not.
            for (KeyframeTrack* t = animation->tracks.First(); t; t = CSListHeader<KeyframeTrack>::Next(t))
                if (t->type == kTrackColour)
                    return t == track;
            return false;
        }
        return false;
    }

    int32_t CountObjects(void* argument) override
    {
        // The argument names one animation to count in, whereas NextObject walks the tracks of
        // every running animation.
        auto* animation = static_cast<Animation*>(argument);
        if (!animation)
            return 0;
        int32_t n = 0;
        for (KeyframeTrack* t = animation->tracks.First(); t; t = CSListHeader<KeyframeTrack>::Next(t))
            if (filter == TrackFilter::Plain || filter == TrackFilter::Rotation ||
                (filter == TrackFilter::Matrix && t->type == kTrackMatrix) ||
                (filter == TrackFilter::Colour && t->type == kTrackColour))
                ++n;
        return n;
    }

    void* NextObject(void* current, void*) override
    {
        // The track list alone cannot lead from one animation to the next, so the walk spans
        // managers, animations and tracks, and hands on those the filter accepts.
        return NextInWalk(current, [&](auto yield) {
            for (AnimationManager* m : AllManagers())
                for (Animation* a = m->animations.First(); a; a = CSListHeader<Animation>::Next(a))
                    for (KeyframeTrack* t = a->tracks.First(); t; t = CSListHeader<KeyframeTrack>::Next(t))
                        if (Lists(t, a))
                            yield(t);
        });
    }

    void* GetParentObject(void* object) override { return AnimationOfTrack(static_cast<KeyframeTrack*>(object)); }

    void* CreateObject(const void* parameters, int32_t mode, uint32_t, uint32_t, const EdCreationContext*) override
    {
        // In any mode but 0 the parameters pointer is itself the finished object and goes back
        // unchanged.
        if (mode != 0)
            return const_cast<void*>(parameters);
        auto* animation = ParentAnimation();
        const auto* p = static_cast<const KeyframeTrackParams*>(parameters);
        if (!animation || !p)
            return nullptr;
        // The name field may fill its whole width, so it is copied and terminated before the
        // search reads it as text.
        const NameText name(p->propertyName);
        // May be null when the class has no such property. The track is made all the same, just
        // without a property to write to.
        EdRef* property = Animation_FindProperty(animation->targetClass, name.text);
        KeyframeTrack* track = nullptr;
        switch (filter) {
        case TrackFilter::Matrix:
            track = new (std::nothrow) KeyframeTrackMatrix(property);
            break;
        case TrackFilter::Colour:
            track = new (std::nothrow) KeyframeTrackColour(property);
            break;
        default:
            // The plain and rotation filters leave the choice of track class to the type in the
            // parameters. The animation's slot is narrowed to a byte here, so -1 (no slot) becomes
            // 255.
            track = KeyframeTrack_Create(p->type, static_cast<uint8_t>(animation->sceneSlot), property, nullptr);
            break;
        }
        AppendTrack(animation, track);
        return track;
    }

    void DestroyObject(void* object, uint32_t, uint32_t, EdCreationContext*) override
    {
        auto* track = static_cast<KeyframeTrack*>(object);
        // A track found in no animation is left as it is: it may be a component embedded in a
        // matrix or colour track, which goes with its parent and must not be deleted alone.
        if (Animation* animation = AnimationOfTrack(track)) {
            // Unlinked before it is deleted, since the unlinking reads and writes the links inside
            // the track.
            animation->tracks.Unlink(track);
            delete track;
        }
    }

    int FillParameters(void* object, void* parameters, uint32_t) override
    {
        auto* track = static_cast<KeyframeTrack*>(object);
        auto* p = static_cast<KeyframeTrackParams*>(parameters);
        if (!track || !p)
            return 0;
        // Writes back the type and property name that CreateObject takes, so an equal track can be
        // made from the record. A track without a named property is written as "*".
        p->type = track->type;
        CopyName(p->propertyName, track->property && track->property->name ? track->property->name : "*",
                 KeyframeTrackParams::kNameBytes);
        return 1;
    }

    TrackFilter filter;
    // Storage for the parameters of the class. LinkParams hands its address to the class record,
    // so the helper must live as long as the record is in use.
    KeyframeTrackParams params{};
};

// Keys of a track: plain keys for all but rotation tracks, vector keys for rotations.
class KeyHelper : public EdClassInterface {
public:
    explicit KeyHelper(bool v) : vectors(v) {}

    // Rotation tracks go with the vector helper, every other type with the plain ones: the two
    // sides must be equal, so a rotation track fails when vectors is false and a position track
    // fails when it is true.
    bool Lists(const KeyframeTrack* track) const { return (track->type == kTrackRotation) == vectors; }

    int32_t CountObjects(void* argument) override
    {
        // The argument is the track to count in. A track of the other kind counts as empty rather
        // than being reported under the wrong key class.
        auto* track = static_cast<KeyframeTrack*>(argument);
        return track && Lists(track) ? static_cast<int32_t>(track->keyframes.count) : 0;
    }

    void* NextObject(void* current, void*) override
    {
        if (current) {
            // Keys of one track follow each other.
            auto* key = static_cast<Keyframe*>(current);
            // A short cut that spares the full walk inside one track. The last key has no next, so
            // the walk below takes over: with keys A and B in one track and C in the following
            // one, A leads to B by the link and B leads to C by the walk. This reads current,
            // which must therefore be a live key.
            if (Keyframe* next = CSListHeader<Keyframe>::Next(key))
                return next;
        }
        return NextInWalk(current, [&](auto yield) {
            EachTrackEverywhere([&](KeyframeTrack* t) {
                if (Lists(t))
                    for (Keyframe* k = t->keyframes.First(); k; k = CSListHeader<Keyframe>::Next(k))
                        yield(k);
            });
        });
    }

    void* GetParentObject(void* object) override
    {
        // Keys carry a pointer to their track, so no search is needed here, unlike for tracks and
        // events.
        return object ? static_cast<Keyframe*>(object)->owner : nullptr;
    }

    void* CreateObject(const void* parameters, int32_t mode, uint32_t, uint32_t, const EdCreationContext*) override
    {
        if (mode != 0)
            return const_cast<void*>(parameters);
        // May be a component track of a matrix or colour track, not just one in an animation's own
        // list.
        KeyframeTrack* track = OwnerTrack();
        if (!track)
            return nullptr;
        // The key's kind follows the type of its track. It starts at frame 0 with value 0, and the
        // real numbers come later through the key properties.
        Keyframe* key = Keyframe_Create(track->type, track, 0.0f, 0.0f, 0);
        if (key)
            track->AppendKey(key);
        return key;
    }

    void DestroyObject(void* object, uint32_t, uint32_t, EdCreationContext*) override
    {
        auto* key = static_cast<Keyframe*>(object);
        if (key && key->owner)
            key->owner->RemoveKeyAtFrame(key->Frame);
    }

    bool vectors;
};

// Events of an animation, with creation, walk and removal built like those of the tracks but
// without a filter.
class EventHelper : public EdClassInterface {
public:
    int32_t CountObjects(void* argument) override
    {
        auto* animation = static_cast<Animation*>(argument);
        return animation ? static_cast<int32_t>(animation->events.count) : 0;
    }

    void* NextObject(void* current, void*) override
    {
        return NextInWalk(current, [&](auto yield) {
            for (AnimationManager* m : AllManagers())
                for (Animation* a = m->animations.First(); a; a = CSListHeader<Animation>::Next(a))
                    for (KeyframeEvent* e = a->events.First(); e; e = CSListHeader<KeyframeEvent>::Next(e))
                        yield(e);
        });
    }

    void* GetParentObject(void* object) override { return AnimationOfEvent(static_cast<KeyframeEvent*>(object)); }

    void* CreateObject(const void* parameters, int32_t mode, uint32_t, uint32_t, const EdCreationContext*) override
    {
        if (mode != 0)
            return const_cast<void*>(parameters);
        auto* animation = ParentAnimation();
        if (!animation)
            return nullptr;
        // Starts at frame 0, type 0, not fired and with slot 255, the defaults of the record. The
        // properties fill in the rest.
        auto* event = new (std::nothrow) KeyframeEvent;
        if (event)
            animation->events.Append(event);
        return event;
    }

    void DestroyObject(void* object, uint32_t, uint32_t, EdCreationContext*) override
    {
        auto* event = static_cast<KeyframeEvent*>(object);
        // An event that no running animation holds is not touched. One that is held leaves the
        // list first, so the list is not left pointing at freed memory.
        if (Animation* animation = AnimationOfEvent(event)) {
            animation->events.Unlink(event);
            delete event;
        }
    }
};

// ---- legacy helpers: load only -------------------------------------------------------------

class LegacyHelper : public EdClassInterface {
public:
    // Nothing is listed under a legacy class, so a walk over these classes finds no objects. What
    // they load goes into the same lists the 2.0 helpers walk, and it is counted, walked and
    // destroyed there.
    int32_t CountObjects(void*) override { return 0; }
    void* NextObject(void*, void*) override { return nullptr; }
    void DestroyObject(void*, uint32_t, uint32_t, EdCreationContext*) override {}
};

// The end frame of the animation holding a track with the same property as
// the top-level track: the largest last key over its tracks.
void RecomputeEndFrame(KeyframeTrack* top)
{
    // Without a property there is nothing to match an animation by, and a slot out of range has no
    // manager to ask.
    if (top->sceneSlot >= kSceneSlotCount || !top->property)
        return;
    AnimationManager* manager = AnimationManager_ForSceneSlot(top->sceneSlot);
    if (!manager)
        return;
    // The animation is reached through the instances of the slot's manager, so one that no
    // instance plays is not found and keeps its end frame.
    Animation* found = nullptr;
    // The break below leaves just the inner loop; the test on found is what ends the outer one.
    for (AnimationInstance* i = manager->instances.First(); i && !found;
         i = CSListHeader<AnimationInstance>::Next(i)) {
        if (!i->animation)
            continue;
        for (KeyframeTrack* t = i->animation->tracks.First(); t; t = CSListHeader<KeyframeTrack>::Next(t))
            if (t->property && t->property == top->property) {
                found = i->animation;
                break;
            }
    }
    if (!found)
        return;
    // Starts at 0, which is also the result for an animation whose tracks hold no keys.
    float end = 0.0f;
    for (KeyframeTrack* t = found->tracks.First(); t; t = CSListHeader<KeyframeTrack>::Next(t)) {
        float last = t->keyframes.Last() ? t->keyframes.Last()->Frame : 0.0f;
        if (auto* matrix = dynamic_cast<KeyframeTrackMatrix*>(t)) {
            // The components keep their own keys, so their ends are gathered separately. If
            // PositionX ends at frame 30 and Rotation at 45 while the matrix track has no keys of
            // its own, the matrix track gets end frame 45 and the animation ends at 45 or later.
            float e = 0.0f;
            for (KeyframeTrack* sub : {static_cast<KeyframeTrack*>(&matrix->PositionX),
                                       static_cast<KeyframeTrack*>(&matrix->PositionY),
                                       static_cast<KeyframeTrack*>(&matrix->PositionZ),
                                       static_cast<KeyframeTrack*>(&matrix->Rotation),
                                       static_cast<KeyframeTrack*>(&matrix->ScaleX),
                                       static_cast<KeyframeTrack*>(&matrix->ScaleY),
                                       static_cast<KeyframeTrack*>(&matrix->ScaleZ)})
                e = std::max(e, sub->LastKeyFrame());
            matrix->endFrame = e;
            last = std::max(last, e);
        } else if (auto* colour = dynamic_cast<KeyframeTrackColour*>(t)) {
            const float e = std::max({colour->ColourR.LastKeyFrame(), colour->ColourG.LastKeyFrame(),
                                      colour->ColourB.LastKeyFrame()});
            colour->endFrame = e;
            last = std::max(last, e);
        }
        end = std::max(end, last);
    }
    // Replaces the old value instead of raising it, so the end can also move to an earlier frame.
    found->EndFrame = end;
}

// Serves two legacy classes: with topLevel set, a new key also brings the animation's end frame up
// to date; without it, the key is just appended.
class LegacyKeyHelper : public LegacyHelper {
public:
    explicit LegacyKeyHelper(bool top) : topLevel(top) {}
    void* CreateObject(const void* parameters, int32_t mode, uint32_t, uint32_t, const EdCreationContext*) override
    {
        if (mode != 0)
            return const_cast<void*>(parameters);
        KeyframeTrack* track = OwnerTrack();
        if (!track)
            return nullptr;
        Keyframe* key = Keyframe_Create(track->type, track, 0.0f, 0.0f, 0);
        if (!key)
            return nullptr;
        track->AppendKey(key);
        // The key still stands at frame 0 here, which is why AfterStream does this again. A key
        // read with frame 24 can push the end to 24 in that second pass and not before.
        if (topLevel)
            RecomputeEndFrame(track);
        return key;
    }
    // The end frame follows the key's frame once it is read.
    void AfterStream(void* object, EdStream*) override
    {
        auto* key = static_cast<Keyframe*>(object);
        if (topLevel && key && key->owner)
            RecomputeEndFrame(key->owner);
    }
    bool topLevel;
};

// Makes no object: it returns the component embedded in the parent track that the type asks for.
// If the stream then names that component as the owner of keys, KnownTrack accepts it and the keys
// land in the right component.
class LegacySubListHelper : public LegacyHelper {
public:
    void* CreateObject(const void* parameters, int32_t mode, uint32_t, uint32_t, const EdCreationContext*) override
    {
        if (mode != 0)
            return const_cast<void*>(parameters);
        KeyframeTrack* parent = OwnerTrack();
        const auto* p = static_cast<const KeyframeTrackParams*>(parameters);
        // Without parameters the parent itself stands in for the sub list. Without a parent the
        // result is null.
        if (!parent || !p)
            return parent;
        if (auto* matrix = dynamic_cast<KeyframeTrackMatrix*>(parent)) {
            // Each type maps to one embedded track. A type that belongs to no component falls back
            // to the parent, so the result is still a track for keys to go into.
            switch (p->type) {
            case kTrackPositionX: return &matrix->PositionX;
            case kTrackPositionY: return &matrix->PositionY;
            case kTrackPositionZ: return &matrix->PositionZ;
            case kTrackRotation: return &matrix->Rotation;
            case kTrackScaleX: return &matrix->ScaleX;
            case kTrackScaleY: return &matrix->ScaleY;
            case kTrackScaleZ: return &matrix->ScaleZ;
            default: return parent;
            }
        }
        if (auto* colour = dynamic_cast<KeyframeTrackColour*>(parent)) {
            switch (p->type) {
            case kTrackColourR: return &colour->ColourR;
            case kTrackColourG: return &colour->ColourG;
            case kTrackColourB: return &colour->ColourB;
            default: return parent;
            }
        }
        return parent;
    }
    KeyframeTrackParams params{};
};

// The legacy "Animation" class stands for an instance, so the parent looked for here is an
// instance and the track goes into the animation it plays. An instance without an animation cannot
// take tracks.
class LegacyListHelper : public LegacyHelper {
public:
    void* CreateObject(const void* parameters, int32_t mode, uint32_t, uint32_t, const EdCreationContext*) override
    {
        if (mode != 0)
            return const_cast<void*>(parameters);
        auto* instance = ParentInstance();
        const auto* p = static_cast<const KeyframeTrackParams*>(parameters);
        if (!instance || !instance->animation || !p)
            return nullptr;
        const NameText name(p->propertyName);
        EdRef* property = Animation_FindProperty(instance->animation->targetClass, name.text);
        // The slot is taken from the instance, which already holds it as a byte, so no narrowing
        // is needed as in TrackHelper.
        KeyframeTrack* track = KeyframeTrack_Create(p->type, instance->sceneSlot, property, nullptr);
        AppendTrack(instance->animation, track);
        return track;
    }
    KeyframeTrackParams params{};
};

// As for the legacy track lists, the parent is an instance and the event is stored in its
// animation.
class LegacyEventHelper : public LegacyHelper {
public:
    void* CreateObject(const void* parameters, int32_t mode, uint32_t, uint32_t, const EdCreationContext*) override
    {
        if (mode != 0)
            return const_cast<void*>(parameters);
        auto* instance = ParentInstance();
        if (!instance || !instance->animation)
            return nullptr;
        auto* event = new (std::nothrow) KeyframeEvent;
        if (event)
            instance->animation->events.Append(event);
        return event;
    }
};

// One legacy object carried both the keyframes and their playback. It is loaded as two: an
// animation with the tracks and an instance that plays it, and the instance is what callers get as
// the object.
class LegacyAnimationHelper : public LegacyHelper {
public:
    void* CreateObject(const void* parameters, int32_t mode, uint32_t, uint32_t,
                       const EdCreationContext* context) override
    {
        if (mode != 0)
            return const_cast<void*>(parameters);
        const auto* p = static_cast<const LegacyAnimationParams*>(parameters);
        const int32_t slot = context ? context->sceneSlot : -1;
        LevelContainer* container = EdContainer_ForSceneSlot(slot);
        AnimationManager* manager = AnimationManager_Of(container);
        if (!p || !manager)
            return nullptr;
        // Both names may lead to nothing. The instance is then made with a null class or object,
        // and AnimationInstance_Init shows frame 0 just when both are set.
        EdClassRecord* targetClass = Animation_ResolveClass(NameText(p->className).text);
        void* object = Animation_FindObject(targetClass, NameText(p->objectName).text, container);
        auto* animation = new (std::nothrow) Animation(targetClass);
        // The instance is made while the animation is still in no list, so if memory runs out the
        // animation can be deleted here and the manager is left as it was.
        AnimationInstance* instance = animation ? AnimationInstance_New() : nullptr;
        if (!instance) {
            delete animation;
            return nullptr;
        }
        animation->sceneSlot = slot;
        manager->animations.Append(animation);
        // Init puts the whole record back to its starting state, so the slot has to be set after
        // it; set before, it would be lost. The null member marks a direct binding to the object,
        // the kind HandleEvent removes together with that object.
        AnimationInstance_Init(instance, AnimationBinding{targetClass, object, nullptr}, animation);
        instance->sceneSlot = static_cast<uint8_t>(slot);
        manager->instances.Append(instance);
        return instance;
    }
    LegacyAnimationParams params{};
};

// The class records keep pointers to these helpers, hence objects that live as long as the
// program.
TrackHelper gKeyframeTrackHelper(TrackFilter::Plain);
TrackHelper gKeyframeTrackRotationHelper(TrackFilter::Rotation);
TrackHelper gKeyframeMatrixTrackHelper(TrackFilter::Matrix);
TrackHelper gKeyframeColourTrackHelper(TrackFilter::Colour);
KeyHelper gKeyframeHelper(false);
// Lists the same keys as gKeyframeHelper. It is a separate object because AddClass stores the
// class record in the helper: shared between two classes, it would keep the record of the last one
// registered.
KeyHelper gKeyframeSubHelper(false);
KeyHelper gKeyframeVectorHelper(true);
EventHelper gKeyframeEventHelper;
LegacyKeyHelper gLegacyKeyframeHelper(true);
LegacyKeyHelper gLegacyKeyframeSubHelper(false);
LegacySubListHelper gLegacyKeyframeSubListHelper;
LegacyListHelper gLegacyKeyframeListHelper;
LegacyEventHelper gLegacyKeyframeEventHelper;
LegacyAnimationHelper gLegacyAnimationHelper;
// Parameter stores of the animation and instance classes, handed to LinkParams in their
// DefineClass functions.
AnimationParams gAnimationParams{};
AnimationInstanceParams gAnimationInstanceParams{};

// ---- definition building blocks ------------------------------------------------------------

constexpr uint32_t kParamsFlags = 0x40020020;
constexpr uint32_t kObjectFlags = 0x40020020;
constexpr uint32_t kSubFlags = 0x20020;
constexpr uint32_t kCompositeFlags = 0x40020000;
constexpr uint32_t kAnimationFlags = 0x40000000;

// Registers the class and gives the helper its record. AnimationInstanceHelper::HandleEvent relies
// on that: it recognises a destroyed animation by the record kept in the animation helper. A class
// without a helper, such as a params class, gets just the record.
EdClassRecord* AddClass(EdClassRegistry* registry, const char* name, EdClassInterface* helper, uint32_t flags,
                        const char* group, const char* menu)
{
    EdClassRecord* record = EdClassRegistry_AddClass(registry, name, helper, flags, group, menu, 1.0f);
    if (record && helper)
        helper->classRecord = record;
    return record;
}

// Ties a class to the class that describes its parameters and to the storage holding their values.
// The store must match the offsets registered for the params class and must outlive the record. If
// either class failed to register, nothing is linked.
void LinkParams(EdClassRecord* object, EdClassRecord* params, void* store)
{
    if (!object || !params)
        return;
    object->parameterClass = params;
    object->parameterObject = store;
    params->classFlags |= 0x10;
}

// "Type" and "EdRef name" of the track and list params.
EdClassRecord* AddTrackParams(EdClassRegistry* registry, const char* name, const char* group)
{
    EdClassRecord* record = AddClass(registry, name, nullptr, kParamsFlags, group, nullptr);
    if (!record)
        return nullptr;
    // The probe exists just to measure member offsets, so changing the layout of
    // KeyframeTrackParams needs no edit here.
    const KeyframeTrackParams probe{};
    EdClass_AddProperty(record, new EdRef(registry, "Int", "Type", EdMemberOffset(probe, probe.type), 4, 0,
                                          EdWidgetStub_IntEnum()));
    EdClass_AddProperty(record, new EdRef(registry, "String", "EdRef name", EdMemberOffset(probe, probe.propertyName),
                                          KeyframeTrackParams::kNameBytes, 0));
    return record;
}

// Editor widget tables: {name, value, 0}, ended by a null name.
const EdWidgetEntry kTransitionTypes[] = {{"Linear", 0, 0}, {"Spline", 1, 0}, {"Snap", 2, 0}, {nullptr, 0, 0}};
const EdWidgetEntry kAnimationPositions[] = {{"Relative", 0, 0}, {"Absolute", 1, 0}, {nullptr, 0, 0}};
// The values are what PlaybackOptions stores. Writing 1 through the property also starts the
// instance.
const EdWidgetEntry kPlaybackOptions[] = {{"Manual", 0, 0}, {"Automatic", 1, 0}, {nullptr, 0, 0}};
// The values must stay equal to those of AnimationPlayMode, since the chosen one is written
// straight into the PlayMode member.
const EdWidgetEntry kPlayModes[] = {{"Stop At End", 0, 0},
                                    {"Looping", 1, 0},
                                    {"Ping Pong", 2, 0},
                                    {"Goto First Frame at End", 3, 0},
                                    {nullptr, 0, 0}};

// The numbers must agree with the cases in EdRefKeyframeList. The order of the calls does not
// matter for that, so number 5 can come last. The legacy flag matters for number 6, which then can
// be read but not written.
void AddTrackProperties(EdClassRegistry* registry, EdClassRecord* record, bool legacy)
{
    auto add = [&](const char* type, const char* name, uint32_t number, uint32_t flags, bool legacyRef,
                   void* widget) {
        EdClass_AddProperty(record, new EdRefKeyframeList(registry, type, name, kNumbered + number, 0, flags,
                                                          legacyRef, widget));
    };
    add("Int", "Type", 1, 0x20008000, legacy, EdWidgetStub_IntEnum());
    add("Vec3", "OriginalValueVec", 6, 0x20008000, legacy, EdWidgetStub_Vector());
    add("Int", "Absolute", 7, 0x20008000, legacy, EdWidgetStub_Int());
    add("Char", "LedFile", 8, 0x20008100, legacy, EdWidgetStub_Char());
    add("Float", "OriginalValue", 5, 0x30008000, false, EdWidgetStub_Float());
}

// Keys of the legacy "Keyframe" class carry no widgets; the others do, the
// transition type with its table where one is given.
void AddKeyProperties(EdClassRegistry* registry, EdClassRecord* record, bool withVector, uint32_t mainFlags,
                      uint32_t splineFlags, bool widgets, const EdWidgetEntry* transitionTable = nullptr)
{
    // With widgets off, the widget is dropped here for every property, so the calls below can be
    // the same for all key classes.
    auto add = [&](const char* type, const char* name, uint32_t number, uint32_t flags, void* widget) {
        EdClass_AddProperty(record, new EdRefKeyframe(registry, type, name, kNumbered + number, 0, flags,
                                                      widgets ? widget : nullptr));
    };
    add("Float", "Frame", 1, mainFlags, EdWidgetStub_Float());
    add("Float", "FrameValue", 2, mainFlags, EdWidgetStub_Float());
    // Left out for "Keyframe 2.0", whose keys hold a single float. The vector class adds number 3
    // itself.
    if (withVector)
        add("Vec3", "FrameValueVec", 3, mainFlags, EdWidgetStub_Vector());
    add("Int", "TransitionType", 4, mainFlags, EdWidgetStub_IntEnum(transitionTable));
    add("Char", "LedFile", 5, 0x20008100, EdWidgetStub_Char());
    add("Float", "Spline_In", 6, splineFlags, EdWidgetStub_Float());
    add("Float", "Spline_Out", 7, splineFlags, EdWidgetStub_Float());
}

void AddEventProperties(EdClassRegistry* registry, EdClassRecord* record)
{
    auto add = [&](const char* type, const char* name, uint32_t number, uint32_t flags, void* widget) {
        EdClass_AddProperty(record,
                            new EdRefKeyframeEvent(registry, type, name, kNumbered + number, 0, flags, widget));
    };
    // The numbers match the cases in EdRefKeyframeEvent; number 4, the slot, has a read case but
    // no write case.
    add("Float", "Frame", 1, 0x20008000, EdWidgetStub_Float());
    add("Int", "Type", 2, 0x20008000, EdWidgetStub_IntEnum());
    add("Int", "Fired", 3, 0x20008000, EdWidgetStub_Int());
    add("Char", "LedFile", 4, 0x20008100, EdWidgetStub_Char());
}

// Describes a member object, or a base, that lies inside the record's objects at the given offset.
// The type is a class name here, and the callers in this group register that class earlier.
void AddEmbedded(EdClassRegistry* registry, EdClassRecord* record, const char* type, const char* name,
                 uint32_t offset, uint32_t flags)
{
    EdClass_AddProperty(record, new EdRef(registry, type, name, offset, 0, flags));
}

// Measures from the KeyframeTrack part of the whole track to the KeyframeTrack part of the
// component. Both ends must be that base, because the registered objects are KeyframeTrack
// pointers and a base need not lie at the start of its object. A component whose base lies 200
// bytes further on gives 200.
template <typename Track, typename Member>
uint32_t SubTrackOffset(const Track& track, const Member& member)
{
    return static_cast<uint32_t>(reinterpret_cast<const char*>(static_cast<const KeyframeTrack*>(&member)) -
                                 reinterpret_cast<const char*>(static_cast<const KeyframeTrack*>(&track)));
}

// Both classes are looked up by name, and if one is not registered yet no link is made and nothing
// is reported. This is why the parts must be defined before the class that holds them.
void AddChild(EdClassRegistry* registry, const char* owner, const char* child)
{
    EdClassRecord* o = EdClassRegistry_FindClass(registry, owner);
    EdClassRecord* c = EdClassRegistry_FindClass(registry, child);
    if (o && c)
        EdClassRegistry_AddChildClass(o, c, c->name, 0);
}

float ReadFloatValue(int32_t typeId, const void* source) { return EdRef::ReadFloat(typeId, source); }

} // namespace

// The old parent is saved before the body replaces it, so scopes can nest: an inner one for a
// track gives way again to the outer one for its animation. Scopes must end in the reverse order
// of their start.
AnimationCreationParent::AnimationCreationParent(void* parent) : m_previous(gCreationParent)
{
    gCreationParent = parent;
}

AnimationCreationParent::~AnimationCreationParent() { gCreationParent = m_previous; }

// ---- shared look-ups ---------------------------------------------------------------------

EdClassRecord* Animation_ResolveClass(const char* name)
{
    // An empty name counts as no class. Otherwise an alias is replaced by the name it stands for
    // before the registry is searched, so older names still find their class.
    if (!name || !name[0])
        return nullptr;
    return EdClassRegistry_FindClass(&gEdClassRegistry, EdClassRegistry_ResolveAlias(&gEdClassRegistry, name));
}

// ---- numbered properties -----------------------------------------------------------------

EdRefNumbered::EdRefNumbered(EdClassRegistry* registry, const char* typeName, const char* name, uint32_t number,
                             int32_t size, uint32_t flags, void* widget)
    : EdRef(registry, typeName, name, number, size, flags, widget)
{
}

// There may be no field behind a numbered property, so the value is written into a buffer of the
// property itself. The pointer stays the same from call to call and the next call overwrites the
// content, so callers must copy what they want to keep. Writing through it does not change the
// object.
void* EdRefNumbered::GetDataPtr(void* object) const
{
    // Cleared first, so a number with no value for this object reads as zeros instead of the value
    // left by the last call.
    std::memset(m_copy, 0, sizeof m_copy);
    if (!object)
        return nullptr;
    GetValue(object, typeIndex, m_copy, static_cast<int32_t>(sizeof m_copy));
    return m_copy;
}

int32_t EdRefAnimationObject::GetValue(void* object, int32_t typeId, void* destination, int32_t limit) const
{
    auto* a = static_cast<Animation*>(object);
    if (!a || !destination)
        return 0;
    // A result of 0 means that nothing was written, either because the number has no case or
    // because the object or destination is null.
    switch (Number()) {
    case 1:
        return CopyText(a->GetName(), destination, limit);
    case 5:
        return WriteFloat(destination, a->EndFrame);
    case 6:
        // Read back as a signed byte, so the value of an animation without a slot stays -1.
        return WriteInt(typeId, destination, static_cast<int8_t>(a->sceneSlot));
    default:
        return 0;
    }
}

int32_t EdRefAnimationObject::SetValue(void* object, int32_t typeId, const void* source, int32_t)
{
    auto* a = static_cast<Animation*>(object);
    if (!a)
        return 0;
    switch (Number()) {
    case 1:
        a->SetName(static_cast<const char*>(source));
        return 1;
    case 5:
        if (!source)
            return 0;
        a->EndFrame = ReadFloatValue(typeId, source);
        return 1;
    case 6:
        if (!source)
            return 0;
        // Narrowed with its sign: a stored 255 comes back as -1, no slot.
        a->sceneSlot = static_cast<int8_t>(ReadInt(typeId, source));
        return 1;
    default:
        return 0;
    }
}

int32_t EdRefLegacyAnimationObject::GetValue(void* object, int32_t typeId, void* destination, int32_t limit) const
{
    auto* i = static_cast<AnimationInstance*>(object);
    // The object is an instance, and its values are spread over two objects: name and end frame
    // live in the animation, the rest in the instance. Without an animation the whole read is
    // refused, even for values of the instance.
    if (!i || !i->animation || !destination)
        return 0;
    switch (Number()) {
    case 1:
        return CopyText(i->animation->GetName(), destination, limit);
    case 2:
        return WriteFloat(destination, i->FPS);
    case 3:
        return WriteInt(typeId, destination, i->PlayMode);
    case 5:
        return CopyText(ShortString_Text(i->GroupName), destination, limit);
    case 6:
        return WriteFloat(destination, i->animation->EndFrame);
    case 7:
        // The instance keeps its slot as an unsigned byte, so -1 is held as 255; the cast turns it
        // back into -1.
        return WriteInt(typeId, destination, static_cast<int8_t>(i->sceneSlot));
    case 8:
        return WriteInt(typeId, destination, i->PlaybackOptions);
    default:
        return 0;
    }
}

int32_t EdRefLegacyAnimationObject::SetValue(void* object, int32_t typeId, const void* source, int32_t)
{
    auto* i = static_cast<AnimationInstance*>(object);
    if (!i || !i->animation)
        return 0;
    const uint32_t n = Number();
    // The two texts are handled before the null test below, because a null group name is a valid
    // value that leaves the group empty.
    if (n == 1) {
        i->animation->SetName(static_cast<const char*>(source));
        return 1;
    }
    if (n == 5) {
        AnimationInstance_SetGroupName(i, static_cast<const char*>(source));
        return 1;
    }
    if (!source)
        return 0;
    switch (n) {
    case 2:
        i->FPS = ReadFloatValue(typeId, source);
        return 1;
    case 3:
        i->PlayMode = ReadInt(typeId, source);
        return 1;
    case 6:
        i->animation->EndFrame = ReadFloatValue(typeId, source);
        return 1;
    case 8:
        i->PlaybackOptions = static_cast<uint8_t>(ReadInt(typeId, source));
        // Choosing automatic starts the instance at once, which also takes the start frame and
        // re-arms the events. Going back to manual changes the option but does not stop an
        // instance that is playing.
        if (i->PlaybackOptions == 1)
            AnimationInstance_SetPlaying(i, 1);
        return 1;
    default:
        return 0;
    }
}

int32_t EdRefAnimationInstance::GetValue(void* object, int32_t typeId, void* destination, int32_t limit) const
{
    auto* i = static_cast<AnimationInstance*>(object);
    if (!i || !destination)
        return 0;
    // Just the two values that need more than a plain member access are numbered here; speed, slot
    // and play mode are registered by offset.
    switch (Number()) {
    case 1:
        return WriteInt(typeId, destination, i->PlaybackOptions);
    case 2:
        return CopyText(ShortString_Text(i->GroupName), destination, limit);
    default:
        return 0;
    }
}

int32_t EdRefAnimationInstance::SetValue(void* object, int32_t typeId, const void* source, int32_t)
{
    auto* i = static_cast<AnimationInstance*>(object);
    if (!i)
        return 0;
    switch (Number()) {
    case 1:
        if (!source)
            return 0;
        i->PlaybackOptions = static_cast<uint8_t>(ReadInt(typeId, source));
        // Same effect as in the legacy property: the switch to automatic starts playback, so
        // loading an automatic instance sets it going.
        if (i->PlaybackOptions == 1)
            AnimationInstance_SetPlaying(i, 1);
        return 1;
    // Null is allowed and empties the group name, so there is no test of the source here.
    case 2:
        AnimationInstance_SetGroupName(i, static_cast<const char*>(source));
        return 1;
    default:
        return 0;
    }
}

EdRefKeyframeList::EdRefKeyframeList(EdClassRegistry* registry, const char* typeName, const char* name,
                                     uint32_t number, int32_t size, uint32_t flags, bool legacy, void* widget)
    : EdRefNumbered(registry, typeName, name, number, size, flags, widget), m_legacy(legacy)
{
}

int32_t EdRefKeyframeList::GetValue(void* object, int32_t typeId, void* destination, int32_t limit) const
{
    auto* t = static_cast<KeyframeTrack*>(object);
    if (!t || !destination)
        return 0;
    switch (Number()) {
    case 1:
        return WriteInt(typeId, destination, t->type);
    case 5:
        // No original value is stored; the value of the first key stands for it, or 0 for a track
        // without keys.
        return WriteFloat(destination, t->keyframes.First() ? t->keyframes.First()->FrameValue : 0.0f);
    case 6:
        // Both tests are needed: number 1 can rewrite the type but not the object's class. The
        // size is 16 bytes when the limit allows it or there is none, else 12, and CopyWords cuts
        // further: limit 0 gives 16, 14 gives 12 and 8 gives 8.
        if (auto* r = dynamic_cast<KeyframeTrackRotation*>(t); r && t->type == kTrackRotation)
            return CopyWords(destination, r->OriginalValueVec, limit >= 16 || limit <= 0 ? 16 : 12, limit);
        return 0;
    case 8:
        return WriteInt(typeId, destination, t->sceneSlot);
    default:
        return 0;
    }
}

int32_t EdRefKeyframeList::SetValue(void* object, int32_t typeId, const void* source, int32_t limit)
{
    auto* t = static_cast<KeyframeTrack*>(object);
    if (!t || !source)
        return 0;
    switch (Number()) {
    case 1:
        // Changes the type field alone; the object keeps the class it was created with. This is
        // why code that needs a rotation track tests the class as well as the type.
        t->type = ReadInt(typeId, source);
        return 1;
    case 6:
        // The legacy property refuses the write, so the vector in a legacy stream is passed over.
        if (m_legacy)
            return 0;
        if (auto* r = dynamic_cast<KeyframeTrackRotation*>(t); r && t->type == kTrackRotation) {
            // Copies 12 bytes for any limit below 16, even 0, so the source must hold at least 12
            // bytes.
            std::memcpy(r->OriginalValueVec, source, limit >= 16 ? 16 : 12);
            return 1;
        }
        return 0;
    default:
        return 0;
    }
}

int32_t EdRefKeyframe::GetValue(void* object, int32_t typeId, void* destination, int32_t limit) const
{
    auto* k = static_cast<Keyframe*>(object);
    if (!k || !destination)
        return 0;
    // What the owning track says decides whether the key counts as a vector key. The plain value
    // and the vector exclude each other: number 2 gives nothing for a rotation key and number 3
    // nothing for any other. A key without an owner counts as plain.
    const bool vector = k->owner && k->owner->type == kTrackRotation;
    switch (Number()) {
    case 1:
        return WriteFloat(destination, k->Frame);
    case 2:
        return vector ? 0 : WriteFloat(destination, k->FrameValue);
    case 3:
        // The class is tested along with the owner's type, because a track's type can be rewritten
        // while its keys stay what they were.
        if (auto* v = dynamic_cast<KeyframeVector*>(k); v && vector)
            return CopyWords(destination, v->FrameValueVec, limit >= 16 || limit <= 0 ? 16 : 12, limit);
        return 0;
    case 4:
        return WriteInt(typeId, destination, k->TransitionType);
    case 5:
        return WriteInt(typeId, destination, k->sceneSlot);
    case 6:
        return WriteFloat(destination, k->Spline_In);
    case 7:
        return WriteFloat(destination, k->Spline_Out);
    default:
        return 0;
    }
}

int32_t EdRefKeyframe::SetValue(void* object, int32_t typeId, const void* source, int32_t limit)
{
    auto* k = static_cast<Keyframe*>(object);
    if (!k || !source)
        return 0;
    const bool vector = k->owner && k->owner->type == kTrackRotation;
    switch (Number()) {
    case 1:
        k->SetFrame(ReadFloatValue(typeId, source));
        return 1;
    case 2:
        // A rotation key takes its value through number 3, so a float sent to it is refused rather
        // than stored where nothing would read it back through this property.
        if (vector)
            return 0;
        k->FrameValue = ReadFloatValue(typeId, source);
        return 1;
    case 3:
        if (auto* v = dynamic_cast<KeyframeVector*>(k); v && vector) {
            // As with the track's vector, a limit below 16 still copies 12 bytes, which the source
            // must provide.
            std::memcpy(v->FrameValueVec, source, limit >= 16 ? 16 : 12);
            return 1;
        }
        return 0;
    case 4:
        k->TransitionType = ReadInt(typeId, source);
        return 1;
    case 6:
        k->Spline_In = ReadFloatValue(typeId, source);
        return 1;
    case 7:
        k->Spline_Out = ReadFloatValue(typeId, source);
        return 1;
    default:
        return 0;
    }
}

int32_t EdRefKeyframeEvent::GetValue(void* object, int32_t typeId, void* destination, int32_t) const
{
    auto* e = static_cast<KeyframeEvent*>(object);
    if (!e || !destination)
        return 0;
    switch (Number()) {
    case 1:
        return WriteFloat(destination, e->Frame);
    case 2:
        return WriteInt(typeId, destination, e->Type);
    case 3:
        return WriteInt(typeId, destination, e->Fired);
    case 4:
        // The slot can be read through this property, but SetValue has no case for it.
        return WriteInt(typeId, destination, e->sceneSlot);
    default:
        return 0;
    }
}

int32_t EdRefKeyframeEvent::SetValue(void* object, int32_t typeId, const void* source, int32_t)
{
    auto* e = static_cast<KeyframeEvent*>(object);
    if (!e || !source)
        return 0;
    switch (Number()) {
    case 1:
        e->Frame = ReadFloatValue(typeId, source);
        return 1;
    case 2:
        e->Type = ReadInt(typeId, source);
        return 1;
    case 3:
        e->Fired = ReadInt(typeId, source);
        return 1;
    default:
        return 0;
    }
}

// ---- the animation helpers -----------------------------------------------------------------

AnimationHelper* AnimationHelper_Get()
{
    // Made on the first call, so code that runs while other globals are being set up can ask for
    // it too. Every caller gets the same helper, whose class record is filled in by
    // Animation2_DefineClass.
    static AnimationHelper helper;
    return &helper;
}

int32_t AnimationHelper::CountObjects(void*)
{
    // The total over all running levels; the argument is not used.
    int32_t n = 0;
    for (AnimationManager* m : AllManagers())
        n += static_cast<int32_t>(m->animations.count);
    return n;
}

void* AnimationHelper::NextObject(void* current, void*)
{
    return NextInWalk(current, [&](auto yield) {
        for (AnimationManager* m : AllManagers())
            for (Animation* a = m->animations.First(); a; a = CSListHeader<Animation>::Next(a))
                yield(a);
    });
}

void* AnimationHelper::CreateObject(const void* parameters, int32_t, uint32_t, uint32_t,
                                    const EdCreationContext* context)
{
    const auto* p = static_cast<const AnimationParams*>(parameters);
    const int32_t slot = context ? context->sceneSlot : -1;
    // Animations belong to a level's manager; without one nothing would own it.
    AnimationManager* manager = AnimationManager_ForSceneSlot(slot);
    if (!manager)
        return nullptr;
    // A missing record, an empty name or an unknown class gives a null target class, and the
    // animation is made anyway.
    EdClassRecord* targetClass = p ? Animation_ResolveClass(NameText(p->className).text) : nullptr;
    auto* animation = new (std::nothrow) Animation(targetClass);
    if (!animation)
        return nullptr;
    animation->sceneSlot = slot;
    // The manager owns the animation from here on and deletes it when it ends.
    manager->animations.Append(animation);
    return animation;
}

void AnimationHelper::DestroyObject(void* object, uint32_t, uint32_t, EdCreationContext*)
{
    auto* animation = static_cast<Animation*>(object);
    for (AnimationManager* m : AllManagers())
        for (Animation* a = m->animations.First(); a; a = CSListHeader<Animation>::Next(a))
            if (a == animation) {
                // Instances of the same manager may still be playing this animation. They stay in
                // the list but lose the pointer, which would otherwise lead to freed memory; other
                // code takes a null animation as nothing to play.
                for (AnimationInstance* i = m->instances.First(); i; i = CSListHeader<AnimationInstance>::Next(i))
                    if (i->animation == a)
                        i->animation = nullptr;
                m->animations.Unlink(a);
                delete a;
                // Must leave here: the loop would otherwise step on from the animation just
                // deleted.
                return;
            }
}

int AnimationHelper::FillParameters(void* object, void* parameters, uint32_t)
{
    auto* animation = static_cast<Animation*>(object);
    auto* p = static_cast<AnimationParams*>(parameters);
    if (!animation || !p)
        return 0;
    // An animation without a class gets an empty name, which CreateObject reads back as no class.
    CopyName(p->className, animation->targetClass ? animation->targetClass->name : nullptr,
             AnimationParams::kNameBytes);
    return 1;
}

AnimationInstanceHelper* AnimationInstanceHelper_Get()
{
    static AnimationInstanceHelper helper;
    return &helper;
}

AnimationInstanceHelper::AnimationInstanceHelper()
    : EdClassHelper(kManagerAnimation), IFrameworkEventListener(0xFFFFFFFFu)
{
}

// The listener base takes the helper off every list it is on.
AnimationInstanceHelper::~AnimationInstanceHelper() = default;

// Can be called repeatedly: a helper already on the framework's list is not added again, since a
// second entry would bring it each event twice. Without a framework nothing happens, so the call
// has to come after the framework exists.
void AnimationInstanceHelper::Listen()
{
    if (!gGameFramework)
        return;
    // The class has two bases, and the list holds pointers to the listener part. Converting once
    // keeps the comparison and the insertion on the same address.
    auto* self = static_cast<IFrameworkEventListener*>(this);
    for (CMListNode* node = gGameFramework->listeners.first; node; node = node->next)
        if (node->item == self)
            return;
    CMListBase::PushBack(&gGameFramework->listeners, self);
}

int32_t AnimationInstanceHelper::CountObjects(void*)
{
    int32_t n = 0;
    for (AnimationManager* m : AllManagers())
        n += static_cast<int32_t>(m->instances.count);
    return n;
}

void* AnimationInstanceHelper::NextObject(void* current, void*)
{
    return NextInWalk(current, [&](auto yield) {
        for (AnimationManager* m : AllManagers())
            for (AnimationInstance* i = m->instances.First(); i; i = CSListHeader<AnimationInstance>::Next(i))
                yield(i);
    });
}

void* AnimationInstanceHelper::CreateObject(const void* parameters, int32_t mode, uint32_t flags, uint32_t extra,
                                            const EdCreationContext* context)
{
    // The context picks the level, and its manager does the creating. Without a context the
    // container of slot -1 is used, and without a manager nothing is made.
    AnimationManager* manager = AnimationManager_ForSceneSlot(context ? context->sceneSlot : -1);
    if (!manager)
        return nullptr;
    return manager->CreateObject(parameters, mode, flags, extra, context);
}

void AnimationInstanceHelper::DestroyObject(void* object, uint32_t, uint32_t, EdCreationContext*)
{
    for (AnimationManager* m : AllManagers())
        for (AnimationInstance* i = m->instances.First(); i; i = CSListHeader<AnimationInstance>::Next(i))
            if (i == object) {
                // This frees i, so the function returns before the loop can read its link.
                m->RemoveInstance(i);
                return;
            }
}

int AnimationInstanceHelper::FillParameters(void* object, void* parameters, uint32_t)
{
    auto* i = static_cast<AnimationInstance*>(object);
    auto* p = static_cast<AnimationInstanceParams*>(parameters);
    if (!i || !p)
        return 0;
    // The record refers to object, class and animation by name, not by pointer. The object's name
    // can be asked for just when both class and object are bound; otherwise the field stays empty.
    char name[129] = {};
    if (i->binding.targetClass && i->binding.object)
        EdClass_GetObjectName(i->binding.targetClass, i->binding.object, name, sizeof name);
    CopyName(p->object, name, AnimationInstanceParams::kNameBytes);
    CopyName(p->className, i->binding.targetClass ? i->binding.targetClass->name : nullptr,
             AnimationInstanceParams::kNameBytes);
    CopyName(p->animationToPlay, i->animation ? i->animation->GetName() : nullptr,
             AnimationInstanceParams::kNameBytes);
    return 1;
}

// Keeps instances from outliving what they play or move, and starts automatic ones when play
// resumes. The result is 1 on every path, whether or not the event was of interest.
int32_t AnimationInstanceHelper::HandleEvent(uint32_t type, FrameworkEventData* event)
{
    if (type == kEventObjectDestroying) {
        auto* data = dynamic_cast<FrameworkEventDestroyData*>(event);
        // Destructions that carry the flag 0x10, and events whose data is of another type, are
        // passed over.
        if (!data || (data->destroyFlags & 0x10))
            return 1;
        const int32_t slot = data->context ? data->context->sceneSlot : -1;
        // Slot 0 and the level of slot -1 are left out here; their instances are not removed by
        // this event.
        if (slot < 1 || slot >= kSceneSlotCount)
            return 1;
        AnimationManager* manager = AnimationManager_ForSceneSlot(slot);
        if (!manager)
            return 1;
        EdClassRecord* animationClass = AnimationHelper_Get()->classRecord;
        const EdClassRecord* destroyedClass =
            animationClass ? EdClassRegistry_GetClass(animationClass->registry, data->classNumber) : nullptr;
        FrameworkContextRecord context{};
        context.sceneSlot = slot;
        // The first test matters when neither class is known: two null pointers are equal, and any
        // destroyed object would then pass for an animation.
        if (destroyedClass && destroyedClass == animationClass) {
            for (AnimationInstance* i = manager->instances.First(); i;) {
                // Taken before the instance goes, because its link cannot be read afterwards.
                // Several instances may play the same animation, so this loop runs to the end of
                // the list.
                AnimationInstance* next = CSListHeader<AnimationInstance>::Next(i);
                if (i->animation == data->object) {
                    // Goes through the framework where there is one, so that the removal takes the
                    // same path as any other destruction; the manager's own removal is the
                    // fallback.
                    if (gGameFramework)
                        gGameFramework->DestroyObject(this, i, &context, 0, 0, 0);
                    else
                        manager->RemoveInstance(i);
                }
                i = next;
            }
            return 1;
        }
        for (AnimationInstance* i = manager->instances.First(); i; i = CSListHeader<AnimationInstance>::Next(i))
            if (i->binding.object == data->object && !i->binding.member) {
                if (gGameFramework)
                    gGameFramework->DestroyObject(this, i, &context, 0, 0, 0);
                else
                    manager->RemoveInstance(i);
                // The instance just removed cannot be used to step on, so the loop ends with the
                // first match.
                break;
            }
        return 1;
    }
    if (type == kEventPlayResume) {
        // Covers the instances of all running levels. Manual ones are left as they are.
        for (AnimationManager* m : AllManagers())
            for (AnimationInstance* i = m->instances.First(); i; i = CSListHeader<AnimationInstance>::Next(i))
                if (i->PlaybackOptions == 1)
                    AnimationInstance_SetPlaying(i, 1);
    }
    return 1;
}

void AnimationInstanceHelper::UnloadScene(int32_t sceneSlot)
{
    // Unlike the look-ups above, -1 is refused here, so the container outside the numbered slots
    // is not unloaded by this call.
    if (sceneSlot < 0 || sceneSlot >= kSceneSlotCount)
        return;
    if (AnimationManager* manager = AnimationManager_ForSceneSlot(sceneSlot))
        manager->UnloadSlot(sceneSlot);
}

// ---- the definitions, in registration order --------------------------------------------

void Keyframe_DefineClass(EdClassRegistry* registry)
{
    // A top-level legacy key: its helper recomputes the animation's end frame, and its properties
    // carry no widgets.
    EdClassRecord* r = AddClass(registry, "Keyframe", &gLegacyKeyframeHelper, kObjectFlags, "anim", nullptr);
    if (r)
        AddKeyProperties(registry, r, true, 0x8000, 0x8000, false);
}

void KeyframeSub_DefineClass(EdClassRegistry* registry)
{
    // Keys of the components of a legacy matrix or colour track. Their helper leaves the end frame
    // alone.
    EdClassRecord* r = AddClass(registry, "KeyframeSub", &gLegacyKeyframeSubHelper, kSubFlags, "anim", nullptr);
    if (r)
        AddKeyProperties(registry, r, true, 0x20008000, 0x8000, true);
}

void KeyframeSubList_DefineClass(EdClassRegistry* registry)
{
    // The params class comes first, since LinkParams needs its record once the main class exists.
    EdClassRecord* params = AddTrackParams(registry, "Animation SubKeyframe List Params", nullptr);
    EdClassRecord* r =
        AddClass(registry, "KeyframeSubList", &gLegacyKeyframeSubListHelper, kObjectFlags, "anim", nullptr);
    if (!r)
        return;
    AddTrackProperties(registry, r, true);
    LinkParams(r, params, &gLegacyKeyframeSubListHelper.params);
}

void KeyframeList_DefineClass(EdClassRegistry* registry)
{
    // The track lists of a legacy animation. The helper creates real tracks, so they appear under
    // the 2.0 track classes once loaded.
    EdClassRecord* params = AddTrackParams(registry, "Animation Keyframe List Params", nullptr);
    EdClassRecord* r = AddClass(registry, "KeyframeList", &gLegacyKeyframeListHelper, kObjectFlags, "anim", nullptr);
    if (!r)
        return;
    AddTrackProperties(registry, r, true);
    LinkParams(r, params, &gLegacyKeyframeListHelper.params);
}

void KeyframeEvent_DefineClass(EdClassRegistry* registry)
{
    EdClassRecord* r = AddClass(registry, "KeyframeEvent", &gLegacyKeyframeEventHelper, kObjectFlags, "anim", nullptr);
    if (r)
        AddEventProperties(registry, r);
}

void Animation_DefineClass(EdClassRegistry* registry)
{
    EdClassRecord* params = AddClass(registry, "Animation Params", nullptr, 0x20, nullptr, nullptr);
    if (params) {
        const LegacyAnimationParams probe{};
        EdClass_AddProperty(params, new EdRef(registry, "String", "Object name", EdMemberOffset(probe, probe.objectName),
                                              LegacyAnimationParams::kNameBytes, 0x20000000));
        EdClass_AddProperty(params, new EdRef(registry, "String", "Class name", EdMemberOffset(probe, probe.className),
                                              LegacyAnimationParams::kNameBytes, 0x20000000));
    }
    EdClassRecord* r =
        AddClass(registry, "Animation", &gLegacyAnimationHelper, kAnimationFlags, "anim", "Level Editor");
    if (!r)
        return;
    // Texts are given a size and the other types 0. The number ties each property to its case in
    // EdRefLegacyAnimationObject, whose numbers differ from those of the 2.0 class: the end frame
    // is 6 here and 5 there.
    auto add = [&](const char* type, const char* name, uint32_t number, int32_t size, uint32_t flags,
                   void* widget = nullptr) {
        EdClass_AddProperty(
            r, new EdRefLegacyAnimationObject(registry, type, name, kNumbered + number, size, flags, widget));
    };
    add("String", "Name", 1, 253, 0x20008002);
    add("Float", "FPS", 2, 0, 0x8000, EdWidgetStub_Float());
    add("Int", "Play Mode", 3, 0, 0x8000);
    add("Int", "Position", 4, 0, 0x8000);
    add("String", "Group Name", 5, 253, 0x8000);
    add("Float", "EndFrame", 6, 0, 0x20008000, EdWidgetStub_Float());
    add("Char", "LED File", 7, 0, 0x30008100, EdWidgetStub_Char());
    add("Char", "Playback Options", 8, 0, 0x8000);
    LinkParams(r, params, &gLegacyAnimationHelper.params);
    // Both child classes have to be registered by now, or the links are quietly left out.
    AddChild(registry, "Animation", "KeyframeList");
    AddChild(registry, "Animation", "KeyframeEvent");
}

void KeyframeSub2_DefineClass(EdClassRegistry* registry)
{
    // Carries the same class name and properties as the legacy sub key, but with a helper that
    // also walks, counts and removes keys.
    EdClassRecord* r = AddClass(registry, "KeyframeSub", &gKeyframeSubHelper, kSubFlags, "anim", nullptr);
    if (r)
        AddKeyProperties(registry, r, true, 0x20008000, 0x8000, true);
}

void Keyframe2_DefineClass(EdClassRegistry* registry)
{
    EdClassRecord* r = AddClass(registry, "Keyframe 2.0", &gKeyframeHelper, kObjectFlags, "anim", nullptr);
    // Here the transition type gets its table of names, and the vector is left out because these
    // keys hold one float.
    if (r)
        AddKeyProperties(registry, r, false, 0x8000, 0x8000, true, kTransitionTypes);
}

void KeyframeVector2_DefineClass(EdClassRegistry* registry)
{
    EdClassRecord* r = AddClass(registry, "KeyframeVector 2.0", &gKeyframeVectorHelper, kObjectFlags, "anim", nullptr);
    if (!r)
        return;
    // A vector key begins with an ordinary key, so that class is embedded at offset 0 and brings
    // frame, transition and spline values with it. "Keyframe 2.0" must be registered before this.
    AddEmbedded(registry, r, "Keyframe 2.0", "Keyframe", 0, 0);
    // Number 3 is the vector case of EdRefKeyframe, which answers for keys whose track is a
    // rotation track.
    EdClass_AddProperty(r, new EdRefKeyframe(registry, "Vec3", "FrameValueVec", kNumbered + 3, 0, 0x8000,
                                             EdWidgetStub_Vector()));
}

void KeyframeTrack2_DefineClass(EdClassRegistry* registry)
{
    EdClassRecord* params = AddTrackParams(registry, "Animation Keyframe Track Params 2.0", "anim");
    EdClassRecord* r = AddClass(registry, "KeyframeTrack 2.0", &gKeyframeTrackHelper, kObjectFlags, "anim", nullptr);
    if (!r)
        return;
    AddTrackProperties(registry, r, false);
    LinkParams(r, params, &gKeyframeTrackHelper.params);
    // Gives tracks their keys as children; the key class was registered just above in the
    // definition order.
    AddChild(registry, "KeyframeTrack 2.0", "Keyframe 2.0");
}

void KeyframeEvent2_DefineClass(EdClassRegistry* registry)
{
    EdClassRecord* r = AddClass(registry, "KeyframeEvent 2.0", &gKeyframeEventHelper, kObjectFlags, "anim", nullptr);
    if (r)
        AddEventProperties(registry, r);
}

void KeyframeTrackRotation2_DefineClass(EdClassRegistry* registry)
{
    EdClassRecord* params = AddTrackParams(registry, "Animation Keyframe Track Rotation Params  2.0", "anim");
    EdClassRecord* r = AddClass(registry, "KeyframeTrackRotation 2.0", &gKeyframeTrackRotationHelper, kObjectFlags,
                                "anim", nullptr);
    if (!r)
        return;
    // A rotation track is a plain track with vector keys: the shared properties come from the
    // embedded base, and the child class below differs.
    AddEmbedded(registry, r, "KeyframeTrack 2.0", "KeyframeTrack", 0, 0);
    // The rotation class shares the plain track helper's params store.
    LinkParams(r, params, &gKeyframeTrackHelper.params);
    AddChild(registry, "KeyframeTrackRotation 2.0", "KeyframeVector 2.0");
}

void KeyframeMatrixTrack2_DefineClass(EdClassRegistry* registry)
{
    EdClassRecord* params = AddTrackParams(registry, "Keyframe Track Matrix Params 2.0", "anim");
    EdClassRecord* r = AddClass(registry, "KeyframeMatrixTrack 2.0", &gKeyframeMatrixTrackHelper, kCompositeFlags,
                                "anim", "Level Editor");
    if (!r)
        return;
    // Built without a property, just so that the distances to its components can be measured. It
    // is gone when the function returns, while the offsets stay valid for every matrix track.
    const KeyframeTrackMatrix probe(nullptr);
    AddEmbedded(registry, r, "KeyframeTrack 2.0", "KeyframeTrack", 0, 0);
    AddEmbedded(registry, r, "KeyframeTrack 2.0", "PositionX", SubTrackOffset(probe, probe.PositionX), ED_REF_CLASS);
    AddEmbedded(registry, r, "KeyframeTrack 2.0", "PositionY", SubTrackOffset(probe, probe.PositionY), ED_REF_CLASS);
    AddEmbedded(registry, r, "KeyframeTrack 2.0", "PositionZ", SubTrackOffset(probe, probe.PositionZ), ED_REF_CLASS);
    // Rotation is embedded under its own class because its keys are vectors; the other six
    // components are plain float tracks.
    AddEmbedded(registry, r, "KeyframeTrackRotation 2.0", "Rotation", SubTrackOffset(probe, probe.Rotation),
                ED_REF_CLASS);
    AddEmbedded(registry, r, "KeyframeTrack 2.0", "ScaleX", SubTrackOffset(probe, probe.ScaleX), ED_REF_CLASS);
    AddEmbedded(registry, r, "KeyframeTrack 2.0", "ScaleY", SubTrackOffset(probe, probe.ScaleY), ED_REF_CLASS);
    AddEmbedded(registry, r, "KeyframeTrack 2.0", "ScaleZ", SubTrackOffset(probe, probe.ScaleZ), ED_REF_CLASS);
    LinkParams(r, params, &gKeyframeMatrixTrackHelper.params);
}

void KeyframeColourTrack2_DefineClass(EdClassRegistry* registry)
{
    EdClassRecord* params = AddTrackParams(registry, "Keyframe Track Colour Params 2.0", "anim");
    EdClassRecord* r = AddClass(registry, "KeyframeColourTrack 2.0", &gKeyframeColourTrackHelper, kCompositeFlags,
                                "anim", "Level Editor");
    if (!r)
        return;
    // A throwaway track for measuring, as with the matrix track; its three components are all
    // plain float tracks.
    const KeyframeTrackColour probe(nullptr);
    AddEmbedded(registry, r, "KeyframeTrack 2.0", "KeyframeTrack", 0, 0);
    AddEmbedded(registry, r, "KeyframeTrack 2.0", "ColourR", SubTrackOffset(probe, probe.ColourR), ED_REF_CLASS);
    AddEmbedded(registry, r, "KeyframeTrack 2.0", "ColourG", SubTrackOffset(probe, probe.ColourG), ED_REF_CLASS);
    AddEmbedded(registry, r, "KeyframeTrack 2.0", "ColourB", SubTrackOffset(probe, probe.ColourB), ED_REF_CLASS);
    LinkParams(r, params, &gKeyframeColourTrackHelper.params);
}

void Animation2_DefineClass(EdClassRegistry* registry)
{
    EdClassRecord* params = AddClass(registry, "Animation 2.0 Params", nullptr, 0x20, nullptr, nullptr);
    // The offset is written as a plain 0, so className has to remain the first member of
    // AnimationParams.
    if (params)
        EdClass_AddProperty(params, new EdRef(registry, "String", "Class name", 0, AnimationParams::kNameBytes,
                                              0x20000000));
    AnimationHelper* helper = AnimationHelper_Get();
    EdClassRecord* r = AddClass(registry, "Animation 2.0", helper, kAnimationFlags, "anim", "Level Editor");
    if (!r)
        return;
    auto add = [&](const char* type, const char* name, uint32_t number, int32_t size, uint32_t flags,
                   void* widget = nullptr) {
        EdClass_AddProperty(r,
                            new EdRefAnimationObject(registry, type, name, kNumbered + number, size, flags, widget));
    };
    // The numbers belong to EdRefAnimationObject and must follow its cases; they are not the ones
    // of the legacy class.
    add("String", "Name", 1, 253, 0x20008002);
    add("Int", "Position", 4, 0, 0x8000, EdWidgetStub_IntEnum(kAnimationPositions));
    add("Float", "EndFrame", 5, 0, 0x20008000, EdWidgetStub_Float());
    add("Char", "LED File", 6, 0, 0x30008100, EdWidgetStub_Char());
    LinkParams(r, params, &gAnimationParams);
    // Links the five part classes, which are found by name, so this function has to run after
    // those that define them.
    AddChild(registry, "Animation 2.0", "KeyframeTrack 2.0");
    AddChild(registry, "Animation 2.0", "KeyframeTrackRotation 2.0");
    AddChild(registry, "Animation 2.0", "KeyframeMatrixTrack 2.0");
    AddChild(registry, "Animation 2.0", "KeyframeColourTrack 2.0");
    AddChild(registry, "Animation 2.0", "KeyframeEvent 2.0");
}

void AnimationInstance2_DefineClass(EdClassRegistry* registry)
{
    EdClassRecord* params = AddClass(registry, "Animation Instance Params 2.0", nullptr, 0x20, nullptr, nullptr);
    if (params) {
        // Measures the three name fields. AnimationInstanceHelper::FillParameters fills the same
        // fields, so a record can be written from one instance and used to create another.
        const AnimationInstanceParams probe{};
        EdClass_AddProperty(params, new EdRef(registry, "String", "Object", EdMemberOffset(probe, probe.object),
                                              AnimationInstanceParams::kNameBytes, 0x20000000));
        EdClass_AddProperty(params, new EdRef(registry, "String", "Class", EdMemberOffset(probe, probe.className),
                                              AnimationInstanceParams::kNameBytes, 0x20000000));
        EdClass_AddProperty(params, new EdRef(registry, "String", "Animation to play",
                                              EdMemberOffset(probe, probe.animationToPlay),
                                              AnimationInstanceParams::kNameBytes, 0x20000000));
    }
    AnimationInstanceHelper* helper = AnimationInstanceHelper_Get();
    EdClassRecord* r = AddClass(registry, "Animation Instance 2.0", helper, kAnimationFlags, "anim", "Level Editor");
    if (!r)
        return;
    // Gives the offsets of members that the editor may read and write directly in the record.
    const AnimationInstance probe{};
    EdClass_AddProperty(r, new EdRef(registry, "float", "FPS", EdMemberOffset(probe, probe.FPS), 0, 0x8000,
                                     EdWidgetStub_Float()));
    EdClass_AddProperty(r, new EdRef(registry, "char", "LEDid", EdMemberOffset(probe, probe.sceneSlot), 0,
                                     0x10008100));
    // Numbered instead of given by offset, because writing these two does more than store a value:
    // the option can start playback, and the group name is a heap string that has to be replaced
    // as a whole.
    EdClass_AddProperty(r, new EdRefAnimationInstance(registry, "Char", "Playback Options", kNumbered + 1, 0, 0x8000,
                                                      EdWidgetStub_CharEnum(kPlaybackOptions)));
    EdClass_AddProperty(r, new EdRefAnimationInstance(registry, "String", "Group Name", kNumbered + 2, 128, 0x8000));
    EdClass_AddProperty(r, new EdRef(registry, "Int", "Play Mode", EdMemberOffset(probe, probe.PlayMode), 0, 0x8000,
                                     EdWidgetStub_IntEnum(kPlayModes)));
    LinkParams(r, params, &gAnimationInstanceParams);
    // Comes last, when the class is registered. Defining the class again adds no second entry, as
    // Listen checks for one.
    helper->Listen();
}

EdClassManager* AnimationManager_Create(LevelContainer* container)
{
    // Gives null when memory runs out instead of throwing, so the caller has to test the result.
    return new (std::nothrow) AnimationManager(container);
}
