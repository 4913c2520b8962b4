#pragma once

// Small allocators and tree walks the game calls.

#include "ry2api/rycore/rylist.h"

#include <cstdint>

// Aligns the cursor to 16; 0 when the aligned start + size reaches the end;
// else zeroes the block, advances the cursor past it and returns its start.
void* Arena_Alloc(uint8_t** cursor, uint8_t* const* end, uint32_t size);

struct TreeNode {
    TreeNode* firstChild;
    TreeNode* nextSibling;
    int32_t index;
    TreeNode* parent;
};

// Unlinks the node from its parent's child chain and links it first under
// the new parent (null: left unlinked). Refused (0) when the new parent is
// the node itself or one of its descendants; else 1.
int32_t Node_Reparent(TreeNode* node, TreeNode* newParent);

// Breadth-first search from the root (a ring queue of 256 entries; children
// that find it full are not searched); the target when reached, else null.
TreeNode* TreeNode_FindBreadthFirst(TreeNode* root, const TreeNode* target);

class LevelEditor;
struct RYSCENE;

// Scene table lookups (case-insensitive names).
int32_t SceneTable_FindByName(const LevelEditor* table, const char* name);
int32_t SceneTable_FindByScene(const LevelEditor* table, const RYSCENE* scene);
// Flag bit 3 of slot 0..119; 1 for a negative index, 0 above 119.
int32_t SceneTable_IsLoaded(const LevelEditor* table, int32_t index);

// The shared level data's set list; an unnamed set compares as "None".
struct LevelSetRecord {
    LevelSetRecord* next;
    const char* name;
};
void LevelSets_SetList(LevelSetRecord* first);
// The set of that name; without one, null when exact, else the list's first set.
LevelSetRecord* LevelSets_FindByName(const char* name, int32_t exact);

// A singly linked colour list: the n-th entry's four words into out, 1; 0
// past the end or for an empty list.
struct ColourNode {
    ColourNode* next;
    float rgba[4];
};
int32_t ColourList_GetEntry(ColourNode* const* holder, int32_t n, float* out);

// A list {first, last, count} of nodes {next, word, key}.
struct KeyedNode {
    KeyedNode* next;
    int32_t word;
    int32_t key;
};
struct KeyedList {
    KeyedNode* first;
    KeyedNode* last;
    int32_t count;
};
// Unlinks the first node with the key and frees it (engine heap 0).
void KeyedList_RemoveAndFree(KeyedList* list, int32_t key);

const char* ObjectName_SkipFirst(const char* const* record);
const char* TextPointer_SkipTwo(const char* const* holder);
intptr_t Index_ToRecordAddress(intptr_t index);
void Bytes_Swap16(void* pointer);
void Bytes_Swap32(void* pointer);

// ---- small allocators

// A buffer with a cursor: {start, cursor, end, size, word}.
struct LinearBuffer {
    uint8_t* start;
    uint8_t* cursor;
    uint8_t* end;
    uint32_t size;
    int32_t word;
};
// Frees the old buffer when it had a size, allocates size bytes when above 0
// (engine heap 0, 4-byte alignment); returns the start (null for 0 or no memory).
uint8_t* LinearBuffer_Reset(LinearBuffer* holder, uint32_t size);

// A pool of fixed-size items; taking one runs its initialiser (pool, b, c, a).
struct FixedPool {
    uint8_t* base;
    uint32_t stride;
    int32_t used;
    int32_t capacity;
    void (*initialise)(FixedPool* pool, void* item, intptr_t b, intptr_t c, intptr_t a);
};
void* FixedPool_Take(FixedPool* pool, intptr_t a, intptr_t b, intptr_t c);

// Zeroes 128 bytes, then stores 1 and the value in the two words after them.
struct DefaultsRecord {
    uint8_t cleared[128];
    int32_t one;
    int32_t value;
};
void Record_InitDefaults(DefaultsRecord* record, int32_t value);

// value -= the engine's frame time; 1 when it is 0 or below.
int32_t Countdown_Tick(float* value);

// The first empty of the 16 layer names: the name copied, the flag and the
// slot's index stored and the render layer switched by the flag; -1 when all
// are used.
int32_t SceneTable_AddLayerName(LevelEditor* table, const char* name, uint8_t flag);

// ---- child lists

// A node listed in its parent's child list; index 0 while it is no child.
struct ListTreeNode {
    RyListNode link;
    RyList children;
    int32_t index;
    int32_t nextIndex; // the counter children's indices are taken from
};
// Clears the child's index and removes it from the parent's child list.
void TreeNode_RemoveChild(ListTreeNode* parent, ListTreeNode* child);
// Numbers the child from the parent's counter and links it after `after`
// (a child of the parent), or appends it when `after` is null.
void TreeNode_InsertChild(ListTreeNode* parent, ListTreeNode* child, ListTreeNode* after);

// A listed word: {next, previous, value}.
struct ValueNode {
    RyListNode link;
    intptr_t value;
};
int32_t List_Count(const RyList* list);
// The value of node n; 0 past the end.
intptr_t List_GetNthValue(const RyList* list, int32_t n);

// A listed string array with its count and a word. Copies own their strings
// (engine heap 0) and are freed with StringLists_Free.
struct StringListRecord {
    RyListNode link;
    char** strings;
    int32_t count;
    int32_t word;
};
// Appends a copy of every source record to the destination; 0 when memory
// ran out (the records copied so far stay), else 1.
int32_t StringLists_Copy(const RyList* source, RyList* destination);
// Frees every record of a list made by StringLists_Copy and empties it.
void StringLists_Free(RyList* list);

// ---- record accessors

// A link between two ends that must share their group word; a bad link
// gets state 4.
struct LinkEnd {
    int32_t group;
};
struct LinkRecord {
    LinkEnd* a;
    LinkEnd* b;
    int32_t state;
};
int32_t Link_CheckEnds(LinkRecord* link);

void Pair_Clear(uint8_t* bytes);

class EdStream;

// A progress record written through an edit stream: beginning one writes a
// "StreamInfo" chunk with its size word; ending one calls its end hook with
// its value when it is a kind-1 record in mode 2 with any of flag bits 0-2.
struct ProgressRecord {
    int32_t kind;
    int32_t mode;
    uint32_t flags;
    int32_t counters[3];
    int32_t active;
    int32_t value;
    int32_t size;
    EdStream* stream;
    void (*end)(ProgressRecord* record, int32_t value);
};
// 1 when the "StreamInfo" chunk was written.
int32_t Progress_Begin(ProgressRecord* record, int32_t value);
int32_t Progress_BeginLarge(ProgressRecord* record, int32_t value);
void Progress_End(ProgressRecord* record);
void Progress_EndLarge(ProgressRecord* record);

// ---- held buffers (engine heap 0)

// Frees the held buffer and clears the holder.
void Buffer_FreeAndClear(void** holder);

// A record holding a buffer; with the owned flag the record itself is heap
// memory freed along with it.
constexpr uint32_t OWNED_RECORD_OWNED = 1u << 4;
struct OwnedBufferRecord {
    void* buffer;
    uint32_t flags;
    void (*release)(OwnedBufferRecord* record); // run before the record goes
};
void Record_FreeBuffer(OwnedBufferRecord* record);
// Frees the buffer, runs the release hook when installed and frees the
// record when owned (the caller's pointer is then dangling).
void Record_FreeOwned(OwnedBufferRecord* record);

// ---- colours, display entries and flags

struct ColourFields {
    uint32_t a[4];
    uint32_t b[4];
    float c[4];
};
void Colour_SetA(ColourFields* record, const uint32_t* rgba);
void Colour_SetB(ColourFields* record, const uint32_t* rgba);
void Colour_SetC(ColourFields* record, const float* rgba);

// A display entry: bits 3 and 4 (hidden) keep it unselectable, bit 7 marks
// it not selectable; an installed blocker can refuse any entry.
struct DisplayEntry {
    uint32_t flags;
};
constexpr uint32_t DISPLAY_ENTRY_HIDDEN = 1u << 4;
extern int32_t (*displaySelectBlocker)(const DisplayEntry* entry); // non-zero: blocked
int32_t Display_IsSelectable(const DisplayEntry* entry);
void Display_SetHidden(DisplayEntry* entry);

// The display record's flags word: a two-bit mode at bits 9-10, and bit 17.
struct DisplayRecord {
    uint32_t flags;
};
extern DisplayRecord layersDisplay;
void Layers_SetMode(uint32_t mode);
void Layers_SetModeAndFlag(DisplayRecord* record, uint32_t mode);

// Bit 0 of the flag byte; 0 for null or the -1 handle.
struct FlaggedObject {
    uint8_t flags;
};
int32_t Object_IsFlagged(const FlaggedObject* object);

void Pointer_Clear(void** pointer);

// ---- keyed chains, registrations and small records

// A singly linked chain of keyed nodes headed in the owner's level record.
struct KeyedChainNode {
    KeyedChainNode* next;
    int32_t key;
};
struct KeyedChainOwner {
    KeyedChainNode* first;
};
// The node with the key; null for a negative key or no match.
KeyedChainNode* KeyedNodes_FindByKey(const KeyedChainOwner* owner, int32_t key);

// An object registered by its type number and in one of 16 slots.
class TypedObject {
public:
    virtual ~TypedObject() = default;
    virtual int32_t TypeNumber() const = 0;
};
constexpr int32_t TYPE_SLOT_COUNT = 16;
constexpr int32_t TYPE_NUMBER_COUNT = 64;
struct TypeSlots {
    TypedObject* byType[TYPE_NUMBER_COUNT];
    TypedObject* slots[TYPE_SLOT_COUNT];
};
// Stores the object under its type number (numbers outside the table are
// not stored) and in the slot, or the first free one for -1; 1 even when no
// slot was free or the slot is out of range; 0 for a null object.
int32_t TypeSlots_Register(TypeSlots* owner, TypedObject* object, int32_t slot);

// Names of at most 15 characters stored in 16-byte table slots.
struct NameTable {
    char (*slots)[16];
    int32_t count;
};
struct NameTableRecord {
    const char* name;
    int32_t slot;
    uint8_t stored;
};
// Copies the name (cut to 15 characters) into the record's slot and marks
// the record stored; a slot outside the table stores nothing.
void NameTable_Store(NameTable* table, NameTableRecord* record);

// Calls the handler with the pair's members in order, or swapped for a 0 flag.
struct OrderedPair {
    intptr_t first;
    intptr_t second;
};
struct PairHandler {
    intptr_t (*handle)(PairHandler* self, intptr_t a, intptr_t b);
};
intptr_t Pair_GetOrdered(const OrderedPair* pair, int32_t order, PairHandler* handler);

// The value while the record's state is 1, else 0.
struct ActiveValueRecord {
    int32_t state;
    int32_t value;
};
int32_t Record_GetActiveValue(const ActiveValueRecord* record);

// ---- object lists

// An object a list deletes through its virtual destructor.
class ListedObject {
public:
    virtual ~ListedObject() = default;
};
// A list node (engine heap 0) naming one object.
struct ObjectListNode {
    RyListNode link;
    void* object;
};
constexpr int32_t OBJECT_LIST_COUNTED_WORDS = 16;
struct ObjectListOwner {
    RyList list; // nodes name ListedObjects
    int32_t counted[OBJECT_LIST_COUNTED_WORDS];
};
// Appends a node naming the object; 0 when memory ran out.
int32_t ObjectList_Add(RyList* list, void* object);
// Deletes every listed object, frees the nodes, empties the list and clears
// the counted words.
void ObjectList_DeleteAll(ObjectListOwner* owner);
// The same for a list without a count or counted words.
struct OwnedListOwner {
    RyDList list; // ObjectListNodes naming ListedObjects
};
void OwnedList_DeleteAll(OwnedListOwner* owner);

// Objects with a type mask and a kind, listed in groups of a nested list.
struct MaskedObject {
    uint32_t typeMask;
    int32_t kind;
};
struct ObjectGroup {
    RyListNode link;
    RyList members; // ObjectListNodes naming MaskedObjects
};
struct NestedObjectLists {
    RyList groups;
};
// Appends a node naming each object whose mask shares a bit with mask (any
// for 0) and whose kind is kind (any for 0); the number appended. Memory
// running out ends the walk. Free the result with ObjectList_FreeNodes.
int32_t ObjectLists_CollectByMask(const NestedObjectLists* owner, RyList* result, uint32_t mask, int32_t kind);
// Frees the nodes (not the objects) and empties the list.
void ObjectList_FreeNodes(RyList* list);

// Runs the handler on each node; the next node is taken first, so the
// handler may unlink the node it is given.
struct HandlerList {
    RyList list;
    void (*handler)(HandlerList* owner, RyListNode* node);
};
void EventHandlers_RunForEach(HandlerList* owner);
