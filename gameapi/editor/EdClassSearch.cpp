/*
 * Searches run over the property lists of class records, entering embedded class-typed properties
 * by recursion, and over live objects, which a class helper or a class manager enumerates. The
 * flag search is the base of the name lookup: it finds the name property together with the object
 * holding it, the text is read into a buffer, and the object searches compare that text without
 * regard to case. The object list collects what callers find as linked items that point at objects
 * without owning them.
 */
#include "gameapi/editor/EdClassSearch.h"

#include "gameapi/editor/EdClassInterface.h"
#include "gameapi/editor/EdClassManager.h"
#include "gameapi/editor/EdRef.h"
#include "ry2api/rycore/rymemorymanager.h"
#include "ry2api/rycore/ryfile/rypath.h"
#include "ry2api/rycore/rystring.h"
#include "gameapi/levels/LevelContainer.h"

#include <cstring>
#include <string>

namespace {

// Embedded objects nest only as deep as class definitions do; the bound keeps
// a class that embeds itself from recursing without end.
constexpr int kMaxDepth = 32;

// A class whose memberFlags share no bit with the mask is left at once, so memberFlags has to
// cover the flags of embedded members too, or a nested match is missed. Properties are tried in
// list order and the first match ends the search. A null out turns this into a plain test.
int FindFlagged(const EdClassRecord* record, EdFoundMember* out, void* object, uint32_t mask, int descend,
                int depth)
{
    if (!record || !(record->memberFlags & mask) || depth > kMaxDepth)
        return 0;
    for (EdRef* ref = record->firstProperty; ref; ref = ref->next) {
        if (ref->flags & ED_REF_CLASS) {
            if (!descend || (ref->flags & ED_REF_NO_SEARCH))
                continue;
            const EdClassRecord* inner = EdClassRegistry_GetClass(record->registry, ref->typeIndex);
            if (!inner || !(inner->memberFlags & mask))
                continue;
            // The recursion goes on with the embedded object's own address, so out->object is the
            // innermost holder. Reading the property through the outer object instead would use
            // the wrong base.
            void* embedded = ref->GetDataPtr(object);
            if (FindFlagged(inner, out, embedded, mask, descend, depth + 1))
                return 1;
            continue;
        }
        if (ref->flags & mask) {
            if (out) {
                out->object = object;
                out->property = ref;
            }
            return 1;
        }
    }
    return 0;
}

} // namespace

int EdClass_FindFlaggedMember(const EdClassRecord* record, EdFoundMember* out, void* object, uint32_t mask,
                              int descend)
{
    return FindFlagged(record, out, object, mask, descend, 0);
}

// The buffer is emptied before any check, so a failure after that point leaves an empty string. A
// name that is too long is cut to size - 1 characters and still counts as success.
bool EdClass_GetObjectName(const EdClassRecord* record, void* object, char* buffer, int32_t size)
{
    if (!buffer || size <= 0)
        return false;
    buffer[0] = '\0';
    if (!record)
        return false;
    if (!(record->memberFlags & ED_REF_NAME)) {
        // Without a name property the class's helper may name its objects.
        if (!object || !record->helper)
            return false;
        char named[256];
        named[0] = '\0';
        // The helper is not told the size of the buffer, so an implementation must stay within 256
        // bytes, terminator included.
        const int32_t length = record->helper->GetObjectName(object, named);
        if (length <= 0)
            return false;
        named[sizeof named - 1] = '\0';
        RyStrNCpy(buffer, named, size);
        buffer[size - 1] = '\0';
        return true;
    }
    EdFoundMember member{};
    if (!EdClass_FindFlaggedMember(record, &member, object, ED_REF_NAME, 1) || !member.object)
        return false;
    member.property->GetValue(member.object, ED_TYPE_STRING, buffer, size);
    buffer[size - 1] = '\0';
    return true;
}

// Classes without a name property are refused here, even when their helper could name the objects.
// Each step passes the last object back to NextObject, so the enumeration must not be changed
// while the search runs.
void* EdClass_FindObjectByName(const EdClassRecord* record, const char* name, void* argument, void* start)
{
    if (!record || !name || !record->helper || !(record->memberFlags & ED_REF_NAME))
        return nullptr;
    char buffer[256];
    for (void* object = record->helper->NextObject(start, argument); object;
         object = record->helper->NextObject(object, argument)) {
        if (EdClass_GetObjectName(record, object, buffer, sizeof buffer) && RyStrICmp(buffer, name) == 0)
            return object;
    }
    return nullptr;
}

namespace {

EdRef* FindByName(const EdClassRecord* record, const char* name, int descend, int depth)
{
    if (!record || !name || depth > kMaxDepth)
        return nullptr;
    for (EdRef* ref = record->firstProperty; ref; ref = ref->next) {
        // With descend the name of the embedded property itself is not compared, just the names
        // inside it. Unlike the flag search, this one also enters properties marked
        // ED_REF_NO_SEARCH.
        if ((ref->flags & ED_REF_CLASS) && descend) {
            const EdClassRecord* inner = EdClassRegistry_GetClass(record->registry, ref->typeIndex);
            if (EdRef* found = FindByName(inner, name, descend, depth + 1))
                return found;
            continue;
        }
        if (ref->name && RyStrICmp(ref->name, name) == 0)
            return ref;
    }
    return nullptr;
}

EdRef* FindByFlags(const EdClassRecord* record, uint32_t mask, int descend, int depth)
{
    if (!record || !(record->memberFlags & mask) || depth > kMaxDepth)
        return nullptr;
    for (EdRef* ref = record->firstProperty; ref; ref = ref->next) {
        if (ref->flags & ED_REF_CLASS) {
            if (!descend)
                continue;
            if (EdRef* found =
                    FindByFlags(EdClassRegistry_GetClass(record->registry, ref->typeIndex), mask, descend, depth + 1))
                return found;
            continue;
        }
        if (ref->flags & mask)
            return ref;
    }
    return nullptr;
}

} // namespace

EdRef* EdClass_FindPropertyByName(const EdClassRecord* record, const char* name, int descend)
{
    return FindByName(record, name, descend, 0);
}

EdRef* EdClass_FindPropertyByFlags(const EdClassRecord* record, uint32_t mask, int descend)
{
    return FindByFlags(record, mask, descend, 0);
}

// A given folder wins over the source path, even when it is empty. Folder "data" and group entry
// "_doors" give "data\doors.led", which is 14 characters, so a size of 15 succeeds and a size of
// 14 returns 0.
int EdClass_BuildLedPath(const EdClassRegistry* registry, const char* sourcePath, int32_t group, char* buffer,
                         int32_t size, const char* folder)
{
    if (!buffer || size <= 0)
        return 0;
    buffer[0] = '\0';
    std::string path;
    if (folder) {
        path = folder;
    } else if (sourcePath) {
        // The directory part is never longer than the path.
        std::string dir(std::strlen(sourcePath) + 1, '\0');
        RyPathGetDir(dir.data(), sourcePath);
        path = dir.c_str();
    }
    if (path.empty() || path.back() != '\\')
        path += '\\';
    const bool valid = registry && group >= 0 && group < registry->groupCount && registry->groupNames[group][0];
    if (valid) {
        // Group entries are kept as "_name".
        const char* groupName = registry->groupNames[group];
        if (groupName[0] == '_')
            ++groupName;
        char bounded[32];
        RyStrNCpy(bounded, groupName, sizeof bounded);
        path += bounded;
        path += ".led";
    }
    // For a bad group the buffer still receives the folder and separator, so callers must test the
    // result and not the text.
    RyStrNCpy(buffer, path.c_str(), size);
    return valid && static_cast<int32_t>(path.size()) < size ? 1 : 0;
}

// The result is cleared before the hint is read, so out and hint must not be the same object. Not
// finding the name leaves all fields null or zero.
void EdContainer_FindNamedObject(EdFoundObject* out, LevelContainer* container, const char* name,
                                 const EdFoundObject* hint)
{
    if (!out)
        return;
    *out = EdFoundObject{nullptr, nullptr, 0};
    if (!container || !name)
        return;
    char buffer[128];
    for (int32_t slot = 0; slot < kManagerTableSize; ++slot) {
        EdClassManager* manager = LevelContainer_GetManager(container, slot);
        if (!manager)
            continue;
        const int32_t classes = manager->ClassCount();
        for (int32_t c = 0; c < classes; ++c) {
            EdClassRecord* record = manager->GetClass(c);
            if (!record)
                continue;
            void* start = nullptr;
            // A hint with an object limits the search to the hint's class and resumes after that
            // object. Feeding each result back as the next hint therefore walks through the
            // equally named objects of one class.
            if (hint && hint->object) {
                if (hint->classRecord != record)
                    continue;
                start = hint->object;
            }
            for (void* object = manager->NextObject(record, start); object;
                 object = manager->NextObject(record, object)) {
                if (EdClass_GetObjectName(record, object, buffer, sizeof buffer) && RyStrICmp(buffer, name) == 0) {
                    *out = EdFoundObject{record, object, 0};
                    return;
                }
            }
        }
    }
}

ClassObjectList::~ClassObjectList() { Clear(); }

void ClassObjectList::Clear()
{
    ClassItem* item = first;
    while (item) {
        // The link has to be read before the item is freed.
        ClassItem* next = item->next;
        RyMemFree(0, item);
        item = next;
    }
    first = nullptr;
    last = nullptr;
    count = 0;
}

bool ClassObjectList_Add(ClassObjectList* list, const EdFoundObject* triple)
{
    if (!list || !triple)
        return false;
    // The item is raw memory, so every field is assigned by hand below. Appending at the tail
    // keeps the order of the calls, and the same object may be added more than once.
    auto* item = static_cast<ClassItem*>(RyMemAlloc(0, sizeof(ClassItem), 8, "ClassItem"));
    if (!item)
        return false;
    item->classRecord = triple->classRecord;
    item->object = triple->object;
    item->word = triple->word;
    item->next = nullptr;
    item->prev = list->last;
    if (list->last)
        list->last->next = item;
    else
        list->first = item;
    list->last = item;
    ++list->count;
    return true;
}
