/*
 * Exposes AI areas, locators, links, spawners, locator sets and set references to the level
 * editor. The DefineClass functions register the classes, with helpers that create and destroy
 * objects and with properties that are either plain member offsets or keys served by an EdRef
 * subclass. Set references live in their set, the other objects in the lists of a scene slot's
 * AIManager. References to locators and sets are held as pointers but read and written as list
 * positions, so their targets must be listed first. Helpers keep their class record, from which
 * ClassNumber gets the number sent with framework events.
 */
#include "gameapi/ai/AILocatorClasses.h"

#include "gameapi/ai/AILocatorLinks.h"
#include "gameapi/ai/AINavGroups.h"
#include "gameapi/editor/EdClassDefinitions.h"
#include "gameapi/editor/EdObjectStream.h"
#include "gameapi/framework/FrameworkEvent.h"
#include "gameapi/framework/GameFramework.h"
#include "gameapi/levels/LevelContainer.h"
#include "gameapi/levels/LevelEditor.h"
#include "gameapi/framework/ShortString.h"

#include "ry2api/rycore/rymaths.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <new>

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kUnitsPerDegree = 182.04445f; // 65536 / 360

template <class T>
bool Listed(const CSListHeader<T>& list, const T* object)
{
    // Only addresses are compared and the object asked about is not read, so the question may be
    // put for an object that is in no list. The destroy paths use it as a guard: Unlink must be
    // given an object that this very list holds.
    for (T* o = list.First(); o; o = CSListHeader<T>::Next(o))
        if (o == object)
            return true;
    return false;
}

template <class T>
int32_t IndexIn(const CSListHeader<T>& list, const T* object)
{
    int32_t i = 0;
    for (T* o = list.First(); o; o = CSListHeader<T>::Next(o), ++i)
        if (o == object)
            return i;
    return -1;
}

template <class T>
T* AtIndex(const CSListHeader<T>& list, int32_t index)
{
    // A negative index, which is how the look-ups report no object, gives null. So does an index
    // past the end, because the walk runs off the list: with three entries, index 2 gives the last
    // and index 3 gives null.
    if (index < 0)
        return nullptr;
    T* o = list.First();
    for (int32_t i = 0; o && i < index; ++i)
        o = CSListHeader<T>::Next(o);
    return o;
}

AIManager* DataForContext(const EdCreationContext* context)
{
    // The slot number is checked before the slot table is read, and a slot without a container has
    // no manager. The create methods that call this return null in those cases; once it has
    // succeeded they may read the context without testing it again.
    if (!context || context->sceneSlot < 0 || context->sceneSlot >= kSceneSlotCount)
        return nullptr;
    SceneSlot* slot = SceneTable_GetSlotState(&gLevelEditor, context->sceneSlot);
    return slot && slot->container ? AIManager_Attach(slot->container) : nullptr;
}

// A new record of the context's slot, listed in that slot's AI data.
template <class T>
T* CreateInSlotList(const EdCreationContext* context, CSListHeader<T> AILevelData::*list)
{
    AIManager* data = DataForContext(context);
    if (!data)
        return nullptr;
    T* object = new (std::nothrow) T;
    if (!object)
        return nullptr;
    // The slot is noted on the object because DestroyFromSlotList relies on it to choose the
    // manager whose list it searches.
    object->sceneSlot = context->sceneSlot;
    (data->*list).Append(object);
    return object;
}

// Unlisted from its slot's AI data (when listed there) and deleted.
template <class T>
void DestroyFromSlotList(T* object, CSListHeader<T> AILevelData::*list)
{
    if (!object)
        return;
    // The object leaves the list before it is deleted, or the list would still lead to freed
    // memory. One whose slot has no manager, or that is not listed there, is simply deleted.
    if (AIManager* data = AI_GetSlotData(object->sceneSlot))
        if (Listed(data->*list, object))
            (data->*list).Unlink(object);
    delete object;
}

int32_t ClassNumber(const EdClassInterface* helper)
{
    // The record is filled in by the class's DefineClass function; without a record or its
    // registry the number is -1.
    const EdClassRecord* record = helper ? helper->classRecord : nullptr;
    return record && record->registry ? EdClassRegistry_IndexOf(record->registry, record) : -1;
}

AIConvexLocator* AsLocator(void* object)
{
    // A void pointer carries no type, so it has to be cast back through the placeable part that
    // the editor's pointers address. A direct cast to AIConvexLocator would leave out the pointer
    // adjustment needed when that part does not sit at the start of the object.
    return static_cast<AIConvexLocator*>(static_cast<Placeable*>(static_cast<PlaceableBase*>(object)));
}

int32_t PutFloats(void* destination, const float* values, int32_t count)
{
    // Copying bytes makes no alignment demand on the destination. The result is the number of
    // bytes written, 12 for a vector and 64 for a matrix. No limit is taken, so the caller must
    // bring room for all the values.
    std::memcpy(destination, values, sizeof(float) * size_t(count));
    return int32_t(sizeof(float)) * count;
}

// Rows of the rotation about the vertical axis by a heading.
void HeadingMatrix(uint16_t heading, float* m)
{
    // A full turn is 65536 units, so 0x4000 is 90 degrees: the cosine is about 0 and the sine 1,
    // which makes the first row (0, 0, -1) and the third (1, 0, 0). The last row holds no
    // position; a caller that wants one writes it in afterwards.
    const float a = float(heading) * (2.0f * kPi / 65536.0f);
    const float c = std::cos(a), s = std::sin(a);
    const float r[16] = {c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 0, 0, 0, 1};
    std::memcpy(m, r, sizeof r);
}

uint16_t HeadingFromDegrees(float degrees)
{
    // The mask takes whole turns away: 90 degrees gives 16384, while -90 gives -16384, which
    // becomes 0xC000, the same heading as 270 degrees. The step through a signed integer is needed
    // because converting a negative float straight to an unsigned type is undefined.
    return uint16_t(uint32_t(EdFloatToInt32(degrees * kUnitsPerDegree)) & 0xFFFFu);
}

// The next object of one list of every slot's AI manager, slot by slot.
// The current object's slot is the one whose list holds it, so an object
// whose own slot word disagrees cannot make the walk go round.
template <class T, class Lists>
T* NextInEverySlot(T* current, CSListHeader<T> Lists::*list)
{
    int32_t from = 0;
    if (current) {
        // Within one list no slot has to be found; the current object must still be linked for
        // this step.
        if (T* next = CSListHeader<T>::Next(current))
            return next;
        // Starting past the last slot means that an object found in no list ends the walk instead
        // of beginning it again. For the last object of slot 0, from becomes 1 and the later slots
        // are tried, passing over those with no manager or an empty list.
        from = kSceneSlotCount;
        for (int32_t s = 0; s < kSceneSlotCount; ++s)
            if (AIManager* m = AI_GetSlotData(s); m && Listed(m->*list, current)) {
                from = s + 1;
                break;
            }
    }
    for (int32_t s = from; s < kSceneSlotCount; ++s)
        if (AIManager* m = AI_GetSlotData(s))
            if (T* first = (m->*list).First())
                return first;
    return nullptr;
}

} // namespace

uint16_t AIArea_HeadingFromRow(float x, float z)
{
    const float nz = -z;
    if (nz == 0.0f)
        return x >= 0.0f ? 0 : 0x8000;
    const float turns = std::atan2(x, nz) / (2.0f * kPi);
    return uint16_t(uint32_t(EdFloatToInt32(turns * 65536.0f)) & 0xFFFFu);
}

// Turns the x and z parts of a matrix's first row into 65536ths of a turn; 10430.378 is 65536 / (2
// * pi). The row with x 0 and z -1 gives atan2(1, 0), a quarter turn, so 16384. With z 1 the
// result is -16384, as it is not wrapped to 16 bits.
int32_t AILocator_HeadingFromRow(float m00, float m02)
{
    // Without this branch a half turn could come out negative: for m00 = -1 and m02 = 0 the
    // negated zero makes atan2 return -pi, which is -32768 and not 0x8000.
    if (m02 == 0.0f)
        return m00 >= 0.0f ? 0 : 0x8000;
    return EdFloatToInt32(std::atan2(-m02, m00) * 10430.378f);
}

// ---- areas -----------------------------------------------------------------

void* EdRefAIConvexArea::GetDataPtr(void* object) const
{
    // A member offset with its top bit set is a key for a property that GetValue and SetValue work
    // out, so there is no member address to hand out.
    return (memberOffset & 0x80000000u) ? nullptr : EdRef::GetDataPtr(object);
}

// Writes the value that the key selects and returns 0 when nothing was written. The limit reaches
// only the name; vectors and matrices are written whole, so the destination must have the size the
// property is registered with.
int32_t EdRefAIConvexArea::GetValue(void* object, int32_t, void* destination, int32_t limit) const
{
    if (!object || !destination)
        return 0;
    const AIConvexArea* area = static_cast<const AIConvexArea*>(object);
    switch (memberOffset) {
    case kAreaName:
        return CopyText(ShortString_Text(area->name), destination, limit);
    case kAreaPosition:
        return PutFloats(destination, area->position, 3);
    case kAreaSize:
        return PutFloats(destination, area->size, 3);
    case kAreaAngle:
        return WriteFloat(destination, float(area->heading) / kUnitsPerDegree);
    // Height and radius are views of the size, its y and x parts. Writing one of them therefore
    // shows up in Size as well, and neither touches z.
    case kAreaHeight:
        return WriteFloat(destination, area->size[1]);
    case kAreaRadius:
        return WriteFloat(destination, area->size[0]);
    case kAreaRotation: {
        float m[16];
        HeadingMatrix(area->heading, m);
        return PutFloats(destination, m, 16);
    }
    case kAreaScale: {
        const float m[16] = {area->size[0], 0, 0, 0, 0, area->size[1], 0, 0, 0, 0, area->size[2], 0, 0, 0, 0, 1};
        return PutFloats(destination, m, 16);
    }
    default:
        return 0;
    }
}

int32_t EdRefAIConvexArea::SetValue(void* object, int32_t typeId, const void* source, int32_t)
{
    if (!object)
        return 0;
    AIConvexArea* area = static_cast<AIConvexArea*>(object);
    // The name comes before the null check because null is a valid source here: the old name is
    // freed and no new one is made. The other properties refuse null.
    if (memberOffset == kAreaName) {
        ShortString_Free(&area->name);
        if (source)
            area->name = ShortString_Create(static_cast<const char*>(source));
        return 1;
    }
    if (!source)
        return 0;
    switch (memberOffset) {
    case kAreaPosition:
        std::memcpy(area->position, source, sizeof area->position);
        return 1;
    case kAreaSize:
        std::memcpy(area->size, source, sizeof area->size);
        return 1;
    case kAreaAngle:
        area->heading = HeadingFromDegrees(ReadFloat(typeId, source));
        return 1;
    case kAreaHeight:
        area->size[1] = ReadFloat(typeId, source);
        return 1;
    case kAreaRadius:
        area->size[0] = ReadFloat(typeId, source);
        return 1;
    case kAreaRotation: {
        float m[16];
        std::memcpy(m, source, sizeof m);
        area->heading = AIArea_HeadingFromRow(m[0], m[2]);
        return 1;
    }
    case kAreaScale: {
        // The given matrix multiplies the present size and does not replace it. It is combined
        // with the area's rotation, and the length of each column of the product scales that axis.
        // At heading 0 the rotation is the identity, so a given diagonal of 2, 1, 3 turns a size
        // of (4, 5, 6) into (8, 5, 18).
        float given[16], turn[16], product[16];
        std::memcpy(given, source, sizeof given);
        HeadingMatrix(area->heading, turn);
        RyMtxMul(product, given, turn);
        for (int c = 0; c < 3; ++c) {
            const float x = product[c], y = product[4 + c], z = product[8 + c];
            area->size[c] *= std::sqrt(x * x + y * y + z * z);
        }
        return 1;
    }
    default:
        return 0;
    }
}

AIConvexAreaHelper* AIConvexAreaHelper_Get()
{
    // One helper serves the class for the rest of the program, because its address is handed to
    // the registry and it holds the class record.
    static AIConvexAreaHelper helper;
    return &helper;
}

void* AIConvexAreaHelper::CreateObject(const void*, int32_t, uint32_t, uint32_t, const EdCreationContext* context)
{
    AIManager* data = DataForContext(context);
    if (!data)
        return nullptr;
    // The area is not told its slot, unlike the objects made by CreateInSlotList, so DestroyObject
    // has to look for it.
    AIConvexArea* area = new (std::nothrow) AIConvexArea;
    if (area)
        data->areas.Append(area);
    return area;
}

void AIConvexAreaHelper::DestroyObject(void* object, uint32_t, uint32_t, EdCreationContext*)
{
    if (!object)
        return;
    AIConvexArea* area = static_cast<AIConvexArea*>(object);
    // Each slot's manager is asked in turn until one lists the area; the break relies on an area
    // being in one list at most. An area found nowhere is still deleted.
    for (int32_t s = 0; s < kSceneSlotCount; ++s)
        if (AIManager* data = AI_GetSlotData(s))
            if (Listed(data->areas, area)) {
                data->areas.Unlink(area);
                break;
            }
    delete area;
}

// ---- locators ----------------------------------------------------------------

void* EdRefAIConvexLocator::GetDataPtr(void* object) const
{
    return (memberOffset & 0x80000000u) ? nullptr : EdRef::GetDataPtr(object);
}

int32_t EdRefAIConvexLocator::GetValue(void* object, int32_t, void* destination, int32_t limit) const
{
    if (!object || !destination)
        return 0;
    AIConvexLocator* locator = AsLocator(object);
    switch (memberOffset) {
    case kLocatorName:
        return CopyText(locator->GetName(), destination, limit);
    case kLocatorPosition:
        return PutFloats(destination, &locator->matrix[12], 3);
    // Scale and rotation are not stored apart: both keys read the locator's whole matrix, with the
    // position in elements 12 to 14.
    case kLocatorScale:
    case kLocatorRotation:
        return PutFloats(destination, locator->matrix, 16);
    case kLocatorSets: {
        // A limit of 0 means that none was given. A buffer too short for the mask is refused,
        // since part of the mask would read as a different membership.
        if (limit && limit < int32_t(sizeof(uint64_t)))
            return 0;
        const uint64_t mask = AIConvexLocator_GetSetMask(locator);
        std::memcpy(destination, &mask, sizeof mask);
        return 1;
    }
    default:
        return 0;
    }
}

// Builds the mask from actual membership: bit n stands for the set at place n in the manager's
// list, counted from 0. With sets A, B and C and a locator in A and C the result is 1 | 4 = 5.
// Sets beyond the first 64 have no bit, and unlinking a set shifts the bits of those after it.
// Without a manager there is no list to number the sets by, so the stored mask is returned.
uint64_t AIConvexLocator_GetSetMask(AIConvexLocator* locator)
{
    AIManager* data = locator ? AI_GetSlotData(locator->GetSceneSlot()) : nullptr;
    if (!data)
        return locator ? locator->locatorSets : 0;
    uint64_t mask = 0;
    int n = 0;
    for (AIConvexLocatorSet* set = data->locatorSets.First(); set && n < 64;
         set = CSListHeader<AIConvexLocatorSet>::Next(set), ++n)
        if (std::find(locator->sets.begin(), locator->sets.end(), set) != locator->sets.end())
            mask |= uint64_t(1) << n;
    return mask;
}

void AIConvexLocator_SetSetMask(AIConvexLocator* locator, uint64_t mask)
{
    if (!locator)
        return;
    // The mask is stored before the manager is looked up, so it is kept even when there is none;
    // AIConvexLocator_GetSetMask then returns it as given.
    locator->locatorSets = mask;
    AIManager* data = AI_GetSlotData(locator->GetSceneSlot());
    if (!data)
        return;
    int n = 0;
    for (AIConvexLocatorSet* set = data->locatorSets.First(); set && n < 64;
         set = CSListHeader<AIConvexLocatorSet>::Next(set), ++n) {
        // Each numbered set is brought into line with its bit, so a clear bit takes the locator
        // out. Mask 5 puts it in the first and third sets and removes it from the second. A bit
        // with no set behind it changes no membership.
        if (mask & (uint64_t(1) << n))
            AIConvexLocatorSet_AddLocator(set, locator);
        else
            AIConvexLocatorSet_RemoveLocator(set, locator, 1);
    }
}

int32_t EdRefAIConvexLocator::SetValue(void* object, int32_t, const void* source, int32_t)
{
    if (!object)
        return 0;
    AIConvexLocator* locator = AsLocator(object);
    if (memberOffset == kLocatorName) {
        locator->SetName(static_cast<const char*>(source));
        return 1;
    }
    if (!source)
        return 0;
    switch (memberOffset) {
    case kLocatorPosition:
        locator->SetPosition(static_cast<const float*>(source));
        return 1;
    case kLocatorSets: {
        uint64_t mask;
        // The source is untyped bytes and need not be aligned for a 64-bit read, so it is copied
        // into a local first.
        std::memcpy(&mask, source, sizeof mask);
        AIConvexLocator_SetSetMask(locator, mask);
        return 1;
    }
    case kLocatorScale:
    case kLocatorRotation: {
        // The axes change; the position stays.
        float m[16];
        std::memcpy(m, source, sizeof m);
        std::memcpy(locator->matrix, m, 12 * sizeof(float));
        // The heading repeats what the first row says, so a new rotation has to refresh it or the
        // two would disagree. Writing a scale leaves the heading as it was.
        if (memberOffset == kLocatorRotation)
            locator->heading = AILocator_HeadingFromRow(m[0], m[2]);
        return 1;
    }
    default:
        return 0;
    }
}

AIConvexLocatorHelper* AIConvexLocatorHelper_Get()
{
    static AIConvexLocatorHelper helper;
    return &helper;
}

void* AIConvexLocatorHelper::NextObject(void* current, void*)
{
    // A null current starts at the first slot that has a locator. The pointer is converted on the
    // way in and out because the editor deals in placeable pointers, while the list holds
    // locators.
    AIConvexLocator* next = NextInEverySlot(current ? AsLocator(current) : nullptr, &AIManager::locators);
    return next ? static_cast<PlaceableBase*>(next) : nullptr;
}

void* AIConvexLocatorHelper::CreateObject(const void*, int32_t, uint32_t, uint32_t, const EdCreationContext* context)
{
    AIManager* data = DataForContext(context);
    if (!data)
        return nullptr;
    AIConvexLocator* locator = new (std::nothrow) AIConvexLocator(context->sceneSlot);
    if (!locator)
        return nullptr;
    // The editor renames it; a locator attached to a manager is never unnamed.
    locator->SetName("Locator000");
    data->locators.Append(locator);
    return static_cast<Placeable*>(locator);
}

void AIConvexLocatorHelper::DestroyObject(void* object, uint32_t, uint32_t, EdCreationContext*)
{
    if (!object)
        return;
    AIConvexLocator* locator = AsLocator(object);
    const int32_t slot = locator->GetSceneSlot();
    // A slot number outside the table is not looked up; such a locator is deleted without any
    // search for links or a list.
    if (AIManager* data = slot >= 0 && slot < kSceneSlotCount ? AI_GetSlotData(slot) : nullptr) {
        AIConvexLocatorLinkHelper* links = AIConvexLocatorLinkHelper_Get();
        // Links hold plain pointers to both of their locators, so each link that starts or ends
        // here has to go before the locator does. The next link is read first because destroying a
        // link frees it.
        for (AIConvexLocatorLink* link = data->links.First(); link;) {
            AIConvexLocatorLink* next = CSListHeader<AIConvexLocatorLink>::Next(link);
            if (link->root == locator || link->destination == locator) {
                // The event goes out while the link still exists, so a listener can read it.
                if (gGameFramework) {
                    FrameworkContextRecord context{1, slot, 0};
                    gGameFramework->SendDestroyEvent(link, ClassNumber(links), 0, 0, 0, &context);
                }
                gLevelEditor.destroying = 1;
                links->DestroyObject(link, 0, 0, 0);
                gLevelEditor.destroying = 0;
            }
            link = next;
        }
        if (Listed(data->locators, locator))
            data->locators.Unlink(locator);
    }
    delete locator;
}

// Returns the manager's locator for a name, making one when needed. A locator of that name is kept
// when its key, computed from the position and the two sizes, matches or when its flag 0x40 is
// set. Otherwise it is destroyed and a new one takes its place, so asking for another position
// under the same name replaces the locator.
AIConvexLocator* AIConvexLocatorHelper::CreateLocator(AIManager* manager, const float* position, float s1, float s2,
                                                     uint32_t flags, const char* name, PlaceableBase* linkedObject)
{
    if (!manager || !position)
        return nullptr;
    const uint32_t key = AILocator_Key(position, s1, s2);
    for (AIConvexLocator* l = manager->locators.First(); l;) {
        // Read before the body because l may be deleted in it. The walk goes on after a deletion,
        // so further outdated locators of the same name go too, until one can be kept or the list
        // ends.
        AIConvexLocator* next = CSListHeader<AIConvexLocator>::Next(l);
        const char* own = l->name ? ShortString_Text(l->name) : nullptr;
        // The comparison is case-sensitive, unlike AILevelData_FindLocator, and a null name pairs
        // with locators that have none.
        const bool sameName = name ? own && std::strcmp(own, name) == 0 : !own;
        if (sameName) {
            // Reuse updates only the linked object. The position, sizes and flags of the call are
            // not applied, which matters for a locator that is kept by flag 0x40 although its key
            // differs.
            if (l->key == key || (l->flags & 0x40)) {
                l->linkedObject = linkedObject;
                return l;
            }
            if (gGameFramework) {
                FrameworkContextRecord context{1, manager->sceneIndex, 0};
                gGameFramework->SendDestroyEvent(static_cast<Placeable*>(l), ClassNumber(this), 0, 0, 0, &context);
            }
            // With the locator already out of the list, DestroyObject finds nothing to unlink and
            // goes on to the links attached to it and to the deletion.
            manager->locators.Unlink(l);
            gLevelEditor.destroying = 1;
            DestroyObject(static_cast<Placeable*>(l), 0, 0, nullptr);
            gLevelEditor.destroying = 0;
        }
        l = next;
    }
    auto* l = new (std::nothrow) AIConvexLocator(manager->sceneIndex);
    if (!l)
        return nullptr;
    manager->locators.Append(l);
    l->flags = flags;
    l->SetPosition(position);
    // The search starts 0.1 above the position and the ray of -100.1 ends 100 below it: for y = 5
    // it runs from 5.1 down to -95.
    const float start[3] = {position[0], position[1] + 0.1f, position[2]};
    const float ray[3] = {0.0f, -100.1f, 0.0f};
    l->node = ConvexGraph_FindNodeAt(manager, start, ray, -1, 1);
    l->radius = s1;
    l->height = s2;
    l->SetName(name);
    l->attributes |= kAIAutoCreated;
    // This takes the whole attribute word, so it must follow the line that adds the bit, and it
    // may hold other attributes besides.
    l->autoCreated = l->attributes;
    l->linkedObject = linkedObject;
    // The next call for this name compares against this key; left unset, an unchanged request
    // would not be recognised by it.
    l->key = key;
    // Announced last, once the locator is listed and its fields are filled, because a listener may
    // read it at once.
    if (gGameFramework) {
        FrameworkContextRecord context{1, manager->sceneIndex, 0};
        gGameFramework->SendCreateEvent(static_cast<Placeable*>(l), ClassNumber(this), 0, 0, 0, 4, 0, &context);
    }
    return l;
}

int32_t AI_LocatorIndex(AIManager* data, const AIConvexLocator* locator)
{
    return data && locator ? IndexIn(data->locators, locator) : -1;
}

// ---- links -------------------------------------------------------------------

void* EdRefAIConvexLocatorLink::GetDataPtr(void* object) const
{
    return (memberOffset & 0x80000000u) ? nullptr : EdRef::GetDataPtr(object);
}

int32_t EdRefAIConvexLocatorLink::GetValue(void* object, int32_t typeId, void* destination, int32_t limit) const
{
    if (!object || !destination)
        return 0;
    const AIConvexLocatorLink* link = static_cast<const AIConvexLocatorLink*>(object);
    switch (memberOffset) {
    case kLinkRootLocator:
    case kLinkFromSaveId:
    case kLinkDestinationLocator:
    case kLinkToSaveId: {
        // Four keys share two values: the root and from keys give the root's place, the other two
        // the destination's. The place is worked out on each read, so it moves when an earlier
        // locator is unlinked: a root at place 5 reads as 4 once the locator at place 2 is gone.
        // An end without a locator reads as -1.
        AIManager* data = AI_GetSlotData(link->sceneSlot);
        if (!data)
            return 0;
        const bool root = memberOffset == kLinkRootLocator || memberOffset == kLinkFromSaveId;
        return WriteInt(typeId, destination, AI_LocatorIndex(data, root ? link->root : link->destination));
    }
    case kLinkPosition:
        return PutFloats(destination, link->position, 3);
    case kLinkName: {
        // The copy is capped even when the caller allows more: limits of 0, 100 and 300 give 250,
        // 100 and 250.
        const int32_t cap = limit > 0 ? std::min(limit, 250) : 250;
        return CopyText(ShortString_Text(link->name), destination, cap);
    }
    case kLinkEdgeGroup: {
        const int32_t cap = limit > 0 ? std::min(limit, 32) : 32;
        return CopyText(ShortString_Text(link->edgeGroup), destination, cap);
    }
    case kLinkShortestXZ: {
        // A link that lacks either end reads as 0.
        float distance = 0.0f;
        if (link->root && link->destination) {
            float a[4], b[4];
            link->root->GetPosition(a);
            link->destination->GetPosition(b);
            // This is the gap between two circles in the ground plane: locators 10 apart with
            // radii 3 and 4 leave 3, and with radii 6 and 5 the result is 0, not -1. The negated
            // test also turns a NaN into 0.
            distance = RyVecXZDist(a, b, nullptr) - link->root->GetRadius() - link->destination->GetRadius();
            if (!(distance > 0.0f))
                distance = 0.0f;
        }
        return WriteFloat(destination, distance);
    }
    default:
        return 0;
    }
}

int32_t EdRefAIConvexLocatorLink::SetValue(void* object, int32_t typeId, const void* source, int32_t)
{
    if (!object)
        return 0;
    AIConvexLocatorLink* link = static_cast<AIConvexLocatorLink*>(object);
    // Name and edge group come first because null means something for them: it clears the text.
    // The second switch handles the properties that need data. The shortest distance has a case in
    // neither, so writing it returns 0.
    switch (memberOffset) {
    case kLinkName:
        ShortString_Free(&link->name);
        link->name = source ? ShortString_Create(static_cast<const char*>(source)) : nullptr;
        return 1;
    case kLinkEdgeGroup:
        // Clearing the group leaves the link's name as it was, since the name is rebuilt only for
        // a group that is set.
        ShortString_Free(&link->edgeGroup);
        link->edgeGroup = source ? ShortString_Create(static_cast<const char*>(source)) : nullptr;
        // A link of a group is named after it.
        if (link->edgeGroup)
            AILocatorLink_UpdateName(link);
        return 1;
    default:
        break;
    }
    if (!source)
        return 0;
    switch (memberOffset) {
    case kLinkRootLocator:
    case kLinkFromSaveId:
    case kLinkDestinationLocator:
    case kLinkToSaveId: {
        // The position is turned into a pointer now, against the list as it stands, so locators
        // must be listed before the links that refer to them. A position of -1, or one past the
        // end, clears that end of the link.
        AIManager* data = AI_GetSlotData(link->sceneSlot);
        AIConvexLocator* locator = data ? AtIndex(data->locators, ReadInt(typeId, source)) : nullptr;
        if (memberOffset == kLinkRootLocator || memberOffset == kLinkFromSaveId)
            link->root = locator;
        else
            link->destination = locator;
        return 1;
    }
    case kLinkPosition:
        std::memcpy(link->position, source, sizeof link->position);
        return 1;
    default:
        return 0;
    }
}

AIConvexLocatorLinkHelper* AIConvexLocatorLinkHelper_Get()
{
    static AIConvexLocatorLinkHelper helper;
    return &helper;
}

void* AIConvexLocatorLinkHelper::CreateObject(const void*, int32_t, uint32_t, uint32_t,
                                              const EdCreationContext* context)
{
    // The list is a member of AILevelData, from which AIManager derives, so this expression has
    // the member pointer type that the template takes.
    return CreateInSlotList(context, &AIManager::links);
}

void AIConvexLocatorLinkHelper::DestroyObject(void* object, uint32_t, uint32_t, EdCreationContext*)
{
    DestroyFromSlotList(static_cast<AIConvexLocatorLink*>(object), &AIManager::links);
}

// ---- spawners ----------------------------------------------------------------

AIConvexCreatureHelper* AIConvexCreatureHelper_Get()
{
    static AIConvexCreatureHelper helper;
    return &helper;
}

void* AIConvexCreatureHelper::CreateObject(const void*, int32_t, uint32_t, uint32_t,
                                           const EdCreationContext* context)
{
    AIManager* data = DataForContext(context);
    if (!data)
        return nullptr;
    // The constructor is given the slot because GetValue, SetValue and DestroyObject later find
    // the manager through it.
    AIConvexCreature* creature = new (std::nothrow) AIConvexCreature(context->sceneSlot);
    if (!creature)
        return nullptr;
    data->spawners.Append(creature);
    return static_cast<Placeable*>(creature);
}

// ---- spawner fields -------------------------------------------------------------

AICreatureNameHooks gAICreatureNameHooks;

namespace {

AIConvexCreature* AsCreature(void* object)
{
    return static_cast<AIConvexCreature*>(static_cast<Placeable*>(static_cast<PlaceableBase*>(object)));
}

const char* CharacterName(const AIConvexCreature* c)
{
    // There are three outcomes: without the hook the name reads NO CHARACTER, a hook that returns
    // null gives an empty string, and otherwise the hook's own text is used. The result is never
    // null, so callers may build a std::string from it directly.
    const char* name = gAICreatureNameHooks.characterName ? gAICreatureNameHooks.characterName(c->characterId) : nullptr;
    return gAICreatureNameHooks.characterName ? (name ? name : "") : "NO CHARACTER";
}

int32_t SetIndex(AIManager* data, const AIConvexLocatorSet* set)
{
    // A null manager or set leaves the loop nothing to start from, so the answer is -1, the same
    // as for a set that is not listed.
    int32_t i = 0;
    for (AIConvexLocatorSet* s = data && set ? data->locatorSets.First() : nullptr; s;
         s = CSListHeader<AIConvexLocatorSet>::Next(s), ++i)
        if (s == set)
            return i;
    return -1;
}

} // namespace

void* AIConvexCreatureHelper::NextObject(void* current, void*)
{
    AIConvexCreature* next = NextInEverySlot(current ? AsCreature(current) : nullptr, &AIManager::spawners);
    return next ? static_cast<PlaceableBase*>(next) : nullptr;
}

void* EdRefAIConvexCreature::GetDataPtr(void* object) const
{
    return (memberOffset & 0x80000000u) ? nullptr : EdRef::GetDataPtr(object);
}

int32_t EdRefAIConvexCreature::GetValue(void* object, int32_t typeId, void* destination, int32_t limit) const
{
    if (!object || !destination)
        return 0;
    AIConvexCreature* c = AsCreature(object);
    // Without a manager no property is read here, not even those that need none of its lists.
    // SetValue does go on without one, and there only the locator and set references depend on it.
    AIManager* data = AI_GetSlotData(c->GetSceneSlot());
    if (!data)
        return 0;
    switch (memberOffset) {
    case kCreaturePosition:
        return PutFloats(destination, c->position, 3);
    case kCreatureRotation: {
        float m[16];
        HeadingMatrix(uint16_t(c->yaw), m);
        // The position goes into the last row, so the matrix read here gives the whole placement
        // and not just the turn.
        std::memcpy(&m[12], c->position, sizeof c->position);
        return PutFloats(destination, m, 16);
    }
    case kCreatureAngle:
        // The factor is exactly 360 / 65536, so a yaw of 16384 reads as 90 degrees.
        return WriteFloat(destination, float(int32_t(c->yaw)) * 0.0054931640625f);
    case kCreatureName: {
        static_cast<char*>(destination)[0] = 0;
        // The long name while the placeable's (shorter) name is its start.
        const char* own = c->name ? ShortString_Text(c->name) : "";
        // With a placeable name of Guard and a long name of Guard_North, the long one is shown. If
        // SetName alone later makes it Scout, the long name no longer starts with it and counts as
        // out of date, so Scout is shown. An empty name would be the start of any text, hence the
        // last test.
        const bool longer = c->editorName[0] && std::strncmp(c->editorName, own, std::strlen(own)) == 0 && own[0];
        return CopyText(longer ? c->editorName : own, destination, limit);
    }
    case kCreatureScriptName:
        // At most 15 characters are read, so the copy stays bounded even if the field has no
        // terminator.
        return CopyText(std::string(c->scriptName, strnlen(c->scriptName, 15)).c_str(), destination, limit);
    case kCreatureAIType: {
        // The type is not read from a field: the character id is turned into a name and the name
        // into a type. Without the second hook the answer is -1.
        const int32_t type = gAICreatureNameHooks.nameToAIType ? gAICreatureNameHooks.nameToAIType(CharacterName(c)) : -1;
        return WriteInt(typeId, destination, int16_t(type));
    }
    case kCreatureLocator:
        return WriteInt(typeId, destination, AI_LocatorIndex(data, c->spawnLocator));
    case kCreatureRespawnLocator:
        return WriteInt(typeId, destination, AI_LocatorIndex(data, c->respawnLocator));
    case kCreatureLocatorSet:
        return WriteInt(typeId, destination, SetIndex(data, c->locatorSet));
    case kCreatureCount:
        return WriteInt(typeId, destination, c->creatureCount);
    case kCreaturesPerRow:
        return WriteInt(typeId, destination, c->creaturesPerRow);
    case kCreatureAssignedSet:
        return WriteInt(typeId, destination, c->assignedSet);
    case kCreatureActivateDifficulty:
        return WriteInt(typeId, destination, c->activateDifficulty);
    case kCreatureAITypeName:
        // With the terminator, 31 characters fill the 32 bytes that the property is registered
        // with.
        return CopyText(std::string(CharacterName(c)).substr(0, 31).c_str(), destination, limit);
    default:
        // An unknown key must not reach EdRef, which works with real member offsets.
        return (memberOffset & 0x80000000u) ? 0 : EdRef::GetValue(object, typeId, destination, limit);
    }
}

int32_t EdRefAIConvexCreature::SetValue(void* object, int32_t typeId, const void* source, int32_t limit)
{
    // Null is refused for all properties, the names included, so a spawner's name is cleared with
    // an empty string.
    if (!object || !source)
        return 0;
    AIConvexCreature* c = AsCreature(object);
    AIManager* data = AI_GetSlotData(c->GetSceneSlot());
    switch (memberOffset) {
    case kCreaturePosition:
        c->SetPositionFlags(static_cast<const float*>(source), 0);
        return 12;
    case kCreatureRotation: {
        float m[16];
        std::memcpy(m, source, sizeof m);
        c->yaw = AIArea_HeadingFromRow(m[0], m[2]);
        return 64;
    }
    case kCreatureAngle:
        c->yaw = HeadingFromDegrees(ReadFloat(typeId, source));
        return 4;
    case kCreatureName: {
        // Bounded by the field (and the caller's limit), never by the source.
        const int32_t n = std::min(limit > 0 ? limit : size, size);
        const char* text = static_cast<const char*>(source);
        const size_t length = n > 0 ? strnlen(text, std::min(size_t(n - 1), sizeof c->editorName - 1)) : 0;
        std::memset(c->editorName, 0, sizeof c->editorName);
        std::memcpy(c->editorName, text, length);
        // SetName is given the field and not the source, because the field is sure to be
        // terminated by now. Keeping both names is what lets GetValue choose between them.
        c->SetName(c->editorName);
        return n;
    }
    case kCreatureScriptName: {
        // The terminator is counted here too: without a limit up to 15 characters are copied, with
        // a limit of 8 up to 7. Clearing the field first removes the rest of a longer old name.
        const int32_t n = std::min(limit > 0 ? limit : 16, 16);
        std::memset(c->scriptName, 0, sizeof c->scriptName);
        std::memcpy(c->scriptName, source, strnlen(static_cast<const char*>(source), size_t(std::max(n - 1, 0))));
        return n;
    }
    case kCreatureAIType:
        c->characterId = gAICreatureNameHooks.aiTypeToCharacter
                             ? gAICreatureNameHooks.aiTypeToCharacter(ReadInt(typeId, source))
                             : -1;
        c->itemType = -1;
        return 2;
    case kCreatureAITypeName: {
        const char* text = static_cast<const char*>(source);
        const std::string name(text, strnlen(text, 31));
        const int32_t id = gAICreatureNameHooks.nameToCharacter ? gAICreatureNameHooks.nameToCharacter(name.c_str()) : -1;
        // A name that is not recognised leaves the character as it was. A type number behaves
        // differently: whatever id its hook returns is stored, and -1 when there is no hook.
        if (id != -1)
            c->characterId = id;
        return 32;
    }
    case kCreatureLocator:
        // The reference comes in as a list position and is kept as a pointer. A position of -1,
        // one past the end or a missing manager sets null; the respawn locator and the locator set
        // follow the same rule.
        c->spawnLocator = data ? AtIndex(data->locators, ReadInt(typeId, source)) : nullptr;
        return 4;
    case kCreatureRespawnLocator:
        c->respawnLocator = data ? AtIndex(data->locators, ReadInt(typeId, source)) : nullptr;
        return 4;
    case kCreatureLocatorSet:
        c->locatorSet = data ? AtIndex(data->locatorSets, ReadInt(typeId, source)) : nullptr;
        return 4;
    case kCreatureCount:
        // Only the low eight bits are kept, so values belong in 0 to 255: 300 would be stored as
        // 44. The same holds for the three properties that follow.
        c->creatureCount = uint8_t(ReadInt(typeId, source));
        return 4;
    case kCreaturesPerRow:
        c->creaturesPerRow = uint8_t(ReadInt(typeId, source));
        return 4;
    case kCreatureAssignedSet:
        c->assignedSet = uint8_t(ReadInt(typeId, source));
        return 4;
    case kCreatureActivateDifficulty:
        c->activateDifficulty = uint8_t(ReadInt(typeId, source));
        return 4;
    default:
        return (memberOffset & 0x80000000u) ? 0 : EdRef::SetValue(object, typeId, source, limit);
    }
}

void AIConvexCreatureHelper::DestroyObject(void* object, uint32_t, uint32_t, EdCreationContext*)
{
    if (!object)
        return;
    AIConvexCreature* creature =
        static_cast<AIConvexCreature*>(static_cast<Placeable*>(static_cast<PlaceableBase*>(object)));
    if (AIManager* data = AI_GetSlotData(creature->GetSceneSlot()))
        if (Listed(data->spawners, creature))
            data->spawners.Unlink(creature);
    delete creature;
}

// ---- class definitions ---------------------------------------------------------

namespace {

// Offsets of placeable objects are counted from their placeable part.
template <class Object, class Member>
uint32_t PlaceableFieldOf(const Object& probe, const Member& member)
{
    // The editor's pointer to such an object addresses its placeable part, so an offset counted
    // from the start of the full object would land on the wrong bytes whenever the two addresses
    // differ.
    return EdMemberOffset(static_cast<const Placeable&>(probe), member);
}

} // namespace

void Area_DefineClass(EdClassRegistry* registry)
{
    AIConvexAreaHelper* helper = AIConvexAreaHelper_Get();
    EdClassRecord* record = EdClassRegistry_AddClass(registry, "Area", helper, 0, "ai", "Level Editor.AI", 1.0f);
    if (!record)
        return;
    // The helper needs the record from here on, as ClassNumber reads a class's number through its
    // helper. When the class could not be added, the function has already returned and the helper
    // is left as it was.
    helper->classRecord = record;
    // A default object that serves only to measure member offsets; it is gone when the function
    // returns and no property refers to it.
    const AIConvexArea probe;
    // A keyed property carries a key where a plain one carries a member offset, and
    // EdRefAIConvexArea turns that key into a value. The plain EdRef properties at the end state
    // the real offset and the width of their member.
    auto keyed = [&](const char* type, const char* name, uint32_t key, int32_t size, uint32_t flags) {
        EdClass_AddProperty(record, new EdRefAIConvexArea(registry, type, name, key, size, flags));
    };
    keyed("String", "Name", kAreaName, 250, 0x2);
    keyed("Vec3", "Position", kAreaPosition, 12, 0x8);
    keyed("Vec3", "Size", kAreaSize, 12, 0);
    keyed("Float", "Radius", kAreaRadius, 4, 0x10000000);
    keyed("Float", "Height", kAreaHeight, 4, 0x10000000);
    keyed("Float", "Angle", kAreaAngle, 4, 0x10000000);
    keyed("Mtx", "Scale", kAreaScale, 64, 0x10000000);
    keyed("Mtx", "Rotation", kAreaRotation, 64, 0x10000000);
    EdClass_AddProperty(record, new EdRef(registry, "Char", "LEDFile", EdMemberOffset(probe, probe.ledFile), 1, 0x11000100));
    EdClass_AddProperty(record, new EdRef(registry, "Int", "Attributes", EdMemberOffset(probe, probe.attributes), 4, 0x1));
    EdClass_AddProperty(record, new EdRef(registry, "Int", "Data", EdMemberOffset(probe, probe.data), 4, 0));
}

void Locator_DefineClass(EdClassRegistry* registry)
{
    AIConvexLocatorHelper* helper = AIConvexLocatorHelper_Get();
    EdClassRecord* record =
        EdClassRegistry_AddClass(registry, "Locator", helper, 0x8000001, "ai", "Level Editor.AI", 1.0f);
    if (!record)
        return;
    helper->classRecord = record;
    const AIConvexLocator probe;
    auto keyed = [&](const char* type, const char* name, uint32_t key, int32_t size, uint32_t flags) {
        EdClass_AddProperty(record, new EdRefAIConvexLocator(registry, type, name, key, size, flags));
    };
    auto field = [&](const char* type, const char* name, uint32_t offset, int32_t size, uint32_t flags) {
        EdClass_AddProperty(record, new EdRef(registry, type, name, offset, size, flags));
    };
    keyed("String", "Name", kLocatorName, 250, 0x2);
    keyed("Vec3", "Position", kLocatorPosition, 12, 0x8);
    keyed("Mtx", "Scale", kLocatorScale, 64, 0x10000000);
    keyed("Mtx", "Rotation", kLocatorRotation, 64, 0);
    // These offsets are measured with PlaceableFieldOf because a locator reaches the editor as a
    // pointer to its placeable part. Areas, links and sets are addressed as themselves, so
    // EdMemberOffset on the probe is enough for them.
    field("Float", "Angle", PlaceableFieldOf(probe, probe.angle), 4, 0);
    field("Float", "Radius", PlaceableFieldOf(probe, probe.radius), 4, 0);
    field("Float", "Height", PlaceableFieldOf(probe, probe.height), 4, 0);
    field("Int", "Flags", PlaceableFieldOf(probe, probe.flags), 4, 0);
    field("Int", "Node ID", PlaceableFieldOf(probe, probe.nodeId), 4, 0);
    keyed("Int64", "Locator Sets", kLocatorSets, 8, 0);
    field("Char", "LEDFile", PlaceableFieldOf(probe, probe.ledFile), 1, 0x11000100);
    field("Int", "If Auto Created", PlaceableFieldOf(probe, probe.autoCreated), 4, 0);
    field("Int", "Attributes", PlaceableFieldOf(probe, probe.attributes), 4, 0x1);
    field("Int", "CRC", PlaceableFieldOf(probe, probe.crc), 4, 0);
    field("Short", "SaveID", PlaceableFieldOf(probe, probe.saveId), 2, 0);
    // Locators and spawners are the two placeable classes here, and only they are entered as
    // placeable helpers and get the managed flag.
    EdClassRegistry_AddPlaceableHelper(registry, helper);
    record->classFlags |= ED_CLASS_MANAGED;
}

void Link_DefineClass(EdClassRegistry* registry)
{
    AIConvexLocatorLinkHelper* helper = AIConvexLocatorLinkHelper_Get();
    EdClassRecord* record = EdClassRegistry_AddClass(registry, "Link", helper, 0, "ai", "Level Editor.AI", 1.0f);
    if (!record)
        return;
    helper->classRecord = record;
    const AIConvexLocatorLink probe;
    auto keyed = [&](const char* type, const char* name, uint32_t key, int32_t size, uint32_t flags) {
        EdClass_AddProperty(record, new EdRefAIConvexLocatorLink(registry, type, name, key, size, flags));
    };
    auto field = [&](const char* type, const char* name, uint32_t offset, int32_t size, uint32_t flags) {
        EdClass_AddProperty(record, new EdRef(registry, type, name, offset, size, flags));
    };
    keyed("String", "Name", kLinkName, 250, 0x2);
    // FromSaveID and Root Locator are one value under two names, as are ToSaveID and Destination
    // Locator, so whichever of a pair is written last decides.
    keyed("Int", "FromSaveID", kLinkFromSaveId, 4, 0);
    keyed("Int", "ToSaveID", kLinkToSaveId, 4, 0);
    keyed("Int", "Root Locator", kLinkRootLocator, 4, 0x10000000);
    keyed("Int", "Destination Locator", kLinkDestinationLocator, 4, 0x10000000);
    keyed("String", "Edge Group", kLinkEdgeGroup, 32, 0);
    field("Char", "Editor Flags", EdMemberOffset(probe, probe.editorFlags), 1, 0);
    field("Float", "Width", EdMemberOffset(probe, probe.width), 4, 0);
    field("Float", "Cost", EdMemberOffset(probe, probe.cost), 4, 0);
    field("Int", "Capability Flags", EdMemberOffset(probe, probe.capabilityFlags), 4, 0);
    keyed("Float", "Shortest XZ Distance", kLinkShortestXZ, 4, 0x10000000);
    keyed("Vec3", "Position", kLinkPosition, 12, 0x8);
    field("Char", "LEDFile", EdMemberOffset(probe, probe.ledFile), 1, 0x11000100);
    field("Int", "If Auto Created", EdMemberOffset(probe, probe.autoCreated), 4, 0);
    field("Int", "Attributes", EdMemberOffset(probe, probe.attributes), 4, 0x1);
}

void CreatureAI_DefineClass(EdClassRegistry* registry)
{
    AIConvexCreatureHelper* helper = AIConvexCreatureHelper_Get();
    EdClassRecord* record =
        EdClassRegistry_AddClass(registry, "CreatureAI", helper, 0x8000001, "ai", "Level Editor.AI", 1.0f);
    if (!record)
        return;
    helper->classRecord = record;
    // The Placeable property can be added only when that class is already in the registry, so it
    // has to be registered before this function runs. Otherwise the spawner class is defined
    // without it.
    if (EdClassRegistry_FindClassIndex(registry, "Placeable") >= 0)
        EdClass_AddProperty(record, new EdRef(registry, "Placeable", "Placeable", 0, 0, 0xA));
    const AIConvexCreature probe;
    auto keyed = [&](const char* type, const char* name, uint32_t key, int32_t size, uint32_t flags) {
        EdClass_AddProperty(record, new EdRefAIConvexCreature(registry, type, name, key, size, flags));
    };
    auto field = [&](const char* type, const char* name, uint32_t offset, int32_t flags) {
        EdClass_AddProperty(record, new EdRef(registry, type, name, offset, 0, uint32_t(flags)));
    };
// The width is checked when the code is compiled and is not passed on, since field registers a
// size of 0. If a member changes its type, the build stops here: a Char property needs a member of
// 1 byte, an Int or Float one of 4.
#define AI_CREATURE_MEMBER(type, name, member, width, flags)                                                    \
    static_assert(sizeof(probe.member) == (width), name " is bound by its width");                               \
    field(type, name, PlaceableFieldOf(probe, probe.member), flags);
    keyed("String", "Name", kCreatureName, 256, 0x2);
    keyed("String", "Script Name", kCreatureScriptName, 16, 0);
    keyed("Vec3", "Position", kCreaturePosition, 0, 0x8);
    keyed("Float", "Angle", kCreatureAngle, 0, 0);
    keyed("Mtx", "MtxRotation", kCreatureRotation, 0, 0x20000010);
    keyed("Short", "AI Type", kCreatureAIType, 0, 0x10000000);
    keyed("String", "AI Type Name", kCreatureAITypeName, 32, 0x20000000);
    AI_CREATURE_MEMBER("Short", "Item Type", itemType, 2, 0)
    keyed("Int", "Locator", kCreatureLocator, 0, 0);
    keyed("Int", "Respawn Locator", kCreatureRespawnLocator, 0, 0);
    keyed("Int", "Locator Set", kCreatureLocatorSet, 0, 0);
    AI_CREATURE_MEMBER("Int", "Flags", spawnFlags, 4, 0)
    keyed("Int", "Creature Count", kCreatureCount, 0, 0);
    keyed("Int", "Creatures per row", kCreaturesPerRow, 0, 0);
    keyed("Int", "Assigned Set", kCreatureAssignedSet, 0, 0);
    AI_CREATURE_MEMBER("Int", "Group Creature Valid Pos", groupValid, 4, 0x00800000)
    AI_CREATURE_MEMBER("Float", "Group Row Spacing", rowSpacing, 4, 0)
    AI_CREATURE_MEMBER("Float", "Group Column Spacing", columnSpacing, 4, 0)
    AI_CREATURE_MEMBER("Float", "Script Parameter 0", scriptParameters[0], 4, 0)
    AI_CREATURE_MEMBER("Float", "Script Parameter 1", scriptParameters[1], 4, 0)
    AI_CREATURE_MEMBER("Float", "Script Parameter 2", scriptParameters[2], 4, 0)
    AI_CREATURE_MEMBER("Float", "Script Parameter 3", scriptParameters[3], 4, 0)
    keyed("Int", "Activate Difficulty", kCreatureActivateDifficulty, 0, 0);
    AI_CREATURE_MEMBER("Char", "Activate Type", activateType, 1, 0)
    AI_CREATURE_MEMBER("Char", "Minimum Respawns", minRespawns, 1, 0)
    AI_CREATURE_MEMBER("Char", "Maximum Respawns", maxRespawns, 1, 0)
    AI_CREATURE_MEMBER("Float", "Minimum Respawn Time", minRespawnTime, 4, 0)
    AI_CREATURE_MEMBER("Float", "Maximum Respawn Time", maxRespawnTime, 4, 0)
    AI_CREATURE_MEMBER("Float", "Stagger Start", staggerStart, 4, 0)
    AI_CREATURE_MEMBER("Float", "View Distance", viewDistance, 4, 0)
    AI_CREATURE_MEMBER("Float", "Hearing Distance", hearingDistance, 4, 0)
    AI_CREATURE_MEMBER("Float", "Min View Height", minViewHeight, 4, 0)
    AI_CREATURE_MEMBER("Float", "Max View Height", maxViewHeight, 4, 0)
    AI_CREATURE_MEMBER("Int", "Zones", zones, 4, 0)
    AI_CREATURE_MEMBER("Char", "LEDFile", ledFile, 1, 0x30000100)
    AI_CREATURE_MEMBER("ClassObject", "Game Data", gameData, sizeof(EdClassObjectValue), 0)
#undef AI_CREATURE_MEMBER
    EdClassRegistry_AddPlaceableHelper(registry, helper);
    record->classFlags |= ED_CLASS_MANAGED;
}

void AICreatureAppData_DefineClass(EdClassRegistry* registry)
{
    // The class gets no helper and no properties, so this call only makes its name and flags known
    // to the registry.
    EdClassRegistry_AddClass(registry, "AI Creature App Data", nullptr, 0x20020, nullptr, nullptr, 1.0f);
}

// ---- locator sets --------------------------------------------------------------

AILocatorSetHelper* AILocatorSetHelper_Get()
{
    static AILocatorSetHelper helper;
    return &helper;
}

void* AILocatorSetHelper::CreateObject(const void*, int32_t, uint32_t, uint32_t, const EdCreationContext* context)
{
    return CreateInSlotList(context, &AIManager::locatorSets);
}

void AILocatorSetHelper::DestroyObject(void* object, uint32_t, uint32_t, EdCreationContext*)
{
    DestroyFromSlotList(static_cast<AIConvexLocatorSet*>(object), &AIManager::locatorSets);
}

AILocatorRefHelper* AILocatorRefHelper_Get()
{
    static AILocatorRefHelper helper;
    return &helper;
}

int32_t AILocatorRefHelper::CountObjects(void* argument)
{
    // The argument is the set whose references are counted; a null one counts as empty.
    return argument ? int32_t(static_cast<AIConvexLocatorSet*>(argument)->refs.count) : 0;
}

// Walks the references of one set, which is passed as the argument; a null current gives the
// first. A current that this set does not hold is compared by address but not followed, and it
// ends the walk.
void* AILocatorRefHelper::NextObject(void* current, void* argument)
{
    if (!argument)
        return nullptr;
    AIConvexLocatorSet* set = static_cast<AIConvexLocatorSet*>(argument);
    if (!current)
        return set->refs.First();
    // The reference is found in the list before stepping on.
    for (AILocatorRef* r = set->refs.First(); r; r = CSListHeader<AILocatorRef>::Next(r))
        if (r == current)
            return CSListHeader<AILocatorRef>::Next(r);
    return nullptr;
}

void* AILocatorRefHelper::CreateObject(const void*, int32_t, uint32_t, uint32_t, const EdCreationContext*)
{
    // A reference has to go into a particular set, which is taken from the object stream and not
    // from the creation context. The cast is unchecked, so references may be created only while a
    // locator set is the current owner. With no owner nothing is made.
    AIConvexLocatorSet* set = static_cast<AIConvexLocatorSet*>(EdObjectStream_CurrentOwner());
    if (!set)
        return nullptr;
    AILocatorRef* ref = new (std::nothrow) AILocatorRef;
    if (ref)
        set->refs.Append(ref);
    return ref;
}

void AILocatorRefHelper::DestroyObject(void* object, uint32_t, uint32_t, EdCreationContext*)
{
    if (!object)
        return;
    AILocatorRef* ref = static_cast<AILocatorRef*>(object);
    // The owning set is not passed in, so the sets of every slot are searched for the reference.
    for (int32_t s = 0; s < kSceneSlotCount; ++s)
        if (AIManager* data = AI_GetSlotData(s))
            for (AIConvexLocatorSet* set = data->locatorSets.First(); set;
                 set = CSListHeader<AIConvexLocatorSet>::Next(set))
                if (Listed(set->refs, ref)) {
                    set->refs.Unlink(ref);
                    delete ref;
                    // The search has to end here: the reference is freed, and going on would
                    // compare a dead pointer and then reach the second delete.
                    return;
                }
    // Reached when no set holds the reference, which then only has to be freed.
    delete ref;
}

namespace {

// A short-string name field of a record at a fixed offset.
class EdShortStringRef : public EdRef {
public:
    using EdRef::EdRef;
    int32_t GetValue(void* object, int32_t, void* destination, int32_t limit) const override
    {
        if (!object || !destination)
            return 0;
        // The offset leads to a pointer to the string and not to its text, so it is followed once
        // more before the copy. This class may therefore be given only the offsets of short-string
        // members.
        uint8_t* text = *reinterpret_cast<uint8_t**>(static_cast<char*>(object) + memberOffset);
        return CopyText(ShortString_Text(text), destination, limit);
    }
    int32_t SetValue(void* object, int32_t, const void* source, int32_t) override
    {
        if (!object)
            return 0;
        // The old text is freed before a new one is stored, so the field does not leak it. With a
        // null source the work stops after the freeing, which is how a name is removed.
        uint8_t** field = reinterpret_cast<uint8_t**>(static_cast<char*>(object) + memberOffset);
        ShortString_Free(field);
        if (source)
            *field = ShortString_Create(static_cast<const char*>(source));
        return 1;
    }
};

} // namespace

void LocatorSet_DefineClass(EdClassRegistry* registry)
{
    AILocatorSetHelper* helper = AILocatorSetHelper_Get();
    EdClassRecord* record =
        EdClassRegistry_AddClass(registry, "Locator Set", helper, 0, "ai", "Level Editor.AI", 1.0f);
    if (!record)
        return;
    helper->classRecord = record;
    const AIConvexLocatorSet probe;
    EdClass_AddProperty(record,
                        new EdShortStringRef(registry, "String", "Name", EdMemberOffset(probe, probe.name), 250, 0x2));
    EdClass_AddProperty(record, new EdRef(registry, "Vec3", "Position", EdMemberOffset(probe, probe.position), 12, 0x8));
    EdClass_AddProperty(record, new EdRef(registry, "Char", "LEDFile", EdMemberOffset(probe, probe.ledFile), 1, 0x11000100));
    EdClass_AddProperty(record, new EdRef(registry, "Int", "Flags", EdMemberOffset(probe, probe.flags), 4, 0));
    // References become children of a set only if their class is already registered, so
    // LocatorRef_DefineClass has to run before this function. Otherwise sets are defined without
    // their Locators child.
    if (EdClassRecord* ref = EdClassRegistry_FindClass(registry, "LocatorRef"))
        EdClassRegistry_AddChildClass(record, ref, "Locators", 0);
}

void LocatorRef_DefineClass(EdClassRegistry* registry)
{
    AILocatorRefHelper* helper = AILocatorRefHelper_Get();
    // The name must stay the same as the one LocatorSet_DefineClass looks up.
    EdClassRecord* record = EdClassRegistry_AddClass(registry, "LocatorRef", helper, 0, "ai", nullptr, 1.0f);
    if (!record)
        return;
    helper->classRecord = record;
    const AILocatorRef probe;
    EdClass_AddProperty(record,
                        new EdShortStringRef(registry, "String", "Name", EdMemberOffset(probe, probe.name), 250, 0x2));
}
