// Post-effect level objects, their pool manager and the "PostEffect" class.
#include "gameapi/lights/PostEffectObjects.h"

#include "gameapi/editor/EdClassDefinitions.h"
#include "gameapi/editor/EdObjectStream.h"
#include "gameapi/framework/FrameworkEvent.h"
#include "gameapi/framework/GameFramework.h"
#include "gameapi/levels/LevelContainer.h"
#include "gameapi/levels/LevelEditor.h"
#include "gameapi/lights/RyPostEffectsBlend.h"

#include <cmath>
#include <cstring>
#include <new>

namespace {

// The one helper shared by this code, made on first use by PostEffectHelper_Get and cleared by its
// destructor. It can be null, so readers test it first.
PostEffectHelper* gPostEffectHelper = nullptr;

// Where a property lives.
enum Block : int32_t {
    // The values up to kOuter name fields of the record itself. From kBloom on, each value names a
    // parameter block that BlockOf resolves.
    kType,
    kEnabled,
    kPosition,
    kInner,
    kOuter,
    kBloom,
    kDof,
    kExposure,
    kColour,
    kSsao,
    kRing,
    kFog,
    kLens,
    kMotionBlur,
    kWater,
};

// One row of the class definition. The block ends up in the property's extra word. For parameter
// blocks the name is also the key by which the value is looked up, so changing its text changes
// which value is reached.
struct PropertyRow {
    const char* name;
    const char* type;
    int32_t block;
    uint32_t flags;
};

constexpr uint32_t kHidden = 0x10000000;

// PostEffect_DefineClass registers the rows in this order.
const PropertyRow kProperties[] = {
    {"Type", "Int", kType, 0x8000},
    {"Enabled", "Int", kEnabled, 0},
    {"Position", "Vec3", kPosition, 0x8},
    {"Inner Radius", "Float", kInner, 0},
    {"Outer Radius", "Float", kOuter, 0},
    {"Bloom Hide Original Image", "Int", kBloom, 0},
    {"Bloom Source Available", "Int", kBloom, 0},
    {"Bloom Start Angle", "Float", kBloom, 0},
    {"Bloom End Angle", "Float", kBloom, 0},
    {"Bloom Min Intensity", "Float", kBloom, 0},
    {"Bloom Max Intensity", "Float", kBloom, 0},
    {"Bloom Fragment Glow Factor", "Float", kBloom, 0},
    {"Bloom Source Direction", "Vec3", kBloom, 0x8},
    {"Bloom Source Inner Intensity", "Float", kBloom, 0},
    {"Bloom Source Inner Radius", "Float", kBloom, 0},
    {"Bloom Source Outer Intensity", "Float", kBloom, 0},
    {"Bloom Source Outer Radius", "Float", kBloom, 0},
    {"Bloom Source Falloff Power", "Float", kBloom, 0},
    {"Bloom Threshold (Last-Gen)", "Float", kBloom, 0},
    {"Bloom Intensity (Last-Gen)", "Float", kBloom, 0},
    {"Bloom Factor (Next-Gen)", "Float", kBloom, 0},
    {"DOF Slow HD Mode", "Int", kDof, 0},
    {"DOF Aperture", "Float", kDof, kHidden},
    {"DOF Focal Length", "Float", kDof, kHidden},
    {"DOF FStop", "Float", kDof, 0},
    {"DOF Focal Plane", "Float", kDof, 0},
    {"DOF Blur Passes", "Int", kDof, 0},
    {"DOF Technique", "Int", kDof, 0},
    {"Exposure Max Exposure", "Float", kExposure, 0},
    {"Exposure Min Exposure", "Float", kExposure, 0},
    {"Exposure Ideal Luminance", "Float", kExposure, 0},
    {"Exposure Bright Adapt Speed", "Float", kExposure, 0},
    {"Exposure Dark Adapt Speed", "Float", kExposure, 0},
    {"Exposure Contrast Control", "Float", kExposure, 0},
    {"Process Colour Gain", "Float", kColour, 0},
    {"Process Colour Brightness", "Float", kColour, 0},
    {"Process Colour Contrast", "Float", kColour, 0},
    {"Process Colour Saturation", "Float", kColour, 0},
    {"Process Colour Gamma", "Float", kColour, 0},
    {"Process Colour Cyan-Red", "Float", kColour, 0},
    {"Process Colour Magenta-Green", "Float", kColour, 0},
    {"Process Colour Yellow-Blue", "Float", kColour, 0},
    {"Process Colour", "Colour3", kColour, 0},
    {"Film Grain Noise", "Float", kColour, 0},
    {"Film Grain Exposure Boost", "Float", kColour, 0},
    {"Film Grain Size", "Float", kColour, 0},
    {"SSAO Trace Radius", "Float", kSsao, 0},
    {"SSAO Angle Bias", "Float", kSsao, 0},
    {"SSAO Linear Attenuation", "Float", kSsao, 0},
    {"SSAO Contrast", "Float", kSsao, 0},
    {"SSAO Near Falloff Start", "Float", kSsao, 0},
    {"SSAO Near Falloff Range", "Float", kSsao, 0},
    {"SSAO Far Falloff Start", "Float", kSsao, 0},
    {"SSAO Far Falloff Range", "Float", kSsao, 0},
    {"Fog Colour", "Colour3", kFog, 0},
    {"Ring Glass Scroll Speed", "Float", kRing, 0},
    {"Ring Glass Map Scale", "Float", kRing, 0},
    {"Ring Smear Colour Scale", "Float", kRing, 0},
    {"Ring Smear Alpha Factor", "Float", kRing, 0},
    {"Ring Blur LOD Scale", "Float", kRing, 0},
    {"Ring Normal Scale", "Float", kRing, 0},
    {"Ring Tangent Scale", "Float", kRing, 0},
    {"Ring Dir Offset Variance", "Float", kRing, 0},
    {"Ring Dir Offset Min Time", "Float", kRing, 0},
    {"Ring Dir Offset Max Time", "Float", kRing, 0},
    {"Ring Base Speed", "Float", kRing, 0},
    {"Ring Speed Variance", "Float", kRing, 0},
    {"Ring Speed Min Time", "Float", kRing, 0},
    {"Ring Speed Max Time", "Float", kRing, 0},
    {"Ring Dir Select Min Time", "Float", kRing, 0},
    {"Ring Dir Select Max Time", "Float", kRing, 0},
    {"Ring Dir Select Min", "Float", kRing, 0},
    {"Ring Dir Select Max", "Float", kRing, 0},
    {"Ring Colour Scale Min Time", "Float", kRing, 0},
    {"Ring Colour Scale Max Time", "Float", kRing, 0},
    {"Ring Colour Scale Min", "Float", kRing, 0},
    {"Ring Colour Scale Max", "Float", kRing, 0},
    {"Ring Num Accum Textures", "Int", kRing, 0},
    {"Fog Colour", "Colour3", kFog, 0},
    {"Fog Near", "Float", kFog, 0},
    {"Fog Far", "Float", kFog, 0},
    {"Fog Density", "Float", kFog, 0},
    {"Fog Height", "Float", kFog, 0},
    {"Fog Multiplier", "Float", kFog, 0},
    {"Fog Near (Wii)", "Float", kFog, 0},
    {"Fog Far (Wii)", "Float", kFog, 0},
    {"Barrel Distortion", "Float", kLens, 0},
    {"Samples Per Frame", "Int", kMotionBlur, 0},
    {"Center Bias", "Float", kMotionBlur, 0},
    {"Shutter Time", "Float", kMotionBlur, 0},
    {"Jitter Samples", "Int", kMotionBlur, 0},
    {"Sin Scale X", "Float", kWater, 0},
    {"Sin Scale Y", "Float", kWater, 0},
    {"Cos Scale X", "Float", kWater, 0},
    {"Cos Scale Y", "Float", kWater, 0},
    {"Camera Upper Bound", "Float", kWater, 0},
};

// Gives the head of a parameter block inside the record, so the pointer is good only as long as
// the record is. The plain fields give null; GetValue and SetValue deal with those before they get
// here.
RyPostEffectParam* BlockOf(PostEffectRecord* r, int32_t block)
{
    switch (block) {
    case kBloom:
        return &r->bloom.head;
    case kDof:
        return &r->dof.head;
    case kExposure:
        return &r->exposure.head;
    case kColour:
        return &r->colour.head;
    case kSsao:
        return &r->ssao.head;
    case kRing:
        return &r->ring.head;
    case kFog:
        return &r->fog.head;
    case kLens:
        return &r->lens.head;
    case kMotionBlur:
        return &r->motionBlur.head;
    case kWater:
        return &r->water.head;
    default:
        return nullptr;
    }
}

// Object pointers travel through the class system as Placeable pointers turned into void, so the
// way back must pass through Placeable before going down to the effect.
PostEffectObject* AsPostEffect(void* object)
{
    return static_cast<PostEffectObject*>(static_cast<Placeable*>(object));
}

const char* ClassName()
{
    // The registered name is preferred; the constant stands in while there is no helper or its
    // class is not yet defined.
    const PostEffectHelper* helper = gPostEffectHelper;
    return helper && helper->classRecord ? helper->classRecord->name : kRyPostEffectClassName;
}

// The number of values of a property of the type, and whether they are integers.
uint32_t ValueCount(int32_t typeIndex)
{
    // Never more than 3, which is the size of the value arrays in GetValue and SetValue.
    return (typeIndex == ED_TYPE_COLOUR3 || typeIndex == ED_TYPE_VEC3) ? 3u : 1u;
}

} // namespace

// Brings a record to its starting state: at the origin, enabled, with radii 4 and 5 and its ten
// parameter blocks at their defaults. CreateObject relies on it to wipe what an earlier user left
// in a pooled record.
void PostEffectRecord_Reset(PostEffectRecord* r)
{
    if (!r)
        return;
    r->type = 3;
    r->enabled = 1;
    r->words[0] = 0;
    r->position[0] = r->position[1] = r->position[2] = 0.0f;
    r->innerRadius = 4.0f;
    r->outerRadius = 5.0f;
    RyPostEffectParam* order[] = {&r->bloom.head, &r->dof.head,  &r->exposure.head, &r->colour.head,
                                  &r->ssao.head,  &r->lens.head, &r->ring.head,     &r->motionBlur.head,
                                  &r->fog.head,   &r->water.head};
    for (RyPostEffectParam* block : order)
        block->SetDefaults();
    // A separate pass after the defaults, so that each block ends up enabled whatever SetDefaults
    // puts in that field.
    for (RyPostEffectParam* block : order)
        block->enabled = 1;
}

// ---- the object

PostEffectObject::PostEffectObject(int32_t slot, PostEffectRecord* r) : Placeable(slot), record(r)
{
    displayFlags = 0;
    classId = 0;
}

// Only lets go of the record. Its memory belongs to the manager's pool or to whoever supplied it,
// so nothing is freed here.
PostEffectObject::~PostEffectObject() { record = nullptr; }

// Builds an identity matrix with the position in elements 12 to 14, as an effect has no rotation
// or scale. The record must not be null, and m must have room for 16 floats.
void PostEffectObject::GetMatrix(float* m)
{
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    std::memcpy(m, identity, sizeof identity);
    std::memcpy(m + 12, record->position, 3 * sizeof(float));
    m[15] = 1.0f;
}

// Only the translation row is used; rotation and scale are dropped. SetPosition reads four floats,
// so m[15] ends up in positionWord.
void PostEffectObject::SetMatrix(const float* m) { SetPosition(m + 12); }

// Fills four floats. The fourth is positionWord copied bit by bit and not converted, so a position
// that is read and written back leaves that word unchanged.
void PostEffectObject::GetPosition(float* p)
{
    std::memcpy(p, record->position, 3 * sizeof(float));
    std::memcpy(p + 3, &record->positionWord, sizeof(float));
}

void PostEffectObject::SetPosition(const float* p)
{
    std::memcpy(record->position, p, 3 * sizeof(float));
    std::memcpy(&record->positionWord, p + 3, sizeof(float));
}

// Returns the stored word as it is, not reduced to 0 or 1. The "Enabled" property works on the
// same field, so the two ways of switching an effect cannot disagree.
int PostEffectObject::IsVisible() { return record->enabled; }

void PostEffectObject::SetVisible(int visible) { record->enabled = visible; }

// ---- the manager

PostEffectManager::PostEffectManager(LevelContainer* c) : container(c) {}

// Wraps a record in a new object and lists it. The record comes from the caller when the kind is
// kPostEffectSuppliedKind and one is given, otherwise from the first free place in the pool. Null
// means that the pool is full or the allocation failed.
void* PostEffectManager::CreateObject(const void* parameters, int32_t kind, uint32_t, uint32_t,
                                      const EdCreationContext* context)
{
    const auto* source = static_cast<const PostEffectSource*>(parameters);
    PostEffectRecord* r = nullptr;
    // Stays -1 for a supplied record, which the later steps use to tell the two cases apart.
    int32_t pooled = -1;
    if (kind == kPostEffectSuppliedKind && source && source->record) {
        r = source->record;
    } else {
        for (int32_t i = 0; i < kPostEffectPoolSize; ++i) {
            if (!inUse[i]) {
                pooled = i;
                break;
            }
        }
        if (pooled < 0)
            return nullptr;
        r = &records[pooled];
        // A pooled record still holds the values of its last user. A supplied record is not reset,
        // since its contents are what the caller wants shown.
        PostEffectRecord_Reset(r);
    }
    // Without a context the object gets slot -1 and so belongs to no scene slot.
    auto* object = new (std::nothrow) PostEffectObject(context ? context->sceneSlot : -1, r);
    if (!object)
        return nullptr;
    // The place is taken only once the object exists, so a failed allocation leaves it free for
    // the next call.
    if (pooled >= 0)
        inUse[pooled] = 1;
    // With no source the object takes the class name; a supplied source gives its own name or,
    // lacking one, the class name. A source of another kind sets no name here.
    if (!source)
        object->SetName(ClassName());
    else if (kind == kPostEffectSuppliedKind)
        object->SetName(source->name ? source->name : ClassName());
    objects.Append(object);
    // A supplied record keeps the type and enabled state it came with.
    if (pooled >= 0) {
        r->type = 3;
        r->enabled = 1;
    }
    // Converted to Placeable before it becomes a void pointer, to match the cast in AsPostEffect.
    return static_cast<Placeable*>(object);
}

void PostEffectManager::DestroyObject(void* object, uint32_t, uint32_t, EdCreationContext*)
{
    if (!object)
        return;
    PostEffectObject* o = AsPostEffect(object);
    // The pool place is found by address. A supplied record matches none of them, so it is left to
    // its owner and no place is freed.
    for (int32_t i = 0; i < kPostEffectPoolSize; ++i)
        if (&records[i] == o->record)
            inUse[i] = 0;
    o->record = nullptr;
    // The list is walked through the objects themselves, so the object must be off it before it is
    // deleted.
    objects.Unlink(o);
    delete o;
}

// The class argument is ignored because the list holds post effects and nothing else.
int32_t PostEffectManager::CountObjects(EdClassRecord*) { return int32_t(objects.count); }

EdClassRecord* PostEffectManager::GetClass(int32_t index)
{
    // The manager serves a single class, so index 0 is the only one with an answer, and then only
    // once the helper exists.
    if (index != 0 || !gPostEffectHelper)
        return nullptr;
    return gPostEffectHelper->classRecord;
}

// A null current starts the walk at the first object, and a null result ends it. The class
// argument plays no part.
void* PostEffectManager::NextObject(EdClassRecord*, void* current)
{
    PostEffectObject* next =
        current ? CSListHeader<PostEffectObject>::Next(AsPostEffect(current)) : objects.First();
    return next ? static_cast<Placeable*>(next) : nullptr;
}

// The event is cast only after its type has been checked, since the type tells which structure it
// is. The result is 1 whether or not the event was acted on.
int32_t PostEffectManager::HandleThingEvent(uint32_t type, FrameworkEventData* event)
{
    if (type == kEventSceneRemoving && event) {
        const EdCreationContext* context = static_cast<FrameworkEventRemoveSceneData*>(event)->context;
        if (context)
            DestroySceneObjects(context->sceneSlot);
    }
    return 1;
}

// Destroys the objects of one scene slot and leaves those of other slots in the list. Both the
// scene removal event and the helper's UnloadScene end up here; a second call for the same slot
// finds nothing left to do.
void PostEffectManager::DestroySceneObjects(int32_t sceneSlot)
{
    PostEffectHelper* helper = PostEffectHelper_Get();
    const EdClassRecord* record = helper ? helper->classRecord : nullptr;
    // The number identifies the class in the destroy event; it is -1 when the class is not
    // registered.
    const int32_t classNumber = record && record->registry ? EdClassRegistry_IndexOf(record->registry, record) : -1;
    for (PostEffectObject* o = objects.First(); o;) {
        // Fetched first, because the current object may be deleted below and could no longer lead
        // to its neighbour.
        PostEffectObject* next = CSListHeader<PostEffectObject>::Next(o);
        if (o->GetSceneSlot() == sceneSlot) {
            FrameworkContextRecord context{1, sceneSlot, 0};
            // Sent before the object is destroyed, so receivers still find it intact.
            if (gGameFramework)
                gGameFramework->SendDestroyEvent(static_cast<Placeable*>(o), classNumber, 0, 0, 0, &context);
            // The flag is raised only around the destruction itself, not while the event above is
            // being sent.
            gLevelEditor.destroying = 1;
            DestroyObject(static_cast<Placeable*>(o), 0, 0, 0);
            gLevelEditor.destroying = 0;
        }
        o = next;
    }
}

float PostEffect_RecordWeight(const PostEffectRecord* r, const float position[3])
{
    // A missing record weighs nothing, so callers can pass an object's record without testing it.
    return r ? RyPostEffectWeight(*r, position) : 0.0f;
}

uint32_t PostEffectManager_Blend(const PostEffectManager* manager, const float position[3], RyPostEffectSet* out)
{
    return PostEffect_Sample(manager, kRyPostEffectAllTypes, position, out);
}

EdClassManager* PostEffectManager_Create(LevelContainer* container)
{
    // Gives null when memory runs out; otherwise the new manager is the caller's to keep.
    return new (std::nothrow) PostEffectManager(container);
}

// ---- the helper and the class

PostEffectHelper* PostEffectHelper_Get()
{
    if (!gPostEffectHelper)
        gPostEffectHelper = new (std::nothrow) PostEffectHelper();
    // Null if the allocation failed; the pointer then stays null and the next call tries again.
    return gPostEffectHelper;
}

PostEffectHelper::~PostEffectHelper()
{
    // Clears the shared pointer only if it refers to this helper, so destroying another instance
    // does no harm. The next PostEffectHelper_Get then makes a new helper instead of returning a
    // dead one.
    if (gPostEffectHelper == this)
        gPostEffectHelper = nullptr;
}

// Despite the name, repeated calls return the same shared helper.
EdClassInterface* PostEffectHelper_Create() { return PostEffectHelper_Get(); }

void PostEffectHelper::UnloadScene(int32_t sceneSlot)
{
    // Goes from the slot to its container and on to the container's post-effect manager. If the
    // slot or the manager is missing, there is nothing to unload.
    SceneSlot* slot = SceneTable_GetSlotState(&gLevelEditor, sceneSlot);
    auto* manager = slot ? static_cast<PostEffectManager*>(LevelContainer_GetManager(slot->container,
                                                                                     kManagerPostEffect))
                         : nullptr;
    if (manager)
        manager->DestroySceneObjects(sceneSlot);
}

EdRefPostEffectParams::EdRefPostEffectParams(EdClassRegistry* registry, const char* typeName, const char* name,
                                             int32_t block, uint32_t flags)
    : EdRef(registry, typeName, name, 0, 4, flags)
{
    // The offset of 0 and size of 4 given to the base do not locate the value. GetValue and
    // SetValue find it through this block number and, for parameter blocks, the property's name.
    extra = uint32_t(block);
}

// Returns the number of bytes written, or 0 if there is no object, record, destination or such
// property. The destination must have room for 4 bytes, or 12 for a colour or vector.
int32_t EdRefPostEffectParams::GetValue(void* object, int32_t typeId, void* destination, int32_t) const
{
    if (!object || !destination)
        return 0;
    PostEffectRecord* r = AsPostEffect(object)->record;
    if (!r)
        return 0;
    const uint32_t count = ValueCount(typeIndex);
    float values[3] = {};
    switch (int32_t(extra)) {
    case kType:
        values[0] = float(r->type);
        break;
    case kEnabled:
        values[0] = float(r->enabled);
        break;
    case kPosition:
        std::memcpy(values, r->position, sizeof values);
        break;
    case kInner:
        values[0] = r->innerRadius;
        break;
    case kOuter:
        values[0] = r->outerRadius;
        break;
    default:
        // A name the block does not know ends the call before the destination is touched.
        if (!RyPostFxGetProperty(BlockOf(r, int32_t(extra)), name, values, count))
            return 0;
    }
    if (typeIndex == ED_TYPE_INT && typeId != ED_TYPE_FLOAT) {
        // Type and enabled are taken straight from the record because a float cannot hold every
        // 32-bit integer: 16777217 would come back as 16777216.
        const int32_t v = (extra == kType) ? r->type : (extra == kEnabled) ? r->enabled : EdFloatToInt32(values[0]);
        std::memcpy(destination, &v, sizeof v);
        return 4;
    }
    // An integer property asked for as a float also comes through here, so an enabled word of 1 is
    // delivered as 1.0.
    std::memcpy(destination, values, count * sizeof(float));
    return int32_t(count * sizeof(float));
}

// The counterpart of GetValue, but it returns 1 for success and 0 for failure, not a byte count.
int32_t EdRefPostEffectParams::SetValue(void* object, int32_t typeId, const void* source, int32_t)
{
    if (!object || !source)
        return 0;
    PostEffectRecord* r = AsPostEffect(object)->record;
    if (!r)
        return 0;
    const uint32_t count = ValueCount(typeIndex);
    float values[3] = {};
    int32_t word = 0;
    // The source is taken as an integer only if the property is one and the caller does not
    // announce a float. Both forms are kept: the word for type and enabled, which must stay exact,
    // and the float for the parameter blocks.
    if (count == 1 && typeId != ED_TYPE_FLOAT && typeIndex == ED_TYPE_INT) {
        std::memcpy(&word, source, sizeof word);
        values[0] = float(word);
    } else {
        std::memcpy(values, source, count * sizeof(float));
        word = EdFloatToInt32(values[0]);
    }
    switch (int32_t(extra)) {
    case kType:
        r->type = word;
        return 1;
    case kEnabled:
        r->enabled = word;
        return 1;
    case kPosition:
        std::memcpy(r->position, values, sizeof values);
        return 1;
    case kInner:
        r->innerRadius = values[0];
        return 1;
    case kOuter:
        r->outerRadius = values[0];
        return 1;
    default:
        // Only the parameter blocks are given the saved class version; the plain fields above are
        // stored the same way for any version.
        return RyPostFxSetProperty(BlockOf(r, int32_t(extra)), name, values, count, EdStreamSavedClassVersion) ? 1
                                                                                                                : 0;
    }
}

void PostEffect_DefineClass(EdClassRegistry* registry)
{
    // Each pair leads from an alternative name to the one used in kProperties, so data carrying
    // the first name still finds its property.
    static const char* const kAliases[][2] = {
        {"Exposure Max Luminance", "Exposure Max Exposure"},
        {"Exposure Min Luminance", "Exposure Min Exposure"},
        {"Bloom Threshold", "Bloom Threshold (Last-Gen)"},
        {"Bloom Intensity", "Bloom Intensity (Last-Gen)"},
    };
    // The first alias that cannot be added ends the loop, but the class is still defined.
    for (const auto& alias : kAliases)
        if (!EdClassRegistry_AddAlias(registry, alias[0], alias[1]))
            break;
    PostEffectHelper* helper = PostEffectHelper_Get();
    if (!helper)
        return;
    EdClassRecord* record = EdClassRegistry_AddClass(registry, kRyPostEffectClassName, helper, 0x8000000, "lighting",
                                                     kRyPostEffectClassGroup, 2.2f);
    if (!record)
        return;
    // ClassName, GetClass and DestroySceneObjects reach the class through this pointer, so until
    // it is set they fall back to the constant name, null and -1.
    helper->classRecord = record;
    EdClassRegistry_AddPlaceableHelper(registry, helper);
    // Added before the table's rows, so the placeable part comes ahead of the effect's own
    // properties.
    EdClass_AddProperty(record, new EdRef(registry, "Placeable", "Placeable", 0, 0, 0));
    for (const PropertyRow& row : kProperties)
        EdClass_AddProperty(record, new EdRefPostEffectParams(registry, row.type, row.name, row.block, row.flags));
}
