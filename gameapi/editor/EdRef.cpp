/*
 * Resolves a property's type name once, at construction, then moves values between an object's
 * memory and a caller's buffer. The constructors turn the name's suffixes into flags and store a
 * type or class index, and later calls work from those fields. Both directions share one path:
 * GetDataPtr finds the address, ElementSize times GetCount gives the byte count, and a memcpy
 * moves it. Derived references override GetDataPtr to change where the value lives, or GetValue
 * and SetValue to change how it is held.
 */
#include "gameapi/editor/EdRef.h"

#include "ry2api/rycore/rymemorymanager.h"
#include "ry2api/rycore/rystring.h"

#include <algorithm>
#include <cstring>

EdRef::EdRef(const char* typeName, const char* name_, uint32_t memberOffset_, int32_t size_, uint32_t flags_,
             void* widget, uint32_t extra_)
    : EdRef(&gEdClassRegistry, typeName, name_, memberOffset_, size_, flags_, widget, extra_)
{
}

EdRef::EdRef(EdClassRegistry* registry, const char* typeName, const char* name_, uint32_t memberOffset_,
             int32_t size_, uint32_t flags_, void* widget, uint32_t extra_)
    : name(name_), memberOffset(memberOffset_), size(size_), flags(flags_), extra(extra_), m_registry(registry)
{
    (void)widget;
    Resolve(registry, typeName);
}

// The flags must already be initialised, because suffixes are OR-ed into them. "Int*[]" loses "]",
// "[" and "*" in turn, gains the array and pointer flags and is looked up as "Int". A null name
// leaves typeIndex at -1 without the class flag.
void EdRef::Resolve(EdClassRegistry* registry, const char* typeName)
{
    if (!typeName)
        return;
    char buffer[ED_TYPE_NAME_BYTES];
    // Longer names are cut, never copied past the buffer.
    RyStrNCpy(buffer, typeName, ED_TYPE_NAME_BYTES);
    size_t length = std::strlen(buffer);
    while (length > 1) {
        const char last = buffer[length - 1];
        if (last == '*')
            flags |= ED_REF_POINTER;
        else if (last == '[' || last == ']')
            flags |= ED_REF_ARRAY;
        else
            break;
        buffer[--length] = '\0';
    }
    // Types are tried first, so a name held by both resolves to the type. Every other name gets
    // the class flag, whether or not a class is found.
    const int32_t type = EdClassRegistry_FindType(registry, buffer);
    if (type >= 0) {
        typeIndex = type;
        return;
    }
    // Class names never go through the aliases.
    typeIndex = EdClassRegistry_FindClassIndex(registry, buffer);
    flags |= ED_REF_CLASS;
}

int EdRef::IsSaved() const { return (flags & ED_REF_NOT_SAVED) ? 0 : 1; }

int32_t EdRef::GetCount() const { return (flags & ED_REF_ARRAY) ? size : 1; }

void* EdRef::GetDataPtr(void* object) const
{
    if (!object)
        return nullptr;
    char* data = static_cast<char*>(object) + memberOffset;
    if (flags & ED_REF_POINTER) {
        void* target;
        // The bytes are copied into a pointer variable, so the field needs no particular
        // alignment. A null target comes back as null, which GetValue and SetValue treat as
        // nothing to move.
        std::memcpy(&target, data, sizeof target);
        return target;
    }
    return data;
}

int32_t EdRef::CopyText(const char* text, void* destination, int32_t limit) const
{
    // The terminator counts towards the capacity: with capacity 4, "abcdef" gives n = 3 and
    // returns 4, while "ab" gives n = 2 and returns 3.
    const int32_t capacity = limit > 0 ? std::min(limit, size) : size;
    if (capacity <= 0 || !destination)
        return 0;
    if (!text)
        text = "";
    const size_t n = std::min(std::strlen(text), size_t(capacity - 1));
    std::memcpy(destination, text, n);
    static_cast<char*>(destination)[n] = '\0';
    return int32_t(n + 1);
}

int32_t EdRef::ReadInt(int32_t typeId, const void* source)
{
    switch (typeId) {
    case ED_TYPE_FLOAT: {
        float f;
        std::memcpy(&f, source, sizeof f);
        return EdFloatToInt32(f);
    }
    case ED_TYPE_CHAR:
        return *static_cast<const int8_t*>(source);
    case ED_TYPE_SHORT: {
        int16_t v;
        std::memcpy(&v, source, sizeof v);
        return v;
    }
    default: {
        int32_t v;
        std::memcpy(&v, source, sizeof v);
        return v;
    }
    }
}

float EdRef::ReadFloat(int32_t typeId, const void* source)
{
    if (typeId == ED_TYPE_INT || typeId == ED_TYPE_CHAR || typeId == ED_TYPE_SHORT)
        return float(ReadInt(typeId, source));
    float f;
    std::memcpy(&f, source, sizeof f);
    return f;
}

int32_t EdRef::WriteInt(int32_t typeId, void* destination, int32_t value)
{
    // In the caller's type: a Char or Short destination takes its own width.
    switch (typeId) {
    case ED_TYPE_FLOAT:
        return WriteFloat(destination, float(value));
    // Values out of range keep their low bits: 300 stored as a Char becomes 44. The result is the
    // width written, here 1.
    case ED_TYPE_CHAR:
        *static_cast<int8_t*>(destination) = int8_t(value);
        return 1;
    case ED_TYPE_SHORT: {
        const int16_t v = int16_t(value);
        std::memcpy(destination, &v, sizeof v);
        return 2;
    }
    default:
        std::memcpy(destination, &value, sizeof value);
        return 4;
    }
}

int32_t EdRef::WriteFloat(void* destination, float value)
{
    std::memcpy(destination, &value, sizeof value);
    return 4;
}

// A class property or an unknown type index gives 0, which stops GetValue and GetElement before
// they copy anything.
int32_t EdRef::ElementSize() const
{
    if (flags & ED_REF_CLASS)
        return 0;
    const EdFieldType* type = EdClassRegistry_GetType(m_registry, typeIndex);
    if (!type)
        return 0;
    return type->size < 0 ? size : type->size;
}

int32_t EdRef::GetValue(void* object, int32_t typeId, void* destination, int32_t limit) const
{
    (void)typeId;
    // The limit caps one element, not the total, so the destination needs room for the count times
    // the limit: 3 elements of 64 bytes with limit 16 move 48 bytes.
    int32_t element = ElementSize();
    if (limit > 0)
        element = std::min(element, limit);
    const int32_t bytes = element * GetCount();
    void* data = GetDataPtr(object);
    if (!data || !destination || bytes <= 0)
        return 0;
    std::memcpy(destination, data, static_cast<size_t>(bytes));
    return bytes;
}

int32_t EdRef::SetValue(void* object, int32_t typeId, const void* source, int32_t limit)
{
    void* data = GetDataPtr(object);
    if (!data || !source)
        return 0;
    if (typeId == ED_TYPE_STRING) {
        const int32_t n = std::min(limit, size);
        if (n <= 0)
            return 0;
        char* field = static_cast<char*>(data);
        field[n - 1] = '\0';
        std::memcpy(field, source, static_cast<size_t>(n - 1));
        return n - 1;
    }
    int32_t element = ElementSize();
    if (limit > 0)
        element = std::min(element, limit);
    const int32_t bytes = element * GetCount();
    if (bytes <= 0)
        return 0;
    std::memcpy(data, source, static_cast<size_t>(bytes));
    return bytes;
}

int32_t EdRef::GetElement(void* object, int32_t typeId, int32_t index, void* destination) const
{
    if (!(flags & ED_REF_ARRAY) || index == -1)
        return GetValue(object, typeId, destination, 0);
    const int32_t element = ElementSize();
    char* data = static_cast<char*>(GetDataPtr(object));
    // An index outside 0 to count - 1 copies nothing and returns 0. Index -1 does not get this
    // far, because it was taken above as the whole value.
    if (!data || !destination || index < 0 || index >= GetCount() || element <= 0)
        return 0;
    std::memcpy(destination, data + static_cast<size_t>(index) * element, static_cast<size_t>(element));
    return element;
}

int32_t EdRef::SetElement(void* object, int32_t typeId, int32_t index, const void* source)
{
    if (!(flags & ED_REF_ARRAY) || index == -1)
        return SetValue(object, typeId, source, 0);
    const int32_t element = ElementSize();
    char* data = static_cast<char*>(GetDataPtr(object));
    if (!data || !source || index < 0 || index >= GetCount() || element <= 0)
        return 0;
    std::memcpy(data + static_cast<size_t>(index) * element, source, static_cast<size_t>(element));
    return element;
}

EdStringRef::EdStringRef(const char* name_, uint32_t memberOffset_, uint32_t flags_, void* widget)
    : EdStringRef(&gEdClassRegistry, name_, memberOffset_, flags_, widget)
{
}

EdStringRef::EdStringRef(EdClassRegistry* registry, const char* name_, uint32_t memberOffset_, uint32_t flags_,
                         void* widget)
    : EdRef(registry, "String", name_, memberOffset_, 0, flags_, widget)
{
}

// The field is read directly at memberOffset, so the pointer and array flags play no part. Unlike
// in the base call, a limit of 0 or less copies nothing, as the limit is the only bound on the
// destination.
int32_t EdStringRef::GetValue(void* object, int32_t typeId, void* destination, int32_t limit) const
{
    (void)typeId;
    if (!object || !destination || limit <= 0)
        return 0;
    char* text;
    std::memcpy(&text, static_cast<char*>(object) + memberOffset, sizeof text);
    return RyStrNCpy(static_cast<char*>(destination), text ? text : "", limit);
}

int32_t EdStringRef::SetValue(void* object, int32_t typeId, const void* source, int32_t limit)
{
    (void)typeId;
    (void)limit;
    if (!object)
        return 0;
    char* field = static_cast<char*>(object) + memberOffset;
    char* old;
    std::memcpy(&old, field, sizeof old);
    Free(old);
    char* copy = source ? Dup(static_cast<const char*>(source)) : nullptr;
    // The field is overwritten even when the copy is null, so it does not keep the freed pointer.
    std::memcpy(field, &copy, sizeof copy);
    return copy ? RyStrLen(copy) : 0;
}

// Dup and Free must be overridden as a pair, since SetValue releases with one what it made with
// the other.
char* EdStringRef::Dup(const char* text) { return text ? RyStrDup(0, text, "EdString") : nullptr; }

void EdStringRef::Free(char* text)
{
    if (text)
        RyMemFree(0, text);
}

void* EdRefStub::GetDataPtr(void* object) const
{
    if (!object)
        return nullptr;
    // A stub object: list link, class description, data block.
    void* block;
    // The data block pointer is the fourth pointer-sized word, at byte 24 with 8-byte pointers.
    // memberOffset counts from the start of that block, not from the stub.
    std::memcpy(&block, static_cast<char*>(object) + 3 * sizeof(void*), sizeof block);
    if (!block)
        return nullptr;
    char* data = static_cast<char*>(block) + memberOffset;
    if (flags & ED_REF_POINTER) {
        void* target;
        std::memcpy(&target, data, sizeof target);
        return target;
    }
    return data;
}

int EdRef_SetMasked(EdRef* ref, void* object, uint32_t mask, int32_t typeId, const void* value, int32_t limit)
{
    if (!ref || !(ref->flags & mask))
        return 0;
    // The last matrix row starts at float 12, so the whole matrix is read, four floats are
    // replaced and it is written back with the other twelve unchanged. The value must then point
    // at four floats; null writes the matrix back as it was.
    if ((mask & ED_REF_POSITION) && !(ref->flags & ED_REF_CLASS) && ref->typeIndex == ED_TYPE_MTX) {
        float matrix[16] = {};
        ref->GetValue(object, ED_TYPE_MTX, matrix, sizeof matrix);
        if (value)
            std::memcpy(&matrix[12], value, 4 * sizeof(float));
        ref->SetValue(object, ED_TYPE_MTX, matrix, sizeof matrix);
        return 1;
    }
    ref->SetValue(object, typeId, value, limit);
    return 1;
}
