// Magic targets read from "Magic" sections of real .giz bytes, over the level's
// own animation sets of level objects in a scene of the level's: the layouts by
// version, names and references, write-back, outputs, progress, re-arming, the
// disable switch and bolts.
#include "game/gizmos/GameGizmoTypes.h"
#include "game/gizmos/GizmoMagic.h"
#include "game/characters/ActionBlock.h"
#include "game/actions/BoltTypes.h"
#include "game/actions/Bolts.h"
#include "game/characters/CharacterInstance.h"

#include "game/gizmos/GizmoBlowUp.h"
#include "game/gizmos/GizmoFileBytes_test.h"
#include "game/gizmos/GizmoProgress.h"
#include "game/gizmos/GizmoTestSupport_test.h"
#include "game/gizmos/MagicTargetSetsTestSupport_test.h"
#include "gameapi/kine/KineObjects.h"
#include "gameapi/scene/SceneObject.h"
#include "gameapi/scene/SceneObjectAnim.h"
#include "physics/Entity.h"
#include "physics/testing/BoxBody.h"
#include "ry2api/ry3d/ryscenefile.h"
#include "ry2api/ry3d/ryspecial.h"
#include "game/levels/LevelTable.h"
#include "game/app/DovanConfig.h"
#include "game/app/GameConfig.h"
#include "game/app/GameHookRecords.h"
#include "game/basics/GameMaths.h"
#include "game/app/GameRuleHooks.h"
#include "game/app/GameRules.h"
#include "game/app/GameServices.h"
#include "game/app/KuboGame.h"
#include "ry2api/ry3d/rycamerapool.h"
#include "ry2api/ry3d/ryframestate.h"
#include "ry2api/rycore/ryfile/RyFileTestSupport_test.h"

#include "game/gizmos/Sparkles.h"
#include "game/levels/EffectSlots.h"
#include "gameapi/effects/objects/part/ParticleClocks.h"
#include "gameapi/effects/objects/part/ParticleSystem.h"
#include "gameapi/effects/objects/part/ParticleTestSupport_test.h"
#include "game/sound/GameSfx.h"
#include "gameapi/sound/SfxTestSupport_test.h"
#include "game/controls/GamePadsTestSupport_test.h"
#include "game/pickups/StudsInFlightTestSupport_test.h"
#include "game/spells/MagicCasting.h"
#include "gameapi/kine/CollisionQueries.h"
#include "physics/Agent.h"
#include "physics/KineScene.h"
#include "physics/KineSolver.h"
#include <gtest/gtest.h>

#include <cstring>
#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {
using namespace gizmo_test;

constexpr GizmoTypeTableRow kMagicTypes[] = {
    {RegisterTestA, nullptr}, {Blowup_Register, nullptr}, {Magic_Register, nullptr}, {nullptr, nullptr}};
constexpr int32_t kTypeBlowUp = 1, kTypeMagic = 2;

// The level's samples: the records name the last three (samples 3, 4 and 5).
const std::vector<std::string> kSamples = {"drip", "creak", "wind", "hum", "arrive", "back"};

// The level's scene: the finished models "rock_b" and "boulderb", then one
// engine special for each level object the test makes, a sphere of radius 1.
struct LevelScene {
    static constexpr int32_t kModels = 2;
    static constexpr int32_t kObjects = 24;
    LevelScene()
    {
        for (RySpecial& e : specials) {
            e.flags = RY_SPECIAL_VISIBLE | RY_SPECIAL_SHOWN;
            e.instance = -1;
            e.sphereRadius = 1.0f;
            for (int i = 0; i < 4; ++i)
                e.matrix.m[i][i] = 1.0f;
        }
        specials[0].namePtr = "rock_b";
        specials[1].namePtr = "boulderb";
        display.specialCount = kModels + kObjects;
        display.specials = specials;
        scene.displayRecord = &display;
    }
    RyHSpecial Model(int32_t index) { return RyHSpecial{&scene, &specials[index]}; }
    RySpecial specials[kModels + kObjects] = {};
    RySceneDisplay display{};
    RyGScene scene;
};

// The three sample names and the blow-up name, written in a record's layout.
struct Fields {
    std::string name = "target";
    uint32_t flags = 0;
    int8_t group = -1;
    int8_t order = 0;
    std::vector<std::string> objects = {"rock_a"};
    std::string sounds[3] = {"hum", "arrive", "back"};
    std::string blowUp;
};

// One record in the layout of the version, from the field table of the type.
Giz Record(int32_t v, const Fields& f)
{
    Giz g;
    if (v <= 17) {
        char raw[16] = {};
        std::memcpy(raw, f.name.data(), std::min<size_t>(f.name.size(), 16));
        g.raw(raw, 16);
    } else {
        g.str(f.name);
    }
    g.vec(1, 2, 3);
    if (v == 1)
        g.vec(0, 0, 0);
    g.f32(0.0f); // returnDelay
    if (v >= 8)
        g.f32(0.0f); // holdTime
    g.f32(3.0f);
    if (v == 1)
        g.vec(0, 0, 0).i16(0);
    g.i32(int32_t(f.flags)).i8(f.group);
    if (v >= 11)
        g.i8(f.order);
    g.i8(9); // fileByte
    if (v == 1)
        g.i8(0);
    g.i8(3).i8(int8_t(f.objects.size()));
    for (const std::string& o : f.objects) {
        g.str(o).f32(0.0f).f32(30.0f).i32(0);
        if (v >= 9 && !o.empty())
            g.i16(17);
    }
    g.f32(1.0f).f32(1.0f);
    if (v >= 6)
        g.f32(0.0f);
    if (v >= 7)
        g.f32(1.5f);
    if (v >= 3)
        g.f32(0.25f);
    if (v == 4)
        g.i16(-1);
    else if (v > 4)
        g.i8(0);
    if (v >= 4)
        g.i16(25).i16(10).i16(20).vec(0, 1, 0);
    if (v >= 10)
        g.f32(2.0f);
    if (v >= 14)
        for (const std::string& s : f.sounds)
            g.str(s);
    if (v >= 17)
        g.f32(0.75f);
    if (v >= 20)
        g.str(f.blowUp);
    if (v >= 19)
        g.str(f.name).vec(1, 2, 3).u8(1).u8(0).i32(0).u8(0);
    return g;
}

class MagicTest : public GizmoFixture {
public:
    const GizmoTypeTableRow* Types() const override { return kMagicTypes; }
    void SetUp() override
    {
        GizmoFixture::SetUp();
        // The level's objects play their 30 frames in ten game frames.
        Game_FrameTime = kDt;
        anims_ = std::make_unique<LevelAnimSets>(world);
        anims_->frameRate = 30.0f;
        sounds_.emplace(kSamples);
        ASSERT_TRUE(sounds_->ok());
        ASSERT_EQ(sounds_->Index("hum"), 3);
        // A physics world: the objects' bodies tag them.
        KineAgentTable_Fill();
        KineSolver::Create();
        physics_ = std::make_unique<KineScene>(64);
        keptPhysics_ = Collision_GetWorld();
        Collision_SetWorld(physics_.get());
    }
    void TearDown() override
    {
        GizmoFixture::TearDown(); // the targets let go of their sets first
        anims_.reset();
        bodyObjects_.clear(); // the level objects with bodies go after their specials
        gSpecialRigidClass = keptRigidClass_;
        gGizmoMagicSettings = GizmoMagicSettings{};
        GizmoMagic_ResetEligibleCount();
        Game_FrameTime = savedFrameTime_;
        sounds_.reset();
        Collision_SetWorld(keptPhysics_);
        physics_.reset();
    }
    // The strengths the players' pads were asked for since the last look.
    std::vector<float> Rumbles()
    {
        std::vector<float> out = rumbles_.Strengths();
        rumbles_.calls.clear();
        return out;
    }
    GizmoMagicManager* Magic() { return static_cast<GizmoMagicManager*>(GizmoSys_GetManager(sys, kTypeMagic)); }
    static Giz File(int32_t v, const std::vector<Giz>& records)
    {
        Giz section;
        section.i8(int8_t(v)).i16(int16_t(records.size()));
        for (const Giz& r : records)
            section.raw(r.bytes.data(), r.bytes.size());
        Giz file;
        file.i32(11).section("Magic", section).i32(0).u8(0);
        return file;
    }
    // The level object of the name, where the records stand, posed at the first of its 30 frames (made once).
    KuboSpecial* Object(const std::string& name)
    {
        if (KuboSpecial* s = made_.count(name) ? made_[name] : nullptr)
            return s;
        EXPECT_LT(madeCount_, LevelScene::kObjects);
        auto* object = new SceneObject(nullptr, scene_.Model(LevelScene::kModels + madeCount_++), kSceneClass);
        object->SetName(name.c_str());
        object->anim = new SceneObjectAnim;
        object->anim->owner = object;
        object->anim->frameCount = 30;
        object->anim->speed = anims_->frameRate;
        KuboSpecial* s = SpecialSystem_CreateSpecial(&anims_->specials, object, kSceneClass);
        const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1};
        s->SetMatrix(m);
        s->GotoAnimTime(1.0f);
        return made_[name] = s;
    }
    // A still level object of the rigid class with a body of its own (a one-unit box); the body's engine id.
    intptr_t BodyObject(const std::string& name)
    {
        constexpr int32_t kRigid = 4;
        gSpecialRigidClass = kRigid;
        auto object = std::make_unique<RigidObject>(nullptr, scene_.Model(LevelScene::kModels + madeCount_++), kRigid);
        object->SetName(name.c_str());
        KineMatrix pose = KineIdentity();
        pose.row[3] = KineVec(1.0f, 2.0f, 3.0f);
        RigidBody* body = kinetest::MakeBoxBody(KineVec(0.5f, 0.5f, 0.5f, 0), pose, 1.0f);
        body->user = static_cast<Placeable*>(object.get());
        object->body = body;
        float m[16];
        std::memcpy(m, &pose, sizeof m);
        object->SetMatrix(m);
        made_[name] = SpecialSystem_CreateSpecial(&anims_->specials, object.get(), kRigid);
        bodyObjects_.push_back(std::move(object));
        return reinterpret_cast<intptr_t>(static_cast<Entity*>(body));
    }
    // The speed the set plays its first object at, in the target's own units (the object's rate taken out).
    float Speed(GizmoMagic* t)
    {
        KuboSpecial* s = GizmoMagic_ObjectSpecial(t->animSet, 0);
        return s ? s->GetAnimSpeed() / anims_->frameRate : 0.0f;
    }
    int32_t State(GizmoMagic* t) { return GizmoMagic_SetState(t->animSet); }
    std::vector<GizmoMagic*> Load(int32_t v, const std::vector<Fields>& fields)
    {
        std::vector<Giz> records;
        for (const Fields& f : fields) {
            records.push_back(Record(v, f));
            for (const std::string& o : f.objects)
                if (!o.empty())
                    Object(o);
        }
        EXPECT_TRUE(LoadGizBytes(File(v, records).bytes));
        return Targets();
    }
    std::vector<GizmoMagic*> Targets()
    {
        std::vector<GizmoMagic*> out;
        for (GizmoBase* g = Magic()->gizmos.First(); g; g = CSListHeader<GizmoBase>::Next(g))
            out.push_back(static_cast<GizmoMagic*>(g));
        return out;
    }
    void Fresh()
    {
        GizmoSys_Destroy(sys);
        sys = CreateGizmoSys(&world, &cursor, &end);
    }

    // Frames of the update, each followed by the sets' own playing.
    void Frames(int32_t n, const std::vector<std::pair<GizmoMagic*, CharacterInstance*>>& casters = {})
    {
        for (int32_t i = 0; i < n; ++i) {
            for (const auto& c : casters)
                c.first->user = c.second;
            Magic()->LateUpdate(&world, kDt);
            anims_->Frame();
            for (std::string& name : sounds_->TakeStarted())
                heard.push_back(std::move(name));
        }
    }
    static constexpr float kDt = 0.1f;

    static constexpr int32_t kSceneClass = 3;
    float savedFrameTime_ = Game_FrameTime;
    LevelScene scene_;
    std::unique_ptr<LevelAnimSets> anims_;
    std::map<std::string, KuboSpecial*> made_;
    int32_t madeCount_ = 0;
    std::vector<std::unique_ptr<RigidObject>> bodyObjects_;
    const int32_t keptRigidClass_ = gSpecialRigidClass;
    std::optional<ry::test::SoundScope> sounds_;
    std::unique_ptr<KineScene> physics_;
    KineScene* keptPhysics_ = nullptr;
    // The first two players, each with a pad that records its rumbles.
    PadRumbleRecorder rumbles_;
    PadPlayerInSlot player0_{0}, player1_{1};
    // Two casters.
    CharacterInstance casterBody_{}, secondBody_{};
    CharacterInstance* const kCaster = &casterBody_;
    CharacterInstance* const kSecond = &secondBody_;
    std::vector<std::string> heard; // the samples the frames started
};


TEST_F(MagicTest, RegistersTheTypeWithItsFlagsAndProgressDefaults)
{
    const GizmoTypeRecord* r = GizmoTypes_Record(kTypeMagic);
    ASSERT_NE(r, nullptr);
    EXPECT_STREQ(r->name, "Magic");
    EXPECT_EQ(r->hooks.flags, 0x4380u);
    EXPECT_EQ(r->hooks.resetProgress, GizmoMagic_SetProgressDefaults);
    EXPECT_EQ(GizmoMagic_TypeId, kTypeMagic);
    EXPECT_EQ(Magic()->GetSectionVersion(), 20u);
}

TEST_F(MagicTest, StackOrderLineOfSightAndSoundsByVersion)
{
    struct Row {
        int32_t version;
        int8_t order;
        int8_t mask;
        bool lineOfSightAdded;
        uint16_t hold;
    } rows[] = {
        {10, 3, 0, true, kMagicNoSound},  // no stack order yet
        {11, 3, 4, true, kMagicNoSound},  // a position, made a mask
        {11, 8, -128, true, kMagicNoSound},
        {11, 9, 0, true, kMagicNoSound},  // past the mask: any position
        {12, 5, 5, true, kMagicNoSound},  // a mask as written
        {13, 5, 5, false, kMagicNoSound},
        {14, 5, 5, false, kMagicNoSound}, // names read, not looked up
        {15, 5, 5, false, 3},
        {20, 6, 6, false, 3},
    };
    for (const Row& row : rows) {
        Fresh();
        Fields f;
        f.order = row.order;
        auto t = Load(row.version, {f});
        ASSERT_EQ(t.size(), 1u) << row.version;
        EXPECT_EQ(t[0]->stackOrderMask, row.mask) << row.version;
        EXPECT_EQ((t[0]->magicFlags & kMagicLineOfSight) != 0, row.lineOfSightAdded) << row.version;
        EXPECT_EQ(t[0]->holdSound, row.hold) << row.version;
        EXPECT_EQ(t[0]->returnSound, row.hold == kMagicNoSound ? kMagicNoSound : 5) << row.version;
        EXPECT_STREQ(t[0]->name, "target") << row.version;
        EXPECT_EQ(t[0]->fileByte, 9);
        EXPECT_EQ(t[0]->fileFloat, row.version >= 17 ? 0.75f : 1.0f);
        EXPECT_EQ(t[0]->rewardCount, 25);
        EXPECT_EQ(t[0]->rewardSpread, row.version >= 10 ? 2.0f : 1.75f);
        ASSERT_EQ(GizmoMagic_SetObjectCount(t[0]->animSet), 1) << row.version;
        EXPECT_STREQ(GizmoMagic_ObjectName(t[0]->animSet, 0), "rock_a") << row.version;
    }
}

TEST_F(MagicTest, ANewTargetSpreadsItsRewardWideInALevelWithFlagBitZero)
{
    for (const bool wide : {false, true}) {
        levelRecord.flags = wide ? kLevelConfigured : 0u;
        auto* t = static_cast<GizmoMagic*>(GizmoManager::CreateGizmo(Magic(), &world, nullptr, 0, 0));
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->rewardSpread, wide ? 12.0f : 1.75f) << wide;
    }
    levelRecord.flags = 0;
}

TEST_F(MagicTest, OldLayoutsReadTheirOwnRows)
{
    for (int32_t v : {1, 3, 4, 6, 8}) {
        Fresh();
        auto t = Load(v, {Fields{}});
        ASSERT_EQ(t.size(), 1u) << v;
        EXPECT_EQ(t[0]->targetRange, 3.0f) << v;
        EXPECT_EQ(t[0]->forwardSpeed, 1.0f) << v;
        EXPECT_EQ(t[0]->shadowOffset, v >= 3 ? 0.25f : 0.0f) << v;
        EXPECT_EQ(t[0]->effectScale, v >= 7 ? 1.5f : 1.0f) << v;
        EXPECT_EQ(t[0]->legacyTrigger, -1) << v;
        EXPECT_EQ(t[0]->rewardAngleZ, v >= 4 ? 20 : 0) << v;
        EXPECT_FALSE(GizmoFile_Overrun()) << v;
    }
}

TEST_F(MagicTest, SwapSpecialIsTheNameUpToItsFirstUnderscoreAndB)
{
    char out[80];
    GizmoMagic_SwapName("rock_a_top", out, sizeof out);
    EXPECT_STREQ(out, "rock_b");
    GizmoMagic_SwapName("boulder", out, sizeof out);
    EXPECT_STREQ(out, "boulderb");
    GizmoMagic_SwapName(std::string(70, 'x').c_str(), out, sizeof out);
    EXPECT_EQ(std::strlen(out), 64u);

    // The finished model is the first object's swap name the object's scene holds.
    Fields f;
    f.flags = kMagicSwap;
    f.objects = {"pebble", "boulder"};
    auto t = Load(20, {f});
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(t[0]->swapSpecial.scene, &scene_.scene);
    EXPECT_EQ(t[0]->swapSpecial.special, &scene_.specials[1]) << "no \"pebbleb\": \"boulderb\"";
    Fresh();
    f.objects = {"rock_a_top", "boulder"};
    t = Load(20, {f});
    EXPECT_EQ(t[0]->swapSpecial.special, &scene_.specials[0]) << "\"rock_b\", before the second object's";

    Fresh();
    f.flags = 0;
    t = Load(20, {f});
    EXPECT_EQ(t[0]->swapSpecial.special, nullptr); // only a swapping target looks
}

TEST_F(MagicTest, VersionTwentyWritesBackByteForByte)
{
    ry::test::FileLayerRoot root;
    Fields a;
    a.flags = kMagicSwap | kMagicShadow;
    a.group = 2;
    a.order = 6;
    a.objects = {"rock_a", "rock_c"};
    a.blowUp = "crate";
    Fields b;
    b.name = "second";
    b.sounds[1] = "";
    const std::string bytes = File(20, {Record(20, a), Record(20, b)}).bytes;
    ASSERT_TRUE(LoadGizBytes(bytes));
    ASSERT_EQ(Targets().size(), 2u);
    ASSERT_TRUE(SaveGizmoSys(sys, &world, "lvl", nullptr));
    EXPECT_EQ(root.Read("lvl"), bytes);
}

TEST_F(MagicTest, BlowUpReferenceResolvesOnlyByName)
{
    auto* crate = GizmoManager::CreateGizmo(GizmoSys_GetManager(sys, kTypeBlowUp), &world, nullptr, 0, 0);
    std::strcpy(crate->name, "crate");
    Fields hit, miss, none;
    hit.blowUp = "CRATE";
    miss.blowUp = "barrel";
    auto t = Load(20, {hit, miss, none});
    ASSERT_EQ(t.size(), 3u);
    EXPECT_EQ(t[0]->magicState & kMagicUnresolved, 0u);
    ASSERT_NE(t[0]->blowUpRef, nullptr);
    EXPECT_EQ(t[0]->blowUpRef->id, reinterpret_cast<uintptr_t>(crate));
    EXPECT_NE(t[1]->magicState & kMagicUnresolved, 0u);
    EXPECT_EQ(t[1]->blowUpRef->id, 0u);
    EXPECT_EQ(t[2]->blowUpRef, nullptr);
    EXPECT_EQ(t[2]->magicState & kMagicUnresolved, 0u);
}

TEST_F(MagicTest, MalformedSectionsStopAtTheirEnd)
{
    // A raw name without terminator ends at 15 characters.
    Fields longName;
    longName.name = "abcdefghijklmnopq";
    auto t = Load(12, {longName});
    ASSERT_EQ(t.size(), 1u);
    EXPECT_STREQ(t[0]->name, "abcdefghijklmno");

    // A string past its field is cut and the rest skipped; unknown samples stay unset.
    Fresh();
    Fields wide;
    wide.name = std::string(40, 'n');
    wide.sounds[0] = "nosuch";
    t = Load(20, {wide});
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(std::strlen(t[0]->name), 31u);
    EXPECT_EQ(t[0]->holdSound, kMagicNoSound);
    EXPECT_EQ(t[0]->arriveSound, 4);

    // An object count past the section, and every cut of a record: no read past the bound.
    const Giz whole = Record(20, Fields{});
    for (size_t cut = 0; cut < whole.bytes.size(); cut += 3) {
        Fresh();
        Giz part;
        part.raw(whole.bytes.data(), cut);
        Giz section;
        section.i8(20).i16(5).raw(part.bytes.data(), part.bytes.size());
        Giz file;
        file.i32(11).section("Magic", section).i32(0).u8(0);
        LoadGizBytes(file.bytes);
        EXPECT_LE(Targets().size(), 1u);
    }
    Fresh();
    Giz lying;
    lying.str("x").vec(0, 0, 0).f32(0).f32(0).f32(3).i32(0).i8(-1).i8(0).i8(0).i8(3).i8(100).str("only");
    Giz section;
    section.i8(20).i16(1).raw(lying.bytes.data(), lying.bytes.size());
    Giz file;
    file.i32(11).section("Magic", section).i32(0).u8(0);
    LoadGizBytes(file.bytes);
    ASSERT_EQ(Targets().size(), 1u);
    EXPECT_LE(GizmoMagic_SetObjectCount(Targets()[0]->animSet), 1);
}

TEST_F(MagicTest, OutputsAnswerOnlyWhenOnOrForced)
{
    auto t = Load(20, {Fields{}})[0];
    GameAnimSet_JumpToEnd(t->animSet);
    t->magicState |= kMagicHadCaster | kMagicDestroyed;
    t->SetVisible(0);
    t->SetFlag(kGizmoActive, 0);
    for (int32_t i = 0; i < kMagicOutputs + 2; ++i)
        EXPECT_EQ(t->GetOutput(i, 0), 0u) << i;
    EXPECT_EQ(t->GetOutput(0, 1), 1u);
    EXPECT_EQ(t->GetOutput(5, 1), 1u);
    EXPECT_EQ(t->GetOutput(7, 1), 1u);
    EXPECT_EQ(t->GetOutput(8, 1), 0u);
    EXPECT_EQ(t->GetOutput(9, 1), 0u);
    EXPECT_STREQ(t->GetOutputName(5), "Destroyed/Thrown");
    EXPECT_EQ(t->GetOutputName(8), nullptr);

    t->SetVisible(1);
    t->SetFlag(kGizmoActive, 1);
    EXPECT_EQ(t->GetOutput(0, 0), 1u);
    EXPECT_EQ(t->GetOutput(1, 0), 1u);
    EXPECT_EQ(t->GetOutput(2, 0), 0u);
    EXPECT_EQ(t->GetOutput(3, 0), 0u); // no group
    t->magicState |= kMagicSpringBack;
    EXPECT_EQ(t->GetOutput(7, 0), 0u);

    // "Complete": at end, unless released at once, holding or waiting to swap.
    EXPECT_EQ(t->GetOutput(6, 0), 1u);
    t->magicFlags |= kMagicReleaseAtOnce;
    EXPECT_EQ(t->GetOutput(6, 0), 0u);
    t->magicFlags &= ~kMagicReleaseAtOnce;
    t->holdTime = 1.0f;
    EXPECT_EQ(t->GetOutput(6, 0), 0u);
    t->magicState |= kMagicHoldReached;
    EXPECT_EQ(t->GetOutput(6, 0), 1u);
    t->magicFlags |= kMagicSwap;
    EXPECT_EQ(t->GetOutput(6, 0), 0u);
    t->magicState |= kMagicSwapped;
    EXPECT_EQ(t->GetOutput(6, 0), 1u);
    t->magicState |= kMagicFlipped; // the end is the start pose now
    EXPECT_EQ(t->GetOutput(6, 0), 0u);
    GameAnimSet_JumpToStart(t->animSet);
    EXPECT_EQ(t->GetOutput(6, 0), 1u);
}

TEST_F(MagicTest, ProgressRoundTripsSevenArraysAndCountsGroups)
{
    Fields a, b, c;
    a.group = 1;
    b.group = 1;
    c.group = 8; // no group
    auto t = Load(20, {a, b, c});
    ASSERT_EQ(t.size(), 3u);
    GizmoProgress* p = Magic()->CreateProgress(&world);
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->count, 7);
    EXPECT_EQ(p->items[0]->GetBit(2), 1);
    EXPECT_EQ(p->items[1]->GetBit(0), 1);
    EXPECT_EQ(p->items[4]->GetBit(1), 0);

    t[0]->SetFlag(kGizmoActive, 0);
    t[1]->SetFlag(kGizmoVisible, 0);
    t[1]->magicState |= kMagicRewardDropped | kMagicFinished | kMagicDestroyed;
    t[2]->magicState |= kMagicSwapped | kMagicCompleting;
    Magic()->SaveProgress(&world, p);
    for (GizmoMagic* g : t) {
        g->SetFlag(kGizmoActive | kGizmoVisible, 1);
        g->magicState = 0;
    }
    Magic()->LoadProgress(&world, p);
    EXPECT_EQ(t[0]->flags & kGizmoActive, 0u);
    EXPECT_NE(t[0]->flags & kGizmoVisible, 0u);
    EXPECT_EQ(t[1]->flags & kGizmoVisible, 0u);
    EXPECT_EQ(t[1]->magicState & (kMagicRewardDropped | kMagicFinished | kMagicDestroyed),
              kMagicRewardDropped | kMagicFinished | kMagicDestroyed);
    EXPECT_EQ(t[2]->magicState & (kMagicSwapped | kMagicCompleting), kMagicSwapped | kMagicCompleting);
    EXPECT_EQ(t[0]->group, &Magic()->groups[1]);
    EXPECT_EQ(Magic()->groups[1].total, 2);
    EXPECT_EQ(t[2]->group, nullptr);

    // Defaults: arrays 0 and 1 set, 2 to 6 cleared.
    GizmoMagic_SetProgressDefaults(&world, p);
    for (int32_t a2 = 0; a2 < 7; ++a2)
        for (int32_t i = 0; i < 3; ++i)
            EXPECT_EQ(p->items[a2]->GetBit(i), a2 < 2 ? 1 : 0) << a2 << " " << i;
    delete p;
}

TEST_F(MagicTest, ResetAndSetActiveRearmTheTarget)
{
    // Its first object has a body; the second plays.
    const intptr_t body = BodyObject("rock_a");
    Fields f;
    f.objects = {"rock_a", "slab"};
    auto t = Load(20, {f})[0];
    ASSERT_EQ(GizmoMagic_SetObjectCount(t->animSet), 2);
    t->claim = 5;
    t->magicState = kMagicUnresolved | kMagicFinished | kMagicRewardDropped | 0x1000000;
    t->Reset(&world);
    EXPECT_EQ(t->claim, 0u);
    EXPECT_EQ(t->magicState, kMagicUnresolved | kMagicTagged | 0x1000000);
    EXPECT_EQ(GizmoMagic_HasTaggedObject(t, body), 1);
    EXPECT_EQ(GizmoMagic_HasTaggedObject(t, body + 16), 0);
    EXPECT_EQ(GizmoMagic_HasTaggedObject(t, -1), 0);

    t->magicState |= kMagicFinished | kMagicRewardDropped | kMagicHoldReached | kMagicDestroyed;
    t->holdTimer = 2.0f;
    GameAnimSet_JumpToEnd(t->animSet);
    t->SetActive(1); // already active: the objects stay where they are
    EXPECT_EQ(State(t), kGameAnimAtEnd);
    EXPECT_EQ(t->magicState & (kMagicFinished | kMagicHoldReached | kMagicDestroyed), 0u);
    EXPECT_NE(t->magicState & kMagicRewardDropped, 0u);
    EXPECT_EQ(t->holdTimer, 0.0f);
    t->SetActive(0);
    t->magicFlags |= kMagicRearmReward;
    EXPECT_EQ(State(t), kGameAnimAtEnd) << "switched off where it stands";
    t->SetActive(1);
    EXPECT_EQ(State(t), kGameAnimAtStart) << "switched on: stopped at its start";
    EXPECT_FALSE(GizmoMagic_ObjectSpecial(t->animSet, 1)->IsAnimFlag24()) << "and not played";
    EXPECT_EQ(t->magicState & kMagicRewardDropped, 0u);
}

TEST_F(MagicTest, DisableSwitchPlaysBackAndAnswersItsQuery)
{
    auto t = Load(20, {Fields{}})[0];
    GameAnimSet_JumpToEnd(t->animSet); // played to its end, so that a play back shows
    EXPECT_EQ(t->Switch(1, 1), 1u); // would change
    EXPECT_EQ(t->Switch(0, 1), 0u);
    EXPECT_EQ(t->Switch(1, 0), 1u);
    EXPECT_NE(t->magicState & kMagicDisabled, 0u);
    EXPECT_EQ(t->flags & kGizmoActive, 0u);
    EXPECT_EQ(t->Switch(1, 1), 0u);
    EXPECT_LT(Speed(t), 0.0f) << "disabled: played back";
    anims_->Frame(); // off its end
    t->Switch(0, 0);
    EXPECT_NE(t->flags & kGizmoActive, 0u);
    EXPECT_GT(Speed(t), 0.0f) << "enabled: played forward";
    EXPECT_TRUE(GizmoMagic_ObjectSpecial(t->animSet, 0)->IsAnimFlag24());
}

TEST_F(MagicTest, BoltsCompleteOrDestroyOnlyWhenTheTargetReacts)
{
    Fields plain, completes, destroys;
    plain.objects = {"rock_0"};
    completes.objects = {"rock_1"};
    destroys.objects = {"rock_2"};
    completes.flags = kMagicBoltCompletes;
    destroys.flags = kMagicBoltDestroys;
    auto t = Load(20, {plain, completes, destroys});
    t[2]->SetVisible(1);
    ASSERT_FALSE(GizmoMagic_ObjectHidden(t[2]->animSet, 0));
    EXPECT_EQ(GizmoMagic_HitByBolt(t[0], 0), 0);
    EXPECT_EQ(GizmoMagic_HitByBolt(t[1], 0), 1);
    EXPECT_NE(t[1]->magicState & kMagicCompleting, 0u);
    EXPECT_EQ(GizmoMagic_HitByBolt(t[2], 1), 1);
    EXPECT_NE(t[2]->magicState & kMagicDestroyed, 0u);
    EXPECT_EQ(State(t[2]), kGameAnimAtEnd);
    EXPECT_TRUE(GizmoMagic_ObjectHidden(t[2]->animSet, 0));
    EXPECT_EQ(State(t[0]), kGameAnimAtStart) << "the others stay";
    EXPECT_EQ(GizmoMagic_HitByBolt(t[2], 1), 0); // once destroyed, no more
    // Each reaction rumbles the pad of the player whose bolt it was.
    ASSERT_EQ(rumbles_.calls.size(), 2u);
    EXPECT_EQ(rumbles_.calls[0].pad, &player0_.pad.record);
    EXPECT_EQ(rumbles_.calls[1].pad, &player1_.pad.record);
    EXPECT_EQ(Rumbles(), (std::vector<float>{0.1f, 0.1f}));
    EXPECT_EQ(GizmoMagic_SumRewards(&world), 75);
}

TEST_F(MagicTest, SoundsAreCollectedOnceIntoABoundedListAndTheLevelsPreload)
{
    Fields a, b;
    b.sounds[0] = "arrive";
    Load(20, {a, b});
    uint16_t list[4] = {};
    EXPECT_EQ(Magic()->CollectSounds(list, 0, 4), 3);
    EXPECT_EQ(list[0], 3);
    EXPECT_EQ(Magic()->CollectSounds(list, 0, 2), 2);
    // The level's sound preload takes the same samples into the level's list.
    LevelSfxList_Clear(&world.levelSfx);
    Magic()->PreloadSounds(&world, 0, 0, 0);
    ASSERT_EQ(world.levelSfx.count, 3);
    EXPECT_EQ(world.levelSfx.entries[0].sample, 3);
}

// ---- the frame's update

TEST_F(MagicTest, ReleasedAtItsEndItStaysUnlessReleasedAtOnceOrDelayed)
{
    Fields stays, releases, delayed;
    stays.objects = {"rock_0"};
    releases.objects = {"rock_1"};
    delayed.objects = {"rock_2"};
    releases.flags = kMagicReleaseAtOnce;
    auto t = Load(20, {stays, releases, delayed});
    t[2]->returnDelay = 0.5f;
    Magic()->LoadProgress(&world, nullptr);
    Frames(15, {{t[0], kCaster}, {t[1], kCaster}, {t[2], kCaster}});
    for (GizmoMagic* g : t)
        ASSERT_EQ(State(g), kGameAnimAtEnd) << g->name;
    Frames(3);
    EXPECT_EQ(State(t[2]), kGameAnimAtEnd); // still counting its delay
    Frames(30);
    EXPECT_EQ(State(t[0]), kGameAnimAtEnd);
    EXPECT_EQ(State(t[1]), kGameAnimAtStart);
    EXPECT_EQ(State(t[2]), kGameAnimAtStart);
    EXPECT_EQ(t[0]->GetOutput(6, 0), 1u);
    EXPECT_EQ(t[1]->GetOutput(6, 0), 0u);
}

TEST_F(MagicTest, AHoldIsReachedOnceAndTheFinishRunsOncePerArming)
{
    Fields f;
    auto t = Load(20, {f})[0];
    Magic()->LoadProgress(&world, nullptr);
    t->holdTime = 0.3f;
    // Its reward flies out as real stud parts (with no player in play to take them at once).
    MenuPlayers noPlayers;
    pickup_test::StudsInFlight studs;
    Frames(12, {{t, kCaster}});
    EXPECT_EQ(State(t), kGameAnimAtEnd);
    EXPECT_EQ(t->magicState & kMagicHoldReached, 0u); // at the end, still holding
    EXPECT_EQ(t->GetOutput(6, 0), 0u);
    EXPECT_TRUE(studs.Parts().empty());
    Frames(4, {{t, kCaster}});
    EXPECT_NE(t->magicState & kMagicHoldReached, 0u);
    EXPECT_EQ(t->holdTimer, 0.0f);
    Frames(10, {{t, kCaster}});
    Frames(10);
    const size_t oneReward = studs.Parts().size();
    EXPECT_GT(oneReward, 0u);
    EXPECT_NE(t->magicState & kMagicFinished, 0u);
    EXPECT_EQ(t->GetOutput(6, 0), 1u);

    // Re-armed without the reward flag: the finish again, the reward not.
    t->SetActive(0);
    t->SetActive(1);
    EXPECT_EQ(State(t), kGameAnimAtStart) << "re-armed at its start";
    Frames(20, {{t, kCaster}});
    EXPECT_EQ(studs.Parts().size(), oneReward);
    EXPECT_NE(t->magicState & kMagicFinished, 0u);
    t->magicFlags |= kMagicRearmReward;
    t->SetActive(0);
    t->SetActive(1);
    EXPECT_EQ(State(t), kGameAnimAtStart);
    Frames(20, {{t, kCaster}});
    EXPECT_EQ(studs.Parts().size(), 2 * oneReward);
}

TEST_F(MagicTest, FinishingBreaksTheResolvedDestroyableAtTheCentre)
{
    auto* crate = GizmoManager::CreateGizmo(GizmoSys_GetManager(sys, kTypeBlowUp), &world, nullptr, 0, 0);
    std::strcpy(crate->name, "crate");
    Fields hit, miss;
    hit.objects = {"rock_0"};
    miss.objects = {"rock_1"};
    hit.blowUp = "crate";
    miss.blowUp = "barrel";
    auto t = Load(20, {hit, miss});
    Magic()->LoadProgress(&world, nullptr);
    ASSERT_FALSE(GizmoMagic_ObjectHidden(t[0]->animSet, 0));
    // The crate breaks with a sound of its own; a copy of it breaks, the placed crate stays.
    static BlowUpData crateData;
    crateData = BlowUpData{};
    crateData.sound = uint16_t(sounds_->Index("creak"));
    auto* crateBlowUp = dynamic_cast<BlowUp*>(crate);
    ASSERT_NE(crateBlowUp, nullptr);
    crateBlowUp->data = &crateData;
    crateBlowUp->SetActive(1);
    Frames(15, {{t[0], kCaster}, {t[1], kCaster}});
    EXPECT_EQ(std::count(heard.begin(), heard.end(), "creak"), 1) << "broken once";
    EXPECT_EQ(crateBlowUp->state & kBlowUpBroken, 0u);
    EXPECT_EQ(CSListHeader<GizmoBase>::Next(crate), nullptr) << "the broken copy is gone";
    crateBlowUp->data = nullptr;
    EXPECT_NE(t[0]->magicState & kMagicDestroyed, 0u);
    EXPECT_TRUE(GizmoMagic_ObjectHidden(t[0]->animSet, 0));
    EXPECT_FALSE(GizmoMagic_ObjectHidden(t[1]->animSet, 0));
    EXPECT_EQ(t[1]->magicState & kMagicDestroyed, 0u); // never resolved, never hit
    EXPECT_EQ(t[0]->GetOutput(5, 0), 1u);
}

TEST_F(MagicTest, StacksReportCompleteAndInOrderByTheirMasks)
{
    for (int8_t forbidden : {int8_t(0), int8_t(1)}) {
        Fresh();
        std::vector<Fields> fields(3);
        for (int32_t i = 0; i < 3; ++i) {
            fields[size_t(i)].group = 2;
            // Objects of its own each round: the level keeps the last round's where they came to rest.
            fields[size_t(i)].objects = {"rock_" + std::to_string(forbidden) + std::to_string(i)};
            fields[size_t(i)].order = static_cast<int8_t>(1 << i);
        }
        if (forbidden)
            fields[1].order = 0x4; // position 1 is not allowed for it
        auto t = Load(20, fields);
        Magic()->LoadProgress(&world, nullptr);
        GizmoMagicGroup& g = Magic()->groups[2];
        ASSERT_EQ(g.total, 3);
        ASSERT_FLOAT_EQ(GizmoMagic_ObjectsHeight(t[0]->animSet), 2.0f); // a sphere of radius 1
        for (int32_t i = 0; i < 3; ++i) {
            Frames(15, {{t[size_t(i)], kCaster}});
            Frames(2);
            EXPECT_EQ(g.count, i + 1) << int(forbidden);
            EXPECT_EQ(g.members[i], t[size_t(i)]);
            EXPECT_NE(t[size_t(i)]->magicState & kMagicFlipped, 0u); // at rest on the stack
        }
        EXPECT_EQ(g.stackHeight, 4.0f);
        EXPECT_EQ(t[0]->GetOutput(3, 0), 1u) << int(forbidden);
        EXPECT_EQ(t[2]->GetOutput(4, 0), forbidden ? 0u : 1u);
        // The top comes back off when cast at again (a cast held on after that would lift it back on).
        for (int32_t i = 0; i < 30 && !(i > 0 && State(t[2]) == kGameAnimAtStart); ++i)
            Frames(1, {{t[2], kCaster}});
        Frames(2);
        EXPECT_EQ(State(t[2]), kGameAnimAtStart);
        EXPECT_EQ(g.count, 2);
        EXPECT_EQ(t[2]->magicState & (kMagicStacked | kMagicFlipped), 0u);
        EXPECT_EQ(t[0]->GetOutput(3, 0), 0u);
    }
}

TEST_F(MagicTest, ASecondCasterInAMovingGroupIsDropped)
{
    Fields a, b;
    a.group = 0;
    b.group = 0;
    a.objects = {"rock_0"};
    b.objects = {"rock_1"};
    auto t = Load(20, {a, b});
    Magic()->LoadProgress(&world, nullptr);
    // Both casters in the action "Magic", each with its target chosen.
    const MagicCastHooks keptCast = gMagicCast;
    gMagicCast.magicAction = 7;
    for (CharacterInstance* c : {kCaster, kSecond}) {
        Character_SetAction(&c->typeBlock.action, 7);
        c->magicTarget = c == kCaster ? t[0] : t[1];
    }
    Frames(2, {{t[0], kCaster}}); // the first is on the stack and moving
    ASSERT_NE(t[0]->magicState & kMagicStacked, 0u);
    Frames(1, {{t[0], kCaster}, {t[1], kSecond}});
    // The second is sent away: no action, no target; the first casts on.
    EXPECT_EQ(kSecond->typeBlock.action.id, -1);
    EXPECT_EQ(kSecond->magicTarget, nullptr);
    EXPECT_EQ(kCaster->typeBlock.action.id, 7);
    EXPECT_EQ(kCaster->magicTarget, t[0]);
    gMagicCast = keptCast;
    EXPECT_EQ(t[1]->magicState & kMagicHadCaster, 0u);
    EXPECT_NE(t[0]->magicState & kMagicHadCaster, 0u);
    EXPECT_EQ(t[0]->GetOutput(7, 0), 1u);
}

TEST_F(MagicTest, PlaySpeedEasesTowardThreeUnderABoost)
{
    auto t = Load(20, {Fields{}})[0];
    Magic()->LoadProgress(&world, nullptr);
    Game_FrameTime = 0.1f; // easing rate 5: half the way each frame
    kCaster->boostTimer = 1.0f;
    Frames(1, {{t, kCaster}});
    EXPECT_FLOAT_EQ(t->playSpeed, 2.0f);
    EXPECT_FLOAT_EQ(Speed(t), 2.0f);
    Frames(1, {{t, kCaster}});
    EXPECT_FLOAT_EQ(t->playSpeed, 2.5f);
    kCaster->boostTimer = 0.0f;
    Frames(1, {{t, kCaster}});
    EXPECT_FLOAT_EQ(t->playSpeed, 1.75f);
    Frames(1);
    EXPECT_FLOAT_EQ(t->playSpeed, 1.375f);
    EXPECT_LT(Speed(t), 0.0f); // released: back toward its start
}

TEST_F(MagicTest, TheSparkleCallbackWaitsForAnEligibleTargetLastFrame)
{
    auto t = Load(20, {Fields{}})[0];
    Magic()->LoadProgress(&world, nullptr);
    // The sparkles burst at the rate of last frame's eligible targets: one a second for a 0.55 s
    // frame gives 5 or 6 of them.
    static int32_t gCalls;
    gCalls = 0;
    const auto savedEmit = gSparkleEmit;
    gSparkleEmit = [](int32_t, const float*) { ++gCalls; };
    const float savedFrame = Game_FrameTime;
    Game_FrameTime = 0.55f;
    gGizmoMagicSettings.sparkles = 1;
    gGizmoMagicSettings.callbackMode = 1;
    ASSERT_EQ(GizmoMagic_LastEligibleCount(), 0);
    Magic()->LateUpdate(&world, kDt);
    EXPECT_EQ(gCalls, 0);
    EXPECT_EQ(GizmoMagic_LastEligibleCount(), 1);
    EXPECT_EQ(Magic()->visible, std::vector<GizmoMagic*>{t});
    Magic()->LateUpdate(&world, kDt);
    EXPECT_GE(gCalls, 5);
    EXPECT_LE(gCalls, 6);
    gSparkleEmit = savedEmit;
    Game_FrameTime = savedFrame;

    // The camera looks along +z: from 5 before the target it sees it, from 5 past it, facing
    // away, the target is unseen by every view: neither eligible nor listed.
    const RYCAMERA kept = ryFrameState.currentCamera;
    for (const float dz : {-5.0f, 5.0f}) {
        SCOPED_TRACE(dz);
        RYCAMERA camera{};
        const float eye[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, t->centre[0], t->centre[1], t->centre[2] + dz, 1};
        std::memcpy(camera.world, eye, sizeof eye);
        camera.fov = 1.5707964f;
        camera.aspect = 1.0f;
        camera.nearDist = 0.5f;
        camera.farDist = 200.0f;
        RyCameraSet(&ryFrameState, &camera, 0);
        Magic()->LateUpdate(&world, kDt);
        const bool seen = dz < 0.0f;
        EXPECT_EQ(t->viewMask, seen ? 0xFF : 0);
        EXPECT_EQ(GizmoMagic_LastEligibleCount(), seen ? 1 : 0);
        EXPECT_EQ(Magic()->visible.empty(), !seen);
        if (!seen) {
            EXPECT_EQ(t->magicState & kMagicListed, 0u);
        }
    }
    ryFrameState.currentCamera = kept;
}

// The bolts are the bolt system's own: a pool of live bolts of one type, a
// player character's, whose ricochet off a target that does not react fires a
// deflected copy heading away from it.
TEST_F(MagicTest, SweepingBoltsHitTheReachedTargetNearestTheCasterOrAreSentBack)
{
    Fields plain, completes, tagged;
    plain.objects = {"rock_0"};
    completes.objects = {"rock_1"};
    tagged.objects = {"post"}; // a level object with a body
    completes.flags = kMagicBoltCompletes;
    tagged.flags = kMagicBoltDestroys;
    const intptr_t post = BodyObject("post");
    auto t = Load(20, {plain, completes, tagged});
    Magic()->LoadProgress(&world, nullptr);
    for (GizmoMagic* g : t)
        g->centre[1] = g->centre[2] = 0.0f;
    t[0]->centre[0] = 0.0f;
    t[1]->centre[0] = 3.0f;
    t[2]->centre[0] = 8.0f;
    Magic()->visible = {t[0], t[1], t[2]};

    Bolt* const keptPool = gBolts;
    const int32_t keptCursor = gBoltCursor;
    BoltTypeTable* const keptTypes = gBoltTypeTable;
    std::vector<Bolt> pool(kBoltSlots);
    gBolts = pool.data();
    gBoltCursor = 1;
    BoltType type{};
    type.model.special = reinterpret_cast<RySpecial*>(uintptr_t(0x40)); // a model, never drawn here
    type.speed = 10.0f;
    type.duration = 1.0f;
    type.ricochetType = -1;
    BoltTypeTable table{&type, nullptr, 1};
    gBoltTypeTable = &table;
    CharacterInstance shooter{};
    shooter.stateFlags |= kCharPlayerControlled;
    shooter.playerIndex = 1;
    Bolt& bolt = pool[0];
    auto aim = [&] {
        bolt = Bolt{};
        bolt.type = &type;
        bolt.state = kBoltLive;
        bolt.owner = &shooter;
        bolt.position[0] = 1.0f;
        bolt.direction[0] = -1.0f; // flying towards -x
        bolt.hitObject = -1;
        for (size_t i = 1; i < pool.size(); ++i)
            pool[i] = Bolt{};
        gBoltCursor = 1;
    };
    // The send-back game sound plays the level's "drip".
    const int16_t keptSendBack = gGameSfx.samples[62];
    gGameSfx.samples[62] = int16_t(sounds_->Index("drip"));
    const float box[2][3] = {{-10, -10, -10}, {10, 10, 10}};
    // A trail through both, each as near to its own reaching point: the first in the list; it does not react.
    aim();
    const float trail[2][3] = {{0.5f, 0, 0}, {3.5f, 0, 0}};
    EXPECT_EQ(Magic()->TestBoltOverlap(&world, nullptr, trail[0], 2, 0.2f, box[0], box[1], &bolt, 0, nullptr), 1u);
    EXPECT_TRUE(Rumbles().empty());
    EXPECT_EQ(sounds_->TakeStarted(), std::vector<std::string>{"drip"});
    // Sent back from its centre: the copy leaves along +x.
    const Bolt& copy = pool[1];
    ASSERT_TRUE(copy.state & kBoltLive);
    EXPECT_TRUE(copy.flags & kBoltDeflectedCopy);
    EXPECT_GT(copy.direction[0], 0.5f);
    // With a caster, the target nearest the caster's centre.
    aim();
    CharacterInstance caster{};
    caster.centre[0] = 4.0f;
    EXPECT_EQ(Magic()->TestBoltOverlap(&world, &caster, trail[0], 2, 0.2f, box[0], box[1], &bolt, 0, nullptr), 1u);
    EXPECT_EQ(Rumbles(), (std::vector<float>{0.1f, 0.4f})); // the second reacts
    EXPECT_FALSE(pool[1].state & kBoltLive) << "not sent back";
    t[1]->magicState &= ~kMagicCompleting;
    // Restricted to the second target: it completes, and the player's pad rumbles.
    aim();
    bolt.flags2 |= kBolt2IgnoreOthers;
    bolt.target.object = t[1];
    bolt.target.kind = 9;
    EXPECT_EQ(Magic()->TestBoltOverlap(&world, nullptr, trail[0], 2, 0.2f, box[0], box[1], &bolt, 0, nullptr), 1u);
    EXPECT_NE(t[1]->magicState & kMagicCompleting, 0u);
    EXPECT_EQ(Rumbles(), (std::vector<float>{0.1f, 0.4f}));
    bolt.target.kind = 3; // restricted to something else than a magic target
    EXPECT_EQ(Magic()->TestBoltOverlap(&world, nullptr, trail[0], 2, 0.2f, box[0], box[1], &bolt, 0, nullptr), 0u);
    // Out of the swept box: nothing.
    aim();
    const float small[2][3] = {{5, 5, 5}, {6, 6, 6}};
    EXPECT_EQ(Magic()->TestBoltOverlap(&world, nullptr, trail[0], 2, 0.2f, small[0], small[1], &bolt, 0, nullptr), 0u);
    // No bolt: nothing.
    EXPECT_EQ(Magic()->TestBoltOverlap(&world, nullptr, trail[0], 2, 0.2f, box[0], box[1], nullptr, 0, nullptr), 0u);

    // A bolt that struck a level object finds the target whose tagged object it is.
    aim();
    bolt.hitObject = post;
    // Not while it is kept for a target of another kind (here a character).
    bolt.flags2 |= kBolt2IgnoreOthers;
    bolt.target = BoltTarget{&shooter, 2};
    EXPECT_EQ(Magic()->BoltHit(&world, &bolt, 0), 0u);
    bolt.flags2 &= ~kBolt2IgnoreOthers;
    EXPECT_EQ(Magic()->BoltHit(&world, &bolt, 0), 1u);
    EXPECT_NE(t[2]->magicState & kMagicDestroyed, 0u);
    bolt.hitObject = post + 16; // another body
    EXPECT_EQ(Magic()->BoltHit(&world, &bolt, 0), 0u);

    gBolts = keptPool;
    gBoltCursor = keptCursor;
    gGameSfx.samples[62] = keptSendBack;
    gBoltTypeTable = keptTypes;
}

} // namespace

// The game's configuration writes the settings the targets read: a target the players can
// cast at sparkles, and one in speed-up mode plays by itself at the game's multiplier.
TEST_F(MagicTest, TheGamesConfigurationMakesTargetsSparkleAndPlayAloneAtItsSpeed)
{
    // The purple sparkles' effect entry names a particle type of the level's.
    ParticleSystemScope particles;
    ASSERT_GE(ptltest::LoadPlainTypes(ry::test::TestFileRoot()->root(), "stuff\\magic.ptl", {"sparkle"}), 0);
    const int32_t purple = Particles_FindType("sparkle");
    ASSERT_GT(purple, 0);
    const EffectRef keptSlot = gEffectSlots[33];
    gEffectSlots[33] = EffectRef{uint16_t(purple), 0};
    auto sparkles = [purple] {
        int32_t n = 0;
        for (int32_t i = 0; i < particleModule.emitterCount; ++i)
            if (const ParticleEmitter* e = Particles_EmitterAt(i); e && e->inUse && e->type == purple)
                ++n;
        return n;
    };
    const GameServices services = gGameServices;
    DovanGame game;
    game.InstallGameConfig();
    auto t = Load(20, {Fields{}})[0];
    Magic()->LoadProgress(&world, nullptr);
    // A burst of one at the particles' rate lands in every other particle frame or so.
    for (int32_t frame = 0; frame < 8 && sparkles() == 0; ++frame) {
        ParticleClock_Advance(1.0f / 60.0f);
        Magic()->LateUpdate(&world, kDt);
    }
    EXPECT_GT(sparkles(), 0);
    gEffectSlots[33] = keptSlot;

    t->magicState |= kMagicSpeedBoost;
    Frames(1);
    EXPECT_GT(t->playSpeed, 0.0f);
    EXPECT_FLOAT_EQ(Speed(t), t->playSpeed * 0.666f * t->forwardSpeed);

    GameConfig_UnknownKeywordHook = nullptr;
    delete gGameConfigObject;
    gGameConfigObject = nullptr;
    gDovanMagic = DovanMagicSettings{};
    GameHookRecords_Reset();
    GameRuleHooks_Reset();
    GameRules_ResetDefaults();
    gGameServices = services;
}
