#pragma once

// A reference to an object of some editor class, its stream form and its text form.

#include "gameapi/editor/EdClassRegistry.h"

#include <cstdint>

// Empty unless both class and object are set.
struct ClassObjectRef {
    EdClassRecord* classRecord;
    void* object;
    EdRef* nameRef; // the reference the object's name is read through, or null
};

// Writes: a presence byte, then the class name (128 bytes at most) and the
// object's name (256 at most, "None" when it has none). Reads the same; a
// class that is gone or has no helper, or a name that matches no object,
// leaves the reference empty and the stream after the value.
bool ClassObjectRef_Serialise(ClassObjectRef* ref, EdStream* stream);
// "Class.Object", "None" for an empty reference; at most size - 1 characters.
void ClassObjectRef_GetText(const ClassObjectRef* ref, char* text, int32_t size);

// A list header {first, last, count} whose objects carry their list link
// directly after linkOffset bytes (the end of their placeable part).
struct ObjectListHeader {
    void* first;
    void* last;
    int32_t count;
};
// The n-th object of the list, walking from the nearer end; null when n is out of range.
void* ObjectList_GetAt(const ObjectListHeader* list, int32_t n, uint32_t linkOffset);
