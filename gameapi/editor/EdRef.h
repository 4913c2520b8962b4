#pragma once

// Property references: one per property of a class, naming its type, where
// the value lives in an object and how it is flagged.

#include "gameapi/editor/EdClassRegistry.h"

#include <cstdint>

// Property flags.
constexpr uint32_t ED_REF_CLASS = 0x80000000;   // the type index is a class index
constexpr uint32_t ED_REF_POINTER = 0x40000000; // the object holds a pointer to the value
constexpr uint32_t ED_REF_NOT_SAVED = 0x10000000;
constexpr uint32_t ED_REF_ARRAY = 0x8000000;    // size is the element count
constexpr uint32_t ED_REF_NO_SEARCH = 0x4000;   // excluded from member searches
constexpr uint32_t ED_REF_PLATFORM_MASK = 0x200;
constexpr uint32_t ED_REF_SCENE_SLOT = 0x100;
constexpr uint32_t ED_REF_POSITION = 0x8;       // carries the object's position
constexpr uint32_t ED_REF_MEMBER_BITS = 0x7FF;  // OR-ed into the class's member flags

constexpr int ED_TYPE_NAME_MAX = ED_TYPE_NAME_BYTES - 1;

class EdRef {
public:
    // Resolves the type name (with "*", "[" and "]" suffixes) against the
    // running registry; the widget argument is accepted and ignored.
    EdRef(const char* typeName, const char* name, uint32_t memberOffset, int32_t size, uint32_t flags,
          void* widget = nullptr, uint32_t extra = 0);
    // As above against a given registry.
    EdRef(EdClassRegistry* registry, const char* typeName, const char* name, uint32_t memberOffset, int32_t size,
          uint32_t flags, void* widget = nullptr, uint32_t extra = 0);
    virtual ~EdRef() = default;
    EdRef(const EdRef&) = delete;
    EdRef& operator=(const EdRef&) = delete;

    virtual int IsSaved() const;
    virtual int32_t GetCount() const;
    virtual void* GetDataPtr(void* object) const;
    // Copies the value out of (into) the object: the type's size, capped to a
    // limit above 0, times the element count. Returns the bytes copied.
    virtual int32_t GetValue(void* object, int32_t typeId, void* destination, int32_t limit) const;
    virtual int32_t SetValue(void* object, int32_t typeId, const void* source, int32_t limit);
    // Index -1 (or a plain property) moves the whole value.
    virtual int32_t GetElement(void* object, int32_t typeId, int32_t index, void* destination) const;
    virtual int32_t SetElement(void* object, int32_t typeId, int32_t index, const void* source);

    // Element size of the value (the size field for variable-size types).
    int32_t ElementSize() const;
    // A text value into the caller's buffer: at most the property's size (or
    // the limit above 0, when smaller) less one characters, always
    // terminated; null reads as empty. The bytes written, 0 for no room.
    int32_t CopyText(const char* text, void* destination, int32_t limit) const;

    // Numbers of the properties a reference handles itself, read from or
    // written to the caller's value of the given type: Float, or Char, Short
    // or a 32-bit integer (floats convert with saturation, NaN gives 0).
    static int32_t ReadInt(int32_t typeId, const void* source);
    static float ReadFloat(int32_t typeId, const void* source);
    static int32_t WriteInt(int32_t typeId, void* destination, int32_t value);
    static int32_t WriteFloat(void* destination, float value);

    EdRef* next = nullptr;
    EdRef* prev = nullptr;
    int32_t typeIndex = -1;
    const char* name = nullptr;
    uint32_t memberOffset = 0;
    int32_t size = 0;
    uint32_t flags = 0;
    EdClassRecord* owner = nullptr;
    uint32_t extra = 0;
    uint32_t derivedWord = 0;
    uint32_t clearedWord = 0;
    uint8_t descriptorWritten = 0;

protected:
    void Resolve(EdClassRegistry* registry, const char* typeName);
    EdClassRegistry* m_registry;
};

// A String property whose field points to a heap string owned by the object.
class EdStringRef : public EdRef {
public:
    EdStringRef(const char* name, uint32_t memberOffset, uint32_t flags = 0, void* widget = nullptr);
    EdStringRef(EdClassRegistry* registry, const char* name, uint32_t memberOffset, uint32_t flags = 0,
                void* widget = nullptr);

    // Copies at most limit - 1 characters, always terminated; "" for a null field.
    int32_t GetValue(void* object, int32_t typeId, void* destination, int32_t limit) const override;
    // Frees the old string and stores a heap copy of the source (null clears).
    int32_t SetValue(void* object, int32_t typeId, const void* source, int32_t limit) override;
    virtual char* Dup(const char* text);
    virtual void Free(char* text);
};

// The reference of stub objects: the value lives in the stub's data block.
class EdRefStub : public EdRef {
public:
    using EdRef::EdRef;
    void* GetDataPtr(void* object) const override;
};

// Writes a value through the property when the mask meets its flags; with
// mask bit 0x8 on a Mtx property only the translation row is replaced.
// Returns 0 when no mask bit is among the property's flags, else 1.
int EdRef_SetMasked(EdRef* ref, void* object, uint32_t mask, int32_t typeId, const void* value, int32_t limit);

// The native byte position of a member inside an object.
template <typename Object, typename Member>
uint32_t EdMemberOffset(const Object& object, const Member& member)
{
    return static_cast<uint32_t>(reinterpret_cast<const char*>(&member) - reinterpret_cast<const char*>(&object));
}
