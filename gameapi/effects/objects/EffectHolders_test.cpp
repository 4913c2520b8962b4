// The effect and particle holders: their keyed values through the holder
// classes' properties, type names resolved against the real definition and
// type tables, and running emitters detached over the real block pools.
#include "gameapi/effects/objects/EffectHolders.h"

#include "gameapi/editor/EdClassDefinitions.h"
#include "gameapi/editor/EdTestSupport_test.h"
#include "gameapi/editor/HolderClasses.h"
#include "gameapi/effects/objects/part/EffectParts.h"
#include "gameapi/effects/objects/part/ParticleBlocks.h"
#include "gameapi/effects/objects/part/TimedFx.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

ParticleModule& M = particleModule;

// Builds a real class registry and small particle tables for each test. The timed effect pools and
// the particle module are globals, so SetUp replaces their contents and TearDown has to put them
// back or detach them before the fixture's memory goes.
class EffectHolders : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(EdClassRegistry_Init(&registry, 8, 32, 5, 16, 2));
        EdClassRegistry_AddBuiltinTypes(&registry);
        Placeable_DefineClass(&registry);
        ParticlesHolder_DefineClass(&registry);
        PartsHolder_DefineClass(&registry);
        parts = EdClassRegistry_FindClass(&registry, "PartsHolder");
        particles = EdClassRegistry_FindClass(&registry, "ParticlesHolder");
        ASSERT_TRUE(parts && particles);

        // Both globals are copied before TimedFx_Reset wipes the live state; TearDown writes these
        // copies back.
        saved = timedEffects;
        savedFx = timedFx;
        TimedFx_Reset();
        std::strcpy(timedFx.defs[3].name, "Sparks");
        // The sixteen characters leave no room for a null, so memcpy is used; strcpy would write a
        // seventeenth byte. Lookups by this name must stop at the field's width.
        std::memcpy(timedFx.defs[5].name, "LongEffectNameXY", 16); // fills all 16
        std::strcpy(timedFx.defs[6].name, "Smoke");

        Particles_Configure(8, 4, 1);
        // The arena is a fixture member, so the buffers laid out in it last as long as the test
        // that uses them.
        arena.assign(Particles_BufferBytes() + 32, 0);
        uint8_t* cursor = arena.data();
        Particles_InitBuffers(&cursor);
        for (ParticleType* t : {&null, &fire, &rain}) {
            *t = ParticleType{};
            t->layer = 1;
            t->lifetime = 1.0f;
        }
        std::strcpy(null.name, "null");
        std::strcpy(fire.name, "Fire");
        std::strcpy(rain.name, "Rain");
        // Slot 2 is deliberately empty: Fire is index 1 and Rain is index 3, so lookups by name
        // and by index both have to step over a null entry.
        M.types = {&null, &fire, nullptr, &rain};
        std::memset(emitters, 0, sizeof emitters);
        M.emitters = emitters;
        M.emitterCount = 2;
    }
    void TearDown() override
    {
        M.emitters = nullptr;
        M.emitterCount = 0;
        M.types.clear();
        timedEffects = saved;
        timedFx = savedFx;
        // The properties are deleted while the registry can still find their classes by name, so
        // this loop must come before EdClassRegistry_Free.
        for (const char* name : {"Placeable", "PartsHolder", "ParticlesHolder"})
            ed::test::DeleteProperties(EdClassRegistry_FindClass(&registry, name));
        // The helpers are reached through global getters and outlive the fixture, so their records
        // are cleared rather than left pointing into this registry.
        PartsHelper_Get()->classRecord = nullptr;
        ParticlesHelper_Get()->classRecord = nullptr;
        EdClassRegistry_Free(&registry);
    }
    // A running emitter of the type with one block, as the holder's own.
    int32_t Run(int index, uint16_t type)
    {
        ParticleEmitter& e = emitters[index];
        e.inUse = 1;
        e.type = type;
        e.wantedBlocks = 1;
        e.finalCapacity = 32;
        e.layerListFlag = 1;
        e.effectHandle = -1;
        // Both handles are marked empty before the resize, because SetUp's memset left them at
        // zero.
        e.handles[0] = e.handles[1] = PARTICLE_NO_HANDLE;
        Particles_ResizeEmitterBlocks(&e);
        EXPECT_EQ(e.blockCount, 1);
        return index;
    }
    EdRef* Property(EdClassRecord* record, const char* name)
    {
        EdRef* ref = ed::test::FindProperty(record, name);
        EXPECT_NE(ref, nullptr) << name;
        return ref;
    }
    std::string GetText(EdClassRecord* record, Placeable* holder, int32_t limit = 32)
    {
        char text[64];
        // The '#' filling makes leftover buffer contents visible: a getter that reports success
        // without writing its text and terminator fails the comparison.
        std::memset(text, '#', sizeof text);
        EXPECT_GT(Property(record, "Type")->GetValue(holder, ED_TYPE_STRING, text, limit), 0);
        return text;
    }
    int32_t GetInt(EdClassRecord* record, Placeable* holder, const char* name)
    {
        // An unlikely starting value, so a getter that returns 4 without writing is noticed.
        int32_t v = -12345;
        EXPECT_EQ(Property(record, name)->GetValue(holder, ED_TYPE_INT, &v, 4), 4) << name;
        return v;
    }
    void SetInt(EdClassRecord* record, Placeable* holder, const char* name, int32_t v)
    {
        EXPECT_EQ(Property(record, name)->SetValue(holder, ED_TYPE_INT, &v, 4), 4) << name;
    }

    EdClassRegistry registry{};
    EdClassRecord* parts = nullptr;
    EdClassRecord* particles = nullptr;
    TimedEffectPools saved{};
    TimedFxState savedFx{};
    std::vector<uint8_t> arena;
    ParticleType null{}, fire{}, rain{};
    ParticleEmitter emitters[2];
};

// Checks that the two state words stay independent until Reset, which copies the initial state
// over the running one.
TEST_F(EffectHolders, ANewHolderIsActiveAndResetTakesTheStateAtInit)
{
    PartsHolder p(nullptr);
    ParticlesHolder q(nullptr);
    EXPECT_STREQ(p.GetName(), "partholder");
    EXPECT_STREQ(q.GetName(), "particleholder");
    EXPECT_EQ(p.definition, 0);
    EXPECT_EQ(p.scale, 1.0f);
    EXPECT_EQ(q.emitter, -1);
    EXPECT_EQ(q.type, 0);
    for (Placeable* h : {static_cast<Placeable*>(&p), static_cast<Placeable*>(&q)}) {
        EdClassRecord* record = h == &p ? parts : particles;
        EXPECT_EQ(GetInt(record, h, "State"), 1);
        SetInt(record, h, "StateAtInit", 0);
        // Still 1 here: writing "StateAtInit" takes effect only at the Reset below.
        EXPECT_EQ(GetInt(record, h, "State"), 1);
        h->Reset();
        EXPECT_EQ(GetInt(record, h, "State"), 0);
        SetInt(record, h, "State", 1);
        EXPECT_EQ(GetInt(record, h, "StateAtInit"), 0);
    }
    // "State" and "StateAtInit" are adjacent words, "State" first.
    EXPECT_EQ(&p.stateAtInit, &p.state + 1);
    EXPECT_EQ(&q.stateAtInit, &q.state + 1);
}

// The stored text keeps the caller's spelling while the lookup ignores case. "LongEffectNameXYZ
// and more" agrees with definition 5 in its first 16 characters and matches; "LongEffectName" has
// only 14 and does not. The longest name is cut to 31 characters plus the null.
TEST_F(EffectHolders, APartsHoldersTypeNameFindsItsDefinitionByItsFirstSixteenCharacters)
{
    PartsHolder p(nullptr);
    struct Case {
        const char* name;
        int32_t definition;
        const char* stored;
    } cases[] = {
        {"sparks", 3, "sparks"},
        {"LongEffectNameXYZ and more", 5, "LongEffectNameXYZ and more"},
        {"LongEffectName", -1, "LongEffectName"},
        {"", -1, ""},
        {"Nothing", -1, "Nothing"},
        {"An effect name well past thirty-one characters", -1, "An effect name well past thirty"},
    };
    EdRef* type = Property(parts, "Type");
    for (const Case& c : cases) {
        type->SetValue(&p, ED_TYPE_STRING, c.name, 0);
        EXPECT_EQ(p.definition, c.definition) << c.name;
        EXPECT_EQ(GetText(parts, &p), c.stored) << c.name;
    }
    type->SetValue(&p, ED_TYPE_STRING, "Smoke", 0);
    // A limit of 3 counts the terminator, so two characters of "Smoke" fit.
    EXPECT_EQ(GetText(parts, &p, 3), "Sm");
}

// A successful number access returns its 4 bytes and a refused one returns 0, leaving the
// destination unchanged.
TEST_F(EffectHolders, NumbersConvertBetweenIntAndFloatAndShortBuffersAreRefused)
{
    PartsHolder p(nullptr);
    float f = 2.5f;
    EXPECT_EQ(Property(parts, "Scale")->SetValue(&p, ED_TYPE_FLOAT, &f, 4), 4);
    EXPECT_EQ(p.scale, 2.5f);
    // Reading the float as an integer drops the fraction: 2.5 gives 2.
    EXPECT_EQ(GetInt(parts, &p, "Scale"), 2);
    f = 7.0f;
    EXPECT_EQ(Property(parts, "State")->SetValue(&p, ED_TYPE_FLOAT, &f, 4), 4);
    EXPECT_EQ(p.state, 7);
    float out = 0;
    EXPECT_EQ(Property(parts, "State")->GetValue(&p, ED_TYPE_FLOAT, &out, 4), 4);
    EXPECT_EQ(out, 7.0f);
    // None of these values has an integer equivalent, so the setter must refuse them before
    // converting; the 7 set earlier has to survive each attempt.
    for (float bad : {1e20f, -1e20f, NAN, INFINITY}) {
        EXPECT_EQ(Property(parts, "State")->SetValue(&p, ED_TYPE_FLOAT, &bad, 4), 0) << bad;
        EXPECT_EQ(p.state, 7);
    }
    int16_t small = 0;
    EXPECT_EQ(Property(parts, "State")->GetValue(&p, ED_TYPE_INT, &small, 2), 0);
    EXPECT_EQ(small, 0);
    SetInt(parts, &p, "Parts Per Second", 30);
    EXPECT_EQ(p.partsPerSecond, 30);
    // Each kind answers only its own keys.
    int32_t v = 1;
    EXPECT_EQ(EffectHolder_SetKey(&p, kEffectHolderParts, kEffectHolderFixedEffect, ED_TYPE_INT, &v, 4), 0);
    ParticlesHolder q(nullptr);
    EXPECT_EQ(EffectHolder_SetKey(static_cast<Placeable*>(&q), kEffectHolderParticles, kEffectHolderScale,
                                  ED_TYPE_INT, &v, 4),
              0);
    // A null holder is answered with 0 as well, before any key is looked at.
    EXPECT_EQ(EffectHolder_GetKey(nullptr, kEffectHolderParts, kEffectHolderState, ED_TYPE_INT, &v, 4), 0);
}

// Setting by name stores the table index, and reading goes back through the table, so "rain"
// becomes 3 and is shown with the type's own spelling, "Rain". This differs from the parts holder,
// which keeps the text it was given.
TEST_F(EffectHolders, AParticleHoldersTypeIsAnIndexShownByName)
{
    ParticlesHolder q(nullptr);
    EdRef* type = Property(particles, "Type");
    struct Case {
        const char* set;
        int32_t index;
        const char* shown;
    } cases[] = {{"rain", 3, "Rain"}, {"FIRE", 1, "Fire"}, {"", -1, "None"}, {"Snow", -1, "None"}};
    for (const Case& c : cases) {
        type->SetValue(&q, ED_TYPE_STRING, c.set, 0);
        EXPECT_EQ(q.type, c.index) << c.set;
        EXPECT_EQ(GetText(particles, &q), c.shown) << c.set;
    }
    // These indexes bypass the setter: 0 is a real entry named "null", 2 is the empty slot, 4 is
    // one past the end of the four entries, and 1000 is far outside. Reading must cope with each.
    for (int32_t index : {0, 2, 4, 1000}) {
        q.type = index;
        EXPECT_EQ(GetText(particles, &q), index == 0 ? "null" : "None") << index;
    }
}

// Each case gives a fresh holder emitter 0 and writes one property, then compares both sides: the
// holder's handle and the emitter's own in-use mark.
TEST_F(EffectHolders, ChangingTypeOrFixedEffectDetachesARunningEmitterAndStateNever)
{
    struct Case {
        const char* property;
        bool detaches;
    } cases[] = {{"State", false}, {"StateAtInit", false}, {"Particles Per Second", false},
                 {"Fixed Effect(Damage)", true}, {"Type", true}};
    for (const Case& c : cases) {
        ParticlesHolder q(nullptr);
        q.type = 1;
        q.fixedEffect = 1;
        q.emitter = Run(0, 1);
        if (std::strcmp(c.property, "Type") == 0)
            Property(particles, "Type")->SetValue(&q, ED_TYPE_STRING, "", 0);
        else
            SetInt(particles, &q, c.property, 0);
        EXPECT_EQ(q.emitter, c.detaches ? -1 : 0) << c.property;
        EXPECT_EQ(emitters[0].inUse, c.detaches ? 0 : 1) << c.property;
        // Releases the emitter for the cases that kept it, since the next case reuses slot 0. For
        // the others it shows that detaching twice does no harm.
        q.DetachEmitter();
        EXPECT_EQ(emitters[0].inUse, 0);
    }
    // A holder that goes takes its emitter with it.
    {
        ParticlesHolder q(nullptr);
        q.emitter = Run(1, 3);
    }
    EXPECT_EQ(emitters[1].inUse, 0);
}

} // namespace
