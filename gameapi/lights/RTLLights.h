#pragma once

// The level's simple placed lights: one block of twelve records per level
// container, owned by the container's RTL manager, each record in use shown
// to the editor by one light object.

#include "gameapi/framework/CSList.h"
#include "gameapi/editor/EdClassManager.h"
#include "gameapi/editor/EdRef.h"
#include "gameapi/scene/Placeable.h"

#include <cstdint>

constexpr int kRTLRecordCount = 12;
constexpr uint8_t kRTLChainNone = 0xFF;

// Record flag bits.
constexpr uint8_t kRTLFlagMarked = 1u << 0;
constexpr uint8_t kRTLFlagCastShadows = 1u << 1;
constexpr uint8_t kRTLFlagSpecular = 1u << 2;
constexpr uint8_t kRTLFlagSpecularOnly = 1u << 3;

struct RTLRecord {
    float position[3];
    float direction[3];
    float colour[3]; // the current colour; all zero = off
    float hiCol[3];
    float loCol[3];
    float inner;
    float outer;
    float highTime;
    float highRand;
    float lowTime;
    float lowRand;
    uint32_t cleared0;
    uint8_t type; // 0 marks a free record
    uint8_t flags;
    uint16_t cleared1;
    int16_t yAngle; // 65536 = full turn
    uint16_t associateIds;
    uint16_t excludeIds;
    uint32_t cleared2;
    uint16_t userId;
    uint16_t serial;
    float multiplier;
    uint8_t groupId;
    uint8_t chainPrev;
    uint8_t chainNext;
    int8_t modifierId;
    RTLRecord* records; // the block's first record
    uint8_t platform;
    float spotCosine;
    float matrix[16]; // row 2 the light's Z axis, row 3 its translation
};

// The block's spatial grid: one cell per (x, z) square, each a byte list
// {count, record index, ...}.
struct RTLGrid {
    int32_t width;
    int32_t depth;
    float inverseCellSize;
    float xOffset;
    float zOffset;
    const int8_t** cells; // width x depth, row by row in z
};

struct alignas(16) RTLBlock {
    uint32_t header[4];
    RTLRecord records[kRTLRecordCount];
    uint32_t afterRecords;
    const RTLGrid* grid; // null: the records are walked in order
    float animationTime = 0.0f; // seconds the set's lights have been animated
};

// The block the last create, destroy or fog create worked on.
extern RTLBlock* gCurrentRTLBlock;

class RTL_CONTAINER : public Placeable, public CSListLink<RTL_CONTAINER> {
public:
    RTL_CONTAINER(int32_t sceneSlot, RTLRecord* record);
    ~RTL_CONTAINER() override = default;
    void GetMatrix(float* matrix) override;
    void SetMatrix(const float* matrix) override;
    void GetPosition(float* position) override;
    void SetPosition(const float* position) override;

    RTLRecord* record = nullptr; // null when no record could be taken
};

class RTLManager : public EdClassManager {
public:
    explicit RTLManager(LevelContainer* container);
    // The manager owns its lights and their block: what is left goes with it.
    ~RTLManager() override;
    const char* GetName() const override { return "RTLManager"; }
    int32_t HandleThingEvent(uint32_t type, FrameworkEventData* event) override;
    void* CreateObject(const void* parameters, int32_t parameterSize, uint32_t flags, uint32_t extra,
                       const EdCreationContext* context) override;
    void DestroyObject(void* object, uint32_t a, uint32_t b, EdCreationContext* context) override;
    int32_t CountObjects(EdClassRecord* record) override;
    int32_t ClassCount() override { return 1; }
    EdClassRecord* GetClass(int32_t index) override;
    void* NextObject(EdClassRecord* record, void* current) override;

    LevelContainer* container = nullptr;
    RTLBlock* block = nullptr; // null until the first create
    CSListHeader<RTL_CONTAINER> objects;
};

// The manager's block, allocated (zero-filled) when it has none; it also
// becomes the current block.
RTLBlock* RTLManager_EnsureBlock(RTLManager* manager);
// The container's RTL manager, null when it has none.
RTLManager* RTLManager_OfContainer(LevelContainer* container);
// Destroys the objects of a scene slot; frees the block when none remain.
void RTLManager_RemoveSlot(RTLManager* manager, int32_t sceneSlot);
// Releases a record: unlinks its chain and keeps the records in use packed
// from index 0. Returns the number of records released.
int32_t RTLRecord_Release(RTLBlock* block, int32_t index);
inline int32_t LightChain_Delete(RTLBlock* block, int32_t index) { return RTLRecord_Release(block, index); }

class RTLHelper : public EdPlaceableHelper {
public:
    RTLHelper() : EdPlaceableHelper(kManagerRTL) {}
    ~RTLHelper() override;
    void UnloadScene(int32_t sceneSlot);
};
// The one helper (made on first use).
RTLHelper* RTLHelper_Get();

// A scene slot's light set is the real-time light block of the container
// the slot's scene belongs to: its lights are the records of that block.
// Nonzero when the slot (0 to 119) is in use and the block holds a light of
// the slot.
int32_t RTLHelper_HasLightSet(RTLHelper* helper, int32_t sceneSlot);
// The slot's light set; a slot in use whose container has no block gets an
// empty one. Null for a slot above 119, a slot not in use or a container
// without an RTL manager.
RTLBlock* RTLHelper_GetLightSet(RTLHelper* helper, int32_t sceneSlot);
// The index of the set's light in use whose User ID is the id, -1 when none
// or when the set is null.
int32_t LightSet_FindById(const RTLBlock* set, int32_t id);
// The lights' current colours at this time: each light shines with its high
// colour for High Time seconds, then with its low colour for Low Time
// seconds, over and over; without times it keeps the high colour.
void RTLBlock_UpdateColours(RTLBlock* block, float time);

class EdRefRTL : public EdRef {
public:
    EdRefRTL(EdClassRegistry* registry, const char* typeName, const char* name, uint32_t key, int32_t size,
             uint32_t flags, void* widget = nullptr);
    int32_t GetValue(void* object, int32_t typeId, void* destination, int32_t limit) const override;
    int32_t SetValue(void* object, int32_t typeId, const void* source, int32_t limit) override;
};

// The pool of loose light records, taken by index from an engine block pool.
struct RyFixedPool;
struct LightPool {
    RyFixedPool* pool = nullptr;
    int32_t capacity = 0;
    int32_t inUse = 0;
};
extern LightPool gLightPool;
// The serial the next default light gets (1..65535).
extern uint16_t gLightSerial;

// Builds the pool in the buffer; the number of records, 0 when none fit.
int32_t LightPool_Create(uint8_t* buffer, uint32_t bufferSize, int32_t count);
RTLRecord* LightPool_Get(int32_t index);
void LightPool_Free(int32_t index);
// A record with the creation defaults and the next serial; its index, or -1
// when the pool is missing or full.
int32_t LightPool_CreateDefault();
// Copies the first used entry whose {user id, serial} word is id into a new
// pool record; its index, or -1.
int32_t LightContainer_CloneLight(const RTLBlock* container, uint32_t id);
// The {user id, serial} word of a record.
inline uint32_t RTLRecord_Id(const RTLRecord& r) { return uint32_t(r.userId) | uint32_t(r.serial) << 16; }
