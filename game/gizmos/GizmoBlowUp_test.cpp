// Destroyable objects read from "Blowup" sections of real .giz bytes over a
// level special system: the layouts by version, the outputs and progress,
// breaking with hit counts, sounds, studs and respawns, and piece sets.
#include "game/gizmos/GizmoBlowUp.h"
#include "game/characters/CharacterPool.h"
#include "game/app/GameRules.h"
#include "gameapi/kine/CollisionQueries.h"
#include "physics/ConvexGeom.h"
#include "physics/Entity.h"
#include "physics/KineScene.h"

#include "game/characters/BladeSweep.h"

#include "game/actions/Bolts.h"
#include "game/characters/HitSteps.h"
#include "game/controls/GamePads.h"
#include "game/controls/GamePadsTestSupport_test.h"
#include "ry2api/rycore/rypad.h"
#include "game/levels/EffectSlotScope_test.h"
#include "game/items/ItemTypes.h"
#include "gameapi/effects/objects/part/ParticleTestSupport_test.h"
#include "gameapi/effects/objects/part/ParticleTypes.h"
#include "gameapi/effects/objects/part/TimedFx.h"
#include "gameapi/sound/SfxTestSupport_test.h"
#include "game/gizmos/BlowUpHookup.h"
#include "game/pickups/StudsInFlightTestSupport_test.h"
#include "game/characters/Players.h"
#include "game/levels/GameWorld.h"
#include "game/actions/RangedTargeting.h"
#include "game/gizmos/GizmoAimTarget.h"

#include "game/gizmos/BlowUpRecords_test.h"
#include "game/gizmos/GizmoFileBytes_test.h"
#include "game/gizmos/GizmoProgress.h"
#include "game/gizmos/GizmoSceneSpecialTestSupport_test.h"
#include "game/gizmos/GizmoTestSupport_test.h"
#include "game/gizmos/LitDrawTestSupport_test.h"
#include "game/gizmos/GameGizmoTypes.h"
#include "game/gizmos/GizmoTypeHooksKept_test.h"
#include "game/gizmos/LevelItemTypesTestSupport_test.h"
#include "game/items/GizItem.h"
#include "game/characters/CharacterInstance.h"
#include "game/combat/AreaHits.h"
#include "game/combat/Blasts.h"
#include "game/basics/GameMaths.h"
#include "game/basics/GameRandom.h"
#include "game/characters/CharacterCombat.h"
#include "game/combat/CombatTestSupport_test.h"
#include "game/characters/MeleeContact.h"
#include "game/specials/KuboSpecial.h"
#include "gameapi/scene/SceneObject.h"
#include "ry2api/ry3d/ryscenefile.h"
#include "ry2api/ry3d/ryscenelitdraw.h"
#include "game/gizmos/GizmoFile.h"
#include "game/gizmos/GizmoGameAnims.h"
#include "game/gizmos/GizmoObstacle.h"
#include "game/gizmos/GizmoSys.h"
#include "game/gizmos/GizmoWorld.h"
#include "ry2api/rycore/ryfile/RyFileTestSupport_test.h"
#include "gameapi/framework/FrameworkGlobalsKept_test.h"

#include "game/sound/SpecialSfx.h"
#include "game/sound/SoundTriggerFileTestSupport_test.h"
#include "game/gizmos/EngineSpecialTestSupport_test.h"
#include "game/levels/LevelSets.h"
#include "tools/testmain/TestSupport.h"
#include "game/characters/AttackTargets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {
using namespace gizmo_test;

constexpr GizmoTypeTableRow kBlowUpTypes[] = {
    {RegisterTestA, nullptr}, {Blowup_Register, nullptr}, {nullptr, nullptr}};
constexpr int32_t kTypeBlowUp = 1;

// A collision world of fixed boxes, the one rays and the ground probe meet
// while it lives; the world before comes back after it.
class BoxWorld {
public:
    BoxWorld() { Collision_SetWorld(&scene_); }
    ~BoxWorld()
    {
        for (auto& b : boxes_)
            scene_.RemoveEntity(b.get());
        Collision_SetWorld(kept_);
    }
    BoxWorld(const BoxWorld&) = delete;
    BoxWorld& operator=(const BoxWorld&) = delete;
    RigidBody* Box(float hx, float hy, float hz, float x, float y, float z)
    {
        boxes_.push_back(std::make_unique<RigidBody>(MOTION_FIXED));
        RigidBody* b = boxes_.back().get();
        b->SetGeom(new BoxGeom(KineVec(hx, hy, hz)));
        b->SetPosition(KineVec(x, y, z));
        scene_.AddEntity(b);
        return b;
    }

private:
    KineScene* kept_ = Collision_GetWorld();
    KineScene scene_{64};
    std::vector<std::unique_ptr<RigidBody>> boxes_;
};

class BlowUpTest : public GizmoFixture {
public:
    const GizmoTypeTableRow* Types() const override { return kBlowUpTypes; }
    void SetUp() override
    {
        savedHooks_ = gBlowUpHooks;
        savedSpecialHooks_ = gSpecialHooks;
        keptWorld_ = gCurrentWorld;
        GizmoFixture::SetUp();
        gSpecialSceneClass = 3;
        SpecialSystem_Init(&specials);
        world.specialSystem = &specials;
        for (const char* n : {"crate", "DefaultDecal", "ScorchMark"}) {
            auto* object = new SceneObject(nullptr, RyHSpecial{}, 3);
            object->SetName(n);
            object->SetVisible(1);
            SpecialSystem_CreateSpecial(&specials, object, 3);
        }
        gBlowUpHooks = BlowUpHooks{};
        // The level's particle types the records name, read from a file of their own.
        particles_ = std::make_unique<ParticleSystemScope>();
        {
            std::unique_ptr<ry::test::FileLayerRoot> ownRoot;
            if (!ry::test::TestFileRoot())
                ownRoot = std::make_unique<ry::test::FileLayerRoot>();
            ptltest::TypeFields burst, comeBack;
            burst.name = "burst";
            comeBack.name = "return";
            for (ptltest::TypeFields* t : {&burst, &comeBack})
                t->off = 0.0f, t->rateDivisor = 1.0f;
            const ptltest::PtlBytes file = ptltest::File(51, {burst, comeBack});
            ry::test::TestFileRoot()->Write("stuff/blowup.ptl", std::string(file.b.begin(), file.b.end()));
            ASSERT_GE(Particles_LoadTypeFile("stuff\\blowup.ptl", 2, nullptr), 0);
        }
        // Effects start only in a loaded level.
        gCurrentWorld = &world;
        burst_ = Particles_FindType("burst");
        return_ = Particles_FindType("return");
        ASSERT_GT(burst_, 0);
        ASSERT_GT(return_, 0);
        // The level's samples on the real sound player ("smash" the one the records name).
        // The game's break and shiny sounds play samples of their own.
        sounds_ = std::make_unique<ry::test::SoundScope>(
            std::vector<std::string>{"none", "other", "smash", "break", "shiny", "studs"});
        ASSERT_TRUE(sounds_->ok());
        smash_ = uint16_t(sounds_->Index("smash"));
        ASSERT_EQ(smash_, 2);
        // The spilt studs' sound is the pickups' own.
        for (const auto& [id, name] :
             {std::pair<int32_t, const char*>{137, "break"}, {218, "shiny"}, {239, "studs"}}) {
            keptGameSfx_.emplace_back(id, gGameSfx.samples[id]);
            gGameSfx.samples[id] = int16_t(sounds_->Index(name));
        }
        for (RySoundListener& l : rySoundListeners)
            l = {nullptr, 0, 0, 1};
    }
    void TearDown() override
    {
        GizmoFixture::TearDown();
        SpecialSystem_DeleteAll(&specials);
        particles_.reset();
        gCurrentWorld = keptWorld_;
        for (RySoundListener& l : rySoundListeners)
            l = {nullptr, 0, 0, 1};
        for (const auto& [id, sample] : keptGameSfx_)
            gGameSfx.samples[id] = sample;
        sounds_.reset();
        gBlowUpHooks = savedHooks_;
        gSpecialHooks = savedSpecialHooks_;
        gSpecialSceneClass = -1;
    }
    GizmoManager* Manager() { return GizmoSys_GetManager(sys, kTypeBlowUp); }
    BlowUp* Load(const std::vector<Giz>& records, int32_t version)
    {
        Giz section;
        section.i32(version).i32(int32_t(records.size()));
        for (const Giz& r : records)
            section.raw(r.bytes.data(), r.bytes.size());
        Giz file;
        file.i32(11).section("Blowup", section).i32(0).u8(0);
        if (!LoadGizBytes(file.bytes))
            return nullptr;
        for (GizmoBase* g = Manager()->gizmos.First(); g; g = CSListHeader<GizmoBase>::Next(g))
            g->Reset(&world);
        return dynamic_cast<BlowUp*>(Manager()->gizmos.First());
    }

    SpecialSystem specials;
    pickup_test::StudsInFlight studs{world}; // a break's studs fly out as stud parts
    std::unique_ptr<ParticleSystemScope> particles_;
    int32_t burst_ = -1, return_ = -1;
    WorldInfo* keptWorld_ = nullptr;
    std::unique_ptr<ry::test::SoundScope> sounds_;
    std::vector<std::pair<int32_t, int16_t>> keptGameSfx_;
    uint16_t smash_ = kBlowUpNone;
    size_t heardFrom_ = 0;

    // The samples of the voices started since the last ForgetSounds, in order.
    std::vector<int32_t> Voices() const
    {
        std::vector<int32_t> all;
        for (const SfxVoiceSlot& slot : sounds_->sound()->voices)
            if (slot.object)
                all.push_back(slot.object->sampleAsked);
        return std::vector<int32_t>(all.begin() + std::ptrdiff_t(std::min(heardFrom_, all.size())), all.end());
    }
    // Where the emitters of the particle type in use stand.
    static std::vector<std::vector<float>> Emitters(int32_t type)
    {
        std::vector<std::vector<float>> out;
        for (int32_t i = 0; i < particleModule.emitterCount; ++i)
            if (const ParticleEmitter* e = Particles_EmitterAt(i); e && e->inUse && e->type == type)
                out.push_back({e->position[0], e->position[1], e->position[2]});
        return out;
    }
    void ForgetSounds()
    {
        heardFrom_ = 0;
        heardFrom_ = Voices().size();
    }
    // The game sounds heard (break 137, shiny 218) and the level's samples heard.
    std::vector<int32_t> GameSoundsHeard() const
    {
        std::vector<int32_t> out;
        for (int32_t v : Voices())
            if (v == sounds_->Index("break") || v == sounds_->Index("shiny"))
                out.push_back(v == sounds_->Index("break") ? 137 : 218);
        return out;
    }
    std::vector<uint16_t> SamplesHeard() const
    {
        std::vector<uint16_t> out;
        for (int32_t v : Voices())
            if (v != sounds_->Index("break") && v != sounds_->Index("shiny") && v != sounds_->Index("studs"))
                out.push_back(uint16_t(v));
        return out;
    }
    // The game's frame counter and clock.
    ry::test::FrameworkGlobalsKept keptFramework_;
    GameFramework framework_;
    BlowUpHooks savedHooks_;
    SpecialHooks savedSpecialHooks_;
};

// The game's bolt table of one type and a bolt pool of the test's own: a
// bounce off an object fires the deflected copy into it.
struct BoltPoolScope {
    BoltPoolScope()
    {
        type.model.special = reinterpret_cast<RySpecial*>(uintptr_t(0x40));
        type.speed = 10.0f;
        type.duration = 1.0f;
        type.hitSound = -2;
        gBoltTypeTable = &table;
        gBolts = pool.data();
        gBoltHooks = BoltHooks{};
    }
    ~BoltPoolScope()
    {
        gBoltTypeTable = savedTable;
        gBolts = savedPool;
        gBoltHooks = savedHooks;
    }
    BoltPoolScope(const BoltPoolScope&) = delete;
    BoltPoolScope& operator=(const BoltPoolScope&) = delete;
    // The live deflected copies, each a bounce.
    int32_t Bounces() const
    {
        int32_t n = 0;
        for (const Bolt& b : pool)
            n += (b.state & kBoltLive) && (b.flags & kBoltDeflectedCopy);
        return n;
    }
    void Clear() { std::fill(pool.begin(), pool.end(), Bolt{}); }
    // A bolt at the point heading along +x (not in the pool).
    static Bolt At(BoltType* boltType, float x)
    {
        Bolt bolt{};
        bolt.type = boltType;
        bolt.position[0] = x;
        bolt.direction[0] = 1.0f;
        return bolt;
    }

    BoltType type;
    BoltTypeTable table{&type, nullptr, 1};
    std::vector<Bolt> pool = std::vector<Bolt>(kBoltSlots, Bolt{});
    BoltTypeTable* savedTable = gBoltTypeTable;
    Bolt* savedPool = gBolts;
    BoltHooks savedHooks = gBoltHooks;
};

TEST_F(BlowUpTest, LayoutsByVersion)
{
    BlowUp* b = Load({Record(12, "crate1", "crate", 0, 100, "smash", 4.0f, 3)}, 12);
    ASSERT_NE(b, nullptr);
    EXPECT_STREQ(b->name, "crate1");
    ASSERT_NE(b->data, nullptr);
    EXPECT_EQ(b->special, SpecialSystem_FindSpecial(&specials, "crate", 1));
    EXPECT_EQ(b->data->decalSpecial, SpecialSystem_FindSpecial(&specials, "ScorchMark", 0));
    EXPECT_FLOAT_EQ(b->data->radius, 1.5f);
    EXPECT_EQ(b->data->soundWord, 77u);
    EXPECT_EQ(b->data->particles[0], burst_);
    EXPECT_EQ(b->data->particles[3], return_);
    EXPECT_EQ(b->data->typeFlags2, 5u);
    EXPECT_EQ(b->data->studValue, 100);
    EXPECT_EQ(b->data->multiplier, 2);
    EXPECT_EQ(b->data->spare, 9);
    EXPECT_EQ(b->data->axis, 3);
    EXPECT_EQ(b->data->decalFlags, 1);
    EXPECT_EQ(b->data->sound, smash_) << "the name found in the sound table, over the stored 40";
    EXPECT_FLOAT_EQ(b->data->respawnDelay, 4.0f);
    EXPECT_EQ(b->data->hitCount, 3);
    EXPECT_EQ(b->hitsLeft, 3);
}

TEST_F(BlowUpTest, VersionFourKeepsTheDefaultDecalAndAnEmptySampleIsNone)
{
    // The manager's default decal comes from the level at load; its sphere gives
    // the first size and the decal scale.
    static RySpecial decal{};
    decal.sphereRadius = 0.75f;
    KuboSpecial* defaultDecal = SpecialSystem_FindSpecial(&specials, "DefaultDecal", 0);
    ASSERT_NE(defaultDecal, nullptr);
    const RyHSpecial kept = defaultDecal->object->drawn.special;
    defaultDecal->object->drawn.special = RyHSpecial{nullptr, &decal};
    EXPECT_EQ(static_cast<BlowUpManager*>(Manager())->defaultDecal, nullptr);
    BlowUp* b = Load({Record(4, "pot", "crate", 0, 0, "", 0.0f, 1)}, 4);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(static_cast<BlowUpManager*>(Manager())->defaultDecal, defaultDecal);
    EXPECT_EQ(b->data->decalSpecial, defaultDecal);
    EXPECT_FLOAT_EQ(b->data->decalScale, 0.75f);
    EXPECT_FLOAT_EQ(b->data->size, 0.75f) << "the crate has no engine record: the decal's size stays";
    defaultDecal->object->drawn.special = kept;
    EXPECT_EQ(b->data->hitCount, 1);
    EXPECT_EQ(b->data->sound, kBlowUpNone);

    GizmoSys_Destroy(sys);
    sys = CreateGizmoSys(&world, &cursor, &end);
    BlowUp* nine = Load({Record(9, "pot", "crate", 0, 0, "", 0.0f, 1)}, 9);
    ASSERT_NE(nine, nullptr);
    EXPECT_EQ(nine->data->sound, kBlowUpNone); // length 0
    GizmoSys_Destroy(sys);
    sys = CreateGizmoSys(&world, &cursor, &end);
    BlowUp* eight = Load({Record(8, "pot", "crate", 0, 0, "", 0.0f, 1)}, 8);
    ASSERT_NE(eight, nullptr);
    EXPECT_EQ(eight->data->sound, 40); // the i16 ends a version-8 record
}

TEST_F(BlowUpTest, HitCountsSoundsAndOutputs)
{
    struct Case {
        uint8_t hits;
        uint32_t typeFlags;
        std::string sample;
        int32_t sound; // game sound, or -1: the named sample
        int32_t hitsToBreak;
    };
    const Case cases[] = {
        {3, 0, "", 137, 3}, {0, 0, "", 137, 1}, {1, kBlowUpTypeShiny, "", 218, 1}, {1, 0, "smash", -1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.hits));
        GizmoSys_Destroy(sys);
        sys = CreateGizmoSys(&world, &cursor, &end);
        studs.Clear();
        ForgetSounds();
        const size_t burstsBefore = Emitters(burst_).size();
        BlowUp* b = Load({Record(12, "box", "crate", c.typeFlags, 0, c.sample, 0.0f, c.hits)}, 12);
        ASSERT_NE(b, nullptr);
        for (int32_t i = 1; i < c.hitsToBreak; ++i) {
            EXPECT_EQ(b->TakeHit(&world), 0);
            EXPECT_TRUE(b->flags & kGizmoActive);
        }
        EXPECT_EQ(Emitters(burst_).size() - burstsBefore, size_t(c.hitsToBreak - 1)); // only the bursts before
        EXPECT_TRUE(GameSoundsHeard().empty());
        EXPECT_EQ(b->TakeHit(&world), 1);
        EXPECT_EQ(Emitters(burst_).size() - burstsBefore, size_t(c.hitsToBreak)) << "and the break's";
        if (c.sound > 0)
            EXPECT_EQ(GameSoundsHeard(), std::vector<int32_t>{c.sound});
        else
            EXPECT_EQ(SamplesHeard(), std::vector<uint16_t>{smash_});
        EXPECT_EQ(b->GetOutput(0, 0), 1u);
        EXPECT_STREQ(b->GetOutputName(0), "BlownUp");
        EXPECT_STREQ(b->GetOutputName(3), "BeenPickedUp");
        EXPECT_FALSE(b->special->object->IsVisible());
        // A broken object takes no more hits.
        const size_t heardBefore = GameSoundsHeard().size() + SamplesHeard().size();
        EXPECT_EQ(b->TakeHit(&world), 0);
        EXPECT_EQ(GameSoundsHeard().size() + SamplesHeard().size(), heardBefore);
        b->special->Restore(nullptr);
    }
}

TEST_F(BlowUpTest, RespawnsBlinkAndSpillATenthLater)
{
    BlowUp* b = Load({Record(12, "box", "crate", 0, 125, "", 3.0f, 1)}, 12);
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(b->TakeHit(&world), 1);
    EXPECT_EQ(studs.Value(), 250u);
    EXPECT_FLOAT_EQ(b->respawnTimer, 3.0f);
    Manager()->Update(&world, 1.5f); // 1.5 s left: blinking
    framework_.frame.frameCount = 4;
    Manager()->Update(&world, 0.1f);
    EXPECT_FALSE(b->special->object->IsVisible());
    framework_.frame.frameCount = 7;
    Manager()->Update(&world, 0.1f);
    EXPECT_TRUE(b->special->object->IsVisible());
    EXPECT_TRUE(Emitters(return_).empty());
    Manager()->Update(&world, 2.0f);
    EXPECT_EQ(Emitters(return_).size(), 1u) << "the respawn burst";
    EXPECT_TRUE(b->flags & kGizmoActive);
    EXPECT_TRUE(b->special->object->IsVisible());
    EXPECT_EQ(b->GetOutput(0, 0), 1u); // until switched on
    b->SetActive(1);
    EXPECT_EQ(b->GetOutput(0, 0), 0u);
    ASSERT_EQ(b->TakeHit(&world), 1);
    EXPECT_EQ(studs.Value(), 270u) << "a tenth in tens the second time";
}

TEST_F(BlowUpTest, StaysVisibleWithTypeFlag23)
{
    BlowUp* b = Load({Record(12, "box", "crate", kBlowUpTypeStaysVisible, 0, "", 3.0f, 1)}, 12);
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(b->TakeHit(&world), 1);
    EXPECT_TRUE(b->special->object->IsVisible());
    framework_.frame.frameCount = 4;
    Manager()->Update(&world, 2.0f);
    EXPECT_TRUE(b->special->object->IsVisible());
}

TEST_F(BlowUpTest, ProgressBitsRoundTripAndDefaults)
{
    BlowUp* b = Load({Record(12, "a", "crate", 0, 0, "", 0.0f, 1), Record(12, "b", "crate", 0, 0, "", 0.0f, 1)}, 12);
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(b->TakeHit(&world), 1);
    GizmoProgress* progress = Manager()->CreateProgress(&world);
    ASSERT_NE(progress, nullptr);
    Manager()->SaveProgress(&world, progress);
    b->Reset(&world);
    EXPECT_EQ(b->GetOutput(0, 0), 0u);
    Manager()->LoadProgress(&world, progress);
    EXPECT_FALSE(b->flags & kGizmoActive);
    EXPECT_TRUE(b->state & kBlowUpBroken);
    EXPECT_EQ(b->GetOutput(0, 0), 1u);
    auto* second = static_cast<BlowUp*>(CSListHeader<GizmoBase>::Next(b));
    EXPECT_TRUE(second->flags & kGizmoActive);
    EXPECT_FALSE(second->state & kBlowUpBroken);
    Blowup_SetProgressDefaults(&world, progress);
    EXPECT_EQ(progress->items[0]->GetBit(0), 1);
    EXPECT_EQ(progress->items[1]->GetBit(0), 1);
    EXPECT_EQ(progress->items[2]->GetBit(0), 0);
    EXPECT_EQ(progress->items[3]->GetBit(0), 0);
    delete progress;
}

TEST_F(BlowUpTest, SweepsBreakTheNearestAndFlag20PassesWithoutBouncing)
{
    BoltPoolScope bolts;
    const uint32_t target = kBlowUpTypeBoltTarget;
    // The second wants a bolt that may break shiny things (flag 8) and one
    // whose type has the water bit (flag 20); the plain bolt is neither.
    BlowUp* b = Load({Record(12, "near", "crate", target, 0, "", 0.0f, 1),
                      Record(12, "flag20", "crate", target | kBlowUpTypeFlag8 | kBlowUpTypeNoBounce, 0, "", 0.0f, 1)},
                     12);
    ASSERT_NE(b, nullptr);
    auto* second = static_cast<BlowUp*>(CSListHeader<GizmoBase>::Next(b));
    auto* manager = static_cast<BlowUpManager*>(Manager());
    b->centre[0] = 1.0f;
    second->centre[0] = 20.0f;
    const float points[6] = {0, 0, 0, 2, 0, 0};
    const float lo[3] = {0, -0.5f, -0.5f}, hi[3] = {2, 0.5f, 0.5f};
    // A sweep that reaches nothing handles nothing.
    const float away[6] = {0, 9, 0, 2, 9, 0};
    const float awayLo[3] = {0, 8.5f, -0.5f}, awayHi[3] = {2, 9.5f, 0.5f};
    EXPECT_EQ(manager->HitBySweep(&world, nullptr, away, 2, 0.1f, awayLo, awayHi, nullptr), 0);
    EXPECT_EQ(manager->HitBySweep(&world, nullptr, points, 2, 0.1f, lo, hi, nullptr), 1);
    EXPECT_TRUE(b->state & kBlowUpBroken);

    second->centre[0] = 1.0f;
    BoltType plain;
    Bolt bolt = BoltPoolScope::At(&plain, 0.0f);
    EXPECT_EQ(manager->HitBySweep(&world, nullptr, points, 2, 0.1f, lo, hi, &bolt), 1);
    EXPECT_FALSE(second->state & kBlowUpBroken);
    EXPECT_EQ(bolts.Bounces(), 0);
    second->data->typeFlags &= ~kBlowUpTypeNoBounce;
    EXPECT_EQ(manager->HitBySweep(&world, nullptr, points, 2, 0.1f, lo, hi, &bolt), 1);
    EXPECT_FALSE(second->state & kBlowUpBroken);
    ASSERT_EQ(bolts.Bounces(), 1);
    // Mirrored about the way from the object's centre back to the bolt.
    const Bolt* copy = &*std::find_if(bolts.pool.begin(), bolts.pool.end(),
                                      [](const Bolt& c) { return (c.state & kBoltLive) != 0; });
    EXPECT_LT(copy->direction[0], 0.0f);
}

TEST_F(BlowUpTest, AISeekingStaysWithinTenUnitsAndTakesTheOldestVisit)
{
    BlowUp* a = Load({Record(12, "a", "crate", 0, 0, "", 0.0f, 1), Record(12, "b", "crate", 0, 0, "", 0.0f, 1),
                      Record(12, "far", "crate", 0, 0, "", 0.0f, 1)},
                     12);
    ASSERT_NE(a, nullptr);
    auto* b = static_cast<BlowUp*>(CSListHeader<GizmoBase>::Next(a));
    auto* far = static_cast<BlowUp*>(CSListHeader<GizmoBase>::Next(b));
    const float at[3] = {0, 0, 0};
    a->centre[0] = 3.0f;
    b->centre[2] = -6.0f;
    b->centre[1] = 50.0f; // height does not count
    far->centre[0] = 8.0f;
    far->centre[2] = 6.01f; // just beyond 10 horizontally
    BlowUpAIVisits visits;
    std::vector<BlowUp*> picked;
    for (uint32_t frame = 1; frame <= 4; ++frame) {
        framework_.frame.frameCount = frame;
        picked.push_back(BlowUp_AISeekTarget(Manager(), at, &visits));
    }
    EXPECT_EQ(picked, (std::vector<BlowUp*>{a, b, a, b}));
    a->TakeHit(&world);
    framework_.frame.frameCount = 5;
    EXPECT_EQ(BlowUp_AISeekTarget(Manager(), at, &visits), b);
    b->TakeHit(&world);
    EXPECT_EQ(BlowUp_AISeekTarget(Manager(), at, &visits), nullptr);
}

// A gizmo that builds a piece set and hands it out, as the spell-built ones do.
class PieceOwner : public GizmoBase {
public:
    ~PieceOwner() override { BrickSet_Free(&set); }
    BrickSet* GetBrickSet() override { return &set; }
    BrickSet set;
};

TEST_F(BlowUpTest, PieceLinksResolveToTheNamedGizmosSetAndBreakingSpawnsIt)
{
    KuboSpecial* brick = SpecialSystem_FindSpecial(&specials, "ScorchMark", 0);
    brick->object->SetVisible(0);
    auto* owner = new PieceOwner;
    std::strcpy(owner->name, "wall");
    BrickSet_Init(&owner->set, 2);
    BrickSet_Add(&owner->set, brick);
    // The level's loading starts from empty managers; the owner joins after.
    ASSERT_NE(Load({Record(12, "crate1", "crate", 0, 0, "", 0.0f, 1, "wall"),
                    Record(12, "crate2", "crate", 0, 0, "", 0.0f, 1, "nobody"),
                    Record(12, "crate3", "crate", 0, 0, "", 0.0f, 1, "")},
                   12),
              nullptr);
    GizmoSys_GetManager(sys, 0)->gizmos.Append(owner);
    GizmoSys_ResolveLinks(&world);
    auto* linked = dynamic_cast<BlowUp*>(GizmoManager::FindGizmo(Manager(), "crate1"));
    ASSERT_NE(linked, nullptr);
    EXPECT_EQ(linked->pieceLink.set, &owner->set);
    EXPECT_EQ(linked->pieceLink.gizmo, owner);
    EXPECT_EQ(owner->set.userCount, 1u);
    for (const char* unlinked : {"crate2", "crate3"}) {
        auto* b = dynamic_cast<BlowUp*>(GizmoManager::FindGizmo(Manager(), unlinked));
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->pieceLink.set, nullptr) << unlinked;
        EXPECT_EQ(b->pieceLink.gizmo, nullptr) << unlinked;
    }
    // Resolving again keeps one user.
    GizmoSys_ResolveLinks(&world);
    EXPECT_EQ(owner->set.userCount, 1u);

    EXPECT_EQ(linked->TakeHit(&world), 1);
    ASSERT_NE(owner->set.entries[0].piece, nullptr);
    EXPECT_TRUE(brick->object->IsVisible());

    // A set that goes away takes its links with it.
    BrickSet_Free(&owner->set);
    EXPECT_EQ(linked->pieceLink.set, nullptr);
}

TEST_F(BlowUpTest, AOneShotBreakLeavesThePlacedObjectAndNoGizmoBehind)
{
    BlowUp* placed = Load({Record(12, "barrel", "crate", 0, 50, "smash", 0.0f, 3)}, 12);
    ASSERT_NE(placed, nullptr);
    const float at[3] = {7, 0, 2};
    EXPECT_EQ(BlowUp_BreakAt(&world, placed, at), 1); // breaks at once, whatever the hit count
    EXPECT_EQ(SamplesHeard(), std::vector<uint16_t>{smash_});
    EXPECT_EQ(studs.Value(), 100u);
    const std::vector<int32_t> voices = Voices();
    EXPECT_EQ(std::count(voices.begin(), voices.end(), sounds_->Index("studs")), 1) << "the spill is heard";
    EXPECT_EQ(Manager()->gizmos.First(), placed);
    EXPECT_EQ(CSListHeader<GizmoBase>::Next(placed), nullptr);
    EXPECT_FALSE(placed->state & kBlowUpBroken);
    EXPECT_TRUE(placed->special->object->IsVisible());
    EXPECT_EQ(BlowUp_BreakAt(&world, nullptr, at), 0);
}

// A clone's special is its own instance: deleting the clone in play gives it
// back; at a level's end the world's specials go first and the gizmos after
// them must not touch them.
TEST_F(BlowUpTest, AClonesSpecialInstanceGoesWithItInPlayAndWithTheSpecialsAtTheLevelsEnd)
{
    BlowUp* placed = Load({Record(12, "barrel", "crate", 0, 50, "smash", 0.0f, 3)}, 12);
    ASSERT_NE(placed, nullptr);
    const float at[3] = {4, 0, 4};
    auto* clone = dynamic_cast<BlowUp*>(Manager()->CloneGizmo(&world, placed, at, 0, 0, 0, 0));
    ASSERT_NE(clone, nullptr);
    ASSERT_NE(clone->special, nullptr);
    ASSERT_NE(clone->special, placed->special);
    EXPECT_TRUE(clone->special->IsInstanceObject());
    clone->special->useCount = 2; // someone else holds it too
    KuboSpecial* shared = clone->special;
    GizmoManager::DeleteGizmo(Manager(), clone, 0);
    EXPECT_EQ(shared->useCount, 1) << "the clone gave back its use";
    shared->ReleaseInstance();

    // The level's end: specials first, then the gizmo system with a live clone.
    ASSERT_NE(Manager()->CloneGizmo(&world, placed, at, 0, 0, 0, 0), nullptr);
    SpecialSystem_DeleteAll(&specials);
    GizmoSys_Destroy(sys);
    sys = nullptr;
    SpecialSystem_Init(&specials);
}


// Sound triggers bound to a drum and a bell, the drum's clone bound too:
// deleting the clone in play takes its binding with it, so the next trigger
// update reads no freed special; the others stay and still play. The level's
// own gizmos and specials, or a set's: a set's gizmos work in a scratch world
// of their own while the bindings are the current level's.
class BlowUpTriggerTest : public BlowUpTest {
protected:
    void DeletingACloneDropsItsTrigger(bool inSet)
    {
        // The scene's two named engine specials, shown by objects of their own.
        gizmo_test::NamedEngineSpecials<2> named({"drum", "bell"});
        const auto& names = named.names;
        RyGScene& scene = named.scene;
        // The set keeps the specials and the trigger slot; the level it is
        // part of is current and holds the bindings.
        LevelSet set;
        LevelSetNode node{nullptr, nullptr, &set};
        LevelSetList sets;
        WorldInfo level;
        WorldInfo& bindings = inSet ? level : world;
        ry::test::KeptGlobals kept;
        if (inSet) {
            set.specials = &specials;
            specials.owner = &set;
            specials.ownerKind = 1;
            sets.head = sets.tail = &node;
            sets.count = 1;
            level.setList = &sets;
            kept(gCurrentWorld, &level);
        }
        // The triggers, the gizmos and the specials go before the scene they show.
        kept.Later([&] {
            SpecialSfx_FreeBindings(&bindings);
            SpecialSfx_FreeOwnerSlots(&world);
            SpecialSfx_FreeSlotOf(&set.sfx);
            world.sfxSlot = nullptr;
            GizmoSys_Destroy(sys);
            sys = nullptr;
            SpecialSystem_DeleteAll(&specials);
            SpecialSystem_Init(&specials);
        });
        KuboSpecial* bell = nullptr;
        for (int i = 0; i < 2; ++i) {
            auto* object = new SceneObject(nullptr, named.Handle(i), 3);
            object->SetName(names[i]);
            object->SetVisible(1);
            KuboSpecial* s = SpecialSystem_CreateSpecial(&specials, object, 3);
            ASSERT_NE(s, nullptr);
            bell = s;
        }
        BlowUp* placed = Load({Record(12, "barrel", "drum", 0, 50, "smash", 0.0f, 3)}, 12);
        ASSERT_NE(placed, nullptr);
        ASSERT_NE(placed->special, nullptr);
        const float at[3] = {4, 0, 4};
        auto* clone = dynamic_cast<BlowUp*>(Manager()->CloneGizmo(&world, placed, at, 0, 0, 0, 0));
        ASSERT_NE(clone, nullptr);
        ASSERT_TRUE(clone->special && clone->special->IsInstanceObject());

        // The trigger file: each special plays its sample while it is shown.
        const std::string file = sfx_test::SfxFile(
            5, {{names[0], {{"smash", 0x30, 0.0f, 0.0f}}}, {names[1], {{"other", 0x30, 0.0f, 0.0f}}}});
        ry::test::TestFileRoot()->Write("levels\\drums\\drums.sfx", file);
        uint8_t* cursor = levelArena.data();
        uint8_t* const end = levelArena.data() + levelArena.size();
        SpecialSfxSlot* slot =
            SpecialSfx_LoadFile("levels\\drums\\drums", inSet ? nullptr : &world, &scene, &cursor, &end);
        ASSERT_NE(slot, nullptr);
        (inSet ? set.sfx : world.sfxSlot) = slot;
        SpecialSfx_BindAndPrime(&bindings);
        // The placed drum, the bell and the clone's instance of the drum.
        auto bound = [&] {
            std::vector<KuboSpecial*> out;
            for (SpecialSfxBinding* b = bindings.sfxFirst; b; b = b->next)
                out.push_back(b->object);
            return out;
        };
        KuboSpecial* const drum = placed->special;
        ASSERT_EQ(bound(), (std::vector<KuboSpecial*>{drum, bell, clone->special}));
        SpecialSfx_Update(&bindings);
        for (SpecialSfxBinding* b = bindings.sfxFirst; b; b = b->next)
            EXPECT_NE(b->voices[0], 0u) << "every bound special plays while shown";

        GizmoManager::DeleteGizmo(Manager(), clone, 0);
        EXPECT_EQ(bound(), (std::vector<KuboSpecial*>{drum, bell}));
        EXPECT_EQ(bindings.sfxBindingCount, 2);
        EXPECT_EQ(bindings.sfxLast->object, bell);
        // The next update reads only live specials, and they go on playing.
        for (SpecialSfxBinding* b = bindings.sfxFirst; b; b = b->next)
            b->voices[0] = 0;
        SpecialSfx_Update(&bindings);
        for (SpecialSfxBinding* b = bindings.sfxFirst; b; b = b->next)
            EXPECT_NE(b->voices[0], 0u);
    }
};

TEST_F(BlowUpTriggerTest, DeletingALevelClonesGizmoInPlayDropsTheTriggerOnItsSpecial)
{
    DeletingACloneDropsItsTrigger(false);
}

TEST_F(BlowUpTriggerTest, DeletingASetClonesGizmoInPlayDropsTheCurrentLevelsTriggerOnItsSpecial)
{
    DeletingACloneDropsItsTrigger(true);
}

} // namespace

namespace {

// The centre is the middle of the special's world box (the special's place
// without a box), kept in the special's frame by a template; an instance
// stands at its own placement, which is also where its special starts.
TEST_F(BlowUpTest, TheCentreIsTheMiddleOfTheSpecialsBoxAndAnInstanceStartsAtItsPlacement)
{
    BlowUp* placed = Load({Record(12, "barrel", "crate", 0, 50, "smash", 0.0f, 3)}, 12);
    ASSERT_NE(placed, nullptr);
    float m[16];
    std::memcpy(m, placed->special->GetMatrix(), sizeof m);
    for (int k = 0; k < 3; ++k)
        EXPECT_FLOAT_EQ(placed->centre[k], m[12 + k]) << "no box: the special's place";

    static RySpecial box{};
    for (int r = 0; r < 4; ++r)
        box.matrix.m[r][r] = 1.0f;
    box.matrix.m[3][0] = 5.0f;
    const float lo[3] = {-1, 0, -1}, hi[3] = {1, 2, 1};
    std::memcpy(box.extentA, lo, sizeof lo);
    std::memcpy(box.extentB, hi, sizeof hi);
    SceneObject* object = placed->special->object;
    const RyHSpecial kept = object->drawn.special;
    object->drawn.special = RyHSpecial{nullptr, &box};
    box.sphereRadius = 1.5f;
    placed->Reset(&world);
    EXPECT_FLOAT_EQ(placed->data->size, 1.5f) << "a template's size is its special's sphere";
    std::memcpy(m, placed->special->GetMatrix(), sizeof m);
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(placed->centre[k], m[4 + k] + m[12 + k], 1e-5f) << "the box's middle (0, 1, 0) placed";
    EXPECT_NEAR(placed->data->centreOffset[1], 1.0f, 1e-5f);
    EXPECT_NEAR(placed->data->centreOffset[0], 0.0f, 1e-5f);
    object->drawn.special = kept;

    const float at[3] = {4, 0, 4};
    auto* clone = dynamic_cast<BlowUp*>(Manager()->CloneGizmo(&world, placed, at, 0, 0, 0, 0));
    ASSERT_NE(clone, nullptr);
    ASSERT_NE(clone->special, nullptr);
    clone->position[0] = 6.0f;
    clone->position[1] = 1.0f;
    clone->Reset(&world);
    std::memcpy(m, clone->special->GetMatrix(), sizeof m);
    EXPECT_FLOAT_EQ(m[12], 6.0f);
    EXPECT_FLOAT_EQ(m[13], 1.0f);
    EXPECT_FLOAT_EQ(m[14], 4.0f);
    EXPECT_EQ(std::vector<float>(m, m + 16),
              std::vector<float>(clone->special->startMatrix, clone->special->startMatrix + 16));
    EXPECT_FLOAT_EQ(clone->centre[0], 6.0f);
}

} // namespace

TEST_F(BlowUpTest, AttackTargetsAreTheNearestAheadOrAroundAndRecordsMustBeTheManagers)
{
    BlowUp* ahead = Load({Record(12, "ahead", "crate", 0, 0, "", 0.0f, 1), Record(12, "behind", "crate", 0, 0, "", 0.0f, 1),
                          Record(12, "aside", "crate", 0, 0, "", 0.0f, 1)},
                         12);
    ASSERT_NE(ahead, nullptr);
    auto* behind = static_cast<BlowUp*>(CSListHeader<GizmoBase>::Next(ahead));
    auto* aside = static_cast<BlowUp*>(CSListHeader<GizmoBase>::Next(behind));
    for (BlowUp* b : {ahead, behind, aside})
        b->data->radius = 0.5f;
    const float at[3] = {0, 0, 0};
    ahead->centre[2] = 2.4f;  // the edge at 1.9
    behind->centre[2] = -1.5f;
    aside->centre[0] = 1.2f;  // beside the heading's line, 1.2 off it
    // Heading 0 faces +z.
    EXPECT_EQ(BlowUp_FindAttackTarget(Manager(), at, 0, 2.0f, 0.5f, 0.0f, kBlowUpTargetAhead), ahead);
    EXPECT_EQ(BlowUp_FindAttackTarget(Manager(), at, 0, 1.8f, 0.5f, 0.0f, kBlowUpTargetAhead), nullptr)
        << "edge beyond the radius";
    EXPECT_EQ(BlowUp_FindAttackTarget(Manager(), at, 0, 2.0f, 0.5f, 0.0f, kBlowUpTargetAround), aside)
        << "around: the nearest, whatever the heading";
    EXPECT_EQ(BlowUp_FindAttackTarget(Manager(), at, 0x4000, 2.0f, 0.5f, 0.0f, kBlowUpTargetAhead), aside)
        << "turned to +x";
    aside->centre[2] = 0.8f; // 0.8 off the +x line: within 0.5 + 0.5, beyond 0.25 + 0.5
    EXPECT_EQ(BlowUp_FindAttackTarget(Manager(), at, 0x4000, 2.0f, 0.5f, 0.0f, kBlowUpTargetAhead), aside);
    EXPECT_EQ(BlowUp_FindAttackTarget(Manager(), at, 0x4000, 2.0f, 0.25f, 0.0f, kBlowUpTargetAhead), nullptr)
        << "outside the spread";
    aside->TakeHit(&world);
    EXPECT_EQ(BlowUp_FindAttackTarget(Manager(), at, 0, 2.0f, 0.5f, 0.0f, kBlowUpTargetAround), behind)
        << "a broken one is no target";
    EXPECT_EQ(BlowUp_FindAttackTarget(nullptr, at, 0, 2.0f, 0.5f, 0.0f, kBlowUpTargetAround), nullptr);

    EXPECT_EQ(BlowUp_FromRecord(Manager(), ahead), ahead);
    int notAGizmo = 0;
    EXPECT_EQ(BlowUp_FromRecord(Manager(), &notAGizmo), nullptr);
    EXPECT_EQ(BlowUp_FromRecord(Manager(), nullptr), nullptr);
    EXPECT_EQ(BlowUp_ManagerOf(&world), Manager());
}

// A blow with no victim breaks the attacker's breakable target.
TEST_F(BlowUpTest, AMeleeBlowWithNoVictimBreaksTheTargetRecord)
{
    GameActionsInUse inUse;
    BlowUp* b = Load({Record(12, "crate", "crate", 0, 0, "", 0.0f, 1), Record(12, "tough", "crate", 0x100, 0, "", 0.0f, 1)},
                     12);
    ASSERT_NE(b, nullptr);
    auto* tough = static_cast<BlowUp*>(CSListHeader<GizmoBase>::Next(b));
    CharacterInstance attacker;
    int notAGizmo = 0;
    attacker.typeBlock.action.targetRecord = &notAGizmo;
    EXPECT_EQ(Character_MeleeContact(&attacker, nullptr, 0.0f, 0.0f), nullptr) << "not one of the level's objects";
    attacker.typeBlock.action.targetRecord = tough;
    EXPECT_EQ(Character_MeleeContact(&attacker, nullptr, 0.0f, 0.0f), nullptr) << "its type forbids melee";
    EXPECT_FALSE(tough->state & kBlowUpBroken);

    attacker.typeBlock.action.targetRecord = b;
    EXPECT_EQ(Character_MeleeContact(&attacker, nullptr, 0.0f, 0.0f), b->centre);
    EXPECT_TRUE(b->state & kBlowUpBroken);
    EXPECT_TRUE(b->state & kBlowUpPunched);
    EXPECT_TRUE(attacker.typeBlock.action.flags & kActionStateHitDone);
    EXPECT_EQ(Character_MeleeContact(&attacker, nullptr, 0.0f, 0.0f), nullptr) << "already broken";
}

TEST_F(BlowUpTest, APlayersAttackSearchFallsBackToTheBreakableAhead)
{
    GameActionsInUse inUse;
    BlowUp* b = Load({Record(12, "crate", "crate", 0, 0, "", 0.0f, 1)}, 12);
    ASSERT_NE(b, nullptr);
    b->data->radius = 0.5f;
    b->centre[2] = 2.0f;
    CharacterInstance c;
    AttackTargetResult found;
    EXPECT_EQ(Character_FindAttackTarget(&c, 2.0f, 0.5f, 1, 0, &found, 0x10), nullptr)
        << "a computer character searches breakables only with skip";
    EXPECT_EQ(Character_FindAttackTarget(&c, 2.0f, 0.5f, 1, 1, &found, 0x10), b);
    c.stateFlags |= kCharPlayerControlled;
    EXPECT_EQ(Character_FindAttackTarget(&c, 2.0f, 0.5f, 1, 0, &found, 0x11), b);
    EXPECT_EQ(found.breakable, b);
    EXPECT_EQ(found.character, nullptr);
    EXPECT_EQ(Character_FindAttackTarget(&c, 2.0f, 0.5f, 1, 0, &found, 0x01), nullptr) << "option 16 asks for them";
    c.yaw = 0x8000;
    EXPECT_EQ(Character_FindAttackTarget(&c, 2.0f, 0.5f, 1, 0, &found, 0x10), nullptr) << "behind";
    EXPECT_EQ(Character_FindAttackTarget(&c, 2.0f, 0.5f, 2, 0, &found, 0x10), b) << "an air attack looks around";
}

namespace {

TEST_F(BlowUpTest, TheBoltRulesDecideWhichBoltsBreakAndWhichBounce)
{
    BoltPoolScope bolts;
    BlowUp* b = Load({Record(12, "box", "crate", kBlowUpTypeBoltTarget, 0, "", 0.0f, 1)}, 12);
    ASSERT_NE(b, nullptr);
    auto* manager = static_cast<BlowUpManager*>(Manager());
    struct Case {
        uint32_t objectFlag, boltFlags, boltFlags2, typeFlags2;
        bool breaks, bounces;
    };
    const Case cases[] = {
        {0, 0, 0, 0, true, false},
        {kBlowUpTypeFlag8, 0, 0, 0, false, true},
        {kBlowUpTypeFlag8, 0, kBolt2CanDestroyShiny, 0, true, false},
        {kBlowUpTypeFlag8, kBoltNoBounce, 0, 0, false, false},
        {kBlowUpTypeTorpedoOnly, 0, kBolt2Water, kBolt2Water, false, true},
        {kBlowUpTypeTorpedoOnly, 0, kBolt2Torpedo, 0, true, false},
        // Flag 20 asks the bolt's type; it never bounces a bolt.
        {kBlowUpTypeNoBounce, 0, 0, 0, false, false},
        {kBlowUpTypeNoBounce, 0, kBolt2Water, 0, false, false},
        {kBlowUpTypeNoBounce, 0, 0, kBolt2Water, true, false},
    };
    const float points[6] = {-1, 0, 0, 1, 0, 0};
    const float lo[3] = {-1, -0.5f, -0.5f}, hi[3] = {1, 0.5f, 0.5f};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.objectFlag | c.boltFlags2 | c.typeFlags2);
        b->Reset(&world);
        b->data->typeFlags = kBlowUpTypeBoltTarget | c.objectFlag;
        b->centre[0] = b->centre[1] = b->centre[2] = 0.0f;
        bolts.Clear();
        BoltType type;
        type.flags2 = c.typeFlags2;
        Bolt bolt = BoltPoolScope::At(&type, -1.0f);
        bolt.flags = c.boltFlags;
        bolt.flags2 = c.boltFlags2;
        EXPECT_EQ(BlowUp_CanBeHitBy(&world, b, &bolt), c.breaks);
        EXPECT_EQ(manager->TestBoltOverlap(&world, nullptr, points, 2, 0.1f, lo, hi, &bolt, 0, nullptr), 1u);
        EXPECT_EQ((b->state & kBlowUpBroken) != 0, c.breaks);
        EXPECT_EQ(bolts.Bounces(), c.bounces ? 1 : 0);
        b->special->Restore(nullptr);
    }
    // No bolt at all (a sweep of the caller's own) meets no bolt rule.
    EXPECT_TRUE(BlowUp_CanBeHitBy(&world, b, nullptr));
}

// A flying bolt is offered to the level's gizmos through their managers: the
// crate it meets breaks, but only for a bolt whose mask lets it hit gizmos.
TEST_F(BlowUpTest, AFlyingBoltMeetingACrateBreaksItThroughTheGizmoSystem)
{
    BlowUp* b = Load({Record(12, "box", "crate", kBlowUpTypeBoltTarget, 0, "", 0.0f, 1)}, 12);
    ASSERT_NE(b, nullptr);
    b->centre[0] = b->centre[1] = b->centre[2] = 0.0f;
    BoltType type;
    Bolt bolt{};
    bolt.type = &type;
    const float points[9] = {-0.2f, 0, 0, 0, 0, 0, 0.2f, 0, 0};
    const float lo[3] = {-0.3f, -0.1f, -0.1f}, hi[3] = {0.3f, 0.1f, 0.1f};
    EXPECT_FALSE(Gizmos_TestBolt(sys, &world, &bolt, points, 3, 0.1f, lo, hi));
    EXPECT_FALSE(b->state & kBlowUpBroken) << "a mask without 0x800 passes the gizmos";
    bolt.collisionMask = 0x804; // a player's
    EXPECT_TRUE(Gizmos_TestBolt(sys, &world, &bolt, points, 3, 0.1f, lo, hi));
    EXPECT_TRUE(b->state & kBlowUpBroken);
    const float far[9] = {5, 0, 0, 5.1f, 0, 0, 5.2f, 0, 0};
    const float farLo[3] = {4.9f, -0.1f, -0.1f}, farHi[3] = {5.3f, 0.1f, 0.1f};
    EXPECT_FALSE(Gizmos_TestBolt(sys, &world, &bolt, far, 3, 0.1f, farLo, farHi)) << "nothing there";
    b->special->Restore(nullptr);
}

// In flight: a bolt fired at a crate of the level meets it and breaks it.
TEST_F(BlowUpTest, ABoltFlyingIntoACrateBreaksIt)
{
    BlowUp* b = Load({Record(12, "box", "crate", kBlowUpTypeBoltTarget, 0, "", 0.0f, 1)}, 12);
    ASSERT_NE(b, nullptr);
    b->data->radius = 0.5f;
    b->centre[0] = 0.0f, b->centre[1] = 1.0f, b->centre[2] = 2.0f;
    BoltType type;
    type.model.special = reinterpret_cast<RySpecial*>(uintptr_t(0x40));
    type.speed = 10.0f;
    type.duration = 1.0f;
    type.hitSound = -2;
    BoltTypeTable table{&type, nullptr, 1};
    std::vector<Bolt> pool(kBoltSlots, Bolt{});
    BoltTypeTable* const savedTable = gBoltTypeTable;
    Bolt* const savedPool = gBolts;
    const BoltHooks savedHooks = gBoltHooks;
    gBoltTypeTable = &table;
    gBolts = pool.data();
    gBoltHooks = BoltHooks{};
    float m[16];
    Bolt_PitchYawMatrix(m, 0, 0);
    const float at[3] = {0.0f, 1.0f, 0.0f};
    Bolt* bolt = Bolt_Fire(nullptr, at, m, 0, 0x800, 0);
    ASSERT_NE(bolt, nullptr);
    for (int32_t i = 0; i < 60 && (bolt->state & kBoltLive); ++i)
        Bolts_Update(&world);
    EXPECT_FALSE(bolt->state & kBoltLive);
    EXPECT_LT(bolt->position[2], 2.0f) << "it ends where it met the crate";
    EXPECT_TRUE(b->state & kBlowUpBroken);
    gBoltTypeTable = savedTable;
    gBolts = savedPool;
    gBoltHooks = savedHooks;
    b->special->Restore(nullptr);
}

TEST_F(BlowUpTest, AttackKindsAndAttackersFollowTheTypeFlags)
{
    BlowUp* b = Load({Record(12, "box", "crate", kBlowUpTypeBoltTarget, 0, "", 0.0f, 1)}, 12);
    ASSERT_NE(b, nullptr);
    BlowUpAttacker plain, first, second, disabled;
    first.typeFirstBit = true;
    second.typeSecondBit = true;
    disabled.enabled = false;
    struct Case {
        uint32_t flags;
        const BlowUpAttacker* attacker;
        int32_t kind;
        bool hits;
    };
    const Case cases[] = {
        {kBlowUpTypeBoltTarget, nullptr, 4, true},
        {kBlowUpTypeBoltTarget, nullptr, 0, false},
        {kBlowUpTypeBoltTarget | kBlowUpTypeContact, nullptr, 0, true},
        {0, nullptr, 4, false},
        {kBlowUpTypeBoltTarget | kBlowUpTypeShiny, nullptr, 4, false},
        {kBlowUpTypeBoltTarget | kBlowUpTypeShiny, nullptr, 2, true},
        {kBlowUpTypeBoltTarget | kBlowUpTypeFlag8, nullptr, 7, true},
        {kBlowUpTypeBoltTarget | kBlowUpTypeShiny, &plain, 2, false},
        {kBlowUpTypeBoltTarget | kBlowUpTypeShiny, &first, 4, true},
        {kBlowUpTypeBoltTarget | kBlowUpTypeNotByKinds2And7, nullptr, 2, false},
        {kBlowUpTypeBoltTarget | kBlowUpTypeNotByKinds2And7, nullptr, 7, false},
        {kBlowUpTypeBoltTarget | kBlowUpTypeNotByKinds2And7, nullptr, 5, true},
        {kBlowUpTypeBoltTarget | kBlowUpTypeNoBounce, nullptr, 9, true},
        {kBlowUpTypeBoltTarget | kBlowUpTypeNoBounce, &plain, 9, false},
        {kBlowUpTypeBoltTarget | kBlowUpTypeNoBounce, &second, 9, true},
        {kBlowUpTypeBoltTarget | kBlowUpTypeNoBounce, &second, 4, false},
        {kBlowUpTypeBoltTarget | kBlowUpTypeNeedsEnabled, &disabled, 4, false},
        {kBlowUpTypeBoltTarget | kBlowUpTypeNeedsEnabled, &plain, 4, true},
        {kBlowUpTypeBoltTarget, &disabled, 4, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.flags << " kind " << c.kind);
        b->data->typeFlags = c.flags;
        EXPECT_EQ(BlowUp_AttackMayHit(b, c.attacker, c.kind), c.hits);
    }
}

TEST_F(BlowUpTest, AnAttackBreaksTheNearestItReachesOrIsDeflectedByIt)
{
    static std::vector<std::string> events;
    events.clear();
    gBlowUpHooks.extrasReport = [](void*) { events.push_back("extras"); };
    gBlowUpHooks.hitReport = [](WorldInfo*, BlowUp* b, void*) { events.push_back(std::string("hit ") + b->name); };
    const uint32_t flags = kBlowUpTypeBoltTarget;
    BlowUp* tough = Load({Record(12, "tough", "crate", flags, 0, "", 0.0f, 2), Record(12, "far", "crate", flags, 0, "", 0.0f, 1)}, 12);
    ASSERT_NE(tough, nullptr);
    auto* far = static_cast<BlowUp*>(CSListHeader<GizmoBase>::Next(tough));
    tough->centre[0] = 1.0f;
    far->centre[0] = 1.8f;
    BlowUpAttacker attacker;
    static int deflected;
    deflected = 0;
    attacker.deflect = [](void*, BlowUp*) { ++deflected; };
    // The attacker: a player's character with a pad.
    CharacterInstance character;
    PlayerPadFor pad;
    pad.Give(&character);
    PadRumbleRecorder rumble;
    const float points[6] = {0, 0, 0, 2, 0, 0};
    const float lo[3] = {0, -0.5f, -0.5f}, hi[3] = {2, 0.5f, 0.5f};
    // The first blow does not break the nearer: it deflects the attack.
    EXPECT_EQ(BlowUp_FindHitByAttack(Manager(), &world, &character, points, 2, 0.1f, lo, hi, &attacker, 4), tough);
    EXPECT_EQ(deflected, 1);
    EXPECT_EQ(events, (std::vector<std::string>{"extras", "hit tough"}));
    EXPECT_TRUE(rumble.calls.empty());
    events.clear();
    // Kind 2 is not reported to the extras; the break rumbles.
    EXPECT_EQ(BlowUp_HitAlongSegment(Manager(), &world, &character, points, 2, 0.1f, lo, hi, &attacker, 2), 1);
    EXPECT_TRUE(tough->state & kBlowUpBroken);
    EXPECT_EQ(events, (std::vector<std::string>{"hit tough"}));
    ASSERT_EQ(rumble.calls.size(), 1u) << "the attacker's pad";
    EXPECT_EQ(rumble.calls[0].pad, &pad.record);
    EXPECT_FLOAT_EQ(rumble.calls[0].strength, 0.4f);
    EXPECT_EQ(rumble.calls[0].level, 102);
    EXPECT_EQ(rumble.calls[0].pattern, 0);
    // Then the farther one; nothing left afterwards.
    EXPECT_EQ(BlowUp_FindHitByAttack(Manager(), &world, &character, points, 2, 0.1f, lo, hi, nullptr, 6), far);
    EXPECT_EQ(BlowUp_FindHitByAttack(Manager(), &world, &character, points, 2, 0.1f, lo, hi, nullptr, 6), nullptr);
    EXPECT_EQ(deflected, 1);
}

TEST_F(BlowUpTest, AimingTakesTheNearestInTheConeWithVisitsAndSight)
{
    const uint32_t flags = kBlowUpTypeBoltTarget;
    BlowUp* near = Load({Record(12, "near", "crate", flags, 0, "", 0.0f, 1), Record(12, "far", "crate", flags, 0, "", 0.0f, 1),
                         Record(12, "behind", "crate", flags, 0, "", 0.0f, 1), Record(12, "side", "crate", flags, 0, "", 0.0f, 1)},
                        12);
    ASSERT_NE(near, nullptr);
    auto* far = static_cast<BlowUp*>(CSListHeader<GizmoBase>::Next(near));
    auto* behind = static_cast<BlowUp*>(CSListHeader<GizmoBase>::Next(far));
    auto* side = static_cast<BlowUp*>(CSListHeader<GizmoBase>::Next(behind));
    const float at[4][3] = {{0, 1, 5}, {0, 1, 8}, {0, 1, -4}, {5, 1, 3}};
    BlowUp* all[4] = {near, far, behind, side};
    for (int i = 0; i < 4; ++i)
        std::memcpy(all[i]->centre, at[i], sizeof at[i]);
    const float origin[3] = {0, 1, 0}, ahead[3] = {0, 0, 1};
    auto aim = [&](CharacterInstance* shooter) -> void* {
        TargetRecord out;
        if (!Gizmos_FindAimTarget(sys, shooter, origin, ahead, 10.0f, -1, &out))
            return nullptr;
        return out.object;
    };
    EXPECT_EQ(aim(nullptr), near);
    float distance = 0.0f, point[3] = {};
    GizmoAimSearch search;
    search.origin = origin;
    search.direction = ahead;
    search.range = 10.0f;
    search.maxSquared = 100.0f;
    search.aimMode = 1;
    const GizmoTargetSearch packed = GizmoAimSearch_Pack(search);
    auto* manager = static_cast<BlowUpManager*>(Manager());
    EXPECT_EQ(manager->FindAimTarget(&world, nullptr, &packed, &distance, point), near);
    EXPECT_FLOAT_EQ(distance, 25.0f);
    EXPECT_FLOAT_EQ(point[2], 5.0f);
    near->TakeHit(&world);
    EXPECT_EQ(aim(nullptr), far) << "a broken object is no target";
    near->Reset(&world);
    std::memcpy(near->centre, at[0], sizeof at[0]);

    // An AI character considers only what its visit block marks (slot 1: far).
    static BlowUpAIVisits visits;
    visits = BlowUpAIVisits{};
    visits.bits[0] = 1u << 1;
    gBlowUpHooks.aiVisits = [](void*) { return &visits; };
    CharacterInstance shooter;
    EXPECT_EQ(aim(&shooter), far);
    gBlowUpHooks.aiVisits = nullptr;

    // The line-of-sight option with a wall in the way: below, on the real sight ray.
    const ShootingSettings keptShooting = gShootingSettings;

    // Flag 24 leaves out an attacker whose enabling word is clear.
    near->data->typeFlags |= kBlowUpTypeNeedsEnabled;
    gBlowUpHooks.characterEnabled = [](void*) { return false; };
    EXPECT_EQ(aim(&shooter), far);
    EXPECT_EQ(aim(nullptr), near);
    gShootingSettings = keptShooting;
}

TEST_F(BlowUpTest, AFullBreakMayDropAHeartAndTheEditorDrawsTheObjectFaded)
{
    // A player with no hit points left: the heart roll always drops one.
    CharacterInstance* keptSlots[kMaxPlayers];
    std::copy(std::begin(PlayerSlots), std::end(PlayerSlots), keptSlots);
    const GameConfigValues keptConfig = gGameConfig;
    std::fill(std::begin(PlayerSlots), std::end(PlayerSlots), nullptr);
    CharacterInstance wounded;
    wounded.stateFlags = 3u;
    wounded.maxHitPoints = 4;
    wounded.hitPoints = 0;
    PlayerSlots[0] = &wounded;
    gGameConfig.heartsCollect = 1;
    BlowUp* b = Load({Record(12, "box", "crate", 0, 125, "", 3.0f, 1)}, 12);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->TakeHit(&world), 1);
    EXPECT_EQ(studs.Value(), 250u);
    EXPECT_EQ(studs.Hearts(), 1);
    studs.Clear();
    b->Reset(&world);
    EXPECT_EQ(b->TakeHit(&world), 1);
    EXPECT_EQ(studs.Value(), 20u) << "a tenth in tens, and no heart";
    EXPECT_EQ(studs.Hearts(), 0);
    std::copy(std::begin(keptSlots), std::end(keptSlots), std::begin(PlayerSlots));
    gGameConfig = keptConfig;
    b->special->Restore(nullptr);

    // The ghost is the type's special drawn through the engine: its draws read back.
    LitDrawScene drawn;
    KuboSpecial* const keptSpecial = b->data->special;
    b->data->special = drawn.Piece();
    const uint8_t ownOpacity = b->data->special->object->drawn.opacity;
    const float at[3] = {4, 5, 6};
    EXPECT_EQ(Manager()->DrawPreview(b, nullptr, 0, 0, 0, 2.0f, int32_t(0x80FFFFFFu), 0, 0), 0u) << "no place";
    // The colour's alpha fades the draw: a whole one draws without a fade.
    uint16_t fades = ryRenderFadeSerial;
    EXPECT_EQ(Manager()->DrawPreview(b, at, 0, 0, 0, 2.0f, int32_t(0xFFFFFFFFu), 0, 0), 1u);
    EXPECT_EQ(ryRenderFadeSerial, fades) << "opaque";
    drawn.Clear();
    EXPECT_EQ(Manager()->DrawPreview(b, at, 0, 0, 0, 2.0f, int32_t(0x80FFFFFFu), 0, 0), 1u);
    EXPECT_NE(ryRenderFadeSerial, fades) << "faded by the alpha";
    EXPECT_EQ(ryRenderOptions.active, 0u) << "the fade ends with the draw";
    ASSERT_EQ(drawn.Draws().size(), 1u);
    EXPECT_EQ(drawn.Draws()[0].piece, 0);
    EXPECT_FLOAT_EQ(drawn.Draws()[0].scale, 2.0f);
    EXPECT_FLOAT_EQ(drawn.Draws()[0].at[0], 4.0f);
    EXPECT_FLOAT_EQ(drawn.Draws()[0].at[2], 6.0f);
    EXPECT_EQ(b->data->special->object->drawn.opacity, ownOpacity) << "the object's own record is kept";

    // With a parent link the link's special places it: its offset through the
    // special's matrix, the preview's scale kept.
    const float parentAt[16] = {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 10, 0, 0, 1};
    SceneSpecial parent(parentAt);
    ObjectLink_AttachSpecial(b, parent, false);
    ASSERT_NE(b->objectLink, nullptr);
    b->objectLink->offset[0] = 1.0f;
    drawn.Clear();
    fades = ryRenderFadeSerial;
    EXPECT_EQ(Manager()->DrawPreview(b, at, 0, 0, 0, 2.0f, int32_t(0x40FFFFFFu), 0, 0), 1u);
    ASSERT_EQ(drawn.Draws().size(), 1u);
    EXPECT_NE(ryRenderFadeSerial, fades);
    EXPECT_FLOAT_EQ(drawn.Draws()[0].scale, 2.0f) << "the preview's scale kept";
    EXPECT_FLOAT_EQ(drawn.Draws()[0].at[0], 10.0f);
    EXPECT_FLOAT_EQ(drawn.Draws()[0].at[1], 0.0f);
    EXPECT_FLOAT_EQ(drawn.Draws()[0].at[2], -2.0f) << "the offset through the turned, scaled matrix";
    b->data->special = keptSpecial;
    ObjectLink_Free(b);

    // The default break effect is the game effect table's debris type; none
    // without one.
    game::test::EffectSlotScope debris(0);
    ASSERT_TRUE(debris.ok());
    const int32_t keptDebris = gEffectDefaultDebrisType;
    gEffectDefaultDebrisType = -1;
    BlowUp_PlayDefaultEffectAt(at);
    EXPECT_TRUE(debris.Started().empty());
    gEffectDefaultDebrisType = gEffectSlots[0].index;
    BlowUp_PlayDefaultEffectAt(at);
    BlowUp_PlayDefaultEffectAt(nullptr);
    const std::vector<std::array<float, 3>> started = debris.Started();
    ASSERT_EQ(started.size(), 1u);
    EXPECT_FLOAT_EQ(started[0][1], 5.0f);
    gEffectDefaultDebrisType = keptDebris;
}


// The game's blast is one of the game's blasts: it damages characters, hits
// breakables and flying parts and pierces shields (kind 39 as options),
// growing over the given time; the ring keeps the last eight.
TEST_F(BlowUpTest, TheGamesBlastJoinsTheRingOfBlasts)
{
    Blasts_Clear();
    const float at[3] = {1, 2, 3};
    BlowUp* b = Load({Record(12, "box", "crate", 0, 0, "", 0.0f, 1)}, 12);
    ASSERT_NE(b, nullptr);
    b->data->blastRadius = 2.5f;
    std::memcpy(b->centre, at, sizeof at);
    ASSERT_EQ(b->TakeHit(&world), 1);
    const Blast* first = Blasts_Get(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(std::vector<float>(first->centre, first->centre + 3), std::vector<float>(at, at + 3));
    EXPECT_EQ(first->radius, 2.5f);
    EXPECT_EQ(first->duration, 0.5f);
    EXPECT_EQ(first->age, 0.0f);
    EXPECT_EQ(first->options, kBlastDamage | kBlastBreakables | kBlastParts | kBlastPierce);
    EXPECT_EQ(first->source, nullptr);
    EXPECT_EQ(first->sparkEffect, -1);
    EXPECT_EQ(first->kind, 255);
    EXPECT_EQ(Blasts_NextIndex(), 1);
    for (int32_t i = 1; i < 8; ++i)
        EXPECT_EQ(AreaHit_Add(at, float(i), 1.0f, nullptr, -1, 1u, -1), Blasts_Get(i));
    EXPECT_EQ(AreaHit_Add(at, 9.0f, 1.0f, nullptr, -1, 1u, -1), Blasts_Get(0)) << "the oldest goes";
    EXPECT_EQ(Blasts_Get(0)->radius, 9.0f);
    EXPECT_EQ(Blasts_Get(1)->radius, 1.0f);
    EXPECT_EQ(AreaHit_Add(nullptr, 1.0f, 1.0f, nullptr, -1, 1u, -1), nullptr);
    EXPECT_EQ(Blasts_NextIndex(), 1);
    Blasts_Clear();
}

TEST_F(BlowUpTest, AKilledCharacterTouchingItsKillerBreaksWhatStandsRoundIt)
{
    WorldInfo* savedWorld = gCurrentWorld;
    static std::vector<void*> reported;
    reported.clear();
    gBlowUpHooks.hitReport = [](WorldInfo*, BlowUp*, void* character) { reported.push_back(character); };
    BlowUp* b = Load({Record(12, "box", "crate", kBlowUpTypeBoltTarget, 0, "", 0.0f, 1)}, 12);
    ASSERT_NE(b, nullptr);
    b->centre[0] = 1.0f;
    gCurrentWorld = &world;
    CharacterInstance killer;
    const float far[3] = {9, 0, 0}, near[3] = {0.5f, 0, 0};
    Character_HitBreakablesAround(&killer, far, 0.6f);
    EXPECT_FALSE(b->state & kBlowUpBroken);
    Character_HitBreakablesAround(&killer, near, 0.6f);
    EXPECT_TRUE(b->state & kBlowUpBroken);
    EXPECT_EQ(reported, std::vector<void*>{&killer});
    gCurrentWorld = savedWorld;
}

// The game's blade pass: a player's sweeping blade breaks the crate in front
// of it and not one behind it.
TEST_F(BlowUpTest, APlayersSweepingBladeBreaksTheCrateInFrontOfIt)
{
    WorldInfo* savedWorld = gCurrentWorld;
    static std::vector<void*> reported;
    reported.clear();
    gBlowUpHooks.hitReport = [](WorldInfo*, BlowUp*, void* character) { reported.push_back(character); };
    BlowUp* behind = Load({Record(12, "box", "crate", kBlowUpTypeBoltTarget, 0, "", 0.0f, 1)}, 12);
    ASSERT_NE(behind, nullptr);
    behind->centre[0] = behind->centre[1] = 0.0f;
    behind->centre[2] = -3.0f;
    gCurrentWorld = &world;
    auto c = std::make_unique<CharacterInstance>();
    c->stateFlags |= kCharPlayerControlled;
    c->yaw = 0; // facing +z
    c->bladeIntensity = 1.0f;
    c->bladeFlags = kBladeSweeping;
    Character_BladeUpdate(c.get(), 0, -1);
    EXPECT_FALSE(behind->state & kBlowUpBroken) << "behind the swing";
    EXPECT_TRUE(reported.empty());

    behind->centre[2] = 0.35f;
    c->bladeFlags = kBladeSweeping;
    Character_BladeUpdate(c.get(), 0, -1);
    EXPECT_TRUE(behind->state & kBlowUpBroken);
    EXPECT_EQ(reported, std::vector<void*>{c.get()});
    EXPECT_FLOAT_EQ(c->bladeRadius, 0.25f * 0.3f) << "the sweep's own segment";
    gCurrentWorld = savedWorld;
}

// A player's sweep that breaks a breakable ends its pass there with sparks at
// the blade's base, tip and middle and a rumble; with the blade power-up the
// sparks are the purple row's whatever colour the pass was given.
TEST_F(BlowUpTest, ABladeThatBreaksACrateSparksAtItsThreePointsAndRumbles)
{
    WorldInfo* savedWorld = gCurrentWorld;
    const BladeColour savedPurple = gBladeColours[3];
    const PadRumbleEntry savedRumble = gPadRumble;
    static std::vector<float> rumbles;
    rumbles.clear();
    gPadRumble = [](RyPadRecord*, float, int32_t, int32_t, float strength) { rumbles.push_back(strength); };
    game::test::EffectSlotScope sparks(0);
    ASSERT_TRUE(sparks.ok());
    const int32_t spark = gEffectSlots[0].index;
    gBladeColours[3].effects[0] = int16_t(spark);
    BlowUp* first = Load({Record(12, "box1", "crate", kBlowUpTypeBoltTarget, 0, "", 0.0f, 1),
                          Record(12, "box2", "crate", kBlowUpTypeBoltTarget, 0, "", 0.0f, 1)},
                         12);
    ASSERT_NE(first, nullptr);
    auto* second = static_cast<BlowUp*>(CSListHeader<GizmoBase>::Next(first));
    ASSERT_NE(second, nullptr);
    first->centre[0] = first->centre[1] = 0.0f;
    first->centre[2] = 0.35f;
    second->centre[0] = second->centre[1] = 0.0f;
    second->centre[2] = -3.0f;
    gCurrentWorld = &world;
    auto c = std::make_unique<CharacterInstance>();
    GamePadState pad;
    RyPadRecord record{};
    pad.engineRecord = &record;
    c->typeBlock.control = &pad;
    c->stateFlags |= kCharPlayerControlled;
    c->playerIndex = 0;
    c->yaw = 0; // facing +z
    c->bladeIntensity = 1.0f;
    c->bladeFlags = kBladeSweeping;
    Character_BladeUpdate(c.get(), 0, spark);
    EXPECT_TRUE(first->state & kBlowUpBroken);
    const BladeSegment& s = Blade_LastSegment();
    auto at = [](const float* p) { return std::array<float, 3>{p[0], p[1], p[2]}; };
    std::vector<std::array<float, 3>> started = sparks.Started();
    std::sort(started.begin(), started.end());
    std::vector<std::array<float, 3>> points = {at(s.a), at(s.b), at(s.m)};
    std::sort(points.begin(), points.end());
    EXPECT_EQ(started, points) << "base, tip and middle";
    // The break shakes the pad its own way; the blade's hit adds its 0.75.
    EXPECT_EQ(std::count(rumbles.begin(), rumbles.end(), 0.75f), 1);

    // With the power-up a pass given no colour still sparks, purple.
    second->centre[2] = 0.35f;
    c->powerUpTimer = 1.0f;
    c->bladeFlags = kBladeSweeping;
    Character_BladeUpdate(c.get(), 0, -1);
    EXPECT_TRUE(second->state & kBlowUpBroken);
    EXPECT_EQ(sparks.Started().size(), 6u);
    EXPECT_EQ(std::count(rumbles.begin(), rumbles.end(), 0.75f), 2);

    gBladeColours[3] = savedPurple;
    gPadRumble = savedRumble;
    gCurrentWorld = savedWorld;
}

// A growing blast breaks the level's destroyables it reaches with the game's
// own search; one beyond its radius stays whole.
TEST_F(BlowUpTest, ABlastBreaksTheDestroyablesItReaches)
{
    WorldInfo* savedWorld = gCurrentWorld;
    const float savedFrame = Game_FrameTime;
    // A player with a pad: what its motor is asked.
    PadPlayerInSlot player;
    PadRumbleRecorder rumble;
    BlowUp* near = Load({Record(12, "near", "crate", kBlowUpTypeBoltTarget, 0, "", 0.0f, 1),
                         Record(12, "far", "crate", kBlowUpTypeBoltTarget, 0, "", 0.0f, 1),
                         Record(12, "tough", "crate", kBlowUpTypeBoltTarget | kBlowUpTypeNotByKinds2And7, 0, "",
                                0.0f, 1)},
                        12);
    ASSERT_NE(near, nullptr);
    auto* far = static_cast<BlowUp*>(CSListHeader<GizmoBase>::Next(near));
    ASSERT_NE(far, nullptr);
    auto* tough = static_cast<BlowUp*>(CSListHeader<GizmoBase>::Next(far));
    ASSERT_NE(tough, nullptr);
    near->centre[0] = 0.5f;
    far->centre[0] = 6.0f;
    tough->centre[0] = -0.5f;
    gCurrentWorld = &world;
    Blasts_Clear();
    const float at[3] = {0, 0, 0};
    Blast_Add(at, 1.0f, 0.5f, nullptr, -1, kBlastBreakables, 2);
    Game_FrameTime = 0.1f;
    for (int i = 0; i < 6; ++i)
        Blasts_Update();
    EXPECT_TRUE(near->state & kBlowUpBroken);
    EXPECT_FALSE(far->state & kBlowUpBroken);
    EXPECT_TRUE(rumble.calls.empty()) << "a blast without the rumble option leaves the pads alone";
    EXPECT_FALSE(tough->state & kBlowUpBroken) << "a plain blast attacks as kind 2";

    // A blast with sparks attacks as kind 3, which breaks what plain blasts
    // cannot; its hit rumbles the pads once.
    Blasts_Clear();
    Blast_Add(at, 1.0f, 0.5f, nullptr, -1, kBlastBreakables | kBlastSparks | kBlastRumble, 2);
    for (int i = 0; i < 6; ++i)
        Blasts_Update();
    EXPECT_TRUE(tough->state & kBlowUpBroken);
    EXPECT_FALSE(far->state & kBlowUpBroken);
    ASSERT_EQ(rumble.calls.size(), 1u);
    EXPECT_EQ(rumble.calls[0].pad, &player.pad.record);
    EXPECT_EQ(rumble.calls[0].level, 127);
    EXPECT_FLOAT_EQ(rumble.calls[0].seconds, 0.1f);
    Blasts_Clear();
    Game_FrameTime = savedFrame;
    gCurrentWorld = savedWorld;
}

} // namespace

// What the writer writes, the reader reads back: the template's section with
// the names the level's tables give back, and an instance's extra block with
// its flag byte and dropped item. A block of version 10 carries neither.
TEST_F(BlowUpTest, SectionsAndExtraBlocksRoundTripThroughTheWriter)
{
    // The timed effects: "flash" the fourth.
    struct Kept {
        std::unique_ptr<TimedFxState> fx = std::make_unique<TimedFxState>(timedFx);
        ~Kept()
        {
            timedFx = *fx;
            ItemTypes_RemoveAll();
        }
    } kept;
    timedFx = *std::make_unique<TimedFxState>();
    timedFx.defCount = 4;
    std::strcpy(timedFx.defs[3].name, "flash");
    // The item types: "heart" the second.
    ItemTypes_RemoveAll();
    static const char kItems[] = "item_type Key\n obj key_obj\n}\nitem_type heart\n obj heart_obj\n}\n";
    alignas(16) static uint8_t itemRegion[4096];
    uint8_t* itemCursor = itemRegion;
    uint8_t* itemEnd = itemRegion + sizeof itemRegion;
    ItemTypeTable* items = ItemTypes_LoadMem("t", reinterpret_cast<const uint8_t*>(kItems), uint32_t(std::strlen(kItems)),
                                             &itemCursor, &itemEnd);
    ASSERT_NE(items, nullptr);
    ItemTypes_AddContainer(nullptr, items);
    int32_t numbered = 0;
    ItemTypes_ResolveScenes(&world, items, 0, &numbered); // numbered in order, no scenes looked for
    const int32_t heart = ItemType_GetIdByName(&world, "heart");
    ASSERT_EQ(heart, 1);

    Giz record = Record(12, "crate1", "crate", kBlowUpTypeBoltTarget | kBlowUpTypeShiny, 100, "smash", 4.0f, 3, "wall");
    auto reference = [](const std::string& name, int32_t version, bool flag, const std::string& item) {
        Giz extra;
        extra.i32(version);
        if (version > 10)
            extra.u8(flag ? 1 : 0).str(item);
        extra.u8(0); // no object link
        Giz r;
        r.str(name).str("Blowup").str("crate1").vec(4, 0, 4).i16(0).i16(0).i16(0).u8(0).i16(0);
        r.i32(int32_t(extra.bytes.size())).raw(extra.bytes.data(), extra.bytes.size());
        return r;
    };
    Giz section;
    section.i32(12).i32(1).raw(record.bytes.data(), record.bytes.size());
    Giz file;
    file.i32(11).section("Blowup", section).i32(0);
    for (const Giz& r : {reference("pot1", 12, true, "heart"), reference("pot2", 10, true, "heart")})
        file.raw(r.bytes.data(), r.bytes.size());
    file.u8(0);
    ASSERT_TRUE(LoadGizBytes(file.bytes));
    auto find = [&](const char* name) -> BlowUp* {
        for (GizmoBase* g = Manager()->gizmos.First(); g; g = CSListHeader<GizmoBase>::Next(g))
            if (std::strcmp(g->name, name) == 0)
                return dynamic_cast<BlowUp*>(g);
        return nullptr;
    };
    BlowUp* pot1 = find("pot1");
    BlowUp* pot2 = find("pot2");
    ASSERT_NE(pot1, nullptr);
    ASSERT_NE(pot2, nullptr);
    EXPECT_EQ(pot1->itemType, heart);
    EXPECT_TRUE(pot1->state & kBlowUpExtraFlag);
    EXPECT_EQ(pot2->itemType, -1) << "a version-10 block has no item";
    EXPECT_FALSE(pot2->state & kBlowUpExtraFlag);
    EXPECT_EQ(find("crate1")->data->timedEffects[0], kBlowUpNone);
    find("crate1")->data->timedEffects[1] = 3;

    ASSERT_TRUE(SaveAndReload());
    BlowUp* back = find("crate1");
    ASSERT_NE(back, nullptr);
    const BlowUpData& d = *back->data;
    EXPECT_EQ(d.special, SpecialSystem_FindSpecial(&specials, "crate", 1));
    EXPECT_EQ(d.decalSpecial, SpecialSystem_FindSpecial(&specials, "ScorchMark", 0));
    EXPECT_STREQ(back->pieceLink.ownerName, "wall");
    EXPECT_FLOAT_EQ(back->position[0], 1.0f);
    EXPECT_EQ(d.soundWord, 77u);
    EXPECT_FLOAT_EQ(d.radius, 1.5f);
    EXPECT_EQ(d.particles[0], burst_);
    EXPECT_EQ(d.particles[1], kBlowUpNone);
    EXPECT_EQ(d.particles[3], return_);
    EXPECT_EQ(d.timedEffects[1], 3);
    EXPECT_EQ(d.typeFlags, kBlowUpTypeBoltTarget | kBlowUpTypeShiny);
    EXPECT_EQ(d.typeFlags2, 5u);
    EXPECT_EQ(d.studValue, 100);
    EXPECT_EQ(d.multiplier, 2);
    EXPECT_EQ(d.spare, 9);
    EXPECT_EQ(d.axis, 3);
    EXPECT_FLOAT_EQ(d.decalScale, 0.5f);
    EXPECT_FLOAT_EQ(d.decalHeightOffset, 0.02f);
    EXPECT_EQ(d.decalFlags, 1);
    EXPECT_EQ(d.sound, smash_);
    EXPECT_FLOAT_EQ(d.respawnDelay, 4.0f);
    EXPECT_EQ(d.hitCount, 3);
    ASSERT_NE(find("pot1"), nullptr);
    EXPECT_EQ(find("pot1")->itemType, heart);
    EXPECT_TRUE(find("pot1")->state & kBlowUpExtraFlag);
    ASSERT_NE(find("pot2"), nullptr);
    EXPECT_EQ(find("pot2")->itemType, -1);
}

// An object made in the editor has no record of its own yet: the system's
// file still holds every placed object, and the ones after it read back whole.
TEST_F(BlowUpTest, AnObjectWithoutARecordSavesAndTheFileLoadsBack)
{
    ASSERT_NE(Load({Record(12, "crate1", "crate", kBlowUpTypeShiny, 100, "smash", 4.0f, 3)}, 12), nullptr);
    const float at[3] = {4.0f, 5.0f, 6.0f};
    auto* fresh = dynamic_cast<BlowUp*>(GizmoManager::CreateGizmo(Manager(), &world, at, 0, 0));
    ASSERT_NE(fresh, nullptr);
    ASSERT_EQ(fresh->data, nullptr);
    std::strcpy(fresh->name, "fresh");
    // Made last, written after the loaded one; one made first is written before it.
    auto* first = dynamic_cast<BlowUp*>(GizmoManager::CreateGizmo(Manager(), &world, at, 0, 0));
    ASSERT_NE(first, nullptr);
    std::strcpy(first->name, "first");
    Manager()->gizmos.Unlink(first);
    Manager()->gizmos.Prepend(first);

    ASSERT_TRUE(SaveAndReload());
    std::vector<BlowUp*> back;
    for (GizmoBase* g = Manager()->gizmos.First(); g; g = CSListHeader<GizmoBase>::Next(g))
        if (auto* b = dynamic_cast<BlowUp*>(g))
            back.push_back(b);
    ASSERT_EQ(back.size(), 3u);
    EXPECT_STREQ(back[0]->name, "first");
    EXPECT_STREQ(back[1]->name, "crate1");
    EXPECT_STREQ(back[2]->name, "fresh");
    for (BlowUp* made : {back[0], back[2]}) {
        SCOPED_TRACE(made->name);
        EXPECT_FLOAT_EQ(made->position[1], 5.0f);
        ASSERT_NE(made->data, nullptr);
        const BlowUpData defaults;
        EXPECT_EQ(made->data->special, nullptr);
        EXPECT_EQ(made->data->typeFlags, defaults.typeFlags);
        EXPECT_EQ(made->data->studValue, 0);
        EXPECT_EQ(made->data->hitCount, defaults.hitCount);
        EXPECT_EQ(made->data->sound, kBlowUpNone);
        EXPECT_EQ(made->data->particles[0], kBlowUpNone);
    }
    const BlowUpData& d = *back[1]->data;
    EXPECT_EQ(d.special, SpecialSystem_FindSpecial(&specials, "crate", 1));
    EXPECT_EQ(d.typeFlags, kBlowUpTypeShiny);
    EXPECT_EQ(d.studValue, 100);
    EXPECT_EQ(d.sound, smash_);
    EXPECT_FLOAT_EQ(d.respawnDelay, 4.0f);
    EXPECT_EQ(d.hitCount, 3);
}

// The second pass breaks pending hits and keeps the target list in step;
// touching characters mark the targets of their family that they reach.
TEST_F(BlowUpTest, TouchedTargetsBreakInTheSecondPassAndLeaveTheTargetList)
{
    BlowUp* one = Load({Record(12, "one", "crate", kBlowUpTypeTargetOne, 0, "", 0.0f, 1),
                        Record(12, "all", "crate", kBlowUpTypeTargetAll, 0, "", 0.0f, 1),
                        Record(12, "plain", "crate", 0, 0, "", 0.0f, 1),
                        Record(12, "picky", "crate", kBlowUpTypeTargetOne | kBlowUpTypeFlag8, 0, "", 0.0f, 1)},
                       12);
    ASSERT_NE(one, nullptr);
    auto* all = static_cast<BlowUp*>(CSListHeader<GizmoBase>::Next(one));
    auto* plain = static_cast<BlowUp*>(CSListHeader<GizmoBase>::Next(all));
    auto* picky = static_cast<BlowUp*>(CSListHeader<GizmoBase>::Next(plain));
    auto* manager = static_cast<BlowUpManager*>(Manager());
    for (BlowUp* b : {one, all, plain, picky}) {
        b->data->radius = 0.5f;
        b->centre[1] = 0.0f;
    }
    one->centre[0] = 0.0f;
    all->centre[0] = 0.2f;
    picky->centre[0] = -0.2f;
    manager->PostUpdate(&world, 1.0f / 30.0f);
    EXPECT_EQ(manager->targets, (std::vector<BlowUp*>{one, all, picky}));
    for (BlowUp* b : {one, all, picky})
        EXPECT_EQ(b->state & (kBlowUpAttackTarget | kBlowUpListed), kBlowUpAttackTarget | kBlowUpListed);
    EXPECT_FALSE(plain->state & kBlowUpAttackTarget);

    // A point 0.7 away with radius 0.25 reaches "one" (0.5 + 0.25), not beyond.
    const float point[4] = {0.7f, 0.0f, 0.0f, 0.25f};
    BlowUpToucher who;
    who.points = point;
    who.pointCount = 1;
    who.position[0] = 5.0f; // its own position is far away
    BlowUp_MarkTouched(manager, &world, &who);
    EXPECT_TRUE(one->state & kBlowUpHitPending);
    EXPECT_FALSE(all->state & kBlowUpHitPending) << "another family";
    EXPECT_FALSE(picky->state & kBlowUpHitPending) << "beyond its reach";
    manager->PostUpdate(&world, 1.0f / 30.0f);
    EXPECT_TRUE(one->state & kBlowUpBroken);
    EXPECT_FALSE(one->state & kBlowUpHitPending);
    EXPECT_EQ(manager->targets, (std::vector<BlowUp*>{all, picky}));
    EXPECT_FALSE(one->state & kBlowUpListed);

    // One attack point: the character's own place counts too; flag 8 needs
    // a character type that may break it; radius 0 is reached by everyone.
    who.position[0] = -0.2f;
    who.radius = 0.3f;
    BlowUp_MarkTouched(manager, &world, &who);
    EXPECT_FALSE(picky->state & kBlowUpHitPending);
    who.breaksFlag8 = true;
    BlowUp_MarkTouched(manager, &world, &who);
    EXPECT_TRUE(picky->state & kBlowUpHitPending);
    who.allTargets = true;
    who.position[0] = 50.0f;
    all->data->radius = 0.0f;
    BlowUp_MarkTouched(manager, &world, &who);
    EXPECT_TRUE(all->state & kBlowUpHitPending);

    // In builder play mode nothing is marked.
    const int32_t savedMode = gBuilderMode;
    gBuilderMode = 1;
    all->state &= ~kBlowUpHitPending;
    BlowUp_MarkTouched(manager, &world, &who);
    EXPECT_FALSE(all->state & kBlowUpHitPending);
    gBuilderMode = savedMode;

    // A deleted target leaves the list.
    GizmoManager::DeleteGizmo(manager, picky, 0);
    EXPECT_EQ(manager->targets, std::vector<BlowUp*>{all});
}

// Breaking drops the item on the ground under the centre, queues the blast
// and places the scorch mark, which grows in and draws at its place.
// The same level with an item manager and one item type, whose items stand
// over instances of the level's object "key_obj".
constexpr GizmoTypeTableRow kBlowUpItemTypes[] = {
    {RegisterTestA, nullptr}, {Blowup_Register, nullptr}, {GizItem_Register, "GizItems"}, {nullptr, nullptr}};
constexpr int32_t kTypeItems = 2;

class BlowUpItemTest : public BlowUpTest {
public:
    const GizmoTypeTableRow* Types() const override { return kBlowUpItemTypes; }
    void SetUp() override
    {
        kept_ = std::make_unique<KeptGizmoTypeHooks>();
        savedItemType_ = gGizItemType;
        BlowUpTest::SetUp();
        auto* key = new SceneObject(nullptr, RyHSpecial{}, 3);
        key->SetName("key_obj");
        key->SetVisible(1);
        SpecialSystem_CreateSpecial(&specials, key, 3);
        ASSERT_NE(LevelItemTypes(&world, region_, "item_type Key\n obj key_obj\n}\n"), nullptr);
    }
    void TearDown() override
    {
        BlowUpTest::TearDown();
        ItemTypes_RemoveAll();
        kept_.reset();
        gGizItemType = savedItemType_;
    }
    // The items made from templates, in the manager's order.
    std::vector<GizItem*> Made()
    {
        std::vector<GizItem*> made;
        for (GizmoBase* g = GizmoSys_GetManager(sys, kTypeItems)->gizmos.First(); g;
             g = CSListHeader<GizmoBase>::Next(g))
            if (auto* item = dynamic_cast<GizItem*>(g); item && item->templateGizmo)
                made.push_back(item);
        return made;
    }

private:
    alignas(16) uint8_t region_[16384];
    std::unique_ptr<KeptGizmoTypeHooks> kept_;
    int32_t savedItemType_ = -1;
};

TEST_F(BlowUpItemTest, BreakingDropsTheItemQueuesTheBlastAndDrawsTheScorchMark)
{
    struct Seen {
        bool decals = true;
    };
    static Seen seen;
    seen = Seen{};
    ItemType* key = ItemType_FindByName(&world, "Key");
    ASSERT_NE(key, nullptr);
    ASSERT_TRUE(Made().empty());
    // The floor's top 1.5 below the centre; a thin plate just above the
    // centre, below the ground probe's start, is what the item lands on.
    BoxWorld level;
    level.Box(5.0f, 0.25f, 5.0f, 1.0f, 0.25f, 3.0f);
    level.Box(0.3f, 0.02f, 0.3f, 1.0f, 2.13f, 3.0f);
    gBlowUpHooks.decalsOn = [](WorldInfo*) { return seen.decals; };
    // The scorch mark is a piece the engine draws: its draws read back.
    LitDrawScene drawn;
    framework_.frame.totalTime = 3.25f; // a quarter turn: the brightest
    BlowUp* b = Load({Record(12, "crate1", "crate", kBlowUpTypeShiny, 0, "", 0.0f, 1)}, 12);
    ASSERT_NE(b, nullptr);
    b->data->size = 1.0f;
    b->data->blastRadius = 3.0f;
    b->itemType = int16_t(ItemType_GetIdByName(&world, "Key"));
    ASSERT_GE(b->itemType, 0);
    b->centre[0] = 1.0f;
    b->centre[1] = 2.0f;
    b->centre[2] = 3.0f;
    b->data->decalSpecial = drawn.Piece();
    auto* manager = static_cast<BlowUpManager*>(Manager());
    manager->Draw(&world, 0.0f);
    EXPECT_TRUE(drawn.Draws().empty()) << "no mark before the break";
    // The shiny pulse greys the special's drawn record.
    EXPECT_EQ(b->special->object->drawn.tint, 0x808080u);
    EXPECT_EQ(b->special->object->drawn.opacity, 255);
    EXPECT_NE(b->special->object->drawn.zoneWord & RY_INSTANCE_TINT_MULTIPLY, 0u);
    Blasts_Clear();

    ASSERT_EQ(b->TakeHit(&world), 1);
    const std::vector<GizItem*> made = Made();
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0]->type, key);
    EXPECT_FLOAT_EQ(made[0]->home[0], 1.0f);
    EXPECT_NEAR(made[0]->home[1], 2.15f, 1e-3f) << "probed from 0.2 above the centre";
    EXPECT_FLOAT_EQ(made[0]->home[2], 3.0f);
    EXPECT_NEAR(made[0]->position[1], 2.15f, 1e-3f) << "made where it lies";
    const Blast* blast = Blasts_Get(0);
    ASSERT_NE(blast, nullptr);
    EXPECT_EQ(Blasts_NextIndex(), 1);
    EXPECT_FLOAT_EQ(blast->centre[1], 2.0f);
    EXPECT_FLOAT_EQ(blast->radius, 3.0f);
    EXPECT_FLOAT_EQ(blast->duration, 0.5f);
    EXPECT_EQ(blast->options, uint32_t(kBlowUpAreaHitKind));
    Blasts_Clear();
    // The ray twice the size straight down meets the floor 1.5 below, pulled
    // back up by the height offset; the mark faces up the floor's normal.
    EXPECT_NEAR(b->decalPosition[1], 2.0f - 1.5f + 0.02f, 1e-3f);
    EXPECT_FLOAT_EQ(b->decalPosition[0], 1.0f);
    EXPECT_FLOAT_EQ(b->decalGrowTimer, kBlowUpDecalGrowTime);
    manager->Draw(&world, 0.0f);
    ASSERT_EQ(drawn.Draws().size(), 1u);
    EXPECT_EQ(drawn.Draws()[0].piece, 0);
    EXPECT_NEAR(drawn.Draws()[0].scale, 0.0f, 1e-5f) << "it grows from nothing";
    manager->Update(&world, 1.0f);
    drawn.Clear();
    manager->Draw(&world, 0.0f);
    ASSERT_EQ(drawn.Draws().size(), 1u);
    EXPECT_FLOAT_EQ(drawn.Draws()[0].at[0], b->decalPosition[0]);
    EXPECT_FLOAT_EQ(drawn.Draws()[0].at[1], b->decalPosition[1]);
    EXPECT_NEAR(drawn.Draws()[0].scale, 0.5f, 1e-5f) << "the decal scale once grown";

    // Without the level's marks it shows only when the object stood clear of it.
    seen.decals = false;
    drawn.Clear();
    manager->Draw(&world, 0.0f);
    EXPECT_TRUE(drawn.Draws().empty());
    b->centre[1] = 5.0f;
    manager->Draw(&world, 0.0f);
    EXPECT_EQ(drawn.Draws().size(), 1u);

    // Without ground the item keeps the centre's height; no item, none drops.
    BlowUp_PlaceDecal(b, &world, true);
    EXPECT_GE(b->decalJitter, -0.4f);
    EXPECT_LE(b->decalJitter, 0.4f);
}

// The manager's tick: continuous emitters at the centre by the frame's
// share, the marks placed all at once when asked and one broken object's a
// frame in turn; names, walks, and a template taking its instances with it.
TEST_F(BlowUpTest, TheTickEmitsPlacesMarksInTurnAndTemplatesTakeTheirInstances)
{
    BoxWorld nothingBelow; // every mark's ray misses
    gBlowUpHooks.decalsOn = [](WorldInfo*) { return true; };
    BlowUp* a = Load({Record(12, "a", "crate", 0, 0, "", 0.0f, 1), Record(12, "b", "crate", 0, 0, "", 0.0f, 1),
                      Record(12, "c", "crate", 0, 0, "", 0.0f, 1)},
                     12);
    ASSERT_NE(a, nullptr);
    auto* manager = static_cast<BlowUpManager*>(Manager());
    BlowUp* b = BlowUpManager_Next(manager, a);
    BlowUp* c = BlowUpManager_Next(manager, b);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(BlowUpManager_Next(manager, c), nullptr);
    EXPECT_EQ(BlowUpManager_Next(manager, nullptr), a);
    // A mark placed since the last unmark moved off the sentinel height.
    const std::array<BlowUp*, 3> all = {a, b, c};
    auto unmark = [&] {
        for (BlowUp* o : all)
            o->decalPosition[1] = 99.0f;
    };
    auto placed = [&] {
        std::vector<BlowUp*> moved;
        for (BlowUp* o : all)
            if (o->decalPosition[1] != 99.0f)
                moved.push_back(o);
        return moved;
    };
    unmark();
    // The emitter runs on the level's loaded type, at the centre, only over a share of a frame.
    a->data->particles[5] = uint16_t(burst_);
    a->centre[0] = 4.0f;
    const size_t before = Emitters(burst_).size();
    manager->Update(&world, 0.0f);
    EXPECT_EQ(Emitters(burst_).size(), before) << "no time, nothing emitted";
    manager->Update(&world, 0.5f);
    ASSERT_EQ(Emitters(burst_).size(), before + 1);
    bool atCentre = false;
    for (int32_t i = 0; i < particleModule.emitterCount; ++i)
        if (const ParticleEmitter* e = Particles_EmitterAt(i); e && e->inUse && e->type == burst_)
            atCentre |= e->spawnOrigin[0] == 4.0f && e->spawnOrigin[1] == a->centre[1] &&
                        e->spawnOrigin[2] == a->centre[2];
    EXPECT_TRUE(atCentre);
    EXPECT_TRUE(placed().empty()) << "no broken object, no mark to place";

    // Two broken: one mark a tick, in turn; the place-all flag places every one once.
    a->data->size = 0.5f;
    ASSERT_EQ(a->TakeHit(&world), 1);
    ASSERT_EQ(c->TakeHit(&world), 1);
    for (BlowUp* turn : {a, c, a, c}) {
        unmark();
        manager->Update(&world, 0.0f);
        EXPECT_EQ(placed(), std::vector<BlowUp*>{turn});
    }
    unmark();
    manager->Update(&world, 0.0f);
    EXPECT_FLOAT_EQ(a->decalPosition[1], a->centre[1] - 0.95f) << "0.95 of the way down twice its size, without a hit";
    unmark();
    manager->managerFlags |= kBlowUpPlaceAllDecals;
    manager->Update(&world, 0.0f);
    EXPECT_EQ(placed(), (std::vector<BlowUp*>{a, b, c}));
    EXPECT_EQ(manager->managerFlags & kBlowUpPlaceAllDecals, 0u);

    // Names: templates, instances or both.
    const float at[3] = {4, 0, 4};
    auto* clone = dynamic_cast<BlowUp*>(manager->CloneGizmo(&world, b, at, 0, 0, 0, 0));
    ASSERT_NE(clone, nullptr);
    std::strcpy(clone->name, "B");
    EXPECT_EQ(BlowUp_FindByName(&world, "b", false, true), b);
    EXPECT_EQ(BlowUp_FindByName(&world, "b", true, false), clone);
    EXPECT_EQ(BlowUp_FindByName(&world, "B", true, true), b);
    EXPECT_EQ(BlowUp_FindByName(&world, "zzz", true, true), nullptr);
    // The template removed takes its clone along.
    GizmoManager::DeleteGizmo(manager, b, 0);
    EXPECT_EQ(BlowUp_FindByName(&world, "b", true, true), nullptr);
    EXPECT_EQ(BlowUpManager_Next(manager, a), c);
    EXPECT_EQ(BlowUpManager_Next(manager, c), nullptr);
}

// Glints: one glinting object in view may sparkle at a point within its
// radius; a point whose ray meets something other than the object stays dark.
TEST_F(BlowUpTest, AGlintingObjectInViewSparklesUnlessSomethingElseIsInTheWay)
{
    BoxWorld open; // nothing under the gem
    const uint32_t keptSeed = Game_GetRandomSeed();
    Game_SetRandomSeed(4321);
    // The game effect table's glint slot names a loaded particle type of its
    // own (the break's bursts are another); its emitters are the glints.
    const EffectRef keptGlint = gEffectSlots[62];
    gEffectSlots[62] = EffectRef{uint16_t(return_), 0};
    auto glints = [&] { return Emitters(return_); };
    BlowUp* shiny = Load({Record(12, "gem", "crate", kBlowUpTypeGlints, 0, "", 0.0f, 1),
                          Record(12, "dull", "crate", 0, 0, "", 0.0f, 1)},
                         12);
    ASSERT_NE(shiny, nullptr);
    auto* manager = static_cast<BlowUpManager*>(Manager());
    shiny->data->radius = 2.0f;
    shiny->centre[0] = 5.0f;
    // One candidate: 1 × 10 × 0.1 = 1 glint whatever the fraction drawn, at a
    // point within the radius at the centre's height.
    manager->PostUpdate(&world, 0.1f);
    ASSERT_EQ(glints().size(), 1u);
    const float dx = glints()[0][0] - 5.0f, dz = glints()[0][2];
    EXPECT_LE(dx * dx + dz * dz, 4.0f + 1e-4f);
    EXPECT_FLOAT_EQ(glints()[0][1], shiny->centre[1]);
    // No time: the fraction drawn stays under one, no glint at all.
    manager->PostUpdate(&world, 0.0f);
    EXPECT_EQ(glints().size(), 1u);
    // Something else in the way: a floor a unit below the gem, dark.
    {
        BoxWorld floor;
        floor.Box(4.0f, 0.1f, 4.0f, 5.0f, shiny->centre[1] - 1.1f, 0.0f);
        manager->PostUpdate(&world, 0.1f);
        EXPECT_EQ(glints().size(), 1u);
    }
    manager->PostUpdate(&world, 0.1f);
    ASSERT_EQ(glints().size(), 2u) << "the floor gone, it glints again";
    // A broken or hidden object has no glints.
    ASSERT_EQ(shiny->TakeHit(&world), 1);
    manager->PostUpdate(&world, 0.1f);
    EXPECT_EQ(glints().size(), 2u);
    gEffectSlots[62] = keptGlint;
    Game_SetRandomSeed(keptSeed);
}

// What counts as hitting an object: its own body, or a point inside both its
// sphere and its cube; the AI's visit mark follows what its sight ray meets.
// The visit blocks come out of the permanent buffer aligned and zeroed.
TEST_F(BlowUpTest, HitsBySizeAndBodyTheSightMarkAndTheVisitBlocks)
{
    BlowUp* b = Load({Record(12, "pot", "crate", 0, 0, "", 0.0f, 1)}, 12);
    ASSERT_NE(b, nullptr);
    b->data->size = 1.0f;
    b->centre[0] = 2.0f;
    struct Case {
        float point[3];
        int32_t hit;
    };
    for (const Case& c : {Case{{2.5f, 0.5f, 0.0f}, 1}, Case{{2.9f, 0.9f, 0.0f}, 0} /* cube, not sphere */,
                          Case{{3.01f, 0.0f, 0.0f}, 0}, Case{{2.0f, 0.0f, -1.0f}, 1}})
        EXPECT_EQ(b->IsHitBy(nullptr, c.point, nullptr), c.hit) << c.point[0] << "," << c.point[1];
    // Through a matrix: a point 2 along x from a shifted frame.
    const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 2, 0, 0, 1};
    const float local[3] = {0.5f, 0.0f, 0.0f};
    EXPECT_EQ(b->IsHitBy(m, local, nullptr), 1);
    EXPECT_EQ(b->IsHitBy(nullptr, local, nullptr), 0);

    // The AI's sight ray: clear, or meeting the object, leaves the bit clear;
    // meeting something else marks it.
    const float at[3] = {0, 0, 0};
    BlowUpAIVisits visits;
    {
        BoxWorld clear;
        EXPECT_EQ(BlowUp_AISeekTarget(Manager(), at, &visits), b);
        EXPECT_EQ(visits.bits[0] & 1u, 0u);
        // A wall half-way, well outside the object's size.
        BoxWorld walled;
        walled.Box(0.1f, 2.0f, 2.0f, 0.5f, b->centre[1], b->centre[2]);
        EXPECT_EQ(BlowUp_AISeekTarget(Manager(), at, &visits), b);
        EXPECT_EQ(visits.bits[0] & 1u, 1u);
    }

    alignas(16) static uint8_t storage[2 * sizeof(BlowUpAIVisits) + 64];
    std::memset(storage, 0xCD, sizeof storage);
    uint8_t* const storageEnd = storage + sizeof storage;
    uint8_t* next = storage + 1;
    BlowUpAIVisits* blocks = BlowUp_AllocAIVisits(&next, storageEnd);
    ASSERT_NE(blocks, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(blocks) % 16, 0u);
    EXPECT_EQ(blocks[1].stamps[kBlowUpVisitSlots - 1], 0);
    EXPECT_EQ(next, reinterpret_cast<uint8_t*>(blocks + 2));
    uint8_t* full = storage + 65; // aligned up, 16 bytes short
    EXPECT_EQ(BlowUp_AllocAIVisits(&full, storageEnd), nullptr) << "no room";
    EXPECT_EQ(full, storage + 65);
}

namespace {
// An obstacle names a destroyable object of the level; at its end the
// obstacle's routines find it by name and break it where the obstacle stands.
TEST_F(BlowUpTest, AnObstacleFindsItsDestroyableObjectByNameAndBreaksItAtItsCentre)
{
    BlowUp* placed = Load({Record(12, "barrel", "crate", 0, 50, "smash", 0.0f, 3)}, 12);
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(GizmoObstacle_FindDestroyable(&world, "BARREL"), placed);
    EXPECT_EQ(GizmoObstacle_FindDestroyable(&world, "nothing"), nullptr);
    EXPECT_EQ(GizmoObstacle_FindDestroyable(&world, ""), nullptr);

    GizmoObstacle gate;
    gate.centre[0] = 4.0f;
    gate.blowUpRef = new ObstacleBlowUpRef();
    GizmoObstacle_BreakDestroyable(&world, &gate); // unresolved: nothing breaks
    EXPECT_TRUE(SamplesHeard().empty());
    gate.blowUpRef->gizmo = placed;
    GizmoObstacle_BreakDestroyable(&world, &gate);
    EXPECT_EQ(SamplesHeard(), std::vector<uint16_t>{smash_});
    EXPECT_EQ(studs.Value(), 100u);
    EXPECT_TRUE(placed->special->object->IsVisible()); // the placed object stays
}
// The game's own sight test: a wall between the shooter and the nearer object
// hands the aim to the one in view, while the option is on.
TEST_F(BlowUpTest, TheGamesSightRayHandsTheAimPastAnObjectBehindAWall)
{
    const uint32_t flags = kBlowUpTypeBoltTarget;
    BlowUp* near = Load({Record(12, "near", "crate", flags, 0, "", 0.0f, 1), Record(12, "far", "crate", flags, 0, "", 0.0f, 1)},
                        12);
    ASSERT_NE(near, nullptr);
    auto* far = static_cast<BlowUp*>(CSListHeader<GizmoBase>::Next(near));
    const float nearAt[3] = {-1, 1, 5}, farAt[3] = {1, 1, 8};
    std::memcpy(near->centre, nearAt, sizeof nearAt);
    std::memcpy(far->centre, farAt, sizeof farAt);
    const uint8_t savedSight = gShootingSettings.lineOfSight;
    KineScene scene(64);
    Collision_SetWorld(&scene);
    RigidBody wall(MOTION_FIXED);
    wall.SetGeom(new BoxGeom(KineVec(0.3f, 1.0f, 0.1f)));
    wall.SetPosition(KineVec(-0.6f, 1.0f, 3.0f));
    scene.AddEntity(&wall);
    const float origin[3] = {0, 1, 0}, ahead[3] = {0, 0, 1};
    auto aim = [&]() -> void* {
        TargetRecord out;
        return Gizmos_FindAimTarget(sys, nullptr, origin, ahead, 10.0f, -1, &out) ? out.object : nullptr;
    };
    gShootingSettings.lineOfSight = 1;
    EXPECT_EQ(aim(), far) << "the nearer one is behind the wall";
    near->data->typeFlags |= kBlowUpTypeNotSought;
    EXPECT_EQ(aim(), near) << "flag 18: sought whatever is in the way";
    near->data->typeFlags &= ~kBlowUpTypeNotSought;
    gShootingSettings.lineOfSight = 0;
    EXPECT_EQ(aim(), near);
    scene.RemoveEntity(&wall);
    Collision_SetWorld(nullptr);
    gShootingSettings.lineOfSight = savedSight;
}
} // namespace
