#pragma once

// Name lookups over the framework's object lists, the scene table's slot
// accessors, and the operations that take objects out of their lists and
// registrations.

#include "gameapi/framework/CSList.h"
#include "ry2api/rycore/rylist.h"

#include <cstdint>

class BaseThing;
class EdClassInterface;
class GUIDrawObject;
class LevelContainer;
class LevelEditor;
class Placeable;
struct EdClassRegistry;
struct RYSCENE;

// ---- named element lists

// An element named by a heap short string (null when unnamed); named lists
// such as a graph's node groups or an object's named parts derive from it.
struct NamedElement : CSListLink<NamedElement> {
    uint8_t* name = nullptr;
};
using NamedElementList = CSListHeader<NamedElement>;

// The first element whose name equals the name (case-insensitive); an
// unnamed element compares as ""; null for a null name or none.
NamedElement* ObjectList_FindByName(const NamedElementList* list, const char* name);
// The same over a list whose unnamed elements are skipped.
NamedElement* ObjectList_FindByNameOrNull(const NamedElementList* list, const char* name);
// The first named part of that name; with caseSensitive set the names must
// match exactly (RyStrCmp).
NamedElement* NamedParts_FindByName(const NamedElementList* parts, const char* name, int32_t caseSensitive);

// A node of an owner's list naming itself with a plain string.
struct NamedNode {
    RyListNode link;
    const char* name;
};
// The owner's first node of that name (case-insensitive); null for none.
NamedNode* NamedNodes_FindByName(const char* name, const RyList* owner);

// ---- placed objects, level data and class containers

// A level's placed objects, by pointer (names through Placeable::GetName).
using PlacedObjectList = CMList<Placeable>;
Placeable* LevelObjects_FindByName(const PlacedObjectList* level, const char* name);

// The GUI draw objects a level adds while it runs.
struct LevelDataObjects {
    CMList<GUIDrawObject> objects;
};
extern LevelDataObjects gLevelDataObjects;
GUIDrawObject* LevelData_FindByName(const LevelDataObjects* data, const char* name);
// Stores the objects whose name contains the text (case-insensitive) into
// out, at most max of them; the number stored.
int32_t LevelData_CollectByName(const LevelDataObjects* data, const char* text, GUIDrawObject** out, int32_t max);

// The GUI event a level-data object receives when the level lets it go.
constexpr uint32_t kLevelObjectReleaseEvent = 33;
// Posts the release event to each object of gLevelDataObjects at once,
// unlinks and frees its node; the list is left empty. The post goes through
// the hook, the GUI's PlayEngine::PostEvent unless replaced.
extern uint8_t (*levelObjectsPostEvent)(GUIDrawObject* object, uint32_t code, void* record, float delay,
                                        bool visibleOnly);
void LevelObjects_ReleaseList();

// A class helper's objects in its enumeration order, named through the
// class's name member.
void* Container_FindByName(EdClassInterface* container, const char* name);
int32_t Container_CollectByName(EdClassInterface* container, const char* text, void** out, int32_t max);

// ---- scene table slots

// The slot's engine scene; null for a slot outside 0..119.
RYSCENE* SceneTable_GetSlotWord(const LevelEditor* table, int32_t index);
// 1 when the slot's scene has a light set holding lights.
int32_t SceneTable_HasLightingData(const LevelEditor* table, int32_t index);

constexpr uint32_t kCutsceneWorkAreaBytes = 10744;
// The scene's cut-scene work area, made zeroed and 16-byte aligned the first
// time a slot's scene asks; a slot whose scene changed gets a new one. Null
// for a bad index, a slot without a scene, or no memory.
uint8_t* SceneTable_GetCutsceneWorkArea(const LevelEditor* table, int32_t index);
// Frees the slot's work area (the level code does so when the scene goes).
void SceneTable_ReleaseCutsceneWorkArea(const LevelEditor* table, int32_t index);
void SceneTable_ReleaseCutsceneWorkAreas();

// ---- leaving lists and registrations

// Takes every process and render registration of the thing out of the
// framework's schedule, unlinks it from the owner's thing list when it is
// there and clears its owner.
void ObjectRegistry_Unregister(LevelContainer* owner, BaseThing* object);

// A level object listed in its owner and holding children; a detached
// object's children are marked for deletion.
constexpr uint32_t kDetachDeleteFirst = 1u << 1;
constexpr uint32_t kDetachDeleteSecond = 1u << 2;
struct DetachableObject {
    RyListNode link;      // in the owner's list
    RyListNode childLink; // in its parent's children
    RyList children;      // DetachableObjects through childLink
    uint32_t flags;
};
struct DetachOwner {
    RyList objects;
    // The class system's notice of an object leaving its owner.
    void (*detached)(DetachOwner* owner, DetachableObject* object);
};
void LevelObject_Detach(DetachOwner* owner, DetachableObject* object);

// Clears the helper word of every class record that refers to the helper.
void ClassRecords_ClearOwner(EdClassRegistry* registry, const EdClassInterface* owner);
