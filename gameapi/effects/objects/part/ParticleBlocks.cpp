/*
 * Lends particle blocks from two fixed pools to emitters and takes them back through timed events,
 * all on the state in particleModule. Particles_Configure must size the tables before
 * Particles_InitBuffers lays out the blocks and fills the pools. Resizing an emitter then takes
 * blocks from a pool, or cuts off the end of its chain and queues one event node per block.
 * Particles_ProcessEvents moves each due node through its stages until block and node are free
 * again, and also runs the ground and wall bounces. Draw records follow the chains, so a released
 * chain keeps a record after its emitter is gone.
 */
#include "gameapi/effects/objects/part/ParticleBlocks.h"

#include "gameapi/effects/objects/part/ParticleSystem.h"

#include "Pellum/CHSyncObject.h"
#include "ry2api/rycore/ryassert.h"
#include "ry2api/rycore/ryangle.h"
#include "ry2api/ry3d/ryscenefile.h"

#include <cmath>
#include <cstring>

ParticleModule particleModule;

namespace {

ParticleModule& M = particleModule;

bool IsSmall(const ParticleType* type) { return type && type->kind == PARTICLE_KIND_SMALL; }
int32_t BlockParticles(const ParticleType* type)
{
    return IsSmall(type) ? PARTICLE_SMALL_BLOCK_PARTICLES : RY_PART_BLOCK_PARTICLES;
}
// An index outside the table gives null, which the helpers here take as a type with normal blocks
// on clock 0.
const ParticleType* TypeOf(uint16_t index)
{
    return index < M.types.size() ? M.types[index] : nullptr;
}
int32_t ClockOf(const ParticleType* type)
{
    return type && type->layer >= PARTICLE_SECOND_CLOCK_LAYER ? 1 : 0;
}

void ResetParticles(RyPartBlock* block, int32_t count)
{
    for (int32_t i = 0; i < count; ++i) {
        block->particles[i].birthTime = PARTICLE_RESET_TIME;
        block->particles[i].keyRate = PARTICLE_RESET_LAST;
    }
}

// A null firstBlock is what marks a record free, so a record must get its block before the next
// search or it is handed out twice.
ParticleDrawEntry* FreeDrawRecord()
{
    for (ParticleDrawEntry& r : M.drawRecords)
        if (!r.firstBlock)
            return &r;
    return nullptr;
}

void ClearDrawRecord(ParticleDrawEntry* r)
{
    // Unlinking comes first because it needs the links and the list index that the wipe destroys.
    Particles_UnlinkDrawRecord(r);
    *r = ParticleDrawEntry{};
    // A zeroed list index would mean layer 0, so "in no list" has to be set explicitly.
    r->list = -1;
}

// Gives a node back to the free-node stack.
void GiveNode(ParticleEvent* node)
{
    if (M.nodesInUse <= 0)
        return;
    M.freeNodes[size_t(--M.nodesInUse)] = node;
}

// Moves a node to its next stage, counted from its own due time and not from the clock. A block
// released at 2.0 unchains at 2.1 and returns at 2.2; if the clock already reads 2.5, all three
// stages run in one Particles_ProcessEvents call.
void Requeue(int32_t clock, ParticleEvent* node, int32_t kind)
{
    node->kind = kind;
    node->time += PARTICLE_EVENT_STEP;
    Particles_QueueEvent(clock, node);
}

// Fills a released chain's draw record from the emitter and lists it.
void DrawReleased(ParticleDrawEntry* r, ParticleEmitter* e, RyPartBlock* first, const ParticleType* type)
{
    // The record may still be listed under its old sort key, so it leaves the list before the key
    // changes and is sorted in afresh below.
    Particles_UnlinkDrawRecord(r);
    r->firstBlock = first;
    r->type = type;
    // The emitter can be freed and used again while these particles live on, so the record drops
    // the pointer and keeps copies of the placement.
    r->emitter = nullptr;
    std::memcpy(r->matrix, e->matrix, sizeof r->matrix);
    std::memcpy(r->params, e->params, sizeof r->params);
    std::memcpy(r->savedPosition, e->position, sizeof r->savedPosition);
    r->sortKey = e->sortKey;
    if (e->layerListFlag)
        Particles_LinkDrawRecord(r);
}

void ReturnHandles(ParticleEmitter* e)
{
    for (uint16_t& h : e->handles) {
        // Pushing only within the reserved capacity means the stack never reallocates here.
        if (h != PARTICLE_NO_HANDLE && M.handleStack.size() < M.handleStack.capacity())
            M.handleStack.push_back(h);
        h = PARTICLE_NO_HANDLE;
    }
}

// Takes the node's block out of its emitter and closes the gap. When no block is left, the
// emitter's records and handles go too. The block itself stays with the node, which carries it
// through the later stages.
void DetachBlock(ParticleEvent* node)
{
    ParticleEmitter* e = node->emitter;
    if (!e)
        return;
    const ParticleType* type = TypeOf(e->type);
    int32_t per = BlockParticles(type);
    for (int32_t i = 0; i < e->blockCount; ++i) {
        if (e->blocks[i] != node->block)
            continue;
        if (i == 0) {
            // The emitter's record follows its first block.
            if (ParticleDrawEntry* r = Particles_FindDrawRecord(e->blocks[0]))
                r->firstBlock = e->blockCount > 1 ? e->blocks[1] : r->firstBlock;
        }
        std::memmove(&e->blocks[i], &e->blocks[i + 1], sizeof(RyPartBlock*) * size_t(e->blockCount - i - 1));
        e->blocks[--e->blockCount] = nullptr;
        if (e->registeredBlocks > 0)
            --e->registeredBlocks;
        // Clamped at 0 because the fields are unsigned 16-bit: 96 slots less a block of 32 leave
        // 64, but 20 less 32 would wrap.
        e->capacity = uint16_t(e->capacity > per ? e->capacity - per : 0);
        e->finalCapacity = uint16_t(e->finalCapacity > per ? e->finalCapacity - per : 0);
        // Without this the next resize would see a shortfall and take a new block for the one just
        // removed.
        if (e->wantedBlocks > e->blockCount)
            e->wantedBlocks = e->blockCount;
        break;
    }
    if (e->blockCount == 0) {
        e->capacity = 0;
        e->finalCapacity = 0;
        e->wantedBlocks = 0;
        // With a single block the record kept its firstBlock above, so it can still be found by
        // the node's block.
        if (ParticleDrawEntry* r = Particles_FindDrawRecord(node->block))
            ClearDrawRecord(r);
        for (ParticleDrawEntry& r : M.drawRecords)
            if (r.emitter == e)
                ClearDrawRecord(&r);
        ReturnHandles(e);
        // A burst emitter goes back to the pool with its last block.
        if (e->inUse && ParticleEmitter_IsBurst(e, TypeOf(e->type)))
            ParticleEmitter_Free(e);
    }
}

// The time after which a particle at height h above the ground with vertical
// speed v under g reaches it; false without a contact.
bool ContactTime(float g, float h, float v, float* out)
{
    // Without gravity the path is a straight line: h = 3 and v = -1.5 meet the ground after 2 s.
    if (g == 0.0f) {
        if (v == 0.0f)
            return false;
        *out = -h / v;
        return true;
    }
    // Solves h + v t + g t^2 = 0, where g is half the acceleration. The later root is taken
    // because a particle that has just bounced sits at the earlier one: g = -5, h = 0, v = 10
    // gives 0 and 2, and the answer is 2.
    float disc = v * v - 4.0f * g * h;
    if (disc < 0.0f)
        return false;
    if (disc == 0.0f) {
        *out = -v / (2.0f * g);
        return true;
    }
    float s = std::sqrt(disc);
    float a = (-v + s) / (2.0f * g);
    float b = (-v - s) / (2.0f * g);
    *out = a > b ? a : b;
    return true;
}

// Returns true when the node was queued again.
bool Bounce(int32_t clock, ParticleEvent* node)
{
    // A particle's place is computed from its start values and its age t, so a bounce rewrites the
    // start values instead of a current state. The new start velocity makes the speed at t equal
    // -e times the old one, and the start height shifts so that the height at t is unchanged.
    const ParticleType* type = TypeOf(node->type);
    if (!type || !node->block || node->particle < 0 || node->particle >= RY_PART_BLOCK_PARTICLES)
        return false;
    RyPart& p = node->block->particles[node->particle];
    float t = node->particleTime;
    float g = type->gravity;
    float e = node->elasticity;
    float oldVy = p.velocity[1];
    // For g = -5, old velocity 10, t = 2 and e = 0.5 the particle falls at 10 - 20 = -10. The new
    // start velocity is 20 + 5 = 25, which at t = 2 is a rise of 5, and the start height drops by
    // 15 x 2 = 30.
    float newVy = -2.0f * g * t - e * (oldVy + 2.0f * g * t);
    p.velocity[1] = newVy;
    p.position[1] -= (newVy - oldVy) * t;

    float h = p.position[1] + newVy * t + g * t * t - node->groundLevel;
    float v = newVy + 2.0f * g * t;
    float dt = 0.0f;
    if (!ContactTime(g, h, v, &dt) || !std::isfinite(dt))
        return false;
    // Ends the bouncing once the next contact lies beyond the lifetime or comes too soon. The
    // minimum step also rejects zero and negative times, which would keep the node due and the
    // event loop busy.
    if (t + dt > type->lifetime || dt <= PARTICLE_BOUNCE_MIN_STEP)
        return false;
    // Age and clock time advance by the same dt; they differ only in where they count from.
    node->particleTime = t + dt;
    node->time += dt;
    Particles_QueueEvent(clock, node);
    return true;
}

// Reflects the horizontal velocity about the wall normal, the x axis turned by wallAngle; height
// is untouched. As in Bounce, the start values are rewritten so that the position at t stays the
// same. The event is not queued again.
void WallBounce(ParticleEvent* node)
{
    if (!node->block || node->particle < 0 || node->particle >= RY_PART_BLOCK_PARTICLES)
        return;
    RyPart& p = node->block->particles[node->particle];
    const float x[3] = {1.0f, 0.0f, 0.0f};
    float n[3];
    RyVecRotateY(n, x, int32_t(node->wallAngle));
    float e = node->elasticity;
    float t = node->particleTime;
    float dot = p.velocity[0] * n[0] + p.velocity[2] * n[2];
    // With normal (1, 0, 0), x velocity -4 and e = 0.5, dx is 1.5 x 4 = 6 and the new velocity is
    // 2. At t = 2 the start moves back by 12, so a start of 10 gives 10 - 8 = 2 before and -2 + 4
    // = 2 after.
    float dx = -(1.0f + e) * dot * n[0];
    float dz = -(1.0f + e) * dot * n[2];
    p.velocity[0] += dx;
    p.velocity[2] += dz;
    p.position[0] -= dx * t;
    p.position[2] -= dz * t;
}

void ReturnBlock(ParticleBlockPool& pool, RyPartBlock* block, int32_t particles)
{
    // Only the particles the pool's kind uses are reset: 32 in a normal block, 12 in a small one.
    ResetParticles(block, particles);
    if (pool.used <= 0)
        return;
    // The block goes back to the free end, whichever entry handed it out.
    pool.blocks[size_t(--pool.used)] = block;
}

} // namespace

namespace {

// Shared by std::atomic and std::atomic_ref, which offer the same exchange call. The acquire order
// pairs with the release store in ParticleLock_Release, so the new holder sees what the last one
// wrote.
template <typename Word>
void TakeWord(Word& word)
{
    const uint32_t tag = ParticleLock_ThreadTag();
    uint32_t expected = 0;
    while (!word.compare_exchange_weak(expected, tag, std::memory_order_acquire)) {
        RY_ASSERT_AT(__FILE__, expected != tag); // this thread holds it already
        // A failed exchange writes the value it found into expected. Left there, the next try
        // would match the other thread's tag and take a lock that is still held.
        expected = 0;
        Sleep(1);
    }
}

} // namespace

uint32_t ParticleLock_ThreadTag()
{
    // Odd numbers, one per thread: never 0, never shared.
    static std::atomic<uint32_t> next{1};
    // Drawn on a thread's first call and kept for its life: 1, then 3, then 5. Steps of 2 stay odd
    // even when the counter wraps, so 0 can only mean a free lock.
    thread_local const uint32_t tag = next.fetch_add(2);
    return tag;
}

void ParticleLock_Take(std::atomic<uint32_t>& word) { TakeWord(word); }
// For words that are plain integers inside a record, such as an emitter's busy word; while threads
// compete for one, each access to it has to be atomic.
void ParticleLock_Take(uint32_t& word)
{
    std::atomic_ref<uint32_t> ref(word);
    TakeWord(ref);
}
void ParticleLock_Release(std::atomic<uint32_t>& word) { word.store(0, std::memory_order_release); }
void ParticleLock_Release(uint32_t& word) { std::atomic_ref<uint32_t>(word).store(0, std::memory_order_release); }

// The lock does not nest. Resizing, releasing and event processing take it themselves, so they
// must not be called with it held.
void Particles_Lock() { ParticleLock_Take(M.lock); }
void Particles_Unlock() { ParticleLock_Release(M.lock); }

// Rewrites tag and link of each block, so three blocks become next, next, last whatever chain they
// were in before. A count of 0 does nothing.
void Particles_ChainBlocks(RyPartBlock** blocks, int32_t count)
{
    for (int32_t i = 0; i < count; ++i) {
        bool last = i == count - 1;
        blocks[i]->tag = last ? RY_PART_BLOCK_LAST : RY_PART_BLOCK_NEXT;
        blocks[i]->next = last ? nullptr : blocks[i + 1];
    }
}

void Particles_Configure(int32_t normalLimit, int32_t smallLimit, int32_t workBlocks)
{
    normalLimit = normalLimit < 0 ? 0 : normalLimit;
    smallLimit = smallLimit < 0 ? 0 : smallLimit;
    M.enabled = true;
    M.normal = {};
    M.small = {};
    M.normal.limit = normalLimit;
    M.small.limit = smallLimit;
    M.normal.blocks.assign(size_t(normalLimit), nullptr);
    M.small.blocks.assign(size_t(smallLimit), nullptr);
    size_t total = size_t(normalLimit + smallLimit);
    M.drawRecords.assign(total, ParticleDrawEntry{});
    for (ParticleDrawEntry& r : M.drawRecords)
        r.list = -1;
    for (ParticleDrawEntry*& head : M.layers)
        head = nullptr;
    // There are two event nodes for each block: limits of 100 and 20 give 120 draw records and 240
    // nodes. The free stack points into this vector, so it must not be resized while nodes are in
    // use.
    M.nodes.assign(total * 2, ParticleEvent{});
    M.freeNodes.resize(total * 2);
    for (size_t i = 0; i < M.nodes.size(); ++i)
        M.freeNodes[i] = &M.nodes[i];
    M.nodesInUse = 0;
    M.queues[0] = M.queues[1] = nullptr;
    M.clocks[0] = M.clocks[1] = 0.0f;
    // Clears the lock whoever holds it, so this must not run while another thread uses the module.
    M.lock.store(0);
    M.handleStack.clear();
    M.handleStack.reserve(256);
    M.workBlockCount = workBlocks < 0 ? 0 : workBlocks;
    M.workBlocks.assign(size_t(M.workBlockCount), nullptr);
    M.elements.assign(total * PARTICLE_ELEMENT_BYTES, 0);
    M.elementPtrs.assign(total * 2, nullptr);
    // Forgetting the old memory makes the next Particles_InitBuffers take a new range from the
    // arena.
    M.base = nullptr;
    M.baseSize = 0;
}

// Adds up the same strides that Particles_InitBuffers steps by; a change to the layout has to be
// made in both.
uint32_t Particles_BufferBytes()
{
    uint32_t blocks = uint32_t(M.normal.limit + M.small.limit);
    return blocks * PARTICLE_BLOCK_STRIDE + uint32_t(M.workBlockCount) * PARTICLE_WORK_BLOCK_BYTES;
}

void Particles_InitBuffers(uint8_t** arenaCursor)
{
    if (!M.enabled)
        return;
    uint8_t* base = M.base;
    if (!base) {
        if (!arenaCursor || !*arenaCursor)
            return;
        // Rounds up to the next multiple of 16: an address ending in 0x05 moves to 0x10, one
        // already aligned stays.
        base = reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(*arenaCursor) + 15u) & ~uintptr_t(15));
    }
    std::fill(M.elements.begin(), M.elements.end(), uint8_t(0));
    std::fill(M.elementPtrs.begin(), M.elementPtrs.end(), nullptr);
    std::fill(M.normal.blocks.begin(), M.normal.blocks.end(), nullptr);
    std::fill(M.small.blocks.begin(), M.small.blocks.end(), nullptr);

    uint8_t* at = base;
    auto layBlock = [&at]() {
        auto* b = new (at) RyPartBlock{};
        b->tag = RY_PART_BLOCK_LAST;
        b->next = nullptr;
        for (RyPart& p : b->particles)
            p = RyPart{{1.0f, 2.0f, 3.0f}, -1.0f, {4.0f, 5.0f, 6.0f}, 128.0f};
        at += PARTICLE_BLOCK_STRIDE;
        return b;
    };
    // Normal, small and work blocks follow one another in a fixed order, so a later call lays them
    // at the same addresses. Small blocks take the full stride too.
    for (int32_t i = 0; i < M.normal.limit; ++i)
        M.normal.blocks[size_t(i)] = layBlock();
    for (int32_t i = 0; i < M.small.limit; ++i)
        M.small.blocks[size_t(i)] = layBlock();
    for (int32_t i = 0; i < M.workBlockCount; ++i) {
        std::memset(at, 0, PARTICLE_WORK_BLOCK_BYTES);
        M.workBlocks[size_t(i)] = at;
        at += PARTICLE_WORK_BLOCK_BYTES;
    }
    // The cursor moves only when the memory is first taken; later calls reuse the base and ignore
    // the cursor.
    if (!M.base) {
        M.base = base;
        M.baseSize = uint32_t(at - base);
        *arenaCursor = at;
    }

    M.queues[0] = M.queues[1] = nullptr;
    M.normal.used = M.small.used = 0;
    // Each 88-byte element gets two pointers: entry 3 points at byte 132, the second half of
    // element 1.
    for (size_t i = 0; i < M.elementPtrs.size(); ++i)
        M.elementPtrs[i] = M.elements.data() + i * (PARTICLE_ELEMENT_BYTES / 2);
    for (ParticleDrawEntry& r : M.drawRecords) {
        r.firstBlock = nullptr;
        r.type = nullptr;
        r.emitter = nullptr;
        r.prev = r.next = nullptr;
        r.list = -1;
    }
    for (ParticleDrawEntry*& head : M.layers)
        head = nullptr;
}

bool Particles_DrawRecordBefore(const ParticleDrawEntry* a, const ParticleDrawEntry* b)
{
    if (a->sortKey != b->sortKey)
        return a->sortKey > b->sortKey;
    return ParticleType_SortIndex(a->type) < ParticleType_SortIndex(b->type);
}

void Particles_LinkDrawRecord(ParticleDrawEntry* record)
{
    // A listed record is left where it is, so a caller that changes its key or type must unlink it
    // first.
    if (!record || record->list >= 0 || !record->type)
        return;
    int32_t layer = record->type->layer;
    if (layer < 0 || layer >= PARTICLE_LAYERS)
        return;
    ParticleDrawEntry* prev = nullptr;
    ParticleDrawEntry* at = M.layers[layer];
    // Records that compare equal are passed over, so a new one goes behind those already there.
    while (at && !Particles_DrawRecordBefore(record, at)) {
        prev = at;
        at = at->next;
    }
    record->prev = prev;
    record->next = at;
    if (at)
        at->prev = record;
    if (prev)
        prev->next = record;
    else
        M.layers[layer] = record;
    record->list = int8_t(layer);
}

void Particles_UnlinkDrawRecord(ParticleDrawEntry* record)
{
    if (!record || record->list < 0)
        return;
    // Uses the layer stored when it was linked, so the right head is mended even if the record's
    // type has changed since.
    if (record->prev)
        record->prev->next = record->next;
    else
        M.layers[record->list] = record->next;
    if (record->next)
        record->next->prev = record->prev;
    record->prev = record->next = nullptr;
    record->list = -1;
}

ParticleDrawEntry* Particles_FindDrawRecord(const RyPartBlock* firstBlock)
{
    // Free records hold a null firstBlock, so searching for null would find one of them.
    if (!firstBlock)
        return nullptr;
    for (ParticleDrawEntry& r : M.drawRecords)
        if (r.firstBlock == firstBlock)
            return &r;
    return nullptr;
}

// The entries below nodesInUse are handed out and the next one is the top of the stack. The node
// comes back cleared, so no words of its last event remain.
ParticleEvent* Particles_TakeNode()
{
    if (M.nodesInUse >= int32_t(M.freeNodes.size()))
        return nullptr;
    ParticleEvent* node = M.freeNodes[size_t(M.nodesInUse++)];
    *node = ParticleEvent{};
    return node;
}

void Particles_QueueEvent(int32_t clock, ParticleEvent* node)
{
    if (!node || clock < 0 || clock > 1)
        return;
    ParticleEvent** link = &M.queues[clock];
    // The strict comparison puts a node before others of equal time. ShrinkBlocks queues its
    // blocks from last to first, so they come due from first to last.
    while (*link && (*link)->time < node->time)
        link = &(*link)->next;
    node->next = *link;
    *link = node;
}

namespace {

void GrowBlocks(ParticleEmitter* e, const ParticleType* type, int32_t wanted, int32_t n)
{
    ParticleBlockPool& pool = IsSmall(type) ? M.small : M.normal;
    if (pool.used + n >= pool.limit)
        return;
    ParticleDrawEntry* record = nullptr;
    // An emitter's first blocks also need a draw record. It is looked for before anything changes,
    // so a failure leaves emitter and pool as they were and a later resize can try again.
    if (e->blockCount == 0) {
        record = FreeDrawRecord();
        if (!record)
            return;
    }
    for (int32_t i = 0; i < n; ++i) {
        RyPartBlock* b = pool.blocks[size_t(pool.used + i)];
        // The blocks still hold values from their last use, so each particle is marked free before
        // the emitter gets them.
        for (RyPart& p : b->particles)
            p.birthTime = PARTICLE_FREE_TIME;
        e->blocks[e->blockCount + i] = b;
    }
    pool.used += n;
    if (record) {
        record->firstBlock = e->blocks[0];
        record->type = type;
        record->emitter = e;
        record->sortKey = e->sortKey;
        if (e->layerListFlag)
            Particles_LinkDrawRecord(record);
    }
    e->blockCount = uint16_t(e->blockCount + n);
    e->capacity = e->blockCount == wanted ? e->finalCapacity : uint16_t(e->capacity + BlockParticles(type) * n);
    // The whole chain is rebuilt because the former last block is still tagged as the end.
    Particles_ChainBlocks(e->blocks, e->blockCount);
}

// Released blocks are due when their last particles have lived, or at once.
void ShrinkBlocks(ParticleEmitter* e, const ParticleType* type, int32_t wanted, bool atOnce = false)
{
    int32_t removed = e->blockCount - wanted;
    // Checked for all blocks at once, so the nodes taken below cannot be null. On a shortage the
    // emitter stays unchanged, which ReleaseEmitter recognises by its block count.
    if (M.nodesInUse + removed > int32_t(M.freeNodes.size()))
        return;
    int32_t clock = ClockOf(type);
    // The last particle's trail copies outlive it: lifetime 2, three copies at 0.1 and a clock of
    // 10 make the blocks due at 12.3.
    float time = (type && !atOnce ? type->lifetime + float(type->trailCopies) * type->trailStep : 0.0f) +
                 M.clocks[clock];
    for (int32_t i = e->blockCount - 1; i >= wanted; --i) {
        ParticleEvent* node = Particles_TakeNode();
        node->block = e->blocks[i];
        node->kind = IsSmall(type) ? PARTICLE_EVENT_RELEASED_SMALL : PARTICLE_EVENT_RELEASED;
        node->time = time;
        Particles_QueueEvent(clock, node);
    }

    RyPartBlock** released = &e->blocks[wanted];
    Particles_ChainBlocks(released, removed);
    // If the emitter keeps blocks, its own record stays with them and the released chain needs a
    // second one. If it keeps none, its record passes to the released chain.
    if (wanted > 0) {
        if (ParticleDrawEntry* r = FreeDrawRecord())
            DrawReleased(r, e, released[0], type);
    } else if (ParticleDrawEntry* r = Particles_FindDrawRecord(e->blocks[0])) {
        DrawReleased(r, e, released[0], type);
    }
    for (int32_t i = wanted; i < e->blockCount; ++i)
        e->blocks[i] = nullptr;
    e->blockCount = uint16_t(wanted);
    e->capacity = e->finalCapacity;
    // The last kept block still links to the first released one until the chain is rebuilt.
    if (e->finalCapacity != 0 && wanted > 0)
        Particles_ChainBlocks(e->blocks, wanted);
}

} // namespace

// The draw records and layer lists are shared with the event handling as much
// as the pools are, so the whole resize holds the lock.
void Particles_ResizeEmitterBlocks(ParticleEmitter* e)
{
    if (!e)
        return;
    const ParticleType* type = TypeOf(e->type);
    int32_t wanted = e->wantedBlocks > RY_PART_MAX_BLOCKS ? RY_PART_MAX_BLOCKS : e->wantedBlocks;
    int32_t n = wanted - int32_t(e->blockCount);
    if (n == 0)
        return;
    Particles_Lock();
    if (n > 0)
        GrowBlocks(e, type, wanted, n);
    else
        ShrinkBlocks(e, type, wanted);
    Particles_Unlock();
}

namespace {

// Shared by release and detach. Blocks are handed to the event queue first, and only an emitter
// without blocks is freed.
void ReleaseEmitter(int16_t* handle, bool atOnce)
{
    if (!handle || *handle < 0 || *handle >= M.emitterCount || !M.emitters)
        return;
    ParticleEmitter* e = &M.emitters[*handle];
    if (!e->inUse) {
        *handle = -1; // already free: a second release does nothing
        return;
    }
    // With both wanted values at 0, ShrinkBlocks leaves the capacity at 0 as well.
    e->wantedBlocks = 0;
    e->finalCapacity = 0;
    if (e->blockCount) {
        Particles_Lock();
        ShrinkBlocks(e, TypeOf(e->type), 0, atOnce);
        Particles_Unlock();
        if (e->blockCount)
            return; // no event node left: kept for another try
    }
    ParticleEmitter_Free(e);
    e->inUse = 0;
    *handle = -1;
}

} // namespace

void Particles_ReleaseEmitter(int16_t* handle) { ReleaseEmitter(handle, false); }
// The blocks are due at the current clock, yet still pass the later stages: at clock 10 they
// return at 10.2.
void Particles_DetachEmitter(int16_t* handle) { ReleaseEmitter(handle, true); }

void Particles_ProcessEvents(int32_t clock)
{
    if (clock < 0 || clock > 1)
        return;
    Particles_Lock();
    // The head is read afresh each round, so a node queued again at a time already reached is
    // handled in the same call.
    while (M.queues[clock] && M.queues[clock]->time <= M.clocks[clock]) {
        ParticleEvent* node = M.queues[clock];
        // The node leaves the queue before its case runs, because many cases queue it again and
        // overwrite its link.
        M.queues[clock] = node->next;
        node->next = nullptr;
        switch (node->kind) {
        case PARTICLE_EVENT_RELEASED:
        case PARTICLE_EVENT_RELEASED_SMALL:
            // Only the first block of a released chain has a record; the chain's other nodes find
            // none and just move on.
            if (ParticleDrawEntry* r = Particles_FindDrawRecord(node->block))
                ClearDrawRecord(r);
            Requeue(clock, node, node->kind == PARTICLE_EVENT_RELEASED ? PARTICLE_EVENT_UNCHAIN
                                                                         : PARTICLE_EVENT_UNCHAIN_SMALL);
            break;
        case PARTICLE_EVENT_DETACH: {
            // Read before DetachBlock, which may free the emitter.
            bool small = node->emitter && IsSmall(TypeOf(node->emitter->type));
            DetachBlock(node);
            Requeue(clock, node, small ? PARTICLE_EVENT_UNCHAIN_SMALL : PARTICLE_EVENT_UNCHAIN);
            break;
        }
        case PARTICLE_EVENT_UNCHAIN:
            if (node->block) {
                node->block->tag = RY_PART_BLOCK_LAST;
                node->block->next = nullptr;
            }
            Requeue(clock, node, PARTICLE_EVENT_RETURN);
            break;
        case PARTICLE_EVENT_UNCHAIN_SMALL:
            Requeue(clock, node, PARTICLE_EVENT_RETURN_SMALL);
            break;
        case PARTICLE_EVENT_RETURN:
            if (node->block)
                ReturnBlock(M.normal, node->block, RY_PART_BLOCK_PARTICLES);
            GiveNode(node);
            break;
        case PARTICLE_EVENT_RETURN_SMALL:
            if (node->block)
                ReturnBlock(M.small, node->block, PARTICLE_SMALL_BLOCK_PARTICLES);
            GiveNode(node);
            break;
        case PARTICLE_EVENT_BOUNCE:
            // Bounce queues the node again itself; only when the bouncing has ended is it given
            // back here.
            if (!Bounce(clock, node))
                GiveNode(node);
            break;
        case PARTICLE_EVENT_WALL:
            WallBounce(node);
            GiveNode(node);
            break;
        default:
            GiveNode(node);
            break;
        }
    }
    Particles_Unlock();
}

int32_t Particles_FindSpecialByName(const char* name, const RyGScene* scene)
{
    if (!name || !name[0])
        return -1;
    // Tested before the scene, so this name gives 9999 even without one.
    if (std::strncmp(name, "NULL instance", 16) == 0)
        return 9999;
    if (!scene || !scene->displayRecord || !scene->displayRecord->specials)
        return -1;
    const RySceneDisplay* d = scene->displayRecord;
    for (uint32_t i = 0; i < d->specialCount; ++i) {
        const char* s = d->specials[i].namePtr;
        // At most 16 characters are compared, so longer names that agree that far count as equal
        // and the first one wins.
        if (s && std::strncmp(s, name, 16) == 0)
            return int32_t(i);
    }
    return -1;
}
