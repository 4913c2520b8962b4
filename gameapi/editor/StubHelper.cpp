/*
 * Builds editor classes at run time whose objects are zeroed memory blocks laid out member by
 * member. Each added member becomes a property of the class and extends dataSize; the factory
 * later allocates a block of that size and fills the embedded slots with objects from the member
 * classes' helpers. All members must be added before the first object is created, because a block
 * keeps the size it had at creation, while destruction walks the current embedded table.
 */
#include "gameapi/editor/StubHelper.h"

#include "gameapi/editor/EdRef.h"
#include "ry2api/rycore/rymemorymanager.h"
#include "ry2api/rycore/rystring.h"

#include <algorithm>
#include <cstring>

namespace {
constexpr uint32_t kPointerSlot = sizeof(void*);
constexpr int32_t kStringBytes = 256;
} // namespace

std::vector<StubHelper*>& EdStubs_All()
{
    static std::vector<StubHelper*> all;
    return all;
}

void EdStubs_FreeAll()
{
    // The list owns its helpers; deleting one also destroys the objects it still tracks.
    for (StubHelper* helper : EdStubs_All())
        delete helper;
    EdStubs_All().clear();
}

void* EdStubObjectFactory::CreateObject(void* argument)
{
    (void)argument;
    // Objects made through this entry are not added to the helper's object list, so they have to
    // be given back through Destroy.
    return Create(m_helper->classRecord);
}

void* EdStubObjectFactory::Create(EdClassRecord* record)
{
    auto* object = static_cast<EdStubObject*>(RyMemAlloc(0, sizeof(EdStubObject), 16, "StubObject"));
    if (!object)
        return nullptr;
    object->next = object->prev = nullptr;
    object->classRecord = record;
    // A class without members still gets a block of 4 bytes, so data is not null on a finished
    // object.
    const uint32_t size = std::max<uint32_t>(m_helper->dataSize, 4);
    object->data = static_cast<uint8_t*>(RyMemAlloc(0, size, 16, "StubData"));
    if (!object->data) {
        RyMemFree(0, object);
        return nullptr;
    }
    std::memset(object->data, 0, size);
    for (int32_t i = 0; i < m_helper->embeddedCount; ++i) {
        const StubHelper::Embedded& e = m_helper->embedded[i];
        void* member = nullptr;
        if (e.classRecord && e.classRecord->helper)
            member = e.classRecord->helper->CreateObject(nullptr, 0, 6, 0, nullptr);
        // A null is stored too when the member class has no helper or creation fails; Destroy
        // skips such slots. The copy is bytewise because data is a plain byte block.
        std::memcpy(object->data + e.offset, &member, sizeof member);
    }
    return object;
}

void EdStubObjectFactory::Destroy(void* object)
{
    if (!object)
        return;
    auto* stub = static_cast<EdStubObject*>(object);
    // Embedded objects are destroyed before the block, which holds the only pointers to them here.
    for (int32_t i = 0; i < m_helper->embeddedCount; ++i) {
        const StubHelper::Embedded& e = m_helper->embedded[i];
        void* member = nullptr;
        std::memcpy(&member, stub->data + e.offset, sizeof member);
        if (member && e.classRecord && e.classRecord->helper)
            e.classRecord->helper->DestroyObject(member, 0, 0, 0);
    }
    RyMemFree(0, stub->data);
    RyMemFree(0, stub);
}

StubHelper::StubHelper(EdClassRegistry* registry_, const char* name, uint32_t flags) : registry(registry_)
{
    className = RyStrDup(0, name ? name : "", "StubHelper");
    classRecord = EdClassRegistry_AddClass(registry, className, this, flags | 0x40000, nullptr, nullptr, 1.0f);
    // If registration fails, classRecord is null and the Add methods return false.
    if (classRecord)
        classRecord->factory = &factory;
}

StubHelper::~StubHelper()
{
    // The objects go first, since destroying them still reads the embedded table.
    for (EdStubObject* object : objects)
        factory.Destroy(object);
    objects.clear();
    for (char* name : ownedNames)
        RyMemFree(0, name);
    if (className)
        RyMemFree(0, className);
}

bool StubHelper::AddComponent(EdClassRecord* childClass, const char* label)
{
    if (!childClass || !classRecord)
        return false;
    char* copy = RyStrDup(0, label ? label : "", "StubLabel");
    ownedNames.push_back(copy);
    return EdClassRegistry_AddChildClass(classRecord, childClass, copy, 0);
}

bool StubHelper::AddValueMember(int32_t typeId, const char* name, uint32_t savedOffset, int32_t size, uint32_t flags)
{
    const EdFieldType* type = EdClassRegistry_GetType(registry, typeId);
    if (!type || !classRecord)
        return false;
    // A negative type size marks a variable length: the caller's size is used, or 256 bytes if
    // that is not positive.
    int32_t element = type->size;
    if (element < 0)
        element = size > 0 ? size : kStringBytes;
    const int32_t count = (flags & ED_REF_ARRAY) ? std::max(size, 1) : 1;
    // A saved offset may leave a gap but never overlaps earlier members. With dataSize 4,
    // savedOffset 16 and an array of three 4-byte elements, the member starts at 16 and dataSize
    // becomes 28; a following savedOffset of 8 is moved up to 28.
    const uint32_t offset = std::max(savedOffset, dataSize);
    auto ref = std::make_unique<EdRefStub>(registry, type->name, nullptr, offset, type->size < 0 ? element : size,
                                           flags & ~(ED_REF_POINTER | ED_REF_CLASS));
    char* copy = RyStrDup(0, name ? name : "", "StubMember");
    ownedNames.push_back(copy);
    ref->name = copy;
    ref->typeIndex = typeId;
    ref->flags = flags & ~(ED_REF_POINTER | ED_REF_CLASS);
    // The class gets a bare pointer while members keeps ownership, so the ref lives as long as
    // this helper.
    EdClass_AddProperty(classRecord, ref.get());
    members.push_back(std::move(ref));
    dataSize = offset + static_cast<uint32_t>(element) * static_cast<uint32_t>(count);
    return true;
}

bool StubHelper::AddEmbeddedMember(EdClassRecord* memberClass, const char* name, uint32_t flags)
{
    if (!memberClass || !classRecord || embeddedCount >= kEmbeddedMax)
        return false;
    // Rounds up to a pointer boundary: with 8-byte pointers, a dataSize of 13 gives (13 + 7) & ~7
    // = 16, and the next free byte is 24.
    const uint32_t offset = (dataSize + kPointerSlot - 1) & ~(kPointerSlot - 1);
    auto ref = std::make_unique<EdRefStub>(registry, memberClass->name, nullptr, offset, 0, 0);
    char* copy = RyStrDup(0, name ? name : "", "StubMember");
    ownedNames.push_back(copy);
    ref->name = copy;
    ref->typeIndex = EdClassRegistry_IndexOf(registry, memberClass);
    ref->flags = flags | ED_REF_CLASS | ED_REF_POINTER;
    EdClass_AddProperty(classRecord, ref.get());
    members.push_back(std::move(ref));
    embedded[embeddedCount++] = Embedded{offset, memberClass};
    dataSize = offset + kPointerSlot;
    return true;
}

void* StubHelper::CreateObject(const void*, int32_t, uint32_t, uint32_t, const EdCreationContext*)
{
    void* object = factory.Create(classRecord);
    if (object)
        objects.push_back(static_cast<EdStubObject*>(object));
    return object;
}

void StubHelper::DestroyObject(void* object, uint32_t, uint32_t, EdCreationContext*)
{
    // An object not in the list is ignored, so destroying the same pointer twice has no second
    // effect.
    auto it = std::find(objects.begin(), objects.end(), object);
    if (it == objects.end())
        return;
    objects.erase(it);
    factory.Destroy(object);
}

int32_t StubHelper::CountObjects(void*) { return static_cast<int32_t>(objects.size()); }

void* StubHelper::NextObject(void* current, void*)
{
    if (!current)
        return objects.empty() ? nullptr : objects.front();
    // Finds current by a linear search; the last object, or one already destroyed, ends the walk
    // with null. Fetch the next object before destroying the current one.
    auto it = std::find(objects.begin(), objects.end(), current);
    if (it == objects.end() || ++it == objects.end())
        return nullptr;
    return *it;
}
