// Dynamic light level objects, their manager and the "DeferredLight" class.
#include "gameapi/lights/DeferredLights.h"

#include "gameapi/editor/EdClassDefinitions.h"
#include "gameapi/framework/FrameworkEvent.h"
#include "gameapi/framework/GameFramework.h"
#include "gameapi/levels/LevelContainer.h"
#include "gameapi/levels/LevelEditor.h"
#include "ry2api/rycore/ryaccessors2.h"
#include "ry2api/ry3d/rytexread.h"
#include "ry2api/ry3d/ryview.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <new>

// Stays at 1.0 until GatherLights copies the manager's wiiDarkLevel into it.
float gDynamicLightDarkLevel = 1.0f;
// One flag for the whole program, although it is read and written through the "Show Debug"
// property of whichever light is at hand.
uint8_t gDynamicLightShowDebug = 0;

namespace {

// Stored in a property's extra field to pick its case in GetValue and SetValue. 0 is left out
// because it marks a plain member reached by its offset.
enum DynamicLightKey : uint32_t {
    kKeyShowDebug = 1,
    kKeyCastLight = 2,
    kKeyCastShadows = 3,
    kKeyRenderStage = 4,
    kKeyForwardPass = 5,
    kKeyRenderPass = 6,
    kKeyShadingModel = 7,
    kKeyVersion = 8,
    kKeyDarkLevel = 9,
    kKeySpotTexture = 10,
};

// Objects cross the editor interface as void pointers made from Placeable*. The cast has to go
// back through Placeable, because that base need not sit at the light's own address; the manager's
// return values are cast the same way.
DynamicLightObject* AsLight(void* object)
{
    return static_cast<DynamicLightObject*>(static_cast<Placeable*>(object));
}

// (3, 0, 4) has length 5 and gives (0.6, 0, 0.8). A zero vector gives zeros instead of dividing by
// zero.
void Normalise(const float* in, float* out)
{
    const float len = std::sqrt(in[0] * in[0] + in[1] * in[1] + in[2] * in[2]);
    for (int i = 0; i < 3; ++i)
        out[i] = len > 0.0f ? in[i] / len : 0.0f;
}

void Cross(const float* a, const float* b, float* out)
{
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

// Only lights of type 0 are touched, and only while their shadowMode is neither 0 nor 3. SetValue
// calls this after the shadow method or a split size has changed.
void RefreshShadowSplits(RyDynamicLight& light)
{
    if (light.type == 0 && light.shadowMode != 0 && light.shadowMode != 3)
        RyLightNormaliseCascades(&light, 0.0f);
}

// Falls back to the literal name while the helper has no class record, which is the case until
// DeferredDynamicLight_DefineClass has stored one.
const char* ClassName()
{
    const RyDynamicLightEditor* helper = RyDynamicLightEditor_Get();
    return helper->classRecord ? helper->classRecord->name : "DeferredLight";
}

} // namespace

// ---- the object

DynamicLightObject::DynamicLightObject(int32_t slot, const RyDynamicLight* source)
    : Placeable(slot), light(source ? RyDynamicLight(*source) : RyDynamicLight())
{
    // A copied light keeps its source's values; the editor defaults would overwrite them.
    if (!source)
        RyLightSetEditorDefaults(&light);
}

DynamicLightObject::~DynamicLightObject()
{
    ReleaseSpotTexture();
    manager = nullptr;
}

// A handle above 0 is a texture this object holds and must destroy. Zeroing it afterwards makes a
// second call harmless, as when the name is cleared and the object is deleted later.
void DynamicLightObject::ReleaseSpotTexture()
{
    if (spotTextureHandle > 0)
        RyTexDestroy(RyTexFromHandle(spotTextureHandle));
    spotTextureHandle = 0;
}

// Builds a 4x4 frame with the x, y and z axes in the first three rows and the position in the
// last. z is the light's direction, taken as already unit length, and x and y are derived from it
// and an up vector.
void DynamicLightObject::GetMatrix(float* m)
{
    float z[3], up[3], x[3], y[3];
    std::memcpy(z, light.direction, sizeof z);
    // Close to straight up, the X axis stands in for the stored up vector, which could be nearly
    // parallel to z and leave no usable cross product. For z = (0, 1, 0), x becomes (0, 0, 1) and
    // y becomes (1, 0, 0).
    if (z[1] > 0.707f) {
        up[0] = 1.0f;
        up[1] = up[2] = 0.0f;
    } else {
        std::memcpy(up, light.up, sizeof up);
    }
    float c[3];
    Cross(up, z, c);
    Normalise(c, x);
    Cross(z, x, y);
    const float frame[16] = {x[0], x[1], x[2], 0, y[0], y[1], y[2], 0, z[0], z[1], z[2], 0,
                             light.position[0], light.position[1], light.position[2], 1.0f};
    std::memcpy(m, frame, sizeof frame);
}

// The reverse of GetMatrix: floats 12 to 14 are the position, 8 to 10 the direction and 4 to 6 the
// up vector. Scale is lost in the normalising, and the x row is not kept since GetMatrix derives
// it again.
void DynamicLightObject::SetMatrix(const float* m)
{
    std::memcpy(light.position, m + 12, sizeof light.position);
    Normalise(m + 8, light.direction);
    Normalise(m + 4, light.up);
}

// Writes four floats, so p needs room for the w of 1 as well; SetPosition reads just three.
void DynamicLightObject::GetPosition(float* p)
{
    std::memcpy(p, light.position, sizeof light.position);
    p[3] = 1.0f;
}

void DynamicLightObject::SetPosition(const float* p) { std::memcpy(light.position, p, sizeof light.position); }

// ---- the manager

DynamicLightManager::DynamicLightManager(LevelContainer* c) : container(c) {}

DynamicLightManager::~DynamicLightManager()
{
    // DestroyObject unlinks the object before deleting it, so First gives a new one each time and
    // the loop ends on an empty list. No destroy events are sent on this path.
    while (DynamicLightObject* o = objects.First())
        DestroyObject(static_cast<Placeable*>(o), 0, 0, nullptr);
}

// The meaning of parameters depends on kind: a name string for 0 and 32, an existing light to copy
// for 4. For other kinds it is not read, but a non-null value still keeps the default class name
// from being set. Returns null when memory runs out.
void* DynamicLightManager::CreateObject(const void* parameters, int32_t kind, uint32_t, uint32_t,
                                        const EdCreationContext* context)
{
    // Without a creation context the object belongs to no scene slot, marked by -1.
    const int32_t slot = context ? context->sceneSlot : -1;
    const char* naming = (kind == 0 || kind == 32) ? static_cast<const char*>(parameters) : nullptr;
    DynamicLightObject* object;
    const bool copy = kind == 4 && parameters;
    if (copy) {
        const DynamicLightObject* source = AsLight(const_cast<void*>(parameters));
        object = new (std::nothrow) DynamicLightObject(slot, &source->light);
        if (object)
            object->version = source->version;
    } else {
        object = new (std::nothrow) DynamicLightObject(slot, nullptr);
    }
    if (!object)
        return nullptr;
    RyDynamicLightEditor* helper = RyDynamicLightEditor_Get();
    object->classId = uint8_t(helper->placeableNumber);
    if (!parameters)
        object->SetName(ClassName());
    else if (naming)
        object->SetName(naming);
    // A new light is always of type 1 and enabled. When the defaults give another type, shadowKind
    // is set along with it, the same pairing SetValue uses for type 1. A copy keeps its source's
    // type, shadow method and enabled state.
    if (!copy) {
        if (object->light.type != 1) {
            object->light.type = 1;
            object->light.shadowKind = 2;
        }
        object->light.enabled = 1;
    }
    // The light record has a name of its own, so this has to come after the object's name is
    // settled.
    object->light.SetName(object->GetName());
    object->light.flagB = 1;
    objects.Append(object);
    object->manager = this;
    return static_cast<Placeable*>(object);
}

// Expects a Placeable address, as CreateObject returns it. The object must leave the list before
// the delete, or its neighbours would still link to freed memory.
void DynamicLightManager::DestroyObject(void* object, uint32_t, uint32_t, EdCreationContext*)
{
    if (!object)
        return;
    DynamicLightObject* o = AsLight(object);
    objects.Unlink(o);
    o->manager = nullptr;
    delete o;
}

EdClassRecord* DynamicLightManager::GetClass(int32_t index)
{
    return index == 0 ? RyDynamicLightEditor_Get()->classRecord : nullptr;
}

// A null current starts the walk and a null result ends it. The link is read from current itself,
// so a caller that destroys objects must fetch the next one first.
void* DynamicLightManager::NextObject(EdClassRecord*, void* current)
{
    DynamicLightObject* next = current ? CSListHeader<DynamicLightObject>::Next(AsLight(current)) : objects.First();
    return next ? static_cast<Placeable*>(next) : nullptr;
}

int32_t DynamicLightManager::HandleThingEvent(uint32_t type, FrameworkEventData* event)
{
    // Lights go away with their scene. Other events are ignored, and the result is 1 in each case.
    if (type == kEventSceneRemoving && event) {
        const EdCreationContext* context = static_cast<FrameworkEventRemoveSceneData*>(event)->context;
        if (context)
            DestroySceneObjects(context->sceneSlot);
    }
    return 1;
}

void DynamicLightManager::DestroySceneObjects(int32_t sceneSlot)
{
    const EdClassRecord* record = RyDynamicLightEditor_Get()->classRecord;
    // -1 stands for a class that is not registered; the destroy event is then sent with that
    // number.
    const int32_t classNumber = record && record->registry ? EdClassRegistry_IndexOf(record->registry, record) : -1;
    for (DynamicLightObject* o = objects.First(); o;) {
        // Read before the object can be deleted, since the link is stored in the object.
        DynamicLightObject* next = CSListHeader<DynamicLightObject>::Next(o);
        if (o->GetSceneSlot() == sceneSlot) {
            FrameworkContextRecord context{1, sceneSlot, 0};
            // The event goes out while the object still exists, so receivers can look at it.
            if (gGameFramework)
                gGameFramework->SendDestroyEvent(static_cast<Placeable*>(o), classNumber, 0, 0, 0, &context);
            // Raised just around the deletion, so code running inside it can tell that the level
            // editor is destroying an object. It is lowered again before the next light's event is
            // sent.
            gLevelEditor.destroying = 1;
            DestroyObject(static_cast<Placeable*>(o), 0, 0, 0);
            gLevelEditor.destroying = 0;
        }
        o = next;
    }
}

// Hands the lights of active scenes to the views, once per view. It acts in a single stage, so
// being called for each stage does not add lights twice.
void DynamicLightManager::GatherLights(int32_t stage)
{
    if (stage != kDynamicLightGatherStage)
        return;
    for (int32_t view = 0; view < RY_VIEW_COUNT; ++view) {
        for (DynamicLightObject* o = objects.First(); o; o = CSListHeader<DynamicLightObject>::Next(o)) {
            const SceneSlot* slot = SceneTable_GetSlotState(&gLevelEditor, o->GetSceneSlot());
            // Lights of a scene whose slot is missing or inactive stay in the list but are not
            // drawn from here.
            if (!slot || !(slot->flags & kSceneSlotActive))
                continue;
            // The view's own copy of the position, read for lights of shadow kind 1.
            if (view < int32_t(std::size(o->light.focusPoints))) {
                std::memcpy(o->light.focusPoints[view], o->light.position, sizeof(float) * 3);
                o->light.focusPoints[view][3] = 1.0f;
            }
            // Views beyond the end of focusPoints get the light too, just without a position copy
            // of their own.
            RyViewAddDynamicLight(&ryViewTable[view], &o->light);
        }
    }
    gDynamicLightDarkLevel = wiiDarkLevel;
}

EdClassManager* DynamicLightManager_Create(LevelContainer* container)
{
    return new (std::nothrow) DynamicLightManager(container);
}

// ---- the helper

RyDynamicLightEditor* RyDynamicLightEditor_Get()
{
    // Made on the first call and shared from then on: the class definition stores its record here,
    // and the managers and ClassName read it back.
    static RyDynamicLightEditor helper;
    return &helper;
}

// The buffer must hold 32 bytes. It is zeroed first and at most 31 characters are copied, so a
// 40-character name is cut but still terminated. The result is 32 even for a null object, whose
// name is empty.
int32_t RyDynamicLightEditor::GetObjectName(void* object, char* buffer)
{
    if (!buffer)
        return 0;
    std::memset(buffer, 0, 32);
    const char* name = object ? AsLight(object)->GetName() : nullptr;
    if (name)
        std::strncpy(buffer, name, 31);
    return 32;
}

// Streaming fills the members in, so the values that depend on them are brought up to date here:
// the light's own copy of the name and its cascade sizes. The version is set to 1 whatever was
// read.
void RyDynamicLightEditor::AfterStream(void* object, EdStream*)
{
    if (!object)
        return;
    DynamicLightObject* o = AsLight(object);
    o->version = 1;
    o->light.flagB = 1;
    o->light.SetName(o->GetName());
    RyLightNormaliseCascades(&o->light, 0.0f);
}

// Reaches the manager through the slot's container, so it has to run while the slot still has one.
// Without a slot or a manager nothing happens.
void RyDynamicLightEditor::UnloadScene(int32_t sceneSlot)
{
    SceneSlot* slot = SceneTable_GetSlotState(&gLevelEditor, sceneSlot);
    auto* manager = slot ? static_cast<DynamicLightManager*>(LevelContainer_GetManager(slot->container,
                                                                                       kManagerDynamicLight))
                         : nullptr;
    if (manager)
        manager->DestroySceneObjects(sceneSlot);
}

// ---- the properties

EdRefDynamicLightParams::EdRefDynamicLightParams(EdClassRegistry* registry, const char* typeName, const char* name,
                                                 uint32_t offset, uint32_t key, int32_t size, uint32_t flags,
                                                 void* widget)
    : EdRef(registry, typeName, name, offset, size, flags, widget)
{
    // The key is kept in the base class's extra field. Keyed properties are registered with offset
    // 0, so their values are found by the key alone.
    extra = key;
}

// Returns the number of bytes written, or 0 when nothing was. Cast Light, Cast Shadows, Render
// Stage and Forward Pass have no case here: they can be set but not read back.
int32_t EdRefDynamicLightParams::GetValue(void* object, int32_t typeId, void* destination, int32_t limit) const
{
    if (!object || !destination)
        return 0;
    DynamicLightObject* o = AsLight(object);
    auto byte = [&](int32_t v) {
        static_cast<int8_t*>(destination)[0] = int8_t(v);
        return 1;
    };
    switch (extra) {
    case 0:
        return EdRef::GetValue(object, typeId, destination, limit);
    case kKeyShowDebug:
        return byte(gDynamicLightShowDebug);
    case kKeyRenderPass:
        return byte(o->light.viewClass);
    case kKeyShadingModel:
        return byte(o->light.shadowMode);
    case kKeyVersion:
        // Copied bytewise, so the destination needs no particular alignment.
        std::memcpy(destination, &o->version, 4);
        return 4;
    case kKeyDarkLevel: {
        // The dark level belongs to the manager; a light outside one reads as 0.
        const float v = o->manager ? o->manager->wiiDarkLevel : 0.0f;
        std::memcpy(destination, &v, 4);
        return 4;
    }
    case kKeySpotTexture: {
        // A limit of 0 or less means the full name size. With limit 10 and a 14-character name, 9
        // characters are copied and 10 returned, counting the terminator.
        const int32_t capacity = limit > 0 ? std::min(limit, kSpotTextureNameBytes) : kSpotTextureNameBytes;
        const size_t n = std::min(std::strlen(o->spotTexture), size_t(capacity - 1));
        std::memcpy(destination, o->spotTexture, n);
        static_cast<char*>(destination)[n] = '\0';
        return int32_t(n + 1);
    }
    default:
        return 0;
    }
}

int32_t EdRefDynamicLightParams::SetValue(void* object, int32_t typeId, const void* source, int32_t limit)
{
    if (!object || !source)
        return 0;
    DynamicLightObject* o = AsLight(object);
    RyDynamicLight& light = o->light;
    switch (extra) {
    case 0: {
        // The properties of plain members share key 0, so the ones with side effects are
        // recognised by comparing offsets.
        const uint32_t typeAt = EdMemberOffset(*o, light.type);
        const uint32_t methodAt = EdMemberOffset(*o, light.shadowKind);
        const uint32_t rangesAt = EdMemberOffset(*o, light.splitSizes);
        if (memberOffset == typeAt) {
            const int32_t type = ReadInt(typeId, source);
            // A real change of type also resets the shadow method: 1 for type 0, 2 for types 1 and
            // 2. Writing the same type again leaves a method chosen by hand alone.
            if (type != light.type) {
                light.type = type;
                if (type == 0)
                    light.shadowKind = 1;
                else if (type == 1 || type == 2)
                    light.shadowKind = 2;
            }
            return 1;
        }
        const int32_t written = EdRef::SetValue(object, typeId, source, limit);
        // The range is half open, from the first split size up to but not including the byte after
        // the last. The value must be written before the cascades are worked out from it.
        if (memberOffset == methodAt || (memberOffset >= rangesAt && memberOffset < rangesAt + sizeof light.splitSizes))
            RefreshShadowSplits(light);
        return written;
    }
    case kKeyShowDebug:
        gDynamicLightShowDebug = ReadInt(typeId, source) == 1 ? 1 : 0;
        return 1;
    case kKeyCastLight:
        // 1 gives shadowMode 0 and other values give 2.
        light.shadowMode = ReadInt(typeId, source) == 1 ? 0 : 2;
        return 1;
    case kKeyCastShadows:
        // Only 1 has an effect. Cast Light is registered before Cast Shadows, so when both are
        // applied in that order as 1, the mode goes to 0 and then to 1; the other way round it
        // would end at 0.
        if (ReadInt(typeId, source) == 1)
            light.shadowMode = 1;
        return 1;
    case kKeyRenderStage:
    case kKeyForwardPass:
        // The sense is inverted: 0 selects viewClass 1 and other values select 0.
        light.viewClass = ReadInt(typeId, source) == 0 ? 1 : 0;
        return 1;
    case kKeyRenderPass:
        light.viewClass = int8_t(ReadInt(typeId, source));
        return 1;
    case kKeyShadingModel:
        light.shadowMode = int8_t(ReadInt(typeId, source));
        return 1;
    case kKeyVersion:
        o->version = ReadInt(typeId, source);
        return 1;
    case kKeyDarkLevel:
        // Setting this on one light changes it for the whole manager. The global that holds the
        // level follows at the next GatherLights.
        if (o->manager)
            std::memcpy(&o->manager->wiiDarkLevel, source, 4);
        return 1;
    case kKeySpotTexture: {
        // The old texture has to go before its handle is overwritten, or nothing could destroy it
        // any more.
        o->ReleaseSpotTexture();
        const char* text = static_cast<const char*>(source);
        const size_t n = strnlen(text, size_t(kSpotTextureNameBytes - 1));
        std::memcpy(o->spotTexture, text, n);
        o->spotTexture[n] = '\0';
        // Names under three characters, the empty one included, are stored without trying a load,
        // and the handle stays 0.
        if (n >= 3) {
            const int handle = RyTexLoadFile(o->spotTexture);
            // A failed load is kept as 0, which ReleaseSpotTexture skips.
            o->spotTextureHandle = handle > 0 ? handle : 0;
        }
        return 1;
    }
    default:
        return 0;
    }
}

void DeferredDynamicLight_DefineClass(EdClassRegistry* registry)
{
    // Name sits at offset 0, so CreateObject can read the start of a parameter block directly as
    // the name string.
    if (EdClassRecord* params = EdClassRegistry_AddClass(registry, "DeferredLightCreateParams", nullptr, 0x800,
                                                         nullptr, "Level Editor.Lighting", 1.0f))
        EdClass_AddProperty(params, new EdRef(registry, "String", "Name", 0, 32, 0));
    RyDynamicLightEditor* helper = RyDynamicLightEditor_Get();
    EdClassRecord* record = EdClassRegistry_AddClass(registry, "DeferredLight", helper, 0x8080001, "lighting",
                                                     "Level Editor.Lighting", 1.0f);
    if (!record)
        return;
    // Stored before the properties are added, so ClassName and GetClass see the record from here
    // on.
    helper->classRecord = record;
    EdClassRegistry_AddPlaceableHelper(registry, helper);
    // A throwaway light for measuring member offsets. The properties keep the offsets and not its
    // address, so it may end with this function.
    const DynamicLightObject probe(-1, nullptr);
    const RyDynamicLight& l = probe.light;
    // For a value stored in the light itself: the offset locates it, and key 0 sends it to the
    // plain member cases.
    auto field = [&](const char* type, const char* name, const auto& member, int32_t size, uint32_t flags = 0,
                     void* widget = nullptr) {
        EdClass_AddProperty(record, new EdRefDynamicLightParams(registry, type, name, EdMemberOffset(probe, member),
                                                                0, size, flags, widget));
    };
    // For a value that needs converting or lives outside the light record, such as in the manager
    // or a global.
    auto keyed = [&](const char* type, const char* name, uint32_t key, int32_t size, uint32_t flags = 0,
                     void* widget = nullptr) {
        EdClass_AddProperty(record, new EdRefDynamicLightParams(registry, type, name, 0, key, size, flags, widget));
    };
    // Apart from Show Debug, the properties with this flag are other ways of setting viewClass and
    // shadowMode, which Render Pass and Shading Model already cover in full.
    constexpr uint32_t kOld = ED_REF_NOT_SAVED;
    EdClass_AddProperty(record, new EdRef(registry, "Placeable", "Placeable", 0, 0, 0));
    keyed("Int", "Version", kKeyVersion, 4);
    field("Int", "Type", l.type, 4);
    field("Char", "Enabled", l.enabled, 1);
    keyed("Char", "Render Pass", kKeyRenderPass, 1);
    keyed("Char", "Render Stage", kKeyRenderStage, 1, kOld);
    keyed("Char", "Forward Pass", kKeyForwardPass, 1, kOld);
    field("Int", "Importance", l.wordB, 4);
    keyed("Char", "Cast Light", kKeyCastLight, 1, kOld);
    keyed("Char", "Cast Shadows", kKeyCastShadows, 1, kOld);
    keyed("Char", "Shading Model", kKeyShadingModel, 1);
    field("Char", "Terrain Shadows", l.terrainShadows, 1);
    field("Char", "Specials Shadows", l.specialsShadows, 1);
    field("Vec3", "Position", l.position, 12, 0x8, EdWidgetStub_Vector());
    field("Vec3", "Direction", l.direction, 12, 0, EdWidgetStub_Vector());
    field("Float", "Inner Radius", l.attenuationStart, 4);
    field("Float", "Outer Radius", l.range, 4);
    field("Float", "Spot FOV", l.coneAngle, 4);
    field("Float", "Spot Cone Inner FOV", l.innerConeAngle, 4);
    field("Float", "Spot Near Plane", l.nearDistance, 4);
    field("Float", "Spot Aspect Ratio", l.aspect, 4);
    // A texture file name ("*.tex").
    keyed("String", "Spot Texture", kKeySpotTexture, kSpotTextureNameBytes, 0, EdWidgetStub_String());
    field("Colour3", "Base Color", l.colour, 12);
    field("Float", "Ambient Intensity", l.ambientIntensity, 4);
    field("Float", "Diffuse Intensity", l.diffuseIntensity, 4);
    field("Float", "Specular Intensity", l.specularIntensity, 4);
    field("Float", "Shadow Intensity", l.shadowStrength, 4);
    field("Float", "Shadow Falloff Start", l.distanceJ, 4);
    field("Float", "Shadow Falloff End", l.shadowDistance, 4);
    field("Float", "Shadow Z Bias", l.depthBias, 4);
    // Both Shadow Method properties refer to the same member, so setting one changes the other,
    // and either one refreshes the cascades.
    field("Int", "Shadow Method (Dir)", l.shadowKind, 4);
    field("Int", "Shadow Method (Point)", l.shadowKind, 4);
    field("Float", "Shadow Range 0", l.splitSizes[0], 4);
    field("Float", "Shadow Range 1", l.splitSizes[1], 4);
    field("Float", "Shadow Range 2", l.splitSizes[2], 4);
    field("Float", "Shadow Range 3", l.splitSizes[3], 4);
    field("Float", "Shadow Range 4", l.splitSizes[4], 4);
    field("Char", "Dynamic Cascades", l.scaleSplits, 1);
    field("Char", "Soft Shadows", l.softShadows, 1);
    field("Float", "Blocker Radius (mm)", l.blockerRadius, 4);
    field("Float", "Spread Ratio (mm/m)", l.spreadRatio, 4);
    field("Int", "Sample Count", l.sampleCount, 4);
    field("Char", "Noise", l.noise, 1);
    field("Float", "Noise Scale", l.noiseScale, 4);
    field("Float", "Noise Intensity", l.noiseIntensity, 4);
    field("Float", "Shadowmap Overlap", l.marginSize, 4);
    keyed("Float", "Wii Dark level", kKeyDarkLevel, 4);
    keyed("Char", "Show Debug", kKeyShowDebug, 1, kOld);
    field("Char", "createdFromGScene (Hidden)", l.createdFromScene, 1, 0x20000000);
}
