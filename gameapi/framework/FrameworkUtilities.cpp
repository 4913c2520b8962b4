/*
 * Provides stateless helpers that work on what the caller passes in. Property reads go through
 * EdRef, and a read that needs another type is handed on to the converter, which looks both types
 * up in a class registry. Formation slots are worked out from the group's counts and spacings,
 * with the members' positions and matrices fetched through the group's function pointers. Nodes
 * are cut from a caller's block by advancing its cursor, so nothing here frees them singly. Most
 * routines take null or unknown input and answer with 0, null or no change.
 */
#include "gameapi/framework/FrameworkUtilities.h"

#include "gameapi/editor/EdClassRegistry.h"
#include "gameapi/editor/EdRef.h"
#include "ry2api/rycore/rymaths.h"
#include "ry2api/rycore/rymemorymanager.h"

#include <cmath>
#include <cstring>

// The order of the tests matters: conversion comes before the 0x400 test, so 0x400 refuses only
// requests that were not converted. Without flag 8 the wanted type is ignored, and out must have
// room for the property's own type.
int TypedValue_Get(const EdRef* ref, void* object, void* out, uint32_t flags, int32_t wantedType, int32_t index)
{
    if (!ref || !out || !(ref->flags & flags))
        return 0;
    if ((flags & 8) && wantedType != ref->typeIndex)
        return TypedValue_Convert(ref, object, out, wantedType, index);
    if (flags & 0x400)
        return 0;
    if (index >= 0)
        ref->GetElement(object, ref->typeIndex, index, out);
    else
        ref->GetValue(object, ref->typeIndex, out, 0);
    return 1;
}

int TypedValue_Convert(const EdRef* ref, void* object, void* out, int32_t wantedType, int32_t index)
{
    if (!ref || !out)
        return 0;
    // A property without an owner is looked up in the global registry.
    const EdClassRegistry* registry = ref->owner ? ref->owner->registry : &gEdClassRegistry;
    if (wantedType == ref->typeIndex) {
        if (index >= 0)
            ref->GetElement(object, wantedType, index, out);
        else
            ref->GetValue(object, wantedType, out, 0);
        return 1;
    }
    const EdFieldType* source = EdClassRegistry_GetType(registry, ref->typeIndex);
    const EdFieldType* target = EdClassRegistry_GetType(registry, wantedType);
    if (!source || !source->convert || !target)
        return 0;
    alignas(16) uint8_t buffer[128];
    const int32_t element = ref->ElementSize();
    // Each element passes through the 128-byte buffer, so a larger one is refused before anything
    // is read.
    if (element <= 0 || element > static_cast<int32_t>(sizeof buffer))
        return 0;
    if (index < 0) {
        // The whole value, converted once (a plain value is one element).
        if (ref->GetCount() != 1)
            return 0;
        std::memset(buffer, 0, sizeof buffer);
        ref->GetValue(object, ref->typeIndex, buffer, sizeof buffer);
        return EdType_Convert(registry, ref->typeIndex, buffer, wantedType, out) ? 1 : 0;
    }
    auto* destination = static_cast<uint8_t*>(out);
    const int32_t step = target->size > 0 ? target->size : 0;
    int converted = 0;
    // The index only selects this path: conversion starts at element 0 whatever its value, so out
    // needs room for GetCount() values of the target type.
    for (int32_t i = 0; i < ref->GetCount(); ++i) {
        std::memset(buffer, 0, sizeof buffer);
        ref->GetElement(object, ref->typeIndex, i, buffer);
        // One converted element is enough for a result of 1. The destination moves on after a
        // failure too, so later elements keep their places.
        converted |= EdType_Convert(registry, ref->typeIndex, buffer, wantedType, destination) ? 1 : 0;
        destination += step;
    }
    return converted;
}

// A block (kind 0) places members in rows behind the leader; a line (kind 1) gives the position of
// whoever is ahead. The member number is not checked against memberCount: in a block a higher one
// simply lands in a further row.
int GroupFormation_GetSlot(const GroupFormation* group, int32_t member, float position[3], float* spacing,
                           int32_t* mode)
{
    if (!group || member < 1 || !position)
        return 0;
    if (group->kind == 0) {
        const int32_t count = group->memberCount;
        // For 10 members the root is 3 and the width 9 / 3 = 3, so members 1 to 3 form the first
        // row and member 4 starts the second. A negative count is taken as 0, since its square
        // root would not be a number.
        const auto root = static_cast<int32_t>(std::floor(std::sqrt(static_cast<double>(count > 0 ? count : 0))));
        // Fewer than 2 members would give a width of 0: one per row.
        int32_t width = root > 0 ? (count - 1) / root : 0;
        if (width < 1)
            width = 1;
        const int32_t row = (member - 1) / width;
        const int32_t column = (member - 1) % width;
        // Columns are centred on the leader: with width 3 the factors are -1, 0 and 1, with width
        // 2 they are -0.5 and 0.5. The +1 on the row puts the first row one spacing behind, not on
        // the leader.
        const float local[3] = {(2.0f * column + 1.0f - width) * 0.5f * group->sideSpacing, 0.0f,
                                -(row + 1.0f) * group->rowSpacing};
        // Without a leader or a matrix the offset is returned in the leader's own space.
        const float* m = group->matrix && group->leader ? group->matrix(group->leader) : nullptr;
        if (m)
            RyVecMtxMul(position, local, m);
        else
            std::memcpy(position, local, sizeof local);
        if (spacing)
            *spacing = 0.2f;
        if (mode)
            *mode = 3;
        return 1;
    }
    if (group->kind == 1) {
        void* followed = nullptr;
        if (member == 1) {
            followed = group->leader;
        } else {
            int32_t n = 0;
            for (GroupFormationMember* node = group->firstMember; node; node = node->next) {
                // The leader may be in the list too; counting it would shift everyone behind by
                // one.
                if (node->member == group->leader)
                    continue;
                if (++n == member - 1) {
                    followed = node->member;
                    break;
                }
            }
        }
        // Spacing and mode are written before the position is known, so they can change even when
        // the result is 0.
        if (spacing)
            *spacing = group->rowSpacing;
        if (mode)
            *mode = 0;
        const float* p = followed && group->position ? group->position(followed) : nullptr;
        if (!p)
            return 0;
        std::memcpy(position, p, 3 * sizeof(float));
        return 1;
    }
    return 0;
}

// An index outside 0 to 8 leaves out as it was.
void Direction_FromIndex(int32_t index, const float* matrix, float out[3])
{
    static const float kAxes[6][3] = {{-1, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, -1}};
    if (!out)
        return;
    if (index == 0 || index == 1) {
        out[0] = 0.0f, out[1] = 1.0f, out[2] = 0.0f;
    } else if (index == 2) {
        out[0] = 0.0f, out[1] = -1.0f, out[2] = 0.0f;
    } else if (index >= 3 && index <= 8) {
        // Indices 3 to 8 map to rows 0 to 5, so 4 gives (1, 0, 0) before rotation.
        if (matrix)
            RyVecMtxRotate(out, kAxes[index - 3], matrix);
        else
            std::memcpy(out, kAxes[index - 3], 3 * sizeof(float));
    }
}

// Sizes count pointer-sized words, including the link in word 0 and the kind in word 1. 0 marks an
// unknown kind.
int32_t TypedNode_Words(int32_t kind)
{
    switch (kind) {
    case 0: case 4: case 6: case 11: case 12: case 13:
        return 3;
    case 1: case 2: case 3: case 5: case 7: case 9: case 14:
        return 4;
    case 10:
        return 5;
    case 8:
        return 6;
    default:
        return 0;
    }
}

// The cursor carries no end, so the caller must leave room for the node and up to 15 bytes of
// padding. An unknown kind returns null and leaves the cursor alone.
uintptr_t* TypedNode_Alloc(uintptr_t** head, uintptr_t* parent, uint8_t** cursor, int32_t kind)
{
    const int32_t words = TypedNode_Words(kind);
    if (!cursor || !*cursor || words == 0)
        return nullptr;
    // Rounds up to a multiple of 16: 0x1004 becomes 0x1010, and 0x1010 stays.
    auto at = (reinterpret_cast<uintptr_t>(*cursor) + 15) & ~uintptr_t(15);
    auto* node = reinterpret_cast<uintptr_t*>(at);
    // Kind 8 takes six words but has five cleared; the sixth keeps what the block held.
    std::memset(node, 0, static_cast<size_t>(kind == 8 ? 5 : words) * sizeof(uintptr_t));
    node[1] = static_cast<uintptr_t>(kind);
    *cursor = reinterpret_cast<uint8_t*>(node + words);
    // The parent wins when both are given, and the head is then left unchanged.
    if (parent)
        parent[0] = reinterpret_cast<uintptr_t>(node);
    else if (head)
        *head = node;
    return node;
}

// Blocks from here go back through MemCb_Free, which passes the same first argument, 0.
void* MemCb_Alloc(size_t size) { return RyMemAlloc(0, static_cast<uint32_t>(size), 16, "Kine"); }
void MemCb_Free(void* block) { RyMemFree(0, block); }
uintptr_t Cb_Identity(uintptr_t value) { return value; }
uintptr_t Cb_GetThirdWord(const uintptr_t* record) { return record ? record[2] : 0; }

// The key is a signed 32-bit value 32 bytes into each record. It is compared rather than
// subtracted, because the difference of two far-apart keys can overflow.
int32_t Cb_CompareSortKey(const void* a, const void* b)
{
    int32_t ka = 0;
    int32_t kb = 0;
    std::memcpy(&ka, static_cast<const uint8_t*>(a) + 8 * sizeof(int32_t), sizeof ka);
    std::memcpy(&kb, static_cast<const uint8_t*>(b) + 8 * sizeof(int32_t), sizeof kb);
    return ka < kb ? -1 : (ka > kb ? 1 : 0);
}

// The holder's two stored words go first, then a and b. An empty holder makes the call do nothing.
void Cb_Forward(uintptr_t a, const CbHolder* holder, uintptr_t b)
{
    if (holder && holder->function)
        holder->function(holder->words[0], holder->words[1], a, b);
}

int32_t Cb_ListIndex(const CbListRecord* record)
{
    if (!record || !record->owner)
        return -1;
    return RyListIndexOf(&record->owner->list, &record->node);
}
