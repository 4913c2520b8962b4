/*
 * Provides small, largely independent helpers over plain framework structures: sibling-linked
 * trees, fixed scene and layer tables, intrusive lists, simple allocators and flag records. A null
 * argument usually ends a call early with null, 0 or -1. List records embed their link, and the
 * code casts a link pointer straight to its record, so the link has to stay the first member.
 * Nodes and buffers are allocated and freed through the Ry memory calls, while listed objects are
 * destroyed with delete. The level-set list, the selection hook and layersDisplay are state shared
 * between calls.
 */
#include "gameapi/framework/FrameworkListOps.h"

#include "ry2api/rycore/ryframeworkwords.h"

#include "gameapi/editor/EdStream.h"
#include "gameapi/framework/FrameworkEngine.h"
#include "gameapi/levels/LevelEditor.h"
#include "ry2api/rycore/ryaccessors.h"
#include "ry2api/rycore/rymemorymanager.h"
#include "ry2api/rycore/rystring.h"

#include <cstring>
#include <utility>

// Hands out zeroed blocks aligned to 16 bytes and moves the cursor only on success. With the
// cursor at 0x1009, a request for 8 bytes returns 0x1010 and leaves the cursor at 0x1018.
void* Arena_Alloc(uint8_t** cursor, uint8_t* const* end, uint32_t size)
{
    if (!cursor || !*cursor || !end || !*end)
        return nullptr;
    const uintptr_t start = (reinterpret_cast<uintptr_t>(*cursor) + 15) & ~uintptr_t(15);
    const uintptr_t limit = reinterpret_cast<uintptr_t>(*end);
    // Compares with the space left instead of adding size to start, which could wrap. An exact fit
    // is refused: with 32 bytes left, 31 succeeds and 32 returns null.
    if (start >= limit || size >= limit - start)
        return nullptr;
    uint8_t* block = reinterpret_cast<uint8_t*>(start);
    std::memset(block, 0, size);
    *cursor = block + size;
    return block;
}

// Walks the tree level by level, comparing addresses, with a ring on the stack as the queue, so
// nothing is allocated.
TreeNode* TreeNode_FindBreadthFirst(TreeNode* root, const TreeNode* target)
{
    if (!root)
        return nullptr;
    TreeNode* ring[256];
    uint32_t head = 0, count = 0;
    ring[0] = root;
    count = 1;
    while (count) {
        TreeNode* n = ring[head];
        head = (head + 1) & 255;
        --count;
        if (n == target)
            return n;
        for (TreeNode* c = n->firstChild; c; c = c->nextSibling) {
            // A 257th entry would land on the slot at head and overwrite the oldest waiting node.
            if (count == 256)
                break;
            // The mask wraps the write position: head 250 with 10 waiting nodes gives 260, stored
            // in slot 4.
            ring[(head + count) & 255] = c;
            ++count;
        }
    }
    return nullptr;
}

// Moves a node with its whole subtree to the front of newParent's children. A null newParent just
// detaches it, and naming the current parent again moves it to the front.
int32_t Node_Reparent(TreeNode* node, TreeNode* newParent)
{
    if (!node)
        return 0;
    // Refuses the node itself or one of its descendants as the new parent, which would close a
    // loop in the tree.
    for (TreeNode* p = newParent; p; p = p->parent)
        if (p == node)
            return 0;
    if (TreeNode* old = node->parent) {
        // Walking the address of each link lets a first child and a later sibling be unlinked by
        // the same assignment.
        for (TreeNode** link = &old->firstChild; *link; link = &(*link)->nextSibling) {
            if (*link == node) {
                *link = node->nextSibling;
                break;
            }
        }
    }
    node->nextSibling = nullptr;
    node->parent = newParent;
    if (newParent) {
        node->nextSibling = newParent->firstChild;
        newParent->firstChild = node;
    }
    return 1;
}

int32_t SceneTable_FindByName(const LevelEditor* table, const char* name)
{
    if (!table || !name)
        return -1;
    // Names in free slots are not compared, so a leftover name there cannot match.
    for (int32_t i = 0; i < kSceneSlotCount; ++i)
        if (table->slots[i].state != kSceneSlotFree && RyStrICmp(table->slots[i].name, name) == 0)
            return i;
    return -1;
}

int32_t SceneTable_FindByScene(const LevelEditor* table, const RYSCENE* scene)
{
    // A null scene is refused up front, since it would otherwise match a slot whose scene pointer
    // is null.
    if (!table || !scene)
        return -1;
    for (int32_t i = 0; i < kSceneSlotCount; ++i)
        if (table->slots[i].scene == scene)
            return i;
    return -1;
}

// Tests the slot's visible flag, not its state. A negative index answers 1, and that includes the
// -1 the two searches above return for a miss.
int32_t SceneTable_IsLoaded(const LevelEditor* table, int32_t index)
{
    if (index < 0)
        return 1;
    if (!table || index >= kSceneSlotCount)
        return 0;
    return (table->slots[index].flags & kSceneSlotVisible) ? 1 : 0;
}

namespace {
// Borrowed head of the level-set chain; nothing here frees it, so the records must outlive its
// use.
LevelSetRecord* s_levelSets = nullptr;
}

void LevelSets_SetList(LevelSetRecord* first) { s_levelSets = first; }

// An unnamed set answers to "None". When nothing matches or name is null, a zero exact falls back
// to the first set, which may itself be null.
LevelSetRecord* LevelSets_FindByName(const char* name, int32_t exact)
{
    for (LevelSetRecord* s = s_levelSets; s && name; s = s->next)
        if (RyStrICmp(s->name ? s->name : "None", name) == 0)
            return s;
    return exact ? nullptr : s_levelSets;
}

// Entry 0 is the first node. A null out still returns 1 when the entry exists, so the call can
// serve as an existence test.
int32_t ColourList_GetEntry(ColourNode* const* holder, int32_t n, float* out)
{
    if (!holder || n < 0)
        return 0;
    ColourNode* node = *holder;
    for (int32_t i = 0; node && i < n; ++i)
        node = node->next;
    if (!node)
        return 0;
    if (out)
        std::memcpy(out, node->rgba, sizeof node->rgba);
    return 1;
}

// Removes only the first node with the key; later duplicates stay in the list.
void KeyedList_RemoveAndFree(KeyedList* list, int32_t key)
{
    if (!list)
        return;
    KeyedNode* previous = nullptr;
    for (KeyedNode* n = list->first; n; previous = n, n = n->next) {
        if (n->key != key)
            continue;
        if (previous)
            previous->next = n->next;
        else
            list->first = n->next;
        // When the tail goes, the node before it becomes last, or null if the list is now empty.
        if (list->last == n)
            list->last = previous;
        if (list->count > 0)
            --list->count;
        RyMemFree(0, n);
        // Returning here also keeps the loop from reading next out of the freed node.
        return;
    }
}

// The result points into the record's own text, so it lives no longer than that text, which must
// hold at least one character.
const char* ObjectName_SkipFirst(const char* const* record)
{
    return record && *record ? *record + 1 : nullptr;
}

const char* TextPointer_SkipTwo(const char* const* holder)
{
    return holder && *holder ? *holder + 2 : nullptr;
}

// Index -1 stands for no record and gives 0, while index 0 gives 48.
intptr_t Index_ToRecordAddress(intptr_t index) { return index == -1 ? 0 : index + 48; }

void Bytes_Swap16(void* pointer)
{
    if (!pointer)
        return;
    uint8_t* b = static_cast<uint8_t*>(pointer);
    std::swap(b[0], b[1]);
}

// Works byte by byte, so the pointer needs no alignment: 11 22 33 44 becomes 44 33 22 11.
void Bytes_Swap32(void* pointer)
{
    if (!pointer)
        return;
    uint8_t* b = static_cast<uint8_t*>(pointer);
    std::swap(b[0], b[3]);
    std::swap(b[1], b[2]);
}

// ---- small allocators

uint8_t* LinearBuffer_Reset(LinearBuffer* h, uint32_t size)
{
    if (!h)
        return nullptr;
    // The old buffer is released on the strength of size and start, so both must be initialised
    // before the first reset.
    if (h->size && h->start)
        RyMemFree(0, h->start);
    // A zero size and a failed allocation end alike, with size 0 and all three pointers null, so
    // the next reset has nothing to free.
    h->start = size ? static_cast<uint8_t*>(RyMemAlloc(0, size, 4, "linear buffer")) : nullptr;
    h->size = h->start ? size : 0;
    h->cursor = h->start;
    h->end = h->start ? h->start + size : nullptr;
    h->word = 0;
    return h->start;
}

// Items are handed out in order by counting used upwards. With a stride of 32 and three items
// taken, the next one starts at byte 96.
void* FixedPool_Take(FixedPool* pool, intptr_t a, intptr_t b, intptr_t c)
{
    if (!pool || !pool->base || pool->used < 0 || pool->used >= pool->capacity)
        return nullptr;
    void* item = pool->base + size_t(pool->used) * pool->stride;
    ++pool->used;
    // The callback receives b and c before a, and by then used already counts the new item.
    if (pool->initialise)
        pool->initialise(pool, item, b, c, a);
    return item;
}

void Record_InitDefaults(DefaultsRecord* record, int32_t value)
{
    if (!record)
        return;
    std::memset(record->cleared, 0, sizeof record->cleared);
    record->one = 1;
    record->value = value;
}

// Subtracts the frame time without clamping, so once the value has run out, further calls keep
// returning 1 until it is set again. From 0.05 with frames of 0.016, the fourth call is the first
// to return 1.
int32_t Countdown_Tick(float* value)
{
    if (!value)
        return 0;
    *value -= RyGetFrameTime();
    return *value <= 0.0f ? 1 : 0;
}

int32_t SceneTable_AddLayerName(LevelEditor* table, const char* name, uint8_t flag)
{
    if (!table || !name)
        return -1;
    for (int32_t i = 0; i < LevelEditor::kLayerCount; ++i) {
        EditorLayer& l = table->layers[i];
        // An empty name marks a free layer, so the first such entry is taken.
        if (l.name[0])
            continue;
        RyStrNCpy(l.name, name, sizeof l.name);
        l.enabled = flag;
        l.index = uint8_t(i);
        // Passes the flag on so that the layer's actual visibility agrees with the stored enabled
        // value.
        RySetLayerVisible(i, flag);
        return i;
    }
    return -1;
}

void TreeNode_RemoveChild(ListTreeNode* parent, ListTreeNode* child)
{
    if (!parent || !child)
        return;
    // Inserting numbers children from 1, which leaves 0 to mean not inserted.
    child->index = 0;
    if (RyListContains(&parent->children, &child->link))
        RyListRemove(&parent->children, &child->link);
}

void TreeNode_InsertChild(ListTreeNode* parent, ListTreeNode* child, ListTreeNode* after)
{
    if (!parent || !child || RyListContains(&parent->children, &child->link))
        return;
    // An after node that is not among this parent's children is treated as if none had been given.
    RyListNode* at = after && RyListContains(&parent->children, &after->link) ? &after->link : nullptr;
    // Numbers record the order of insertion, not the position in the list, and are not reused
    // after a removal.
    child->index = ++parent->nextIndex;
    RyListInsertAfter(&parent->children, &child->link, at);
}

int32_t List_Count(const RyList* list)
{
    return list ? RyListCount(list) : 0;
}

// Returns 0 for a missing node as well as for a stored 0, so callers cannot tell the two apart.
intptr_t List_GetNthValue(const RyList* list, int32_t n)
{
    if (!list || n < 0)
        return 0;
    const RyListNode* node = RyListGetNth(list, n);
    return node ? reinterpret_cast<const ValueNode*>(node)->value : 0;
}

namespace {

// Reads count entries of strings, so count must cover only entries that have been written.
void FreeStringRecord(StringListRecord* record)
{
    if (record->strings) {
        for (int32_t i = 0; i < record->count; ++i)
            if (record->strings[i])
                RyMemFree(0, record->strings[i]);
        RyMemFree(0, record->strings);
    }
    RyMemFree(0, record);
}

} // namespace

// Deep-copies each record and its strings into destination, so the two lists can be freed
// separately. On failure it returns 0, and the records finished before that remain in destination.
int32_t StringLists_Copy(const RyList* source, RyList* destination)
{
    if (!source || !destination)
        return 0;
    for (const RyListNode* n = RyListFirst(source); n; n = n->next) {
        const auto* from = reinterpret_cast<const StringListRecord*>(n);
        auto* to = static_cast<StringListRecord*>(RyMemAlloc(0, sizeof(StringListRecord), alignof(StringListRecord), "StringList"));
        if (!to)
            return 0;
        std::memset(static_cast<void*>(to), 0, sizeof *to);
        to->word = from->word;
        // A null array or a negative count is copied as an empty record.
        const int32_t count = from->strings && from->count > 0 ? from->count : 0;
        if (count) {
            to->strings = static_cast<char**>(RyMemAlloc(0, uint32_t(sizeof(char*) * size_t(count)), alignof(char*), "StringList"));
            if (!to->strings) {
                RyMemFree(0, to);
                return 0;
            }
            for (int32_t i = 0; i < count; ++i) {
                to->strings[i] = from->strings[i] ? RyStrDup(0, from->strings[i], "StringList") : nullptr;
                if (from->strings[i] && !to->strings[i]) {
                    // Only the entries before i have been filled in. If the copy of string 2
                    // fails, count becomes 2 and just strings 0 and 1 are freed with the array.
                    to->count = i;
                    FreeStringRecord(to);
                    return 0;
                }
            }
        }
        to->count = count;
        RyListInsertAfter(destination, &to->link, nullptr);
    }
    return 1;
}

void StringLists_Free(RyList* list)
{
    if (!list)
        return;
    while (RyListNode* n = RyListFirst(list)) {
        // Unlinking first means the list never points at freed memory, and the loop can simply
        // take the new head.
        RyListRemove(list, n);
        FreeStringRecord(reinterpret_cast<StringListRecord*>(n));
    }
}

// Accepts a link between two different ends of the same group and leaves its state alone;
// otherwise the state is set to 4.
int32_t Link_CheckEnds(LinkRecord* link)
{
    if (!link)
        return 0;
    if (link->a && link->b && link->a != link->b && link->a->group == link->b->group)
        return 1;
    link->state = 4;
    return 0;
}

void Pair_Clear(uint8_t* bytes)
{
    if (bytes)
        bytes[0] = bytes[1] = 0;
}

namespace {

// The record becomes active before the stream is tried, so a return of 0 means the size was not
// written, not that progress has not begun.
int32_t BeginProgress(ProgressRecord* record, int32_t value, int32_t size)
{
    if (!record)
        return 0;
    if (record->kind == 1)
        record->counters[0] = record->counters[1] = record->counters[2] = 0;
    record->active = 1;
    record->value = value;
    record->size = size;
    EdStream* stream = record->stream;
    if (!stream || !stream->BeginChunk("StreamInfo"))
        return 0;
    const int32_t written = stream->Write(&record->size, 4, 1);
    // Closes the chunk before the result is judged, so a short write does not leave it open.
    stream->EndChunk();
    return written == 4 ? 1 : 0;
}

void EndProgress(ProgressRecord* record)
{
    if (!record)
        return;
    // The callback has to run before the fields are cleared, because it is given the stored value.
    // Any one of the three low flag bits is enough.
    if (record->kind == 1 && record->mode == 2 && (record->flags & 7u) && record->end)
        record->end(record, record->value);
    record->active = 0;
    record->value = 0;
}

} // namespace

// The two Begin variants differ only in the size they store and write, 20 or 0; the End variants
// do the same work.
int32_t Progress_Begin(ProgressRecord* record, int32_t value) { return BeginProgress(record, value, 20); }
int32_t Progress_BeginLarge(ProgressRecord* record, int32_t value) { return BeginProgress(record, value, 0); }
void Progress_End(ProgressRecord* record) { EndProgress(record); }
void Progress_EndLarge(ProgressRecord* record) { EndProgress(record); }

// Nulling the holder makes a second call harmless, as there is then nothing left to free.
void Buffer_FreeAndClear(void** holder)
{
    if (!holder)
        return;
    if (*holder)
        RyMemFree(0, *holder);
    *holder = nullptr;
}

void Record_FreeBuffer(OwnedBufferRecord* record)
{
    if (record)
        Buffer_FreeAndClear(&record->buffer);
}

void Record_FreeOwned(OwnedBufferRecord* record)
{
    if (!record)
        return;
    Buffer_FreeAndClear(&record->buffer);
    // The callback sees a null buffer. It must not free the record, whose flags are read next.
    if (record->release)
        record->release(record);
    if (record->flags & OWNED_RECORD_OWNED)
        RyMemFree(0, record);
}

// The array's own size sets the length copied, so rgba must supply at least that many bytes. The
// next two setters work the same way.
void Colour_SetA(ColourFields* record, const uint32_t* rgba)
{
    if (record && rgba)
        std::memcpy(record->a, rgba, sizeof record->a);
}

void Colour_SetB(ColourFields* record, const uint32_t* rgba)
{
    if (record && rgba)
        std::memcpy(record->b, rgba, sizeof record->b);
}

void Colour_SetC(ColourFields* record, const float* rgba)
{
    if (record && rgba)
        std::memcpy(record->c, rgba, sizeof record->c);
}

// Optional veto: a nonzero answer makes the entry unselectable, and a null hook blocks nothing.
int32_t (*displaySelectBlocker)(const DisplayEntry* entry) = nullptr;

int32_t Display_IsSelectable(const DisplayEntry* entry)
{
    if (!entry || (entry->flags & ((1u << 3) | DISPLAY_ENTRY_HIDDEN)))
        return 0;
    // Asked only for entries that pass the first flag test, but before bit 7 is looked at.
    if (displaySelectBlocker && displaySelectBlocker(entry))
        return 0;
    return (entry->flags & (1u << 7)) ? 0 : 1;
}

void Display_SetHidden(DisplayEntry* entry)
{
    if (entry)
        entry->flags |= DISPLAY_ENTRY_HIDDEN;
}

// The record that Layers_SetMode changes; Layers_SetModeAndFlag works on whichever record it is
// given.
DisplayRecord layersDisplay{};

namespace {

void StoreLayerMode(DisplayRecord* record, uint32_t mode)
{
    // Keeps the low two bits of mode in bits 9 and 10 and preserves the rest. Mode 3 stores 0x600,
    // and mode 5 is cut down to 1.
    record->flags = (record->flags & ~(3u << 9)) | ((mode & 3u) << 9);
}

} // namespace

void Layers_SetMode(uint32_t mode) { StoreLayerMode(&layersDisplay, mode); }

void Layers_SetModeAndFlag(DisplayRecord* record, uint32_t mode)
{
    if (!record)
        return;
    StoreLayerMode(record, mode);
    // Bit 0 of mode is also mirrored in bit 17: mode 3 sets it, mode 2 clears it.
    record->flags = (record->flags & ~(1u << 17)) | ((mode & 1u) << 17);
}

int32_t Object_IsFlagged(const FlaggedObject* object)
{
    // An address of -1 counts as no object, just like null, and must be caught before flags is
    // read.
    if (!object || reinterpret_cast<intptr_t>(object) == -1)
        return 0;
    return object->flags & 1;
}

void Pointer_Clear(void** pointer)
{
    if (pointer)
        *pointer = nullptr;
}

// Negative keys are rejected without a search, so a node holding one cannot be found here.
KeyedChainNode* KeyedNodes_FindByKey(const KeyedChainOwner* owner, int32_t key)
{
    if (!owner || key < 0)
        return nullptr;
    for (KeyedChainNode* n = owner->first; n; n = n->next)
        if (n->key == key)
            return n;
    return nullptr;
}

// Files the object by type number, where a later object of the same type replaces the earlier, and
// also in a slot. Slot -1 takes the first empty one, while an explicit slot is overwritten. The
// result 1 means only that both pointers were given.
int32_t TypeSlots_Register(TypeSlots* owner, TypedObject* object, int32_t slot)
{
    if (!owner || !object)
        return 0;
    const int32_t type = object->TypeNumber();
    if (type >= 0 && type < TYPE_NUMBER_COUNT)
        owner->byType[type] = object;
    if (slot == -1) {
        for (int32_t i = 0; i < TYPE_SLOT_COUNT; ++i) {
            if (!owner->slots[i]) {
                owner->slots[i] = object;
                break;
            }
        }
    } else if (slot >= 0 && slot < TYPE_SLOT_COUNT) {
        owner->slots[slot] = object;
    }
    return 1;
}

void NameTable_Store(NameTable* table, NameTableRecord* record)
{
    if (!table || !table->slots || !record || record->slot < 0 || record->slot >= table->count)
        return;
    // Each table entry has room for 16 bytes, and a null name is stored as empty text.
    RyStrNCpy(table->slots[record->slot], record->name ? record->name : "", 16);
    record->stored = 1;
}

intptr_t Pair_GetOrdered(const OrderedPair* pair, int32_t order, PairHandler* handler)
{
    if (!pair || !handler || !handler->handle)
        return 0;
    // A nonzero order passes first and then second; zero swaps them.
    return order ? handler->handle(handler, pair->first, pair->second)
                 : handler->handle(handler, pair->second, pair->first);
}

int32_t Record_GetActiveValue(const ActiveValueRecord* record)
{
    return record && record->state == 1 ? record->value : 0;
}

// The list gets a node of its own but only borrows the object, so the caller decides between
// ObjectList_DeleteAll and ObjectList_FreeNodes.
int32_t ObjectList_Add(RyList* list, void* object)
{
    if (!list)
        return 0;
    auto* node = static_cast<ObjectListNode*>(RyMemAlloc(0, sizeof(ObjectListNode), alignof(ObjectListNode), "ObjectList"));
    if (!node)
        return 0;
    node->object = object;
    RyListInsertAfter(list, &node->link, nullptr);
    return 1;
}

void ObjectList_DeleteAll(ObjectListOwner* owner)
{
    if (!owner)
        return;
    while (RyListNode* n = RyListFirst(&owner->list)) {
        // The node leaves the list before its object is deleted, so a destructor that looks at the
        // list does not meet it.
        RyListRemove(&owner->list, n);
        auto* node = reinterpret_cast<ObjectListNode*>(n);
        // Stored as a void pointer, the object must have been added as a ListedObject for this
        // cast to hold.
        delete static_cast<ListedObject*>(node->object);
        RyMemFree(0, node);
    }
    RyListInit(&owner->list);
    std::memset(owner->counted, 0, sizeof owner->counted);
}

// Does the same for a doubly linked list, which needs its own removal call to mend both
// directions.
void OwnedList_DeleteAll(OwnedListOwner* owner)
{
    if (!owner)
        return;
    while (RyListNode* n = owner->list.first) {
        RyDListRemove(&owner->list, n);
        auto* node = reinterpret_cast<ObjectListNode*>(n);
        delete static_cast<ListedObject*>(node->object);
        RyMemFree(0, node);
    }
    owner->list.first = owner->list.last = nullptr;
}

// Gathers matching objects from all groups into result and returns how many were added. The
// objects stay shared with their groups, so result should be emptied with ObjectList_FreeNodes.
int32_t ObjectLists_CollectByMask(const NestedObjectLists* owner, RyList* result, uint32_t mask, int32_t kind)
{
    if (!owner || !result)
        return 0;
    int32_t added = 0;
    for (const RyListNode* g = RyListFirst(&owner->groups); g; g = g->next) {
        const auto* group = reinterpret_cast<const ObjectGroup*>(g);
        for (const RyListNode* m = RyListFirst(&group->members); m; m = m->next) {
            auto* object = static_cast<MaskedObject*>(reinterpret_cast<const ObjectListNode*>(m)->object);
            // A zero mask or kind switches that test off. One shared bit is enough: mask 6 accepts
            // typeMask 4 but not 1.
            if (!object || (mask && !(object->typeMask & mask)) || (kind && object->kind != kind))
                continue;
            // If a node cannot be allocated the search stops, and the entries added so far stay in
            // result.
            if (!ObjectList_Add(result, object))
                return added;
            ++added;
        }
    }
    return added;
}

// Frees the nodes but leaves the objects they point to alive.
void ObjectList_FreeNodes(RyList* list)
{
    if (!list)
        return;
    while (RyListNode* n = RyListFirst(list)) {
        RyListRemove(list, n);
        RyMemFree(0, n);
    }
}

void EventHandlers_RunForEach(HandlerList* owner)
{
    if (!owner || !owner->handler)
        return;
    for (RyListNode* n = RyListFirst(&owner->list); n;) {
        // Read before the call so the handler may unlink or free its own node; it must leave the
        // following node valid.
        RyListNode* next = n->next;
        owner->handler(owner, n);
        n = next;
    }
}
