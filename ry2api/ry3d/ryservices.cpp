/*
 * Operates on plain records and engine-wide state. Most routines fill or read a record passed by
 * the caller, while the pad, effect, list and thread routines change the globals ryPadSystem,
 * ryRenderQueues, ryGlobalList and ryRenderThreadWakeup. The routines stand alone, apart from the
 * keyboard test that the binding clean-up uses. Some accept null and answer with zero, null or an
 * emptied list; others need valid pointers.
 */
#include "ry2api/ry3d/ryservices.h"

#include "ry2api/ry3d/ryscenefile.h"

#include "Pellum/CHObject.h"
#include "ry2api/ry3d/ryanimlocator.h"
#include "ry2api/ry3d/rybillboards.h"
#include "ry2api/ry3d/ryframestate.h"
#include "ry2api/ry3d/ryrenderthread.h"
#include "ry2api/ry3d/ryrenderthread_gen.h"
#include "ry2api/rycore/rymemorymanager.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

RyGlobalList ryGlobalList;

// Thresholds are compared with the squared distance, so a switchDistance of 100 means 10 units.
// The walk ends at the first level not exceeded, so thresholds must rise along the chain for later
// levels to be reached. A null model leaves both outputs untouched.
RyModelRecord* RyLodSelect(RyModelRecord* model, const float* world, int32_t* steps, float* distance)
{
    if (!model) return nullptr;
    // With nothing to choose from, the distance is not measured and reads 0 however far the camera
    // is.
    if (!model->nextLevel || !model->geometry) {
        if (distance) *distance = 0.0f;
        if (steps) *steps = 0;
        return model;
    }
    const RyModelGeometryHeader& g = *model->geometry;
    const float* eye = &ryFrameState.currentCamera.world[12];
    float d2 = 0.0f;
    for (int i = 0; i < 3; ++i) {
        // Only the matrix's translation, elements 12 to 14, moves the box centre.
        const float c = (g.boxMin[i] + g.boxMax[i]) * 0.5f + (world ? world[12 + i] : 0.0f);
        const float e = eye[i] - c;
        d2 += e * e;
    }
    RyModelRecord* current = model;
    int32_t n = 0;
    while (current->nextLevel && current->nextLevel->geometry && current->nextLevel->geometry->switchDistance < d2) {
        current = current->nextLevel;
        ++n;
    }
    if (distance) *distance = std::sqrt(d2);
    if (steps) *steps = n;
    return current;
}

void RyDisplayModeChoose(RyDisplayModeList* list, int32_t w, int32_t h, int32_t rate)
{
    // A null mode array counts as empty, so k = 0 fails the test below and the default index is
    // taken.
    const int32_t count = list->modes ? list->count : 0;
    // Nearest width, then height, then rate when one is asked; later modes win ties.
    const int32_t k = count > 0 ? RyDeviceNearestMode(list->modes, count, (uint32_t)w, (uint32_t)h, (uint32_t)rate) : 0;
    if (k < count) {
        // The requested size overwrites the entry in the caller's own mode array.
        if (list->exactSize) {
            list->modes[k].width = (uint32_t)w;
            list->modes[k].height = (uint32_t)h;
        }
        list->chosenIndex = k;
    } else {
        list->chosenIndex = list->defaultIndex;
    }
}

float RySpecialGetLinkLength(const RyHSpecial* handle)
{
    if (!handle || !handle->scene || !handle->special) return 0.0f;
    // Both 0 and -1 mean no link, so -1 must be ruled out before the pointer is followed.
    const intptr_t link = reinterpret_cast<intptr_t>(handle->special->linkPtr);
    if (link == 0 || link == -1) return 0.0f;
    // The link is the special's animation locator; its length is its frame count.
    return (float)static_cast<const RyAnimLocator*>(handle->special->linkPtr)->frameCount;
}

// Adds the centre's distance from the origin to the sphere's radius: centre (3, 4, 0) with radius
// 2 gives 5 + 2 = 7. The handle and its special must not be null.
float RySpecialGetRadius(const RyHSpecial* handle)
{
    const RySpecial& s = *handle->special;
    const float* c = s.sphereCentre;
    return std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]) + s.sphereRadius;
}

void RyEffectInstanceSetParams(RYMTL* material, uint32_t p1, float p2, float p3, float p4)
{
    ryRenderQueues.effectMaterial = material;
    ryRenderQueues.effectParam1 = p1;
    ryRenderQueues.effectParam2 = p2;
    ryRenderQueues.effectParam3 = p3;
    ryRenderQueues.effectParam4 = p4;
}

void RySoundStateInit(RySoundInterfaceState* state)
{
    std::memset(state->cleared, 0, sizeof state->cleared);
    state->scale = 1.0f;
    for (float& f : state->factors) f = 1.0f;
    std::memset(state->tail, 0, sizeof state->tail);
}

uint32_t RySlotPairTestKind16(const RyPlaySlotPair* pair)
{
    if (!pair) return 0;
    for (const RyPlaySlot& slot : pair->slots) {
        if (slot.current < 0 || slot.current >= 4) continue;
        const RyPlayEntry* entry = slot.entries[slot.current];
        // The first slot of kind 16 settles the answer, even if the second would pass.
        if (entry && entry->kind == 16) return (slot.state == 3 || slot.state == 7) ? 1u : 0u;
    }
    return 0;
}

int32_t RyStack7Push(RyStack7* stack, uint32_t a, uint32_t b)
{
    // A depth outside 0..6 (full or damaged) takes nothing.
    if (stack->depth >= 7 || stack->depth < 0) return -1;
    // Incrementing first places entries at 1 to 7, so the returned depth is also the entry's
    // index.
    const int32_t d = ++stack->depth;
    stack->a[d] = a;
    stack->b[d] = b;
    stack->c[d] = 0;
    return d;
}

// Links the caller's node itself, so it must outlive its time in the list and must not already be
// in it.
void RyGlobalListAppend(RyGlobalListNode* node)
{
    node->next = nullptr;
    node->previous = ryGlobalList.last;
    node->arena = &RyMemHeapArena;
    std::memset(node->words, 0, sizeof node->words);
    if (ryGlobalList.last) ryGlobalList.last->next = node;
    ryGlobalList.last = node;
    if (!ryGlobalList.first) ryGlobalList.first = node;
    ++ryGlobalList.count;
}

uint8_t* RyWriteRRecord(uint8_t* cursor, uint32_t* size)
{
    // Rounds up to the next multiple of 16; an aligned cursor stays put.
    uint8_t* start = reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(cursor) + 15) & ~uintptr_t(15));
    std::memset(start, 0, 32);
    start[0] = 'R';
    static const float kEntry[8] = {1, 2, 3, -1, 4, 5, 6, 128};
    uint8_t* p = start + 32;
    for (int i = 0; i < 32; ++i, p += sizeof kEntry) std::memcpy(p, kEntry, sizeof kEntry);
    std::memset(p, 0, 4);
    // 32 header bytes, 32 entries of 32 bytes and 4 zero bytes make 1060; alignment padding is not
    // counted.
    if (size) *size = RY_R_RECORD_BYTES;
    return start;
}

void RySfxHookNoOp() {}

void RyLevelHookNoOp() {}

RyParamRecord* RyHandleSetWordsAB(RyParamHandle* handle, uint32_t a, uint32_t b)
{
    if (!handle || !handle->record) return nullptr;
    handle->record->a = a;
    handle->record->b = b;
    return handle->record;
}

void RyPadSetReservedKeys(const uint8_t* keys)
{
    uint8_t* list = ryPadSystem.reservedKeys;
    int i = 0;
    // One place is held back so the closing zero always fits.
    if (keys)
        for (; i < RY_PAD_RESERVED_KEYS - 1 && keys[i]; ++i) list[i] = keys[i];
    list[i] = 0;
}

namespace {

bool IsKeyboardSlot(int32_t pad)
{
    return pad >= RY_PAD_KEYBOARD_FIRST && pad <= RY_PAD_KEYBOARD_LAST;
}

} // namespace

void RyPadClearSharedKeyBindings(int32_t port, int32_t portCount)
{
    if (port < 0 || port >= RY_PAD_PORTS || !IsKeyboardSlot(ryPadSystem.portPad[port])) return;
    const int32_t ports = portCount < RY_PAD_PORTS ? portCount : RY_PAD_PORTS;
    for (int32_t other = 0; other < ports; ++other) {
        if (other == port || !IsKeyboardSlot(ryPadSystem.portPad[other])) continue;
        for (int i = 0; i < RY_PAD_BINDINGS; ++i) {
            const RyPadBinding& mine = ryPadSystem.bindings[port][i];
            RyPadBinding& theirs = ryPadSystem.bindings[other][i];
            if (theirs.kind == mine.kind && theirs.code == mine.code) {
                theirs.kind = 0;
                theirs.code = 0;
            }
        }
    }
}

RyPadConfig* RyPadRememberConfig(int32_t pad, int32_t port, int32_t port2)
{
    RyPadConfig snapshot;
    RyPadBuildConfig(&ryPadSystem, pad, &snapshot, 1, port, port2);
    RyPadConfig* memory = ryPadSystem.configs;
    int found = RY_PAD_CONFIGS - 1; // not found: the oldest drops out
    for (int i = 0; i < RY_PAD_CONFIGS; ++i)
        if (memory[i].deviceWord == snapshot.deviceWord && memory[i].deviceSubWord == snapshot.deviceSubWord) {
            found = i;
            break;
        }
    // Shifts only the entries ahead of the match: found = 5 moves 0-4 to 1-5 over the old copy and
    // leaves 6 onwards alone.
    std::memmove(&memory[1], &memory[0], sizeof memory[0] * (size_t)found);
    memory[0] = snapshot;
    return &memory[0];
}

uint32_t RyRenderThreadCloseEvent()
{
    // The thread must leave its wait before the event goes.
    RyRenderThreadStop();
    HANDLE event = ryRenderThreadWakeup;
    // Cleared first so the global never names a closed handle; a repeated call hands CloseHandle
    // null and returns 0.
    ryRenderThreadWakeup = nullptr;
    return CloseHandle(event) ? 1u : 0u;
}
