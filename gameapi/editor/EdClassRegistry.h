#pragma once

// The editor class registry: every editable class with its property schema
// and helper, the built-in field types property schemas are made of, and the
// type-name aliases.

#include <cstdint>

class EdClassInterface;
class EdRef;
class EdStream;
struct EdClassRecord;
struct EdClassRegistry;

// Built-in field type ids.
enum EdTypeId : int32_t {
    ED_TYPE_CHAR = 0,
    ED_TYPE_SHORT = 1,
    ED_TYPE_INT = 2,
    ED_TYPE_INT64 = 3,
    ED_TYPE_FLOAT = 4,
    ED_TYPE_STRING = 5,
    ED_TYPE_COLOUR3 = 6,
    ED_TYPE_RYHSPECIAL = 7,
    ED_TYPE_VEC3 = 8,
    ED_TYPE_VEC4 = 9,
    ED_TYPE_MTX = 10,
    ED_TYPE_PTR = 11,
    ED_TYPE_CLASSOBJECT = 12,
    ED_TYPE_CLASSOBJECTREF = 13,
    ED_TYPE_HALF = 14,
    ED_TYPE_DATA = 15,
    ED_TYPE_BUILTIN_COUNT = 16,
};

// Class flags the registry interprets.
constexpr uint32_t ED_CLASS_NO_HELPER = 0x40000000;
constexpr uint32_t ED_CLASS_LIST_A = 0x20000000;
constexpr uint32_t ED_CLASS_LIST_B = 0x20000;
constexpr uint32_t ED_CLASS_HIDDEN = 0x10000000;
constexpr uint32_t ED_CLASS_ALWAYS_LISTED = 0x10;
constexpr uint32_t ED_CLASS_MANAGED = 0x80001;

// Serialises one value through the stream's direction: (value, size, encoding
// selector, stream). Returns false when the stream failed.
using EdSerialiseFn = bool (*)(void* value, int32_t size, int32_t selector, EdStream* stream);
// Converts a value of the type into the target type: (target type, destination,
// unused, source). Returns false when the target is not supported (the
// destination is then left unchanged).
using EdConvertFn = bool (*)(int32_t targetType, void* destination, int32_t unused, const void* source);

constexpr int ED_TYPE_NAME_BYTES = 52;
constexpr int ED_GROUP_NAME_BYTES = 32;

struct EdFieldType {
    int32_t id;
    int32_t size; // in memory; -1 for variable-size types
    // The size type lists in files carry (a 32-bit build's: pointer-holding
    // types are smaller there than in memory).
    int32_t storedSize;
    EdSerialiseFn serialise;
    EdConvertFn convert;
    char name[ED_TYPE_NAME_BYTES];
};

struct EdList {
    void* first;
    void* last;
    int32_t count;
};

// A child list of an owner class: objects of the owner hold objects of the
// child class under the label.
struct EdChildClassEntry {
    EdChildClassEntry* next;
    EdChildClassEntry* prev;
    const char* label;
    EdClassRecord* childClass;
    uint32_t flag;
    uint32_t spare;
};

// Creates objects of a class (stub classes make stub objects).
class EdObjectFactory {
public:
    virtual ~EdObjectFactory() = default;
    virtual void* CreateObject(void* argument) = 0;
};

struct EdClassRecord {
    EdClassRegistry* registry;
    const char* name; // not copied
    uint32_t classFlags;
    uint32_t memberFlags; // low 11 bits of every property's flags and of referenced classes
    int32_t group;
    const char* menuPath;
    float version;
    uint32_t userWords[2];
    // EdRef property references in the order they were added.
    EdRef* firstProperty;
    EdRef* lastProperty;
    int32_t propertyCount;
    EdClassRecord* ownerClass;
    const char* ownerLabel;
    EdChildClassEntry* firstChild;
    EdChildClassEntry* lastChild;
    int32_t childCount;
    EdClassInterface* helper;
    EdObjectFactory* factory;
    uint8_t written; // an object of the class was written to a stream
    // The class of the object that travels with each object of this class
    // (streams carry it before the object's data, creation receives it), and
    // that object; both null for most classes.
    EdClassRecord* parameterClass;
    void* parameterObject;
};

// The value of a "ClassObject" property: an embedded object of some class.
struct EdClassObjectValue {
    EdClassRecord* classRecord;
    void* object;
    void* spare;
};

struct EdTypeAlias {
    const char* alias;
    const char* name;
};

struct EdClassRegistry {
    uint32_t initialised;
    char (*groupNames)[ED_GROUP_NAME_BYTES];
    EdFieldType* types;
    EdClassRecord* classes;
    EdClassRecord** listA;
    EdClassRecord** listB;
    EdTypeAlias* aliases;
    int32_t groupCapacity;
    int32_t groupCount;
    int32_t typeCapacity;
    int32_t typeCount;
    int32_t classCapacity;
    int32_t classCount;
    int32_t listACount;
    int32_t listBCount;
    int32_t aliasCapacity;
    int32_t aliasCount;
    int32_t spareCapacity;
    // The helpers of the placeable classes, numbered in order of entry.
    EdClassInterface* placeableHelpers[32];
    int32_t placeableHelperCount;
};

// The running registry (set up by the class editor at start-up).
extern EdClassRegistry gEdClassRegistry;

// Allocates the tables with all counts 0 (group count 1; a group capacity
// below 1 becomes 1). Returns false when memory ran out (nothing is kept).
bool EdClassRegistry_Init(EdClassRegistry* registry, int32_t classCapacity, int32_t typeCapacity,
                          int32_t aliasCapacity, int32_t spareCapacity, int32_t groupCapacity);
// Frees the tables and clears the registry.
void EdClassRegistry_Free(EdClassRegistry* registry);
// The sixteen built-in types and the four standard aliases.
void EdClassRegistry_AddBuiltinTypes(EdClassRegistry* registry);
// Registers a type at its id; false when the id is outside the type table.
bool EdClassRegistry_AddType(EdClassRegistry* registry, int32_t id, const char* name, int32_t size,
                             EdSerialiseFn serialise, EdConvertFn convert);
// Adds an alias while the alias table has room; false when it is full.
bool EdClassRegistry_AddAlias(EdClassRegistry* registry, const char* alias, const char* name);
// Appends a class record; null past the class capacity. A group name past the
// group capacity leaves the class in group 0.
EdClassRecord* EdClassRegistry_AddClass(EdClassRegistry* registry, const char* name, EdClassInterface* helper,
                                        uint32_t flags, const char* groupName, const char* menuPath,
                                        float version);
// Gives the helper the next placeable-class number and enters it in the
// placeable helper table; false when the table is full.
bool EdClassRegistry_AddPlaceableHelper(EdClassRegistry* registry, EdClassInterface* helper);
// Records that objects of the owner class hold a list of child-class objects.
bool EdClassRegistry_AddChildClass(EdClassRecord* owner, EdClassRecord* child, const char* label, uint32_t flag);

// The name after alias resolution (the name itself when no alias matches).
const char* EdClassRegistry_ResolveAlias(const EdClassRegistry* registry, const char* name);
// Type id of a built-in type name (aliases resolved), -1 when unknown.
int32_t EdClassRegistry_FindType(const EdClassRegistry* registry, const char* name);
const EdFieldType* EdClassRegistry_GetType(const EdClassRegistry* registry, int32_t id);
// Class index by name (case-insensitive, registration order), -1 when unknown.
int32_t EdClassRegistry_FindClassIndex(const EdClassRegistry* registry, const char* name);
EdClassRecord* EdClassRegistry_FindClass(const EdClassRegistry* registry, const char* name);
EdClassRecord* EdClassRegistry_GetClass(const EdClassRegistry* registry, int32_t index);
int32_t EdClassRegistry_IndexOf(const EdClassRegistry* registry, const EdClassRecord* record);
// Adds a property to a class: appends it, ORs its low flag bits (and those of
// a referenced class) into the class's member flags and makes the class its owner.
void EdClass_AddProperty(EdClassRecord* record, EdRef* property);

// Converts a value between built-in types through the source type's convert
// function; false when the source type has none or the target is unsupported.
bool EdType_Convert(const EdClassRegistry* registry, int32_t sourceType, const void* source, int32_t targetType,
                    void* destination);

// A float from data turned into an integer: NaN gives 0, values out of range saturate.
int32_t EdFloatToInt32(float value);
int64_t EdFloatToInt64(float value);
