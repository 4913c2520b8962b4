/*
 * Finds flagged members in a class's property list, and uses that search to read an object's name
 * and to look an object up by name. The lookup steps through the class helper's objects, reads
 * each name into a buffer and compares it without regard to case. A separate linked list collects
 * found objects; it owns its nodes but not the objects they point to.
 */
#include "gameapi/EdClassSearch.h"

#include "gameapi/EdClassInterface.h"
#include "gameapi/EdRef.h"
#include "ry2api/rycore/rymemorymanager.h"
#include "ry2api/rycore/rystring.h"

namespace {

// Embedded objects nest only as deep as class definitions do; the bound keeps
// a class that embeds itself from recursing without end.
constexpr int kMaxDepth = 32;

// Searches depth first in property order and stops at the first match. The record's memberFlags
// decide whether its properties are looked at, so they must include the flags of its members,
// embedded ones too, or those members are never found.
int FindFlagged(const EdClassRecord* record, EdFoundMember* out, void* object, uint32_t mask, int descend,
                int depth)
{
    // The outermost record has depth 0, so depth 32 is still searched and depth 33 is refused.
    if (!record || !(record->memberFlags & mask) || depth > kMaxDepth)
        return 0;
    for (EdRef* ref = record->firstProperty; ref; ref = ref->next) {
        if (ref->flags & ED_REF_CLASS) {
            // A class property is only ever a way into its embedded object; its own flags are not
            // tested against the mask.
            if (!descend || (ref->flags & ED_REF_NO_SEARCH))
                continue;
            const EdClassRecord* inner = EdClassRegistry_GetClass(record->registry, ref->typeIndex);
            if (!inner || !(inner->memberFlags & mask))
                continue;
            // The inner search needs the embedded object's address, since a match reports the
            // object that directly holds the property. Reading the value through the outer object
            // would use the wrong base.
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

bool EdClass_GetObjectName(const EdClassRecord* record, void* object, char* buffer, int32_t size)
{
    if (!buffer || size <= 0)
        return false;
    // Terminated before the remaining checks, so a failure past this point leaves an empty string.
    buffer[0] = '\0';
    if (!record || !(record->memberFlags & ED_REF_NAME))
        return false;
    EdFoundMember member{};
    if (!EdClass_FindFlaggedMember(record, &member, object, ED_REF_NAME, 1) || !member.object)
        return false;
    member.property->GetValue(member.object, ED_TYPE_STRING, buffer, size);
    // Guarantees an end within the buffer: with size 256 the last usable character is at index
    // 254.
    buffer[size - 1] = '\0';
    return true;
}

void* EdClass_FindObjectByName(const EdClassRecord* record, const char* name, void* argument, void* start)
{
    if (!record || !name || !record->helper || !(record->memberFlags & ED_REF_NAME))
        return nullptr;
    char buffer[256];
    // The search begins after start, which is not tested itself. Passing the previous match
    // therefore finds the next object of the same name, and null begins wherever the helper
    // begins.
    for (void* object = record->helper->NextObject(start, argument); object;
         object = record->helper->NextObject(object, argument)) {
        if (EdClass_GetObjectName(record, object, buffer, sizeof buffer) && RyStrICmp(buffer, name) == 0)
            return object;
    }
    return nullptr;
}

ClassObjectList::~ClassObjectList() { Clear(); }

void ClassObjectList::Clear()
{
    ClassItem* item = first;
    while (item) {
        // Read before the node is freed, as the link is gone afterwards.
        ClassItem* next = item->next;
        RyMemFree(0, item);
        item = next;
    }
    // Resetting the fields lets the list be filled again and makes a second Clear, such as the
    // destructor's, free nothing.
    first = nullptr;
    last = nullptr;
    count = 0;
}

// Copies the triple into a new node at the tail, so the caller's triple may go away but the object
// it points to must outlive its use through the list. A failed allocation leaves the list
// unchanged.
bool ClassObjectList_Add(ClassObjectList* list, const EdFoundObject* triple)
{
    if (!list || !triple)
        return false;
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
