// The effects module's pools: part queries, layer draw order, effect slots,
// emitter setters, timed effects, effect names, level entity attachments and
// the value stack.
#include "gameapi/effects/objects/part/EffectParts.h"
#include "gameapi/effects/objects/part/TimedFx.h"

#include "ry2api/rycore/rymemorymanager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// The module outlives each test, so a test that points it at local emitters has to clear the
// pointer and the count before it ends.
ParticleModule& M = particleModule;

// Builds a type with the given fields and zeroes in the rest. The count is narrowed to 8 bits, so
// it has to fit a signed byte.
ParticleType TypeOf(uint8_t kind, uint8_t layer, float lifetime, int32_t count, float interval, float gravity)
{
    ParticleType t{};
    t.kind = kind;
    t.layer = layer;
    t.lifetime = lifetime;
    t.trailCopies = int8_t(count);
    t.trailStep = interval;
    t.gravity = gravity;
    return t;
}

// Lends its own vector to the global pool for the length of a test. The destructor body runs
// before the vector is destroyed, so the pool never points at freed parts. The vector is not
// resized after construction, which keeps the addresses of its parts valid for comparison.
struct PartTable {
    explicit PartTable(int n) : parts(size_t(n))
    {
        effectParts.parts = parts.data();
        effectParts.count = n;
    }
    // Resets the whole pool, so a levelObjects pointer or an attachment count set by a test does
    // not reach the next one.
    ~PartTable() { effectParts = EffectPartPool{}; }
    // Makes part i active on the x axis. Bounds, radius, mask and velocity are left for the test
    // to fill in.
    EffectPart& Add(int i, float x, int32_t kind, uint32_t owner)
    {
        EffectPart& p = parts[size_t(i)];
        p.flags = PART_FLAG_ACTIVE;
        p.position[0] = x;
        p.kind = kind;
        p.owner = owner;
        return p;
    }
    std::vector<EffectPart> parts;
};

// Covers both wildcards, the null position and the tie rule. Part 0 is never added and stays
// inactive, so the first active part is index 1.
TEST(EffectParts, FindNearestFiltersAndKeepsTheFirstOfEqualDistances)
{
    PartTable t(6);
    t.Add(1, 10.0f, 3, 7);
    t.Add(2, -4.0f, 3, 8);
    t.Add(3, 4.0f, 5, 7);
    t.Add(4, 4.0f, 3, 7);
    t.Add(5, 1.0f, 3, 7).flags = 0; // inactive
    const float origin[3] = {0, 0, 0};
    // Parts 2, 3 and 4 all lie 4 from the origin, and the strict comparison keeps index 2. Asking
    // for kind 3 and owner 7 leaves parts 1 and 4, of which 4 is nearer. Part 5 would be nearest
    // of all but is inactive.
    const struct {
        const float* position;
        int32_t kind;
        uint32_t owner;
        int want; // -1 null
    } cases[] = {
        {nullptr, -1, 0, 1}, // the first active part
        {nullptr, 5, 0, 3},
        {nullptr, -1, 8, 2},
        {origin, -1, 0, 2},  // 4 away, before part 3 and 4
        {origin, 3, 7, 4},
        {origin, 9, 0, -1},
    };
    for (const auto& c : cases) {
        EffectPart* got = Parts_FindNearest(c.position, c.kind, c.owner);
        EXPECT_EQ(got, c.want < 0 ? nullptr : &t.parts[size_t(c.want)]) << c.kind << " " << c.owner;
    }
    // The table pointer is still set here, so this checks the count on its own.
    effectParts.count = 0;
    EXPECT_EQ(Parts_FindNearest(nullptr, -1, 0), nullptr);
}

// Mask 0x0A asks for bits 1 and 3: kinds 0x0A and 0x0B have both, 0x02 has one. The first half
// passes a range and checks plain distance; the second passes 0 and checks the line of flight.
TEST(EffectParts, FindNearestByMaskRangeOrLineOfFlight)
{
    PartTable t(4);
    t.Add(0, 3.0f, 0x0A, 7);                 // owned by the skipped owner
    t.Add(1, 2.0f, 0x0B, 8);
    t.Add(2, 1.5f, 0x02, 8);                 // lacks bit 3 of the mask
    EffectPart& flying = t.Add(3, -1.0f, 0x0A, 9);
    const float origin[3] = {0, 0, 0};
    EXPECT_EQ(Parts_FindNearest(uintptr_t{7}, origin, 0.0f, 0x0Au, 5.0f), &flying); // 1 away
    // The flying part is 1 away, outside the range of 0.5.
    EXPECT_EQ(Parts_FindNearest(uintptr_t{7}, origin, 0.0f, 0x0Au, 0.5f), nullptr);
    flying.flags = 0;
    // With the flying part off, part 1 at distance 2 is next. Part 2 is closer at 1.5 but fails
    // the mask, and part 0 belongs to the skipped owner.
    EXPECT_EQ(Parts_FindNearest(uintptr_t{7}, origin, 0.0f, 0x0Au, 5.0f), &t.parts[1]);
    EXPECT_EQ(Parts_FindNearest(uintptr_t{7}, origin, 0.0f, 0x0Au, 1.9f), nullptr);
    // No part here has owner 0, so nothing is skipped and part 0 at distance 3 competes as well.
    EXPECT_EQ(Parts_FindNearest(uintptr_t{0}, origin, 0.0f, 0x0Au, 5.0f), &t.parts[1]); // 3 is farther
    flying.flags = PART_FLAG_ACTIVE;
    // No range: only a part flying at the point, within half its speed, and near its line.
    EXPECT_EQ(Parts_FindNearest(uintptr_t{7}, origin, 0.1f, 0x0Au, 0.0f), nullptr); // at rest
    // Half the speed is 2 and the point is 1 away, straight ahead, so its distance from the line
    // is 0.
    flying.velocity[0] = 4.0f;
    EXPECT_EQ(Parts_FindNearest(uintptr_t{7}, origin, 0.1f, 0x0Au, 0.0f), &flying);
    // The same distance and speed, but the projection on the velocity is now -1.
    flying.velocity[0] = -4.0f; // flying away
    EXPECT_EQ(Parts_FindNearest(uintptr_t{7}, origin, 0.1f, 0x0Au, 0.0f), nullptr);
    flying.velocity[0] = 1.0f; // too slow to reach it: half a second covers 0.5
    EXPECT_EQ(Parts_FindNearest(uintptr_t{7}, origin, 0.1f, 0x0Au, 0.0f), nullptr);
    const float aside[3] = {0.0f, 0.5f, 0.0f};
    flying.velocity[0] = 4.0f;
    // Seen from the part at x = -1, this point is 1 ahead and 0.5 to the side. That is near enough
    // for the speed, but 0.25 squared offset exceeds the 0.01 allowed by the radius.
    EXPECT_EQ(Parts_FindNearest(uintptr_t{7}, aside, 0.1f, 0x0Au, 0.0f), nullptr);
    EXPECT_EQ(Parts_FindNearest(uintptr_t{7}, nullptr, 0.1f, 0x0Au, 5.0f), nullptr);

    // Parts_FindOwned compares the kind for equality, not as a mask, and needs the exact owner.
    EXPECT_EQ(Parts_FindOwned(0x0B, 8), &t.parts[1]);
    EXPECT_EQ(Parts_FindOwned(0x0B, 9), nullptr);
    t.parts[1].flags = 0;
    EXPECT_EQ(Parts_FindOwned(0x0B, 8), nullptr);
}

// Starts from one hit and changes one condition per case, so each miss has a single cause.
TEST(EffectParts, FindTouchingNeedsOwnerMaskBoxAndAPointInReach)
{
    PartTable t(2);
    EffectPart& p = t.Add(0, 0.0f, 0, 5);
    p.radius = 1.0f;
    p.collisionMask = 0x2;
    for (int a = 0; a < 3; ++a) {
        p.boundsMin[a] = -1.0f;
        p.boundsMax[a] = 1.0f;
    }
    // The first point is 5 away and out of reach in every case; hits come from the second, at 1.4.
    const float path[2][3] = {{5, 0, 0}, {1.4f, 0, 0}};
    const float boxMin[3] = {0, -1, -1}, boxMax[3] = {6, 1, 1};
    // Starts at x = 2, beyond the part's upper bound of 1, so the box test rejects the part
    // although a point is within reach.
    const float farMin[3] = {2, -1, -1};
    // The reach is the part's radius of 1 plus the extra: 1.5 covers the point at 1.4, while 1.3
    // does not.
    const struct {
        uint32_t skip;
        float extra;
        const float* boxMin;
        uint32_t mask;
        bool hit;
    } cases[] = {
        {0, 0.5f, boxMin, 0x2, true},
        {5, 0.5f, boxMin, 0x2, false}, // its own owner
        {0, 0.5f, boxMin, 0x1, false}, // no shared mask bit
        {0, 0.3f, boxMin, 0x2, false}, // 1.4 away, reach 1.3
        {0, 0.5f, farMin, 0x2, false}, // bounds apart
    };
    for (const auto& c : cases)
        EXPECT_EQ(Parts_FindTouching(c.skip, path, 2, c.extra, c.boxMin, boxMax, c.mask) != nullptr, c.hit)
            << c.skip << " " << c.extra << " " << c.mask;

    // Owners are pointers: one above 32 bits is told apart from its low word.
    const uintptr_t wide = (uintptr_t{1} << 40) | 5u;
    // The low 32 bits equal 5. Skipping owner 5 must therefore still find the part, and skipping
    // the full value must not.
    p.owner = wide;
    EXPECT_EQ(Parts_FindTouching(wide, path, 2, 0.5f, boxMin, boxMax, 0x2), nullptr);
    EXPECT_EQ(Parts_FindTouching(5, path, 2, 0.5f, boxMin, boxMax, 0x2), &p);
}

int calls = 0;
// Counts the call and also writes to the part, which shows that the callback receives the table's
// own entry and not a copy.
void CountCall(EffectPart* p)
{
    ++calls;
    p->age += 1.0f;
}

// Part 0 is active with a callback, part 1 is active without one, and part 2 has one but is
// inactive, so exactly one call is expected.
TEST(EffectParts, FrameCallbacksRunForActivePartsAndBuffersAreFreed)
{
    PartTable t(3);
    t.Add(0, 0, 0, 0).callback = CountCall;
    t.Add(1, 0, 0, 0);
    t.parts[2].callback = CountCall; // inactive
    // Comes from the same allocator that Parts_FreeBuffers returns it to.
    t.parts[1].buffer = RyMemAlloc(0, 64, 16, "part");
    t.parts[1].bufferSize = 64;
    calls = 0;
    Parts_RunFrameCallbacks();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(t.parts[0].age, 1.0f);
    Parts_FreeBuffers();
    EXPECT_EQ(t.parts[1].buffer, nullptr);
    EXPECT_EQ(t.parts[1].bufferSize, 0u);
}

// Drives the two draw-order routines on hand-made records. Each record gets its key, type and
// layer directly, and an emitter only where a test wants the key recomputed.
class LayerOrderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Particles_Configure(8, 0, 0);
        // Puts the countdowns back to 3 and 6, which the frame numbers in these tests depend on.
        particleSort = ParticleSortState{};
        for (auto& t : types)
            t = TypeOf(0, 0, 1.0f, 0, 0.0f, 0.0f);
        for (auto& r : records)
            r = ParticleDrawEntry{}, r.list = -1;
    }
    // Key, type and layer have to be set before the link call, which places the record by them.
    // The layer is written to the shared type, so two records using the same type must be added
    // with the same layer.
    ParticleDrawEntry* Add(int i, uint16_t key, int type, uint8_t layer = 0)
    {
        types[type].layer = layer;
        records[i].sortKey = key;
        records[i].type = &types[type];
        records[i].firstBlock = reinterpret_cast<RyPartBlock*>(&records[i]);
        Particles_LinkDrawRecord(&records[i]);
        return &records[i];
    }
    // Reads a layer's keys from head to tail, so an expected vector shows the draw order directly.
    std::vector<uint16_t> Keys(int layer)
    {
        std::vector<uint16_t> k;
        for (ParticleDrawEntry* r = M.layers[layer]; r; r = r->next)
            k.push_back(r->sortKey);
        return k;
    }
    // One pass is one frame, with the refresh before the sort. Counted from SetUp, keys are
    // refreshed on frames 3, 9 and 15, and the sort runs on frames 6, 12 and 18.
    void Frames(int n)
    {
        for (int i = 0; i < n; ++i) {
            Particles_RefreshSortKeys();
            Particles_SortStep();
        }
    }
    ParticleType types[4]{};
    ParticleDrawEntry records[8]{};
    ParticleEmitter emitters[8]{};
};

// Thirty frames hold five refreshes and five sort steps. The records have no emitter, so their
// keys stay as given, and an ordered list must come through with the same head.
TEST_F(LayerOrderTest, AnOrderedListIsLeftAsItIs)
{
    Add(0, 9, 0);
    Add(1, 5, 0);
    Add(2, 1, 0);
    ParticleDrawEntry* head = M.layers[0];
    Frames(30);
    EXPECT_EQ(Keys(0), (std::vector<uint16_t>{9, 5, 1}));
    EXPECT_EQ(M.layers[0], head);
}

// Follows three records through three sort steps. The new priorities reverse the list, and since
// each step moves one record, two steps are needed to put it right.
TEST_F(LayerOrderTest, KeysRefreshOnTheThirdFrameAndOneRecordMovesEverySixth)
{
    ParticleDrawEntry* a = Add(0, 9, 0);
    ParticleDrawEntry* b = Add(1, 5, 0);
    ParticleDrawEntry* c = Add(2, 1, 0);
    for (int i = 0; i < 3; ++i) {
        emitters[i].basePriority = uint16_t(10 * (i + 1)); // 10, 20, 30: reversed
        records[i].emitter = &emitters[i];
    }
    emitters[2].distanceFlag = 1;
    emitters[2].distanceTerm = 0.5f; // 30 + 12.5 truncated
    // Two frames leave the countdown at 1, so the old key of 9 is still there. The next frame
    // rewrites it.
    Frames(2);
    EXPECT_EQ(a->sortKey, 9);
    Frames(1);
    EXPECT_EQ(a->sortKey, 10);
    EXPECT_EQ(c->sortKey, 42);
    EXPECT_EQ(M.layers[0], a); // not sorted before the sixth frame
    Frames(3);
    // At frame 6 the keys read 10, 20, 42. The first record out of order is b, which moves ahead
    // of a; c has to wait for the next step.
    EXPECT_EQ(Keys(0), (std::vector<uint16_t>{20, 10, 42})); // b moved
    Frames(6);
    // At frame 12 c is compared with a, 42 against 10, and goes to the head.
    EXPECT_EQ(Keys(0), (std::vector<uint16_t>{42, 20, 10}));
    EXPECT_EQ(M.layers[0], c);
    EXPECT_EQ(c->next, b);
    emitters[0].distanceFlag = 1;
    // 25 times a million is far beyond 16 bits, so the refresh on frame 15 must store the largest
    // key instead of a wrapped one.
    emitters[0].distanceTerm = 1e6f;
    Frames(6);
    EXPECT_EQ(a->sortKey, 0xFFFF);
}

// The types sit in one array, so a lower index means a lower address, which is what breaks a tie.
// Layers 2 and 3 are both filled to show that the cursor stays with the first layer it finds
// occupied.
TEST_F(LayerOrderTest, EqualKeysOrderByTypeAndOnlyTheCursorListIsSorted)
{
    ParticleDrawEntry* a = Add(0, 5, 1, 2);
    ParticleDrawEntry* b = Add(1, 5, 0, 2);
    EXPECT_EQ(M.layers[2], b); // equal keys: the lower type first
    ParticleDrawEntry* c = Add(2, 2, 2, 3);
    ParticleDrawEntry* d = Add(3, 1, 3, 3);
    // Both lists out of order.
    a->sortKey = 9;
    // Written straight into the records, which puts both lists out of order without linking again.
    // With no emitters, the refresh leaves these keys alone.
    d->sortKey = 3;
    Frames(6);
    // The cursor starts at 0, passes the empty layers 0 and 1 and stops at 2. Layer 2 gets its one
    // move, while layer 3 still has c in front despite its smaller key.
    EXPECT_EQ(particleSort.cursor, 2);
    EXPECT_EQ(M.layers[2], a);
    EXPECT_EQ(M.layers[3], c);
    // Emptying layer 2 moves the cursor on to layer 3.
    Particles_UnlinkDrawRecord(a);
    Particles_UnlinkDrawRecord(b);
    Frames(6);
    EXPECT_EQ(particleSort.cursor, 3);
    // Now layer 3 is under the cursor, and d with key 3 moves ahead of c with key 2.
    EXPECT_EQ(M.layers[3], d);
    // With every list empty nothing moves.
    Particles_UnlinkDrawRecord(c);
    Particles_UnlinkDrawRecord(d);
    Frames(12);
    // Twelve frames give two sort steps. Both find no list at all and leave the stored cursor
    // where it was.
    EXPECT_EQ(particleSort.cursor, 3);
}

// Runs the slot life cycle with emitters that hold real blocks, so a release can be seen in the
// emitter records as well as in the slots.
TEST(EffectSlots, FindResetAndGroupRelease)
{
    ParticleEmitter emitters[3]{};
    ParticleType type = TypeOf(0, 0, 1.0f, 0, 0.0f, 0.0f);
    Particles_Configure(8, 0, 0);
    // The particle buffers are laid out in this local memory, so it has to stay alive for as long
    // as the test works with emitters.
    std::vector<uint8_t> arena(Particles_BufferBytes() + 16);
    uint8_t* cursor = arena.data();
    Particles_InitBuffers(&cursor);
    M.types = {&type};
    M.emitters = emitters;
    M.emitterCount = 3;
    for (auto& e : emitters) {
        e.inUse = 1;
        e.wantedBlocks = 1;
        // Both handles start as PARTICLE_NO_HANDLE before the resize gives the emitter its one
        // wanted block.
        e.handles[0] = e.handles[1] = PARTICLE_NO_HANDLE;
        Particles_ResizeEmitterBlocks(&e);
    }

    ParticleEffectSlots& s = particleEffectSlots;
    Particles_ResetEffectSlots();
    // Key 1, object 77, emitters 0 and 1, two handles, group 3, flag 1. The handles not listed
    // become 0, which is a valid emitter index, so the handle count is what keeps them from being
    // released.
    s.slots[4] = {1, 77, {0, 1}, 2, 3, 1};
    // A slot of another group holding emitter 2: it has to survive the release of group 3.
    s.slots[9] = {1, 78, {2}, 1, 5, 1};
    s.liveCount = 2;
    ParticleEffectObject obj{0, 77}, other{0, 78}, none{0, 0};
    EXPECT_EQ(Particles_FindEffectSlot(&obj), 4);
    EXPECT_EQ(Particles_FindEffectSlot(&other), 9);
    EXPECT_EQ(Particles_FindEffectSlot(&none), -1);
    EXPECT_EQ(Particles_FindEffectSlot(nullptr), -1);

    // A release request needs the group active and pending.
    Particles_RequestGroupRelease(3);
    EXPECT_EQ(s.releaseRequested[3], 0);
    // The request above was refused because both values were 0. With both set it is accepted.
    s.active[3] = s.pending[3] = 1;
    Particles_RequestGroupRelease(3);
    EXPECT_EQ(s.releaseRequested[3], 1);
    // The request is pending, so emitters 0 and 1 go along with the slot. Its handles read -1
    // afterwards because the release writes through them.
    Particles_ReleaseGroup(3);
    EXPECT_EQ(s.slots[4].key, -1);
    EXPECT_EQ(s.slots[4].handles[0], -1);
    EXPECT_EQ(s.slots[4].handles[1], -1);
    EXPECT_EQ(emitters[0].inUse, 0);
    EXPECT_EQ(emitters[1].blockCount, 0);
    EXPECT_EQ(emitters[2].inUse, 1);
    // Two live slots less the one in group 3.
    EXPECT_EQ(s.liveCount, 1);
    EXPECT_EQ(s.slot[3], -1);
    EXPECT_EQ(s.active[3], 0);
    EXPECT_EQ(Particles_FindEffectSlot(&other), 9);

    // Set by hand to show that the reset leaves pending values alone while it frees the slots and
    // zeroes the live count.
    s.pending[5] = 1;
    Particles_ResetEffectSlots();
    EXPECT_EQ(Particles_FindEffectSlot(&other), -1);
    EXPECT_EQ(s.pending[5], 1);
    EXPECT_EQ(s.liveCount, 0);

    // Resetting the slots did not release emitter 2, so it is still in use and can now be picked
    // up by its flag.
    emitters[2].flag = 1;
    Particles_ReleaseFlaggedEmitters();
    EXPECT_EQ(emitters[2].inUse, 0);
    M.emitters = nullptr;
    M.emitterCount = 0;
}

// Checks how a full matrix is split between an emitter's matrix and position, and that bad indices
// change nothing.
TEST(EmitterSetters, MatrixPositionAndStates)
{
    ParticleEmitter emitters[2]{};
    M.emitters = emitters;
    M.emitterCount = 2;
    float m[16];
    // Element i holds i + 1, so a value names its own place: the translation in elements 12 to 14
    // is 13, 14, 15.
    for (int i = 0; i < 16; ++i)
        m[i] = float(i + 1);
    emitters[1].trailing = 9;
    ParticleEmitter_SetMatrixAndPosition(1, m);
    EXPECT_EQ(emitters[1].position[0], 13.0f);
    EXPECT_EQ(emitters[1].position[2], 15.0f);
    EXPECT_EQ(emitters[1].matrix[11], 12.0f);
    // The translation went to the position, and the stored matrix has zeroes there. Its
    // neighbours, elements 11 and 15, arrive unchanged.
    EXPECT_EQ(emitters[1].matrix[12], 0.0f);
    EXPECT_EQ(emitters[1].matrix[14], 0.0f);
    EXPECT_EQ(emitters[1].matrix[15], 16.0f);
    EXPECT_EQ(emitters[1].trailing, 0u);
    ParticleEmitter_SetPosition(0, 1, 2, 3);
    EXPECT_EQ(emitters[0].position[1], 2.0f);
    int16_t one = 1, none = -1;
    emitters[1].state = 5;
    ParticleEmitter_SetStateTwo(&one);
    EXPECT_EQ(emitters[1].state, 2);
    ParticleEmitter_SetStateZero(&one);
    EXPECT_EQ(emitters[1].state, 0);
    // -1 and indices past the table are ignored.
    ParticleEmitter_SetStateTwo(&none);
    ParticleEmitter_SetPosition(-1, 9, 9, 9);
    // Index 2 equals the emitter count, the first index past the end.
    ParticleEmitter_SetPosition(2, 9, 9, 9);
    ParticleEmitter_SetMatrix(-1, m);
    EXPECT_EQ(emitters[0].position[0], 1.0f);
    M.emitters = nullptr;
    M.emitterCount = 0;
}

// Two definitions differ only in case and file slot, which separates the search of a level slot
// from the one of slot 0.
TEST(TimedEffects, DefinitionLookupsByKindAndCase)
{
    TimedFx_Reset();
    const struct {
        const char* name;
        uint8_t kind;
    } defs[] = {{"Spark", 0}, {"spark", 2}, {"Smoke_Long_Name_A", 0}, {"Glow", 3}};
    for (int i = 0; i < 4; ++i) {
        // Copies at most 16 characters and no terminator, so the third name is stored without its
        // final A.
        std::memcpy(timedFx.defs[i].name, defs[i].name, std::min<size_t>(16, strlen(defs[i].name)));
        timedFx.defs[i].fileSlot = defs[i].kind;
    }
    // For "Spark" with kind 2 the slot's own "spark" wins over the exact match in slot 0, because
    // the slot is searched first. "Glow" belongs to slot 3 and is not found through kind 0. The
    // name ending in B matches the one ending in A, since they differ only in the 17th character.
    const struct {
        const char* name;
        int32_t kind;
        int32_t want;
    } cases[] = {
        {"SPARK", 2, 1},  // the kind's own, any case
        {"Spark", 2, 1},
        {"Spark", 0, 0},
        {"SPARK", 0, -1}, // kind 0 compares with case
        {"Spark", 9, 0},  // other kinds: kind 0 only
        {"Glow", 0, -1},
        {"Glow", 3, 3},
        {"Smoke_Long_Name_B", 0, 2}, // 16 characters
        {"", 2, -1},
        {nullptr, 2, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TimedEffect_FindDefinition(c.name, c.kind), c.want) << (c.name ? c.name : "(null)") << c.kind;
    // The lookup by name alone ignores both case and slot: "SPARK" gives the first of the two
    // definitions that match.
    EXPECT_EQ(TimedEffect_FindDefinitionByName("GLOW"), 3);
    EXPECT_EQ(TimedEffect_FindDefinitionByName("SPARK"), 0);
    EXPECT_EQ(TimedEffect_FindDefinitionByName(""), -1);
    TimedFx_Reset();
}

// First the kill request of a file slot, then the release of timed-effect owners; the two use
// separate arrays of the same pool.
TEST(TimedEffects, KillResetAndReleaseOwner)
{
    ParticleEmitter emitters[1]{};
    emitters[0].inUse = 1;
    M.emitters = emitters;
    M.emitterCount = 1;
    timedEffects = TimedEffectPools{};
    TimedFx_Reset();
    // One instance in use in slot 2, one free in slot 2 and one in use in slot 3, so only the
    // first may be changed by killing group 2.
    const struct {
        int32_t definition;
        uint8_t slot;
    } instances[3] = {{4, 2}, {-1, 2}, {5, 3}};
    for (int i = 0; i < 3; ++i) {
        timedFx.instances[i].definition = instances[i].definition;
        timedFx.instances[i].fileSlot = instances[i].slot;
        timedFx.instances[i].cameraDistance = 1.0f;
    }
    TimedEffect_KillGroup(2);
    EXPECT_FLOAT_EQ(timedFx.instances[0].cameraDistance, 9999.9f);
    EXPECT_EQ(timedFx.instances[1].cameraDistance, 1.0f);
    EXPECT_EQ(timedFx.instances[2].cameraDistance, 1.0f);
    TimedFx_Reset();
    // The kill byte is still set after TimedFx_Reset, since it lives in timedEffects;
    // TimedEffect_ClearKill takes it away.
    EXPECT_EQ(timedEffects.killRequested[2], 1);
    TimedEffect_ClearKill(2);
    EXPECT_EQ(timedEffects.killRequested[2], 0);

    TimedEffect_ResetAll();
    // The last record and the last owner show that the reset covers both arrays to the end.
    EXPECT_EQ(timedEffects.records[511].state, -1);
    EXPECT_EQ(timedEffects.owners[7].fourth, 1);
    // Emitter 0, state 1, owner 4: the one record that still has something to release.
    timedEffects.records[0] = {0, 1, 4};
    // Same owner but already released, with no emitter left, so it must be passed over.
    timedEffects.records[1] = {-1, TIMED_EFFECT_RELEASED, 4};
    timedEffects.owners[4] = {1, 1, 0, 1};
    timedEffects.owners[6] = {1, 1, 0, 1};
    TimedEffect_ReleaseOwner(4);
    EXPECT_EQ(timedEffects.records[0].state, TIMED_EFFECT_RELEASED);
    EXPECT_EQ(timedEffects.records[0].emitter, -1);
    EXPECT_EQ(emitters[0].inUse, 0);
    EXPECT_EQ(timedEffects.anyActive, 1); // owner 6 still is
    TimedEffect_ReleaseOwner(6);
    // Owner 6 still has its active byte set; clearing its flag is enough to stop it from counting.
    EXPECT_EQ(timedEffects.anyActive, 0);
    M.emitters = nullptr;
    M.emitterCount = 0;
}

// Entry 0 carries the same name as entry 1, so getting 1 back shows that the search starts after
// it. The null entry in between must be stepped over to reach "Mist".
TEST(EffectNames, IndexFromOneAndDurations)
{
    EffectDefinition zero{"Fire", {1, 1, 1, 1}}, fire{"Fire", {0.5f, 1.0f, 1.5f, 2.0f}}, mist{"Mist", {}};
    EffectDefinition* entries[] = {&zero, &fire, nullptr, &mist};
    effectNames = {entries, 4};
    const struct {
        const char* name;
        int32_t want;
    } cases[] = {{"fire", 1}, {"MIST", 3}, {"Rain", -1}, {"", -1}, {nullptr, -1}};
    for (const auto& c : cases)
        EXPECT_EQ(EffectNameList_FindIndex(c.name), c.want) << (c.name ? c.name : "(null)");
    effectNames.count = 1;
    EXPECT_EQ(EffectNameList_FindIndex("Fire"), -1); // never entry 0
    effectNames.count = 4;
    // The four phases add up: 0.5 + 1 + 1.5 + 2 = 5. The three calls after it hit a null entry, an
    // index equal to the count and a negative index, all of which give 0.
    EXPECT_FLOAT_EQ(EffectNameList_GetDuration(1), 5.0f);
    EXPECT_EQ(EffectNameList_GetDuration(2), 0.0f);
    EXPECT_EQ(EffectNameList_GetDuration(4), 0.0f);
    EXPECT_EQ(EffectNameList_GetDuration(-1), 0.0f);
    // The list points at local variables, so it is emptied before they go out of scope.
    effectNames = EffectNameList{};
}

// One live entity is moved and then stripped of its attachments, with a free entry of the same key
// ahead of it in the table.
TEST(LevelEntities, PositionAndAttachments)
{
    // Has to be the full count, because the key search runs over LEVEL_ENTITY_COUNT entries with
    // no length to stop it earlier.
    std::vector<LevelEntity> entries(LEVEL_ENTITY_COUNT);
    for (LevelEntity& e : entries)
        e.state = -1;
    entries[7].state = 0;
    entries[7].key = 42;
    // Bit 0 marks attachments and must survive the move; the high byte must not. Adding 0x6 and
    // clearing bits 8 to 15 leaves 0x7.
    entries[7].flags = 0xFF01;
    entries[3].key = 42; // free: skipped
    LevelEntityData data{};
    data.entries = entries.data();
    const float pos[4] = {1, 2, 3, 1};
    LevelEntity_SetPosition(&data, 42, pos);
    EXPECT_EQ(entries[7].matrix[3][2], 3.0f);
    EXPECT_EQ(entries[7].flags, 0x7u);
    EXPECT_EQ(entries[3].matrix[3][0], 0.0f);
    LevelEntity_SetPosition(&data, -1, pos);
    LevelEntity_SetPosition(nullptr, 42, pos);

    ParticleEmitter emitters[1]{};
    emitters[0].inUse = 1;
    M.emitters = emitters;
    M.emitterCount = 1;
    timedEffects = TimedEffectPools{};
    TimedFx_Reset();
    timedFx.instances[5].definition = 3;
    // Set by hand to agree with the one instance marked as in use above.
    timedFx.instanceCount = 1;
    // Nodes come from RyMemAlloc because LevelEntity_ReleaseAttachments gives each one back with
    // RyMemFree.
    auto node = [](int32_t value, int32_t kind, LevelEntityAttachment* next) {
        auto* a = static_cast<LevelEntityAttachment*>(RyMemAlloc(0, sizeof(LevelEntityAttachment), 8, "attach"));
        *a = {next, value, kind};
        return a;
    };
    // A chain of three: emitter 0, timed-effect instance 5 and instance 99, which the test never
    // starts. The count must still end at 0, so the last node may not lower it again.
    entries[7].attachments = node(0, 0, node(5, 1, node(99, 1, nullptr)));
    entries[7].attachmentCount = 3;
    LevelEntity_ReleaseAttachments(&data, 42);
    EXPECT_EQ(entries[7].attachments, nullptr);
    EXPECT_EQ(entries[7].attachmentCount, 0);
    EXPECT_EQ(entries[7].flags & LEVEL_ENTITY_HAS_ATTACHMENTS, 0u);
    EXPECT_EQ(emitters[0].inUse, 0);
    EXPECT_EQ(timedFx.instances[5].definition, -1);
    EXPECT_EQ(timedFx.instanceCount, 0);
    TimedFx_Reset();
    M.emitters = nullptr;
    M.emitterCount = 0;
}

// The fifth push finds the stack full and is dropped, so the last place still holds 4. A reset
// then leaves 9 as the single value, and clearing zeroes the values as well as the count.
TEST(ParticleValueStack, HoldsFourValues)
{
    ParticleValueStack_Clear();
    for (int32_t v = 1; v <= 5; ++v)
        ParticleValueStack_Push(v);
    EXPECT_EQ(particleValues.count, 4);
    EXPECT_EQ(particleValues.values[3], 4);
    ParticleValueStack_Reset(9);
    EXPECT_EQ(particleValues.count, 1);
    EXPECT_EQ(particleValues.values[0], 9);
    EXPECT_EQ(particleValues.values[1], 0);
    ParticleValueStack_Clear();
    EXPECT_EQ(particleValues.count, 0);
    EXPECT_EQ(particleValues.values[0], 0);
}

} // namespace

// Level unload over a real physics world: bodies leave it and the level
// objects made for the parts are released with the releasing flag set.
#include "gameapi/editor/EdClassInterface.h"
#include "gameapi/levels/LevelEditor.h"
#include "physics/KineScene.h"
#include "physics/KineSolver.h"
#include "physics/Agent.h"
#include "physics/testing/BoxBody.h"

namespace {

// Takes the place of the level's object interface and notes each object it is asked to destroy,
// with the second argument of the call.
class ReleaseRecorder : public EdClassInterface {
public:
    void DestroyObject(void* object, uint32_t a, uint32_t b, EdCreationContext* context) override
    {
        released.push_back(object);
        kinds.push_back(a);
        // Has to be read during the call, because Parts_ReleaseBody lowers the flag as soon as it
        // returns. Each call overwrites the value, so the last one is what the test sees.
        flagDuringCall = gLevelEditor.destroying;
        (void)b;
        (void)context;
    }
    std::vector<void*> released;
    std::vector<uint32_t> kinds;
    uint8_t flagDuringCall = 0;
};

// One body is in a world and the other never was; both must end with their level objects released.
// The part between them has no physics object and must be passed over.
TEST(EffectPartBodies, LevelUnloadTakesBodiesOutAndReleasesTheirObjects)
{
    KineAgentTable_Fill();
    KineSolver::Create();
    KineScene world(64);
    KineMatrix pose = KineIdentity();
    RigidBody* inWorld = kinetest::MakeBoxBody(KineVec(1, 1, 1, 0), pose, 1.0f);
    RigidBody* loose = kinetest::MakeBoxBody(KineVec(1, 1, 1, 0), pose, 1.0f);
    ASSERT_TRUE(world.AddEntity(inWorld));
    int ownerA = 0, ownerB = 0; // stand for the level objects that own the bodies
    // These records live outside the part table, so zeroing the table leaves them readable for the
    // checks below.
    PartPhysicsObject a{inWorld, &ownerA}, b{loose, &ownerB};

    PartTable t(3);
    t.parts[0].physics = &a;
    t.parts[2].physics = &b;
    ReleaseRecorder recorder;
    effectParts.levelObjects = &recorder;
    // Must be nonzero for Parts_Clear to release bodies at all; each completed release takes one
    // off, down to 0.
    effectParts.attachedObjects = 2;
    t.parts[1].kind = 9;
    Parts_Clear();
    EXPECT_EQ(inWorld->scene, nullptr);
    // Released in table order: part 0 first, then part 2.
    EXPECT_EQ(recorder.released, (std::vector<void*>{&ownerA, &ownerB}));
    EXPECT_EQ(b.body, nullptr); // released: the record can be used again
    EXPECT_EQ(recorder.kinds, (std::vector<uint32_t>{2, 2}));
    EXPECT_EQ(recorder.flagDuringCall, 1);
    EXPECT_EQ(gLevelEditor.destroying, 0);
    EXPECT_EQ(effectParts.attachedObjects, 0);
    EXPECT_EQ(t.parts[0].physics, nullptr);
    EXPECT_EQ(t.parts[1].kind, 0); // the table is zeroed

    // Nothing attached: Parts_Clear only zeroes.
    t.parts[0].physics = &b;
    // The attachment count is 0 by now, so the release step is skipped and no further object is
    // recorded.
    Parts_Clear();
    EXPECT_EQ(recorder.released.size(), 2u);
    // The release took this body out of its world without deleting it, so the test still owns both
    // bodies.
    delete inWorld;
    delete loose;
}

} // namespace
