#include "game/gizmos/GizmoLightBeam.h"

#include "game/actions/CharAction.h"
#include "game/actions/CharControl.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/Players.h"
#include "ry2api/rycore/rypad.h"

#include "game/gizmos/GameGizmoTypes.h"
#include "game/gizmos/GizmoFileBytes_test.h"
#include "game/gizmos/GizmoProgress.h"
#include "game/gizmos/GizmoSceneSpecialTestSupport_test.h"
#include "game/gizmos/GizmoTestSupport_test.h"
#include "game/gizmos/LightBeamCharacter.h"
#include "game/levels/GameWorld.h"
#include "game/combat/CombatTestSupport_test.h"
#include "game/basics/GameMaths.h"
#include "gameapi/kine/CollisionQueries.h"
#include "physics/KineScene.h"
#include "physics/testing/BoxBody.h"
#include "ry2api/rycore/ryangle.h"
#include "ry2api/rycore/ryfile/RyFileTestSupport_test.h"

#include "game/actions/ActionNeighboursTestSupport_test.h"
#include "game/actions/TypeAnimsTestSupport_test.h"

#include "game/gizmos/BeamQuadsTestSupport_test.h"
#include "game/levels/EffectSlots.h"
#include "ry2api/rycore/ryframeworkwords.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {
using namespace gizmo_test;

constexpr GizmoTypeTableRow kLightTypes[] = {{RegisterTestA, nullptr}, {LightBeam_Register, nullptr},
                                             {nullptr, nullptr}};
constexpr int32_t kTypeLight = 1;
constexpr float kDt = 1.0f / 60.0f;
constexpr float kPi = 3.14159265f;


// Beams in a physics scene, their game sounds on resident samples of the
// sound system ("hum", "lit", "hurt").
class LightBeamTest : public GizmoFixtureOn<actiontest::ActionNeighboursTest> {
protected:
    const GizmoTypeTableRow* Types() const override { return kLightTypes; }
    void SetUp() override
    {
        savedIds_ = gLightBeamIds;
        savedId_ = GizmoLightBeam_TypeId;
        std::memcpy(savedCharacters_, gLightBeamCharacters, sizeof savedCharacters_);
        std::memset(gLightBeamCharacters, 0, sizeof gLightBeamCharacters);
        current = this;
        // The beams cast their rays into a real physics scene with a floor at y = 0.
        scene_ = new KineScene(64);
        Collision_SetWorld(scene_);
        floor_ = Box(0.0f, -0.25f, 0.0f, 100.0f, 0.25f, 100.0f);
        gLightBeamIds = LightBeamIds{};
        GizmoFixtureOn::SetUp();
        UseSamples({"hum", "lit", "hurt"});
        for (const auto& [id, name] : kSounds)
            gGameSfx.samples[id] = int16_t(Sfx_FindSampleIndex(sound_.get(), name));
    }
    void TearDown() override
    {
        GizmoFixtureOn::TearDown();
        ClearWalls();
        Collision_SetWorld(nullptr);
        scene_->RemoveEntity(floor_);
        delete floor_;
        delete scene_;
        gLightBeamIds = savedIds_;
        GizmoLightBeam_TypeId = savedId_;
        std::memcpy(gLightBeamCharacters, savedCharacters_, sizeof savedCharacters_);
        current = nullptr;
    }
    GizmoLightBeamManager* Lights()
    {
        return static_cast<GizmoLightBeamManager*>(GizmoSys_GetManager(sys, kTypeLight));
    }
    GizmoLightBeam* Make(uint32_t kindAndFlags, float x, float y, float z, uint16_t angleY = 0)
    {
        const float at[3] = {x, y, z};
        auto* g = static_cast<GizmoLightBeam*>(GizmoManager::CreateGizmo(Lights(), &world, at, angleY, 0));
        g->angleY = angleY;
        g->lightFlags = kindAndFlags;
        g->Reset(&world);
        return g;
    }
    // A receiver whose origin lies at distance along the heading (radians from -z) from the lamp's origin, facing it.
    GizmoLightBeam* ReceiverAt(const GizmoLightBeam* lamp, float distance, float radians, uint32_t extra = 0)
    {
        const float* o = lamp->origin;
        const float x = o[0] + distance * std::sin(radians), z = o[2] - distance * std::cos(radians);
        // The receiver faces +z (yaw half a turn): its origin is 0.1 towards +z from its position.
        return Make(kLightReceiver | extra, x, o[1], z - 0.1f, 0x8000);
    }
    // The character stands at x on the beams' line; its control steps list it for the beams.
    void StandInBeamPath(CharacterInstance* c, float x)
    {
        c->position[0] = c->centre[0] = x;
        c->position[2] = c->centre[2] = -4.0f;
        c->centre[1] = 0.5f;
        CharControl_LaterGizmoSteps(c, CharInputs{});
        Frames(3);
    }
    void Frames(int32_t n)
    {
        for (int32_t i = 0; i < n; ++i)
            Lights()->PostUpdate(&world, kDt);
    }
    RigidBody* Box(float x, float y, float z, float hx, float hy, float hz)
    {
        KineMatrix pose = KineIdentity();
        pose.row[3] = KineVec(x, y, z);
        RigidBody* b = kinetest::MakeBoxBody(KineVec(hx, hy, hz, 0), pose, 0.0f);
        scene_->AddEntity(b);
        return b;
    }
    // A wall across the level whose face towards +z lies at z.
    void Wall(float z) { walls_.push_back(Box(0.0f, 50.0f, z - 0.005f, 100.0f, 50.0f, 0.005f)); }
    void ClearWalls()
    {
        for (RigidBody* b : walls_) {
            scene_->RemoveEntity(b);
            delete b;
        }
        walls_.clear();
    }
    static constexpr std::pair<int32_t, const char*> kSounds[] = {
        {kLightSoundHum, "hum"}, {kLightSoundLit, "lit"}, {kLightSoundHurt, "hurt"}};
    static int32_t IdOf(const std::string& name)
    {
        for (const auto& [id, sample] : kSounds)
            if (name == sample)
                return id;
        return -1;
    }
    // The game sounds the voices in use were started for, the hum left out.
    std::vector<int32_t> Sounds() const
    {
        std::vector<int32_t> out;
        for (const std::string& name : Started())
            if (IdOf(name) != kLightSoundHum)
                out.push_back(IdOf(name));
        return out;
    }
    // The game sounds of the level's sound list, in its order.
    std::vector<int32_t> Listed() const
    {
        std::vector<int32_t> out;
        for (int32_t i = 0; i < world.levelSfx.count; ++i)
            out.push_back(IdOf(sound_->samples[world.levelSfx.entries[i].sample].name));
        return out;
    }
    static inline LightBeamTest* current = nullptr;

private:
    KineScene* scene_ = nullptr;
    RigidBody* floor_ = nullptr;
    std::vector<RigidBody*> walls_;
    LightBeamIds savedIds_{};
    int32_t savedId_ = -1;
    LightBeamCharacter* savedCharacters_[kLightCharacters] = {};
};

TEST_F(LightBeamTest, RegistersAndOnlyNonLampsHaveGotBeam)
{
    EXPECT_EQ(GizmoLightBeam_TypeId, kTypeLight);
    const GizmoTypeRecord* r = GizmoTypes_Record(kTypeLight);
    ASSERT_NE(r, nullptr);
    EXPECT_STREQ(r->name, "LightBeam");
    EXPECT_EQ(r->hooks.flags, 0x69C0u);
    bool found = false;
    for (const GizmoTypeTableRow* row = GameGizmoTypes_Table(); row->registration; ++row)
        found |= row->registration == LightBeam_Register;
    EXPECT_TRUE(found);

    const uint32_t kinds[4] = {kLightLamp, kLightReceiver, kLightMirror, kLightPassive};
    for (uint32_t kind : kinds) {
        GizmoLightBeam* g = Make(kind, 0, 0, static_cast<float>(kind) * 3.0f);
        EXPECT_EQ(g->GetNumOutputs(), kind == kLightLamp ? 0 : 1) << kind;
        EXPECT_EQ(g->GetOutputName(0) != nullptr, kind != kLightLamp) << kind;
        if (kind != kLightLamp) {
            EXPECT_STREQ(g->GetOutputName(0), "Got Beam");
        }
    }
    Lights()->PreloadSounds(&world, 0, 0, 0);
    EXPECT_EQ(Listed(), (std::vector<int32_t>{260, 261, 262}));
}

TEST_F(LightBeamTest, SectionFieldsAndTheFourFlagForms)
{
    auto read = [&](int32_t version, const Giz& records) {
        GizmoSys_Destroy(sys);
        sys = CreateGizmoSys(&world, &cursor, &end);
        Giz section;
        section.i32(version).i32(1).raw(records.bytes.data(), records.bytes.size());
        Giz file;
        file.i32(11).section("LightBeam", section).i32(0).u8(0);
        LoadGizBytes(file.bytes);
        return dynamic_cast<GizmoLightBeam*>(Lights()->gizmos.Last());
    };
    Giz common;
    common.str("light").vec(1, 2, 3).u8(1).u8(0).i32(0).u8(0);
    // Receiver, Terminal, FadeOff, Goal, Redirect, RearFacing, MoonBeam, Scorching in each form.
    const uint32_t want = kLightReceiver | kLightTerminal | kLightFadeOff | kLightGoal | kLightRedirect |
                          kLightRearFacing | kLightMoonBeam | kLightScorching;
    struct Case {
        int32_t version;
        uint16_t word;
        uint32_t expected;
    } cases[] = {
        // v13+: 8->9, 9->10, 10->11, 11->12, 12->13, 13->8, 14->16.
        {13, static_cast<uint16_t>(0x1 | 0x8 | 0x80 | (1 << 13) | (1 << 9) | (1 << 11) | (1 << 12) | (1 << 14)), want},
        // v12: bits 8-12 are 9-13; no Goal or Scorching; MoonBeam cleared below 13.
        {12, static_cast<uint16_t>(0x1 | 0x8 | 0x80 | (1 << 9) | (1 << 11) | (1 << 12)),
         kLightReceiver | kLightTerminal | kLightFadeOff | kLightRedirect | kLightRearFacing},
        // v11: bit 0 is "not kind bit 0"; bits 1-6 are 2-7; bits 7-11 are 9-13.
        {11, static_cast<uint16_t>(0x0 | (1 << 2) | (1 << 6) | (1 << 8) | (1 << 10)),
         kLightReceiver | kLightTerminal | kLightFadeOff | kLightRedirect | kLightRearFacing},
    };
    for (const Case& c : cases) {
        Giz g;
        g.u16(1).u16(0x4000).u16(3).u16(10).u16(20).u16(30).u16(40).f32(0.5f).f32(2.0f).f32(0.25f);
        g.u16(c.word).raw(common.bytes.data(), common.bytes.size());
        GizmoLightBeam* l = read(c.version, g);
        ASSERT_NE(l, nullptr) << c.version;
        EXPECT_EQ(l->lightFlags & ~kLightLit, c.expected) << c.version;
        EXPECT_EQ(l->angleY, 0x4000);
        EXPECT_EQ(l->AngleZ(), 3);
        EXPECT_EQ(l->beamYaw, 20);
        EXPECT_EQ(l->tiltY, 40);
        EXPECT_EQ(l->startDelay, 0.5f);
        EXPECT_EQ(l->beamWidth, 0.25f);
        EXPECT_EQ(l->mirrorSize, 1.0f);
    }
    // The byte form of version 10: kind from a zero byte, then each flag a byte.
    Giz v10;
    v10.u16(0).u16(0).u16(0).u16(0).u16(0).u16(0).u16(0).f32(0).f32(0).f32(0);
    v10.u8(0).u8(1).u8(0).u8(1).u8(0).u8(1).u8(1).u8(0).u8(1).u8(1);
    v10.raw(common.bytes.data(), common.bytes.size());
    GizmoLightBeam* l = read(10, v10);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->lightFlags & ~kLightLit,
              kLightReceiver | kLightHideModels | (1u << 5) | (1u << 9) | kLightRedirect | kLightRearFacing | kLightFadeOff);
    // Version 3: no bits 5 and 6 (5 set), no tilts, delays or width; a skipped string.
    Giz v3;
    v3.u16(0).u16(0x2000).u16(0).u16(0).u16(0).u8(1).u8(0).u8(1).str("old").raw(common.bytes.data(),
                                                                                  common.bytes.size());
    l = read(3, v3);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->lightFlags & ~kLightLit, kLightLamp | kLightTerminal | (1u << 5));
    EXPECT_EQ(l->angleY, 0x2000);
    EXPECT_STREQ(l->name, "light");

    // The writer writes version 14, which reads back the same.
    l->lightFlags = want | kLightHolderBlocks;
    l->mirrorSize = 1.5f;
    l->growSpeed = 3.0f;
    ASSERT_TRUE(SaveAndReload());
    auto* back = dynamic_cast<GizmoLightBeam*>(Lights()->gizmos.Last());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->lightFlags & ~kLightLit, want | kLightHolderBlocks);
    EXPECT_EQ(back->mirrorSize, 1.5f);
    EXPECT_EQ(back->growSpeed, 3.0f);
    EXPECT_EQ(back->angleY, 0x2000);
    EXPECT_EQ(sys->errorText[0], 0);
}

TEST_F(LightBeamTest, ALampAtOnceIsAtFullLengthTheFrameAfterAndAGrowingOneTakesItsTime)
{
    GizmoLightBeam* lamp = Make(kLightLamp, 0, 1, 0);
    EXPECT_TRUE(lamp->Has(kLightLit));
    EXPECT_NEAR(lamp->aimDir[2], -1.0f, 1e-5f);
    Frames(1);
    EXPECT_EQ(lamp->segment.State(), kLightFull);
    EXPECT_NEAR(lamp->segment.length, 20.0f, 1e-4f);

    Wall(-8.0f);
    GizmoLightBeam* slow = Make(kLightLamp, 5, 1, 0);
    slow->growSpeed = 4.0f;
    slow->SetActive(0);
    slow->SetActive(1);
    Frames(1);
    EXPECT_EQ(slow->segment.State(), kLightGrowing);
    EXPECT_NEAR(slow->segment.length, 7.9f, 1e-4f); // ends at the first wall
    Frames(100);
    EXPECT_EQ(slow->segment.State(), kLightGrowing);
    Frames(30);
    EXPECT_EQ(slow->segment.State(), kLightFull);
}

TEST_F(LightBeamTest, AThinBeamFindsReceiversWithinTenDegreesFacingItAndInReach)
{
    GizmoLightBeam* lamp = Make(kLightLamp, 0, 1, 0);
    GizmoLightBeam* near9 = ReceiverAt(lamp, 5.0f, 9.0f * kPi / 180.0f);
    Frames(3);
    EXPECT_EQ(near9->GetOutput(0, 0), 1u);
    EXPECT_EQ(lamp->segment.HitKind(), kLightHitReceiver);
    EXPECT_EQ(near9->sourceLink, lamp);

    GizmoManager::DeleteGizmo(Lights(), near9, 0);
    GizmoLightBeam* off11 = ReceiverAt(lamp, 5.0f, 11.0f * kPi / 180.0f);
    lamp->segment.SetRetrace(true);
    Frames(3);
    EXPECT_EQ(off11->GetOutput(0, 0), 0u);
    EXPECT_EQ(lamp->segment.HitKind(), kLightHitNone);

    // Facing away (its direction along the beam), or 21 units off, it stays dark.
    GizmoManager::DeleteGizmo(Lights(), off11, 0);
    GizmoLightBeam* away = Make(kLightReceiver, 0, 1, -5, 0);
    lamp->segment.SetRetrace(true);
    Frames(3);
    EXPECT_EQ(away->GetOutput(0, 0), 0u);
    GizmoManager::DeleteGizmo(Lights(), away, 0);
    GizmoLightBeam* far = ReceiverAt(lamp, 21.0f, 0.0f);
    lamp->segment.SetRetrace(true);
    Frames(3);
    EXPECT_EQ(far->GetOutput(0, 0), 0u);
    EXPECT_NEAR(lamp->segment.length, 20.0f, 1e-4f);

    // A wall between leaves an otherwise reachable receiver dark.
    GizmoManager::DeleteGizmo(Lights(), far, 0);
    GizmoLightBeam* behind = ReceiverAt(lamp, 5.0f, 0.0f);
    Wall(-3.0f);
    lamp->segment.SetRetrace(true);
    Frames(3);
    EXPECT_EQ(behind->GetOutput(0, 0), 0u);
    EXPECT_NEAR(lamp->segment.length, 2.9f, 1e-4f);
    // The path test notices the wall going away.
    ClearWalls();
    Frames(3);
    EXPECT_EQ(behind->GetOutput(0, 0), 1u);
}

// A receiver on a turning scene object: while it faces away the lamp's beam
// runs past it; once the object has turned it round, every beam of the level
// is traced again and the lamp lights it (the path test alone never would:
// its ray still hits nothing).
TEST_F(LightBeamTest, AReceiverTurnedIntoABeamByItsObjectIsLitAtOnce)
{
    GizmoLightBeam* lamp = Make(kLightLamp, 0, 1, 0);
    GizmoLightBeam* r = Make(kLightReceiver, 0, 1, -5, 0);
    // The object stands one unit behind the receiver, which keeps that offset on it.
    float m[16];
    RyMtxSetIdentity(m);
    m[13] = 1.0f;
    m[14] = -6.0f;
    SceneSpecial object(m);
    ObjectLink_AttachSpecial(r, object, true);
    ASSERT_NE(r->objectLink, nullptr);
    Frames(3);
    EXPECT_EQ(r->GetOutput(0, 0), 0u) << "facing along the beam";
    EXPECT_EQ(lamp->segment.HitKind(), kLightHitNone);
    EXPECT_FALSE(lamp->segment.Retrace());

    RyMtxSetIdentity(m);
    RyMtxRotateY(m, 0x8000);
    m[13] = 1.0f;
    m[14] = -6.0f;
    object.get()->SetMatrix(m);
    Frames(3);
    EXPECT_EQ(lamp->segment.HitKind(), kLightHitReceiver);
    EXPECT_EQ(r->sourceLink, lamp);
    EXPECT_EQ(r->GetOutput(0, 0), 1u);
    ObjectLink_Free(r);
}

TEST_F(LightBeamTest, ChainsStopAtTenSegmentsAtTerminalAndAtALoop)
{
    GizmoLightBeam* lamp = Make(kLightLamp, 0, 1, 0);
    std::vector<GizmoLightBeam*> line;
    for (int32_t i = 1; i <= 12; ++i)
        line.push_back(Make(kLightReceiver | kLightRearFacing | kLightRedirect, 0, 1, -1.5f * static_cast<float>(i)));
    Frames(3);
    int32_t segments = 0;
    for (LightSegment* s = &lamp->segment; s; s = GizmoLightBeam_NextSegment(s))
        ASSERT_LE(++segments, 10);
    EXPECT_EQ(segments, 10);
    for (int32_t i = 0; i < 12; ++i)
        EXPECT_EQ(line[i]->GetOutput(0, 0), i < 10 ? 1u : 0u) << i;
    // The hit chain goes through the receivers and gives the character the last segment hits.
    EXPECT_EQ(LightBeam_FollowHitChain(&lamp->segment), nullptr) << "no character at the end";
    LightSegment* last = &lamp->segment;
    while (LightSegment* next = GizmoLightBeam_NextSegment(last))
        last = next;
    int32_t character = 0;
    const uint32_t keptKind = last->HitKind();
    void* keptHit = last->hit;
    last->SetHitKind(kLightHitCharacter);
    last->hit = &character;
    EXPECT_EQ(LightBeam_FollowHitChain(&lamp->segment), &character);
    EXPECT_EQ(LightBeam_FollowHitChain(last), &character);
    last->SetHitKind(keptKind);
    last->hit = keptHit;

    // A Terminal receiver in the line ends the chain there.
    line[2]->lightFlags |= kLightTerminal;
    lamp->segment.SetRetrace(true);
    Frames(3);
    for (int32_t i = 0; i < 12; ++i)
        EXPECT_EQ(line[i]->GetOutput(0, 0), i < 3 ? 1u : 0u) << i;
    for (GizmoLightBeam* r : line)
        GizmoManager::DeleteGizmo(Lights(), r, 0);

    // A reflects the beam to B, which faces it and reflects it back: no loop.
    GizmoLightBeam* a = Make(kLightReceiver, 0, 1, -5, 0xA000);
    GizmoLightBeam* b = Make(kLightReceiver, a->origin[0] + 5.0f - 0.1f, 1, a->origin[2], 0x4000);
    lamp->segment.SetRetrace(true);
    Frames(3);
    EXPECT_EQ(a->GetOutput(0, 0), 1u);
    EXPECT_EQ(b->GetOutput(0, 0), 1u);
    EXPECT_EQ(b->segment.hit, a);
    segments = 0;
    for (LightSegment* s = &lamp->segment; s && segments <= 10; s = GizmoLightBeam_NextSegment(s))
        ++segments;
    EXPECT_LE(segments, 10);
}

TEST_F(LightBeamTest, AFadingLampKeepsItsReceiversLitForAQuarterSecond)
{
    GizmoLightBeam* lamp = Make(kLightLamp | kLightFadeOff, 0, 1, 0);
    GizmoLightBeam* r = ReceiverAt(lamp, 4.0f, 0.0f);
    Frames(3);
    ASSERT_EQ(r->GetOutput(0, 0), 1u);
    EXPECT_EQ(Sounds(), std::vector<int32_t>{kLightSoundLit});
    lamp->SetActive(0);
    Frames(12); // 0.2 s
    EXPECT_EQ(r->GetOutput(0, 0), 1u);
    Frames(6); // 0.3 s
    EXPECT_EQ(r->GetOutput(0, 0), 0u);
    EXPECT_FALSE(lamp->flags & kGizmoActive);

    // Without FadeOff the receivers go dark at once.
    GizmoLightBeam* plain = Make(kLightLamp, 10, 1, 0);
    GizmoLightBeam* r2 = ReceiverAt(plain, 4.0f, 0.0f);
    Frames(3);
    ASSERT_EQ(r2->GetOutput(0, 0), 1u);
    plain->SetActive(0);
    EXPECT_EQ(r2->GetOutput(0, 0), 0u);
}

TEST_F(LightBeamTest, ACharacterInTheBeamTakesTheHit)
{
    CharacterInstance* const keptSlot = PlayerSlots[0];
    GizmoLightBeam* lamp = Make(kLightLamp | kLightScorching, 0, 0.5f, 0);
    GizmoLightBeam* r = ReceiverAt(lamp, 8.0f, 0.0f);
    // A player character standing in the beam, listed for the beams by its control steps.
    auto c = std::make_unique<CharacterInstance>();
    GamePadState pad;
    c->typeBlock.control = &pad;
    c->typeBlock.action.id = -1;
    c->playerIndex = -1;
    c->stateFlags |= kCharPlayerControlled | kCharInUse | kCharActive;
    c->scaledRadius = 0.3f;
    c->hitPoints = 4;
    c->stunClock = 4.0f;
    auto place = [&](float x) { StandInBeamPath(c.get(), x); };
    PlayerSlots[0] = c.get();
    place(0.0f);
    EXPECT_EQ(lamp->segment.HitKind(), kLightHitCharacter);
    EXPECT_EQ(r->GetOutput(0, 0), 0u);
    EXPECT_NE(c->flags4564 & 0x20u, 0u) << "the scorching beam's hit lands on the character";
    // It steps out of the beam: the path test sees it and the receiver lights.
    place(3.0f);
    EXPECT_EQ(r->GetOutput(0, 0), 1u);
    PlayerSlots[0] = keptSlot;
}

TEST_F(LightBeamTest, AMirrorIsTakenOnlyNearItsHandleAndNeverWhileHeld)
{
    GizmoLightBeam* mirror = Make(kLightMirror, 2, 0, 0);
    EXPECT_NEAR(mirror->handlePoint[1], 0.005f, 1e-4f); // on the floor's surface
    EXPECT_NEAR(mirror->origin[1], 0.42f, 1e-4f);
    auto player = [&](float dx) {
        LightBeamCharacter ch;
        ch.lightAbility = true;
        ch.inputRequest = true;
        ch.dropPressed = true;
        ch.position[0] = 2.0f + dx;
        ch.centrePoint[0] = 2.0f + dx;
        ch.centrePoint[1] = 0.5f;
        return ch;
    };
    LightBeamCharacter far = player(0.45f);
    Character_LightBeamUpdate(&world, &far, kDt);
    EXPECT_FALSE(far.inLightBeam);
    mirror->mirrorSize = 1.25f; // 0.5 of reach
    Character_LightBeamUpdate(&world, &far, kDt);
    EXPECT_TRUE(far.inLightBeam);
    EXPECT_TRUE(mirror->Has(kLightLit));
    LightBeamCharacter second = player(0.1f);
    Character_LightBeamUpdate(&world, &second, kDt);
    EXPECT_FALSE(second.inLightBeam);
    EXPECT_EQ(second.useCandidate, nullptr);

    // Turning the mirror aims its beam; letting go puts it out.
    GizmoLightBeam* r = Make(kLightReceiver, 2 - 5.0f, mirror->origin[1], 0, 0xC000);
    far.dropPressed = false;
    far.stickInput = true;
    far.controlYaw = static_cast<uint16_t>(far.baseYaw + 0x4000);
    const float frameTime = Game_FrameTime;
    Game_FrameTime = kDt;
    for (int32_t i = 0; i < 400; ++i) {
        Character_LightBeamUpdate(&world, &far, kDt);
        Lights()->PostUpdate(&world, kDt);
    }
    Game_FrameTime = frameTime;
    EXPECT_NEAR(far.turn, 0x4000, 64);
    EXPECT_EQ(r->GetOutput(0, 0), 1u);
    far.dropHeld = true;
    Character_LightBeamUpdate(&world, &far, kDt);
    EXPECT_FALSE(far.inLightBeam);
    EXPECT_FALSE(mirror->Has(kLightLit));
    EXPECT_EQ(r->GetOutput(0, 0), 0u);
    // Put down, it stays out: the receiver dark in the frames after, no beam drawn.
    Frames(3);
    EXPECT_EQ(r->GetOutput(0, 0), 0u);
    EXPECT_EQ(mirror->segment.State(), kLightOff);
    PrimFrame frame;
    Lights()->Draw(&world, kDt);
    EXPECT_TRUE(frame.Quads().empty());
}
} // namespace

namespace {
TEST_F(LightBeamTest, TheHeadTurnsByYawThenPitchAndTheBeamEndsInBursts)
{
    // A lamp yawed a quarter turn and pitched down throws its beam along the turned, tilted head.
    GizmoLightBeam* lamp = Make(kLightLamp, 0, 1, 0);
    lamp->beamYaw = 0x4000;
    lamp->beamPitch = 0x0800;
    lamp->SetActive(0);
    lamp->SetActive(1);
    float v[3] = {0.0f, 0.0f, -1.0f};
    RyVecRotateY(v, v, 0x4000);
    RyVecRotateX(v, v, 0x0800);
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_NEAR(lamp->aimDir[i], v[i], 1e-5f) << i;

    // The beam ends' two effects on particle types of their own; the beams drawn into the frame's batches.
    // Type 0 stands for none: a first type holds that slot.
    const std::vector<int32_t> loaded = UseParticleTypes({"first", "beamend1", "beamend2"});
    const int32_t ends[2] = {loaded[1], loaded[2]};
    const int32_t slots[2] = {EffectSlot_FindByKey("GizLightBeam_LightBeam1"),
                              EffectSlot_FindByKey("GizLightBeam_LightBeam2")};
    ASSERT_GE(slots[0], 0);
    ASSERT_GE(slots[1], 0);
    const EffectRef keptSlots[2] = {gEffectSlots[slots[0]], gEffectSlots[slots[1]]};
    gEffectSlots[slots[0]] = EffectRef{uint16_t(ends[0]), 0};
    gEffectSlots[slots[1]] = EffectRef{uint16_t(ends[1]), 0};
    PrimFrame frame;
    GizmoLightBeam* straight = Make(kLightLamp, 10, 1, 0);
    Wall(-6.0f);
    straight->segment.SetRetrace(true);
    Frames(2);
    // The bursts' particles are a rate over the frame's time: a quarter-second frame holds some of each.
    const float keptFrameTime = Game_FrameTime, keptStep = RyGetParticleTimeStep();
    Game_FrameTime = 0.25f;
    RySetParticleTimeStep(0.25f);
    Lights()->Draw(&world, kDt);
    Game_FrameTime = keptFrameTime;
    RySetParticleTimeStep(keptStep);
    const std::vector<DrawnQuad> quads = frame.Quads();
    ASSERT_FALSE(quads.empty());
    EXPECT_NEAR(quads.back().length, 5.9f, 1e-3f);
    EXPECT_NEAR(quads.back().width, 0.125f, 1e-5f);
    // The wall stops only the straight lamp's beam: one burst of each effect where it stops.
    const std::vector<std::array<float, 3>> first = BurstsOf(ends[0]), second = BurstsOf(ends[1]);
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty());
    for (const auto& at : {first, second})
        for (const auto& p : at)
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(p[k], quads.back().to[k], 1e-4f) << k;
    gEffectSlots[slots[0]] = keptSlots[0];
    gEffectSlots[slots[1]] = keptSlots[1];
}

// A player character walking into a lamp's beam, run through the game's control steps, is listed
// for the beams: the beam stops on it and its receiver goes dark until the player walks out; once
// its slot is empty the beam passes again.
TEST_F(LightBeamTest, APlayerRunThroughTheControlStepsStopsTheBeamItStandsIn)
{
    CharacterInstance* const keptSlot = PlayerSlots[0];
    GizmoLightBeam* lamp = Make(kLightLamp, 0, 0.5f, 0);
    GizmoLightBeam* r = ReceiverAt(lamp, 8.0f, 0.0f);
    Frames(3);
    ASSERT_EQ(r->GetOutput(0, 0), 1u) << "lit with nobody in the way";
    auto c = std::make_unique<CharacterInstance>();
    GamePadState pad;
    c->typeBlock.control = &pad;
    c->typeBlock.action.id = -1;
    c->playerIndex = -1;
    c->stateFlags |= kCharPlayerControlled | kCharInUse;
    c->scaledRadius = 0.3f;
    auto place = [&](float x) { StandInBeamPath(c.get(), x); };
    PlayerSlots[0] = c.get();
    place(0.0f);
    EXPECT_EQ(lamp->segment.HitKind(), kLightHitCharacter);
    EXPECT_EQ(r->GetOutput(0, 0), 0u) << "the player stands in the beam";
    place(3.0f);
    EXPECT_EQ(r->GetOutput(0, 0), 1u) << "walked out of it";
    place(0.0f);
    ASSERT_EQ(r->GetOutput(0, 0), 0u);
    PlayerSlots[0] = nullptr;
    CharControl_LaterGizmoSteps(c.get(), CharInputs{});
    Frames(3);
    EXPECT_EQ(r->GetOutput(0, 0), 1u) << "an empty slot is not in the way";
    PlayerSlots[0] = keptSlot;
}
} // namespace

namespace {
// The hand mirror in play: the use button at the handle takes the mirror up
// (the LightBeam action, the mirror lit), the action's movement holds the
// character at the handle, it stays held while the button is not pressed
// again, and the next press puts it down; a mirror whose level has gone is
// let go untouched.
TEST_F(LightBeamTest, APlayerTakesUpTheMirrorThroughTheControlStepsAndPutsItDownAgain)
{
    GameActionsInUse inUse;
    ASSERT_EQ(ActionType_Get(gLightBeamIds.actionLightBeam)->handler, &LightBeamAction_MoveCharacter);
    CharacterInstance* const keptSlot = PlayerSlots[0];
    WorldInfo* const keptWorld = gCurrentWorld;
    gCurrentWorld = &world;
    constexpr int32_t kPose = 300;
    actiontest::TypeAnims model; // the model has the pose alone
    model.Have({kPose});
    gLightBeamIds.animPose = kPose;
    const float keptFrameTime = Game_FrameTime;
    Game_FrameTime = kDt;
    GizmoLightBeam* mirror = Make(kLightMirror, 2, 0, 0);
    mirror->mirrorSize = 1.25f;
    auto c = std::make_unique<CharacterInstance>();
    GamePadState pad;
    c->typeBlock.control = &pad;
    c->typeBlock.action.id = -1;
    c->stateFlags |= kCharPlayerControlled | kCharInUse;
    model.Give(c.get());
    c->scaledRadius = 0.3f;
    c->position[0] = c->centre[0] = 2.1f;
    c->centre[1] = 0.5f;
    c->typeBlock.items.carriedAbilities = c->typeBlock.items.heldAbilities = 0x8000; // the light ability
    PlayerSlots[0] = c.get();
    CharInputs press;
    press.actionPressed = 1;

    pad.requested = 0x20;
    CharControl_LaterGizmoSteps(c.get(), press);
    ASSERT_EQ(c->typeBlock.action.id, gLightBeamIds.actionLightBeam);
    EXPECT_EQ(c->typeBlock.action.animation, kPose);
    EXPECT_TRUE(mirror->Has(kLightLit));
    EXPECT_EQ(LightBeamAction_MoveCharacter(c.get(), 0, &pad, 0.0f, nullptr), 1u);
    EXPECT_LT(c->desiredVelocity[0], 0.0f) << "drawn back onto the handle at x = 2";

    pad.requested = 0;
    for (int32_t f = 0; f < 3; ++f)
        CharControl_LaterGizmoSteps(c.get(), CharInputs{});
    EXPECT_EQ(c->typeBlock.action.id, gLightBeamIds.actionLightBeam) << "held between presses";
    EXPECT_TRUE(mirror->Has(kLightLit));

    pad.requested = 0x20;
    CharControl_LaterGizmoSteps(c.get(), press);
    EXPECT_EQ(c->typeBlock.action.id, -1);
    EXPECT_FALSE(mirror->Has(kLightLit));
    EXPECT_EQ(LightBeamAction_MoveCharacter(c.get(), 0, &pad, 0.0f, nullptr), 0u);

    // Held when its level goes, the mirror is let go without being touched.
    pad.requested = 0x20;
    CharControl_LaterGizmoSteps(c.get(), press);
    ASSERT_EQ(c->typeBlock.action.id, gLightBeamIds.actionLightBeam);
    GizmoSys_Destroy(sys);
    sys = CreateGizmoSys(&world, &cursor, &end);
    pad.requested = 0;
    CharControl_LaterGizmoSteps(c.get(), CharInputs{});
    EXPECT_EQ(c->typeBlock.action.id, -1);

    PlayerSlots[0] = keptSlot;
    gCurrentWorld = keptWorld;
    Game_FrameTime = keptFrameTime;
}
} // namespace
