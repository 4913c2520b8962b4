#pragma once

// Small framework routines several callers share: typed property values
// between types, group formation slots, directions by index, typed nodes
// carved from a cursor, and the callbacks handed to other modules.

#include "ry2api/rycore/rylist.h"

#include <cstddef>
#include <cstdint>

class EdRef;

// The value of a property of an object: nothing (0) unless the property's
// flags share a bit with the flags; flag 8 converts to a wanted type other
// than the property's own (1), flag 0x400 gives 0, otherwise the value is
// copied (1). Index -1 moves the whole value.
int TypedValue_Get(const EdRef* ref, void* object, void* out, uint32_t flags, int32_t wantedType, int32_t index);
// The value converted into the wanted type (element by element for an
// indexed request, the destination advancing by the target's element size);
// without a converter the destination is left unchanged. 1 when converted.
int TypedValue_Convert(const EdRef* ref, void* object, void* out, int32_t wantedType, int32_t index);

struct GroupFormationMember {
    GroupFormationMember* next;
    GroupFormationMember* prev;
    void* member;
};

// A group of AI members in formation behind their leader.
struct GroupFormation {
    int32_t memberCount;
    GroupFormationMember* firstMember;
    void* leader;
    float sideSpacing;
    float rowSpacing;
    int32_t kind; // 0 block, 1 line
    // A member's position (3 floats) and matrix (16 floats).
    const float* (*position)(void* member);
    const float* (*matrix)(void* member);
};

// The slot of member n (from 1): position, spacing and mode. Returns 1 when
// the formation placed the member.
int GroupFormation_GetSlot(const GroupFormation* group, int32_t member, float position[3], float* spacing,
                           int32_t* mode);

// 0 and 1 up, 2 down (not rotated); 3 to 8 the six axes rotated by the matrix.
void Direction_FromIndex(int32_t index, const float* matrix, float out[3]);

// A cleared node of the kind carved at the cursor (aligned to 16), linked as
// the parent's first word or stored as the head when there is no parent.
uintptr_t* TypedNode_Alloc(uintptr_t** head, uintptr_t* parent, uint8_t** cursor, int32_t kind);
// Words of a node of the kind.
int32_t TypedNode_Words(int32_t kind);

// Callbacks handed to other modules.
void* MemCb_Alloc(size_t size);
void MemCb_Free(void* block);
uintptr_t Cb_Identity(uintptr_t value);
uintptr_t Cb_GetThirdWord(const uintptr_t* record);
int32_t Cb_CompareSortKey(const void* a, const void* b);
struct CbHolder {
    void (*function)(uintptr_t first, uintptr_t second, uintptr_t a, uintptr_t b);
    uintptr_t words[2];
};
void Cb_Forward(uintptr_t a, const CbHolder* holder, uintptr_t b);
// A record kept in a list of its owner: its list node, then its owner.
struct CbListOwner {
    RyList list;
};
struct CbListRecord {
    RyListNode node;
    const CbListOwner* owner;
};
// The record's position in its owner's list; -1 without an owner or when it is not there.
int32_t Cb_ListIndex(const CbListRecord* record);
