#pragma once

// Editor object streams: the class list a stream carries, the object lists
// with their objects, parameters and components, and the matching of saved
// members to the classes of the running program.
//
// Layout (little-endian): "StreamInfo", "TypeList", "ClassList", u32 list
// count, then per list "OLST" {i16 class ordinal, i16 count, "MOBJ" per
// object {u32 attributes, u8 platform mask, optional "PRM", object data}}.

#include "gameapi/editor/EdClassRegistry.h"
#include "gameapi/editor/EdClassSearch.h"

#include <cstdint>

class EdStream;
struct EdCreationContext;

// Stream flags.
constexpr uint32_t ED_STREAM_MAKE_STUBS = 0x2;
constexpr uint32_t ED_STREAM_NO_COMPONENTS = 0x4;

// Context flags.
constexpr uint32_t ED_CONTEXT_NO_ANNOUNCE = 0x2;

// The platform mask of the running platform.
constexpr int32_t ED_PLATFORM_MASK = 16;

// What every stream routine receives.
struct EdSerialiseContext {
    EdStream* stream = nullptr;
    const EdCreationContext* creation = nullptr; // handed unchanged to object creation
    uint32_t flags = 0;
    uint32_t streamFlags = 0;
    // Filters: -1 / null for none.
    int32_t sceneSlotFilter = -1;
    int32_t layerFilter = -1;
    const char* pathFilter = nullptr;
    const EdClassRecord* classFilter = nullptr;
    const void* objectFilter = nullptr;
    // Writing: the registry's class index to the stream's ordinal (-1 not written).
    int32_t* remap = nullptr;
    int32_t remapCount = 0;
    // Reading: the objects skipped for their platform mask.
    int32_t skippedObjects = 0;
    // The reason the last read stopped (empty when none).
    char error[128] = {};
};

// The owner of a list's objects: the file's class and object, or the
// owning object of a component list.
struct EdStreamOwner {
    EdClassRecord* classRecord = nullptr;
    void* owner = nullptr;
    int32_t word = 0;
};

// The owner object of the list being read while its objects are created
// (null outside a read); helpers attach component objects to it.
void* EdObjectStream_CurrentOwner();
// The saved version of the class whose object is being read (0 otherwise).
extern float EdStreamSavedClassVersion;

// The class filter and the object filter of a stream.
bool ClassPassesFilters(const EdClassRecord* record, const EdSerialiseContext* context);
bool ShouldSaveObject(const EdClassRecord* record, void* object, const EdSerialiseContext* context);

// Object attributes: the first member flagged 1 (0 without one).
uint32_t EdObject_GetAttributes(const EdClassRecord* record, void* object);
void EdObject_SetAttributes(const EdClassRecord* record, void* object, uint32_t value);

// Members, components and custom data of one object in the stream's direction.
bool ObjectData_Serialise(EdClassRegistry* registry, EdClassRecord* record, void* object,
                          EdSerialiseContext* context);
// The members of an object only (an embedded object of an old stream).
bool ObjectMembers_Serialise(EdClassRegistry* registry, EdClassRecord* record, void* object,
                             EdSerialiseContext* context);

// Reads or writes every object of every class of the registry that passes
// the filters (the class editor's save and load).
bool ClassEditor_SerialiseAll(EdClassRegistry* registry, EdSerialiseContext* context);

// A stream's "TypeList", "ClassList" and object lists read into the list
// (objects already read stay valid when a later part is malformed).
bool EdObjectStream_Read(EdClassRegistry* registry, ClassObjectList* list, const EdStreamOwner* owner,
                         EdSerialiseContext* context);
// The list's objects written with the classes they use.
bool EdObjectStream_Write(EdClassRegistry* registry, ClassObjectList* list, const EdStreamOwner* owner,
                          EdSerialiseContext* context);
