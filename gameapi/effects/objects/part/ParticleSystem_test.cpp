// The particle system: the type table and scaled copies, ".ptl" files
// written here from the format's layout, emitters, spawning, emission,
// prepared draw data, layer drawing (into a recording block drawer) and the
// frame step with placed emitters.
#include "gameapi/effects/objects/part/ParticleGroups.h"
#include "gameapi/effects/objects/part/ParticleSystem.h"

#include "gameapi/effects/objects/part/ParticleTestSupport_test.h"
#include "gameapi/effects/objects/part/ParticleTypeUnload.h"

#include "gameapi/editor/EdTestSupport_test.h"
#include "gameapi/levels/BufferedDataFile.h"
#include "ry2api/ry3d/rydlist_gen.h"
#include "ry2api/ry3d/ryframestate.h"
#include "ry2api/ry3d/rymaterial.h"
#include "ry2api/rycore/ryframeworkwords.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace ptltest;

// These names refer to process-wide state, so whatever one test leaves in them reaches the next.
// The scope made in SetUp starts the system afresh and puts most of it back; a test that changes
// another global has to restore it itself.
ParticleModule& M = particleModule;
ParticleSystemState& S = particleSystem;
ParticleFrameState& F = particleFrame;

// The recording block drawer.
struct DrawCall {
    // The block pointer is kept as passed and stays meaningful only while its emitter holds the
    // block, so the tests look at the number of draws and their matrices instead.
    const RyPartBlock* first;
    float transform[16];
    int32_t mode;
};
// The drawer is a free function without a context argument, so its recordings have to live at
// namespace scope. SetUp empties the list, and a test may clear it again before the draw it
// measures.
std::vector<DrawCall> gDraws;
void RecordDraw(const RyPartBlock* first, RyPartRenderDef*, RYMTL*, float, const float* transform, int32_t mode,
                float, float, float, float)
{
    // The matrix arrives as a pointer, so its 16 floats are copied now; the assertions run after
    // the layer call has returned. Elements 12 to 14 hold the translation.
    DrawCall c{first, {}, mode};
    std::memcpy(c.transform, transform, sizeof c.transform);
    gDraws.push_back(c);
}

// Fixture for the tests on a fresh system. Load writes bytes to a file and runs the real loader on
// it; AddType does this for one type and gives back its index in the type table.
class ParticleSystemTest : public ::testing::Test {
protected:
    // The scope comes first because its constructor runs Particles_Init; the recorder is installed
    // on the system that this leaves behind. The scope's destructor takes the drawer out again.
    void SetUp() override
    {
        scope = std::make_unique<ParticleSystemScope>();
        S.drawBlocks = RecordDraw;
        gDraws.clear();
    }
    // Members are destroyed in reverse order, which would remove the data root before the scope.
    // Resetting here shuts the particle system down while the root still exists.
    void TearDown() override { scope.reset(); }
    // Returns the loader's result: -1 on failure, 0 for a successful load in mode 0, and the level
    // slot, 1 or higher, in mode 1. Each call overwrites the same file.
    int32_t Load(const PtlBytes& w, int32_t mode = 0)
    {
        std::filesystem::create_directories(root.root() / "stuff");
        FILE* f = std::fopen((root.root() / "stuff" / "t.ptl").string().c_str(), "wb");
        std::fwrite(w.b.data(), 1, w.b.size(), f);
        std::fclose(f);
        // The path is given with a backslash and a capital T although the file on disk is
        // stuff/t.ptl, so each load also depends on the game path being matched to the real name.
        return Particles_LoadTypeFile("stuff\\T.ptl", mode, nullptr);
    }
    // Loading in mode 2 adds to the table, so types from earlier calls stay usable as long as
    // their names differ. The result is -1 when the load produced no type of that name.
    int32_t AddType(const TypeFields& fields, uint32_t v = 51)
    {
        Load(File(v, {fields}), 2);
        return Particles_FindType(fields.name);
    }
    std::unique_ptr<ParticleSystemScope> scope;
    ed::test::DataRoot root;
};

TEST_F(ParticleSystemTest, ScaledCopiesAreFoundMadeAndNamed)
{
    const int32_t dust = AddType({});
    ASSERT_GT(dust, 0);
    // A request within 0.05 of the type's own scale gives the type itself, while one that is 0.1
    // away makes a copy.
    EXPECT_EQ(Particles_GetScaledType(dust, 0.95f), dust);
    EXPECT_EQ(Particles_GetScaledType(dust, 1.05f), dust);
    EXPECT_NE(Particles_GetScaledType(dust, 0.9f), dust);
    EXPECT_NE(Particles_GetScaledType(dust, 1.1f), dust);
    const int32_t two = Particles_GetScaledType(dust, 2.0f);
    EXPECT_EQ(Particles_GetScaledType(dust, 2.0f), two);
    // The tolerance grows with the scale: 2.1 still finds the copy made for 2.0, though 1.1 did
    // not match 1.0. At 2.3 a new copy is needed.
    EXPECT_EQ(Particles_GetScaledType(dust, 2.1f), two);
    const int32_t more = Particles_GetScaledType(dust, 2.3f);
    EXPECT_NE(more, two);
    // The scale counts from the original and not from the copy passed in: asking the 2.0 copy for
    // 1.0 leads back to the original type.
    EXPECT_EQ(Particles_GetScaledType(two, 1.0f), dust);
    const int32_t tiny = Particles_GetScaledType(dust, -3.0f);
    // Scales have a floor of 0.01, so a negative request gives a tiny type and not a mirrored one.
    EXPECT_FLOAT_EQ(Particles_TypeAt(tiny)->scale, 0.01f);
    // The file stores 500 for the width keys, and the copy made at 2.0 holds 500 x 2 = 1000.
    EXPECT_FLOAT_EQ(Particles_TypeAt(two)->widthCurve.key[0][1], 1000.0f);
    char expected[32];
    // A copy is named after its original plus its own table index in three digits, which keeps the
    // names of copies apart.
    std::snprintf(expected, sizeof expected, "Dust%03d", two);
    EXPECT_STREQ(Particles_TypeAt(two)->name, expected);
    // Index 0 is not a usable type, so there is nothing to scale.
    EXPECT_EQ(Particles_GetScaledType(0, 2.0f), -1);

    // A long name keeps its first 12 characters.
    const int32_t big = AddType({"SparkShowerBig"});
    ASSERT_GT(big, 0);
    // Each free entry except 37 is pointed at record 0, which leaves one place for the new copy
    // and makes its index, and so its name, predictable.
    for (int32_t i = 1; i < PARTICLE_TYPE_SLOTS; ++i)
        if (!M.types[size_t(i)] && i != 37)
            M.types[size_t(i)] = &S.records[0];
    EXPECT_EQ(Particles_GetScaledType(big, 3.0f), 37);
    // Twelve characters, three digits and the terminator come to 16 bytes, the width of a name in
    // the type file. SparkShowerBig has 14 characters and loses its last two.
    EXPECT_STREQ(Particles_TypeAt(37)->name, "SparkShowerB037");
}

TEST_F(ParticleSystemTest, TheEditorCreatesTypesFromTheTemplateAndRemovesThem)
{
    auto* made = static_cast<ParticleType*>(PtlTypeHelper_Get()->CreateObject(nullptr, 0, 0, 0, nullptr));
    ASSERT_NE(made, nullptr);
    EXPECT_STREQ(made->name, "Type0001");
    EXPECT_EQ(made->emissionCount, 60);
    EXPECT_EQ(made->particleCount, 60); // one 1 s burst fills the 1 s life
    EXPECT_NE(made->prepared, nullptr);
    // Creating the type took one prepared block. Destroying it must give that block back as well
    // as free the name, or the pool would shrink with each edit.
    const int32_t used = S.preparedUsed;
    PtlTypeHelper_Get()->DestroyObject(made, 0, 0, nullptr);
    EXPECT_EQ(Particles_FindType("Type0001"), -1);
    EXPECT_EQ(S.preparedUsed, used - 1);
}

TEST_F(ParticleSystemTest, FindTypeAndMaxLive)
{
    TypeFields fields;
    fields.trailCopies = 1;
    const int32_t dust = AddType(fields);
    EXPECT_EQ(Particles_FindType(""), -1);
    EXPECT_EQ(Particles_FindType(nullptr), -1);
    EXPECT_EQ(Particles_FindType("dUsT"), dust);
    // The cycle is 0.5 s on and 1.5 s off, so a 4 s life spans two bursts of 20 x 0.5 = 10
    // particles. One trail copy doubles these 20 to 40.
    EXPECT_EQ(Particles_TypeAt(dust)->particleCount, 40);
    // A local copy is changed from here on, so the record in the type table keeps its loaded
    // values.
    ParticleType t = *Particles_TypeAt(dust);
    t.trailCopies = 0;
    EXPECT_EQ(ParticleType_ComputeMaxLive(&t), 20);
    t.lifetime = 3.0f;
    // A 3 s life covers one and a half cycles, but the second burst, from 2.0 s to 2.5 s, still
    // falls inside it. Partial cycles are therefore not averaged down to 15.
    EXPECT_EQ(ParticleType_ComputeMaxLive(&t), 20);
    t.emissionCount = 0;
    // Without any emission the answer is still 1, so an emitter's capacity does not come out as
    // zero.
    EXPECT_EQ(ParticleType_ComputeMaxLive(&t), 1);
    t.burstBase = t.gapBase = t.burstRange = 0.0f; // no burst, no pause: ends
    // With burst and pause both zero the cycle has no length, so a computation that steps or
    // divides by the cycle needs a way out.
    EXPECT_EQ(ParticleType_ComputeMaxLive(&t), 1);
}

// A material pool of its own and the display list's record table.
struct MaterialPool {
    std::vector<RYMTL> records;
    explicit MaterialPool(int32_t count) : records(size_t(count))
    {
        RyMtlPoolSet(records.data(), count);
        RyDListGlobalInit(64);
        ryMtlDefaultLayer = 0;
    }
    // The body runs before the vector is destroyed, so the engine lets go of the display list
    // table and the pool pointer while the records still exist.
    ~MaterialPool()
    {
        RyDListGlobalInit(0);
        RyMtlPoolSet(nullptr, 0);
    }
};

TEST_F(ParticleSystemTest, ThePermanentStartUpFillsTheShaderTableFromTheMaterialPool)
{
    const int32_t savedLevel = ryShaderLevel;
    {
        MaterialPool pool(32);
        // The block memory the scope laid out is kept with its capacities.
        std::vector<uint8_t> perm(64, 0);
        // The cursor would advance if Particles_InitPerm carved its blocks out of this buffer. It
        // has to stay put, because 64 bytes could not hold the pools and the existing memory is
        // reused.
        uint8_t* cursor = perm.data();
        ASSERT_TRUE(Particles_InitPerm(&cursor, perm.data() + perm.size(), "stuff\\particle", PARTICLE_NORMAL_BLOCKS,
                                       PARTICLE_EMITTER_POOL, PARTICLE_TYPE_SLOTS));
        EXPECT_EQ(cursor, perm.data());
        EXPECT_EQ(S.ready, 1);
        EXPECT_EQ(S.smallMaterialReady, 1u);
        EXPECT_EQ(S.variantPresent[0], 1);
        // The table holds the kinds of variant 0 first. Each must have a material of its own, so
        // every entry is compared with those before it.
        for (int32_t k = 0; k < PARTICLE_SHADER_KINDS; ++k) {
            ASSERT_NE(S.shaders[k], nullptr) << k;
            EXPECT_NE(S.shaders[k]->dlistRecord, nullptr) << k; // listed: the frame draws its list
            for (int32_t j = 0; j < k; ++j)
                EXPECT_NE(S.shaders[k], S.shaders[j]) << k << " " << j;
        }
        // Just variant 0 is present, so the entries of the other variants have to stay null.
        for (int32_t k = PARTICLE_SHADER_KINDS; k < PARTICLE_SHADER_KINDS * PARTICLE_SHADER_VARIANTS; ++k)
            EXPECT_EQ(S.shaders[k], nullptr) << k;
    }
    {
        // A pool that runs out: the kinds made keep their materials, the
        // rest are not drawn, and the small-block material is not ready.
        MaterialPool pool(5);
        // Materials are handed out in order of kind: with five records, kinds 0 to 4 succeed, kind
        // 5 finds the pool empty and the whole call reports failure.
        EXPECT_FALSE(Particles_InstallMaterials());
        for (int32_t k = 0; k < PARTICLE_SHADER_KINDS; ++k)
            EXPECT_EQ(S.shaders[k] != nullptr, k < 5) << k;
        EXPECT_EQ(S.smallMaterialReady, 0u);
        Particles_RenderLayer2(); // nothing drawn, no null material reached
        EXPECT_TRUE(gDraws.empty());
    }
    // The entries point into pools that went away with the blocks above, so they are cleared
    // before anything can follow them.
    for (RYMTL*& entry : S.shaders)
        entry = nullptr;
    ryShaderLevel = savedLevel;
}

TEST_F(ParticleSystemTest, TypeFileVersionsConvertRatesGroupsAndNames)
{
    struct Case { uint32_t v; int16_t stored; int32_t loaded; };
    // Up to version 27 the rate counts in frames of 1/60 s. A positive value is particles per
    // frame, so 3 gives 180 a second; a negative one is frames per particle, so -4 gives 60 / 4 =
    // 15 and -7 gives 8.57, cut to 8. Version 28 stores the rate per second.
    for (Case c : {Case{27, 3, 180}, Case{27, -4, 15}, Case{27, -7, 8}, Case{28, 3, 3}}) {
        // Each round loads a type named Dust, so the table is emptied first; otherwise the lookup
        // could find the type of the round before.
        Particles_Init(nullptr, false);
        TypeFields t;
        t.rate = c.stored;
        t.on = 1.0f;
        ASSERT_EQ(Load(File(c.v, {t})), 0) << c.v;
        EXPECT_EQ(Particles_TypeAt(Particles_FindType("Dust"))->emissionCount, c.loaded) << c.v << " " << c.stored;
    }
    Particles_Init(nullptr, false);
    // With a group count of zero, File leaves out the type section for versions 43 to 47. The load
    // succeeds with no types, and the count stays at 1, its value when nothing is loaded.
    EXPECT_EQ(Load(File(45, {TypeFields{}}, -1, 0)), 0);
    EXPECT_EQ(Particles_FindType("Dust"), -1);
    EXPECT_EQ(M.loadedTypes, 1);

    Particles_Init(nullptr, false);
    // Version 40 has no group names, so the loader must set the defaults itself; a name left over
    // from an earlier file may not survive.
    std::strcpy(S.groupNames[3], "Old");
    ASSERT_EQ(Load(File(40, {TypeFields{}})), 0);
    EXPECT_STREQ(S.groupNames[0], "General");
    EXPECT_STREQ(S.groupNames[3], "");

    Particles_Init(nullptr, false);
    TypeFields fast;
    fast.rate = 40;
    fast.on = 0.01f;
    TypeFields empty;
    empty.name = "";
    TypeFields fourth;
    fourth.name = "Fourth";
    ASSERT_EQ(Load(File(51, {TypeFields{"A"}, TypeFields{"B"}, empty, fourth, fast})), 0);
    // A and B take entries 1 and 2. The nameless record is read but takes no entry, so the type
    // written fourth lands on 3.
    EXPECT_EQ(Particles_FindType("Fourth"), 3);
    // At 40 particles a second one particle needs 1 / 40 = 0.025 s. The stored burst of 0.01 s is
    // shorter and is lengthened to that.
    EXPECT_FLOAT_EQ(Particles_TypeAt(Particles_FindType("Dust"))->burstBase, 0.025f);

    Particles_Init(nullptr, false);
    TypeFields d36;
    d36.rateDivisor = 2.0f;
    Load(File(36, {d36}));
    // The same stored 2 loads as 4 from version 36 and as 2 from version 37, so the conversion
    // must stop exactly between the two.
    EXPECT_FLOAT_EQ(Particles_TypeAt(Particles_FindType("Dust"))->maxRate, 4.0f);
    Particles_Init(nullptr, false);
    Load(File(37, {d36}));
    EXPECT_FLOAT_EQ(Particles_TypeAt(Particles_FindType("Dust"))->maxRate, 2.0f);
}

TEST_F(ParticleSystemTest, SoundEntriesPastFourAndGroupsPast32AreDropped)
{
    TypeFields loud;
    loud.sounds = 6;
    loud.group = 40;
    TypeFields after;
    after.name = "After";
    ASSERT_EQ(Load(File(51, {loud, after})), 0);
    const ParticleType* t = Particles_TypeAt(Particles_FindType("Dust"));
    EXPECT_EQ(t->group, 0);
    // WriteType numbers the triggers from 1, so the fourth entry carries 4. Entries five and six
    // must still be read past, although there is no room to keep them.
    EXPECT_EQ(t->sounds[3].trigger, 4);
    EXPECT_EQ(t->sounds[3].sample, -1); // no sound system: unresolved
    EXPECT_GT(Particles_FindType("After"), 0); // the record after them reads in step
}

TEST_F(ParticleSystemTest, BadTypeFilesLoadNothingAndCutRecordsKeepTheOnesBefore)
{
    // Version 51 is the newest that loads. A version on either side of the accepted range is
    // refused as a whole, and the reader must be closed again on that path too.
    EXPECT_EQ(Load(File(4, {TypeFields{}})), -1);
    EXPECT_EQ(Load(File(52, {TypeFields{}})), -1);
    EXPECT_EQ(Particles_LoadTypeFile("stuff\\missing.ptl", 0, nullptr), -1);
    EXPECT_EQ(M.loadedTypes, 1);
    EXPECT_FALSE(BufferedDataFile_IsOpen());

    PtlBytes w = File(51, {TypeFields{"A"}, TypeFields{"B"}});
    // The cut takes the last float, the byte before it and two bytes of the float before that.
    // Type B is therefore incomplete and dropped, while A was read in full and the load still
    // counts as a success.
    w.b.resize(w.b.size() - 7);
    EXPECT_EQ(Load(w), 0);
    EXPECT_GT(Particles_FindType("A"), 0);
    EXPECT_EQ(Particles_FindType("B"), -1);
    EXPECT_FALSE(BufferedDataFile_IsOpen());

    // A level file needs a free slot of its own. With slots 1 to 7 taken the load fails, and slot
    // 0 is not given out in their place.
    for (int32_t i = 1; i < 8; ++i)
        S.slots[i].inUse = true;
    EXPECT_EQ(Load(File(51, {TypeFields{"C"}}), 1), -1);
}

TEST_F(ParticleSystemTest, LevelFilePlacementsFillTheFreeRecords)
{
    // The first 500 records are marked taken and the counter is set to match. Of the file's 20
    // placements 12 fit, in records 500 to 511, and the last 8 are dropped.
    for (int32_t i = 0; i < 500; ++i)
        S.placements[i].emitter = PARTICLE_PLACEMENT_IDLE;
    S.placementsInUse = 500;
    const int32_t slot = Load(File(51, {TypeFields{}}, 20), 1);
    ASSERT_GE(slot, 1);
    EXPECT_EQ(S.placementsInUse, 512);
    EXPECT_EQ(S.placements[511].slot, slot);
    EXPECT_EQ(S.placements[500].type, Particles_FindType("Dust"));
    // The file stored group 0, but a type loaded with a level is put in group 32.
    EXPECT_EQ(Particles_TypeAt(S.placements[500].type)->group, 32);
}

TEST_F(ParticleSystemTest, QueueOrderPacingAndDrawOrders)
{
    // The lock is held while nodes are taken and queued, and until the head of the queue has been
    // read.
    Particles_Lock();
    ParticleEvent* a = Particles_TakeNode();
    a->time = 2.0f;
    Particles_QueueEvent(0, a);
    ParticleEvent* b = Particles_TakeNode();
    b->time = 2.0f;
    Particles_QueueEvent(0, b);
    // Events with equal times do not keep their order of arrival: the later one goes in front.
    EXPECT_EQ(M.queues[0], b);
    Particles_Unlock();

    F.rateCap = 4.0f;
    F.rateOverride = 1;
    // The cap of 4 divides the rate but does not push it below 4. So 40 / 4 gives 10, 8 / 4 = 2 is
    // raised to 4, and 2 is below the cap already and stays as it is.
    EXPECT_FLOAT_EQ(40.0f / Particles_EffectiveDivisor(nullptr, 40.0f), 10.0f);
    EXPECT_FLOAT_EQ(8.0f / Particles_EffectiveDivisor(nullptr, 8.0f), 4.0f);
    EXPECT_FLOAT_EQ(2.0f / Particles_EffectiveDivisor(nullptr, 2.0f), 2.0f);
    // The scope restores the cap but not the override, so both are set back by hand before types
    // are paced normally.
    F.rateOverride = 0;
    F.rateCap = 1.0f;

    TypeFields small;
    small.name = "Small";
    small.drawKind = 7;
    TypeFields plain;
    plain.name = "Plain";
    const int32_t s = AddType(small), p = AddType(plain);
    int16_t hs = -1, hp = -1;
    Particles_CreateEmitter(&hs, s, 0, 0, 0);
    Particles_CreateEmitter(&hp, p, 0, 0, 0);
    // Draw kind 7 sorts at 20000 instead of the 30000 of a plain type. It also loads into layer 2,
    // although the file said layer 0.
    EXPECT_EQ(Particles_EmitterAt(hs)->sortKey, 20000);
    EXPECT_EQ(Particles_EmitterAt(hp)->sortKey, 30000);
    EXPECT_EQ(Particles_TypeAt(s)->layer, 2);
    const float at[3] = {0, 0, 0};
    Particles_Emit(s, at, nullptr, nullptr, 60, 0.1f, nullptr, nullptr, 10000, 0);
    ParticleEmitter* burst = Particles_EmitterAt(Particles_TypeAt(s)->burstEmitters[0]);
    ASSERT_NE(burst, nullptr);
    EXPECT_EQ(burst->blockCount, 1);
    // The one small block in use belongs to the burst; the emitter created above has not emitted
    // and holds none.
    EXPECT_EQ(M.small.used, 1);
}

TEST_F(ParticleSystemTest, EmitterTimingReleaseAndPrewarm)
{
    TypeFields fields;
    fields.on = 0.5f;
    fields.off = 1.5f;
    const int32_t type = AddType(fields);
    M.clocks[0] = 10.2f;
    int16_t h = -1;
    Particles_CreateEmitter(&h, type, 0, 0, 0);
    ASSERT_NE(h, -1);
    ParticleEmitter* e = Particles_EmitterAt(h);
    // A created emitter follows the cycle of the clock. With a 2 s cycle the burst around 10.2
    // runs from 10.0 to 10.5, so this one joins it part way through.
    EXPECT_FLOAT_EQ(e->burstEnd, 10.5f);
    int16_t again = -1;
    const float at[3] = {0, 0, 0};
    Particles_StartEmitter(&again, type, at, nullptr, nullptr, 0);
    e = Particles_EmitterAt(again);
    // A started emitter begins its cycle at the current time instead, so it gets the full 0.5 s
    // burst, from 10.2 to 10.7.
    EXPECT_FLOAT_EQ(e->nextBurstStart, 10.2f);
    EXPECT_FLOAT_EQ(e->burstEnd, 10.7f);

    const int32_t inUse = S.emittersInUse;
    // Releasing clears just the handle passed in, so a second holder keeps a stale index. Its
    // release must not lower the count again.
    int16_t copy = h;
    Particles_ReleaseEmitter(&h);
    EXPECT_EQ(h, -1);
    EXPECT_EQ(S.emittersInUse, inUse - 1);
    Particles_ReleaseEmitter(&copy); // the second release does nothing
    EXPECT_EQ(copy, -1);
    EXPECT_EQ(S.emittersInUse, inUse - 1);
    Particles_ReleaseEmitter(&h);

    TypeFields steady;
    steady.name = "Steady";
    steady.rate = 30;
    steady.on = 1.0f;
    steady.off = 0.0f;
    steady.lifetime = 2.0f;
    steady.rateDivisor = 1.0f;
    const int32_t st = AddType(steady);
    M.clocks[0] = 5.0f;
    int16_t w = -1;
    Particles_CreateEmitter(&w, st, 0, 0, 0);
    e = Particles_EmitterAt(w);
    Particles_PrewarmEmitter(w, 0.0f);
    // Thirty a second over a 2 s life gives 60 live particles, which take two blocks of 32.
    EXPECT_EQ(e->finalCapacity, 60);
    EXPECT_EQ(e->blockCount, 2);
    int live = 0;
    for (int i = 0; i < 64; ++i)
        if (RyPart* p = ParticleEmitter_Slot(e, Particles_TypeAt(st), i))
            live += p->birthTime > 2.9f && p->birthTime < 5.1f;
    EXPECT_EQ(live, 60);
}

TEST_F(ParticleSystemTest, SpawnRingTrailsAndEmissionSteps)
{
    TypeFields fields;
    fields.rate = 64;
    fields.on = 1.0f;
    fields.off = 0.0f;
    fields.rateDivisor = 1.0f;
    const int32_t type = AddType(fields);
    ParticleType* t = Particles_TypeAt(type);
    int16_t h = -1;
    Particles_CreateEmitter(&h, type, 0, 0, 0);
    ParticleEmitter* e = Particles_EmitterAt(h);
    // The sizes are set by hand so that the ring is exactly two full blocks and the wrap comes
    // after slot 63.
    e->wantedBlocks = 2;
    e->finalCapacity = 64;
    Particles_AllocEmitterBlocks(e);
    ASSERT_EQ(e->capacity, 64);
    // From the last slot, one emission fills 63 and takes the cursor round to 0; the next fills
    // slot 0 and leaves the cursor at 1.
    e->cursor = 63;
    e->emit(e, t, 1.0f);
    EXPECT_FLOAT_EQ(ParticleEmitter_Slot(e, t, 63)->birthTime, 1.0f);
    e->emit(e, t, 2.0f);
    EXPECT_FLOAT_EQ(ParticleEmitter_Slot(e, t, 0)->birthTime, 2.0f);
    EXPECT_EQ(e->cursor, 1);

    t->trailCopies = 3;
    t->trailStep = 0.05f;
    e->cursor = 10;
    // One emission with three trail copies fills four slots in a row, from 10 to 13, each born
    // 0.05 s after the one before.
    e->emit(e, t, 10.0f);
    const float births[4] = {10.0f, 10.05f, 10.1f, 10.15f};
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(ParticleEmitter_Slot(e, t, 10 + i)->birthTime, births[i]);
    // Trail copies would multiply the counts below, so they are switched off first.
    t->trailCopies = 0;

    const float at[3] = {0, 0, 0};
    // Gives the growth of the first burst emitter for one call, counting a missing emitter as
    // zero. Particles that go to a later emitter do not show here.
    auto count = [&](int32_t rate, float clock, float window) {
        M.clocks[0] = clock;
        const int16_t before = t->burstEmitters[0];
        const ParticleEmitter* b = Particles_EmitterAt(before);
        const int32_t c0 = b ? b->capacity : 0;
        Particles_Emit(type, at, nullptr, nullptr, rate, window, nullptr, nullptr, 20000, 0);
        const ParticleEmitter* after = Particles_EmitterAt(t->burstEmitters[0]);
        return (after ? int32_t(after->capacity) : 0) - c0;
    };
    EXPECT_EQ(count(64, 10.0f, 1.0f / 64.0f), 1);
    EXPECT_EQ(count(64, 10.015625f, 1.0f / 64.0f), 1);
    // Emission steps lie on a grid fixed to the clock. At rate 32 they are two windows apart, so
    // one of two neighbouring windows gets the particle and the other none. All values are binary
    // fractions, so no rounding blurs the edge.
    EXPECT_EQ(count(32, 10.0f, 1.0f / 64.0f), 0);
    EXPECT_EQ(count(32, 10.015625f, 1.0f / 64.0f), 1);
    int16_t first = t->burstEmitters[0];
    Particles_ReleaseEmitter(&first);
    // Releasing through a copied handle must also clear the type's own entry, or the next burst
    // would be added to a freed emitter.
    EXPECT_EQ(t->burstEmitters[0], -1);
    // Ten seconds at 60 a second would be 600 particles; a single call stops at 99.
    EXPECT_EQ(count(60, 20.0f, 10.0f), 99);

    // Bursts fill one emitter towards 1024 particles before the next is
    // made, up to eight; then emission stops.
    float clock = 40.0f;
    // The first emitter already holds 99. Nine of these calls bring it to 990, and the remaining
    // two have to go to a second emitter.
    for (int i = 0; i < 11; ++i, clock += 20.0f)
        count(60, clock, 10.0f);
    ParticleEmitter* full = Particles_EmitterAt(t->burstEmitters[0]);
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(full->capacity, 990); // ten windows of 99; an eleventh would pass 1024
    EXPECT_NE(t->burstEmitters[1], -1);
    // Eight emitters of ten windows each take 80 calls in all, so together with the earlier ones
    // this is more than enough to fill them.
    for (int i = 0; i < 80; ++i, clock += 20.0f)
        count(60, clock, 10.0f);
    for (int16_t b : t->burstEmitters) {
        ASSERT_NE(b, -1);
        EXPECT_LE(Particles_EmitterAt(b)->capacity, 1024);
    }
    auto total = [&] {
        int32_t sum = 0;
        for (int16_t b : t->burstEmitters)
            sum += Particles_EmitterAt(b)->capacity;
        return sum;
    };
    const int32_t before = total();
    count(60, clock, 10.0f);
    EXPECT_EQ(total(), before);
}

TEST_F(ParticleSystemTest, PreparedCornersAndAFullPool)
{
    const int32_t dust = AddType({});
    ParticleType* d = Particles_TypeAt(dust);
    Particles_PrepareType(d);
    ASSERT_NE(d->prepared, nullptr);
    // The width and height curves are a constant 500, so each key must hold the same corners.
    for (const RyPartKey& k : d->prepared->def.keys) {
        EXPECT_FLOAT_EQ(k.a[0], -125.0f / 2048.0f);
        EXPECT_FLOAT_EQ(k.b[1], 125.0f / 2048.0f);
    }
    // The file gives the curve two real keys, at times 0 and 1. Setting both to one value makes
    // the rotation constant, so key 5 shows the full turn whatever its time is.
    for (int i = 0; i < 8; ++i)
        d->rotationCurve.key[i][1] = i < 2 ? 16384.0f : 0.0f;
    Particles_PrepareType(d);
    EXPECT_NEAR(d->prepared->def.keys[5].a[0], -125.0f / 2048.0f, 1e-5f);
    EXPECT_NEAR(d->prepared->def.keys[5].a[1], 125.0f / 2048.0f, 1e-5f);

    // The curve is changed so that a new preparation would give other corners. With the pool
    // marked full the call must leave the block already held exactly as it was.
    S.preparedUsed = S.preparedCount;
    const RyPartRenderDef before = d->prepared->def;
    d->rotationCurve.key[1][1] = 0.0f;
    Particles_PrepareType(d);
    EXPECT_EQ(std::memcmp(&before, &d->prepared->def, sizeof before), 0);
}

TEST_F(ParticleSystemTest, DrawDistanceEvictionAndPausedFrames)
{
    TypeFields fields;
    fields.spawnKind = 8; // no view culling of its bounds
    fields.rateDivisor = 1.0f;
    const int32_t type = AddType(fields);
    ParticleType* t = Particles_TypeAt(type);
    t->soundRange[0] = 30.0f; // draw distance
    t->farDistance = 100.0f;
    F.cameraCount = 1;
    F.cameras[0][0] = F.cameras[0][1] = F.cameras[0][2] = 0.0f;
    // The draw distance is inclusive: at 30 the emitter is drawn, at 31 it is not. The x
    // translation in the recorded matrix tells which one it was.
    const float near[3] = {30.0f, 0, 0}, far[3] = {31.0f, 0, 0};
    int16_t a = -1, b = -1;
    Particles_StartEmitterAt(&a, type, near, 0);
    Particles_StartEmitterAt(&b, type, far, 0);
    for (int i = 0; i < 10; ++i)
        Particles_Update(0);
    gDraws.clear();
    Particles_RenderLayer(0, 0);
    ASSERT_EQ(gDraws.size(), 1u);
    EXPECT_FLOAT_EQ(gDraws[0].transform[12], 30.0f);

    // All prepared blocks in use: the type drawn longest ago gives its block.
    TypeFields other;
    other.name = "Other";
    other.spawnKind = 8;
    const int32_t o = AddType(other);
    Particles_TypeAt(o)->farDistance = 100.0f;
    // Any block the type holds is given back, so that drawing it has to find one in the full pool.
    Particles_ReturnPrepared(Particles_TypeAt(o));
    ParticleType* old = Particles_TypeAt(AddType(TypeFields{"Old"}));
    Particles_PrepareType(old);
    // Being 3 s out of date makes this type the oldest user, ahead of the type that was drawn a
    // moment ago.
    old->lastDrawTime = M.clocks[0] - 3.0f;
    S.preparedUsed = S.preparedCount; // the rest are lent to nobody
    int16_t c = -1;
    Particles_StartEmitterAt(&c, o, near, 0);
    // The new emitter needs a frame step to produce particles; without any there would be nothing
    // to draw and no block would be asked for.
    Particles_Update(0);
    Particles_RenderLayer(0, 0);
    EXPECT_NE(Particles_TypeAt(o)->prepared, nullptr);
    EXPECT_EQ(old->prepared, nullptr);
    EXPECT_NE(t->prepared, nullptr); // drawn this frame

    // A paused frame moves only the screen clock.
    const float world = M.clocks[0], screen = M.clocks[1];
    Particles_Update(1);
    EXPECT_FLOAT_EQ(M.clocks[0], world);
    EXPECT_FLOAT_EQ(M.clocks[1], screen + 1.0f / 60.0f);
}

TEST_F(ParticleSystemTest, ScreenLayerFourFollowsTheCamera)
{
    TypeFields fields;
    fields.layer = 4;
    fields.off = 0.0f;
    fields.rateDivisor = 1.0f;
    const int32_t type = AddType(fields);
    RYCAMERA saved = ryFrameState.currentCamera;
    // This points into the live camera, so the writes below take effect at once: an identity
    // matrix moved by 100 along x.
    float* world = ryFrameState.currentCamera.world;
    std::memset(world, 0, 16 * sizeof(float));
    world[0] = world[5] = world[10] = world[15] = 1.0f;
    world[12] = 100.0f;
    const float at[3] = {1.0f, 0.0f, 0.0f};
    int16_t h = -1;
    Particles_StartEmitterAt(&h, type, at, 0);
    for (int i = 0; i < 3; ++i)
        Particles_Update(0);
    Particles_RenderLayer(0, 4);
    // The camera goes back before the assertions, because a failed ASSERT leaves the function and
    // would skip a later restore.
    ryFrameState.currentCamera = saved;
    ASSERT_EQ(gDraws.size(), 1u);
    // The emitter's own x of 1 is added to the camera's 100.
    EXPECT_FLOAT_EQ(gDraws[0].transform[12], 101.0f);
    EXPECT_GT(M.clocks[1], 0.0f);
}

TEST_F(ParticleSystemTest, LongSessionsRebaseTheClocksWithTheDrawClocksAndDrawTimes)
{
    ParticleType* t = Particles_TypeAt(AddType({}));
    Particles_PrepareType(t);
    // Forty frames of 50 s would reach 2000, so staying at or below 950 proves that the clock was
    // moved back on the way.
    RySetParticleTimeStep(50.0f);
    for (int i = 0; i < 40; ++i) {
        t->lastDrawTime = M.clocks[0] - 1.0f;
        const float gap = S.drawClocks[0] - M.clocks[0];
        Particles_Update(0);
        EXPECT_FLOAT_EQ(S.drawClocks[0] - M.clocks[0], gap);
        // The draw time was set 1 s before the old clock and the frame adds 50 s, which makes 51.
        // That holds across a rebase only if both are moved by the same amount.
        EXPECT_FLOAT_EQ(M.clocks[0] - t->lastDrawTime, 51.0f) << i;
        EXPECT_LE(M.clocks[0], 950.0f);
    }
}

TEST_F(ParticleSystemTest, LevelSwitchesStopAndRestartGroupsAndSetEmitterStates)
{
    // Counts placements that hold a real emitter index; negative values and the idle mark both
    // stand for no emitter.
    auto running = [] {
        int n = 0;
        for (const ParticlePlacement& p : S.placements)
            n += p.emitter >= 0 && p.emitter != PARTICLE_PLACEMENT_IDLE;
        return n;
    };
    const int32_t slot = Load(File(51, {TypeFields{}}, 2), 1);
    ASSERT_GE(slot, 0);
    Particles_EnableGroup(slot);
    EXPECT_EQ(running(), 2);
    Particles_DisableGroup(slot);
    EXPECT_EQ(running(), 0);
    EXPECT_EQ(S.slots[slot].active, 0u);
    // Stopping a group keeps its placement records, so enabling it again can start the same two
    // emitters.
    Particles_EnableGroup(slot);
    ASSERT_EQ(running(), 2);

    int32_t placed = -1, type = -1;
    for (const ParticlePlacement& p : S.placements)
        if (p.emitter >= 0 && p.emitter != PARTICLE_PLACEMENT_IDLE) {
            placed = p.emitter;
            type = p.type;
        }
    ASSERT_GE(type, 0);
    Particles_SetEmitterState(placed, 0);
    EXPECT_EQ(Particles_EmitterAt(placed)->state, 0);
    Particles_SetEmitterState(placed, 2);
    EXPECT_EQ(Particles_EmitterAt(placed)->state, 2);
    // Indices below zero and beyond the pool have to be ignored without touching memory.
    Particles_SetEmitterState(-1, 2);
    Particles_SetEmitterState(PARTICLE_EMITTER_POOL + 5, 2);

    // Only emitters with their release flag set go.
    int16_t marked = -1, kept = -1;
    Particles_CreateEmitter(&marked, type, 0, 0, 0);
    Particles_CreateEmitter(&kept, type, 0, 0, 0);
    ASSERT_NE(marked, -1);
    ASSERT_NE(kept, -1);
    Particles_EmitterAt(marked)->flag = 1;
    Particles_ReleaseMarkedEmitters();
    // ReleaseMarkedEmitters works on the pool and does not know this handle, so the index can
    // still be used to look at the freed record.
    EXPECT_EQ(Particles_EmitterAt(marked)->inUse, 0);
    EXPECT_NE(Particles_EmitterAt(kept)->inUse, 0);
    // A released emitter's state is left alone.
    Particles_SetEmitterState(marked, 2);
    EXPECT_NE(Particles_EmitterAt(marked)->state, 2);

    const uint8_t on = S.on;
    Particles_SetActive(0);
    EXPECT_EQ(S.on, 0);
    // Any nonzero argument is stored as 1.
    Particles_SetActive(7);
    EXPECT_EQ(S.on, 1);
    S.on = on;

    // The group is stopped before its slot is unloaded, so no emitter is left running on a type
    // that goes away.
    Particles_DisableGroup(slot);
    Particles_UnloadTypeSlot(slot);
}

TEST_F(ParticleSystemTest, RefreshCoversTheRingFromTheCursor)
{
    // The ring has 512 records, so 496 + 16 ends exactly at the end and the cursor must return to
    // 0.
    S.refreshCursor = 496;
    ParticlePlacements_Refresh(16);
    EXPECT_EQ(S.refreshCursor, 0);
    ParticlePlacements_Refresh(16);
    EXPECT_EQ(S.refreshCursor, 16);

    const int32_t slot = Load(File(51, {TypeFields{}}, 3), 1);
    ParticlePlacements_ActivateSlot(slot);
    int running = 0;
    for (const ParticlePlacement& p : S.placements)
        running += p.emitter >= 0 && p.emitter != PARTICLE_PLACEMENT_IDLE;
    EXPECT_EQ(running, 3);
    ParticlePlacements_DeactivateSlot(slot);
    Particles_UnloadTypeSlot(slot);
    EXPECT_EQ(S.placementsInUse, 0);

    // A spiral without a pause starts with its nozzle turned by the offset.
    TypeFields spiral;
    spiral.name = "Spiral";
    spiral.spawnKind = 7;
    spiral.off = 0.0f;
    const int32_t level = Load(File(51, {spiral}, 1), 1);
    ParticleType* t = Particles_TypeAt(Particles_FindType("Spiral"));
    t->speedJitter[1] = 100.0f;
    int32_t placed = -1;
    // The earlier slot was unloaded, so the one idle record is the placement of the spiral.
    for (int32_t i = 0; i < PARTICLE_PLACEMENTS; ++i)
        if (S.placements[i].emitter == PARTICLE_PLACEMENT_IDLE)
            placed = i;
    ASSERT_GE(placed, 0);
    // The offset is set before the slot is activated, since the starting angle is worked out when
    // the emitter starts.
    S.placements[placed].timeOffset = 0.5f;
    ParticlePlacements_ActivateSlot(level);
    const ParticleEmitter* e = Particles_EmitterAt(S.placements[placed].emitter);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->releaseOnReset, 0);
    EXPECT_EQ(e->spawnAngleA, 30 * 100); // trunc(0.5 s x 60) steps of the y jitter
}

} // namespace

#include "gameapi/charsys/CharInstTracking.h"
#include "gameapi/effects/objects/CharTriggerPtl.h"
#include "gameapi/framework/FrameworkEvent.h"
#include "gameapi/framework/FrameworkGlobals.h"

namespace {

// The character system's tracked "Particle" triggers run on the particle
// core's emitters once the particle start-up has installed them.
TEST_F(ParticleSystemTest, TrackedTriggerParticlesFollowTheirLocatorAndEndWhenNoLongerRefreshed)
{
    const int32_t type = AddType({});
    CharInst character;
    float at[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5.0f, 0, 0, 1};
    const int32_t before = S.emittersInUse;
    // Each locator gets a record and an emitter of its own, including -1, which names no locator.
    // The first record is the one for -1, and the later firing reuses it.
    for (int32_t locator : {-1, 3, 40})
        CharInst_StartTrackedPTL(&character, type, locator, CHAR_FX_FOLLOW, at);
    ASSERT_EQ(character.trackedPtl.count, 3);
    const CharInstTrackingPTL* root = character.trackedPtl.first;
    ASSERT_NE(root->emitter, -1);
    EXPECT_EQ(S.emittersInUse, before + 3);
    EXPECT_FLOAT_EQ(Particles_EmitterAt(root->emitter)->position[0], 5.0f);

    at[12] = 7.0f; // the next firing moves the same emitter
    CharInst_StartTrackedPTL(&character, type, -1, CHAR_FX_FOLLOW, at);
    EXPECT_FLOAT_EQ(Particles_EmitterAt(root->emitter)->position[0], 7.0f);
    EXPECT_EQ(S.emittersInUse, before + 3);

    // The character is a local object, so its tracked records are cleared before it goes out of
    // scope.
    CharInst_ClearTracked(&character);
    EXPECT_EQ(character.trackedPtl.count, 0);
}

TEST_F(ParticleSystemTest, UntrackedTriggerParticlesBurstOrEmitOneFrame)
{
    const int32_t type = AddType({});
    const auto& fx = CharSys_EffectServices();
    ASSERT_NE(fx.startParticles, nullptr);
    float at[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, -2.0f, 0, 1};
    // One frame's emission at rate 0 emits nothing.
    fx.startParticles(type, at, kCharPtlEmitFrame, 0.0f);
    EXPECT_EQ(Particles_TypeAt(type)->burstEmitters[0], -1);
    // At 600 a second a frame of 1/60 s spans about ten emission steps, so particles appear
    // wherever the clock stands on the step grid.
    fx.startParticles(type, at, kCharPtlEmitFrame, 600.0f);
    const ParticleEmitter* burst = Particles_EmitterAt(Particles_TypeAt(type)->burstEmitters[0]);
    ASSERT_NE(burst, nullptr);
    EXPECT_GT(burst->capacity, 0);
    EXPECT_FLOAT_EQ(burst->spawnOrigin[1], -2.0f);

    gCharTriggerParticles = 0; // switched off, no trigger starts particles
    const int32_t inUse = S.emittersInUse;
    fx.startParticles(type, at, 0, 0.0f);
    EXPECT_EQ(S.emittersInUse, inUse);
    // The switch is global and outside what the scope restores. The check above is an EXPECT, so
    // this line runs even when it fails.
    gCharTriggerParticles = 1;
}

TEST_F(ParticleSystemTest, TheEffectsThingStepsOncePerFrameInItsPass)
{
    GlobalEffects thing;
    EXPECT_STREQ(thing.GetName(), "GlobalThing");
    ThingProcessData data;
    data.frameTime = 0.5f;
    // The step needs pass 14 and the enabling flag together; each of the first two calls lacks one
    // of them and leaves the clock at zero.
    const int32_t pass14 = 14, other = 13;
    thing.Update(&data, &pass14, 0);
    EXPECT_FLOAT_EQ(M.clocks[0], 0.0f); // not enabled
    thing.particlesUnderPages = 1;
    thing.Update(&data, &other, 0);
    EXPECT_FLOAT_EQ(M.clocks[0], 0.0f);
    // Clears the mark of a step already taken, so the next call counts as the first of its frame.
    S.stepped = 0;
    thing.Update(&data, &pass14, 0);
    EXPECT_FLOAT_EQ(M.clocks[0], 0.5f);
    thing.Update(&data, &pass14, 0); // the same rendered frame
    EXPECT_FLOAT_EQ(M.clocks[0], 0.5f);
    // A new frame number allows another step. It adds the 0.5 s set by the earlier call, which
    // brings the clock to 1.0.
    Particles_UpdateOncePerFrame(0, thing.lastEngineFrame + 1);
    EXPECT_FLOAT_EQ(M.clocks[0], 1.0f);
}

} // namespace

namespace {

TEST(ParticleLocks, RetakingAHeldWordOnTheSameThreadAssertsInsteadOfHanging)
{
    uint32_t word = 0;
    ParticleLock_Take(word);
    // The word holds the tag of the owning thread while taken and 0 while free, which is how a
    // second take by the same thread can be told from a wait.
    EXPECT_EQ(word, ParticleLock_ThreadTag());
    ParticleLock_Release(word);
    EXPECT_EQ(word, 0u);
    ParticleLock_Take(word);
    // The failing take runs in a child process. In this process the word is still held once, so
    // the release below matches the take above.
    EXPECT_EXIT(ParticleLock_Take(word), ::testing::ExitedWithCode(1), "failed assertion");
    ParticleLock_Release(word);

    // Another thread waits for the holder instead.
    std::atomic<uint32_t> shared{0};
    ParticleLock_Take(shared);
    std::atomic<bool> taken{false};
    std::thread other([&] {
        ParticleLock_Take(shared);
        taken = true;
        ParticleLock_Release(shared);
    });
    // The flag is set after the other thread gets the lock, so it must be false here whether or
    // not that thread has started yet.
    EXPECT_FALSE(taken.load());
    ParticleLock_Release(shared);
    other.join();
    EXPECT_TRUE(taken.load());

    // Every thread has a tag of its own.
    std::vector<uint32_t> tags(6);
    // The vector of tags has its full size beforehand and each thread writes its own element, so
    // the threads need no lock.
    std::vector<std::thread> threads;
    for (size_t i = 0; i < tags.size(); ++i)
        threads.emplace_back([&tags, i] { tags[i] = ParticleLock_ThreadTag(); });
    for (std::thread& t : threads)
        t.join();
    tags.push_back(ParticleLock_ThreadTag());
    // Sorting puts equal tags side by side, where adjacent_find would meet them, and brings the
    // smallest to the front. Zero is excluded because it marks a free lock.
    std::sort(tags.begin(), tags.end());
    EXPECT_EQ(std::adjacent_find(tags.begin(), tags.end()), tags.end());
    EXPECT_NE(tags.front(), 0u);
}

} // namespace
