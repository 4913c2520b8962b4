// Placed effects over the effect data file: saving and binding, instances
// firing their elements by time, owned and parented instances, beams, a
// level's placed groups driven by the container's level events.
#include "gameapi/charsys/CharAnimTriggers.h"
#include "gameapi/charsys/CharInstTracking.h"
#include "gameapi/effects/objects/CharTriggerVfx.h"
#include "gameapi/effects/objects/VfxBeams.h"
#include "gameapi/effects/objects/VfxDraw.h"
#include "gameapi/effects/objects/VfxInstances.h"
#include "gameapi/effects/objects/VfxPlacedGroups.h"
#include "gameapi/effects/objects/VfxThing.h"
#include "gameapi/framework/GameFramework.h"
#include "gameapi/keyword-files/EffectScript.h"
#include "gameapi/keyword-files/EffectScriptNeighbours_test.h"
#include "gameapi/keyword-files/EffectScriptTestSupport_test.h"
#include "gameapi/levels/LevelContainer.h"
#include "gameapi/levels/LevelContainerSchedule.h"
#include "ry2api/ry3d/ryframestate.h"
#include "ry2api/rycore/ryfile/RyFileTestSupport_test.h"
#include "ry2api/rycore/ryfile/ryfile.h"

#include "ry2api/ry3d/RySpecialScene_test.h"
#include "ry2api/ry3d/rytexanimset.h"
#include "gameapi/lights/EnvironmentEffects.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Callbacks record where and when their elements fired.
struct Fired {
    float value;
    float x;
};
std::vector<Fired> gFired;
void Record(void* matrix, float value) { gFired.push_back({value, static_cast<float*>(matrix)[12]}); }
int32_t CallbackCount() { return 1; }
void CallbackGet(int32_t, const char** name, EffectCallbackFn* function)
{
    *name = "Mark";
    *function = Record;
}
int32_t ParamCount() { return 1; }
void ParamGet(int32_t, const char** name, int32_t* value)
{
    *name = "Glow";
    *value = 5;
}

constexpr float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

std::vector<float> At(float x, float y = 0.0f, float z = 0.0f)
{
    std::vector<float> m(kIdentity, kIdentity + 16);
    m[12] = x, m[13] = y, m[14] = z;
    return m;
}

class VfxTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        BeamDefinitions_Release();
        gFired.clear();
        thing_ = new VfxThing(&container_);
        thing_->set = VfxSet_Create();
    }
    void TearDown() override
    {
        delete thing_;
        if (gEffectScripts && gEffectScriptLoads == 0)
            gEffectScriptLoads = 1;
        EffectScript_Release();
        BeamDefinitions_Release();
        ryFrameState.currentCamera = RYCAMERA{};
    }
    void Load(std::string text, bool hooks = true)
    {
        EffectScript_Init(false);
        ASSERT_NE(gEffectScripts, nullptr);
        if (hooks)
            gEffectScripts->hooks = {ParamCount, CallbackCount, ParamGet, CallbackGet};
        EffectScriptTest_LoadText(text);
    }
    std::vector<float> Values()
    {
        std::vector<float> v;
        for (const Fired& f : gFired)
            v.push_back(f.value);
        return v;
    }
    void Frame(float dt = 1.0f / 60.0f) { VfxSet_Update(thing_, dt); }
    VfxSet& Set() { return *thing_->set; }

    LevelContainer container_{"Level", nullptr};
    VfxThing* thing_ = nullptr;
    // Sample 7 "boom" of the sound system, and the particle types and parts the scripts may name.
    effect_test::EffectScriptNeighbours neighbours_;
};

TEST_F(VfxTest, SavedTextReadsBackTheSame)
{
    ry::test::FileLayerRoot root;
    root.Write("stuff\\vfx\\saved.cfg", "; an older file\r\n");
    Load("BEGIN Burst\nWaitUntil 0.5\nMove 1 2 3\nFlags 4\nSFX boom 0.25\nCallback Mark 2\nParam Glow 1\n"
         "VFX Later 0\nSpecial none 2 0.5 0.25 0.8\nEND\nBegin Later\nSFX quiet 1\nEnd\n"
         "BEAM_BEGIN Zap\nBEAM_TYPE 3\nBEAM_STARTWIDTH 0.5\nBEAM_COLOUR 1 2 3 4\nBEAM_END\n");
    ASSERT_EQ(gEffectScripts->scriptCount, 2);
    ASSERT_EQ(VfxData_Save("stuff\\vfx\\saved.cfg"), 1);
    std::vector<char> first(size_t(RyFilePathSize("stuff\\vfx\\saved.cfg")));
    ASSERT_GT(RyFileLoad("stuff\\vfx\\saved.cfg", first.data(), int32_t(first.size())), 0);
    const std::string text(first.begin(), first.end());
    EXPECT_EQ(text.rfind("; VFX data file\r\n", 0), 0u);
    EXPECT_NE(text.find("\tSfx\t\t\"boom\"\t0.25\r\n"), std::string::npos);
    EXPECT_NE(text.find("\tFlags\t4\r\n"), std::string::npos);
    EXPECT_NE(text.find("\tBEAM_COLOUR\t\t\t1 2 3 4\r\n"), std::string::npos);

    // Reading the saved text and saving again gives the same bytes; the
    // second save keeps the first file as a backup.
    EffectScript_Release();
    BeamDefinitions_Release();
    Load(text);
    const VfxDef& burst = gEffectScripts->scripts[0];
    ASSERT_EQ(burst.commandCount, 5);
    EXPECT_FLOAT_EQ(burst.commands[0].startTime, 0.5f);
    EXPECT_FLOAT_EQ(burst.commands[0].matrix[13], 2.0f);
    EXPECT_EQ(burst.commands[0].flags, 4);
    EXPECT_EQ(burst.commands[1].callback, &Record);
    EXPECT_EQ(burst.commands[2].reference, 5);
    ASSERT_EQ(VfxData_Save("stuff\\vfx\\saved.cfg"), 1);
    std::vector<char> second(size_t(RyFilePathSize("stuff\\vfx\\saved.cfg")));
    RyFileLoad("stuff\\vfx\\saved.cfg", second.data(), int32_t(second.size()));
    EXPECT_EQ(second, first);
    EXPECT_EQ(RyFilePathSize("stuff\\vfx\\saved.cfg.bak"), int64_t(first.size()));
    EXPECT_EQ(VfxData_Save(nullptr), 1); // the loaded file's own name: none here but "vfx"
}

TEST_F(VfxTest, LateBindingAndParamsWithoutTheGame)
{
    Load("Begin First\nVFX Second 0\nParam Glow 1\nCallback Mark 0\nEnd\nBegin Second\nWaitUntil 2\nSFX boom 1\nEnd\n",
         false);
    const VfxDef& first = gEffectScripts->scripts[0];
    // Without the game's functions parameter and callback lines are skipped whole.
    ASSERT_EQ(first.commandCount, 1);
    EXPECT_EQ(first.commands[0].reference, -1);
    EXPECT_STREQ(VfxElement_GetName(&first.commands[0]), "Second");
    VfxData_Rebind();
    EXPECT_EQ(first.commands[0].reference, 1);
    EXPECT_FLOAT_EQ(gEffectScripts->scripts[1].time, 2.1f);
    EXPECT_EQ(VfxThing_FindEffectIndex("SECOND"), 1);
    EXPECT_EQ(VfxBeamDef_Find("none", true), nullptr);
}

// Each start of an effect plays the animated textures of its special's parts
// from their beginning; entries that do not drive the special are left alone.
TEST_F(VfxTest, StartingAnEffectRestartsTheAnimationsOfItsSpecial)
{
    ry::test::SpecialScene scene;
    RyArenaArray<RYMTL>& mtls = scene.set.materials;
    mtls.data = scene.materials;
    mtls.count = mtls.capacity = 3;
    // Entry 0 names material 2 (a part of DOOR_A), entry 1 only material 1.
    RyTexAnimChannel channels[2] = {};
    RyTexAnimEntry entries[2] = {};
    const int16_t lists[2][4] = {{2, -1, 0, 0}, {1, -1, 0, 0}};
    for (int e = 0; e < 2; ++e) {
        std::memcpy(entries[e].materials, lists[e], sizeof lists[e]);
        entries[e].channels = &channels[e];
        entries[e].channelCount = 1;
    }
    RyTexAnimSet set{4, 2, entries, nullptr, nullptr, nullptr};
    scene.scene.animTexSet = &set;
    // The special is looked up in the effect data's scene as the file is read.
    EffectScript_Init(false);
    ASSERT_NE(gEffectScripts, nullptr);
    gEffectScripts->scene = &scene.scene;
    std::string text = "Begin Door\nSpecial DOOR_A 0\nEnd\n";
    EffectScriptTest_LoadText(text);
    ASSERT_EQ(gEffectScripts->scripts[0].commandCount, 1);
    ASSERT_EQ(gEffectScripts->scripts[0].commands[0].reference, 0);

    for (int round = 0; round < 2; ++round) {
        entries[0].time = entries[1].time = 3.0f;
        const auto m = At(0.0f);
        ASSERT_GT(Vfx_Start(thing_, 0, m.data(), -1, 0), 0) << round;
        EXPECT_EQ(entries[0].time, 0.0f) << round;
        EXPECT_EQ(channels[0].active, 1) << round;
        EXPECT_EQ(entries[1].time, 3.0f) << round;
        EXPECT_EQ(channels[1].active, 0) << round;
        channels[0].active = 0;
    }
    // The scene is this test's, not the data's to free.
    VfxThing_Clear(thing_);
    gEffectScripts->scene = nullptr;
    vfxSpecialRefs.scene = nullptr;
    vfxSpecialRefs.handleCount = 0;
}

TEST_F(VfxTest, ElementsFireOnceAsTheClockPassesThem)
{
    Load("Begin E\nMoveTo 1 0 0\nCallback Mark 0\nWaitUntil 0.02\nCallback Mark 1\nWaitUntil 0.06\nCallback Mark 2\n"
         "WaitUntil 0.2\nCallback Mark 3\nEnd\nBegin Empty\nEnd\n");
    const auto m = At(10.0f);
    const int32_t id = Vfx_Start(thing_, 0, m.data(), -1, 0);
    ASSERT_GT(id, 0);
    EXPECT_EQ(Values(), (std::vector<float>{0, 1}));
    EXPECT_FLOAT_EQ(gFired[0].x, 10.0f); // callbacks are not placed: W is the effect's matrix
    Frame();                             // [1/30, 1/20): 0.06 lies past it
    EXPECT_EQ(Values(), (std::vector<float>{0, 1}));
    Frame();
    EXPECT_EQ(Values(), (std::vector<float>{0, 1, 2}));
    for (int i = 0; i < 20; ++i)
        Frame();
    EXPECT_EQ(Values(), (std::vector<float>{0, 1, 2, 3}));
    // Past its duration and with nothing alive, an instance not owned is freed.
    EXPECT_EQ(VfxInstance_Find(&Set(), id), nullptr);
    EXPECT_EQ(Vfx_Start(thing_, 1, m.data(), -1, 0), -1); // no elements
    EXPECT_EQ(Vfx_Start(thing_, 2, m.data(), -1, 0), -1);
    EXPECT_EQ(Vfx_StartByName(thing_, "e", m.data()) > id, true);
}

TEST_F(VfxTest, SlotsOwnedInstancesAndParents)
{
    Load("Begin Long\nWaitUntil 100\nCallback Mark 0\nEnd\nBegin Loop\nWaitUntil 0.1\nVFX Loop 0\nEnd\n");
    const auto m = At(1.0f);
    for (int i = 0; i < kVfxInstanceSlots; ++i)
        ASSERT_GE(Vfx_Start(thing_, 0, m.data(), -1, 0), 0);
    EXPECT_EQ(Vfx_Start(thing_, 0, m.data(), -1, 0), -1);
    for (VfxInstance& inst : Set().instances)
        VfxInstance_Reset(&inst);

    // An owned instance the caller stops moving goes at the end of the second
    // frame without a call.
    int32_t id = -1;
    Vfx_StartOrMove(thing_, &id, 0, m.data());
    ASSERT_GE(id, 0);
    EXPECT_TRUE(VfxInstance_Find(&Set(), id)->state & kVfxOwned);
    Frame(); // the frame of the call
    Frame();
    EXPECT_NE(VfxInstance_Find(&Set(), id), nullptr);
    Frame();
    EXPECT_EQ(VfxInstance_Find(&Set(), id), nullptr);
    const int32_t old = id;
    Vfx_StartOrMove(thing_, &id, 0, m.data());
    EXPECT_EQ(id, -1);
    Vfx_StartOrMove(thing_, &id, 0, m.data());
    EXPECT_GT(id, old);

    // Stopping a parent bakes its matrix into the child.
    const auto p = At(5.0f), c = At(1.0f, 2.0f);
    const int32_t parent = Vfx_Start(thing_, 0, p.data(), -1, 0);
    const int32_t child = Vfx_Start(thing_, 0, c.data(), parent, 0);
    Vfx_Stop(thing_, parent);
    VfxInstance* kid = VfxInstance_Find(&Set(), child);
    ASSERT_NE(kid, nullptr);
    EXPECT_EQ(kid->parent, -1);
    EXPECT_FLOAT_EQ(kid->matrix[12], 6.0f);
    EXPECT_FLOAT_EQ(kid->matrix[13], 2.0f);

    // A definition naming itself starts over and runs for ever.
    const int32_t loop = Vfx_Start(thing_, 1, m.data(), -1, 0);
    for (int i = 0; i < 120; ++i)
        Frame();
    VfxInstance* looping = VfxInstance_Find(&Set(), loop);
    ASSERT_NE(looping, nullptr);
    EXPECT_LT(looping->time, 0.12f);
}

TEST_F(VfxTest, BeamsKeepTheirIdsAndLayOutPoints)
{
    Load("Begin E\nSFX boom 1\nEnd\nBEAM_BEGIN Line\nBEAM_FADEOUT 0.1\nBEAM_END\nBEAM_BEGIN Other\nBEAM_END\n");
    const EffectBeamType* line = VfxBeamDef_Find("line", true);
    const EffectBeamType* other = VfxBeamDef_Find("OTHER", true);
    ASSERT_TRUE(line && other);
    EXPECT_EQ(VfxBeamDef_Find("missing", false), line);
    const float a[4] = {0, 0, 0, 1}, b[4] = {4, 0, 0, 1};
    int32_t id = -1;
    gVfxNextBeamId = INT32_MAX;
    Beam* beam = Vfx_StartBeam(thing_, &id, a, b, line, 0);
    ASSERT_NE(beam, nullptr);
    EXPECT_EQ(id, INT32_MAX);
    EXPECT_EQ(gVfxNextBeamId, 0);
    Frame();
    ASSERT_EQ(beam->nodes.count, 2u); // straight: start and end only
    EXPECT_EQ(Vfx_StartBeam(thing_, &id, a, b, line, 0), beam);
    EXPECT_EQ(id, INT32_MAX);
    // Chained onto the beam started before it in the frame; releasing that
    // beam clears the link.
    int32_t second = -1;
    Beam* next = Vfx_StartBeam(thing_, &second, b, a, other, 1);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(beam->chainNext, next);
    Vfx_StartBeam(thing_, &id, a, b, other, 0); // another definition: a new beam
    EXPECT_EQ(id, 1);
    EXPECT_EQ(Set().beams.count, 2u);
    // Not refreshed: gone after the fade-out time.
    for (int i = 0; i < 10; ++i)
        Frame();
    EXPECT_EQ(Set().beams.count, 0u);
    EXPECT_EQ(thing_->beamPool.count, 2u); // the released record served the new beam
}

TEST_F(VfxTest, SpecialEasing)
{
    EXPECT_NEAR(VfxSpecial_Ease(1, 0.5f), 0.29f, 0.005f);
    EXPECT_NEAR(VfxSpecial_Ease(2, 0.5f), 0.71f, 0.005f);
    EXPECT_FLOAT_EQ(VfxSpecial_Ease(0, 0.5f), 0.5f);
}

TEST(VfxThingPath, PlacedFileBesideTheLevel)
{
    char out[300];
    VfxThing_PlacedFilePath("levels\\castle\\castle", out, sizeof out);
    EXPECT_STREQ(out, "levels\\castle\\VFX_Placed.cfg");
    VfxThing_PlacedFilePath("castle", out, sizeof out);
    EXPECT_STREQ(out, "\\VFX_Placed.cfg");
}

TEST_F(VfxTest, PlacedGroupsFollowTheLevelEvents)
{
    ry::test::FileLayerRoot root;
    Load("Begin Glow\nWaitUntil 0.5\nCallback Mark 0\nEnd\n");
    root.Write("levels\\castle\\VFX_Placed.cfg",
               "Begin_inst a\nVFX glow\nMatrix 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1\nEnd_inst\n"
               "Begin_inst b\nVFX GLOW\nMatrix 1 0 0 0 0 1 0 0 0 0 1 0 30 0 0 1\nEnd_inst\n"
               "Begin_inst c\nVFX glow\n");
    ThingLevelData load;
    load.levelContainer = &container_;
    load.sceneName = "levels\\castle\\castle";
    thing_->HandleEvent(kEventLevelWorldLoaded, &load);
    ASSERT_EQ(thing_->placedGroupId, 0);
    VfxPlacedGroup* g = VfxSet_FindPlacedGroup(thing_, 0);
    ASSERT_NE(g, nullptr);
    ASSERT_NE(g->nodes.first, nullptr);
    ASSERT_NE(g->nodes.first->next, nullptr);
    EXPECT_EQ(g->nodes.first->next->next, nullptr); // the block without "End_inst" is dropped
    thing_->HandleEvent(kEventLevelWorldLoaded, &load);
    EXPECT_EQ(Set().placedGroups.count, 1u);

    ThingLevelData started;
    started.levelContainer = &container_;
    thing_->HandleEvent(kEventLevelStarted, &started);
    EXPECT_GE(g->nodes.first->instanceId, 0);
    // The cull centre at the origin: the node 30 away is out of range.
    int32_t pass = kVfxThingUpdatePass;
    ThingProcessData frame;
    frame.frameTime = 1.0f / 60.0f;
    ryFrameState.currentCamera.world[0] = ryFrameState.currentCamera.world[5] = 1.0f;
    ryFrameState.currentCamera.world[10] = ryFrameState.currentCamera.world[15] = 1.0f;
    ryFrameState.currentCamera.world[14] = -24.0f; // 24 behind the origin, looking along +z
    thing_->Update(&frame, &pass, 0);
    EXPECT_FLOAT_EQ(Set().cullCentre[14], 0.0f);
    EXPECT_GE(g->nodes.first->instanceId, 0);
    EXPECT_EQ(g->nodes.first->next->instanceId, -1);
    // Placed effects stay owned and dormant when finished.
    for (int i = 0; i < 60; ++i)
        thing_->Update(&frame, &pass, 0);
    ASSERT_NE(VfxInstance_Find(&Set(), g->nodes.first->instanceId), nullptr);
    EXPECT_EQ(gFired.size(), 1u);

    ThingLevelData ending;
    ending.levelContainer = &container_;
    thing_->HandleEvent(kEventLevelEnding, &ending);
    EXPECT_EQ(g->nodes.first->instanceId, -1);
    thing_->Update(&frame, &pass, 0);
    EXPECT_EQ(g->nodes.first->instanceId, -1);
    // Another container's events are not this thing's.
    LevelContainer other("Other", nullptr);
    started.levelContainer = &other;
    thing_->HandleEvent(kEventLevelStarted, &started);
    EXPECT_EQ(g->nodes.first->instanceId, -1);
    ThingLevelData unload;
    unload.levelContainer = &container_;
    thing_->HandleEvent(kEventContainerUnloading, &unload);
    EXPECT_EQ(thing_->placedGroupId, -1);
    EXPECT_EQ(Set().placedGroups.count, 0u);
}

} // namespace

namespace {

// The character system's effect operations reach the container's thing.
TEST_F(VfxTest, CharacterTriggerServicesUseTheContainersThing)
{
    Load("Begin Puff\nWaitUntil 1\nSFX boom 1\nEnd\n");
    const CharSysEffectServices* saved = &CharSys_EffectServices();
    CharTriggerVfx_InstallServices();
    const CharSysEffectServices& fx = CharSys_EffectServices();
    void* set = fx.effectSet(&container_);
    ASSERT_EQ(set, thing_);
    const auto m = At(2.0f);
    const int32_t id = fx.startEffect(set, 0, m.data());
    ASSERT_GE(id, 0);
    uint32_t* flags = fx.instanceFlags(set, id);
    ASSERT_NE(flags, nullptr);
    EXPECT_TRUE(*flags & kVfxRunning);
    EXPECT_FLOAT_EQ(fx.instanceMatrix(set, id)[12], 2.0f);
    fx.releaseInstance(set, id);
    EXPECT_EQ(fx.instanceFlags(set, id), nullptr);
    CharSys_SetEffectServices(saved);
    CharSys_SetEffectNames(nullptr);
}

// The container's framework things, made in their order.
TEST(LevelContainerSystems, CreatedInOrder)
{
    // The game's configuration turns placed effects on.
    uint8_t* vfxSwitch = gGameFramework ? &gGameFramework->options.flags12[11] : nullptr;
    const uint8_t savedSwitch = vfxSwitch ? *vfxSwitch : 0;
    if (vfxSwitch)
        *vfxSwitch = 1;
    LevelContainer container("Level", nullptr);
    LevelContainer::CreateSystems(nullptr, &container);
    if (vfxSwitch)
        *vfxSwitch = savedSwitch;
    std::vector<std::string> names;
    for (BaseThing* t = container.things.First(); t; t = CSListHeader<BaseThing>::Next(t))
        names.push_back(t->GetName());
    ASSERT_GE(names.size(), 5u);
    const std::vector<std::string> first(names.begin(), names.begin() + 5);
    EXPECT_EQ(first[1], "AI Manager");
    EXPECT_EQ(first[2], "VfxThing");
    EXPECT_EQ(first[3], "DecalManager");
    EXPECT_EQ(first[4], "EffectsManager");
    ASSERT_NE(container.vfxThing, nullptr);
    ASSERT_NE(container.vfxThing->set, nullptr);
    EXPECT_FLOAT_EQ(container.vfxThing->set->cullDistanceSq, 900.0f);
    EXPECT_EQ(container.vfxThing->placedGroupId, -1);
    LevelContainer_DestroyThings(&container);
    EXPECT_EQ(container.vfxThing, nullptr);
    EXPECT_EQ(container.aiManager, nullptr);
    EXPECT_EQ(container.decalManager, nullptr);
}

} // namespace
