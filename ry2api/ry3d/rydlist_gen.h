#pragma once

// Display lists: the command lists that hang off the materials, the
// per-material records and sort entries, the closing of a scene into a frame
// scene record, private lists, and the recorders of draws and matrices.

#include <cstddef>
#include <cstdint>

struct RYMTL;
struct RyRenderState;

// One command: opcode, size class of the operand, a 32-bit value and a
// pointer-sized operand (blocks, list heads, records, matrix blocks).
struct RyDListCmd {
    uint8_t opcode;
    uint8_t kind;
    uint16_t spare;
    uint32_t value;
    uint64_t operand;
};
static_assert(sizeof(RyDListCmd) == 16);

// Opcodes written by the recorders.
enum : uint8_t {
    RY_DL_MATERIAL = 128,  // set the material in the operand
    RY_DL_END = 132,       // end of list
    RY_DL_RESUME = 135,    // resume point after a called list
    RY_DL_MATRIX = 140,    // matrix block
    RY_DL_JUMP = 141,      // continue at the block in the operand
    RY_DL_MARK_END = 152,  // marker pair: operand is the command's own address
    RY_DL_MARK = 153,
    RY_DL_CAMERA = 154,    // camera record
    RY_DL_CALL = 159,      // call the list in the operand
    RY_DL_TABLE = 169,     // signed-byte table block
    RY_DL_TABLE_ENTRY = 175,
    RY_DL_COLOURS = 177,   // colour-block copy
    RY_DL_IDENTITY = 178,  // matrix block built from the identity
    RY_DL_GEOMETRY = 179,  // geometry record
};

// A block: 63 commands and the chain slot, 1024 bytes aligned to 128.
constexpr int32_t RY_DLIST_BLOCK_COMMANDS = 63;
constexpr size_t RY_DLIST_BLOCK_BYTES = 64 * sizeof(RyDListCmd);
constexpr size_t RY_DLIST_BLOCK_ALIGN = 128;

inline uint64_t RyDListOperand(const void* p) { return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(p)); }
template <typename T> inline T* RyDListOperandPtr(uint64_t operand)
{
    return reinterpret_cast<T*>(static_cast<uintptr_t>(operand));
}

// One command list. Empty: {null, null, 63}.
struct RYDLIST {
    RyDListCmd* head = nullptr;
    RyDListCmd* block = nullptr;
    int32_t count = RY_DLIST_BLOCK_COMMANDS;

    bool IsEmpty() const { return head == nullptr; }
    void Reset()
    {
        head = nullptr;
        block = nullptr;
        count = RY_DLIST_BLOCK_COMMANDS;
    }
};

// Appends a command, taking a new block from the frame memory when the
// current one is full; null (nothing written) when the frame memory is out.
RyDListCmd* RyDListAppend(RYDLIST* list, uint8_t opcode, uint8_t kind, uint64_t operand, uint32_t value = 0);
// Writes {141, 1, target} into the free slot of the list's current block, so
// that the list continues at target.
void RyDListPatchReturn(RYDLIST* list, const RyDListCmd* target);

// State snapshot compared with the render state. Reset: serial 0, stamp and
// every counter all ones.
struct RyDListSnapshot {
    uint32_t serial;
    uint32_t stamp;
    uint16_t counters[7];
};
void RyDListSnapshotReset(RyDListSnapshot* s);

struct RYDLISTSET;

// The per-material display-list record.
struct RYDLISTMTL {
    uintptr_t word0;
    int32_t slot;               // slot of the material in its set
    RyDListSnapshot* snapshot;
    RyDListCmd* header;         // the material's header record (four commands)
    RYDLIST dyn_list;
    RYDLIST st_list;
    uintptr_t tableIndex;       // the per-draw table entry last recorded
    uintptr_t word11;
    RYDLISTSET* set;            // the set that owns the record
};

// A sort entry of a set, and a scene group of the same layout.
struct RySortEntry {
    uint32_t key;               // (layer << 17) + order
    RyDListCmd* head;           // header record (sort entry) or list head (group)
    RySortEntry* next;          // sorted chain
    uint32_t words[2];
    uint32_t flags;             // bit 0: linked
    uint32_t word6;
    RYDLISTSET* set;
    uint16_t count;             // materials of the entry
    uint16_t first;             // first material index
};

// An entry record of a loaded scene's set.
struct RyDListEntryRecord {
    uint32_t word0;             // count (bits 0-15), marker 0xFFFF (bits 16-31) until registered
    const uint16_t* materials;  // material indices in the set
    const uint32_t* commands;   // stored-command index per material
};

// A chained record of a loaded scene's set.
struct RyDListChained {
    RyDListChained* next;
    int32_t count;
};

// Set flag bits.
constexpr uint32_t RY_DLSET_RECORDED = 1u << 1;
constexpr uint32_t RY_DLSET_STATE = 1u << 2;
constexpr uint32_t RY_DLSET_REGISTERED = 1u << 4;
constexpr uint32_t RY_DLSET_CLEARED = 1u << 5;

// A display-list set: the global one and one per loaded scene.
struct RYDLISTSET {
    RyDListCmd* commands;       // stored commands, converted when the scene loads
    int32_t commandCount;
    int32_t entryCount;
    RyDListEntryRecord* entries;
    int32_t materialCount;
    RYMTL** materials;
    RYDLISTMTL** records;
    uint32_t* drawn;            // bit i: material i received commands this frame
    int32_t sortCount;
    RySortEntry* sorts;
    uint32_t flags;
    RyRenderState* stateContext;
    RyDListChained* chained;
};

// The global set doubles as the registered-material table.
// Room for the engine's default of 1200 material records (start-up option 30).
constexpr int32_t RY_DLIST_CAPACITY_MAX = 1200;
struct RyDListGlobal {
    RYDLISTSET set;
    int32_t capacity;
    RYMTL* table[RY_DLIST_CAPACITY_MAX];
    RYDLISTMTL* recordPtrs[RY_DLIST_CAPACITY_MAX];
    uint32_t drawnBits[(RY_DLIST_CAPACITY_MAX + 31) / 32];
    int8_t usage[RY_DLIST_CAPACITY_MAX];
    RYMTL* newQueue[RY_DLIST_CAPACITY_MAX];
    int32_t newCount;
    RYMTL* releasedQueue[RY_DLIST_CAPACITY_MAX];
    int32_t releasedCount;
    RYDLISTMTL recordPool[RY_DLIST_CAPACITY_MAX];
    RyDListSnapshot snapshots[RY_DLIST_CAPACITY_MAX];
    RyDListCmd headers[RY_DLIST_CAPACITY_MAX][4];
    uint8_t headerInUse[RY_DLIST_CAPACITY_MAX];
    RySortEntry sortEntries[RY_DLIST_CAPACITY_MAX + 1];
    uint32_t entryWord;         // copied into new sort entries
    // Registered sets of loaded scenes.
    RYDLISTSET* registered[64];
    int32_t registeredCount;
    // All sort entries of all sets in ascending key order.
    RySortEntry* chain;
    int32_t chainCount;
    RyDListChained* chainedRecords;
    int32_t altMode;            // 1: the alternate draw-group rule
};
extern RyDListGlobal ryDListGlobal;
// Empties everything and sets the registered table's capacity (clamped to
// the sort scratch).
void RyDListGlobalInit(int32_t capacity);
// The display-list lock.
void RyDListLock();
void RyDListUnlock();

// The scene record and the frame's scene records.
struct RyDListSceneRecord {
    int32_t groupCount;
    RySortEntry** groups;
    RyDListCmd* immediate;
};
constexpr int32_t RY_DLIST_MAX_SCENES = 24;
extern RyDListSceneRecord* ryDListScenes[RY_DLIST_MAX_SCENES];
extern int32_t ryDListSceneCount;
// The immediate list and its snapshot.
extern RYDLIST ryDListImmediate;
extern RyDListSnapshot ryDListImmediateSnapshot;

// A private list node.
struct RyDListPrivateNode {
    uintptr_t word0;
    uintptr_t word1;
    RyDListSnapshot* snapshot;
    uintptr_t word3;
    RYDLIST list;
    uintptr_t words7[6];
    uintptr_t word13;
    RyDListPrivateNode* next;
};
extern RyDListPrivateNode* ryDListPrivateChain;
extern RyDListPrivateNode* ryDListPrivateCurrent;

// The frame scene list.
struct RyFrameSceneEntry {
    uint8_t view;
    uint8_t scene;              // 0xFF: none
    uint8_t pass;
};
struct RyFrameSceneList {
    RyFrameSceneEntry entries[32];
    int32_t count;
    RyFrameSceneEntry pending;
    uint8_t alreadyInScene;
};
extern RyFrameSceneList ryFrameScenes;
// Appends the pending entry (dropped when the list is full); the new entry, or null.
RyFrameSceneEntry* RyFrameSceneAppendPending();
// Empties the frame's scene records and scene list (frame hand-over).
void RyDListFrameReset();

// Scene recording.
int32_t RyRndrBeginScene();
void RyRndrEndScene();
int32_t RyDListBuildScene();
// One scene of two built in turn: the second record gets the first's draws
// ahead of its own and the first is emptied; the index drawn (the other when
// one is -1).
int32_t RyDListSceneJoin(int32_t first, int32_t second);
void RyDListProcessQueues();
uint32_t RyDListReleaseMaterial(RYMTL** slot);
void RyDListResetSet(RYDLISTSET* set, bool all);
// Registers a loaded scene's set; false (nothing registered) when it is malformed.
bool RyDListRegisterSet(RYDLISTSET* set);
// Takes a registered set out of the chain and the registered table (its sort
// entries unlinked, its lists emptied); false when it was not registered.
bool RyDListUnregisterSet(RYDLISTSET* set);
void RyRenderAllocNode();
void RyRenderResetCounter();

// A material's sort key, (layer << 17) + order (order signed).
uint32_t RyDListSortKey(const RYMTL* m);
// Writes a material's four-command header record: its material command
// second, the link to the next header of its sort entry (an end) fourth.
void RyDListHeaderWrite(RyDListCmd* header, RYMTL* mtl);

// Marks a material drawn in its set (the set then holds recorded commands).
void RyDListMarkDrawn(const RYDLISTMTL* record);

// The state recorder of materials: the render-state change encoding
// (RyRenderStateEmit) of the context against the snapshot, into the list.
void RyDListRecordMaterialState(RYMTL* mtl, RyDListSnapshot* snapshot, RyRenderState* context, RYDLIST* list);

// Draw recording.
struct RyDListDrawItem {
    uint8_t opcode;
    const void* geometry;
};
// The head of a geometry record as the recorders read it.
struct RyDListGeometry {
    int32_t count;
};
// The default material used for a null material, and the frame it was last used in.
struct RyDListDefaultMaterial {
    RYMTL* material;
    uint32_t frame;
};
extern RyDListDefaultMaterial ryDListDefaultMaterial;
extern uint32_t ryDListFrameNumber;

// Appends {140, 3, block}, {153, 3, 0}, {152, 3, own address}; pair gets the
// 140 and the 152 command. False when the frame memory is out.
bool RyDListRecordMatrix(RYDLISTMTL* record, RyDListCmd* pair[2], const float* world, const float* second);
void RyDListRecordDraw(RYMTL* mtl, RYDLISTMTL* record, const RyDListDrawItem* item, const float* world,
                       int32_t tableIndex, const float* second, float fade);
void RyDListDrawGeometry(RYMTL* mtl, const float* world, const RyDListGeometry* geometry, uint8_t castsShadows,
                         const uint32_t* cascadeMasks);
// Appends a geometry draw to the caster lists of the current view's shadow
// cascades (the shadow part of RyDListDrawGeometry).
void RyDListRecordCasters(RYMTL* mtl, const float* matrixBlock, const RyDListGeometry* geometry, uint8_t castsShadows,
                          const uint32_t* cascadeMasks);
inline void RyDListAddItem(RYMTL* mtl, RYDLISTMTL* record, const RyDListDrawItem* item, const float* world,
                           int32_t tableIndex, const float* second, float fade)
{
    RyDListRecordDraw(mtl, record, item, world, tableIndex, second, fade);
}
inline bool RyDListAddSkinnedItem(const void* /*item*/, RYDLISTMTL* record, RyDListCmd* pair[2], const float* world,
                                  const float* second)
{
    return RyDListRecordMatrix(record, pair, world, second);
}
