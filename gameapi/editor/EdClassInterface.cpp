/*
 * Supplies the behaviour a class helper has until a subclass overrides it: it reports no objects,
 * creates none and lets its objects be saved. The searching and filtering methods do real work on
 * top of that, FindNextMatching by stepping through the virtual NextObject and the two Matches
 * methods by reading classRecord. EdClassRegistry_AddClass fills in that pointer, so a helper that
 * has not been registered matches nothing and has no owner class.
 */
#include "gameapi/editor/EdClassInterface.h"

#include "gameapi/editor/EdClassSearch.h"
#include "gameapi/editor/EdRef.h"

#include "ry2api/rycore/rystring.h"

int32_t EdClassInterface::CountObjects(void* argument)
{
    (void)argument;
    return 0;
}

void* EdClassInterface::NextObject(void* current, void* argument)
{
    (void)current;
    (void)argument;
    return nullptr;
}

// The start object itself is not tested, so passing the last result back as start continues the
// search after it, and null starts at the first object. A subclass that overrides NextObject gets
// this search without further code.
void* EdClassInterface::FindNextMatching(EdObjectPredicate predicate, void* start, void* argument)
{
    if (!predicate)
        return nullptr;
    void* object = start;
    while ((object = NextObject(object, argument)) != nullptr) {
        if (predicate(object, argument))
            return object;
    }
    return nullptr;
}

void* EdClassInterface::CreateObject(const void* parameters, int32_t parameterSize, uint32_t flags, uint32_t extra,
                                     const EdCreationContext* context)
{
    (void)parameters;
    (void)parameterSize;
    (void)flags;
    (void)extra;
    (void)context;
    // EdClass_CreateObject stops on null, so with this default neither AfterCreate nor the create
    // event follows.
    return nullptr;
}

void EdClassInterface::DestroyObject(void* object, uint32_t a, uint32_t b, EdCreationContext* context)
{
    (void)object;
    (void)a;
    (void)b;
    (void)context;
}

int EdClassInterface::MatchesQuery(void* object, const void* query)
{
    const auto* q = static_cast<const EdObjectQuery*>(query);
    const EdClassRecord* record = classRecord;
    if (!q || !record)
        return 0;
    EdFoundMember member{};
    if (EdClass_FindFlaggedMember(record, &member, object, 0x1, 1) && member.object) {
        uint32_t attributes = 0;
        member.property->GetValue(member.object, ED_TYPE_INT, &attributes, sizeof attributes);
        if (attributes & 0x10000000u)
            return 0;
    }
    // Comes after the hidden test, so a hidden object is refused for these classes too, while the
    // query's level file, class and object are ignored for them.
    if (!(record->classFlags & ED_CLASS_LIST_A))
        return 1;
    int8_t levelFile = -1; // 255 without a level-file member
    member = EdFoundMember{};
    if (EdClass_FindFlaggedMember(record, &member, object, ED_REF_SCENE_SLOT, 1) && member.object) {
        int32_t value = 0;
        member.property->GetValue(member.object, ED_TYPE_CHAR, &value, 1);
        levelFile = int8_t(value & 0xFF);
    }
    // The -1 test uses the full integer, the comparison only its low byte. A query of 255 is
    // therefore not "any": it narrows to -1 and picks objects that have no level-file member or
    // store 0xFF in it.
    return (q->levelFile == -1 || int8_t(q->levelFile) == levelFile) && (!q->classRecord || q->classRecord == record) &&
                   (!q->object || q->object == object)
               ? 1
               : 0;
}

void EdClassInterface::AfterCreate(void* object, uint32_t objectId)
{
    (void)object;
    (void)objectId;
}

int32_t EdClassInterface::GetObjectName(void* object, char* buffer)
{
    (void)object;
    (void)buffer;
    return 0;
}

void* EdClassInterface::GetParentObject(void* object)
{
    (void)object;
    return nullptr;
}

EdClassRecord* EdClassInterface::GetOwnerClass() { return classRecord ? classRecord->ownerClass : nullptr; }

int EdClassInterface::MatchesFilter(const EdClassQuery* query) { return EdClass_MatchesFilter(classRecord, query); }

int EdClassInterface::FillParameters(void*, void*, uint32_t)
{
    return 0;
}

int EdClassInterface::ShouldSave(void*, const EdSerialiseContext*)
{
    return 1;
}

void EdClassInterface::AfterStream(void* object, EdStream* stream)
{
    (void)object;
    (void)stream;
}

void EdClassInterface::Update(void* argument) { (void)argument; }

void EdClassInterface::Render(void* argument) { (void)argument; }

int EdClass_MatchesFilter(const EdClassRecord* record, const EdClassQuery* query)
{
    if (!record)
        return 0;
    if (record->classFlags & ED_CLASS_HIDDEN)
        return 0;
    // These classes are listed whatever the query asks, but the hidden flag tested above still
    // wins over ED_CLASS_ALWAYS_LISTED.
    if (!(record->classFlags & ED_CLASS_LIST_A) || (record->classFlags & ED_CLASS_ALWAYS_LISTED))
        return 1;
    if (!query)
        return 1;
    if (query->group != -1 && query->group != record->group)
        return 0;
    // Only the length of the prefix is compared and case is ignored, so "props" accepts a class at
    // "Props/Chairs". A class without a menu path fails when a prefix is given.
    if (query->menuPrefix) {
        const uint32_t n = static_cast<uint32_t>(RyStrLen(query->menuPrefix));
        if (!record->menuPath || RyStrNICmp(record->menuPath, query->menuPrefix, n) != 0)
            return 0;
    }
    if (query->classRecord && query->classRecord != record)
        return 0;
    return 1;
}

// The stubs never read the table, and a caller gets null from each of them.
void* EdWidgetStub_Char(const EdWidgetEntry*) { return nullptr; }
void* EdWidgetStub_Char2(const EdWidgetEntry*) { return nullptr; }
void* EdWidgetStub_Short(const EdWidgetEntry*) { return nullptr; }
void* EdWidgetStub_Int(const EdWidgetEntry*) { return nullptr; }
void* EdWidgetStub_Float(const EdWidgetEntry*) { return nullptr; }
void* EdWidgetStub_Half(const EdWidgetEntry*) { return nullptr; }
void* EdWidgetStub_Vector(const EdWidgetEntry*) { return nullptr; }
void* EdWidgetStub_Matrix(const EdWidgetEntry*) { return nullptr; }
void* EdWidgetStub_Char3(const EdWidgetEntry*) { return nullptr; }
void* EdWidgetStub_CharEnum(const EdWidgetEntry*) { return nullptr; }
void* EdWidgetStub_ShortEnum(const EdWidgetEntry*) { return nullptr; }
void* EdWidgetStub_IntEnum(const EdWidgetEntry*) { return nullptr; }
void* EdWidgetStub_CharFlags(const EdWidgetEntry*) { return nullptr; }
void* EdWidgetStub_IntFlags(const EdWidgetEntry*) { return nullptr; }
void* EdWidgetStub_Int64Flags(const EdWidgetEntry*) { return nullptr; }
void* EdWidgetStub_String(const EdWidgetEntry*) { return nullptr; }
