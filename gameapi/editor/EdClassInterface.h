#pragma once

// The class helper: creates, destroys, counts and enumerates a class's
// objects. Most helpers share the defaults given here.

#include "gameapi/editor/EdClassRegistry.h"

#include <cstdint>

struct EdSerialiseContext;

// The three words handed from an object's creator to the helper.
struct EdCreationContext {
    int32_t kind = 1;
    int32_t sceneSlot = -1; // -1 selects the framework's current level container
    int32_t spare = 0;      // 0 in every creation
};

// A class filter query of the editor.
struct EdClassQuery {
    int32_t group;          // -1 = any
    const char* menuPrefix; // null = any
    const EdClassRecord* classRecord; // null = any
};

// An object query: which objects belong to a level file and are not hidden.
struct EdObjectQuery {
    int32_t levelFile = -1;                   // -1 = any
    const EdClassRecord* classRecord = nullptr; // null = any
    const void* object = nullptr;             // null = any
};

using EdObjectPredicate = int (*)(void* object, void* argument);

class EdClassInterface {
public:
    virtual ~EdClassInterface() = default;

    // The number of objects of the class (0 in the base helper).
    virtual int32_t CountObjects(void* argument);
    // The object after the current one (the first for null); null at the end.
    virtual void* NextObject(void* current, void* argument);
    // The first object after the start object that the predicate accepts.
    virtual void* FindNextMatching(EdObjectPredicate predicate, void* start, void* argument);
    virtual void* CreateObject(const void* parameters, int32_t parameterSize, uint32_t flags, uint32_t extra,
                               const EdCreationContext* context);
    virtual void DestroyObject(void* object, uint32_t a, uint32_t b, EdCreationContext* context);
    // An EdObjectQuery: 0 for hidden objects (attribute bit 28); classes
    // outside the placeable list always match; others by level file, class
    // and object.
    virtual int MatchesQuery(void* object, const void* query);
    virtual void AfterCreate(void* object, uint32_t objectId);
    virtual int32_t GetObjectName(void* object, char* buffer);
    // The parent object of an object, and the class owning this class as a child list.
    virtual void* GetParentObject(void* object);
    virtual EdClassRecord* GetOwnerClass();
    // 1 when the class is listed for the query.
    virtual int MatchesFilter(const EdClassQuery* query);
    // Whether the object is written with its owner, asked once the tests every
    // class makes have passed (the base helper: always).
    virtual int ShouldSave(void* object, const EdSerialiseContext* context);
    virtual void AfterStream(void* object, EdStream* stream);
    // Fills the class's parameter object from the object before the object is
    // written; non-zero when it did (the base helper does not).
    virtual int FillParameters(void* object, void* parameters, uint32_t flags);
    // Per-frame update and draw of the class (called by the class editor).
    virtual void Update(void* argument);
    virtual void Render(void* argument);

    EdClassRecord* classRecord = nullptr;
    int32_t placeableNumber = -1; // the placeable-class number, -1 for other classes
    int32_t managedSlot = 0; // index of the class's manager in every level container
};

// The base of the helpers of managed classes: the class id names the
// class's manager in every level container.
class EdClassHelper : public EdClassInterface {
public:
    explicit EdClassHelper(int32_t classId) { managedSlot = classId; }
};

// The filter rule every helper shares.
int EdClass_MatchesFilter(const EdClassRecord* record, const EdClassQuery* query);

// Editor widget descriptors: {name, value, 0} entries ended by a null name.
struct EdWidgetEntry {
    const char* name;
    uint32_t value;
    uint32_t spare;
};

// There is no editor user interface: every widget descriptor is accepted and ignored.
void* EdWidgetStub_Char(const EdWidgetEntry* table = nullptr);
void* EdWidgetStub_Char2(const EdWidgetEntry* table = nullptr);
void* EdWidgetStub_Short(const EdWidgetEntry* table = nullptr);
void* EdWidgetStub_Int(const EdWidgetEntry* table = nullptr);
void* EdWidgetStub_Float(const EdWidgetEntry* table = nullptr);
void* EdWidgetStub_Half(const EdWidgetEntry* table = nullptr);
void* EdWidgetStub_Vector(const EdWidgetEntry* table = nullptr);
void* EdWidgetStub_Matrix(const EdWidgetEntry* table = nullptr);
void* EdWidgetStub_Char3(const EdWidgetEntry* table = nullptr);
void* EdWidgetStub_CharEnum(const EdWidgetEntry* table = nullptr);
void* EdWidgetStub_ShortEnum(const EdWidgetEntry* table = nullptr);
void* EdWidgetStub_IntEnum(const EdWidgetEntry* table = nullptr);
void* EdWidgetStub_CharFlags(const EdWidgetEntry* table = nullptr);
void* EdWidgetStub_IntFlags(const EdWidgetEntry* table = nullptr);
void* EdWidgetStub_Int64Flags(const EdWidgetEntry* table = nullptr);
void* EdWidgetStub_String(const EdWidgetEntry* table = nullptr);
