#include "game/gizmos/GizmoObstacle.h"
#include "game/hud/HintRecordsTestSupport_test.h"

#include "game/actions/ActionTypes.h"
#include "game/actions/Bolts.h"
#include "game/actions/BoltTypes.h"
#include "game/combat/Blasts.h"
#include "game/camera/GameCamera.h"
#include "game/controls/GamePads.h"
#include "game/characters/AimTarget.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/Players.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"
#include "game/app/KuboGameFramework.h"
#include "game/gizmos/GizmoBlowUp.h"
#include "game/gizmos/GizmoBuildIt.h"
#include "game/hud/Hints.h"
#include "game/gizmos/GizmoFileBytes_test.h"
#include "game/front-end/PrintedTextTestSupport_test.h"
#include "ry2api/rycore/RyCameraTestSupport_test.h"
#include "ry2api/rycore/rypad.h"
#include "ry2api/ry3d/ryframestate.h"
#include "game/gizmos/GizmoGroundTestSupport_test.h"
#include "game/gizmos/GizmoSoundTestSupport_test.h"
#include "game/app/GameRules.h"
#include "game/builder/BuilderSurface.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/PushSpheres.h"
#include "ry2api/ry3d/ryscenefile.h"
#include "game/gizmos/GizmoGameAnims.h"
#include "game/gizmos/GizmoProgress.h"
#include "game/gizmos/GizmoTestSupport_test.h"
#include "game/gizmos/ShownCubeTestSupport_test.h"
#include "game/gizmos/GizmoTypes.h"
#include "game/gizmos/ObstacleSetsTestSupport_test.h"
#include "game/levels/GameWorld.h"
#include "game/pickups/StudValues.h"
#include "game/pickups/StudsInFlightTestSupport_test.h"
#include "game/sound/GameSfx.h"
#include "game/basics/GameRandom.h"
#include "game/gizmos/PlantPots.h"
#include "game/actions/TypeAnimsTestSupport_test.h"
#include "game/actions/WandLight.h"
#include "game/characters/ActionBlock.h"
#include "game/actions/TargetRecord.h"
#include "gameapi/levels/BufferedDataFile.h"
#include "ry2api/rycore/ryfile/RyFileTestSupport_test.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

namespace {
using namespace gizmo_test;

constexpr GizmoTypeTableRow kObstacleTypes[] = {
    {RegisterTestA, nullptr}, {GizObstacle_Register, nullptr}, {Blowup_Register, nullptr}, {nullptr, nullptr}};
constexpr int32_t kTypeObstacle = 1;
constexpr int32_t kTypeBlowUp = 2;

// The type data of one obstacle of section version v (the layout the reader takes).
Giz ObstacleData(int32_t v, const std::string& name, int8_t kind, float speed = 2.0f, int8_t filter = 3)
{
    Giz g;
    if (v <= 22) {
        std::string fixed = name;
        fixed.resize(16, '\0');
        g.raw(fixed.data(), 16).vec(1, 2, 3);
    }
    if (v >= 2)
        g.vec(4, 5, 6);
    g.f32(1.5f).f32(0.75f);
    if (v >= 3)
        g.vec(0.3f, 0.4f, 1.2f).i16(0x100);
    g.i32(0x80);
    if (v >= 12)
        g.i32(0x11);
    if (v == 6)
        g.i16(0).i8(0);
    g.i8(1).i8(kind);
    if (v >= 15)
        g.f32(2.5f).f32(7.0f);
    if (v >= 17)
        g.f32(0.2f);
    if (v >= 18)
        g.f32(3.0f);
    if (v >= 28)
        g.f32(0.5f);
    if (v >= 7)
        g.i8(filter);
    // Object reference: format 3, two objects.
    g.u8(3).u8(2).str("door_left").f32(0).f32(30).u16(0);
    if (v >= 8)
        g.i16(0x4);
    g.str("door_right").f32(0).f32(30).u16(1);
    if (v >= 8)
        g.i16(0x2);
    if (v >= 4)
        g.f32(speed);
    if (v >= 5)
        g.f32(speed * 2);
    if (v >= 8)
        g.f32(0.0f);
    if (v == 9)
        g.i16(0);
    if (v >= 10)
        g.i8(3).raw("abc", 3);
    if (v >= 9) {
        if (v >= 34)
            g.i32(70000);
        else
            g.u16(60000);
        g.i16(1).i16(2).vec(0, 1, 0);
    }
    if (v >= 11)
        g.f32(2.0f);
    if (v >= 35)
        g.i16(12);
    if (v >= 13)
        g.str("creak");
    if (v >= 14)
        g.str("");
    if (v >= 16)
        g.str("a_character_name_that_is_long");
    if (v >= 34)
        g.i16(5).i16(9);
    else if (v >= 19)
        g.i32(5).i32(9);
    if (v >= 24)
        g.str("");
    if (v >= 25)
        g.i8(2);
    if (v >= 27)
        g.i8(1);
    if (v >= 29)
        g.i8(4);
    if (v >= 26)
        g.str("crate");
    return g;
}

Giz CommonRecord(const std::string& name) { return Giz().str(name).vec(7, 8, 9).u8(1).u8(0).i32(0).u8(0); }

class ObstacleTest : public GizmoFixture {
protected:
    const GizmoTypeTableRow* Types() const override { return kObstacleTypes; }
    void SetUp() override
    {
        saved_ = gGizmoObstacle;
        savedId_ = GizmoObstacle_TypeId;
        savedBlowUpId_ = gBlowUpTypeId;
        gGizmoObstacle = GizmoObstacleHooks{};
        // The level's samples are the framework's sound system's.
        sound.Start({"ping", "creak", "open", "shut"});
        GizmoFixture::SetUp();
    }
    void TearDown() override
    {
        GizmoFixture::TearDown();
        gGizmoObstacle = saved_;
        GizmoObstacle_TypeId = savedId_;
        gBlowUpTypeId = savedBlowUpId_;
        Blasts_Clear();
        sound.Stop();
    }
    GizmoManager* Obstacles() { return GizmoSys_GetManager(sys, kTypeObstacle); }
    // A placed blow-up object of the level whose break is a blast of the game's ring.
    GizmoBase* Destroyable(const char* name)
    {
        auto* b = static_cast<BlowUp*>(
            GizmoManager::CreateGizmo(GizmoSys_GetManager(sys, kTypeBlowUp), &world, nullptr, 0, 0));
        std::strcpy(b->name, name);
        destroyableData_.blastRadius = 1.0f;
        b->data = &destroyableData_;
        return b;
    }
    int16_t Sample(const char* name) const { return static_cast<int16_t>(sound.Index(name)); }
    gizmo_test::SoundRig sound;
    // The breaks since the last ask: the blasts added to the ring.
    int32_t Breaks()
    {
        const int32_t n = (Blasts_NextIndex() - blastCursor_ + kBlastRing) % kBlastRing;
        blastCursor_ = Blasts_NextIndex();
        return n;
    }
    GizmoObstacle* Make(uint8_t kind)
    {
        auto* g = static_cast<GizmoObstacle*>(GizmoManager::CreateGizmo(Obstacles(), &world, nullptr, 0, 0));
        g->kind = kind;
        return g;
    }
    // A file of one obstacle section (compact header: s8 version, s16 count).
    GizmoObstacle* Read(int32_t version, const Giz& records, int16_t count = 1)
    {
        Giz section;
        section.i8(static_cast<int8_t>(version)).i16(count).raw(records.bytes.data(), records.bytes.size());
        Giz file;
        file.i32(11).section("GizObstacle", section).i32(0).u8(0);
        return ReadFile(file.bytes);
    }
    GizmoObstacle* ReadFile(const std::string& bytes)
    {
        LoadGizBytes(bytes);
        return dynamic_cast<GizmoObstacle*>(Obstacles()->gizmos.Last());
    }
    void Fresh()
    {
        GizmoSys_Destroy(sys);
        sys = CreateGizmoSys(&world, &cursor, &end);
    }

private:
    GizmoObstacleHooks saved_{};
    int32_t savedId_ = -1;
    int32_t savedBlowUpId_ = -1;
    BlowUpData destroyableData_;
    int32_t blastCursor_ = Blasts_NextIndex();
};

TEST_F(ObstacleTest, SectionVersionsAndTheirDefaults)
{
    // Version 20: the name and position in the type data, no common record; speeds and filter back to defaults.
    Giz v20 = ObstacleData(20, "gate", 1);
    v20.raw(ObstacleData(20, "second", 1).bytes.data(), ObstacleData(20, "second", 1).bytes.size());
    GizmoObstacle* g = Read(20, v20, 2);
    ASSERT_NE(g, nullptr);
    EXPECT_STREQ(g->name, "second");
    EXPECT_EQ(Obstacles()->gizmos.count, 2u);
    EXPECT_EQ(g->position[2], 3.0f);
    EXPECT_EQ(g->forwardSpeed, 1.0f);
    EXPECT_EQ(g->returnSpeed, 1.0f);
    EXPECT_EQ(g->playerFilter, -1);
    EXPECT_EQ(g->startSound, -1);
    EXPECT_EQ(g->blowUpRef, nullptr);
    EXPECT_STREQ(g->triggerCharacterName, "a_character_nam"); // cut to its 16-character field
    EXPECT_EQ(g->runtimeFlags & kObstacleWaitsCharacter, kObstacleWaitsCharacter);
    ASSERT_EQ(g->objects.size(), 2u);
    EXPECT_STREQ(g->objects[1].name, "door_right");
    EXPECT_EQ(g->objects[1].recordFlags, 0x2);
    EXPECT_EQ(g->studValue, 60000u);
    EXPECT_EQ(g->activeFrameEnd, 9);
    EXPECT_EQ(sys->errorText[0], 0);

    // Version 21 keeps the speeds it reads, still without a common record.
    Fresh();
    g = Read(21, ObstacleData(21, "gate21", 1));
    ASSERT_NE(g, nullptr);
    EXPECT_STREQ(g->name, "gate21");
    EXPECT_EQ(g->forwardSpeed, 2.0f);
    EXPECT_EQ(g->playerFilter, 3);

    // Version 22: name and position itself, then the common record (whose name wins).
    Fresh();
    Giz v22 = ObstacleData(22, "old", 1);
    v22.raw(CommonRecord("gate22").bytes.data(), CommonRecord("gate22").bytes.size());
    g = Read(22, v22);
    ASSERT_NE(g, nullptr);
    EXPECT_STREQ(g->name, "gate22");
    EXPECT_EQ(g->position[0], 7.0f);
    EXPECT_EQ(g->forwardSpeed, 2.0f);
    EXPECT_EQ(g->returnSpeed, 4.0f);
    EXPECT_EQ(g->playerFilter, 3);
    EXPECT_EQ(g->startSound, Sample("creak"));
    EXPECT_GT(g->startSound, 0);
    EXPECT_EQ(g->blowUpRef, nullptr); // from version 26 on

    // Version 1: no trigger point (the position), box defaults, speeds 1.0.
    Fresh();
    g = Read(1, ObstacleData(1, "tiny", 2));
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->triggerPoint[1], 2.0f);
    EXPECT_EQ(g->boxHalfSize[0], 0.1f);
    EXPECT_EQ(g->objects[0].recordFlags, 0); // before version 8 only the reference's own flag
    EXPECT_EQ(g->objects[1].recordFlags, 1);
    EXPECT_EQ(g->studSpread, 1.75f);
}

TEST_F(ObstacleTest, AVersionAboveTheReadersIsSkippedAndCutSectionsEndCleanly)
{
    Giz later = ObstacleData(35, "x", 1);
    later.raw(CommonRecord("x").bytes.data(), CommonRecord("x").bytes.size());
    Giz section;
    section.i8(36).i16(1).raw(later.bytes.data(), later.bytes.size());
    Giz file;
    file.i32(11).section("GizObstacle", section).i32(0).u8(0);
    ReadFile(file.bytes);
    EXPECT_EQ(Obstacles()->gizmos.count, 0u);

    // Cut in the middle of the object list: no read past the section.
    Fresh();
    Giz cut = ObstacleData(35, "cut", 1);
    cut.bytes.resize(cut.bytes.size() / 2);
    Read(35, cut, 3);
    EXPECT_LE(Obstacles()->gizmos.count, 1u);
}

TEST_F(ObstacleTest, OutputsAndAllTrueFlag)
{
    GizmoObstacle* g = Make(1);
    EXPECT_EQ(g->GetNumOutputs(), 8);
    EXPECT_STREQ(g->GetOutputName(7), "Been Whipped");
    EXPECT_EQ(g->GetOutputName(8), nullptr);
    EXPECT_EQ(g->GetOutput(0, 0), 0u); // no set
    g->runtimeFlags |= 0x80;
    EXPECT_EQ(g->GetOutput(2, 0), 1u);
    g->stateFlags |= 0x80;
    EXPECT_EQ(g->GetOutput(5, 0), 1u);
    g->obstacleFlags |= kObstacleAllOutputsTrue;
    for (int32_t i : {0, 3, 7, 8, 20})
        EXPECT_EQ(g->GetOutput(i, 0), 1u) << i;
    g->SetActive(0);
    EXPECT_EQ(g->GetOutput(0, 0), 0u);
    EXPECT_EQ(g->GetOutput(0, 1), 1u);
}

TEST_F(ObstacleTest, SoundsAreCollectedWithTheTurnSoundsOfTurningKinds)
{
    // The turn sounds stand on samples 100.. of their own; the level being loaded lists them.
    GameSfxTable savedSfx = gGameSfx;
    WorldInfo* savedLoading = gLoadingWorld;
    for (int32_t id = kObstacleTurnSoundFirst; id <= kObstacleTurnSoundLast; ++id)
        gGameSfx.samples[id] = int16_t(100 + id - kObstacleTurnSoundFirst);
    GizmoObstacle* a = Make(1);
    a->startSound = 42;
    GizmoObstacle* b = Make(11);
    b->endSound = 7;
    Make(12);
    gLoadingWorld = &world;
    LevelSfxList_Clear(&world.levelSfx);
    Obstacles()->PreloadSounds(&world, 0, 0, 0);
    std::vector<std::pair<int32_t, int32_t>> listed; // sample, uses
    for (int32_t i = 0; i < world.levelSfx.count; ++i)
        listed.push_back({world.levelSfx.entries[i].sample, world.levelSfx.entries[i].uses});
    std::vector<std::pair<int32_t, int32_t>> expected{{42, 1}, {7, 1}};
    for (int32_t i = 0; i < 6; ++i)
        expected.push_back({100 + i, 2}); // once for each turning kind
    EXPECT_EQ(listed, expected);

    // A game sound without a sample adds nothing.
    LevelSfxList_Clear(&world.levelSfx);
    gGameSfx.samples[kObstacleTurnSoundFirst] = -1;
    GizmoObstacle_AddGameSound(kObstacleTurnSoundFirst);
    EXPECT_EQ(world.levelSfx.count, 0);
    gLoadingWorld = savedLoading;
    gGameSfx = savedSfx;
}

TEST_F(ObstacleTest, WithoutASetMovingToAPointMovesNothing)
{
    GizmoObstacle* g = Make(1);
    const float before[3] = {g->position[0], g->position[1], g->position[2]};
    const float to[3] = {10.0f, 5.0f, -1.0f};
    g->MoveTo(to);
    EXPECT_EQ(std::vector<float>(g->position, g->position + 3), std::vector<float>(before, before + 3));
}

TEST_F(ObstacleTest, PropertiesByKind)
{
    GizmoObstacle* g = Make(8);
    ASSERT_EQ(g->GetNumProperties(), 1);
    const struct {
        uint32_t from;
        uint32_t up;
    } steps[] = {{10000, 11000}, {9999, 10099}, {0, 100}, {99999, 100999}, {100000, 110000}, {999999, 1009999}};
    for (const auto& s : steps) {
        g->studValue = s.from;
        EXPECT_TRUE(g->StepProperty(0, 1.0f));
        EXPECT_EQ(g->studValue, s.up) << s.from;
    }
    g->studValue = 1000000;
    EXPECT_FALSE(g->StepProperty(0, 1.0f));
    g->studValue = 50;
    EXPECT_TRUE(g->StepProperty(0, -1.0f));
    EXPECT_EQ(g->studValue, 0u); // never below 0
    EXPECT_FALSE(g->StepProperty(0, -1.0f));
    g->SetProperty(0, -5.0f);
    EXPECT_EQ(g->studValue, 0u);
    g->subKind = 3;
    EXPECT_EQ(g->GetNumProperties(), 0);

    GizmoObstacle* count = Make(13);
    count->targetCount = 10;
    EXPECT_FALSE(count->StepProperty(0, 1.0f));
    count->targetCount = 1;
    EXPECT_FALSE(count->StepProperty(0, -1.0f));
    count->SetProperty(0, 300.0f);
    EXPECT_EQ(count->targetCount, 255);

    GizmoObstacle* timer = Make(12);
    timer->kindSeconds = 59.5f;
    EXPECT_TRUE(timer->StepProperty(0, 1.0f));
    EXPECT_FALSE(timer->StepProperty(0, 1.0f));
    EXPECT_EQ(Make(1)->GetNumProperties(), 0);
}

TEST_F(ObstacleTest, WritingThenReadingAVersion35SectionGivesTheSameFields)
{
    ry::test::FileLayerRoot root;
    GizmoObstacle* box = Make(5);
    std::strcpy(box->name, "press");
    const float half[3] = {0.3f, 0.4f, 1.2f};
    std::memcpy(box->boxHalfSize, half, sizeof half);
    box->triggerRadius = 9.0f;
    box->holdTime = 2.0f;
    box->obstacleFlags = 0x2080;
    box->gameFlags = 7;
    box->mode = 4;
    box->forwardSpeed = 0.5f;
    box->returnSpeed = 0.25f;
    box->playerFilter = 2;
    box->studValue = 123456;
    box->studFrame = -3;
    box->activeFrameStart = 4;
    box->activeFrameEnd = 40;
    box->maxTriggers = 3;
    box->subKind = 2;
    box->fillKind = 1;
    std::strcpy(box->startSoundName, "creak");
    box->startSound = Sample("creak");
    std::strcpy(box->triggerSpecialName, "lever");
    box->blowUpRef = new ObstacleBlowUpRef();
    std::strcpy(box->blowUpRef->name, "crate");
    box->objects.push_back({"slab", 0.0f, 20.0f, 0, 0x4});
    GizmoObstacle* studs = Make(8);
    std::strcpy(studs->name, "gate");
    studs->studValue = 250000;
    GizmoObstacle* counter = Make(13);
    std::strcpy(counter->name, "counter");
    counter->targetCount = 6;
    counter->blowUpRef = new ObstacleBlowUpRef();
    counter->flags |= kGizmoReferenceable;
    // An instance carries its kind data in its extra block.
    const float at[3] = {10, 0, 0};
    auto* copy = static_cast<GizmoObstacle*>(GizmoManager::InstanceGizmo(Obstacles(), &world, counter, at, 0, 0, 0, -1, 0, 0, 0));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->targetCount, 6);
    EXPECT_NE(copy->blowUpRef, counter->blowUpRef);
    copy->targetCount = 8;

    ASSERT_TRUE(SaveGizmoSys(sys, &world, "lvl", nullptr));
    const float radius = box->triggerRadius;
    EXPECT_FLOAT_EQ(radius, std::sqrt(0.09f + 0.16f + 1.44f));
    const std::string bytes = root.Read("lvl");
    Fresh();
    ReadFile(bytes);
    ASSERT_EQ(Obstacles()->gizmos.count, 4u);
    auto* back = static_cast<GizmoObstacle*>(Obstacles()->gizmos.First());
    EXPECT_STREQ(back->name, "press");
    EXPECT_FLOAT_EQ(back->triggerRadius, radius);
    EXPECT_EQ(back->boxHalfSize[2], 1.2f);
    EXPECT_EQ(back->holdTime, 2.0f);
    EXPECT_EQ(back->obstacleFlags, 0x2080u);
    EXPECT_EQ(back->gameFlags, 7u);
    EXPECT_EQ(back->mode, 4);
    EXPECT_EQ(back->forwardSpeed, 0.5f);
    EXPECT_EQ(back->returnSpeed, 0.25f);
    EXPECT_EQ(back->playerFilter, 2);
    EXPECT_EQ(back->studValue, 123456u);
    EXPECT_EQ(back->studFrame, -3);
    EXPECT_EQ(back->activeFrameEnd, 40);
    EXPECT_EQ(back->maxTriggers, 3);
    EXPECT_EQ(back->subKind, 2);
    EXPECT_EQ(back->fillKind, 1);
    EXPECT_EQ(back->startSound, Sample("creak"));
    EXPECT_STREQ(back->triggerSpecialName, "lever");
    EXPECT_EQ(back->runtimeFlags & kObstacleWaitsSpecial, kObstacleWaitsSpecial);
    ASSERT_NE(back->blowUpRef, nullptr);
    EXPECT_STREQ(back->blowUpRef->name, "crate");
    EXPECT_EQ(back->runtimeFlags & kObstacleWaitsBlowUp, kObstacleWaitsBlowUp);
    ASSERT_EQ(back->objects.size(), 1u);
    EXPECT_EQ(back->objects[0].recordFlags, 0x4);
    auto* gate = static_cast<GizmoObstacle*>(CSListHeader<GizmoBase>::Next(back));
    ASSERT_NE(gate, nullptr);
    EXPECT_EQ(gate->studValue, 250000u); // also carried by the extra block
    auto* count = static_cast<GizmoObstacle*>(Obstacles()->gizmos.Last());
    EXPECT_NE(count->templateGizmo, nullptr);
    EXPECT_EQ(count->targetCount, 8);
    EXPECT_EQ(sys->errorText[0], 0);
}

TEST_F(ObstacleTest, ProgressRestoresStateBitsAndTriggerCounts)
{
    GizmoObstacle* a = Make(1);
    GizmoObstacle* b = Make(1);
    GizmoProgress* progress = Obstacles()->CreateProgress(&world);
    ASSERT_NE(progress, nullptr);
    a->stateFlags = 0x82;
    a->triggerCount = 5;
    b->SetVisible(0);
    b->runtimeFlags |= 0x10000;
    Obstacles()->SaveProgress(&world, progress);
    a->stateFlags = 0;
    a->triggerCount = 0;
    b->SetVisible(1);
    b->runtimeFlags = 0;
    Obstacles()->LoadProgress(&world, progress);
    EXPECT_EQ(a->stateFlags, 0x82);
    EXPECT_EQ(a->triggerCount, 5);
    EXPECT_EQ(b->flags & kGizmoVisible, 0u);
    EXPECT_EQ(b->runtimeFlags & 0x10000, 0x10000u);
    GizmoObstacle_SetProgressDefaults(&world, progress);
    EXPECT_EQ(progress->items[1]->GetBit(1), 1);
    EXPECT_EQ(progress->items[6]->GetBit(0), 0);
    delete progress;
}
} // namespace

namespace {
using namespace gizmo_test;

TEST_F(ObstacleTest, TriggerSphereIsStrictAndTheBoxStandsOnTheTriggerPoint)
{
    GizmoObstacle* o = Make(5);
    o->triggerPoint[0] = 1.0f;
    o->triggerPoint[1] = 2.0f;
    o->triggerPoint[2] = 3.0f;
    o->triggerRadius = 2.0f;
    const float onRadius[3] = {3.0f, 2.0f, 3.0f}, justInside[3] = {2.999f, 2.0f, 3.0f};
    EXPECT_FALSE(o->InTriggerSphere(onRadius));
    EXPECT_TRUE(o->InTriggerSphere(justInside));

    o->boxHalfSize[0] = 0.5f;
    o->boxHalfSize[1] = 1.0f;
    o->boxHalfSize[2] = 2.0f;
    const struct {
        uint16_t angle;
        float dx, dy, dz;
        bool inside;
    } cases[] = {
        {0, 0.0f, 1.0f, 0.0f, true},      {0, 0.0f, 1.01f, 0.0f, false}, {0, 0.0f, -0.02f, 0.0f, true},
        {0, 0.0f, -0.03f, 0.0f, false},   {0, 0.5f, 0.0f, 2.0f, true},   {0, 0.6f, 0.0f, 0.0f, false},
        {0, 0.0f, 0.0f, 2.1f, false},     {16384, 1.9f, 0.5f, 0.0f, true}, // a quarter turn swaps x and z
        {16384, 0.0f, 0.5f, 1.0f, false}, {16384, -1.9f, 0.5f, 0.4f, true},
    };
    for (const auto& c : cases) {
        o->boxAngle = c.angle;
        const float p[3] = {1.0f + c.dx, 2.0f + c.dy, 3.0f + c.dz};
        EXPECT_EQ(o->InTriggerBox(p), c.inside) << c.angle << " " << c.dx << " " << c.dy << " " << c.dz;
    }
}

TEST_F(ObstacleTest, NeededWeightAndRequiredStuds)
{
    GizmoObstacle* o = Make(1);
    EXPECT_EQ(o->NeededWeight(), 0.0f);
    o->obstacleFlags = 0x8000;
    EXPECT_EQ(o->NeededWeight(), 1.0f);
    o->obstacleFlags = 0;
    o->runtimeFlags = 0x2000; // a push plate
    EXPECT_EQ(o->NeededWeight(), 1.0f);
    o->requiredWeight = 2.5f;
    EXPECT_EQ(o->NeededWeight(), 2.5f);

    o->kind = 8;
    EXPECT_EQ(o->RequiredStuds(), 1u);
    o->studValue = 11000;
    EXPECT_EQ(o->RequiredStuds(), 11000u);
}

TEST_F(ObstacleTest, SearchesByMaskAndName)
{
    GizmoObstacle* a = Make(1);
    GizmoObstacle* b = Make(1);
    GizmoObstacle* c = Make(1);
    std::strcpy(a->name, "Gate");
    std::strcpy(b->name, "Bridge");
    std::strcpy(c->name, "gate");
    a->gameFlags = 0x3;
    b->gameFlags = 0x2;
    c->gameFlags = 0x4;
    const float pa[3] = {1, 0, 0}, pb[3] = {3, 0, 0}, pc[3] = {0.5f, 0, 0};
    a->SetPosition(pa);
    b->SetPosition(pb);
    c->SetPosition(pc);
    const float origin[3] = {};

    float d = 0.0f;
    EXPECT_EQ(GizmoObstacle_FindByMask(&world, origin, 0, &d, false, nullptr), nullptr);
    EXPECT_EQ(d, 1.0e9f);
    EXPECT_EQ(GizmoObstacle_FindByMask(&world, origin, 0x2, &d, false, nullptr), a);
    EXPECT_FLOAT_EQ(d, 1.0f);
    EXPECT_EQ(GizmoObstacle_FindByMask(&world, origin, 0x2, &d, false, a), b);
    EXPECT_EQ(GizmoObstacle_FindByMask(&world, origin, 0x6, nullptr, false, nullptr), c);
    c->stateFlags |= 0x80; // destroyed
    EXPECT_EQ(GizmoObstacle_FindByMask(&world, origin, 0x6, nullptr, true, nullptr), a);
    a->SetVisible(0);
    EXPECT_EQ(GizmoObstacle_FindByMask(&world, origin, 0x6, nullptr, true, nullptr), b);
    EXPECT_EQ(GizmoObstacle_FindByMask(&world, origin, 0x6, nullptr, false, nullptr), c);

    // By name: any case, visible and not destroyed only.
    EXPECT_EQ(GizmoObstacle_FindByName(&world, "GATE", false), nullptr);
    a->SetVisible(1);
    EXPECT_EQ(GizmoObstacle_FindByName(&world, "GATE", false), a);
    a->SetActive(0);
    EXPECT_EQ(GizmoObstacle_FindByName(&world, "gate", true), nullptr);
    EXPECT_EQ(GizmoObstacle_FindByName(&world, "bridge", true), b);
    EXPECT_EQ(GizmoObstacle_FindByName(&world, nullptr, false), nullptr);

    a->studValue = 10;
    b->studValue = 0xFFFFFFFFu;
    EXPECT_EQ(GizmoObstacle_TotalStudValue(GizmoObstacle_Manager(&world)), 0xFFFFFFFFull + 10);
    EXPECT_EQ(GizmoObstacle_TotalStudValue(nullptr), 0u);
}

TEST_F(ObstacleTest, PresencesAndDrivesLastOneFrame)
{
    GizmoObstacle* o = Make(4);
    const float points[17][3] = {};
    GizmoObstacle_AddPresence(nullptr, 0, 1);
    for (int32_t i = 0; i < 17; ++i)
        GizmoObstacle_AddPresence(points[i], 7, static_cast<std::uintptr_t>(i));
    ASSERT_EQ(GizmoObstacle_PresenceCount(), kObstacleMaxPresences);
    EXPECT_EQ(GizmoObstacle_Presence(0)->point, points[0]);
    EXPECT_EQ(GizmoObstacle_Presence(15)->owner, 15u);
    EXPECT_EQ(GizmoObstacle_Presence(16), nullptr);

    GizmoObstacle_Drive(o, -1.0f);
    EXPECT_TRUE(o->runtimeFlags & kObstacleDriven);
    EXPECT_EQ(o->direction, -1.0f);
    o->runtimeFlags |= kObstaclePulled;
    GizmoObstacle_Manager(&world)->PostUpdate(&world, 1.0f / 60);
    EXPECT_EQ(o->runtimeFlags & (kObstacleDriven | kObstaclePulled), 0u);
    EXPECT_EQ(o->direction, 1.0f);
    EXPECT_EQ(GizmoObstacle_PresenceCount(), 0);

    // Loading progress empties the list too.
    GizmoObstacle_AddPresence(points[0], 0, 0);
    Obstacles()->LoadProgress(&world, nullptr);
    EXPECT_EQ(GizmoObstacle_PresenceCount(), 0);
}
} // namespace

namespace {
using namespace gizmo_test;

struct HookLog {
    int32_t startStop[2] = {};
    int32_t pair[2] = {};
};
HookLog gLog;

// Obstacles that play the level's real animation sets.
class ObstaclePlayTest : public ObstacleTest {
protected:
    void SetUp() override
    {
        ObstacleTest::SetUp();
        sets = std::make_unique<ObstacleSets>(world);
        // The players and their stud counters are the game's own: none until a test seats one.
        std::memcpy(savedSlots_, PlayerSlots, sizeof savedSlots_);
        std::memcpy(savedStuds_, gPlayerStudRecords, sizeof savedStuds_);
        std::fill(std::begin(PlayerSlots), std::end(PlayerSlots), nullptr);
        // The default game camera is the test's own.
        savedCamera_ = gGameCamDefault;
        gGameCamDefault = &camera;
        gLog = HookLog{};
        gGizmoObstacle.startStop = [](GizmoObstacle*, int32_t starting) { gLog.startStop[starting]++; };
        gGizmoObstacle.builderPair = [](WorldInfo*, int32_t, int32_t* current, int32_t* target) {
            *current = gLog.pair[0];
            *target = gLog.pair[1];
            return true;
        };
    }
    void TearDown() override
    {
        std::memcpy(PlayerSlots, savedSlots_, sizeof savedSlots_);
        std::memcpy(gPlayerStudRecords, savedStuds_, sizeof savedStuds_);
        gGameCamDefault = savedCamera_;
        ObstacleTest::TearDown();
        sets.reset(); // after the obstacles
    }
    // An obstacle of the kind over a set of one animated object, resting at its start.
    GizmoObstacle* MakePlaying(uint8_t kind)
    {
        GizmoObstacle* o = Make(kind);
        sets->Give(o);
        o->forwardSpeed = 2.0f;
        o->returnSpeed = 3.0f;
        o->holdTime = 1.5f;
        return o;
    }
    GizmoObstacle* MakeWithSet(uint8_t kind) { return MakePlaying(kind); }
    GizmoObstacle* MakeObstacle(uint8_t kind) { return MakePlaying(kind); }
    // Whether the default camera was shaken since the last ask.
    bool Shook()
    {
        const bool shook = camera.shakeTimeLeft > 0.0f;
        camera.shakeTimeLeft = 0.0f;
        return shook;
    }
    std::unique_ptr<ObstacleSets> sets;
    GameCamera camera{};

private:
    CharacterInstance* savedSlots_[kMaxPlayers] = {};
    PlayerStudRecord savedStuds_[2];
    GameCamera* savedCamera_ = nullptr;
};
using ObstacleSetPlayTest = ObstaclePlayTest;

// An obstacle that answers only to a lit wand turns the nearest player holding
// its light up to face the obstacle's interaction point, in the obstacles'
// late step; a no-pull obstacle and one of another kind leave everyone be.
TEST_F(ObstaclePlayTest, AWandLightObstacleTurnsTheNearestHolderOfTheLightToItsPoint)
{
    const PotRuleServices savedRules = gPotRules;
    const WandLightServices savedLight = gWandLight;
    constexpr int16_t kLightUp = 153;
    constexpr int32_t kTurn = 9;
    gWandLight = WandLightServices{};
    gWandLight.lightUpAction = kLightUp;
    gWandLight.turn = kTurn;
    gPotRules.castingAction = kLightUp;
    actiontest::TypeAnims anims;
    anims.Have({kTurn}, 0.5f);
    CharacterInstance near, far;
    for (CharacterInstance* c : {&near, &far}) {
        anims.Give(c);
        c->stateFlags = kCharStateMask;
        Character_SetAction(&c->typeBlock.action, kLightUp);
        c->typeBlock.action.subState = kLightHolding;
    }
    far.position[2] = -6.0f;
    PlayerSlots[0] = &far;
    PlayerSlots[1] = &near;
    GizmoObstacle* o = Make(4);
    o->interactionPoint[0] = 3.0f; // due +x of the nearer holder
    struct Case {
        uint32_t flags;
        bool turns;
        const char* what;
    } cases[] = {{kSpecialWardrobe, false, "not a wand-light obstacle"},
                 {kSpecialWandLight | kSpecialNoPull, false, "it pulls nobody"},
                 {kSpecialWandLight, true, "the nearest holder turns to it"}};
    for (const Case& k : cases) {
        o->gameFlags = k.flags;
        near.facingYaw = far.facingYaw = 0;
        GizmoObstacle_Manager(&world)->PostUpdate(&world, 1.0f / 60);
        EXPECT_EQ(near.typeBlock.action.subState, k.turns ? kLightTurning : kLightHolding) << k.what;
        EXPECT_EQ(near.facingYaw, k.turns ? 0x4000 : 0) << k.what;
        EXPECT_EQ(far.typeBlock.action.subState, kLightHolding) << k.what;
    }
    // Already turning, the holder is not in the holding stage: it is not pulled again.
    near.facingYaw = 0;
    GizmoObstacle_Manager(&world)->PostUpdate(&world, 1.0f / 60);
    EXPECT_EQ(near.facingYaw, 0);
    EXPECT_EQ(far.typeBlock.action.subState, kLightTurning) << "now the only holder";
    gWandLight = savedLight;
    gPotRules = savedRules;
}

TEST_F(ObstacleSetPlayTest, StartAndReturnPlayAtTheirSpeedsAndCallTheGameHooks)
{
    GizmoObstacle* o = MakeWithSet(0);
    GizmoObstacle_Start(o);
    EXPECT_EQ(ObstacleSets::Speed(o), 2.0f);
    EXPECT_TRUE(ObstacleSets::Playing(o));
    EXPECT_EQ(o->holdTimer, 1.5f);
    EXPECT_EQ(gLog.startStop[1], 0); // no gameFlags, no hooks

    o->gameFlags = 1;
    o->holdTimer = 0.0f;
    o->direction = -1.0f;
    ObstacleSets::PutAt(o, kGameAnimBetween);
    GizmoObstacle_Start(o);
    EXPECT_EQ(ObstacleSets::Speed(o), -3.0f);
    EXPECT_EQ(o->holdTimer, 0.0f); // playing back keeps the hold timer
    EXPECT_EQ(gLog.startStop[1], 1);

    ObstacleSets::PutAt(o, kGameAnimBetween);
    o->direction = std::nanf("");
    GizmoObstacle_Start(o);
    EXPECT_EQ(ObstacleSets::Speed(o), 2.0f);
    ObstacleSets::PutAt(o, kGameAnimBetween);
    o->direction = 1.0f;
    GizmoObstacle_Return(o);
    EXPECT_EQ(ObstacleSets::Speed(o), -3.0f);
    EXPECT_EQ(gLog.startStop[0], 1);
    ObstacleSets::PutAt(o, kGameAnimBetween);
    o->direction = -1.0f;
    GizmoObstacle_Return(o);
    EXPECT_EQ(ObstacleSets::Speed(o), 2.0f);

    // The level's sets play both ways: starting from the end plays back, returning
    // from the start plays forward.
    o->direction = -1.0f;
    ObstacleSets::PutAt(o, kGameAnimAtEnd);
    GizmoObstacle_Start(o);
    EXPECT_EQ(ObstacleSets::Speed(o), -3.0f);
    ObstacleSets::PutAt(o, kGameAnimAtStart);
    GizmoObstacle_Return(o);
    EXPECT_EQ(ObstacleSets::Speed(o), 2.0f);

    // A new obstacle's set is registered with the level's animation system;
    // without one (as in a level that has none) nothing happens.
    ObstacleSets::PutAt(o, kGameAnimAtStart);
    GizmoObstacle* bare = Make(0);
    ASSERT_NE(bare->animSetPtr, nullptr);
    EXPECT_EQ(bare->animSetPtr->system, &sets->anims.animSys);
    GameAnimSet_Destroy(bare->animSetPtr);
    bare->animSetPtr = nullptr;
    GizmoObstacle_Start(bare);
    GizmoObstacle_Return(bare);
    GizmoObstacle_TriggerDriven(bare, 0.1f);
    EXPECT_FALSE(ObstacleSets::Playing(o));
    EXPECT_EQ(bare->animSetPtr, nullptr);
}

TEST_F(ObstacleSetPlayTest, AutoAfterStartAndDrivenKinds)
{
    GizmoObstacle* o = MakeWithSet(0);
    // Only a set at rest away from its end starts; a playing one keeps its speed.
    for (const int32_t state :
         {kGameAnimAtStart, kGameAnimForwards, kGameAnimAtEnd, kGameAnimBackwards, kGameAnimBetween}) {
        ObstacleSets::PutAt(o, state);
        ASSERT_EQ(o->PlayState(), state);
        GizmoObstacle_TriggerAuto(o);
        EXPECT_EQ(ObstacleSets::Speed(o) == 2.0f, state == kGameAnimAtStart || state == kGameAnimBetween) << state;
    }
    o->obstacleFlags = 0x800;
    ObstacleSets::PutAt(o, kGameAnimAtStart);
    GizmoObstacle_TriggerAuto(o);
    EXPECT_TRUE(o->stateFlags & 0x08);
    EXPECT_FALSE(ObstacleSets::Playing(o));

    GizmoObstacle* after = MakeWithSet(3);
    GizmoObstacle_TriggerAfterStart(after);
    EXPECT_EQ(after->stateFlags & 0x08, 0); // waits at the start
    after->stateFlags = 0x04;
    GizmoObstacle_TriggerAfterStart(after);
    EXPECT_TRUE(after->stateFlags & 0x08);

    // Kind 4: at the end the hold runs down while the set is held; a drive lasts one frame.
    GizmoObstacle* d = MakeWithSet(4);
    ObstacleSets::PutAt(d, kGameAnimAtEnd);
    d->holdTimer = 0.05f;
    GizmoObstacle_Drive(d, 1.0f);
    GizmoObstacle_TriggerDriven(d, 0.1f);
    EXPECT_EQ(d->holdTimer, 0.0f);
    EXPECT_TRUE(ObstacleSets::Stopped(d));
    EXPECT_FALSE(ObstacleSets::Playing(d));
    // The hold run out, the drive starts it again, its hold anew.
    ObstacleSets::PutAt(d, kGameAnimBetween);
    GizmoObstacle_TriggerDriven(d, 0.1f);
    EXPECT_EQ(ObstacleSets::Speed(d), 2.0f);
    EXPECT_EQ(d->holdTimer, 1.5f);
    // The late update runs the drive of this frame, then the drive ends.
    ObstacleSets::PutAt(d, kGameAnimBetween);
    GizmoObstacle_Drive(d, 1.0f);
    Obstacles()->PostUpdate(&world, 0.1f);
    EXPECT_EQ(d->runtimeFlags & kObstacleDriven, 0u);
    ObstacleSets::PutAt(d, kGameAnimBetween);
    GizmoObstacle_TriggerDriven(d, 0.1f);
    EXPECT_FALSE(ObstacleSets::Playing(d));
    GizmoObstacle_Drive(d, 0.0f);
    GizmoObstacle_TriggerDriven(d, 0.1f);
    EXPECT_TRUE(ObstacleSets::Stopped(d));
    GizmoObstacle_Drive(d, -1.0f);
    GizmoObstacle_TriggerDriven(d, 0.1f);
    EXPECT_EQ(ObstacleSets::Speed(d), -3.0f);
}

TEST_F(ObstacleSetPlayTest, StudKindStartsWhenItsTotalIsReached)
{
    GizmoObstacle* o = MakeWithSet(8);
    const struct {
        uint8_t subKind;
        uint32_t studValue;
        uint64_t slot0, slot1;
        bool missing; // no second player
        bool starts;
    } cases[] = {
        {0, 0, 0, 5, false, false}, {0, 0, 1, 0, false, true},      {1, 100, 500, 99, false, false},
        {1, 100, 0, 100, false, true}, {2, 100, 60, 40, false, true}, {2, 100, 60, 40, true, false},
        {5, 0, 9, 9, false, false},
    };
    CharacterInstance first, second;
    for (const auto& c : cases) {
        o->subKind = c.subKind;
        o->studValue = c.studValue;
        PlayerSlots[0] = &first;
        PlayerSlots[1] = c.missing ? nullptr : &second;
        gPlayerStudRecords[0].studs = c.slot0;
        gPlayerStudRecords[1].studs = c.slot1;
        ObstacleSets::PutAt(o, kGameAnimAtStart);
        GizmoObstacle_TriggerStuds(&world, o);
        EXPECT_EQ(ObstacleSets::Playing(o), c.starts) << int(c.subKind) << " " << c.studValue;
    }
    // Builder counter pairs: current not 0 and equal to the target.
    o->subKind = 3;
    for (const auto& p : {std::pair{0, 0}, std::pair{2, 3}, std::pair{3, 3}}) {
        gLog.pair[0] = p.first;
        gLog.pair[1] = p.second;
        ObstacleSets::PutAt(o, kGameAnimAtStart);
        GizmoObstacle_TriggerStuds(&world, o);
        EXPECT_EQ(ObstacleSets::Playing(o), p.first == 3) << p.first;
    }
    // Only at the start.
    ObstacleSets::PutAt(o, kGameAnimBetween);
    gLog.pair[0] = gLog.pair[1] = 3;
    GizmoObstacle_TriggerStuds(&world, o);
    EXPECT_FALSE(ObstacleSets::Playing(o));
}

TEST_F(ObstaclePlayTest, EndLoadResolvesTheBlowUpReference)
{
    GizmoBase* target = Destroyable("CRATE");
    std::strcpy(Make(1)->name, "nothing"); // an obstacle of that name is no destroyable object
    GizmoObstacle* found = Make(1);
    GizmoObstacle* lost = Make(1);
    for (auto [o, name] : {std::pair{found, "crate"}, std::pair{lost, "nothing"}}) {
        o->blowUpRef = new ObstacleBlowUpRef();
        std::strcpy(o->blowUpRef->name, name);
        o->runtimeFlags |= kObstacleWaitsBlowUp;
    }
    Obstacles()->EndLoad(&world);
    EXPECT_EQ(found->blowUpRef->gizmo, target);
    EXPECT_EQ(found->runtimeFlags & kObstacleWaitsBlowUp, 0u);
    EXPECT_EQ(lost->blowUpRef->gizmo, nullptr);
    EXPECT_TRUE(lost->runtimeFlags & kObstacleWaitsBlowUp);
}
} // namespace

namespace {
TEST_F(ObstacleSetPlayTest, SwitchingOffAndOnIsTwoPhase)
{
    GizmoObstacle* o = MakeWithSet(1);
    ObstacleSets::PutAt(o, kGameAnimAtEnd);
    EXPECT_EQ(o->Switch(0, 0x1), 0u); // already on
    EXPECT_EQ(o->Switch(0, 0x5), 0u); // on and visible
    ASSERT_EQ(o->Switch(1, 0x1), 1u);
    EXPECT_EQ(o->Switch(1, 0), 1u);
    EXPECT_EQ(ObstacleSets::Speed(o), -3.0f); // switching off plays back
    EXPECT_TRUE(o->stateFlags & 0x01);
    EXPECT_FALSE(o->flags & kGizmoActive);
    sets->Report(); // playing back, it stays off
    ASSERT_EQ(o->PlayState(), kGameAnimBackwards);
    EXPECT_EQ(o->Switch(1, 0x1), 0u);
    EXPECT_EQ(o->Switch(0, 0x1), 1u);
    EXPECT_EQ(o->Switch(0, 0), 1u);
    EXPECT_TRUE(o->flags & kGizmoActive);
    EXPECT_EQ(o->stateFlags & 0x01, 0);

    // One that switches to its end starts instead.
    o->runtimeFlags |= 0x8000;
    ObstacleSets::PutAt(o, kGameAnimAtStart);
    o->Switch(1, 0);
    EXPECT_EQ(ObstacleSets::Speed(o), 2.0f);
    // Waiting at the start (0x04) it refuses to go off.
    o->stateFlags = 0x04;
    EXPECT_EQ(o->Switch(1, 0x1), 0u);
    EXPECT_TRUE(o->flags & kGizmoActive);
}

TEST_F(ObstacleSetPlayTest, SetActiveAndReset)
{
    GizmoObstacle* o = MakeWithSet(13);
    ObstacleSets::PutAt(o, kGameAnimBetween);
    o->SetActive(1); // already active: no jump
    EXPECT_EQ(o->PlayState(), kGameAnimBetween);
    o->stateFlags = 0x91;
    o->runtimeFlags = 0x10080;
    o->SetActive(0);
    EXPECT_TRUE(ObstacleSets::Stopped(o));
    EXPECT_EQ(o->PlayState(), kGameAnimBetween);
    EXPECT_FALSE(o->flags & kGizmoActive);
    EXPECT_EQ(o->runtimeFlags, 0x10000u);
    o->SetActive(1);
    EXPECT_EQ(o->PlayState(), kGameAnimAtStart);
    EXPECT_EQ(o->stateFlags, 0);
    EXPECT_EQ(o->runtimeFlags, 0u);

    o->gameFlags = 1;
    o->SetVisible(0);
    o->SetActive(0);
    o->direction = -1.0f;
    o->stateFlags = 0xFF;
    o->blinkTimer = 2.0f;
    o->runtimeFlags = 0xFFFFFFFFu;
    o->currentCount = 2;
    o->countedSource = 5;
    o->Reset(&world);
    EXPECT_TRUE(o->IsOn());
    EXPECT_EQ(o->direction, 1.0f);
    EXPECT_EQ(o->stateFlags, 0x03);
    EXPECT_EQ(o->blinkTimer, 0.0f);
    EXPECT_EQ(o->runtimeFlags, ~(0x1u | 0x2u | 0x100u | 0x200u | 0x400u | 0x2000u | 0x10000u));
    EXPECT_EQ(o->currentCount, 0);
    EXPECT_EQ(o->countedSource, 0u);
    EXPECT_EQ(gLog.startStop[0], 1);

    // One that switches to its end goes there both ways.
    GizmoObstacle* toEnd = MakeWithSet(13);
    toEnd->runtimeFlags = 0x8000; // switches to its end
    toEnd->SetActive(0);
    EXPECT_EQ(toEnd->PlayState(), kGameAnimAtEnd);
    ObstacleSets::PutAt(toEnd, kGameAnimAtStart);
    toEnd->SetActive(1);
    EXPECT_EQ(toEnd->PlayState(), kGameAnimAtEnd);
}
} // namespace

namespace {
// The game's character list: characters in play along x at the trigger's height, players seated in
// their slots and driven by their pads; each of a type of its own, whose parameters give its weight.
struct Crowd {
    static constexpr int32_t kMax = 8;
    std::unique_ptr<CharacterInstance[]> list = std::make_unique<CharacterInstance[]>(kMax);
    CharacterParams params[kMax];
    CharListEntry types[kMax];
    int32_t count = 0;
    CharacterInstance& Add(float x, uint8_t playerIndex, uint8_t weight = 0)
    {
        CharacterInstance& c = list[count];
        c.centre[0] = x;
        c.stateFlags = kCharStateMask | (playerIndex != 255 ? kCharPlayerControlled : 0u);
        c.playerIndex = playerIndex != 255 ? int8_t(playerIndex) : int8_t(-1);
        c.typeId = int16_t(count);
        params[count].weight = weight;
        types[count].params = &params[count];
        c.entry = &types[count];
        if (playerIndex < kMaxPlayers)
            PlayerSlots[playerIndex] = &c;
        gCharacterInstances = list.get();
        gCharacterCount = ++count;
        return c;
    }
};
Crowd gCrowd;

template <class Base>
class PresenceFixture : public Base {
protected:
    void SetUp() override
    {
        Base::SetUp();
        keptInstances_ = gCharacterInstances;
        keptCount_ = gCharacterCount;
        gCrowd = Crowd{};
        gCharacterInstances = gCrowd.list.get();
        gCharacterCount = 0;
    }
    void TearDown() override
    {
        GizmoObstacle_ClearPresences();
        gCharacterInstances = keptInstances_;
        gCharacterCount = keptCount_;
        gCrowd = Crowd{};
        Base::TearDown();
    }
    CharacterInstance* keptInstances_ = nullptr;
    int32_t keptCount_ = 0;
    GizmoObstacle* Gate(uint8_t kind = 1)
    {
        GizmoObstacle* o = this->MakeObstacle(kind);
        o->triggerRadius = 2.0f;
        o->mode = 1;
        return o;
    }
    bool Triggers(GizmoObstacle* o)
    {
        GizmoObstacle_TriggerByPresence(&this->world, o, 0.25f);
        return (o->runtimeFlags & 0x80) != 0;
    }
};
class ObstaclePresenceTest : public PresenceFixture<ObstaclePlayTest> {};
// Presence over the level's real animation sets.
class ObstacleSetPresenceTest : public PresenceFixture<ObstacleSetPlayTest> {};

TEST_F(ObstacleSetPresenceTest, NearestCharacterStrictlyInsideTriggersAndIsTouched)
{
    GizmoObstacle* o = Gate();
    gCrowd.Add(2.0f, 0); // exactly on the radius
    EXPECT_FALSE(Triggers(o));
    EXPECT_FALSE(ObstacleSets::Playing(o));
    gCrowd.Add(1.5f, 1);
    gCrowd.Add(0.5f, 255);
    EXPECT_TRUE(Triggers(o));
    EXPECT_EQ(o->pusher, &gCrowd.list[2]);
    EXPECT_EQ(gCrowd.list[2].touchFlags, 0x80) << "the character's own touch flags";
    EXPECT_EQ(gCrowd.list[1].touchFlags, 0);
    EXPECT_TRUE(ObstacleSets::Playing(o));
    EXPECT_EQ(ObstacleSets::Speed(o), 2.0f);

    // Excluded characters and filters.
    gCrowd.list[1].excludeByte = gCrowd.list[2].excludeByte = 1;
    EXPECT_FALSE(Triggers(o));
    gCrowd.list[1].excludeByte = 0;
    o->playerFilter = 2;
    EXPECT_FALSE(Triggers(o));
    gCrowd.list[1].playerGroup = 2;
    EXPECT_TRUE(Triggers(o));
    EXPECT_EQ(o->pusher, &gCrowd.list[1]);
    o->playerFilter = -1;
    // Only the player slots: the nearer non-player no longer counts.
    gCrowd.list[2].excludeByte = 0;
    o->obstacleFlags = 0x4;
    EXPECT_TRUE(Triggers(o));
    EXPECT_EQ(o->pusher, &gCrowd.list[1]);
    o->obstacleFlags = 0;
    EXPECT_TRUE(Triggers(o));
    EXPECT_EQ(o->pusher, &gCrowd.list[2]);
}

// Each of the character's own reasons keeps it from triggering, as its exclude byte does.
TEST_F(ObstacleSetPresenceTest, ACharacterIsLeftOutByItsOwnExclusions)
{
    ActionType rows[2] = {{"Walk", nullptr, 0, 0, 0}, {"Aside", nullptr, 0x8000u, 0, 0}};
    ActionType* const keptRows = gActionTypes;
    const int32_t keptRowCount = gActionTypeCount;
    gActionTypes = rows;
    gActionTypeCount = 2;
    const GizmoObstacleValues keptValues = gObstacleValues;
    GizmoObstacle* o = Gate();
    CharacterInstance& c = gCrowd.Add(0.5f, 255);
    struct Case {
        const char* why;
        void (*leaveOut)(CharacterInstance&);
    };
    const Case cases[] = {
        {"its exclude byte", [](CharacterInstance& ch) { ch.excludeByte = 1; }},
        {"the game's excluded type", [](CharacterInstance& ch) { gObstacleValues.excludedType = ch.typeId; }},
        {"its trigger bit cleared", [](CharacterInstance& ch) { ch.triggerBits = 0; }},
        {"its status bit 0x20", [](CharacterInstance& ch) { ch.statusBits = 0x20; }},
        {"an action flagged 0x8000", [](CharacterInstance& ch) { ch.typeBlock.action.id = 1; }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.why);
        c.excludeByte = 0;
        c.triggerBits = 0x1;
        c.statusBits = 0;
        c.typeBlock.action.id = 0;
        gObstacleValues.excludedType = -1;
        c.touchFlags = 0;
        EXPECT_TRUE(Triggers(o)) << "counted while none holds";
        EXPECT_EQ(c.touchFlags, 0x80);
        k.leaveOut(c);
        c.touchFlags = 0;
        EXPECT_FALSE(Triggers(o));
        EXPECT_EQ(c.touchFlags, 0);
    }
    gObstacleValues = keptValues;
    gActionTypes = keptRows;
    gActionTypeCount = keptRowCount;
}

TEST_F(ObstacleSetPresenceTest, APlayerOutsideBlocksWithTheAllPlayersFlag)
{
    GizmoObstacle* o = Gate();
    o->obstacleFlags = 0x2000;
    gCrowd.Add(1.0f, 0);
    gCrowd.Add(9.0f, 255); // a non-player outside never blocks
    EXPECT_TRUE(Triggers(o));
    gCrowd.Add(9.0f, 1);
    EXPECT_FALSE(Triggers(o));
    gCrowd.list[2].centre[0] = 1.5f; // both players inside, the second not the nearest
    EXPECT_TRUE(Triggers(o));
}

TEST_F(ObstacleSetPresenceTest, PresenceListAbsenceAndTheCountingKind)
{
    GizmoObstacle* o = Gate(13);
    o->boxHalfSize[0] = o->boxHalfSize[1] = o->boxHalfSize[2] = 1.0f;
    o->targetCount = 2;
    const float block[3] = {0.5f, 0.5f, 0.0f}, above[3] = {0.0f, 1.5f, 0.0f};
    GizmoObstacle_AddPresence(above, 0, 7); // in the sphere, above the box
    EXPECT_FALSE(Triggers(o));
    GizmoObstacle_AddPresence(block, 0, 9);
    EXPECT_TRUE(Triggers(o));
    EXPECT_EQ(o->triggerSource, 9u);
    EXPECT_EQ(o->countedSource, 9u);
    EXPECT_EQ(o->currentCount, 1);
    EXPECT_TRUE(Triggers(o));
    EXPECT_EQ(o->currentCount, 1); // one source counts once

    GizmoObstacle* empty = Gate();
    empty->obstacleFlags = 0x1;
    EXPECT_TRUE(Triggers(empty));
    gCrowd.Add(0.0f, 0);
    EXPECT_FALSE(Triggers(empty));

    // Weight mode moves the set by frames; it neither plays it nor reads as presence.
    GizmoObstacle* plate = Gate();
    plate->obstacleFlags = 0x8000;
    EXPECT_FALSE(Triggers(plate));
    EXPECT_FALSE(ObstacleSets::Playing(plate));
}

TEST_F(ObstacleSetPresenceTest, PlaysToItsEndHoldsAndReturns)
{
    GizmoObstacle* o = Gate();
    o->gameFlags = 1;
    gCrowd.Add(1.0f, 0);
    EXPECT_TRUE(Triggers(o));
    EXPECT_EQ(ObstacleSets::Speed(o), 2.0f);
    EXPECT_EQ(o->holdTimer, 1.5f);
    ObstacleSets::PutAt(o, kGameAnimForwards);
    Triggers(o); // moving: nothing new
    EXPECT_EQ(ObstacleSets::Speed(o), 1.0f);
    ObstacleSets::PutAt(o, kGameAnimAtEnd);
    EXPECT_TRUE(Triggers(o)); // held at the end while someone is there
    EXPECT_FALSE(ObstacleSets::Playing(o));
    gCrowd.list[0].stateFlags &= ~kCharInUse; // gone
    for (int32_t frame = 0; frame < 5; ++frame)
        Triggers(o);
    EXPECT_FALSE(ObstacleSets::Playing(o));
    EXPECT_EQ(o->holdTimer, 0.25f);
    Triggers(o);
    EXPECT_TRUE(ObstacleSets::Playing(o));
    EXPECT_EQ(ObstacleSets::Speed(o), -3.0f);
    EXPECT_EQ(o->holdTimer, 0.0f);
    EXPECT_EQ(gLog.startStop[0], 1);

    // Mode 0 stays at its end.
    o->mode = 0;
    ObstacleSets::PutAt(o, kGameAnimAtEnd);
    Triggers(o);
    EXPECT_FALSE(ObstacleSets::Playing(o));
}
} // namespace

namespace {
// A bolt that hit the body the word names (the word a body is known by is its address folded).
Bolt BoltOnBody(int32_t bodyWord)
{
    Bolt b{};
    b.hitObject = intptr_t(bodyWord) << 4;
    return b;
}

TEST_F(ObstaclePlayTest, WithoutObjectsAnObstacleHasNoBricks)
{
    GizmoObstacle* bare = Make(5);
    EXPECT_EQ(bare->BuildPieces(&world, new GizBuildItArray(), 0), nullptr) << "no set: the list goes";
}

TEST_F(ObstaclePlayTest, TheBuilderPreviewDrawsThePiecesCharactersOnceTheirStatesAreMade)
{
    struct Draw {
        int32_t state;
        float m[16];
    };
    static std::vector<Draw> draws;
    static int32_t made;
    static int16_t ids[2];
    static void* states[2];
    draws.clear();
    made = 0;
    ids[0] = 3;
    ids[1] = 4;
    states[0] = states[1] = nullptr;
    gGizmoObstacle.builderCharacters = [](GizmoBase*, int16_t out[2], float* scale, void*** slots) {
        out[0] = ids[0];
        out[1] = ids[1];
        *scale = 2.0f;
        *slots = states;
        return true;
    };
    gGizmoObstacle.createAnimState = [](int16_t id) -> void* {
        ++made;
        return id == 9 ? nullptr : reinterpret_cast<void*>(uintptr_t(id)); // type 9 is not loaded
    };
    gGizmoObstacle.drawAnimState = [](void* state, const float* m) {
        Draw d{int32_t(reinterpret_cast<uintptr_t>(state)), {}};
        std::memcpy(d.m, m, sizeof d.m);
        draws.push_back(d);
    };
    gGizmoObstacle.firstLocator = [](void*, float* m) {
        const float at[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1};
        std::memcpy(m, at, sizeof at);
        return true;
    };
    gGizmoObstacle.tableAngle = [](int16_t) { return 0x4000; };
    GizmoObstacle* o = Make(5);
    const float at[3] = {1.0f, 2.0f, 3.0f};

    GizmoObstacleManager_DrawBuilderCharacters(o, at, 0, 0, 0, 0);
    GizmoObstacleManager_DrawBuilderCharacters(o, at, 0, 0, 0, 1);
    EXPECT_EQ(made, 2) << "each state is made on first use only";
    ASSERT_EQ(draws.size(), 4u);
    EXPECT_EQ(draws[0].state, 3);
    EXPECT_NEAR(draws[0].m[0], 0.0f, 1e-5f) << "a quarter turn the other way";
    EXPECT_NEAR(draws[0].m[0] * draws[0].m[0] + draws[0].m[2] * draws[0].m[2], 4.0f, 1e-4f) << "scaled by 2";
    EXPECT_NEAR(draws[0].m[5], 2.0f, 1e-5f);
    EXPECT_FLOAT_EQ(draws[0].m[12], 1.0f);
    EXPECT_FLOAT_EQ(draws[0].m[13], 2.0f);
    EXPECT_FLOAT_EQ(draws[0].m[14], 3.0f);
    EXPECT_EQ(draws[1].state, 4);
    EXPECT_FLOAT_EQ(draws[1].m[12], 5.0f) << "the second stands at the first one's locator";
    EXPECT_NEAR(draws[2].m[0], -2.0f, 1e-4f) << "turned back by the table angle: a half turn in all";

    draws.clear();
    ids[0] = 9;
    states[0] = states[1] = nullptr;
    GizmoObstacleManager_DrawBuilderCharacters(o, at, 0, 0, 0, 0);
    EXPECT_TRUE(draws.empty()) << "the first character's type is not loaded";
    ids[0] = -1;
    GizmoObstacleManager_DrawBuilderCharacters(o, at, 0, 0, 0, 0);
    EXPECT_TRUE(draws.empty());
}

TEST_F(ObstaclePlayTest, BoltHitsTriggerOrDestroy)
{
    static int32_t vetoes;
    vetoes = 0;
    gGizmoObstacle.isOwnObject = [](GizmoObstacle* o, int32_t id) { return id == static_cast<int32_t>(o->kind) * 100; };

    GizmoObstacle* both = MakePlaying(3);
    both->obstacleFlags = 0x800 | 0x1000;
    both->runtimeFlags = 0x200;
    both->blowUpRef = new ObstacleBlowUpRef();
    both->blowUpRef->gizmo = Destroyable("barrel");
    EXPECT_EQ(GizmoObstacle_TakeHit(&world, both, nullptr, -1, 1.0f, nullptr), 1);
    EXPECT_TRUE(both->stateFlags & 0x10);
    EXPECT_FALSE(both->Destroyed()); // a hit-triggered obstacle never breaks
    EXPECT_EQ(Breaks(), 0);

    GizmoObstacle* breaks = MakePlaying(4);
    breaks->obstacleFlags = 0x1000;
    breaks->runtimeFlags = 0x200;
    breaks->blowUpRef = new ObstacleBlowUpRef();
    breaks->blowUpRef->gizmo = both->blowUpRef->gizmo;
    EXPECT_EQ(GizmoObstacle_TakeHit(&world, breaks, nullptr, -1, 1.0f, nullptr), 1);
    EXPECT_TRUE(breaks->Destroyed());
    EXPECT_EQ(Breaks(), 1);
    EXPECT_EQ(GizmoObstacle_TakeHit(&world, breaks, nullptr, -1, 1.0f, nullptr), 0); // already broken

    // Neither flag refuses; the bolt is still used up by the body it hit.
    GizmoObstacle* plain = MakePlaying(5);
    plain->runtimeFlags = 0x200;
    Bolt bolt = BoltOnBody(500); // no owner
    EXPECT_EQ(GizmoObstacle_TakeHit(&world, plain, nullptr, -1, 1.0f, &bolt), 0);
    EXPECT_EQ(Obstacles()->BoltHit(&world, &bolt, 0), 1u);
    bolt = BoltOnBody(400); // the destroyed obstacle's body
    EXPECT_EQ(Obstacles()->BoltHit(&world, &bolt, 0), 0u);
    bolt.hitObject = -1; // a bolt that hit no body
    EXPECT_EQ(Obstacles()->BoltHit(&world, &bolt, 0), 0u);
    bolt = BoltOnBody(300);
    both->stateFlags = 0;
    EXPECT_EQ(Obstacles()->BoltHit(&world, &bolt, 0), 1u);
    EXPECT_TRUE(both->stateFlags & 0x10);

    // The game's veto and the ability filter.
    gGizmoObstacle.acceptHit = [](WorldInfo*, GizmoObstacle*, void*) { return ++vetoes, false; };
    EXPECT_EQ(GizmoObstacle_TakeHit(&world, both, nullptr, -1, 1.0f, nullptr), 0);
    EXPECT_EQ(vetoes, 1);
    gGizmoObstacle.acceptHit = nullptr;
    both->obstacleFlags |= 0x4000;
    EXPECT_EQ(GizmoObstacle_TakeHit(&world, both, nullptr, 0, 1.0f, nullptr), 0);
    EXPECT_EQ(GizmoObstacle_TakeHit(&world, both, nullptr, -1, 1.0f, nullptr), 1);
}
} // namespace

namespace {
TEST_F(ObstaclePlayTest, PullsLastOneFrameAndLatchPastThePushFrame)
{
    GizmoObstacle* o = MakePlaying(7);
    const int whip = 0;
    ObstacleSets::PutAt(o, kGameAnimAtEnd);
    GizmoObstacle_Pull(o, &whip, -1.0f); // mode 0 at its end
    EXPECT_EQ(o->runtimeFlags & kObstaclePulled, 0u);
    o->obstacleFlags = 0x100;
    o->pushFrame = 9.0f;
    ObstacleSets::PutAtFrame(o, 8.0f);
    GizmoObstacle_Pull(o, &whip, -1.0f);
    EXPECT_TRUE(o->runtimeFlags & kObstaclePulled);
    EXPECT_EQ(o->direction, -1.0f);
    EXPECT_EQ(o->pusher, &whip);
    EXPECT_EQ(o->stateFlags & 0x20, 0);
    ObstacleSets::PutAtFrame(o, 9.0f);
    GizmoObstacle_Pull(o, &whip, 1.0f);
    EXPECT_TRUE(o->stateFlags & 0x20);
    Obstacles()->PostUpdate(&world, 0.1f);
    EXPECT_EQ(o->runtimeFlags & kObstaclePulled, 0u);
    EXPECT_EQ(o->direction, 1.0f);
}
} // namespace

namespace {
// The late update's rewards fly out as the game's real stud parts.
class ObstacleLateUpdateTest : public ObstaclePresenceTest {
protected:
    void SetUp() override
    {
        ObstaclePresenceTest::SetUp();
        studs.emplace();
        // The game's frame counter is the game framework's.
        keptFramework_ = gGameFramework;
        keptFrameCount_ = gKuboGameFramework.frame.frameCount;
        gGameFramework = &gKuboGameFramework;
    }
    void TearDown() override
    {
        gKuboGameFramework.frame.frameCount = keptFrameCount_;
        gGameFramework = keptFramework_;
        studs.reset();
        ObstaclePresenceTest::TearDown();
    }
    std::optional<pickup_test::StudsInFlight> studs;
    void Late(float dt = 0.1f) { Obstacles()->PostUpdate(&world, dt); }
    // A kind-3 obstacle (no trigger of its own) with a stud reward mid-play and at the end, and a blow-up.
    GizmoObstacle* Rewarding(uint8_t mode)
    {
        GizmoObstacle* o = MakePlaying(3);
        o->mode = mode;
        o->studValue = 50;
        o->studFrame = 5;
        o->obstacleFlags = 0x200000;
        o->blowUpRef = new ObstacleBlowUpRef{};
        o->blowUpRef->gizmo = Destroyable("barrel");
        return o;
    }

private:
    GameFramework* keptFramework_ = nullptr;
    uint32_t keptFrameCount_ = 0;
};

TEST_F(ObstacleLateUpdateTest, WithoutTriggersLeftOnlyTheMidPlayRewardComes)
{
    for (const uint8_t mode : {1, 2, 4}) {
        Fresh();
        studs->Clear();
        GizmoObstacle* o = Rewarding(mode);
        ObstacleSets::PlayFrom(o, 4.0f);
        Late();
        EXPECT_EQ(studs->Value(), 0u) << int(mode);
        ObstacleSets::PlayFrom(o, 5.0f);
        Late();
        Late();
        EXPECT_EQ(studs->Value(), 50u) << int(mode); // once
        EXPECT_EQ(o->triggerCount, 1);
        o->holdTimer = o->holdTime; // as its start left it: it holds at its end
        ObstacleSets::Arrive(o, kGameAnimAtEnd);
        Late();
        EXPECT_EQ(studs->Value(), 50u) << int(mode);
        EXPECT_EQ(Breaks(), 0) << int(mode);
        EXPECT_EQ(o->blinkTimer, 0.0f);
        EXPECT_FALSE(o->Destroyed());

        // Every arrival gives them with 0x80.
        o->obstacleFlags |= 0x80;
        ObstacleSets::Arrive(o, kGameAnimAtEnd);
        Late();
        EXPECT_EQ(Breaks(), 1) << int(mode);
        EXPECT_TRUE(o->Destroyed());
        EXPECT_EQ(studs->Value(), 100u);
        EXPECT_EQ(o->blinkTimer, 2.5f);
    }
}

TEST_F(ObstacleLateUpdateTest, SoundsShakeAndTheCameraObstacle)
{
    GizmoObstacle* o = MakePlaying(3);
    o->startSound = Sample("open");
    o->endSound = Sample("shut");
    o->shakeAmount = 1.0f;
    o->obstacleFlags = 0x20000; // shake at the end only
    o->cameraInterest = 2.0f;
    GizmoObstacle* dull = MakePlaying(3);
    dull->cameraInterest = 1.0f;
    // Both put at that end first: putting one runs a frame of the level's animations for all.
    auto leave = [&](int32_t end) {
        for (GizmoObstacle* g : {o, dull})
            ObstacleSets::PutAt(g, end);
        for (GizmoObstacle* g : {o, dull})
            ObstacleSets::PlayAway(g);
    };
    // The start sound on the frame it leaves its start, the end sound (and the shake) as it leaves its end.
    leave(kGameAnimAtStart);
    Late();
    EXPECT_EQ(sound.Voices("open"), 1); // the dull one has no sounds
    EXPECT_EQ(sound.Voices("shut"), 0);
    EXPECT_FALSE(Shook());
    EXPECT_EQ(static_cast<GizmoObstacleManager*>(Obstacles())->cameraObstacle, o);
    leave(kGameAnimAtEnd);
    Late();
    EXPECT_EQ(sound.Voices("open"), 1);
    EXPECT_EQ(sound.Voices("shut"), 1);
    EXPECT_TRUE(Shook()); // the dull one has no shake
    // A set that has just stopped there is silent; a set at rest skips it all.
    for (GizmoObstacle* g : {o, dull})
        ObstacleSets::PutAt(g, kGameAnimAtEnd);
    for (GizmoObstacle* g : {o, dull})
        GameAnimSet_Finish(g->animSetPtr); // just come to rest there
    Late();
    EXPECT_EQ(sound.Voices("open"), 1);
    EXPECT_EQ(sound.Voices("shut"), 1);
    EXPECT_FALSE(Shook());
    for (GizmoObstacle* g : {o, dull})
        ObstacleSets::PutAt(g, kGameAnimAtEnd);
    Late();
    EXPECT_EQ(static_cast<GizmoObstacleManager*>(Obstacles())->cameraObstacle, nullptr);
    // Every output true: never updated.
    o->obstacleFlags = kObstacleAllOutputsTrue;
    dull->cameraInterest = 0.0f;
    leave(kGameAnimAtStart);
    Late();
    EXPECT_EQ(static_cast<GizmoObstacleManager*>(Obstacles())->cameraObstacle, nullptr);
}

// Objects marked as pushers push a character standing against them out of the way while their set plays;
// unmarked ones, and any at rest, do not.
TEST_F(ObstacleLateUpdateTest, PusherObjectsPushACharacterBesideThemWhileTheSetPlays)
{
    struct Case {
        const char* what;
        int16_t recordFlags;
        bool pushes;
    };
    const Case cases[] = {{"a pusher", 0x2, true}, {"not a pusher", 0x0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GizmoObstacle* o = MakePlaying(3);
        KuboSpecial* s = o->animSetPtr->objects->special;
        ASSERT_NE(s, nullptr);
        const ShownCube cube(s);
        ObstacleObjectRef ref;
        std::snprintf(ref.name, sizeof ref.name, "%s", s->Name());
        ref.recordFlags = c.recordFlags;
        o->objects = {ref};
        o->Reset(&world);

        auto pushed = [&] { return PushOutBeside(s, -1.2f); };

        ObstacleSets::PlayFrom(o, 3.0f);
        PushSpheres_Clear();
        Late();
        ASSERT_EQ(gPushSpheres.count, c.pushes ? 1 : 0);
        if (c.pushes) {
            EXPECT_EQ(gPushSpheres.entries[0].special, s);
            EXPECT_LT(pushed(), 0.0f) << "away from the object";
        }
        ObstacleSets::PutAt(o, kGameAnimAtStart);
        PushSpheres_Clear();
        Late();
        EXPECT_EQ(gPushSpheres.count, 0) << "at rest";
        EXPECT_EQ(pushed(), 0.0f);
        s->object->drawn.special = RyHSpecial{};
        PushSpheres_Clear();
    }
}

TEST_F(ObstacleLateUpdateTest, BlinkingHidesOrSnapsBack)
{
    GizmoObstacle* o = MakePlaying(3);
    o->mode = 0;
    o->obstacleFlags = 0x200000;
    ObstacleSets::Arrive(o, kGameAnimAtEnd);
    Late(); // arrives: 2.5 s of blinking, counted from this frame
    EXPECT_FLOAT_EQ(o->blinkTimer, 2.4f);
    // The next frames the set rests at its end, its objects still active.
    sets->Report();
    std::vector<bool> shown;
    for (uint32_t frame = 0; frame < 6; ++frame) {
        gKuboGameFramework.frame.frameCount = frame;
        Late(0.1f);
        shown.push_back(ObstacleSets::Shown(o));
    }
    EXPECT_EQ(shown, (std::vector<bool>{true, true, true, false, false, false}));
    for (int32_t i = 0; i < 30; ++i)
        Late(0.1f);
    EXPECT_EQ(o->blinkTimer, 0.0f);
    EXPECT_FALSE(ObstacleSets::Shown(o)); // hidden for good
    EXPECT_EQ(o->PlayState(), kGameAnimAtEnd);

    // Mode 3 without blinking snaps back to its start on arrival, shown again.
    o->mode = 3;
    o->obstacleFlags = 0;
    o->holdTimer = o->holdTime;
    ObstacleSets::Arrive(o, kGameAnimAtEnd);
    Late();
    EXPECT_EQ(o->PlayState(), kGameAnimAtStart);
    EXPECT_TRUE(ObstacleSets::Shown(o));
}

TEST_F(ObstacleLateUpdateTest, AWhipObstacleLetGoPlaysBackInMode1)
{
    GizmoObstacle* o = MakePlaying(7);
    const int whip = 0;
    o->mode = 1;
    ObstacleSets::PlayFrom(o, 5.0f);
    Late();
    EXPECT_EQ(ObstacleSets::Speed(o), -3.0f); // not pulled: plays back
    GizmoObstacle_Pull(o, &whip, 1.0f);
    Late();
    EXPECT_EQ(ObstacleSets::Speed(o), 2.0f);
    EXPECT_EQ(o->direction, 1.0f);
    EXPECT_EQ(o->runtimeFlags & kObstaclePulled, 0u);
    o->mode = 2;
    Late();
    EXPECT_TRUE(ObstacleSets::Stopped(o)); // other modes stop where they are
}
} // namespace

namespace {
int32_t NeverShown(HintRecord*) { return 0; }
// Record 1 is the game's obstacle hint; record 0 is the gizmo slot.
const HintPromptRow kObstacleHintRows[] = {{1, "OBSTACLE_PUSH", NeverShown, 1}};

class ObstacleWeightTest : public ObstaclePresenceTest {
protected:
    void SetUp() override
    {
        ObstaclePresenceTest::SetUp();
        // The game's obstacle hint, one of the game's real hint records.
        savedValues_ = gObstacleValues;
        hintRecords_ = std::make_unique<game::test::HintRecords>(2, kObstacleHintRows);
        hints_ = hintRecords_->records();
        gObstacleValues.hintId = 1;
        gGizmoObstacle.isOwnObject = [](GizmoObstacle*, int32_t id) { return id == 11 || id == 12; };
        gGizmoObstacle.objectFlags = [](GizmoObstacle*, int32_t id) { return id == 12 ? 0x4 : 0; };
    }
    // A gate whose set runs over 21 frames; start and end are its frame range.
    GizmoObstacle* WeighingGate(uint8_t kind = 1)
    {
        GizmoObstacle* o = Gate(kind);
        sets->Give(o, 21);
        EXPECT_TRUE(GizmoObstacle_FrameRange(o->animSetPtr, &start, &end));
        EXPECT_GT(end, start + 10.0f);
        return o;
    }
    void TearDown() override
    {
        hintRecords_.reset();
        gObstacleValues = savedValues_;
        ObstaclePresenceTest::TearDown();
    }
    // The frame the weight moves the set toward (0 once it plays to an end).
    static float Target(const GizmoObstacle* o) { return o->animSetPtr->targetFrames; }
    bool HintSeen() const { return hints_[1].state == kHintDone; }
    float start = 0.0f, end = 0.0f;

private:
    GizmoObstacleValues savedValues_{};
    std::unique_ptr<game::test::HintRecords> hintRecords_;
    HintRecord* hints_ = nullptr;
};

TEST_F(ObstacleWeightTest, WeightMovesTheSetByFramesAndLatchesPastThePushFrame)
{
    GizmoObstacle* o = WeighingGate();
    o->requiredWeight = 4.0f;
    gCrowd.Add(0.5f, 0, 1);
    gCrowd.Add(1.0f, 1, 2);
    EXPECT_FALSE(Triggers(o));
    EXPECT_FLOAT_EQ(Target(o), start + (end - start) * 0.75f); // 3 of 4: three quarters of the way
    EXPECT_FALSE(HintSeen());
    EXPECT_EQ(ObstacleSets::Speed(o), 2.0f);
    // Falling off with distance: (2 - 0.5) / 2 of 1 and (2 - 1) / 2 of 2.
    o->obstacleFlags = 0x8000;
    Triggers(o);
    EXPECT_FLOAT_EQ(Target(o), start + (end - start) * (0.75f + 1.0f) / 4.0f);
    // Enough weight past the push frame latches and starts it.
    o->obstacleFlags = 0;
    o->requiredWeight = 2.0f;
    o->pushFrame = 10.0f;
    ObstacleSets::PutAtFrame(o, 10.0f);
    Triggers(o);
    EXPECT_TRUE(o->stateFlags & 0x20);
    EXPECT_TRUE(HintSeen()); // only the full push
    EXPECT_EQ(Target(o), 0.0f); // played to its end
    EXPECT_EQ(ObstacleSets::Speed(o), 2.0f);
}

TEST_F(ObstacleWeightTest, APushPlateWeighsStandersBothWays)
{
    GizmoObstacle* o = WeighingGate(2);
    o->runtimeFlags |= 0x2000 | 0x200; // a push plate whose objects have ids
    EXPECT_EQ(o->NeededWeight(), 1.0f);
    const float middle = (start + end) * 0.5f;
    CharacterInstance& back = gCrowd.Add(0.5f, 0, 1);
    back.groundObjectId = 12; // the object that pushes back
    Triggers(o);
    EXPECT_FLOAT_EQ(Target(o), start); // from the middle frame, all the way back
    back.groundObjectId = 11;
    Triggers(o);
    EXPECT_FLOAT_EQ(Target(o), end);
    // Nobody on it: the middle, or the start with 0x100000.
    back.groundObjectId = -1;
    Triggers(o);
    EXPECT_FLOAT_EQ(Target(o), middle);
    o->obstacleFlags = 0x100000;
    Triggers(o);
    EXPECT_FLOAT_EQ(Target(o), start);
}

TEST_F(ObstacleWeightTest, TheTriggerObjectAndTheCameraTargetCount)
{
    GizmoObstacle* o = Gate();
    // The trigger's level object, 1.5 along x: inside the radius of 2.
    KuboSpecial* object = sets->anims.Add("trigger_object", 0, 1.5f);
    o->triggerSpecial = object;
    EXPECT_TRUE(Triggers(o)); // the scene object alone
    EXPECT_EQ(o->pusher, nullptr);
    const float away[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 3.0f, 0, 0, 1};
    object->SetMatrix(away);
    EXPECT_FALSE(Triggers(o));
    o->triggerSpecial = nullptr;
    o->obstacleFlags = 0x80000;
    camera.target[0] = 1.0f;
    CharacterInstance player;
    PlayerSlots[0] = &player;
    EXPECT_FALSE(Triggers(o)); // the camera has no player
    player.stateFlags = kCharPlayerControlled;
    EXPECT_TRUE(Triggers(o));
    o->playerFilter = 1;
    EXPECT_FALSE(Triggers(o));
}
} // namespace

namespace {
struct SearchLog {
    bool builderCamera = false;
};
SearchLog gSearch;

class ObstacleSearchTest : public ObstaclePlayTest {
protected:
    void SetUp() override
    {
        ObstaclePlayTest::SetUp();
        gSearch = SearchLog{};
        gGizmoObstacle.builderCamera = [](WorldInfo*) { return gSearch.builderCamera; };
    }
    // Each set's object stands at the level's origin, the set's own average.
    GizmoObstacle* At(uint8_t kind, float x)
    {
        GizmoObstacle* o = MakePlaying(kind);
        o->position[0] = x;
        return o;
    }
};

TEST_F(ObstacleSearchTest, NearestWhipAndObjectSearches)
{
    GizmoObstacle* near = At(7, 1.0f);
    GizmoObstacle* far = At(1, 3.0f);
    const float from[3] = {3.5f, 0.0f, 0.0f};
    float d = 0.0f;
    EXPECT_EQ(GizmoObstacle_FindNearest(&world, from, false, &d, -1), far);
    EXPECT_FLOAT_EQ(d, 0.25f);
    EXPECT_EQ(GizmoObstacle_FindNearest(&world, from, false, &d, 7), near);
    // By the objects' average: both sit there, the first wins the tie; without one both are skipped.
    EXPECT_EQ(GizmoObstacle_FindNearest(&world, from, true, &d, -1), near);
    EXPECT_FLOAT_EQ(d, 3.5f * 3.5f);
    for (GizmoObstacle* o : {near, far}) {
        GameAnimSet_Destroy(o->animSetPtr);
        o->animSetPtr = GameAnimSet_Create(&world, 0); // a set of no objects
    }
    EXPECT_EQ(GizmoObstacle_FindNearest(&world, from, true, &d, -1), nullptr);
    EXPECT_EQ(d, 1.0e9f);
    for (GizmoObstacle* o : {near, far})
        sets->Give(o);
    far->stateFlags |= 0x80;
    EXPECT_EQ(GizmoObstacle_FindNearest(&world, from, false, &d, 1), nullptr); // destroyed

    ObstacleCharacter whipper;
    whipper.point = from;
    whipper.padDriven = true;
    EXPECT_EQ(GizmoObstacle_FindWhipTarget(&world, &whipper, true), near);
    near->playerFilter = 2;
    EXPECT_EQ(GizmoObstacle_FindWhipTarget(&world, &whipper, true), nullptr);
    whipper.playerGroup = 2;
    EXPECT_EQ(GizmoObstacle_FindWhipTarget(&world, &whipper, true), near);
    near->SetActive(0);
    EXPECT_EQ(GizmoObstacle_FindWhipTarget(&world, &whipper, true), nullptr);
    EXPECT_EQ(GizmoObstacle_FindWhipTarget(&world, &whipper, false), near);
    EXPECT_EQ(GizmoObstacle_FindObject(near, -1), nullptr); // no ids
}

// The plant's special move is allowed only right beside a pot that holds it,
// found by the game's own obstacle search; any other character may always.
TEST_F(ObstacleSearchTest, ThePlantsSpecialMoveNeedsThePotItSitsIn)
{
    const PotRuleServices savedRules = gPotRules;
    WorldInfo* savedWorld = gCurrentWorld;
    gPotRules = PotRuleServices{};
    gPotRules.plantCreature = 5;
    gCurrentWorld = &world;
    GizmoObstacle* pot = At(0, 1.0f);
    pot->gameFlags = kSpecialPlantPot;
    CharacterInstance plant, other;
    plant.typeId = 5;
    other.typeId = 6;
    plant.position[0] = 1.05f;
    EXPECT_EQ(SpecialMove_PlantAllowed(&plant), 0) << "the pot holds no plant yet";
    pot->potState |= kPotHasPlant;
    EXPECT_EQ(SpecialMove_PlantAllowed(&plant), 1);
    plant.position[0] = 1.5f;
    EXPECT_EQ(SpecialMove_PlantAllowed(&plant), 0) << "too far from the pot";
    EXPECT_EQ(SpecialMove_PlantAllowed(&other), 1);
    gPotRules.plantCreature = -1; // the role is absent: nobody is the plant
    EXPECT_EQ(SpecialMove_PlantAllowed(&plant), 1);
    gCurrentWorld = savedWorld;
    gPotRules = savedRules;
}

// The nearest pot holding a plant, walked over the world's own obstacles:
// empty pots and other kinds do not count, nor, for a character, pots behind it.
TEST_F(ObstacleSearchTest, TheNearestFilledPotIsTheNearestAheadThatHoldsAPlant)
{
    GizmoObstacle* emptyPot = At(0, 0.5f);
    GizmoObstacle* behind = At(0, -1.0f);
    GizmoObstacle* ahead = At(0, 2.0f);
    GizmoObstacle* other = At(0, 1.0f);
    for (GizmoObstacle* pot : {emptyPot, behind, ahead})
        pot->gameFlags = kSpecialPlantPot;
    other->gameFlags = kSpecialWardrobe;
    for (GizmoObstacle* full : {behind, ahead, other})
        full->potState |= kPotHasPlant;
    const float from[3] = {0.0f, 0.0f, 0.0f};
    EXPECT_EQ(Obstacle_FindNearestFilled(&world, from, nullptr, kSpecialPlantPot), behind);
    CharacterInstance facing;
    facing.facing[0] = 1.0f; // towards +x
    for (GizmoObstacle* o : {emptyPot, behind, ahead, other})
        o->animSetPtr = nullptr; // measured from their positions
    EXPECT_EQ(Obstacle_FindNearestFilled(&world, from, &facing, kSpecialPlantPot), ahead);
    EXPECT_EQ(Obstacle_FindNearestFilled(&world, from, &facing, kSpecialWardrobe), other);
    EXPECT_EQ(Obstacle_FindNearestFilled(nullptr, from, nullptr, kSpecialPlantPot), nullptr);
}

TEST_F(ObstacleSearchTest, SightHitsAndTheCameraObstacle)
{
    GizmoObstacle* o = At(3, 0.0f);
    const float origin[3] = {0.0f, 0.0f, -5.0f}, aim[3] = {0.0f, 0.0f, 1.0f}, hit[3] = {0.0f, 0.0f, 5.0f};
    o->centre[0] = o->centre[1] = o->centre[2] = 0.0f;
    o->radius = 0.5f;
    EXPECT_EQ(GizmoObstacle_IsPointInside(o, origin, aim, hit, -1), 0); // not hit-triggered
    o->obstacleFlags = 0x800;
    EXPECT_EQ(GizmoObstacle_IsPointInside(o, origin, aim, hit, -1), 1);
    const float miss[3] = {0.0f, 0.6f, 5.0f};
    EXPECT_EQ(GizmoObstacle_IsPointInside(o, origin, aim, miss, -1), 0);
    EXPECT_EQ(GizmoObstacle_IsPointInside(o, nullptr, aim, hit, -1), 0);

    auto* manager = static_cast<GizmoObstacleManager*>(Obstacles());
    manager->cameraObstacle = o;
    EXPECT_EQ(GizmoObstacle_GetCameraObstacle(&world), o);
    EXPECT_EQ(GizmoObstacle_GetBuilderCameraObstacle(&world), nullptr);
    gSearch.builderCamera = true;
    EXPECT_EQ(GizmoObstacle_GetCameraObstacle(&world), nullptr);
    EXPECT_EQ(GizmoObstacle_GetBuilderCameraObstacle(&world), o);
}

TEST_F(ObstacleSearchTest, AimingPicksTheNearestInsideTheBoltTypesConeWithTheKeptTargetAsFallback)
{
    // The world's bolt type 7 and its cone.
    std::vector<BoltType> boltTypes(8);
    BoltType& seven = boltTypes[7];
    seven.nearRange = 4.0f;  // 45 degrees nearer than 2
    seven.farRange = 25.0f;  // 22.5 up to 5, 11.25 beyond
    seven.angles[0] = 0x2000;
    seven.angles[1] = 0x1000;
    seven.angles[2] = 0x0800;
    BoltTypeTable table;
    table.records = boltTypes.data();
    table.count = 8;
    BoltTypeTable* const savedTable = gBoltTypeTable;
    gBoltTypeTable = &table;
    static const GizmoBase* kept;
    kept = nullptr;
    gGizmoObstacle.keptAimTarget = [](const void*) { return kept; };
    // With the sight check on, a floor rising toward +z hides what stands beyond where it meets the sight.
    const ShootingSettings savedShooting = gShootingSettings;
    gShootingSettings.lineOfSight = true;
    constexpr uint8_t kSightLayer = 5; // one of the layers a sight ray stops on

    auto* manager = static_cast<GizmoObstacleManager*>(Obstacles());
    auto place = [&](float x, float z) {
        GizmoObstacle* o = At(3, x);
        o->centre[0] = x;
        o->centre[2] = z;
        o->flags |= kGizmoKeepListed;
        return o;
    };
    GizmoObstacle* side = place(1.0f, 1.5f);    // 33.7 degrees off, squared 3.25: inside the near cone
    GizmoObstacle* ahead = place(0.0f, 3.0f);   // straight on, squared 9
    GizmoObstacle* behind = place(0.0f, -1.2f); // squared 1.44
    GizmoObstacle* far = place(0.0f, 8.0f);     // beyond the largest squared distance
    GizmoObstacle* broken = place(0.0f, 1.0f);
    broken->stateFlags |= 0x80;
    place(11.0f, 0.5f)->flags &= ~kGizmoVisible;
    GizmoObstacle* unlisted = At(3, 0.0f);
    unlisted->centre[2] = 0.5f;
    GizmoManager::UpdateActiveList(manager);

    const float origin[3] = {0.0f, 0.0f, 0.0f}, forward[3] = {0.0f, 0.0f, 1.0f};
    CharacterInstance character;
    auto find = [&](int32_t aimMode, CharacterInstance* who, float* distance) {
        GizmoAimSearch aim;
        aim.origin = origin;
        aim.direction = forward;
        aim.range = 10.0f;
        aim.maxSquared = 49.0f;
        aim.aimMode = aimMode;
        aim.boltType = 7;
        const GizmoTargetSearch search = GizmoAimSearch_Pack(aim);
        float point[3] = {-1.0f, -1.0f, -1.0f}, normal[3] = {1.0f, 1.0f, 1.0f};
        GizmoHead* h = manager->FindTarget(who, &search, distance, point, normal, nullptr);
        if (h) {
            const auto* o = dynamic_cast<GizmoObstacle*>(Gizmo_AsBase(h));
            EXPECT_EQ(normal[0] + normal[1] + normal[2], 0.0f);
            EXPECT_NE(o, nullptr);
            if (o) {
                EXPECT_EQ(std::memcmp(point, o->centre, sizeof point), 0) << "the out point is the centre";
            }
        }
        return h;
    };
    float d = 0.0f;
    EXPECT_EQ(find(1, nullptr, &d), Gizmo_Handle(side));
    EXPECT_FLOAT_EQ(d, 3.25f);
    EXPECT_EQ(find(0, nullptr, &d), Gizmo_Handle(behind)) << "without aim mode the cone turns to each candidate";
    side->obstacleFlags = 0x4000; // needs the first ability bit
    EXPECT_EQ(find(1, &character, &d), Gizmo_Handle(ahead));
    EXPECT_EQ(find(1, nullptr, &d), Gizmo_Handle(side)) << "no character, no ability rule";
    CharacterParams params;
    params.abilities[0] = 1;
    CharListEntry entry;
    entry.params = &params;
    character.entry = &entry;
    EXPECT_EQ(find(1, &character, &d), Gizmo_Handle(side)) << "a type with the first ability";
    character.entry = nullptr;
    side->obstacleFlags = 0;

    kept = side; // the current target waits as the fallback
    EXPECT_EQ(find(1, &character, &d), Gizmo_Handle(ahead));
    EXPECT_FLOAT_EQ(d, 9.0f);
    {
        // The floor meets the sight at z = 2: ahead (z = 3) is hidden, the side (z = 1.5) seen.
        gizmo_test::FloorScene floor(-0.5f, std::atan(0.25f));
        floor.body()->layer = kSightLayer;
        EXPECT_EQ(find(1, &character, &d), Gizmo_Handle(side));
        EXPECT_FLOAT_EQ(d, 1.0e9f);
        kept = nullptr;
        EXPECT_EQ(find(1, &character, &d), Gizmo_Handle(side));
    }
    {
        // Steeper, it meets the sight at z = 1 and hides the side too.
        gizmo_test::FloorScene floor(-0.5f, std::atan(0.5f));
        floor.body()->layer = kSightLayer;
        EXPECT_EQ(find(1, &character, &d), nullptr) << "the nearest is blocked and nothing is kept";
    }
    gShootingSettings.lineOfSight = false;
    EXPECT_EQ(find(1, &character, &d), Gizmo_Handle(side)) << "without the sight check nothing hides";
    (void)far;
    gShootingSettings = savedShooting;
    gBoltTypeTable = savedTable;
}
} // namespace

namespace {
struct SweepLog {
    int32_t callbacks = 0;
    std::vector<float> rumbles; // the strengths the pads were asked for
};
SweepLog gSweep;

class ObstacleSweepTest : public ObstacleSearchTest {
protected:
    void SetUp() override
    {
        ObstacleSearchTest::SetUp();
        gSweep = SweepLog{};
        // The bolt pool with one bolt type that has a model: a refused bolt's deflected copy is fired into it.
        savedBolts_ = gBolts;
        savedTable_ = gBoltTypeTable;
        savedBoltHooks_ = gBoltHooks;
        pool_.assign(kBoltSlots, Bolt{});
        gBolts = pool_.data();
        gBoltHooks = BoltHooks{};
        type_.model.special = reinterpret_cast<RySpecial*>(uintptr_t(0x40));
        table_ = BoltTypeTable{&type_, nullptr, 1};
        gBoltTypeTable = &table_;
        bolt.type = &type_;
        bolt.direction[2] = 1.0f; // flying along +z into the obstacle
        gGizmoObstacle.boltHitCallback = [](void*, const float*, int32_t) { gSweep.callbacks++; };
    }
    uint32_t Sweep(void* character = nullptr)
    {
        const float points[6] = {0.0f, 0.0f, -2.0f, 0.0f, 0.0f, -0.55f};
        const float lo[3] = {-1.0f, -1.0f, -3.0f}, hi[3] = {1.0f, 1.0f, 0.0f};
        return Obstacles()->TestBoltOverlap(&world, character, points, 2, 0.1f, lo, hi, &bolt, 0, nullptr);
    }
    void TearDown() override
    {
        gBolts = savedBolts_;
        gBoltTypeTable = savedTable_;
        gBoltHooks = savedBoltHooks_;
        ObstacleSearchTest::TearDown();
    }
    // The deflected copies fired into the pool so far.
    std::vector<const Bolt*> Copies() const
    {
        std::vector<const Bolt*> out;
        for (const Bolt& b : pool_)
            if ((b.state & kBoltLive) && (b.flags & kBoltDeflectedCopy))
                out.push_back(&b);
        return out;
    }
    // The swept bolt, of the pool's type, with no owner until a test gives one.
    Bolt bolt{};

private:
    std::vector<Bolt> pool_;
    BoltType type_{};
    BoltTypeTable table_{};
    Bolt* savedBolts_ = nullptr;
    BoltTypeTable* savedTable_ = nullptr;
    BoltHooks savedBoltHooks_{};

protected:
    GizmoObstacle* Target(uint32_t obstacleFlags)
    {
        GizmoObstacle* o = At(3, 0.0f);
        o->obstacleFlags = obstacleFlags;
        o->radius = 0.5f;
        o->centre[0] = o->centre[1] = o->centre[2] = 0.0f;
        return o;
    }
};

TEST_F(ObstacleSweepTest, ASweptBoltTriggersDeflectsOrPassesThrough)
{
    GizmoObstacle* o = Target(0x800);
    // The shooter: a player with a pad, seen through the default camera.
    CharacterInstance character;
    GamePadState pad;
    RyPadRecord record{};
    pad.engineRecord = &record;
    character.typeBlock.control = &pad;
    character.stateFlags = kCharPlayerControlled;
    GameCamera camera{};
    GameCamera* const keptCamera = gGameCamDefault;
    gGameCamDefault = &camera;
    const PadRumbleEntry keptRumble = gPadRumble;
    gPadRumble = [](RyPadRecord*, float, int32_t, int32_t, float strength) { gSweep.rumbles.push_back(strength); };
    EXPECT_EQ(Sweep(&character), 1u);
    gPadRumble = keptRumble;
    gGameCamDefault = keptCamera;
    character.stateFlags = 0;
    EXPECT_TRUE(o->stateFlags & 0x10);
    EXPECT_EQ(gSweep.rumbles, std::vector<float>{1.0f}) << "the shooter's pad rumbles";
    EXPECT_FLOAT_EQ(camera.joltAmplitude, 0.2f) << "and its camera jolts a little";
    EXPECT_EQ(gSweep.callbacks, 1);

    // Refused: deflected toward the centre, unless the bolt passes through.
    o->obstacleFlags = 0;
    bolt.position[2] = -1.0f;
    EXPECT_EQ(Sweep(), 1u);
    ASSERT_EQ(Copies().size(), 1u);
    EXPECT_LT(Copies()[0]->direction[2], -0.5f) << "mirrored about the way to the centre: back along -z";
    bolt.flags |= kBoltDeflectedCopy; // a deflected copy passes through
    EXPECT_EQ(Sweep(), 1u);
    EXPECT_EQ(Copies().size(), 1u);
    bolt.flags &= ~kBoltDeflectedCopy;

    // Out of the sweep's box or reach: nothing.
    o->centre[2] = 2.0f;
    EXPECT_EQ(Sweep(), 0u);
    o->centre[2] = 0.0f;
    // Obstacles with bodies meet only bolts of non-players, or the homing bolt after them.
    o->runtimeFlags |= 0x200;
    character.stateFlags = kCharPlayerControlled;
    bolt.owner = &character;
    EXPECT_EQ(Sweep(), 0u);
    bolt.target = BoltTarget{static_cast<GizmoBase*>(o), uint32_t(kTargetObstacle) | kBoltTargetSet};
    EXPECT_EQ(Sweep(), 0u); // a body obstacle needs its centre near the first sweep point
    o->runtimeFlags &= ~0x200u;
    EXPECT_EQ(Sweep(), 1u) << "homing on it";
    o->stateFlags = 0;
    bolt.target = BoltTarget{static_cast<GizmoBase*>(o), uint32_t(kTargetMagic) | kBoltTargetSet};
    EXPECT_EQ(Sweep(), 0u); // homing on nothing the obstacles know
}
} // namespace

namespace {
struct FillLog {
    int32_t stage = 0;
    int32_t query = -1;
};
FillLog gFill;

// The fill layers raise the level builder's own surface request; the level has no terrain, so
// its floor is 0.
class ObstacleFillTest : public ObstaclePlayTest {
protected:
    void SetUp() override
    {
        ObstaclePlayTest::SetUp();
        keptSurface_ = gBuilderSurface;
        keptMode_ = gBuilderMode;
        gBuilderSurface = BuilderSurfaceState{};
        gBuilderSurface.targetHeight = 0.0f;
        gBuilderSurface.requestedKind = 0;
        gBuilderMode = 0;
        gFill = FillLog{};
        gGizmoObstacle.builderPlayQuery = [](WorldInfo*, GizmoObstacle*) { return gFill.query; };
        gGizmoObstacle.builderStage = [](WorldInfo*) { return gFill.stage; };
    }
    void TearDown() override
    {
        gBuilderSurface = keptSurface_;
        gBuilderMode = keptMode_;
        ObstaclePlayTest::TearDown();
    }

private:
    BuilderSurfaceState keptSurface_;
    int32_t keptMode_ = 0;
};

TEST_F(ObstacleFillTest, AFillLayerStopsAtTheFloorAndRaisesTheLevel)
{
    GizmoObstacle* o = MakePlaying(9);
    o->fillKind = 2;
    o->position[1] = 0.01f; // the floor level + 0.01 stops
    GizmoObstacle_TriggerFill(&world, o);
    EXPECT_TRUE(ObstacleSets::Stopped(o));
    EXPECT_FALSE(ObstacleSets::Playing(o));
    EXPECT_EQ(gBuilderSurface.targetHeight, 0.01f);
    EXPECT_EQ(gBuilderSurface.requestedKind, 3);
    o->position[1] = 0.03f;
    GizmoObstacle_TriggerFill(&world, o);
    EXPECT_TRUE(ObstacleSets::Playing(o));
    EXPECT_EQ(ObstacleSets::Speed(o), 2.0f);
    // While the builder plays only the level follows.
    ObstacleSets::PutAt(o, kGameAnimAtStart);
    gBuilderMode = 1;
    o->position[1] = 2.0f;
    GizmoObstacle_TriggerFill(&world, o);
    EXPECT_EQ(gBuilderSurface.targetHeight, 2.0f);
    EXPECT_FALSE(ObstacleSets::Playing(o));
    EXPECT_FALSE(ObstacleSets::Stopped(o));

    // The builder's per-frame update runs only layers with time left, or all of them at stages 6 and 8.
    gFill = FillLog{};
    gBuilderMode = 0;
    gBuilderSurface.targetHeight = 0.0f;
    GizmoObstacle_UpdateFillLevels(&world, 0.1f);
    EXPECT_EQ(gBuilderSurface.targetHeight, 0.0f);
    gFill.query = 1;
    gFill.stage = 6;
    GizmoObstacle_UpdateFillLevels(&world, 0.1f);
    EXPECT_EQ(gBuilderSurface.targetHeight, 2.0f);
    EXPECT_FLOAT_EQ(o->kindSeconds, 0.9f);
    // The late update runs kind 9 as its trigger.
    gBuilderSurface.targetHeight = 0.0f;
    Obstacles()->PostUpdate(&world, 0.1f);
    EXPECT_EQ(gBuilderSurface.targetHeight, 2.0f);
}
} // namespace

namespace {
TEST_F(ObstacleLateUpdateTest, TriggerNamesResolveAtTheLateUpdateAndAgainAfterRelinking)
{
    // The game's own lookup: "player" is the first player's focus, looked up once per wait.
    CharacterInstance* const keptFocus = PlayerFocus1;
    CharacterInstance hero, stranger;
    PlayerFocus1 = &hero;
    GizmoObstacle* o = MakePlaying(3);
    std::strcpy(o->triggerCharacterName, "player");
    o->runtimeFlags |= kObstacleWaitsCharacter;
    Late();
    EXPECT_EQ(o->triggerCharacter, &hero);
    PlayerFocus1 = &stranger;
    Late();
    EXPECT_EQ(o->triggerCharacter, &hero) << "looked up once";
    Obstacles()->ResolveLinks(&world);
    Late();
    EXPECT_EQ(o->triggerCharacter, &stranger);
    std::strcpy(o->triggerCharacterName, "nobody");
    Obstacles()->ResolveLinks(&world);
    Late();
    EXPECT_EQ(o->triggerCharacter, nullptr) << "an unknown name stays unresolved";
    PlayerFocus1 = keptFocus;

    // Stopping a settling set takes its play state from where its objects stand.
    ObstacleSets::PutAt(o, kGameAnimBetween);
    ObstacleSets::MoveObjectsTo(o, float(ObstacleSets::kFrames));
    GizmoObstacle_StopAndSettle(o);
    EXPECT_EQ(o->PlayState(), kGameAnimBetween);
    // Only in the level the level table designates do "CHEST_SNAP" obstacles settle.
    std::strcpy(o->name, "chest_snap");
    LevelRecord designated{}, other{};
    LevelRecord* const keptLevel = world.level;
    const GizmoObstacleValues keptValues = gObstacleValues;
    world.level = &other;
    gObstacleValues.designatedLevel = &designated;
    Obstacles()->EndLoad(&world);
    EXPECT_EQ(o->settleFlags, 0u);
    world.level = &designated;
    Obstacles()->EndLoad(&world);
    world.level = keptLevel;
    gObstacleValues = keptValues;
    EXPECT_EQ(o->settleFlags, 1u);
    GizmoObstacle_StopAndSettle(o);
    EXPECT_EQ(o->PlayState(), kGameAnimAtEnd);
}
} // namespace

namespace {
struct LabelLog {
    int32_t icons = 0;
};
LabelLog gLabels;

TEST_F(ObstaclePlayTest, LabelsAndMirrorsOfShownObstacles)
{
    // The labels are printed by the game's text printer over the current camera, looking along +z.
    gLabels = LabelLog{};
    game::test::PrintedText printed;
    const RYCAMERA keptCamera = ryFrameState.currentCamera;
    ry::test::LookAlongZ(ryFrameState.currentCamera);
    gGizmoObstacle.drawStudIcon = [](float, float, float, uint8_t) { gLabels.icons++; };
    GizmoObstacle* studs = MakePlaying(8);
    studs->studValue = 12500;
    GizmoObstacle* counter = MakePlaying(13);
    counter->targetCount = 3;
    counter->currentCount = 1;
    counter->obstacleFlags = 0x40;
    counter->mirrorHeight = 1.5f;
    // The mirrored draw leaves where it drew the object: mirrored in the plane 1.5 above it.
    SceneObject* mirrored = counter->animSetPtr->objects->special->object;
    mirrored->SetVisible(1);
    auto mirroredAt = [mirrored] { return mirrored->drawn.cachedPosition[1]; };
    GizmoObstacle* timer = MakePlaying(12); // only while the builder plays
    timer->kindSeconds = 5.0f;
    for (GizmoObstacle* o : {studs, counter, timer})
        o->position[2] = 10.0f;
    Obstacles()->Draw(&world, 0.0f);
    const std::vector<game::test::PrintedText::Run> runs = printed.runs();
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_NE(runs[0].text.find("12"), std::string::npos);
    EXPECT_NE(runs[0].text.find("500"), std::string::npos);
    EXPECT_GT(runs[0].Red(), runs[0].Green()); // the stud total in amber
    EXPECT_GT(runs[0].Green(), 0);
    EXPECT_EQ(runs[0].Blue(), 0);
    EXPECT_EQ(runs[1].text, "1/3");
    EXPECT_GT(runs[1].Blue(), 0); // the counter in white
    EXPECT_EQ(runs[1].Red(), runs[1].Blue());
    EXPECT_EQ(runs[1].Green(), runs[1].Blue());
    EXPECT_EQ(gLabels.icons, 1);
    EXPECT_FLOAT_EQ(mirroredAt(), 3.0f);
    mirrored->drawn.cachedPosition[1] = 0.0f;
    for (GizmoObstacle* o : {studs, counter, timer})
        o->position[2] = -10.0f; // behind the camera: no label
    studs->stateFlags |= 0x80; // destroyed: no mirror either
    counter->stateFlags |= 0x80;
    Obstacles()->Draw(&world, 0.0f);
    EXPECT_EQ(printed.runs().size(), 2u);
    EXPECT_EQ(mirroredAt(), 0.0f);
    ryFrameState.currentCamera = keptCamera;

    EXPECT_EQ(GizmoObstacle_GetAnimDuration(Make(1)), 0.0f); // no set
}
} // namespace

namespace {
// The manager's update and draw run the game's plant-pot routines on its special obstacles: the
// update seats a plant in the pot action, the draw marks the pot a player carries a plant over.
TEST_F(ObstaclePlayTest, SpecialObstaclesRunThePlantPotUpdateAndMarker)
{
    const PotRuleServices keptRules = gPotRules;
    gPotRules.plantCreature = 30;
    gPotRules.potAction = 200;
    GizmoObstacle* pot = MakePlaying(0);
    pot->flags |= kGizmoVisible | kGizmoActive;
    std::strcpy(pot->sceneObjectName, "Pot01");
    CharacterInstance plant, carrier;
    plant.typeId = 30;
    plant.typeBlock.action.id = 200;
    pot->attached = &plant;
    Obstacles()->Update(&world, 0.0f);
    EXPECT_EQ(pot->potState & kPotOccupied, 0u) << "no special word: the game's update leaves it";
    pot->gameFlags = kSpecialPlantPot;
    Obstacles()->Update(&world, 0.0f);
    EXPECT_NE(pot->potState & kPotOccupied, 0u);

    pot->potState = 0;
    plant.typeBlock.action.id = kActionCarried;
    plant.carrier = &carrier;
    PlayerSlots[0] = &carrier;
    gPotMarker.shown = 0;
    Obstacles()->Draw(&world, 0.0f);
    EXPECT_EQ(gPotMarker.shown, 1);
    pot->flags &= ~kGizmoActive;
    Obstacles()->Draw(&world, 0.0f);
    EXPECT_EQ(gPotMarker.shown, 0) << "an inactive pot shows no marker";
    pot->attached = nullptr;
    gPotRules = keptRules;
}
} // namespace

namespace {
// The game's own routines behind the obstacles' bolt and stud hooks, over the level's real animation sets.
class ObstacleNeighboursTest : public ObstaclePlayTest {
protected:
    GizmoObstacle* Target(float x)
    {
        GizmoObstacle* o = MakePlaying(3);
        o->obstacleFlags = 0x800 | 0x4000; // hit triggers; only for owners with the first ability
        o->radius = 0.5f;
        o->centre[0] = x;
        o->centre[1] = o->centre[2] = 0.0f;
        return o;
    }
    // Player 1's character, of a type without abilities until a test gives it some.
    CharacterInstance* Hero()
    {
        entry_.params = &params_;
        hero_.entry = &entry_;
        hero_.stateFlags = kCharPlayerControlled;
        hero_.playerIndex = 0;
        PlayerSlots[0] = &hero_;
        return &hero_;
    }
    CharacterParams params_;
    CharListEntry entry_;
    CharacterInstance hero_;
};

TEST_F(ObstacleNeighboursTest, ABoltSweptIntoAnObstacleStartsItOnlyForAnOwnerWithTheAbility)
{
    GizmoObstacle* o = Target(0.0f);
    CharacterInstance& hero = *Hero();
    CharacterParams& params = params_;
    BoltType type;
    type.damage = 3;
    type.flags = kBoltNoDeflectedBolt; // a refused bolt fires no copy here
    Bolt bolt{};
    bolt.type = &type;
    bolt.flags = type.flags;
    bolt.owner = &hero;
    bolt.radius = 0.1f;
    bolt.position[2] = -1.0f;
    const float points[6] = {0.0f, 0.0f, -2.0f, 0.0f, 0.0f, -0.55f};
    const float lo[3] = {-1.0f, -1.0f, -3.0f}, hi[3] = {1.0f, 1.0f, 0.0f};
    const auto sweep = [&] { return Obstacles()->TestBoltOverlap(&world, nullptr, points, 2, 0.1f, lo, hi, &bolt, 0, nullptr); };

    EXPECT_EQ(sweep(), 1u) << "the bolt is used up on the obstacle";
    EXPECT_FALSE(o->stateFlags & 0x10) << "its owner lacks the ability";
    params.abilities[0] = 1;
    EXPECT_EQ(sweep(), 1u);
    EXPECT_TRUE(o->stateFlags & 0x10);
    EXPECT_EQ(o->pusher, &hero);

    // Locked on another obstacle, the bolt passes this one by.
    o->stateFlags &= ~0x10u;
    GizmoObstacle* other = Target(10.0f);
    bolt.target = BoltTarget{static_cast<GizmoBase*>(other), uint32_t(kTargetObstacle) | kBoltTargetSet};
    EXPECT_EQ(sweep(), 0u);
    EXPECT_FALSE(o->stateFlags & 0x10);
    bolt.target = BoltTarget{static_cast<GizmoBase*>(o), uint32_t(kTargetObstacle) | kBoltTargetSet};
    EXPECT_EQ(sweep(), 1u);
    EXPECT_TRUE(o->stateFlags & 0x10);
}

// The players the presence test sees carry their type's first ability bit, which obstacles
// flagged 0x4000 ask for.
TEST_F(ObstacleNeighboursTest, ThePlayersThePresenceTestSeesCarryTheirTypesFirstAbility)
{
    CharacterInstance* hero = Hero();
    ObstacleCharacter seen[8];
    ASSERT_EQ(GizmoObstacle_Characters(&world, true, seen, 8), 1);
    EXPECT_FALSE(seen[0].firstAbility);
    params_.abilities[0] = 1;
    ASSERT_EQ(GizmoObstacle_Characters(&world, true, seen, 8), 1);
    EXPECT_TRUE(seen[0].firstAbility);
    EXPECT_EQ(seen[0].identity, hero);
}

TEST_F(ObstacleNeighboursTest, AStudObstacleStartsOnceThePlayersOwnCountersReachItsValue)
{
    GizmoObstacle* o = MakePlaying(8);
    o->subKind = 2; // both players' counters
    o->studValue = 100;
    CharacterInstance first, second;
    PlayerSlots[0] = &first;
    PlayerSlots[1] = &second;
    gPlayerStudRecords[0].studs = 60;
    gPlayerStudRecords[1].studs = 30;
    GizmoObstacle_TriggerStuds(&world, o);
    EXPECT_FALSE(ObstacleSets::Playing(o));
    gPlayerStudRecords[1].studs = 40;
    GizmoObstacle_TriggerStuds(&world, o);
    EXPECT_TRUE(ObstacleSets::Playing(o));
    // A slot without a player counts nothing, whatever its record holds.
    ObstacleSets::PutAt(o, kGameAnimAtStart);
    PlayerSlots[1] = nullptr;
    GizmoObstacle_TriggerStuds(&world, o);
    EXPECT_FALSE(ObstacleSets::Playing(o));
    o->subKind = 0;
    o->studValue = 60;
    GizmoObstacle_TriggerStuds(&world, o);
    EXPECT_TRUE(ObstacleSets::Playing(o));
}
} // namespace
