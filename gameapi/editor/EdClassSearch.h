#pragma once

// Finding members by their property flags, objects by name, and the class
// object list in which found objects are collected.

#include "gameapi/editor/EdClassRegistry.h"

#include <cstdint>

// Property flags the searches use.
constexpr uint32_t ED_REF_NAME = 0x2;

struct EdFoundMember {
    void* object; // the object that holds the value
    EdRef* property;
};

struct EdFoundObject {
    EdClassRecord* classRecord;
    void* object;
    uint32_t word;
};

// The first member whose flags meet the mask, searching into embedded class
// objects (class-typed properties without 0x4000) when descend is set.
int EdClass_FindFlaggedMember(const EdClassRecord* record, EdFoundMember* out, void* object, uint32_t mask,
                              int descend);
// Reads an object's name member as a string (at most size - 1 characters);
// false when the class has no name member.
bool EdClass_GetObjectName(const EdClassRecord* record, void* object, char* buffer, int32_t size);
// The first object of the class after the start object whose name member
// equals the name (case-insensitive), or null.
void* EdClass_FindObjectByName(const EdClassRecord* record, const char* name, void* argument, void* start);

// A property of the class by name (case-insensitive); with descend,
// class-typed properties are searched into instead of compared by name.
EdRef* EdClass_FindPropertyByName(const EdClassRecord* record, const char* name, int descend);
// The first built-in-typed property whose flags meet the mask.
EdRef* EdClass_FindPropertyByFlags(const EdClassRecord* record, uint32_t mask, int descend);
// The level-editor data file of a class group: the folder (or the directory
// of the source path) with a separator, the group's name and ".led". Returns
// 1 on success; 0 without a buffer, for a bad group or when it does not fit
// (the buffer then holds what fitted, always terminated).
int EdClass_BuildLedPath(const EdClassRegistry* registry, const char* sourcePath, int32_t group, char* buffer,
                         int32_t size, const char* folder);

// A found object of a level container: the first whose name member equals
// the name, in manager, class and enumeration order, starting after the hint.
class LevelContainer;
void EdContainer_FindNamedObject(EdFoundObject* out, LevelContainer* container, const char* name,
                                 const EdFoundObject* hint);

// A found object kept in a class object list.
struct ClassItem {
    ClassItem* next;
    ClassItem* prev;
    EdClassRecord* classRecord;
    void* object;
    uint32_t word;
};

// Owns its items, never the objects they name.
class ClassObjectList {
public:
    ClassObjectList() = default;
    ClassObjectList(const ClassObjectList&) = delete;
    ClassObjectList& operator=(const ClassObjectList&) = delete;
    virtual ~ClassObjectList();

    // Frees every item and leaves the header empty.
    void Clear();
    // Reads an editor object stream into the list, or writes the list's
    // objects, by the stream's direction (gameapi/editor/EdObjectStream.h).
    bool LoadFromStream(EdClassRegistry* registry, const struct EdStreamOwner* owner,
                        struct EdSerialiseContext* context);

    ClassItem* first = nullptr;
    ClassItem* last = nullptr;
    int32_t count = 0;
};

// Appends a copy of the triple; a failed allocation adds nothing.
bool ClassObjectList_Add(ClassObjectList* list, const EdFoundObject* triple);
