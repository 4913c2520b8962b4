/*
 * Keeps the tables of field types, type aliases and classes that the editor code looks things up
 * in, and converts values between field types. EdClassRegistry_Init allocates every table once at
 * a fixed capacity and must come first; types, aliases and classes are then appended, and
 * properties and child classes are linked onto the class records. The tables never grow, so record
 * pointers and class indices stay valid until EdClassRegistry_Free. Conversion starts at
 * EdType_Convert, which picks the function registered for the source type and leaves it to accept
 * or refuse the target.
 */
#include "gameapi/editor/EdClassRegistry.h"

#include "gameapi/editor/ClassObjectRef.h"
#include "gameapi/editor/EdClassInterface.h"
#include "gameapi/editor/EdRef.h"
#include "gameapi/editor/EdStream.h"
#include "ry2api/rycore/rymaths.h"
#include "ry2api/rycore/rymemorymanager.h"
#include "ry2api/rycore/rystring.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

EdClassRegistry gEdClassRegistry;

namespace {

// Returns null both for a count of 0 or less and for a failed allocation; EdClassRegistry_Init
// tells the two apart by looking at the capacity again.
template <typename T>
T* AllocTable(int32_t count, const char* tag)
{
    if (count <= 0)
        return nullptr;
    return static_cast<T*>(RyMemAlloc(0, static_cast<uint32_t>(count) * sizeof(T), 8, tag));
}

// Accepting null lets EdClassRegistry_Free clean up a registry of which only some tables were
// allocated.
void FreeTable(void* table)
{
    if (table)
        RyMemFree(0, table);
}

bool IsNumeric(int32_t type)
{
    switch (type) {
    case ED_TYPE_CHAR:
    case ED_TYPE_SHORT:
    case ED_TYPE_INT:
    case ED_TYPE_INT64:
    case ED_TYPE_FLOAT:
    case ED_TYPE_HALF:
        return true;
    default:
        return false;
    }
}

// A numeric value kept as both an integer and a float so each target takes
// the form the source had.
struct Numeric {
    bool isFloat;
    // Stays 0 for Float and Half sources; StoreNumeric then derives the integer from real.
    int64_t integer;
    float real;
};

// Integer sources fill both forms with their sign kept: a Char byte of 0xFF becomes -1 and -1.0,
// so an Int target receives 0xFFFFFFFF. The bytes are copied out with memcpy because source need
// not be aligned for its type.
Numeric LoadNumeric(int32_t type, const void* source)
{
    Numeric n{false, 0, 0.0f};
    switch (type) {
    case ED_TYPE_CHAR: {
        int8_t v;
        std::memcpy(&v, source, 1);
        n.integer = v;
        n.real = static_cast<float>(v);
        break;
    }
    case ED_TYPE_SHORT: {
        int16_t v;
        std::memcpy(&v, source, 2);
        n.integer = v;
        n.real = static_cast<float>(v);
        break;
    }
    case ED_TYPE_INT: {
        int32_t v;
        std::memcpy(&v, source, 4);
        n.integer = v;
        n.real = static_cast<float>(v);
        break;
    }
    // The two forms differ once the top bit is set: a word of all ones gives integer -1 but real
    // about 1.8e19, so a Short target receives 0xFFFF and a Float target the large positive
    // number.
    case ED_TYPE_INT64: {
        uint64_t v;
        std::memcpy(&v, source, 8);
        n.integer = static_cast<int64_t>(v);
        // A 64-bit word converts to float as an unsigned value.
        n.real = static_cast<float>(v);
        break;
    }
    case ED_TYPE_FLOAT:
        n.isFloat = true;
        std::memcpy(&n.real, source, 4);
        break;
    case ED_TYPE_HALF: {
        uint16_t v;
        std::memcpy(&v, source, 2);
        n.isFloat = true;
        n.real = RyHalfToFloat(v);
        break;
    }
    default:
        break;
    }
    return n;
}

bool StoreNumeric(int32_t type, void* destination, const Numeric& n)
{
    // Char and Short targets keep the low bits of this value and do not clamp to their own range:
    // 300.7 becomes 300, which is 0x12C, and a Char stores 0x2C, or 44.
    const int64_t integer = n.isFloat ? EdFloatToInt64(n.real) : n.integer;
    switch (type) {
    case ED_TYPE_CHAR: {
        const uint8_t v = static_cast<uint8_t>(integer);
        std::memcpy(destination, &v, 1);
        return true;
    }
    case ED_TYPE_SHORT: {
        const uint16_t v = static_cast<uint16_t>(integer);
        std::memcpy(destination, &v, 2);
        return true;
    }
    case ED_TYPE_INT: {
        // A float source is clamped to the 32-bit range here: 3e9 stores 2147483647, where cutting
        // the 64-bit integer down would give a negative number. Integer sources are cut to their
        // low 32 bits instead.
        const uint32_t v = n.isFloat ? static_cast<uint32_t>(EdFloatToInt32(n.real)) : static_cast<uint32_t>(integer);
        std::memcpy(destination, &v, 4);
        return true;
    }
    case ED_TYPE_INT64:
        std::memcpy(destination, &integer, 8);
        return true;
    case ED_TYPE_FLOAT:
        // An integer source arrives already rounded to float precision, so 16777217 is stored as
        // 16777216.
        std::memcpy(destination, &n.real, 4);
        return true;
    case ED_TYPE_HALF: {
        // RyFloatToHalf takes the bit pattern of the float, not its value, hence the copy into an
        // integer.
        uint32_t bits;
        std::memcpy(&bits, &n.real, 4);
        const uint16_t v = static_cast<uint16_t>(RyFloatToHalf(bits));
        std::memcpy(destination, &v, 2);
        return true;
    }
    default:
        return false;
    }
}

// The target is checked before anything is read or written, so a refused conversion leaves the
// destination as it was. The source type is not checked, since each wrapper below passes a fixed
// numeric one.
bool ConvertNumeric(int32_t sourceType, int32_t targetType, void* destination, const void* source)
{
    if (!IsNumeric(targetType))
        return false;
    return StoreNumeric(targetType, destination, LoadNumeric(sourceType, source));
}

// Each wrapper ties one source type to the common EdConvertFn signature; the unnamed third
// argument is ignored.
bool ConvertChar(int32_t t, void* d, int32_t, const void* s) { return ConvertNumeric(ED_TYPE_CHAR, t, d, s); }
bool ConvertShort(int32_t t, void* d, int32_t, const void* s) { return ConvertNumeric(ED_TYPE_SHORT, t, d, s); }
bool ConvertInt(int32_t t, void* d, int32_t, const void* s) { return ConvertNumeric(ED_TYPE_INT, t, d, s); }
bool ConvertInt64(int32_t t, void* d, int32_t, const void* s) { return ConvertNumeric(ED_TYPE_INT64, t, d, s); }
bool ConvertFloat(int32_t t, void* d, int32_t, const void* s) { return ConvertNumeric(ED_TYPE_FLOAT, t, d, s); }
bool ConvertHalf(int32_t t, void* d, int32_t, const void* s) { return ConvertNumeric(ED_TYPE_HALF, t, d, s); }

// Vec3 and Vec4 set the translation row (x, y, z, 1.0) of a matrix and leave the rest.
void StoreTranslation(void* matrix, const float* xyz)
{
    // The offset of 12 floats, or 48 bytes, reaches the last four of the sixteen. Only three
    // source floats are read, so a Vec4 of (1, 2, 3, 5) writes 1, 2, 3, 1 and its own w is lost.
    float row[4] = {xyz[0], xyz[1], xyz[2], 1.0f};
    std::memcpy(static_cast<char*>(matrix) + 12 * sizeof(float), row, sizeof row);
}

bool ConvertVec3(int32_t target, void* destination, int32_t, const void* source)
{
    // Copying to a local first means the result is right even when source and destination overlap.
    float v[3];
    std::memcpy(v, source, sizeof v);
    if (target == ED_TYPE_VEC4) {
        const float out[4] = {v[0], v[1], v[2], 1.0f};
        std::memcpy(destination, out, sizeof out);
        return true;
    }
    if (target == ED_TYPE_MTX) {
        StoreTranslation(destination, v);
        return true;
    }
    if (target == ED_TYPE_VEC3) {
        std::memcpy(destination, v, sizeof v);
        return true;
    }
    return false;
}

bool ConvertVec4(int32_t target, void* destination, int32_t, const void* source)
{
    float v[4];
    std::memcpy(v, source, sizeof v);
    // The fourth component is dropped without dividing by it: (2, 4, 6, 2) gives (2, 4, 6).
    if (target == ED_TYPE_VEC3) {
        std::memcpy(destination, v, 3 * sizeof(float));
        return true;
    }
    if (target == ED_TYPE_MTX) {
        StoreTranslation(destination, v);
        return true;
    }
    if (target == ED_TYPE_VEC4) {
        std::memcpy(destination, v, sizeof v);
        return true;
    }
    return false;
}

// Reads the same floats StoreTranslation writes, 12 to 14, so a Vec3 stored in a matrix comes back
// unchanged. A Vec4 target is refused. The bytes go straight from source to destination, so the
// two must not overlap.
bool ConvertMtx(int32_t target, void* destination, int32_t, const void* source)
{
    if (target == ED_TYPE_VEC3) {
        std::memcpy(destination, static_cast<const char*>(source) + 12 * sizeof(float), 3 * sizeof(float));
        return true;
    }
    if (target == ED_TYPE_MTX) {
        std::memcpy(destination, source, 16 * sizeof(float));
        return true;
    }
    return false;
}

} // namespace

// A C++ cast of NaN or of a value outside the target range is undefined, so those cases are
// settled before the cast. NaN gives 0, values too large or too small give the nearest limit, and
// the rest are cut towards zero: -2.9 gives -2.
int32_t EdFloatToInt32(float value)
{
    if (std::isnan(value))
        return 0;
    // As a float this constant rounds up to 2147483648. The next float below it is 2147483520,
    // which fits, so nothing that passes this test overflows the cast.
    if (value >= 2147483647.0f)
        return std::numeric_limits<int32_t>::max();
    if (value <= -2147483648.0f)
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

// Follows the same rules as EdFloatToInt32; the limits here are plus and minus 2 to the power 63,
// which a float holds exactly.
int64_t EdFloatToInt64(float value)
{
    if (std::isnan(value))
        return 0;
    if (value >= 9.2233720368547758e18f)
        return std::numeric_limits<int64_t>::max();
    if (value <= -9.2233720368547758e18f)
        return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(value);
}

bool EdClassRegistry_Init(EdClassRegistry* registry, int32_t classCapacity, int32_t typeCapacity,
                          int32_t aliasCapacity, int32_t spareCapacity, int32_t groupCapacity)
{
    if (!registry)
        return false;
    // Clears the table pointers without freeing them, so a registry already in use has to go
    // through EdClassRegistry_Free before it is initialised again.
    std::memset(registry, 0, sizeof *registry);
    // Group 0 is what a class without a group gets, so there is room for at least that entry.
    if (groupCapacity < 1)
        groupCapacity = 1;
    registry->groupNames = AllocTable<char[ED_GROUP_NAME_BYTES]>(groupCapacity, "EdClassGroups");
    registry->types = AllocTable<EdFieldType>(typeCapacity, "EdClassTypes");
    registry->classes = AllocTable<EdClassRecord>(classCapacity, "EdClassRecords");
    // Both lists have room for every class, which is why EdClassRegistry_AddClass appends to them
    // without a bounds check of its own.
    registry->listA = AllocTable<EdClassRecord*>(classCapacity, "EdClassListA");
    registry->listB = AllocTable<EdClassRecord*>(classCapacity, "EdClassListB");
    registry->aliases = AllocTable<EdTypeAlias>(aliasCapacity, "EdClassAliases");
    // A null table counts as a failure only when its capacity was above 0.
    const bool ok = registry->groupNames && (typeCapacity <= 0 || registry->types) &&
                    (classCapacity <= 0 || (registry->classes && registry->listA && registry->listB)) &&
                    (aliasCapacity <= 0 || registry->aliases);
    if (!ok) {
        EdClassRegistry_Free(registry);
        return false;
    }
    registry->groupCapacity = groupCapacity;
    // Entry 0 is taken from the start, so the first named group becomes 1.
    registry->groupCount = 1;
    registry->typeCapacity = typeCapacity > 0 ? typeCapacity : 0;
    registry->classCapacity = classCapacity > 0 ? classCapacity : 0;
    registry->aliasCapacity = aliasCapacity > 0 ? aliasCapacity : 0;
    registry->spareCapacity = spareCapacity;
    // Set last, because EdClassRegistry_AddClass refuses to work until it is set.
    registry->initialised = 1;
    return true;
}

// Every EdClassRecord pointer handed out, including the classRecord of each helper, is invalid
// afterwards. The clearing at the end leaves null pointers, so a second call frees nothing.
void EdClassRegistry_Free(EdClassRegistry* registry)
{
    if (!registry)
        return;
    FreeTable(registry->groupNames);
    FreeTable(registry->types);
    FreeTable(registry->classes);
    FreeTable(registry->listA);
    FreeTable(registry->listB);
    FreeTable(registry->aliases);
    std::memset(registry, 0, sizeof *registry);
}

// The id is the table index, so adding an id again replaces the earlier type. storedSize starts
// equal to size, and a caller that needs another value sets it afterwards.
bool EdClassRegistry_AddType(EdClassRegistry* registry, int32_t id, const char* name, int32_t size,
                             EdSerialiseFn serialise, EdConvertFn convert)
{
    if (!registry || id < 0 || id >= registry->typeCapacity)
        return false;
    EdFieldType& type = registry->types[id];
    type.id = id;
    type.size = size;
    type.storedSize = size;
    type.serialise = serialise;
    type.convert = convert;
    std::memset(type.name, 0, sizeof type.name);
    // At most 49 characters are kept.
    RyStrNCpy(type.name, name ? name : "", 50);
    // The count is one past the highest id, not the number of types added: adding id 20 first
    // makes it 21.
    if (registry->typeCount < id + 1)
        registry->typeCount = id + 1;
    return true;
}

bool EdClassRegistry_AddAlias(EdClassRegistry* registry, const char* alias, const char* name)
{
    if (!registry || registry->aliasCount >= registry->aliasCapacity)
        return false;
    // Only the pointers are kept, so both strings must live as long as the registry. Duplicates
    // are not rejected; the lookup takes the earliest one.
    registry->aliases[registry->aliasCount++] = EdTypeAlias{alias, name};
    return true;
}

void EdClassRegistry_AddBuiltinTypes(EdClassRegistry* registry)
{
    struct Builtin {
        const char* name;
        int32_t size;
        EdSerialiseFn serialise;
        EdConvertFn convert;
        int32_t storedSize = 0; // 0: the size
    };
    // The position in this table becomes the type id, so the rows must stay in the order of the
    // ED_TYPE values. String and Data have size -1 as their length varies, and EdType_Convert
    // refuses the rows whose last function is null.
    static const Builtin kTypes[ED_TYPE_BUILTIN_COUNT] = {
        {"Char", 1, EdSerialise_Raw, ConvertChar},
        {"Short", 2, EdSerialise_Short, ConvertShort},
        {"Int", 4, EdSerialise_Raw, ConvertInt},
        {"Int64", 8, EdSerialise_Raw, ConvertInt64},
        {"Float", 4, EdSerialise_Float, ConvertFloat},
        {"String", -1, EdSerialise_String, nullptr},
        {"Colour3", 12, EdSerialise_Words, nullptr},
        {"RyHSpecial", int32_t(sizeof(RyHSpecial)), EdSerialise_Special, nullptr, 8},
        {"Vec3", 12, EdSerialise_Vec3, ConvertVec3},
        {"Vec4", 16, EdSerialise_Words, ConvertVec4},
        {"Mtx", 64, EdSerialise_Words, ConvertMtx},
        {"Ptr", int32_t(sizeof(void*)), nullptr, nullptr, 4},
        {"ClassObject", int32_t(sizeof(EdClassObjectValue)), EdSerialise_ClassObject, nullptr, 12},
        {"ClassObjectRef", int32_t(sizeof(ClassObjectRef)), EdSerialise_ClassObjectRef, nullptr, 12},
        {"Half", 2, EdSerialise_Raw, ConvertHalf},
        {"Data", -1, EdSerialise_Data, nullptr},
    };
    if (!registry)
        return;
    // storedSize is written only after AddType has accepted the id, which keeps the write inside a
    // type table smaller than the built-in list.
    for (int32_t id = 0; id < ED_TYPE_BUILTIN_COUNT; ++id)
        if (EdClassRegistry_AddType(registry, id, kTypes[id].name, kTypes[id].size, kTypes[id].serialise,
                                    kTypes[id].convert) &&
            kTypes[id].storedSize)
            registry->types[id].storedSize = kTypes[id].storedSize;
    EdClassRegistry_AddAlias(registry, "RyVec", "Vec3");
    EdClassRegistry_AddAlias(registry, "VuVec", "Vec4");
    EdClassRegistry_AddAlias(registry, "RyMtx", "Mtx");
    EdClassRegistry_AddAlias(registry, "VuMtx", "Mtx");
}

// Returns null when the registry is not initialised or is full. The name and menuPath pointers are
// kept, not copied, so the strings must outlive the record. Names are not checked for duplicates,
// and EdClassRegistry_FindClassIndex returns the earliest.
EdClassRecord* EdClassRegistry_AddClass(EdClassRegistry* registry, const char* name, EdClassInterface* helper,
                                        uint32_t flags, const char* groupName, const char* menuPath, float version)
{
    if (!registry || !registry->initialised || registry->classCount >= registry->classCapacity)
        return nullptr;
    if (!helper)
        flags |= ED_CLASS_NO_HELPER;

    EdClassRecord* record = &registry->classes[registry->classCount++];
    std::memset(record, 0, sizeof *record);
    record->registry = registry;
    record->name = name;
    record->helper = helper;
    record->written = 0;

    record->group = 0;
    if (groupName) {
        char key[ED_GROUP_NAME_BYTES];
        // A group "Props" is stored as "_Props". The key is cut to the entry size before the
        // search, so long names that differ only past that length share a group.
        std::snprintf(key, sizeof key, "_%s", groupName);
        int32_t found = -1;
        for (int32_t i = 0; i < registry->groupCount; ++i) {
            if (RyStrICmp(registry->groupNames[i], key) == 0) {
                found = i;
                break;
            }
        }
        // When the group table is full, the class is still registered but falls back to group 0.
        if (found < 0 && registry->groupCount < registry->groupCapacity) {
            found = registry->groupCount++;
            RyStrNCpy(registry->groupNames[found], key, ED_GROUP_NAME_BYTES);
        }
        record->group = found > 0 ? found : 0;
    }

    record->menuPath = menuPath;
    record->version = version;

    // A class that asks for neither list goes into A. One that asks only for B stays out of A, and
    // one with both flags goes into both.
    if (!(flags & ED_CLASS_LIST_B))
        flags |= ED_CLASS_LIST_A;
    record->classFlags = flags;
    if (flags & ED_CLASS_LIST_A)
        registry->listA[registry->listACount++] = record;
    if (flags & ED_CLASS_LIST_B)
        registry->listB[registry->listBCount++] = record;

    // The helper holds a single record, so a helper registered for several classes points to the
    // last one.
    if (helper)
        helper->classRecord = record;
    return record;
}

bool EdClassRegistry_AddPlaceableHelper(EdClassRegistry* registry, EdClassInterface* helper)
{
    // sizeof does not evaluate its operand, so this line may come before the null check on
    // registry.
    constexpr int32_t capacity = sizeof registry->placeableHelpers / sizeof registry->placeableHelpers[0];
    if (!registry || !helper || registry->placeableHelperCount >= capacity)
        return false;
    // The number equals the helper's index in placeableHelpers, so it has to be taken before the
    // count goes up.
    helper->placeableNumber = registry->placeableHelperCount;
    registry->placeableHelpers[registry->placeableHelperCount++] = helper;
    return true;
}

// Appends to the end of the owner's list, so children keep the order of the calls. If the
// allocation fails, owner and child are both left unchanged.
bool EdClassRegistry_AddChildClass(EdClassRecord* owner, EdClassRecord* child, const char* label, uint32_t flag)
{
    if (!owner || !child)
        return false;
    auto* entry = static_cast<EdChildClassEntry*>(RyMemAlloc(0, sizeof(EdChildClassEntry), 8, "EdChildClass"));
    if (!entry)
        return false;
    entry->label = label;
    entry->childClass = child;
    entry->flag = flag;
    entry->spare = 0;
    entry->next = nullptr;
    entry->prev = owner->lastChild;
    if (owner->lastChild)
        owner->lastChild->next = entry;
    else
        owner->firstChild = entry;
    owner->lastChild = entry;
    ++owner->childCount;
    // The child remembers one owner only: adding it to a second class replaces this link but
    // leaves the entry in the first owner's list.
    child->ownerClass = owner;
    child->ownerLabel = label;
    return true;
}

// A name that is not an alias comes back unchanged, so callers may pass either kind. Only one step
// is resolved; an alias of an alias is not followed further.
const char* EdClassRegistry_ResolveAlias(const EdClassRegistry* registry, const char* name)
{
    if (!registry || !name)
        return name;
    for (int32_t i = 0; i < registry->aliasCount; ++i) {
        if (registry->aliases[i].alias && RyStrICmp(registry->aliases[i].alias, name) == 0)
            return registry->aliases[i].name;
    }
    return name;
}

int32_t EdClassRegistry_FindType(const EdClassRegistry* registry, const char* name)
{
    if (!registry || !name)
        return -1;
    const char* resolved = EdClassRegistry_ResolveAlias(registry, name);
    for (int32_t i = 0; i < registry->typeCount; ++i) {
        // Unnamed entries are passed over, and case does not matter: "ryvec" resolves to "Vec3"
        // and finds that type.
        if (registry->types[i].name[0] && RyStrICmp(registry->types[i].name, resolved) == 0)
            return registry->types[i].id;
    }
    return -1;
}

const EdFieldType* EdClassRegistry_GetType(const EdClassRegistry* registry, int32_t id)
{
    if (!registry || id < 0 || id >= registry->typeCount)
        return nullptr;
    return &registry->types[id];
}

int32_t EdClassRegistry_FindClassIndex(const EdClassRegistry* registry, const char* name)
{
    if (!registry || !name)
        return -1;
    for (int32_t i = 0; i < registry->classCount; ++i) {
        if (registry->classes[i].name && RyStrICmp(registry->classes[i].name, name) == 0)
            return i;
    }
    return -1;
}

EdClassRecord* EdClassRegistry_FindClass(const EdClassRegistry* registry, const char* name)
{
    // An unknown name gives index -1, which EdClassRegistry_GetClass turns into null.
    return EdClassRegistry_GetClass(registry, EdClassRegistry_FindClassIndex(registry, name));
}

EdClassRecord* EdClassRegistry_GetClass(const EdClassRegistry* registry, int32_t index)
{
    if (!registry || index < 0 || index >= registry->classCount)
        return nullptr;
    return &registry->classes[index];
}

int32_t EdClassRegistry_IndexOf(const EdClassRegistry* registry, const EdClassRecord* record)
{
    // The pointer must lie inside this registry's table for the subtraction to mean anything, so a
    // record of another registry gives -1.
    if (!registry || !record || record < registry->classes || record >= registry->classes + registry->classCount)
        return -1;
    return static_cast<int32_t>(record - registry->classes);
}

// The property is itself the list node and is not copied, so it must outlive the record and can be
// in only one class's list.
void EdClass_AddProperty(EdClassRecord* record, EdRef* property)
{
    if (!record || !property)
        return;
    property->next = nullptr;
    property->prev = record->lastProperty;
    if (record->lastProperty)
        record->lastProperty->next = property;
    else
        record->firstProperty = property;
    record->lastProperty = property;
    ++record->propertyCount;
    record->memberFlags |= property->flags & ED_REF_MEMBER_BITS;
    property->owner = record;
    // The nested class's flags are copied as they stand now. Its own properties must therefore be
    // added first, since flags it gains later do not reach this record, and EdClass_CreateObject
    // relies on them to decide whether to search.
    if (property->flags & ED_REF_CLASS) {
        if (const EdClassRecord* referenced = EdClassRegistry_GetClass(record->registry, property->typeIndex))
            record->memberFlags |= referenced->memberFlags & ED_REF_MEMBER_BITS;
    }
}

// Float 2.5 to Int stores 2, while Int to Vec3 returns false because the numeric converters accept
// numeric targets only. No sizes are checked, so the destination must have room for the target
// type.
bool EdType_Convert(const EdClassRegistry* registry, int32_t sourceType, const void* source, int32_t targetType,
                    void* destination)
{
    const EdFieldType* type = EdClassRegistry_GetType(registry, sourceType);
    if (!type || !type->convert || !source || !destination)
        return false;
    return type->convert(targetType, destination, 0, source);
}
