#pragma once

// Small allocators, record accessors and module services the game calls on
// the framework: action-table words, class helpers and property references,
// the shared level data's release, parameter records, segment objects and
// their riders, character definition and model records, the target marker,
// shared engine objects, entity and stream checks, the class registry's
// object search, object display refreshes and the particle refresh job.
// Main thread only, except where a function says otherwise.

#include "gameapi/editor/EdClassInterface.h"
#include "gameapi/editor/EdRef.h"

#include <cstdint>

struct CharDefinition;
struct LevelEntity;
struct RyGScene;
struct RyParser;
class Placeable;

// ---- small allocators and registrations

// count = the character system's action count; when above 0, a zeroed array
// of count words from the engine heap (4-byte alignment), else null. Free it
// with RyMemFree(0, ...).
int32_t* WordArray_Alloc(int32_t* countOut);

// A class helper that carries its class's name and the flags it collects.
constexpr int32_t CLASS_HELPER_NAME_BYTES = 64;
constexpr uint32_t CLASS_HELPER_FLAG_BITS = 0x7FF;
class NamedClassHelper : public EdClassInterface {
public:
    char className[CLASS_HELPER_NAME_BYTES] = {};
    uint32_t classFlags = 0;
};
// A class's static description: its name, its flags, the class it extends
// (null for none) and the helper attached to it.
struct ClassDescription {
    const char* name;
    uint32_t flags;
    const ClassDescription* base;
    EdClassInterface* helper;
};
// Copies the name (cut to 63 characters) into the helper, ORs the low 11 flag
// bits of the description and of its base into the helper's flags and points
// the description at the helper. Nothing for a null helper or description.
void ClassHelper_Attach(NamedClassHelper* helper, ClassDescription* description);

// Builds a property reference in the caller's storage (at least
// sizeof(EdRef), suitably aligned) and returns it; destroy it with ~EdRef.
EdRef* EdRef_Construct(void* storage, const char* typeName, const char* name, uint32_t memberOffset, int32_t size,
                       uint32_t flags, void* widget, uint32_t extra);

// ---- the shared level data

// A table record with an array of its own (engine heap 0).
struct SharedLevelRecord {
    void* entries;
    int32_t entryCount;
};
constexpr int32_t SHARED_LEVEL_LARGE_TABLE = 150;
// Level data several users share: the record table holds
// SHARED_LEVEL_LARGE_TABLE records while the framework's large-table flag is
// set, else recordCount; recordCapacity is the number the table was made
// with. The block, its table and every record's entries are engine heap 0
// memory.
struct SharedLevelData {
    int32_t useCount;
    RyGScene* scene;
    SharedLevelRecord* records;
    int32_t recordCount;
    int32_t recordCapacity;
};
extern SharedLevelData* sharedLevelData;
extern uint8_t sharedLevelLargeTables;
// Drops one use; at 0 releases the scene, frees the tables and the block
// and clears the global. Never reads past the table's capacity, whatever the
// flag says. Nothing without shared data.
void SharedLevelData_Release();

// ---- parameter records

struct ParamRecord {
    int32_t a = 0;
    int32_t b = 0;
    float c = 1.0f;
    float d = 100.0f;
    float e = 100.0f;
    float f = 1.0f;
};
struct ParamRecordOwner {
    ParamRecord* record; // engine heap 0; replaced (and freed) by the next create
    uint8_t set;
};
// Creates a record with its defaults and fills it, in field order, from the
// words left on the parser's current line (a missing word keeps the default;
// no parser keeps them all); marks the owner set. Null when memory ran out
// or there is no owner.
ParamRecord* ParamRecord_Create(ParamRecordOwner* owner, RyParser* parser);
// Frees the owner's record and clears it.
void ParamRecord_Free(ParamRecordOwner* owner);

// ---- segment objects and their riders

// An object a segment's end can be attached to: a kind-1 anchor gives the
// point through GetPosition; GetLinked gives the anchor at the far end.
constexpr uint8_t ANCHOR_KIND_POINT = 1;
class SegmentAnchor {
public:
    virtual ~SegmentAnchor() = default;
    virtual void GetPosition(float* out) = 0; // four floats
    virtual SegmentAnchor* GetLinked() { return nullptr; }
    uint8_t kind = 0;
};
// A segment between a start and an end point; attached, its ends follow its
// anchor. The low four bits of mode are non-zero while it is animated.
struct SegmentObject {
    SegmentAnchor* attached;
    float start[4];
    float end[4];
    uint8_t mode;
    SegmentAnchor* owner;
    int32_t wordA;
    int32_t wordB;
};
// 1 when the attached anchor, or the one it links to, is of kind 1.
int32_t Object_IsKind1(const SegmentObject* object);
// The start point: the attached kind-1 anchor's position, else the own start
// point with w = 1.0. The end point: the same with the anchor's linked anchor
// and the own end point.
void Object_GetStartPoint(const SegmentObject* object, float* out);
void Object_GetEndPoint(const SegmentObject* object, float* out);

// An object riding a segment at a distance beside it.
struct SegmentRider {
    SegmentObject* subObject;
    float position[4];
    float distance;
    int32_t wordA;
    int32_t wordB;
    uint8_t byteA;
};
// Without a segment the own position; beside a still segment the position
// moved by distance away from the segment's owner, at right angles to it in
// the horizontal plane; on an animated segment the attached kind-1 anchor's
// position, else the segment's start point.
void Object_GetWorldPosition(const SegmentRider* object, float* out);
void Object_SetWordA(SegmentRider* object, int32_t value);
SegmentRider* Object_SetWordB(SegmentRider* object, int32_t value);
void Object_SetByteA(SegmentRider* object, uint8_t value);
// The animated segment's word A, else 0; its word B, else the rider's own.
void SubObject_GetWordA(const SegmentRider* object, int32_t* out);
void SubObject_GetWordB(const SegmentRider* object, int32_t* out);

// ---- character definitions

// Holds a definition.
struct CharDefHolder {
    CharDefinition* definition;
};
CharDefinition* CharDef_GetHeldValue(const CharDefHolder* holder);
// The first entry (-1 none) and the variant count of action n; -1 and 0 for
// an index outside the action count or the definition's tables.
int32_t CharDef_GetSlotA(const CharDefinition* definition, int32_t n);
int32_t CharDef_GetSlotB(const CharDefinition* definition, int32_t n);
// Slot A, with slot B into second (when given).
int32_t CharDef_GetSlotPair(const CharDefinition* definition, int32_t n, int32_t* second);
// A model part: its part index and the two values a model's part tables hold.
struct CharDefPart {
    int32_t index;
    uint32_t values[2];
};
// The definition's model part of the kind; null for every kind, as the
// models the definitions load carry no part records.
const CharDefPart* CharDef_GetPart(const CharDefinition* definition, int32_t kind);

// ---- character model records

struct CharModelRecord {
    void* base;
    void** entries;
    int32_t entryCount;
    int32_t defaultWord;
    int32_t selected; // the default word or an entry index
    int32_t fieldA;
    uint8_t byteA;
    uint8_t byteB;
    int32_t wordA;
    int32_t word;
};
void* ModelRecord_GetBase(const CharModelRecord* record);
// Entry n; null outside the table.
void* ModelRecord_GetEntry(const CharModelRecord* record, int32_t n);
// -1 selects the default word, else entry index n of the table (an index
// outside it changes nothing).
void Record_SetDefaultIndex(CharModelRecord* record, int32_t index);
int32_t Record_GetFieldA(const CharModelRecord* record);
void Record_SetByteA(CharModelRecord* record, uint8_t value);
void Record_SetByteB(CharModelRecord* record, uint8_t value);
void Record_SetWordA(CharModelRecord* record, int32_t value);
void Record_ClearWord(CharModelRecord* record);

// Deletes the held object and clears the holder.
struct OwnedPlaceableHolder {
    Placeable* object;
};
void Record_DeleteOwned(OwnedPlaceableHolder* holder);

// ---- the target marker

struct HouseTarget {
    float position[4];
    float velocity[4];
    float timer;
    float blend;
    float vectors[3][4];
    float scale;
    float afterScale[2];
    float extra[5]; // cleared by a full reset only
};
extern float houseTargetDefaultVector[4];
void HouseTarget_Reset(HouseTarget* record, int32_t full);

// ---- shared engine objects

struct SharedEngineObject {
    void (*release)(SharedEngineObject* object);
};
// Engine heap 0 memory; null while there is none.
extern SharedEngineObject* sharedEngineObject;
// Runs the object's release routine, frees it and clears the global.
void SharedObject_Release();

// ---- engine checks and refreshes

// 1 for an entity whose state is in use (not negative).
int32_t Entity_IsActive(const LevelEntity* entity);

// The character system's stream lock and its waiting items.
struct CharacterSystem {
    int32_t criticalSection; // below 1: no lock
    int32_t pendingItems;
};
// Waits for the character system's section and leaves it; with pending items
// serves every request waiting in the engine's file queue.
void CharSystem_SyncStreams(CharacterSystem* system);

// The first object of the class (in the registry) after start whose name
// equals the name; null without a registry, class or match.
void* ClassRegistry_FindObject(const EdClassRegistry* registry, const EdClassRecord* classRecord, const char* name,
                               void* argument, void* start);

// An object drawn from a scene, with children told of each refresh.
class DisplayObject {
public:
    virtual ~DisplayObject() = default;
    virtual void SetRefreshed(int32_t value) { refreshed = value; }
    RyGScene* scene = nullptr;
    DisplayObject* firstChild = nullptr;
    DisplayObject* nextSibling = nullptr;
    int32_t refreshed = 0;
};
constexpr int32_t DISPLAY_REFRESH_FRAMES = 60;
constexpr float DISPLAY_REFRESH_STEP = 1.0f / 30.0f;
// Advances the scene DISPLAY_REFRESH_FRAMES steps of 1/30 second and tells
// each child with 1.
void ObjectDisplay_Update(DisplayObject* object);

// The particle module's refresh job; null until the module installs it.
using ParticleRefreshJob = void (*)(struct RyBgProcMessage* message);
extern ParticleRefreshJob particleRefreshJob;
// The background-process system the job goes to; null for the engine's own.
extern struct RyBgProcSystem* particleRefreshSystem;
// Posts the job to the background-process thread; 0 when there is no job or
// the post was refused.
int32_t Post_ParticleRefresh();
