#include "game/gizmos/GizmoSpellIt.h"

#include "game/aiscript/AIGameHandlers.h"
#include "game/aiscript/AIGameScriptSupport_test.h"
#include "game/aiscript/AIGameTables.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/Players.h"
#include "game/characters/CharacterSpellIt.h"

#include "game/actions/ActionNeighboursTestSupport_test.h"
#include "game/actions/TypeAnimsTestSupport_test.h"
#include "game/gizmos/GizmoFileBytes_test.h"
#include "gameapi/effects/objects/part/ParticleClocks.h"
#include "game/gizmos/GameClockTestSupport_test.h"
#include "game/gizmos/GizmoGameAnims.h"
#include "game/gizmos/LevelAnimSetsTestSupport_test.h"
#include "game/gizmos/LitDrawTestSupport_test.h"
#include "game/gizmos/GizmoProgress.h"
#include "game/gizmos/GizmoTestSupport_test.h"
#include "game/gizmos/PushSpecialTestSupport_test.h"
#include "game/gizmos/SpellItCasterTestSupport_test.h"
#include "game/pickups/StudsInFlightTestSupport_test.h"
#include "game/specials/KuboSpecial.h"
#include "game/levels/EffectSlots.h"
#include "game/extras/Extras.h"
#include "game/basics/GameMaths.h"
#include "gameapi/scene/SceneObject.h"
#include "ry2api/ry3d/ryscenefile.h"
#include "ry2api/rycore/ryfile/RyFileTestSupport_test.h"

#include "game/gizmos/Sparkles.h"
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cmath>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace {
using namespace gizmo_test;

// The player-slot character casting: while the scene has a caster, slot 0's
// character holds the spell on the last pile made.
struct Scene {
    bool caster = false;
    std::unique_ptr<CharacterInstance> player = std::make_unique<CharacterInstance>();
    GizmoSpellIt* castAt = nullptr;
};

constexpr GizmoTypeTableRow kSpellTypes[] = {{RegisterTestA, nullptr}, {GizSpellIt_Register, nullptr}, {nullptr, nullptr}};

// Over a base test whose set-up runs first (the plain test, or one of real neighbours).
template <class Base>
class SpellItTestOn : public GizmoFixtureOn<Base> {
protected:
    const GizmoTypeTableRow* Types() const override { return kSpellTypes; }
    void SetUp() override
    {
        savedType_ = gGizmoSpellItType;
        savedCaster_ = gSpellItCaster;
        savedOptions_ = gSpellItOptions;
        savedMask_ = gExtras.mask;
        savedFrame_ = Game_FrameTime;
        Game_FrameTime = kFrame;
        GizmoSpellIt_ResetGlintCount();
        GizmoFixtureOn<Base>::SetUp();
        std::copy(std::begin(PlayerSlots), std::end(PlayerSlots), savedSlots_);
        std::fill(std::begin(PlayerSlots), std::end(PlayerSlots), nullptr);
        anims = std::make_unique<LevelAnimSets>(this->world);
        clock = std::make_unique<GameClock>();
        gSpellItCaster = SpellItCasterHooks{};
        gSpellItCaster.spellItAction = 40;
    }
    void TearDown() override
    {
        // The slots go back first: a test's own characters are gone by now.
        std::copy(std::begin(savedSlots_), std::end(savedSlots_), PlayerSlots);
        GizmoFixtureOn<Base>::TearDown();
        anims.reset(); // after the piles have let go of their sets
        clock.reset();
        gSpellItCaster = savedCaster_;
        gGizmoSpellItType = savedType_;
        gSpellItOptions = savedOptions_;
        gExtras.mask = savedMask_;
        Game_FrameTime = savedFrame_;
        GizmoSpellIt_ResetGlintCount();
    }
    GizmoSpellItManager* SpellIts()
    {
        return static_cast<GizmoSpellItManager*>(GizmoSys_GetManager(this->sys, gGizmoSpellItType));
    }
    // A pile of pieces: piece i is an animated level object lying at (0.1 i, 0, 0), its frames 0 to 10.
    // The engine's animations carry no key tracks, so its end pose is set by hand: standing at (i, 1, 5).
    GizmoSpellIt* Make(int32_t pieces, int32_t swirl = 0)
    {
        const float at[3] = {0, 0, 0};
        auto* s = static_cast<GizmoSpellIt*>(GizmoManager::CreateGizmo(SpellIts(), &this->world, at, 0, 0));
        for (int32_t i = 0; i < pieces; ++i) {
            GizmoObjectRef ref;
            std::snprintf(ref.name, sizeof ref.name, "piece%d", pieceNames_++);
            ref.a = 0.0f;
            ref.b = 10.0f;
            anims->Add(ref.name, 10, 0.1f * static_cast<float>(i), 0.0f, 0.0f);
            GizmoSpellIt_AddSetObject(s->animSet, ref);
        }
        s->swirlMode = swirl;
        s->BuildPieces();
        int32_t i = 0;
        for (SpellItPiece* p = s->pieces.First(); p; p = CSListHeader<SpellItPiece>::Next(p), ++i) {
            const float end[3] = {static_cast<float>(i), 1.0f, 5.0f};
            std::memcpy(p->keyEndMatrix + 12, end, sizeof end);
            std::memcpy(p->endMatrix + 12, end, sizeof end);
        }
        if (i > 0)
            for (int32_t c = 0; c < 3; ++c)
                s->averageEnd[c] = c == 0 ? 0.5f * static_cast<float>(i - 1) : c == 1 ? 1.0f : 5.0f;
        s->Reset(&this->world);
        scene.castAt = s;
        return s;
    }
    // The set's objects stand at their animation's end: the finish ran.
    static bool StandsAtEnd(GizmoSpellIt* s)
    {
        SpellItAnimObject o{};
        for (int32_t i = 0; GizmoSpellIt_SetObject(s->animSet, i, &o); ++i)
            if (!o.special || o.special->GetAnimTime() != o.endFrame)
                return false;
        return GizmoSpellIt_SetObjectCount(s->animSet) > 0;
    }
    // Puts the set's objects back at their start, to see whether a finish comes again.
    static void Rewind(GizmoSpellIt* s)
    {
        SpellItAnimObject o{};
        for (int32_t i = 0; GizmoSpellIt_SetObject(s->animSet, i, &o); ++i)
            o.special->SetAnimTime(o.startFrame);
    }
    // While the scene has a caster, slot 0's character is a player's, in the cast at the last pile made.
    void SeatCaster()
    {
        CharacterInstance& c = *scene.player;
        if (!scene.caster) {
            if (PlayerSlots[0] == &c)
                PlayerSlots[0] = nullptr;
            return;
        }
        c.stateFlags |= kCharPlayerControlled;
        c.typeBlock.action.id = static_cast<int16_t>(gSpellItCaster.spellItAction);
        c.typeBlock.action.targetRecord = scene.castAt;
        PlayerSlots[0] = &c;
    }
    void Frames(int n)
    {
        for (int i = 0; i < n; ++i) {
            SeatCaster();
            clock->Advance(kFrame);
            SpellIts()->PostUpdate(&this->world, kFrame);
        }
    }
    // Frames until the condition holds (at most a minute of game time); the number taken.
    template <typename F>
    int Until(F&& done)
    {
        int n = 0;
        while (!done() && n < 3600) {
            Frames(1);
            ++n;
        }
        return n;
    }
    static constexpr float kFrame = 1.0f / 60.0f;
    Scene scene;
    std::unique_ptr<LevelAnimSets> anims; // the level's animation sets, the piles' pieces among its objects
    std::unique_ptr<GameClock> clock;     // the game clock the piles read
    pickup_test::StudsInFlight studs{this->world}; // the reward's studs, flying out

private:
    int32_t savedType_ = -1;
    int32_t pieceNames_ = 0;
    CharacterInstance* savedSlots_[kMaxPlayers] = {};
    SpellItCasterHooks savedCaster_{};
    SpellItOptions savedOptions_{};
    uint64_t savedMask_ = 0;
    float savedFrame_ = 0.0f;
};
using SpellItTest = SpellItTestOn<::testing::Test>;

TEST_F(SpellItTest, StartUpValuesAndOutputsByState)
{
    const SpellItOptions fresh;
    EXPECT_EQ(fresh.altScale, 1.0f);
    EXPECT_EQ(fresh.useLimit, 4.0f);
    EXPECT_EQ(fresh.enabled, 0);
    EXPECT_EQ(std::vector<float>(SpellItWobble, SpellItWobble + 4), (std::vector<float>{0.01f, 0.05f, 0.01f, 1.0f}));

    GizmoSpellIt* s = Make(3);
    EXPECT_EQ(s->PieceCount(), 3);
    EXPECT_STREQ(s->GetOutputName(0), "Finished");
    EXPECT_STREQ(s->GetOutputName(1), "Building");
    EXPECT_EQ(s->GetOutputName(2), nullptr);
    static constexpr struct {
        uint32_t state, finished, building;
    } kStates[] = {{0, 0, 0}, {1, 0, 1}, {2, 0, 1}, {3, 1, 0}};
    for (const auto& c : kStates) {
        s->state = c.state;
        EXPECT_EQ(s->GetOutput(0, 0), c.finished) << c.state;
        EXPECT_EQ(s->GetOutput(1, 0), c.building) << c.state;
    }
    s->SetFlag(kGizmoVisible, 0);
    EXPECT_EQ(s->GetOutput(0, 0), 0u);
    EXPECT_EQ(s->GetOutput(0, 1), 1u);
}

TEST_F(SpellItTest, ACasterLettingGoAfterOneOfFivePiecesCollapsesAfterTwoItFinishes)
{
    for (int letGoAfter : {1, 2}) {
        GizmoSpellIt* s = Make(5);
        scene.caster = true;
        Until([&] { return s->placedCount >= letGoAfter; });
        ASSERT_EQ(s->placedCount, letGoAfter);
        EXPECT_EQ(s->state, kSpellItBuilding);
        scene.caster = false;
        Frames(1);
        if (letGoAfter == 1) {
            EXPECT_EQ(s->state, kSpellItIdle);
            EXPECT_EQ(s->placedCount, 0);
        } else {
            Until([&] { return s->state == kSpellItFinished; });
            EXPECT_EQ(s->state, kSpellItFinished);
            EXPECT_EQ(s->placedCount, 5);
            EXPECT_TRUE(StandsAtEnd(s)) << "the finish shows the set's end";
        }
        GizmoManager::DeleteGizmo(SpellIts(), s, 0);
    }
}

TEST_F(SpellItTest, TheRewardComesOncePerGameUnlessTheOptionRearmsIt)
{
    GizmoSpellIt* s = Make(2);
    s->rewardValue = 250;
    scene.caster = true;
    Until([&] { return s->state == kSpellItFinished; });
    EXPECT_TRUE(StandsAtEnd(s));
    Rewind(s);
    Frames(10);
    EXPECT_EQ(studs.Value(), 250u);
    EXPECT_FALSE(StandsAtEnd(s)) << "the finish actions run once";

    for (bool rearm : {false, true}) {
        if (rearm)
            s->options |= kSpellItRearmReward;
        s->SetActive(0);
        s->SetActive(1); // collapses to a pile again
        EXPECT_EQ(s->state, kSpellItIdle);
        Until([&] { return s->state == kSpellItFinished; });
        Frames(2);
        EXPECT_EQ(studs.Value(), rearm ? 500u : 250u);
    }
}

TEST_F(SpellItTest, RestoredFinishedFromProgressItStandsPlacedAndDoesNotFinishAgain)
{
    GizmoSpellIt* s = Make(4);
    s->state = kSpellItFinished;
    s->rewardGiven = 1;
    GizmoProgress** records = GizmoSys_CreateProgress(&world);
    ASSERT_NE(records, nullptr);
    GizmoSys_SaveProgress(&world, records);
    EXPECT_EQ(records[gGizmoSpellItType]->items[0]->GetByte(0), 0x0F);
    s->state = kSpellItIdle;
    s->placedCount = 0;
    s->rewardGiven = 0;
    GizmoSys_LoadProgress(sys, &world, records);
    GizmoSys_FreeProgress(records);
    EXPECT_EQ(s->state, kSpellItFinished);
    EXPECT_EQ(s->placedCount, 4);
    EXPECT_EQ(s->landed, 1);
    Frames(30);
    EXPECT_FALSE(StandsAtEnd(s)) << "no finish again";
    EXPECT_TRUE(studs.Parts().empty()) << "no reward again";
    // Every piece stands at its place.
    int i = 0;
    for (SpellItPiece* p = s->pieces.First(); p; p = CSListHeader<SpellItPiece>::Next(p), ++i)
        EXPECT_EQ(p->currentMatrix[12], static_cast<float>(i));

    // The reset hook fills the bytes with active and visible.
    GizmoProgress** fresh = GizmoSys_CreateProgress(&world);
    EXPECT_EQ(fresh[gGizmoSpellItType]->items[0]->GetByte(0), 0x06);
    GizmoSys_FreeProgress(fresh);
}

TEST_F(SpellItTest, TheFastBuildExtraHalvesTheBuildTime)
{
    int frames[2] = {};
    for (int fast : {0, 1}) {
        gExtras.mask = fast ? 0x800000u : 0u;
        GizmoSpellIt* s = Make(5);
        scene.caster = true;
        frames[fast] = Until([&] { return s->state == kSpellItSettling; });
        GizmoManager::DeleteGizmo(SpellIts(), s, 0);
    }
    // A few frames of state changes come on top of 5 s, or 2.5 s.
    EXPECT_NEAR(frames[0], 300, 4);
    EXPECT_NEAR(frames[1], 150, 4);
}

// A scene object that notes the fade byte each of its draws is made with.
struct FadeSpy : SceneObject {
    FadeSpy() : SceneObject(nullptr, RyHSpecial{}, 3) {}
    void Draw(const float* m, uint32_t flags) override
    {
        fades.push_back(drawn.opacity);
        SceneObject::Draw(m, flags);
    }
    std::vector<uint8_t> fades;
};

TEST_F(SpellItTest, TheGhostMovesTheSetToThePlacementFaded)
{
    GizmoSpellIt* s = Make(2);
    // A third piece, a level object over a scene object that notes its draws' fade.
    auto* spy = new FadeSpy; // the level's special list owns it
    spy->SetName("ghost_spy");
    spy->anim = new SceneObjectAnim;
    spy->anim->owner = spy;
    spy->anim->frameCount = 10;
    SpecialSystem_CreateSpecial(&anims->specials, spy, 3);
    GizmoObjectRef ref;
    std::snprintf(ref.name, sizeof ref.name, "ghost_spy");
    ref.b = 10.0f;
    GizmoSpellIt_AddSetObject(s->animSet, ref);
    // The pieces draw as pieces of a scene the engine draws into.
    LitDrawScene draws;
    std::vector<std::pair<SceneObject*, RyHSpecial>> own;
    SpellItAnimObject o{};
    for (int32_t i = 0; GizmoSpellIt_SetObject(s->animSet, i, &o); ++i) {
        own.emplace_back(o.special->object, o.special->object->drawn.special);
        o.special->object->drawn.special = draws.Piece()->object->drawn.special;
    }
    const float at[3] = {4, 0, 4};
    EXPECT_EQ(SpellIts()->DrawPreview(s, at, 0, 0x4000, 0, 2.0f, static_cast<int32_t>(0x33FFFFFFu), 0, 0), 1u);
    const std::vector<LitDraw> drawn = draws.Draws();
    ASSERT_EQ(drawn.size(), 3u);
    // Each draw is made with the colour's top byte as its fade (the engine applies it after lighting
    // the draw, so the scene reads 1), and the object keeps its own opacity after.
    EXPECT_EQ(spy->fades, std::vector<uint8_t>{0x33});
    EXPECT_EQ(spy->drawn.opacity, 255);
    for (const LitDraw& d : drawn)
        EXPECT_NEAR(d.scale, 1.0f, 1e-6f) << "the placement's scale is not the ghost's";
    // Piece 1 lies 0.1 along x from the gizmo; a quarter turn about y carries it onto the z axis.
    EXPECT_NEAR(drawn[0].at[0], 4.0f, 1e-5f);
    EXPECT_NEAR(drawn[0].at[2], 4.0f, 1e-5f);
    EXPECT_NEAR(std::fabs(drawn[1].at[2] - 4.0f), 0.1f, 1e-5f);
    EXPECT_NEAR(drawn[1].at[0], 4.0f, 1e-5f);
    for (auto& [object, special] : own)
        object->drawn.special = special;
    EXPECT_EQ(SpellIts()->DrawPreview(nullptr, at, 0, 0, 0, 1.0f, -1, 0, 0), 0u);
}

TEST_F(SpellItTest, FlightSlotsShareWhatTheReleaseLeaves)
{
    GizmoSpellIt* one = Make(1, 1);
    float start, length;
    one->FlightSlot(0, &start, &length);
    EXPECT_FLOAT_EQ(start, 2.0f); // D × release share
    EXPECT_FLOAT_EQ(length, 3.0f); // D - S
    GizmoSpellIt* five = Make(5, 0);
    five->FlightSlot(3, &start, &length);
    EXPECT_FLOAT_EQ(start, 3.0f);
    EXPECT_FLOAT_EQ(length, 1.0f);
}

TEST_F(SpellItTest, AReleasedPieceStartsItsFlightFromItsLastSwirlPose)
{
    GizmoSpellIt* s = Make(3, 1);
    scene.caster = true;
    SpellItPiece* first = s->pieces.First();
    float last[3] = {first->currentMatrix[12], first->currentMatrix[13], first->currentMatrix[14]};
    float start, length;
    s->FlightSlot(0, &start, &length);
    float jumpAtRelease = -1.0f;
    while (s->state == kSpellItBuilding || s->state == kSpellItIdle) {
        const float before = s->timer;
        Frames(1);
        const float* t = first->currentMatrix + 12;
        const float step = std::sqrt((t[0] - last[0]) * (t[0] - last[0]) + (t[1] - last[1]) * (t[1] - last[1]) +
                                     (t[2] - last[2]) * (t[2] - last[2]));
        if (before <= start && s->timer > start)
            jumpAtRelease = step;
        std::memcpy(last, t, sizeof last);
        if (clock->Now() > 30.0f)
            break;
    }
    ASSERT_GE(jumpAtRelease, 0.0f);
    EXPECT_LT(jumpAtRelease, 0.2f);
    EXPECT_EQ(s->state, kSpellItSettling);
}

TEST_F(SpellItTest, APieceOutsideThePileTooLongGoesBack)
{
    GizmoSpellIt* s = Make(1);
    SpellItPiece* p = s->pieces.First();
    // The piece's spawned object: a rigid special whose body sleeps while it lies still.
    PushSpecial object;
    RigidBody* body = object.Body();
    ASSERT_NE(body, nullptr);
    p->object = &object;
    static constexpr struct {
        bool resting;
        float y, age;
        bool back;
    } kCases[] = {{true, 0.0f, 24.9f, false}, {true, 0.0f, 25.1f, true}, {true, -1.0f, 5.1f, true},
                  {false, 0.0f, 4.9f, false}, {false, 0.0f, 5.1f, true}};
    for (const auto& c : kCases) {
        const float drift[4] = {0.5f, 0.0f, 0.25f, 0.0f}, away[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 3, c.y, 0, 1};
        object.SetMatrix(away);
        object.SetLinearVelocity(drift);
        if (c.resting)
            body->Sleep();
        else
            body->Wake();
        ASSERT_EQ(GizmoSpellIt_PieceResting(&object), c.resting);
        p->currentMatrix[12] = 3.0f;
        p->currentMatrix[13] = c.y;
        p->timeStamp = 100.0f;
        clock->Set(100.0f + c.age);
        EXPECT_EQ(s->RespawnPiece(p), c.back) << c.age;
        // A piece that goes back takes its object with it, stopped; one that stays leaves it alone.
        alignas(16) float m[16];
        object.object->GetMatrix(m);
        float v[4] = {};
        object.GetLinearVelocity(v);
        if (c.back) {
            const float x = p->currentMatrix[12] - s->startPosition[0], z = p->currentMatrix[14] - s->startPosition[2];
            EXPECT_LE(x * x + z * z, s->pileRadius * s->pileRadius + 1e-6f);
            for (int k = 12; k < 15; ++k)
                EXPECT_FLOAT_EQ(m[k], p->currentMatrix[k]) << c.age << " " << k;
            EXPECT_EQ(std::vector<float>(v, v + 3), std::vector<float>(3, 0.0f)) << c.age;
        } else {
            EXPECT_EQ(m[12], 3.0f) << c.age;
            EXPECT_EQ(std::vector<float>(v, v + 3), std::vector<float>(drift, drift + 3)) << c.age;
        }
    }
    p->object = nullptr;
}

TEST_F(SpellItTest, AFloatDropFromAPivotOneAboveIsSpedUpToLandAtTheSettleTime)
{
    GizmoSpellIt* s = Make(2);
    s->options |= kSpellItFloat;
    s->floatPivot[0] = s->endPosition[0];
    s->floatPivot[1] = s->endPosition[1] + 1.0f;
    s->floatPivot[2] = s->endPosition[2];
    s->placedCount = 2;
    s->SetState(kSpellItSettling);
    SpellItPiece* p = s->pieces.First();
    s->timer = 0.3f;
    s->UpdateDrop();
    EXPECT_EQ(s->landed, 0);
    EXPECT_GT(p->currentMatrix[13], p->endMatrix[13] + 0.1f);
    s->timer = 0.599f;
    s->UpdateDrop();
    EXPECT_EQ(s->landed, 0);
    s->timer = 0.6f;
    s->UpdateDrop();
    EXPECT_EQ(s->landed, 1);
    for (int k = 0; k < 16; ++k) // no wobble at the landing
        EXPECT_NEAR(p->currentMatrix[k], p->endMatrix[k], 1e-5f) << k;
}

TEST_F(SpellItTest, TheGlintCountCarriesToTheNextFrame)
{
    // The glint is a sparkle burst at the rate of the count carried over: at 2 a second for a
    // 0.275 s frame, 5 or 6 sparkles (a busy piece's twentyfold rate would reach the cap of 10).
    static int glints = 0;
    glints = 0;
    const auto savedEmit = gSparkleEmit;
    gSparkleEmit = [](int32_t, const float*) { ++glints; };
    gSpellItOptions.enabled = 1;
    Make(2);
    Make(2);
    Frames(1);
    EXPECT_EQ(glints, 0); // no count from an earlier frame
    EXPECT_EQ(GizmoSpellIt_GlintCount(), 2);
    Game_FrameTime = 0.275f;
    Frames(1);
    EXPECT_GE(glints, 5);
    EXPECT_LE(glints, 6);
    gSparkleEmit = savedEmit;
}

// One record of section version 3 or 4, with a name block behind the flag.
Giz& SpellRecord(Giz& g, int32_t version, uint16_t options)
{
    for (int k = 0; k < 5; ++k)
        g.vec(static_cast<float>(k), 0, 0);
    g.i8(3).i8(1).str("piece").f32(0).f32(10).i32(0); // the reference block, no extra value
    g.f32(2.0f).i16(500).i8(7).f32(1.5f).f32(0);      // fraction (clamped to 1), reward, byte, camera, reserved
    for (int k = 0; k < 9; ++k)
        g.f32(k == 6 ? 8.0f : 1.0f); // build time 8
    g.i8(0).i16(0x100).i16(0x200).vec(0, 1, 0).f32(1.75f).i16(static_cast<int16_t>(options));
    if (version >= 4)
        g.u8(1); // landing sound on
    g.i16(0).u8(1);
    for (int k = 0; k < 32; ++k)
        g.u8(0xEE); // the name block, read and dropped
    return g;
}

TEST_F(SpellItTest, SectionRecordsLoadWithTheirNameBlockAndSaveAsVersionFour)
{
    KuboSpecial* piece = anims->Add("piece", 10); // the level object the reference block names
    Giz records;
    SpellRecord(records, 3, 0x21).str("pile").vec(1, 2, 3).u8(1).u8(0).i32(0).u8(0);
    Giz body;
    body.u8(3).u16(1).raw(records.bytes.data(), records.bytes.size());
    Giz file;
    file.i32(11).section("GizSpellIt", body).i32(0).u8(0);
    ASSERT_TRUE(LoadGizBytes(file.bytes));
    ASSERT_EQ(SpellIts()->gizmos.count, 1u);
    auto* s = static_cast<GizmoSpellIt*>(SpellIts()->gizmos.First());
    EXPECT_STREQ(s->name, "pile");
    EXPECT_EQ(s->reservedFraction, 1.0f);
    EXPECT_EQ(s->rewardValue, 500);
    EXPECT_EQ(s->buildTime, 8.0f);
    EXPECT_EQ(s->swirlMode, 0);
    EXPECT_EQ(s->options, 0x21);
    EXPECT_EQ(s->landingSound, 1); // version 3 has no byte for it
    EXPECT_EQ(s->endPosition[0], 2.0f);
    ASSERT_EQ(GizmoSpellIt_SetObjectCount(s->animSet), 1);
    SpellItAnimObject o{};
    ASSERT_TRUE(GizmoSpellIt_SetObject(s->animSet, 0, &o));
    EXPECT_EQ(o.special, piece);
    EXPECT_EQ(o.startFrame, 1.0f); // the set's frames count from one
    EXPECT_EQ(o.endFrame, 10.0f);
    EXPECT_EQ(s->PieceCount(), 1);
    EXPECT_EQ(s->effectIds[3], -1);

    ry::test::FileLayerRoot root;
    ASSERT_TRUE(SaveGizmoSys(sys, &world, "lvl", nullptr));
    const std::string bytes = root.Read("lvl");
    Giz again;
    SpellRecord(again, 4, 0x21);
    const std::string expect = again.bytes.substr(0, again.bytes.size() - 35); // up to the reserved word
    EXPECT_NE(bytes.find(Giz().u8(4).u16(1).bytes), std::string::npos);
    const size_t at = bytes.find(Giz().vec(0, 0, 0).vec(1, 0, 0).bytes);
    ASSERT_NE(at, std::string::npos);
    // The fraction comes back clamped; everything else as read, with the flag byte 0.
    std::string saved = bytes.substr(at, expect.size() + 3);
    std::string want = expect;
    const size_t fractionAt = 60 + 1 + 1 + 1 + 6 + 4 + 4 + 4;
    float one = 1.0f;
    want.replace(fractionAt, 4, reinterpret_cast<const char*>(&one), 4);
    want += Giz().i16(0).u8(0).bytes;
    EXPECT_EQ(saved, want);
}

// A building pile's particles are those of the game's effect table: its markers stand where the pieces
// not yet placed will stand.
class SpellItParticlesTest : public SpellItTestOn<actiontest::ActionNeighboursTest> {
protected:
    void TearDown() override
    {
        for (const auto& [entry, ref] : kept_)
            gEffectSlots[entry] = ref;
        SpellItTestOn::TearDown();
    }
    // A particle type of the name behind the entry of the effect table.
    int32_t UseEffect(int32_t entry, const char* name)
    {
        const int32_t type = UseParticleTypes({name})[0];
        kept_.emplace_back(entry, gEffectSlots[entry]);
        gEffectSlots[entry] = EffectRef{uint16_t(type), 0};
        return type;
    }

private:
    std::vector<std::pair<int32_t, EffectRef>> kept_;
};

TEST_F(SpellItParticlesTest, ABuildingPilesMarkersStandWhereItsUnplacedPiecesWillStand)
{
    const int32_t markers = UseEffect(4, "markers");
    ASSERT_GT(markers, 0);
    GizmoSpellIt* g = Make(2); // piece i stands at (i, 1, 5) when placed
    g->options &= ~kSpellItFloat; // the object stands where its pieces' end frames put it
    EXPECT_TRUE(EmittersOf(markers).empty()) << "an idle pile shows none";
    scene.caster = true;
    ParticleClock_Advance(kFrame); // the particles' clock runs with the frame
    Frames(1);
    ASSERT_EQ(g->state, kSpellItBuilding);
    ASSERT_EQ(g->placedCount, 0);
    EXPECT_EQ(BurstsOf(markers), (std::vector<std::array<float, 3>>{{1.0f, 1.0f, 5.0f}}))
        << "the piece after the one being placed, not that one";
}

class SpellItCastTest : public SpellItTest {
protected:
    void SetUp() override
    {
        SpellItTest::SetUp();
        savedCaster_ = gSpellItCaster;
        gSpellItCaster = SpellItCasterHooks{};
        gSpellItCaster.spellItAction = 40;
        gSpellItCaster.spellitAnim = 7;
        model = std::make_unique<actiontest::TypeAnims>();
        model->Add(gSpellItCaster.spellitAnim, 1.0f); // the casters' type has the cast's animation
        gSpellIts = SpellIts();
        savedBuilderMode_ = gBuilderMode;
        gBuilderMode = 0;
    }
    void TearDown() override
    {
        gSpellItCaster = savedCaster_;
        model.reset();
        gBuilderMode = savedBuilderMode_;
        gSpellIts = nullptr;
        SpellItTest::TearDown();
    }
    static inline GizmoSpellItManager* gSpellIts = nullptr;
    std::unique_ptr<actiontest::TypeAnims> model; // the casters' character type

private:
    SpellItCasterHooks savedCaster_{};
    int32_t savedBuilderMode_ = 0;
};

TEST_F(SpellItCastTest, TheNearestPieceIsAheadWithinOneAndNeverFarFromItsPile)
{
    GizmoSpellIt* g = Make(3); // pieces at x = 0, 0.1, 0.2 on the pile's floor
    SpellItCaster c;
    static constexpr struct {
        float x, z;
        uint16_t yaw;
        int32_t part; // -1: none
    } kCases[] = {{0.2f, -0.5f, 0, 2}, {0.0f, -1.2f, 0, -1}, {0.0f, 0.5f, 0, -1}, {0.0f, 0.5f, 0x8000, 0},
                  {-0.6f, 0.0f, 0x4000, 0}};
    for (const auto& k : kCases) {
        c.position[0] = k.x;
        c.position[2] = k.z;
        c.yaw = k.yaw;
        int32_t part = -1;
        GizmoSpellIt* found = GizmoSpellIt_FindNearestPiece(SpellIts(), &c, &part, nullptr);
        EXPECT_EQ(found, k.part < 0 ? nullptr : g) << k.x << " " << k.z;
        if (k.part >= 0) {
            EXPECT_EQ(part, k.part);
        }
    }
    // A piece lying 2.5 from its pile centre is not offered, however near the caster.
    KuboSpecial* stray = g->pieces.First()->special;
    alignas(16) float m[16];
    stray->object->GetMatrix(m);
    m[12] = 2.5f;
    stray->SetMatrix(m);
    c.position[0] = 2.5f;
    c.position[2] = -0.3f;
    c.yaw = 0;
    int32_t part = -1;
    EXPECT_EQ(GizmoSpellIt_FindNearestPiece(SpellIts(), &c, &part, nullptr), nullptr);
}

TEST_F(SpellItCastTest, APileIsOfferedOnlyToACharacterNoOtherUseHoldsThisFrame)
{
    GizmoSpellIt* g = Make(3);
    int other = 0;
    for (bool busy : {true, false}) {
        SpellItHolder character; // with its wand
        character->record = &model->record;
        if (busy)
            character->typeBlock.useLink.requestedObject = &other;
        SpellItCaster c;
        c.character = character.get();
        c.position[0] = 0.2f; // just before the last piece, facing it
        c.position[2] = -0.5f;
        g->targetPiece = -1;
        Character_UpdateSpellIt(&world, &c, kFrame);
        EXPECT_EQ(g->targetPiece, busy ? -1 : 2) << busy;
        EXPECT_EQ(character->typeBlock.useLink.requestedObject, busy ? static_cast<void*>(&other) : g) << busy;
    }
}

TEST_F(SpellItCastTest, APileAPlayerCastsAtIsOfferedToNoOneElse)
{
    GizmoSpellIt* g = Make(3);
    SpellItCaster player, other;
    // The player's character, its cast animation playing from the start.
    SpellItHolder character;
    character->record = &model->record;
    character->animation.current = 7;
    character->stateFlags |= kCharPlayerControlled;
    player.character = character.get();
    player.playerDriven = true;
    PlayerSlots[0] = character.get();
    other.position[2] = -0.5f;
    int32_t part = -1;
    ASSERT_EQ(GizmoSpellIt_FindNearestPiece(SpellIts(), &other, &part, nullptr), g);
    GizmoSpellIt_StartCast(&player, g, 0, 1);
    EXPECT_EQ(player.actionId, 40);
    EXPECT_EQ(player.actionTarget, g);
    EXPECT_EQ(player.castTimer, 0.5f);
    // The character takes the cast back, as its frame step does; its slot's view names the pile.
    Character_TakeSpellItCaster(character.get(), player);
    EXPECT_EQ(GizmoSpellIt_PlayerCaster(g) ? GizmoSpellIt_PlayerCaster(g)->character : nullptr, character.get());
    EXPECT_EQ(GizmoSpellIt_FindNearestPiece(SpellIts(), &other, &part, nullptr), nullptr);
    float distance = 100.0f;
    int32_t nearOut = 0;
    EXPECT_EQ(GizmoSpellIt_FindScreenTarget(SpellIts(), &other, 0, 0, 0.1f, 0.2f, &distance, &part, &nearOut), nullptr);
    // The caster's presence builds the pile; letting go runs the cast down within 0.2 s.
    Frames(1);
    EXPECT_EQ(g->state, kSpellItBuilding);
    float focus[3] = {}, scale = 0.0f;
    GizmoSpellIt_GetCameraFocus(g, focus, &scale);
    EXPECT_EQ(scale, 1.0f);
    player.buttonsHeld = kSpellItCastButton;
    Character_UpdateSpellIt(&world, &player, kFrame);
    EXPECT_EQ(player.castTimer, 0.5f);
    player.buttonsHeld = 0;
    player.castTimer = 0.2f;
    int frames = 0;
    for (; frames < 60 && player.actionId == 40; ++frames)
        Character_UpdateSpellIt(&world, &player, kFrame);
    EXPECT_EQ(player.actionId, -1);
    EXPECT_LE(frames, 13);
    GizmoSpellIt_StopCast(&player, 0); // nothing to stop
    EXPECT_EQ(player.actionId, -1);
}

TEST_F(SpellItCastTest, TheCastWaitsForItsAnimationAndNoneStartsWhileItPlays)
{
    GizmoSpellIt* g = Make(3);
    SpellItHolder character;
    character->record = &model->record;
    SpellItCaster c;
    c.character = character.get();
    c.playerDriven = true;
    static constexpr struct {
        int16_t playing;
        int32_t can;
    } kCases[] = {{7, 0}, {-1, 1}, {3, 1}};
    for (const auto& k : kCases) {
        character->animation.current = k.playing;
        EXPECT_EQ(Character_CanSpellIt(&c), k.can) << k.playing;
    }
    // In the cast, letting go runs it down only once the cast's animation plays.
    GizmoSpellIt_StartCast(&c, g, 0, 1);
    ASSERT_EQ(c.actionId, 40);
    ASSERT_EQ(c.actionAnim, 7);
    c.buttonsHeld = 0;
    c.castTimer = 0.2f;
    for (int i = 0; i < 30; ++i)
        Character_UpdateSpellIt(&world, &c, kFrame);
    EXPECT_EQ(c.actionId, 40);
    EXPECT_EQ(c.castTimer, 0.2f);
    character->animation.current = 7;
    int frames = 0;
    for (; frames < 60 && c.actionId == 40; ++frames)
        Character_UpdateSpellIt(&world, &c, kFrame);
    EXPECT_EQ(c.actionId, -1);
    EXPECT_LE(frames, 13);
}

TEST_F(SpellItCastTest, WithTheBuilderModeWordOneNoOneCasts)
{
    GizmoSpellIt* g = Make(3);
    // A character that carries no wand never casts.
    SpellItHolder empty(false);
    empty->record = &model->record;
    SpellItCaster c;
    c.character = empty.get();
    c.playerDriven = true;
    EXPECT_EQ(Character_CanSpellIt(&c), 0);
    SpellItHolder holder;
    holder->record = &model->record;
    holder.Offer(g); // its use links offer the pile
    c.character = holder.get();
    c.useType = kSpellItUseType;
    c.buttonsHeld = kSpellItCastButton;
    EXPECT_EQ(Character_CanSpellIt(&c), 1);
    gBuilderMode = 1; // the level builder's own mode
    EXPECT_EQ(Character_CanSpellIt(&c), 0);
    Character_UpdateSpellIt(&world, &c, kFrame);
    EXPECT_EQ(c.actionId, -1);
    gBuilderMode = 0;
    Character_UpdateSpellIt(&world, &c, kFrame);
    EXPECT_EQ(c.actionId, 40);
    EXPECT_EQ(c.actionTarget, g);
    c.gameDataFlags = 0; // without the flag no cast starts
    EXPECT_EQ(Character_CanSpellIt(&c), 0);
}

TEST_F(SpellItCastTest, TheAICommandAutoBuildsANamedPile)
{
    gSpellItOptions.altMode = 1;
    GizmoSpellIt* g = Make(2);
    std::strcpy(g->name, "Bridge");
    SpellItCaster ai;
    GizmoSpellIt_UseByName(&world, &ai, "bridge");
    EXPECT_EQ(g->autoBuild, 1);
    EXPECT_EQ(ai.actionId, -1); // it builds by itself
    Until([&] { return g->state == kSpellItFinished; });
    EXPECT_EQ(g->state, kSpellItFinished);
}

// The AI command over a character of the pool: the table's "UseSpellIt" row.
class SpellItCommandTest : public SpellItCastTest {
protected:
    void SetUp() override
    {
        SpellItCastTest::SetUp();
        records_ = std::make_unique<CharacterInstance[]>(2);
        characters_.emplace(records_.get(), 2);
        for (int32_t i = 0; i < 2; ++i)
            records_[i].typeBlock.action.id = -1;
        for (const AIScriptCommand* row = AIGame_ActionTable; row->name; ++row)
            if (std::strcmp(row->name, "UseSpellIt") == 0)
                row_ = row->handler;
        ASSERT_NE(row_, nullptr);
    }
    void TearDown() override
    {
        characters_.reset();
        SpellItCastTest::TearDown();
    }
    int32_t Run(AICreature* creature, std::vector<const char*> words, int32_t first)
    {
        return row_(nullptr, nullptr, creature, const_cast<char**>(words.data()), int32_t(words.size()), first);
    }
    CharacterInstance& Character(int32_t i) { return records_[size_t(i)]; }
    AICreature* Creature(int32_t i) { return &records_[size_t(i)].ai.creature; }

private:
    std::unique_ptr<CharacterInstance[]> records_;
    AIScriptHandler row_ = nullptr;
    std::optional<AIGameTestCharacterSwap> characters_;
};

TEST_F(SpellItCommandTest, NamedPilesBuildThemselvesAndTheRowIsDoneOnTheNextCall)
{
    gSpellItOptions.altMode = 1;
    GizmoSpellIt* bridge = Make(2);
    GizmoSpellIt* gate = Make(2);
    GizmoSpellIt* other = Make(2);
    std::strcpy(bridge->name, "Bridge");
    std::strcpy(gate->name, "Gate");
    std::strcpy(other->name, "Other");
    EXPECT_EQ(Run(Creature(1), {"name=bridge", "GATE", "nobody"}, 1), 0);
    EXPECT_EQ(bridge->autoBuild, 1);
    EXPECT_EQ(gate->autoBuild, 1);
    EXPECT_EQ(other->autoBuild, 0);
    EXPECT_EQ(Character(1).typeBlock.action.id, -1); // the piles build by themselves
    EXPECT_EQ(Run(Creature(1), {"name=bridge", "GATE", "nobody"}, 0), 1);
    Until([&] { return bridge->state == kSpellItFinished && gate->state == kSpellItFinished; });
    EXPECT_EQ(bridge->state, kSpellItFinished);
    EXPECT_EQ(gate->state, kSpellItFinished);
    EXPECT_EQ(other->state, kSpellItIdle);
}

TEST_F(SpellItCommandTest, WithoutSelfBuildingTheCharacterEntersTheCastOnThePile)
{
    gSpellItOptions.altMode = 0;
    GizmoSpellIt* g = Make(2);
    std::strcpy(g->name, "Bridge");
    CharacterInstance& c = Character(0);
    c.typeBlock.action.flags = 0x20001;
    c.typeBlock.action.half = 9;
    EXPECT_EQ(Run(Creature(0), {"name=Bridge"}, 1), 0);
    EXPECT_EQ(g->autoBuild, 1);
    EXPECT_EQ(c.typeBlock.action.id, 40);
    EXPECT_EQ(c.typeBlock.action.animation, 7);
    EXPECT_EQ(c.typeBlock.action.remaining, 0.5f);
    EXPECT_EQ(c.typeBlock.action.targetRecord, g);
    EXPECT_EQ(c.typeBlock.action.flags, 0u); // wiped with the new action, 0x20000 cleared
    EXPECT_EQ(c.typeBlock.action.half, 0);
    // The view read back from the character names the same cast.
    SpellItCaster view;
    Character_FillSpellItCaster(&c, &view);
    EXPECT_EQ(view.character, &c);
    EXPECT_EQ(view.actionId, 40);
    EXPECT_EQ(view.actionTarget, g);
    EXPECT_EQ(view.castTimer, 0.5f);
    EXPECT_EQ(Run(Creature(0), {"name=Bridge"}, 0), 1);
}

TEST_F(SpellItCommandTest, ACreatureOfNoCharacterStartsNothing)
{
    gSpellItOptions.altMode = 1;
    GizmoSpellIt* g = Make(2);
    std::strcpy(g->name, "Bridge");
    AICreature stray{};
    EXPECT_EQ(Run(&stray, {"name=Bridge"}, 1), 0);
    EXPECT_EQ(Run(nullptr, {"name=Bridge"}, 1), 0);
    EXPECT_EQ(g->autoBuild, 0);
    EXPECT_EQ(Run(&stray, {"name=Bridge"}, 0), 1);
}

TEST(SpellItCasterView, ATargetIsReadOnlyDuringTheCastAndTheAimingMarkComesBack)
{
    const SpellItCasterHooks saved = gSpellItCaster;
    gSpellItCaster.spellItAction = 40;
    auto c = std::make_unique<CharacterInstance>();
    int marker = 0;
    c->typeBlock.action.id = 3;
    c->typeBlock.action.targetRecord = &marker;
    c->stateFlags = kCharPlayerControlled;
    c->position[1] = 2.0f;
    c->yaw = 0x4000;
    GamePadState pad;
    pad.words[1] = kSpellItCastButton;
    pad.requested = kSpellItStopButton;
    c->typeBlock.control = &pad;
    SpellItCaster view;
    Character_FillSpellItCaster(c.get(), &view);
    EXPECT_EQ(view.actionTarget, nullptr); // another action's target is no pile
    EXPECT_TRUE(view.playerDriven);
    EXPECT_EQ(view.buttonsHeld, kSpellItCastButton);
    EXPECT_EQ(view.buttonsPressed, kSpellItStopButton);
    EXPECT_EQ(view.position[1], 2.0f);
    EXPECT_EQ(view.yaw, 0x4000);
    view.castByAiming = true;
    view.velocity[0] = 0.0f;
    Character_TakeSpellItCaster(c.get(), view);
    EXPECT_EQ(c->castByAiming, 1);
    EXPECT_EQ(c->typeBlock.action.id, 3); // the same action keeps its block
    EXPECT_EQ(c->typeBlock.action.targetRecord, &marker);
    Character_FillSpellItCaster(nullptr, &view);
    EXPECT_EQ(view.character, nullptr);
    gSpellItCaster = saved;
}

// The game's own answers: the pile's particle types are the particle entries
// of the game's effect table (a placed effect or an entry outside it gives
// none).
TEST(SpellItGameHooks, TheParticlesComeFromTheGamesEffectTable)
{
    EffectRef savedSlots[6];
    std::memcpy(savedSlots, gEffectSlots, sizeof savedSlots);
    gEffectSlots[2] = EffectRef{7, 0};
    gEffectSlots[4] = EffectRef{9, kEffectRefVfx};
    gEffectSlots[5] = EffectRef{kEffectNone, 0};
    struct Case {
        int32_t entry, type;
    } cases[] = {{2, 7}, {4, -1}, {5, -1}, {-1, -1}, {kEffectSlots, -1}};
    for (const Case& k : cases)
        EXPECT_EQ(GizmoSpellIt_EffectParticle(k.entry), k.type) << k.entry;
    // A piece without its scene object has no sphere and does not lie still.
    KuboSpecial bare(nullptr);
    float centre[3], radius = 0.0f;
    EXPECT_FALSE(GizmoSpellIt_PartSphere(&bare, centre, &radius));
    EXPECT_FALSE(GizmoSpellIt_PieceResting(&bare));
    // A drawn piece glints over its drawn sphere: its centre, off the piece's origin, turned and
    // moved with the piece (a quarter turn about y, then moved to (4, 0, 2)).
    static RyGScene drawnScene{};
    static RySpecial drawn{};
    drawn.instance = -1;
    drawn.sphereCentre[0] = 1.0f, drawn.sphereCentre[1] = 0.5f;
    drawn.sphereRadius = 0.75f;
    {
        auto* object = new SceneObject(nullptr, RyHSpecial{&drawnScene, &drawn}, 3);
        const float m[16] = {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 4.0f, 0.0f, 2.0f, 1};
        object->SetMatrix(m);
        KuboSpecial piece(object); // the special's own
        ASSERT_TRUE(GizmoSpellIt_PartSphere(&piece, centre, &radius));
        EXPECT_FLOAT_EQ(centre[0], 4.0f);
        EXPECT_FLOAT_EQ(centre[1], 0.5f);
        EXPECT_FLOAT_EQ(centre[2], 1.0f);
        EXPECT_FLOAT_EQ(radius, 0.75f);
    }
    std::memcpy(gEffectSlots, savedSlots, sizeof savedSlots);
}
} // namespace
