/*
 * Checks the level particle, effect and link loading against small files written under a test
 * root, and reads the results from the world and from the global effect, particle and link state.
 * The fixture gives each test a fresh world with a 64 KiB bump buffer and saves the global
 * timed-effect state around it. Tests that need particles open their own ParticleSystemScope.
 * Refusals are checked by capturing the log's console output and counting matches in it.
 */
#include "game/levels/LevelParticles.h"

#include "game/levels/GameWorld.h"
#include "gameapi/charsys/ParticleNameTable.h"
#include "gameapi/effects/objects/part/ParticleGroups.h"
#include "gameapi/effects/objects/part/ParticleTestSupport_test.h"
#include "gameapi/effects/objects/part/TimedFx.h"
#include "gameapi/effects/objects/part/TimedFxTestSupport_test.h"
#include "ry2api/rycore/ryfile/RyFileTestSupport_test.h"
#include "gameapi/effects/objects/ObjectEffects.h"
#include "platform/foundation/system/CDebugLog.h"
#include "sample/writers/ParticleFileWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <memory>
#include <vector>

namespace {

// The timed-effect state and the name list are global, so what a test changes would otherwise
// reach the next one. Both are put back in TearDown, with the name list returning to null.
class LevelParticlesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A full copy of the global state, taken before the reset so that TearDown can restore
        // what was there before the test.
        saved_ = std::make_unique<TimedFxState>(timedFx);
        TimedFx_Reset();
        LevelEffects_SetNameList(kGameEffectNames);
        buffer_.assign(1 << 16, 0);
        // The world points into buffer_ directly, so the vector must not be resized while a test
        // runs.
        world_.bufferStart = world_.bufferCursor = buffer_.data();
        world_.bufferEnd = buffer_.data() + buffer_.size();
        std::strcpy(world_.levelPath, "levels\\test\\test");
        world_.level = &level_;
    }
    void TearDown() override
    {
        TimedFx_Reset();
        timedFx = *saved_;
        LevelEffects_SetNameList(nullptr);
    }
    // A defined timed effect of a file slot (0: game-wide).
    void Define(int32_t index, const char* name, uint8_t slot)
    {
        // Writes straight into the global definition array without a file. Slot 0 makes the
        // definition game-wide, another slot makes it belong to that file's group.
        TimedFxDef& d = timedFx.defs[index];
        std::memset(&d, 0, sizeof d);
        std::strncpy(d.name, name, sizeof d.name);
        d.objectHandles[0] = TIMED_FX_NULL_OBJECT;
        d.fileSlot = slot;
    }

    ry::test::FileLayerRoot root_;
    std::unique_ptr<TimedFxState> saved_;
    std::vector<uint8_t> buffer_;
    WorldInfo world_;
    LevelRecord level_;
};

// With no files on disk both groups stay at -1, yet both tables exist. The six game names fill
// entries 0 to 5, so the one defined game-wide effect lands in entry 6 and entry 7 stays
// unresolved.
TEST_F(LevelParticlesTest, ALevelWithoutFilesStillGetsBothTables)
{
    Define(3, "GLOW", 0);
    const char* names[] = {"spark", "smoke"};
    LevelParticles_LoadPtl(&world_, names, 8, 2);
    LevelParticles_LoadPar(&world_);
    EXPECT_EQ(world_.particleGroup, -1);
    EXPECT_EQ(world_.effectGroup, -1);
    ASSERT_NE(world_.particleTable, nullptr);
    EXPECT_EQ(world_.particleTable->fixedCount, 2);
    ASSERT_NE(world_.effectTable, nullptr);
    EXPECT_EQ(world_.effectTable->nameCount, 6);
    EXPECT_STREQ(world_.effectTable->entries[0].name, "PART_BLACK_3");
    // No definition carries this name, so the entry exists but is unresolved.
    EXPECT_EQ(world_.effectTable->entries[0].index, -1);
    // After the game's names, the defined game-wide definitions.
    EXPECT_STREQ(world_.effectTable->entries[6].name, "GLOW");
    EXPECT_EQ(world_.effectTable->entries[6].index, 3);
    EXPECT_EQ(world_.effectTable->entries[7].index, -1);
}

// The file is present, so its absence cannot explain the result. A refused file would still leave
// a table, which makes the null table the sign that the flag was honoured.
TEST_F(LevelParticlesTest, EffectFlagsKeepTheParFileAndTheTableOut)
{
    root_.Write("levels\\test\\test.par", "not a timed-effect file");
    level_.flags = 0x40;
    LevelParticles_LoadPar(&world_);
    EXPECT_EQ(world_.effectGroup, -1);
    EXPECT_EQ(world_.effectTable, nullptr);
    const float at[3] = {0, 0, 0};
    // Starting an effect through the null table must do nothing.
    ObjTable_StartEffectByIndex(world_.effectTable, 0, at);
    EXPECT_EQ(timedFx.instanceCount, 0);
}

// Two definitions share one name, one game-wide and one in slot 4. Building for group 4 must pick
// index 2, and building for group 0 must pick index 1.
TEST_F(LevelParticlesTest, TheLevelsDefinitionWinsAndOnlyTheGameIndicesStart)
{
    Define(1, "RED_BRICK", 0);
    Define(2, "RED_BRICK", 4); // the level's file
    Define(5, "EXTRA", 0);
    LevelEffectTable* table = LevelEffects_Build(&world_.bufferCursor, world_.bufferEnd, kLevelEffectCapacity, 4);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->entries[2].index, 2);
    // A second table is taken from the same buffer. Its capacity of 8 still holds the six game
    // names, so entry 2 exists.
    EXPECT_EQ(LevelEffects_Build(&world_.bufferCursor, world_.bufferEnd, 8, 0)->entries[2].index, 1);
    // Index 6 names "RED_BRICK" again (game-wide), but is past the game's names.
    ASSERT_EQ(std::strcmp(table->entries[6].name, "RED_BRICK"), 0);
    const float at[3] = {1, 2, 3};
    // These three starts must all be ignored: an index past the six game names, a negative index,
    // and a valid index whose entry is -1.
    ObjTable_StartEffectByIndex(table, 6, at);
    ObjTable_StartEffectByIndex(table, -1, at);
    ObjTable_StartEffectByIndex(table, 0, at); // unresolved
    int32_t running = 0;
    // A free instance has definition -1, so this counts the instances in use.
    for (const TimedFxInstance& i : timedFx.instances)
        running += i.definition != -1;
    EXPECT_EQ(running, 0);
    // The count is still 0 here, so a final value of 1 means exactly one instance of the level's
    // definition was started.
    ObjTable_StartEffectByIndex(table, 2, at);
    for (const TimedFxInstance& i : timedFx.instances)
        running += i.definition == 2;
    EXPECT_EQ(running, 1);
}

// Sets the group handle by hand, since only the pause state matters here. Group -1 and a null
// world must both be accepted and leave the game-wide group 0 running.
TEST_F(LevelParticlesTest, EffectGroupsPauseAndResumeWithTheLevel)
{
    world_.effectGroup = 2;
    timedFx.slotWords[2] = 1;
    LevelEffects_Suspend(&world_);
    EXPECT_TRUE(TimedFx_GroupPaused(2));
    LevelEffects_Resume(&world_);
    EXPECT_FALSE(TimedFx_GroupPaused(2));
    // A level without its own ".par" leaves the game-wide group alone.
    world_.effectGroup = -1;
    LevelEffects_Suspend(&world_);
    EXPECT_FALSE(TimedFx_GroupPaused(0));
    LevelEffects_Suspend(nullptr);
}

// Follows one particle file through load, resume, suspend, resume and restart, then switches a
// single emitter by type name. The file is written with 2 as its last argument, and two running
// placements are expected after every resume.
TEST_F(LevelParticlesTest, ParticlesStopWithTheLevelAndStartAgain)
{
    ParticleSystemScope scope;
    ptltest::TypeFields spark;
    spark.name = "Spark";
    const ptltest::PtlBytes file = ptltest::File(51, {spark}, 2);
    root_.Write("levels\\test\\test.ptl", std::string(file.b.begin(), file.b.end()));
    const char* names[] = {"Spark"};
    LevelParticles_LoadPtl(&world_, names, 8, 1);
    ASSERT_GE(world_.particleGroup, 0);
    // There is no timed-effect file here, but the call still has to pass the particle group on, as
    // the next check shows.
    LevelParticles_LoadPar(&world_);
    EXPECT_EQ(Particles_TimedGroup(), world_.particleGroup);
    auto running = [] {
        int n = 0;
        // A placement runs when its emitter number is not negative and is not the idle marker.
        for (const ParticlePlacement& p : particleSystem.placements)
            n += p.emitter >= 0 && p.emitter != PARTICLE_PLACEMENT_IDLE;
        return n;
    };
    LevelParticles_Resume(&world_);
    EXPECT_EQ(running(), 2);
    EXPECT_EQ(particleSystem.on, 1);

    // Cleared by hand so that the later check proves resume switched the system on again.
    particleSystem.on = 0;
    LevelParticles_Suspend(&world_);
    EXPECT_EQ(running(), 0);
    LevelParticles_Resume(&world_);
    EXPECT_EQ(running(), 2);
    EXPECT_EQ(particleSystem.on, 1);
    // A level start restarts them: still two running, the system on.
    particleSystem.on = 0;
    LevelParticles_Restart(&world_);
    EXPECT_EQ(running(), 2);
    EXPECT_EQ(particleSystem.on, 1);
    LevelParticles_Restart(nullptr);

    // The emitter at the type's own index takes the state.
    const int32_t type = Particles_FindType("Spark");
    // A type that was found must have an index above 0; the refused-file test below treats
    // anything under 1 as not found.
    ASSERT_GT(type, 0);
    std::vector<int16_t> extra;
    // The state call addresses the emitter whose number equals the type's index, so that emitter
    // has to be in use first. Emitters are created until it is, with a limit of 8 so the loop ends
    // even if it never happens.
    while (!Particles_EmitterAt(type)->inUse && extra.size() < 8) {
        extra.push_back(-1);
        Particles_CreateEmitter(&extra.back(), type, 0, 0, 0);
    }
    ASSERT_NE(Particles_EmitterAt(type)->inUse, 0);
    // The lower-case spelling must find "Spark", so the lookup ignores case.
    Particles_SetEmitterStateByTypeName("spark", 0);
    EXPECT_EQ(Particles_EmitterAt(type)->state, 0);
    // An argument of 1 has to arrive as state 2.
    Particles_SetEmitterStateByTypeName("Spark", 1);
    EXPECT_EQ(Particles_EmitterAt(type)->state, 2);
    // An unknown name and a null name must both leave the state at 2.
    Particles_SetEmitterStateByTypeName("NoSuchType", 0);
    Particles_SetEmitterStateByTypeName(nullptr, 0);
    EXPECT_EQ(Particles_EmitterAt(type)->state, 2);

    // Particle state is global too: the emitters are stopped first, then the type slot is unloaded
    // and the timed group is cleared.
    LevelParticles_Suspend(&world_);
    Particles_UnloadTypeSlot(world_.particleGroup);
    Particles_SetTimedGroup(-1);
}

} // namespace

namespace {

// The debug log as its console output writes it (standard error), for the refusal's one line.
class LinkLog {
public:
    // Capturing starts here, so the object must be created before the load whose log lines are
    // wanted.
    LinkLog()
    {
        CDebugLog::GetInstance()->SetOutputs(kLogConsole);
        testing::internal::CaptureStderr();
    }
    // GoogleTest allows one stderr capture at a time. If a test leaves early without calling Take,
    // the capture is ended here so that the next one can start.
    ~LinkLog()
    {
        if (!taken_)
            testing::internal::GetCapturedStderr();
        CDebugLog::GetInstance()->SetOutputs(0);
    }
    // Ends the capture and may be called once per object; the flag keeps the destructor from
    // ending it a second time.
    std::string Take()
    {
        taken_ = true;
        CDebugLog::GetInstance()->SetOutputs(0);
        return testing::internal::GetCapturedStderr();
    }

private:
    bool taken_ = false;
};

int LogLines(const std::string& text, const char* word)
{
    int n = 0;
    // Counts matches of the text and not line breaks, so the word searched for should occur once
    // per log line.
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1))
        ++n;
    return n;
}

} // namespace

// The level's effect links come from its ".fxl" file with the level scene in
// slot 0 of the first table; a file with a record out of range or a record
// cut short is dropped whole with one log line, and the level goes on
// without links. The links are the loading world's: another world's release
// leaves them, their own world's clears them.
TEST_F(LevelParticlesTest, TheLevelsEffectLinksLoadAndAMalformedFileIsDroppedWithOneLogLine)
{
    ObjectEffects_Reset();
    RyGScene* scene = reinterpret_cast<RyGScene*>(&level_); // only its identity is kept
    world_.levelScene = scene;
    ry::test::EffectLinkDesc torch;
    torch.special = 3;
    torch.particles.push_back({"Flame", 30, {0.0f, 0.5f, 0.0f}});
    const std::string whole = ry::test::EffectLinkFile({torch, torch});
    // Two records fill the file exactly, with no header, so dropping a single byte cuts the second
    // record short.
    ASSERT_EQ(whole.size(), 2u * OBJECT_EFFECT_LINK_BYTES);

    root_.Write("levels\\test\\test.fxl", whole);
    LevelParticles_LoadLinks(&world_);
    EXPECT_EQ(objectEffects.links[0].objectIndex, 3);
    EXPECT_EQ(objectEffects.links[1].objectIndex, 3);
    EXPECT_EQ(objectEffects.links[0].particleRates[0], 30);
    EXPECT_EQ(objectEffects.links[0].offsets[0][1], 0.5f);
    EXPECT_EQ(objectEffects.scenes[0][0], scene);
    EXPECT_EQ(objectEffects.loaded[0], 1);
    WorldInfo other;
    // This world never loaded links, so its release must change nothing.
    LevelParticles_ReleaseLinks(&other);
    EXPECT_EQ(objectEffects.links[0].objectIndex, 3) << "another world's release leaves them";
    LevelParticles_ReleaseLinks(&world_);
    // An objectIndex of -1 marks an empty link.
    EXPECT_EQ(objectEffects.links[0].objectIndex, -1);
    EXPECT_EQ(objectEffects.loaded[0], 0);

    ry::test::EffectLinkDesc tooMany = torch;
    // Eight entries are written and the stored count is then raised to 9, so the record claims one
    // more than it was given.
    tooMany.particles.assign(8, torch.particles[0]);
    std::string nine = ry::test::EffectLinkFile({tooMany});
    nine[8] = 9; // the particle count's low byte
    ry::test::EffectLinkDesc badSlot = torch;
    badSlot.sceneSlot = 8;
    const struct {
        const char* what;
        std::string bytes;
    } bad[] = {
        {"the second record cut short", whole.substr(0, whole.size() - 1)},
        {"nine particle entries", nine},
        {"a scene slot past the table", ry::test::EffectLinkFile({torch, badSlot})},
    };
    for (const auto& b : bad) {
        SCOPED_TRACE(b.what);
        root_.Write("levels\\test\\test.fxl", b.bytes);
        // A new capture for each case, so that every file is checked for its own single log line.
        LinkLog log;
        LevelParticles_LoadLinks(&world_);
        const std::string text = log.Take();
        EXPECT_EQ(LogLines(text, "test.fxl refused"), 1) << text;
        // No link may survive, including one from a valid record ahead of the bad one.
        for (const ObjectEffectLink& l : objectEffects.links)
            EXPECT_EQ(l.objectIndex, -1);
        EXPECT_EQ(objectEffects.loaded[0], 0);
    }
    // The pointer really refers to the level record, so it is taken out before the world is
    // destroyed.
    world_.levelScene = nullptr;
}

// A particle-type or timed-effect file its reader refuses (here of a version
// it does not know) is refused with one log line; the level goes on without
// its types or effects, its particle and effect tables still made.
TEST_F(LevelParticlesTest, ARefusedParticleOrTimedEffectFileIsLoggedOnceAndTheLevelGoesOn)
{
    ParticleSystemScope scope;
    ptltest::TypeFields spark;
    spark.name = "Spark";
    // The particle test above loads version 51; this file differs by carrying 52.
    const ptltest::PtlBytes types = ptltest::File(52, {spark});
    const partest::ParBytes effects = partest::ParFile(21, {partest::ParDef{}});
    root_.Write("levels\\test\\test.ptl", std::string(types.b.begin(), types.b.end()));
    root_.Write("levels\\test\\test.par", std::string(effects.b.begin(), effects.b.end()));
    const char* names[] = {"spark"};
    // One capture spans both loads, so each file name must appear exactly once in the joint text.
    LinkLog log;
    LevelParticles_LoadPtl(&world_, names, 8, 1);
    LevelParticles_LoadPar(&world_);
    const std::string text = log.Take();
    EXPECT_EQ(LogLines(text, "test.ptl refused"), 1) << text;
    EXPECT_EQ(LogLines(text, "test.par refused"), 1) << text;
    EXPECT_EQ(world_.particleGroup, -1);
    EXPECT_EQ(world_.effectGroup, -1);
    EXPECT_NE(world_.particleTable, nullptr);
    EXPECT_NE(world_.effectTable, nullptr);
    // The refused file must leave no type behind, so the lookup gives a value below 1.
    EXPECT_LT(Particles_FindType("Spark"), 1);
}
