#include "game/gizmos/GizmoDig.h"

#include "game/actions/ActionTypes.h"
#include "game/actions/CharControl.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/Players.h"
#include "game/gizmos/GizmoUse.h"
#include "game/levels/GameWorld.h"
#include "game/basics/GameMaths.h"
#include "game/camera/GameCamera.h"
#include "game/characters/UseTargets.h"
#include "ry2api/rycore/rypad.h"
#include "gameapi/kine/CollisionQueries.h"
#include "physics/KineScene.h"
#include "physics/testing/BoxBody.h"

#include "game/aiscript/AIGameHandlers.h"

#include "game/gizmos/GameGizmoTypes.h"
#include "game/gizmos/GizmoFileBytes_test.h"
#include "game/gizmos/GizmoProgress.h"
#include "game/actions/ActionNeighboursTestSupport_test.h"
#include "game/levels/EffectSlots.h"
#include "gameapi/effects/objects/part/ParticleClocks.h"
#include "game/pickups/StudsInFlightTestSupport_test.h"
#include "game/sound/GameSfx.h"
#include "game/gizmos/GizmoTestSupport_test.h"
#include "game/gizmos/GameAnimSet.h"
#include "game/gizmos/GizmoGameAnims.h"
#include "game/gizmos/LevelAnimSetsTestSupport_test.h"
#include "ry2api/rycore/ryfile/RyFileTestSupport_test.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <iterator>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {
using namespace gizmo_test;

constexpr GizmoTypeTableRow kDigTypes[] = {{RegisterTestA, nullptr}, {GizDig_Register, nullptr}, {nullptr, nullptr}};
constexpr int32_t kTypeDig = 1;
constexpr float kDt = 1.0f / 60.0f;

// Spots on a gizmo system over the real sound system and particle types, so
// the work's sounds and earth effects are what the voices and emitters show.
class DigTest : public GizmoFixtureOn<actiontest::ActionNeighboursTest> {
protected:
    const GizmoTypeTableRow* Types() const override { return kDigTypes; }
    void SetUp() override
    {
        savedIds_ = gDigIds;
        savedId_ = GizmoDig_TypeId;
        std::memcpy(savedPlayers_, gDigPlayers, sizeof savedPlayers_);
        std::memset(gDigPlayers, 0, sizeof gDigPlayers);
        // The level's floor, its top at 0.
        scene_ = std::make_unique<KineScene>(16);
        KineMatrix pose = KineIdentity();
        pose.row[3] = KineVec(0.0f, -0.25f, 0.0f);
        floor_.reset(kinetest::MakeBoxBody(KineVec(20.0f, 0.25f, 20.0f, 0.0f), pose, 0.0f));
        scene_->AddEntity(floor_.get());
        savedCollision_ = Collision_GetWorld();
        Collision_SetWorld(scene_.get());
        // A player in the game: the work effects show only then.
        std::memcpy(savedSlots_, PlayerSlots, sizeof savedSlots_);
        savedTable_ = gPlayerTable;
        std::fill(std::begin(PlayerSlots), std::end(PlayerSlots), nullptr);
        PlayerSlots[0] = &player_;
        gPlayerTable.count = 1;
        SetPlayerIn(true);
        gDigIds = DigIds{};
        GizmoDig_ForgetEffectLists();
        GizmoFixtureOn::SetUp();
        anims = std::make_unique<LevelAnimSets>(world);
    }
    void TearDown() override
    {
        GizmoFixtureOn::TearDown();
        anims.reset(); // after the spots have let go of their sets
        GizmoDig_ForgetEffectLists();
        for (const auto& [entry, ref] : keptSlots_)
            gEffectSlots[entry] = ref;
        Collision_SetWorld(savedCollision_);
        scene_->RemoveEntity(floor_.get());
        floor_.reset();
        scene_.reset();
        std::memcpy(PlayerSlots, savedSlots_, sizeof savedSlots_);
        gPlayerTable = savedTable_;
        gDigIds = savedIds_;
        GizmoDig_TypeId = savedId_;
        std::memcpy(gDigPlayers, savedPlayers_, sizeof savedPlayers_);
    }
    // Particle types behind the entries of the effect table the work effects name.
    void UseDigEffects()
    {
        static constexpr int32_t kEntries[] = {42, 43, 46, 47, 48, 49, 52, 53};
        const std::vector<int32_t> types =
            UseParticleTypes({"dig42", "dig43", "fix46", "centre47", "dig48", "dig49", "dig52", "dig53"});
        for (size_t i = 0; i < types.size(); ++i) {
            ASSERT_GT(types[i], 0);
            keptSlots_.emplace_back(kEntries[i], gEffectSlots[kEntries[i]]);
            gEffectSlots[kEntries[i]] = EffectRef{uint16_t(types[i]), 0};
            entryOf_[types[i]] = kEntries[i];
        }
    }
    // One late update with the particle clock running; what it started is
    // added, by effect-table entry: the work's bursts, the fix spot's new
    // emitters and the bursts at its centre.
    void Frame()
    {
        ParticleClock_Advance(kDt);
        Spots()->PostUpdate(&world, kDt);
        for (int32_t i = 0; i < particleModule.emitterCount; ++i) {
            const ParticleEmitter* e = Particles_EmitterAt(i);
            if (!e || !e->inUse || !entryOf_.count(e->type))
                continue;
            const Seen now{e->type, e->cursor, {e->spawnOrigin[0], e->spawnOrigin[1], e->spawnOrigin[2]}};
            const auto it = seen_.find(i);
            const bool fresh = it == seen_.end() || it->second.type != now.type;
            const bool burst = fresh || it->second.cursor != now.cursor || it->second.origin != now.origin;
            seen_[i] = now;
            const int32_t entry = entryOf_[e->type];
            if (entry == 46 ? fresh : burst)
                (entry == 46 ? emitters : entry == 47 ? centre : emitted).push_back(entry);
        }
    }
    // Without the level's collision no ground is found below any point.
    void SetFloor(bool on) { Collision_SetWorld(on ? scene_.get() : nullptr); }
    void SetPlayerIn(bool in)
    {
        if (in)
            player_.stateFlags |= kCharPlayerControlled;
        else
            player_.stateFlags &= ~kCharPlayerControlled;
    }
    GizmoDigManager* Spots() { return static_cast<GizmoDigManager*>(GizmoSys_GetManager(sys, kTypeDig)); }
    // A spot at x over two animated level objects of its own, its pieces
    // rising by one unit (or over none).
    GizmoDig* Make(float x, bool withPieces = true, int16_t mode = kDigModeDig)
    {
        const float at[3] = {x, 0.0f, 0.0f};
        auto* d = static_cast<GizmoDig*>(GizmoManager::CreateGizmo(Spots(), &world, at, 0, 0));
        d->mode = mode;
        if (withPieces)
            for (int32_t i = 0; i < 2; ++i) {
                GizmoObjectRef ref;
                std::snprintf(ref.name, sizeof ref.name, "piece%d", pieceCount_++);
                ref.a = 1.0f;
                ref.b = 1.0e9f;
                anims->Add(ref.name, 24, x + 0.2f * static_cast<float>(i), 0.0f, 0.0f);
                GizmoDig_AddSetObject(d->animSet, ref, d->name);
            }
        d->Reset(&world);
        // Without key tracks an animation's poses are all one: the pieces
        // start a unit below the place they end at.
        for (DigPiece& p : d->pieces)
            p.startMatrix[13] = p.currentMatrix[13] = -1.0f;
        return d;
    }
    static DigCharacter WorkerAt(const GizmoDig* d)
    {
        DigCharacter ch;
        ch.position[0] = d->startCentre[0];
        ch.position[1] = d->startCentre[1];
        ch.position[2] = d->startCentre[2] + 0.2f;
        ch.eyeHeight = 0.5f;
        return ch;
    }
    // Frames of work while the button is held, the late update after each; the frames it took.
    int32_t Work(DigCharacter& ch, int32_t limit = 2000)
    {
        ch.pressed = ch.held = true;
        Character_UpdateDig(&world, &ch, kDt);
        ch.pressed = false;
        int32_t frames = 0;
        while (ch.action == gDigIds.actionDigIt && frames < limit) {
            Character_UpdateDig(&world, &ch, kDt);
            Spots()->PostUpdate(&world, kDt);
            ++frames;
        }
        return frames;
    }
    std::unique_ptr<LevelAnimSets> anims;
    pickup_test::StudsInFlight studs{world}; // rewards fly out as stud parts
    std::vector<int32_t> emitted, emitters, centre;

private:
    int32_t pieceCount_ = 0;
    DigIds savedIds_{};
    int32_t savedId_ = -1;
    DigCharacter* savedPlayers_[8] = {};
    CharacterInstance player_;
    std::unique_ptr<KineScene> scene_;
    struct Seen {
        int32_t type;
        int32_t cursor;
        std::array<float, 3> origin;
    };
    std::map<int32_t, Seen> seen_;
    std::map<int32_t, int32_t> entryOf_;
    std::vector<std::pair<int32_t, EffectRef>> keptSlots_;
    std::unique_ptr<RigidBody> floor_;
    KineScene* savedCollision_ = nullptr;
    CharacterInstance* savedSlots_[kMaxPlayers] = {};
    PlayerTable savedTable_;
};

TEST_F(DigTest, RegistersFromTheGameTable)
{
    EXPECT_EQ(GizmoDig_TypeId, kTypeDig);
    const GizmoTypeRecord* r = GizmoTypes_Record(kTypeDig);
    ASSERT_NE(r, nullptr);
    EXPECT_STREQ(r->name, "GizDig");
    EXPECT_EQ(r->hooks.flags, 0x380u);
    bool found = false;
    for (const GizmoTypeTableRow* row = GameGizmoTypes_Table(); row->registration; ++row)
        found |= row->registration == GizDig_Register;
    EXPECT_TRUE(found);
}

// Where a spot is worked: a spot with pieces at the middle of their end
// places; one over still objects where those objects stand now; none without
// a set or without objects.
TEST_F(DigTest, TheWorkPointIsThePiecesEndOrWhereTheSetsObjectsStandNow)
{
    GizmoDig* pieces = Make(2.0f);
    ASSERT_TRUE(pieces->HasPieces());
    float at[3] = {};
    EXPECT_EQ(GizmoDig_GetWorkPoint(pieces, at), 1);
    EXPECT_FLOAT_EQ(at[0], pieces->endCentre[0]);
    EXPECT_FLOAT_EQ(at[1], pieces->endCentre[1]);
    EXPECT_FLOAT_EQ(at[2], pieces->endCentre[2]);

    GizmoDig* still = Make(-3.0f, false, kDigModeFix);
    EXPECT_EQ(GizmoDig_GetWorkPoint(still, at), 0) << "a set without objects";
    KuboSpecial* panel[2] = {anims->Add("panel0", 0, -3.0f, 0.5f, 1.0f), anims->Add("panel1", 0, -2.0f, 1.5f, 1.0f)};
    for (const char* name : {"panel0", "panel1"}) {
        GizmoObjectRef ref;
        std::snprintf(ref.name, sizeof ref.name, "%s", name);
        GizmoDig_AddSetObject(still->animSet, ref, still->name);
    }
    still->Reset(&world);
    ASSERT_FALSE(still->HasPieces()) << "still objects are no pieces";
    ASSERT_EQ(GizmoDig_GetWorkPoint(still, at), 1);
    EXPECT_FLOAT_EQ(at[0], -2.5f);
    EXPECT_FLOAT_EQ(at[1], 1.0f);
    EXPECT_FLOAT_EQ(at[2], 1.0f);
    // The panel is moved: the point follows it.
    const float moved[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -1.0f, 1.5f, 3.0f, 1};
    panel[1]->SetMatrix(moved);
    ASSERT_EQ(GizmoDig_GetWorkPoint(still, at), 1);
    EXPECT_FLOAT_EQ(at[0], -2.0f);
    EXPECT_FLOAT_EQ(at[2], 2.0f);

    GameAnimSet* set = still->animSet;
    still->animSet = nullptr;
    EXPECT_EQ(GizmoDig_GetWorkPoint(still, at), 0) << "no set";
    still->animSet = set;
    EXPECT_EQ(GizmoDig_GetWorkPoint(nullptr, at), 0);
}

TEST_F(DigTest, ThreeStrokesCompleteTheSpotAndTheRewardComesOnceAlsoAfterALoad)
{
    GizmoDig* d = Make(0.0f);
    std::strcpy(d->name, "Mound");
    ASSERT_TRUE(d->HasPieces());
    EXPECT_EQ(d->GetOutput(2, 0), 1u); // AtStart
    EXPECT_EQ(AICond_DigComplete(nullptr, nullptr, nullptr, "mound", 0), 0.0f);
    DigCharacter ch = WorkerAt(d);
    ch.animLength = 0.5f;
    Work(ch);
    EXPECT_EQ(d->strokesDone, 3);
    EXPECT_TRUE(d->digState & kDigComplete);
    EXPECT_EQ(ch.action, gDigIds.actionNone);
    // The AI's condition on it by name.
    EXPECT_EQ(AICond_DigComplete(nullptr, nullptr, nullptr, "mound", 0), 1.0f);
    EXPECT_EQ(AICond_DigComplete(nullptr, nullptr, nullptr, "other", 0), 0.0f);
    for (int32_t i = 0; i < 120; ++i)
        Spots()->PostUpdate(&world, kDt);
    EXPECT_EQ(d->progress, 3.0f);
    EXPECT_EQ(d->GetOutput(0, 0), 1u); // AtEnd
    EXPECT_EQ(studs.Value(), 1000u);
    // The pieces reached their end placements, and the level objects with them.
    EXPECT_NEAR(d->pieces[0].currentMatrix[13], 0.0f, 1e-5f);
    EXPECT_NEAR(d->pieces[1].object->GetPosition()[1], 0.0f, 1e-5f);
    EXPECT_NEAR(d->pieces[1].object->GetPosition()[0], 0.2f, 1e-5f);

    GizmoProgress* progress = Spots()->CreateProgress(&world);
    ASSERT_NE(progress, nullptr);
    Spots()->SaveProgress(&world, progress);
    Spots()->LoadProgress(&world, progress);
    EXPECT_EQ(d->strokesDone, 3);
    EXPECT_TRUE(d->digState & kDigComplete);
    for (int32_t i = 0; i < 60; ++i)
        Spots()->PostUpdate(&world, kDt);
    EXPECT_EQ(studs.Value(), 1000u) << "paid once";
    delete progress;

    // A spot without pieces follows its set's play state and pays once at its end.
    GizmoDig* plain = Make(5.0f, false);
    plain->rewardValue = 250;
    DigCharacter w = WorkerAt(plain);
    Work(w);
    for (int32_t i = 0; i < 10; ++i)
        Spots()->PostUpdate(&world, kDt);
    EXPECT_EQ(plain->animSet->state, kGameAnimAtEnd);
    EXPECT_EQ(studs.Value(), 1250u);
    EXPECT_EQ(GizmoDig_IsFinished(plain), 1);
}

TEST_F(DigTest, TheMatchingToolWorksThreeTimesAsFastButNoFasterThanAFifthOfASecond)
{
    struct Case {
        float length;
        bool tool;
        bool player;
        float stroke;
    } cases[] = {{1.2f, false, true, 1.2f}, {1.2f, true, true, 0.4f}, {0.3f, true, true, 0.2f},
                 {0.45f, true, true, 0.2f}, {1.2f, true, false, 1.2f}};
    for (const Case& c : cases) {
        DigCharacter ch;
        ch.animLength = c.length;
        ch.matchingTool = c.tool;
        ch.player = c.player;
        EXPECT_FLOAT_EQ(Character_GetStrokeTime(&ch), c.stroke) << c.length << " " << c.tool;
    }
    // Three strokes with the tool take about three times 0.4 s of frames.
    GizmoDig* d = Make(0.0f);
    DigCharacter ch = WorkerAt(d);
    ch.animLength = 1.2f;
    ch.matchingTool = true;
    const int32_t frames = Work(ch);
    EXPECT_NEAR(static_cast<float>(frames) * kDt, 1.2f, 0.05f);
}

TEST_F(DigTest, TwoPlayersCannotWorkOneSpot)
{
    GizmoDig* d = Make(0.0f);
    DigCharacter a = WorkerAt(d), b = WorkerAt(d);
    gDigPlayers[0] = &a;
    gDigPlayers[1] = &b;
    a.pressed = true;
    Character_UpdateDig(&world, &a, kDt);
    ASSERT_EQ(a.action, gDigIds.actionDigIt);
    b.pressed = true;
    Character_UpdateDig(&world, &b, kDt);
    EXPECT_NE(b.action, gDigIds.actionDigIt);
    EXPECT_EQ(b.useCandidate, nullptr);
    // Once the first stops, the second may take it.
    a.action = gDigIds.actionNone;
    a.actionObject = nullptr;
    Character_UpdateDig(&world, &b, kDt);
    EXPECT_EQ(b.action, gDigIds.actionDigIt);
    EXPECT_EQ(b.actionObject, d);
}

TEST_F(DigTest, WorkParticlesAboutTwentyFiveASecondUntilComplete)
{
    UseDigEffects();
    GizmoDig* d = Make(0.0f);
    for (int32_t i = 0; i < 600; ++i)
        Frame();
    // About 25 asks a second, each for one particle per 30th of a second over
    // the 60th a frame lasts: about 125 particles in ten seconds.
    EXPECT_GT(emitted.size(), 100u);
    EXPECT_LT(emitted.size(), 150u);
    for (int32_t type : emitted)
        EXPECT_TRUE(type == 42 || type == 43 || type == 48 || type == 52 || type == 53 || type == 49) << type;

    emitted.clear();
    SetPlayerIn(false);
    for (int32_t i = 0; i < 120; ++i)
        Frame();
    EXPECT_TRUE(emitted.empty());

    SetPlayerIn(true);
    d->strokesDone = 3;
    d->digState |= kDigComplete;
    for (int32_t i = 0; i < 120; ++i)
        Frame();
    EXPECT_TRUE(emitted.empty());

    GizmoDig* other = Make(4.0f, true, 2);
    (void)other;
    for (int32_t i = 0; i < 120; ++i)
        Frame();
    EXPECT_TRUE(emitted.empty());
    EXPECT_TRUE(emitters.empty());
    EXPECT_TRUE(centre.empty());
}

TEST_F(DigTest, AFixSpotWithoutGroundStillEmitsItsCentreParticles)
{
    UseDigEffects();
    Make(0.0f, true, kDigModeFix);
    SetFloor(false);
    for (int32_t i = 0; i < 600; ++i)
        Frame();
    EXPECT_TRUE(emitters.empty());
    // Every frame asks for 30 a second at the centre: about 300 in ten seconds.
    EXPECT_GT(centre.size(), 290u);
    EXPECT_LT(centre.size(), 310u);
    for (int32_t type : centre)
        EXPECT_EQ(type, 47);
    SetFloor(true);
    for (int32_t i = 0; i < 600; ++i)
        Frame();
    EXPECT_GT(emitters.size(), 25u);
    EXPECT_LT(emitters.size(), 75u);
}

TEST_F(DigTest, SectionVersions)
{
    // The spot's work sound is the sound system's sample of its name.
    UseSamples({"dig_loop"});
    const int32_t digLoop = Sfx_FindSampleIndex(sound_.get(), "dig_loop");
    ASSERT_GE(digLoop, 0);
    // The level objects the first and last spots' files name; the level lacks the middle one's.
    KuboSpecial* mound = anims->Add("mound", 24);
    anims->Add("rubble", 24);
    auto read = [&](int32_t version, const Giz& records) {
        GizmoSys_Destroy(sys);
        sys = CreateGizmoSys(&world, &cursor, &end);
        Giz section;
        // The type's sections have the compact header (s8 version, s16 count).
        section.i8(static_cast<int8_t>(version)).i16(1).raw(records.bytes.data(), records.bytes.size());
        Giz file;
        file.i32(11).section("GizDig", section).i32(0).u8(0);
        LoadGizBytes(file.bytes);
        return dynamic_cast<GizmoDig*>(Spots()->gizmos.Last());
    };
    auto objectRef = [](Giz& g, const char* name) {
        g.i8(3).i8(1).str(name).f32(0).f32(1).i32(0);
    };
    // Below 20: a 16-byte raw name without terminator, a dropped float, strokes as two shorts.
    std::string raw = "spot_name_no_end";
    Giz v19;
    v19.raw(raw.data(), 16).vec(1, 2, 3).vec(4, 5, 6).f32(2.0f).i32(0x4);
    objectRef(v19, "mound");
    v19.f32(1.5f).f32(9.0f).i8(0).i16(500).i16(7).i16(8).vec(0, 1, 0).f32(3.0f).str("dig_loop").i16(5).i16(2).i16(1);
    GizmoDig* d = read(19, v19);
    ASSERT_NE(d, nullptr);
    EXPECT_STREQ(d->name, "spot_name_no_en");
    EXPECT_EQ(d->position[2], 3.0f);
    EXPECT_EQ(d->standPoint[0], 4.0f);
    EXPECT_EQ(d->scale, 2.0f);
    EXPECT_EQ(d->animSpeed, 1.5f);
    EXPECT_EQ(d->rewardValue, 500);
    EXPECT_EQ(d->rewardSpread, 3.0f);
    EXPECT_EQ(d->digSound, digLoop);
    EXPECT_EQ(d->requiredStrokes, 5);
    EXPECT_EQ(d->mode, kDigModeFix);
    ASSERT_EQ(d->animSet->objectCount, 1);
    EXPECT_EQ(d->animSet->objects->special, mound);

    // 20 to 22: the name as a string, the donor from 22, one stroke byte; the common record follows.
    Giz v22;
    v22.str("spot22").vec(7, 8, 9).vec(0, 0, 0).f32(1.0f).i32(0);
    objectRef(v22, "gear");
    v22.f32(1.0f).str("donor").i8(0).i16(100).i16(0).i16(0).vec(0, 0, 0).f32(1.75f).str("").i8(4).i16(0);
    v22.str("common").vec(1, 1, 1).u8(1).u8(0).i32(0).u8(0);
    d = read(22, v22);
    ASSERT_NE(d, nullptr);
    EXPECT_STREQ(d->name, "common");
    EXPECT_STREQ(d->donorName, "donor");
    EXPECT_EQ(d->requiredStrokes, 4);
    EXPECT_EQ(d->digSound, -1);
    EXPECT_EQ(d->donor, nullptr); // no spot of that name

    // 23 reads neither name nor position; what the writer writes reads back the same.
    Giz v23;
    v23.vec(0.5f, 0, 0).f32(1.0f).i32(0x10);
    objectRef(v23, "rubble");
    v23.f32(2.0f).str("").i8(0).i16(300).i16(1).i16(2).vec(0, 0.5f, 0).f32(4.0f).str("dig_loop").i8(6).i16(0);
    v23.str("spot23").vec(3, 0, 3).u8(1).u8(0).i32(0).u8(0);
    d = read(23, v23);
    ASSERT_NE(d, nullptr);
    EXPECT_STREQ(d->name, "spot23");
    EXPECT_EQ(d->requiredStrokes, 6);
    EXPECT_EQ(sys->errorText[0], 0);
    ASSERT_TRUE(SaveAndReload());
    auto* back = dynamic_cast<GizmoDig*>(Spots()->gizmos.Last());
    ASSERT_NE(back, nullptr);
    EXPECT_STREQ(back->name, "spot23");
    EXPECT_EQ(back->spotFlags, 0x10u);
    EXPECT_EQ(back->animSpeed, 2.0f);
    EXPECT_EQ(back->rewardValue, 300);
    EXPECT_EQ(back->rewardParamB, 2);
    EXPECT_EQ(back->rewardSpread, 4.0f);
    EXPECT_STREQ(back->soundName, "dig_loop");
    EXPECT_EQ(back->requiredStrokes, 6);
    ASSERT_EQ(back->objects.size(), 1u);
    EXPECT_STREQ(back->objects[0].name, "rubble");
}

// The work's game sounds play on the sound system's voices, in order, and its
// two earth effects (entries 44 and 45 of the effect table) start emitters of
// their particle types ahead of the worker at the stroke's start and end.
TEST_F(DigTest, TheWorkIsHeardAndFelt)
{
    // The worker is a player character seen by the level's camera.
    GameCamera camera{};
    camera.mode = kCamModePlain;
    struct KeptCamera {
        GameCamera* camera = gGameCamDefault;
        ~KeptCamera() { gGameCamDefault = camera; }
    } keptCamera;
    gGameCamDefault = &camera;
    CharacterInstance worker;
    worker.playerIndex = 0;
    UseSamples({"spadein", "spadeout", "dugout"});
    const std::pair<int32_t, const char*> samples[] = {
        {kDigSoundSpadeIn, "spadein"}, {kDigSoundSpadeOut, "spadeout"}, {kDigSoundDone, "dugout"}};
    for (const auto& [id, name] : samples)
        gGameSfx.samples[id] = int16_t(Sfx_FindSampleIndex(sound_.get(), name));
    const std::vector<int32_t> earth = UseParticleTypes({"earth", "clods"});
    const EffectRef keptSlots[2] = {gEffectSlots[44], gEffectSlots[45]};
    gEffectSlots[44] = EffectRef{uint16_t(earth[0]), 0};
    gEffectSlots[45] = EffectRef{uint16_t(earth[1]), 0};
    std::vector<std::string> heard;
    auto listen = [&] {
        const std::vector<std::string> now = Started();
        for (size_t i = heard.size(); i < now.size(); ++i)
            heard.push_back(now[i]);
    };
    GizmoDig* d = Make(0.0f);
    d->requiredStrokes = 1;
    DigCharacter ch = WorkerAt(d);
    ch.character = &worker;
    ch.animHasEvents = true;
    ch.pressed = true;
    Character_UpdateDig(&world, &ch, kDt);
    listen();
    ASSERT_EQ(ch.action, gDigIds.actionDigIt);
    EXPECT_EQ(camera.blendStarted, 1) << "the camera blends as the work starts";
    EXPECT_EQ(camera.joltAmplitude, 0.0f);
    camera.blendStarted = 0;
    EXPECT_EQ(EmittersOf(earth[0]).size(), 1u);
    EXPECT_EQ(EmittersOf(earth[1]).size(), 1u);
    ch.pressed = false;
    ch.spadeInEvent = true;
    Character_UpdateDig(&world, &ch, kDt);
    listen();
    ch.spadeInEvent = false;
    ch.spadeOutEvent = true;
    Character_UpdateDig(&world, &ch, kDt); // the stroke counts at the spade-out event
    listen();
    ch.spadeOutEvent = false;
    EXPECT_EQ(d->strokesDone, 1);
    EXPECT_EQ(camera.blendStarted, 0);
    Character_UpdateDig(&world, &ch, kDt);
    listen();
    EXPECT_EQ(ch.action, gDigIds.actionNone);
    EXPECT_EQ(heard, (std::vector<std::string>{"spadein", "spadeout", "dugout"}));
    const std::vector<std::array<float, 3>> started = EmittersOf(earth[0]);
    EXPECT_EQ(started.size(), 2u);
    EXPECT_EQ(EmittersOf(earth[1]).size(), 2u);
    EXPECT_FLOAT_EQ(camera.joltAmplitude, 0.2f) << "a small jolt as the spot is done";
    EXPECT_EQ(camera.blendStarted, 1) << "and a blend back as the work ends";
    gEffectSlots[44] = keptSlots[0];
    gEffectSlots[45] = keptSlots[1];
}

// A player with a spade beside a spot, run through the game's control steps: it is offered the
// spot, the work button puts it into the "DigIt" row, whose movement keeps it facing the spot, held
// the strokes dig the spot out, and it leaves the action when the spot is done.
TEST_F(DigTest, APlayerWithASpadeDigsASpotOutThroughTheControlSteps)
{
    ActionType* const keptTable = gActionTypes;
    const int32_t keptCount = gActionTypeCount;
    const DigIds keptIds = gDigIds;
    WorldInfo* const keptWorld = gCurrentWorld;
    const float keptFrame = Game_FrameTime;
    ActionTypes_Install();
    CharControl_InstallGizmoUseHooks();
    gCurrentWorld = &world;
    Game_FrameTime = kDt;
    const int32_t digIt = ActionType_FindByName("DigIt");
    ASSERT_GE(digIt, 0);
    EXPECT_EQ(gDigIds.actionDigIt, digIt);
    const ActionType* row = ActionType_Get(digIt);
    ASSERT_NE(row->handler, nullptr);

    GizmoDig* d = Make(0.0f);
    auto c = std::make_unique<CharacterInstance>();
    GamePadState pad;
    c->typeBlock.control = &pad;
    c->typeBlock.action.id = -1;
    c->playerIndex = -1;
    c->stateFlags |= kCharPlayerControlled | kCharInUse;
    c->onGround = 1;
    c->typeBlock.items.carriedAbilities = 0x100; // a spade
    c->position[0] = c->centre[0] = d->startCentre[0];
    c->position[1] = c->centre[1] = d->startCentre[1];
    c->position[2] = c->centre[2] = d->startCentre[2] + 0.2f;
    c->topPoint[1] = c->position[1] + 0.5f;
    c->scaledRadius = 0.3f;
    // A frame as the game runs it: the routines drop last frame's offer, the steps run, the use
    // marker takes what they offered.
    auto frame = [&](uint32_t pressed, uint32_t held) {
        pad.requested = pressed;
        pad.words[1] = held;
        c->typeBlock.useLink.requestedObject = nullptr;
        CharControl_LaterGizmoSteps(c.get(), CharInputs{});
        Character_UpdateUseMarker(c.get());
        Spots()->PostUpdate(&world, kDt);
    };
    for (int i = 0; i < 3; ++i) {
        frame(0, 0);
        EXPECT_EQ(c->typeBlock.useLink.currentObject, static_cast<GizmoBase*>(d)) << "the spot stays offered " << i;
    }
    EXPECT_EQ(c->typeBlock.action.id, -1);
    frame(0x80, 0x80);
    ASSERT_EQ(c->typeBlock.action.id, digIt);
    EXPECT_EQ(Gizmo_AsBase(c->actionGizmo), d);
    float rates[3] = {};
    c->desiredVelocity[0] = 1.0f;
    EXPECT_EQ(row->handler(c.get(), 0, &pad, kDt, rates), kActionHandled);
    EXPECT_EQ(c->yaw, 0x8000) << "it faces the spot";
    EXPECT_NEAR(c->desiredVelocity[0], 0.0f, 1e-5f);
    EXPECT_NEAR(c->desiredVelocity[2], 1.0f, 1e-5f) << "this close, it steps back from the spot";
    int frames = 0;
    for (; frames < 2000 && c->typeBlock.action.id == digIt; ++frames)
        frame(0, 0x80);
    EXPECT_TRUE(d->digState & kDigComplete) << "dug out";
    EXPECT_EQ(c->typeBlock.action.id, -1) << "the action is left, not turned into another";
    EXPECT_EQ(c->actionGizmo, nullptr);
    EXPECT_LT(frames, 2000);

    gDigIds = keptIds;
    gCurrentWorld = keptWorld;
    Game_FrameTime = keptFrame;
    gActionTypes = keptTable;
    gActionTypeCount = keptCount;
}
} // namespace
