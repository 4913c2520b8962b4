#pragma once

// Loading character types that are not loaded yet: on demand, and one at a
// time in the background (on the engine's background-process thread) while
// the player stands in the hub.

#include <atomic>
#include <cstdint>

struct ResContext;

// The game's streaming context: the background load puts a streamed type there.
extern ResContext* gCharStreamContext;
// The classes a random streaming choice leaves out, and whether a type may be
// that choice: not of those classes and available anywhere now.
constexpr uint32_t kStreamExcludedClasses = 0x4002000;
int32_t CharTypes_IsRandomCandidate(int32_t type);

// The game's memory region that loading fills: its start, top and end.
struct CharStreamRegion {
    uintptr_t start = 0;
    uintptr_t top = 0;
    uintptr_t end = 0;
};
extern CharStreamRegion gCharStreamRegion;
// The game's memory set-up: the region follows the game arena's three words
// (loading moves its top up) and is read afresh before each choice. Nulls
// stop following; the region then keeps its last values.
void CharTypes_FollowRegion(uint8_t* const* start, uint8_t* const* top, uint8_t* const* end);

// The request (-1 none) and the last loaded type (-1 none), shared with the
// background thread: released there, acquired here.
extern std::atomic<int32_t> gCharStreamRequest;
extern std::atomic<int32_t> gCharStreamLastLoaded;
extern float gCharStreamRetryDelay;
extern float gCharStreamRequestTimer;
// The game's two wish lists: null-ended lists of pointers to ids.
extern const int16_t* const* gCharStreamWishLists[2];
// A 2-byte id in a 12-byte node of a caller's list of loaded dependents.
struct CharTypeListNode {
    int16_t id = -1;
    uint8_t spare[2] = {};
    CharTypeListNode* next = nullptr;
};
struct CharTypeList {
    CharTypeListNode* head = nullptr;
    int32_t count = 0;
};

int32_t CharTypes_LoadOnDemand(int32_t type, ResContext* context, int32_t flags, int32_t withIcons,
                               CharTypeList* list);
void CharTypes_LoadPending();
void CharTypes_StreamNextNeeded();
// The free space the region must keep before a type is streamed.
uintptr_t CharTypes_StreamReserve(uintptr_t regionSize);
// The hub's consumer: the last loaded type, then -1.
int32_t CharTypes_TakeLastLoaded();
// The hub's per-frame character-state update: streams the next needed type,
// then takes the last loaded one (back to -1).
void HubCharacterStateUpdate();
// Frees the nodes of a list filled by CharTypes_LoadOnDemand.
void CharTypeList_Clear(CharTypeList* list);
