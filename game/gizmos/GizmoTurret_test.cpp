#include "game/gizmos/GizmoTurret.h"
#include "game/characters/CharacterSight.h"

#include "game/actions/BoltTypes.h"
#include "game/actions/Bolts.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/Players.h"
#include "game/chartypes/CharList.h"
#include "game/levels/AreaTable.h"
#include "game/levels/GameWorld.h"
#include "game/controls/GamePads.h"
#include "game/controls/GamePadsTestSupport_test.h"
#include "game/camera/GameCamera.h"
#include "game/specials/KuboSpecial.h"
#include "game/specials/SpecialsTestSupport_test.h"
#include "gameapi/scene/SceneObject.h"
#include "ry2api/ry3d/ryscenefile.h"
#include "ry2api/ry3d/ryspecial.h"
#include "ry2api/rycore/rypad.h"
#include "game/gizmos/GizmoFileBytes_test.h"
#include "game/gizmos/GizmoProgress.h"
#include "game/gizmos/GizmoSoundTestSupport_test.h"
#include "game/sound/GameSfx.h"
#include "game/gizmos/GizmoSceneSpecialTestSupport_test.h"
#include "game/gizmos/GizmoTestSupport_test.h"
#include "game/gizmos/TurretPartTestSupport_test.h"
#include "game/gizmos/LitDrawTestSupport_test.h"
#include "game/pickups/StudsInFlightTestSupport_test.h"
#include "game/basics/GameAngles.h"
#include "game/basics/GameMaths.h"
#include "game/basics/GameRandom.h"
#include "ry2api/rycore/ryfile/RyFileTestSupport_test.h"
#include "ry2api/rycore/rymaths.h"
#include "ry2api/rycore/ryrandom.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {
using namespace gizmo_test;

constexpr GizmoTypeTableRow kTurretTypes[] = {{RegisterTestA, nullptr}, {GizTurret_Register, nullptr}, {nullptr, nullptr}};
constexpr int32_t kTypeTurret = 1;

// A level object: a special of the level's own over an engine special of radius 0.5; a shootable part
// also has a body, named by the bolts that meet it.
constexpr bool kShootable = true;


// A bolt the turret fired, read back from the live bolt pool.
struct Shot {
    float at[3];
    uint32_t ownerKind; // 2 automatic, 4 manned
    bool muted;         // launched without its shoot sound
};

// The game generator's seed whose next draw is `value` (seed = seed * 9421 + 1, 16 bits).
uint32_t SeedBefore16(uint32_t value)
{
    uint32_t inverse = 9421u;
    for (int i = 0; i < 5; ++i)
        inverse *= 2u - 9421u * inverse;
    return ((value - 1u) * inverse) & 0xFFFFu;
}

// The engine's shared float state whose next draw is `value` in [0, 1).
uint32_t StateBeforeFloat(float value)
{
    uint32_t inverse = 1664525u;
    for (int i = 0; i < 5; ++i)
        inverse *= 2u - 1664525u * inverse;
    const auto next = static_cast<uint32_t>(std::lround(value * 8388608.0f)) & 0x7FFFFFu;
    return (next - 1013904223u) * inverse;
}

class TurretTest : public GizmoFixture {
public:
    const GizmoTypeTableRow* Types() const override { return kTurretTypes; }
    void SetUp() override
    {
        savedFrame_ = Game_FrameTime;
        savedBoltTable_ = gBoltTypeTable;
        savedBolts_ = gBolts;
        savedBoltCursor_ = gBoltCursor;
        savedBoltHooks_ = gBoltHooks;
        savedSeed_ = Game_GetRandomSeed();
        GizmoFixture::SetUp();
        // The game's sound system: a turning "whirr" and a "boom"; "laser" is no sample.
        sound.Start({"whirr", "boom"});
        gSpecials = &specials;
        std::memcpy(keptSlots_, PlayerSlots, sizeof keptSlots_);
        keptSight_ = gCharacterSight;
        keptCamera_ = gGameCamDefault;
        gGameCamDefault = &camera; // the view the hits jolt
        std::fill(std::begin(PlayerSlots), std::end(PlayerSlots), nullptr);
        NextRandom(0);
        NextRandomFloat(0.0f);
        Game_FrameTime = 0.1f;
        // The game's bolt pool: the turret's shots and deflected copies are its live bolts.
        gBolts = pool.data();
        gBoltHooks = BoltHooks{};
        Bolts_Reset();
        boltTypes[0] = BoltType{};
        std::strcpy(boltTypes[0].name, "Laser");
        boltTypes[0].damage = 3;
        boltTypes[0].speed = 10.0f;
        boltTypes[0].model.special = &boltModel;
        boltTypes[0].shootSound = static_cast<int16_t>(sound.Index("boom"));
        boltTable.records = boltTypes;
        boltTable.count = 1;
        gBoltTypeTable = &boltTable;
        padSlot = GamePadState{};
        padRecord = RyPadRecord{};
        GamePadsTest_PresentPad(padRecord);
        padSlot.engineRecord = &padRecord;
    }
    void TearDown() override
    {
        GizmoFixture::TearDown();
        sound.Stop();
        std::memcpy(PlayerSlots, keptSlots_, sizeof keptSlots_);
        gCharacterSight = keptSight_;
        gGameCamDefault = keptCamera_;
        world.area = nullptr;
        Game_FrameTime = savedFrame_;
        Bolts_Reset();
        gBoltTypeTable = savedBoltTable_;
        gBolts = savedBolts_;
        gBoltCursor = savedBoltCursor_;
        gBoltHooks = savedBoltHooks_;
        gBoltNextMute = 0;
        Game_SetRandomSeed(savedSeed_);
    }
    // The next draws of the game's 16-bit and the engine's float generators.
    static void NextRandom(uint32_t value) { Game_SetRandomSeed(SeedBefore16(value)); }
    static void NextRandomFloat(float value) { RyRandSeed(StateBeforeFloat(value)); }
    // The live bolts fired straight (not deflected copies), in the order they were fired.
    std::vector<Shot> Shots() const
    {
        std::vector<Shot> out;
        for (const Bolt& b : pool)
            if ((b.state & kBoltLive) && !(b.flags & kBoltDeflectedCopy)) {
                Shot s{};
                std::memcpy(s.at, b.previousPosition, sizeof s.at);
                s.ownerKind = b.collisionMask & 0x6u;
                s.muted = b.sounds[0] == 0;
                out.push_back(s);
            }
        return out;
    }
    int32_t DeflectedCopies() const
    {
        int32_t n = 0;
        for (const Bolt& b : pool)
            n += (b.state & kBoltLive) && (b.flags & kBoltDeflectedCopy) ? 1 : 0;
        return n;
    }
    void ClearShots() { Bolts_Reset(); }
    static TurretPart* Fake(KuboSpecial* s) { return static_cast<TurretPart*>(s); }
    GizmoTurretManager* Turrets() { return static_cast<GizmoTurretManager*>(GizmoSys_GetManager(sys, kTypeTurret)); }
    TurretPart* AddSpecial(const std::string& name, float x, float y, float z, bool shootable = false)
    {
        auto s = std::make_unique<TurretPart>(shootable);
        float m[16];
        RyMtxSetIdentity(m);
        m[12] = x;
        m[13] = y;
        m[14] = z;
        s->SetMatrix(m);
        std::memcpy(s->startMatrix, m, sizeof m); // placed there and shown
        s->SetVisible(1);
        TurretPart* raw = s.get();
        raw->File(levelSpecials, name.c_str());
        specials[name] = std::move(s);
        return raw;
    }
    // A turret with the given objects (name, role) and file flags, reset.
    GizmoTurret* Make(uint32_t fileFlags, std::vector<std::pair<std::string, uint8_t>> objects = {})
    {
        auto* t = static_cast<GizmoTurret*>(GizmoManager::CreateGizmo(Turrets(), &world, nullptr, 0, 0));
        t->turretFlags = fileFlags;
        for (auto& [n, role] : objects) {
            TurretObject o;
            std::strcpy(o.name, n.c_str());
            o.role = role;
            auto it = specials.find(n);
            o.special = it == specials.end() ? nullptr : it->second.get();
            t->objects.push_back(o);
        }
        t->boltType = 0;
        t->Reset(&world);
        return t;
    }
    CharacterInstance* Character(float x, float y, float z)
    {
        characters.push_back(std::make_unique<CharacterInstance>());
        CharacterInstance* c = characters.back().get();
        c->position[0] = x;
        c->position[1] = y;
        c->position[2] = z;
        c->playerIndex = -1;
        return c;
    }
    // The character driven by the player of the index, or (-1) by the computer; either way it holds the
    // test's pad slot.
    static void DrivenBy(CharacterInstance* c, int32_t player)
    {
        c->typeBlock.control = &padSlot;
        c->playerIndex = static_cast<int8_t>(player);
        if (player >= 0)
            c->stateFlags |= kCharPlayerControlled;
        else
            c->stateFlags &= ~kCharPlayerControlled;
    }
    // The level's area a vehicle area, or not.
    void VehicleArea(bool on)
    {
        area_.flags = on ? kAreaVehicle : 0;
        world.area = &area_;
    }
    void Update(float dt = 0.1f)
    {
        Game_FrameTime = dt;
        Turrets()->PostUpdate(&world, dt);
    }

    static inline GamePadState padSlot{};
    static inline RyPadRecord padRecord{};
    static inline std::map<std::string, std::unique_ptr<TurretPart>>* gSpecials = nullptr;

    PadRumbleRecorder rumble; // what the pads' motor was asked
    GameCamera camera{};
    pickup_test::StudsInFlight studs{world}; // the rewards, read back as the studs in flight
    SoundRig sound;
    LevelSpecialList levelSpecials{world};
    std::map<std::string, std::unique_ptr<TurretPart>> specials;
    std::vector<std::unique_ptr<CharacterInstance>> characters;
    BoltType boltTypes[1];
    BoltTypeTable boltTable;
    RySpecial boltModel{}; // the bolt type's model: a bolt without one is never fired
    std::vector<Bolt> pool = std::vector<Bolt>(kBoltSlots);

private:
    CharacterInstance* keptSlots_[kMaxPlayers] = {};
    CharacterSightState keptSight_{};
    GameCamera* keptCamera_ = nullptr;
    AreaRecord area_{};
    float savedFrame_ = 0.0f;
    BoltTypeTable* savedBoltTable_ = nullptr;
    Bolt* savedBolts_ = nullptr;
    int32_t savedBoltCursor_ = 0;
    BoltHooks savedBoltHooks_{};
    uint32_t savedSeed_ = 0;
};

// One object entry of the reference block (version 3): name, frames, flags.
void ObjectEntry(Giz& g, const char* name) { g.str(name).f32(1).f32(1).i32(0); }

// A turret record of section version v after the object block.
void TurretFields(Giz& g, int32_t v, uint8_t muzzles, float spread = 3.0f)
{
    g.vec(1, 0, 2).vec(0, 0, 0).vec(0, 0, 0).vec(10, 10, 10);
    g.i32(0x2000).i32(-0x1000).i32(0).i32(0).i32(0).i32(0);
    if (v >= 2)
        g.i32(0x800);
    g.u8(muzzles);
    for (uint8_t i = 0; i < muzzles; ++i)
        g.vec(static_cast<float>(i), 0, 0);
    g.f32(20).f32(15).f32(50).f32(0.5f).f32(4).f32(6);
    g.i16(100).i16(1).i16(2).vec(0, 1, 0);
    if (v >= 6)
        g.f32(spread);
    g.u8(4);
    if (v >= 4)
        g.u8(3).i16(0x4000);
    g.str("laser").str("boom").str("whirr");
    if (v >= 7)
        g.str("boom");
    g.str("smoke").i16(0x100);
}

TEST_F(TurretTest, RegistrationOutputsAndTheirNames)
{
    const GizmoTypeRecord* record = GizmoTypes_Record(kTypeTurret);
    ASSERT_NE(record, nullptr);
    EXPECT_STREQ(record->name, "GizTurret");
    EXPECT_EQ(record->hooks.flags, 0x380u);
    EXPECT_EQ(gGizTurretType, kTypeTurret);
    ASSERT_NE(Turrets(), nullptr);
    EXPECT_EQ(Turrets()->GetSectionVersion(), 9u);

    GizmoTurret* t = Make(0);
    EXPECT_EQ(t->GetNumOutputs(), 3);
    EXPECT_STREQ(t->GetOutputName(0), "destroyed");
    EXPECT_STREQ(t->GetOutputName(1), "fired");
    t->shotsToCount = 3;
    EXPECT_STREQ(t->GetOutputName(2), "Fired 3 Shots");
    EXPECT_EQ(t->GetOutputName(3), nullptr);
    EXPECT_EQ(t->GetOutput(2, 0), 0u);
    t->shotsToCount = 0;
    EXPECT_EQ(t->GetOutput(2, 0), 1u); // nothing to count: fired from reset on
    // Both kinds of destruction, and for an inactive turret too.
    for (uint32_t bit : {kTurretDestroyedKept, kTurretWrecked}) {
        t->state |= bit;
        t->SetFlag(kGizmoActive, 0);
        EXPECT_EQ(t->GetOutput(0, 0), 1u);
        t->SetActive(1); // repair
        EXPECT_EQ(t->GetOutput(0, 0), 0u);
    }
    EXPECT_EQ(t->GetOutput(7, 1), 0u);
}

TEST_F(TurretTest, RepairAndTheDisableSwitch)
{
    GizmoTurret* t = Make(0);
    t->maxHealth = 5;
    t->health = 0;
    t->shotsFired = 9;
    t->state |= kTurretWrecked | kTurretRewardSpawned;
    t->SetActive(1);
    EXPECT_EQ(t->health, 5);
    EXPECT_EQ(t->shotsFired, 0);
    EXPECT_FALSE(t->Destroyed());
    EXPECT_TRUE(t->state & kTurretRewardSpawned); // the reward stays dropped
    // Asking: an active turret answers the value; an inactive one loses its kept bit and answers its negation.
    EXPECT_EQ(t->Switch(1, 1), 1u);
    t->SetActive(0);
    t->state |= kTurretDestroyedKept;
    EXPECT_EQ(t->Switch(1, 1), 0u);
    EXPECT_FALSE(t->state & kTurretDestroyedKept);
    EXPECT_EQ(t->Switch(1, 0), 1u);
    EXPECT_FALSE(t->flags & kGizmoActive);
    t->Switch(0, 0);
    EXPECT_TRUE(t->flags & kGizmoActive);
}

TEST_F(TurretTest, SectionsOfEachVersion)
{
    AddSpecial("gun", 0, 1, 0);
    AddSpecial("base", 0, 0, 0);
    AddSpecial("wreck", 0, 0, 0);
    // Version 4: raw name, s16 extras, roles from object order, no common record.
    Giz v4;
    v4.raw("Gun four name!!!", 16).u8(3).u8(4);
    for (const char* n : {"gun", "base", "wreck", "other"}) {
        ObjectEntry(v4, n);
        v4.i16(std::string(n) == "wreck" ? 0x101 : 0x100);
    }
    TurretFields(v4, 4, 1);
    // Version 9: short name, flag and role bytes, the common record after it.
    Giz v9;
    v9.i8(5).raw("Nine", 5).u8(3).u8(1);
    ObjectEntry(v9, "gun");
    v9.i8(0).i8(kTurretRoleGun);
    TurretFields(v9, 9, 6); // six muzzles: four kept, the rest read past
    v9.i32(1).i32(0);
    // Version 5: the reward spread comes from the area.
    Giz v5;
    v5.raw("Five", 5).raw("...........", 11).u8(3).u8(0);
    TurretFields(v5, 5, 0);
    Giz s4, s9, s5;
    s4.u8(4).i16(1).raw(v4.bytes.data(), v4.bytes.size());
    s9.u8(9).i16(1).raw(v9.bytes.data(), v9.bytes.size());
    s5.u8(5).i16(1).raw(v5.bytes.data(), v5.bytes.size());
    Giz file;
    file.i32(3).section("GizTurret", s4).section("GizTurret", s9).section("GizTurret", s5).i32(0).u8(0);
    VehicleArea(true);
    ASSERT_TRUE(LoadGizBytes(file.bytes));
    ASSERT_EQ(Turrets()->gizmos.count, 3u);

    auto* four = static_cast<GizmoTurret*>(Turrets()->gizmos.First());
    EXPECT_STREQ(four->name, "Gun four name!!");
    ASSERT_EQ(four->objects.size(), 4u);
    EXPECT_EQ(four->objects[0].role, kTurretRoleGun);
    EXPECT_EQ(four->objects[1].role, kTurretRoleBase);
    EXPECT_EQ(four->objects[2].role, kTurretRoleWreck);
    EXPECT_EQ(four->objects[3].role, kTurretRoleNone);
    EXPECT_EQ(four->objects[3].special, nullptr); // no such object in the level
    EXPECT_EQ(four->turretFlags, 0x800u);         // the file's flags replace the defaults
    EXPECT_EQ(four->shotsToCount, 3);
    EXPECT_EQ(four->angleY, 0x4000);
    EXPECT_EQ(four->boltType, 0);
    EXPECT_EQ(four->fireSound, sound.Index("boom"));
    EXPECT_EQ(four->turnSound, sound.Index("whirr"));
    EXPECT_EQ(four->DestroySound(), 0xFFFF); // before version 7
    EXPECT_FLOAT_EQ(four->rewardSpread, 12.0f);
    EXPECT_EQ(four->boxAngle, 0x100);
    EXPECT_EQ(four->maxHealth, 4);

    auto* nine = static_cast<GizmoTurret*>(CSListHeader<GizmoBase>::Next(four));
    EXPECT_STREQ(nine->name, "Nine");
    EXPECT_EQ(nine->muzzleCount, 4);
    EXPECT_FLOAT_EQ(nine->muzzles[3][0], 3.0f);
    EXPECT_FLOAT_EQ(nine->rewardSpread, 3.0f); // the file's value from version 6
    EXPECT_EQ(nine->DestroySound(), sound.Index("boom"));
    EXPECT_FLOAT_EQ(nine->range, 20.0f);
    EXPECT_FLOAT_EQ(nine->fireInterval, 0.5f);
    EXPECT_EQ(nine->pitchMax, 0x2000);
    EXPECT_EQ(nine->studValue, 100);

    auto* five = static_cast<GizmoTurret*>(CSListHeader<GizmoBase>::Next(nine));
    EXPECT_EQ(five->muzzleCount, 0);
    EXPECT_FLOAT_EQ(five->rewardSpread, 12.0f);

    // Outside a vehicle area the spread of an old section is 1.75.
    VehicleArea(false);
    GizmoSys_Destroy(sys);
    sys = CreateGizmoSys(&world, &cursor, &end);
    ASSERT_TRUE(LoadGizBytes(file.bytes));
    auto* last = static_cast<GizmoTurret*>(Turrets()->gizmos.Last());
    EXPECT_FLOAT_EQ(last->rewardSpread, 1.75f);
    // Cut anywhere, the reader stops without reading past the bytes.
    for (size_t cut = 0; cut < file.bytes.size(); cut += 3)
        LoadGizBytes(file.bytes.substr(0, cut));
}

TEST_F(TurretTest, UnknownNamesLeaveTheTurretUnableToFire)
{
    Giz v9;
    v9.i8(2).raw("U", 2).u8(3).u8(0);
    v9.vec(0, 0, 0).vec(0, 0, 0).vec(0, 0, 0).vec(10, 10, 10).i32(0).i32(0).i32(0).i32(0).i32(0).i32(0).i32(0x800);
    v9.u8(1).vec(0, 0, 0).f32(20).f32(20).f32(0).f32(1).f32(8).f32(8).i16(0).i16(0).i16(0).vec(0, 0, 0).f32(1.75f);
    v9.u8(1).u8(1).i16(0).str("plasma").str("nope").str("").str("").str("").i16(0).i32(1).i32(0);
    Giz s9, file;
    s9.u8(9).i16(1).raw(v9.bytes.data(), v9.bytes.size());
    file.i32(3).section("GizTurret", s9).i32(0).u8(0);
    ASSERT_TRUE(LoadGizBytes(file.bytes));
    auto* t = static_cast<GizmoTurret*>(Turrets()->gizmos.First());
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->boltType, -1);
    EXPECT_EQ(t->fireSound, -1);
    EXPECT_EQ(t->turnSound, -1);
    t->Reset(&world);
    t->target = Character(0, 0, -5);
    Update();
    EXPECT_TRUE(Shots().empty());
    EXPECT_EQ(t->GetOutput(1, 0), 0u); // no bolt type: the fired bit stays clear
}

TEST_F(TurretTest, SavingAssignsRolesAndTheBoxRange)
{
    AddSpecial("a", 0, 0, 0);
    AddSpecial("b", 0, 0, 0);
    AddSpecial("c", 0, 0, 0);
    GizmoTurret* t = Make(kTurretBoxTargeting | kTurretFireRangeIsRange,
                          {{"a", kTurretRoleNone}, {"b", kTurretRoleNone}, {"c", kTurretRoleNone}});
    std::strcpy(t->name, "Saved");
    t->studValue = 50;
    t->maxHealth = 7;
    ry::test::FileLayerRoot root;
    ASSERT_TRUE(SaveGizmoSys(sys, &world, "lvl", nullptr));
    EXPECT_NEAR(t->range, 17.3205f, 1e-3f);
    EXPECT_FLOAT_EQ(t->fireRange, t->range);
    EXPECT_EQ(t->objects[0].role, kTurretRoleGun);
    EXPECT_EQ(t->objects[1].role, kTurretRoleBase);
    EXPECT_EQ(t->objects[2].role, kTurretRoleOther);
    const std::string bytes = root.Read("lvl");
    GizmoSys_Destroy(sys);
    sys = CreateGizmoSys(&world, &cursor, &end);
    ASSERT_TRUE(LoadGizBytes(bytes));
    auto* back = static_cast<GizmoTurret*>(Turrets()->gizmos.First());
    ASSERT_NE(back, nullptr);
    EXPECT_STREQ(back->name, "Saved");
    EXPECT_NEAR(back->range, 17.3205f, 1e-3f);
    EXPECT_EQ(back->studValue, 50);
    EXPECT_EQ(back->maxHealth, 7);
    EXPECT_EQ(back->boltType, 0);
    ASSERT_EQ(back->objects.size(), 3u);
    EXPECT_EQ(back->objects[1].role, kTurretRoleBase);
    EXPECT_NE(back->objects[2].special, nullptr);
}

TEST_F(TurretTest, ProgressKeepsDestructionAndHealth)
{
    AddSpecial("g", 0, 0, 0);
    TurretPart* wreck = AddSpecial("w", 0, 0, 0);
    GizmoTurret* a = Make(0, {{"g", kTurretRoleGun}, {"w", kTurretRoleWreck}});
    GizmoTurret* b = Make(0);
    a->maxHealth = b->maxHealth = 6;
    a->Reset(&world);
    b->Reset(&world);
    a->health = 2;
    a->state |= kTurretWrecked | kTurretRewardSpawned;
    b->state |= kTurretDisabled;
    std::unique_ptr<GizmoProgress> p(Turrets()->CreateProgress(&world));
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->count, 7);
    Turrets()->SaveProgress(&world, p.get());
    p->items[6]->SetByte(1, 255); // the second turret's health was never saved
    a->state = 0xFFFF;
    b->state = 0xFFFF;
    wreck->SetVisible(0);
    Turrets()->LoadProgress(&world, p.get());
    EXPECT_EQ(a->health, 2);
    EXPECT_TRUE(a->state & kTurretWrecked);
    EXPECT_TRUE(a->state & kTurretRewardSpawned);
    EXPECT_TRUE(wreck->Visible());
    EXPECT_EQ(b->health, 6); // 255 keeps the reset health
    EXPECT_TRUE(b->state & kTurretDisabled);
    // Without a record the turrets only reset, and the wreck of an intact turret is hidden.
    a->state &= ~kTurretWrecked;
    Turrets()->LoadProgress(&world, nullptr);
    EXPECT_FALSE(wreck->Visible());
    GizTurret_ClearProgress(&world, p.get());
    EXPECT_EQ(p->items[0]->GetBit(1), 1);
    EXPECT_EQ(p->items[4]->GetBit(0), 0);
    EXPECT_EQ(p->items[6]->GetByte(0), 0xFF);
}

TEST_F(TurretTest, TargetSearchTakesTheNearestInRangeAndServesOneTurretPerCall)
{
    GizmoTurret* t = Make(kTurretFireRangeIsRange);
    t->range = 10.0f;
    CharacterInstance* edge = Character(10, 0, 0); // exactly at range: not taken
    CharacterInstance* far = Character(8, 0, 0);
    CharacterInstance* near = Character(0, 0, 5);
    CharacterInstance* list[] = {edge, far, near};
    GizmoTurret_FindTarget(&world, 1, list, 0, nullptr);
    EXPECT_EQ(t->target, nullptr);
    GizmoTurret_FindTarget(&world, 3, list, 0, nullptr);
    EXPECT_EQ(t->target, near);
    // Untargetable characters are skipped unless the turret never fires.
    CharListEntry untargetable, marked;
    untargetable.kindFlags = 0x80000;
    marked.kindFlags = 0x10;
    near->entry = &untargetable;
    GizmoTurret_FindTarget(&world, 3, list, 0, nullptr);
    EXPECT_EQ(t->target, far);
    // A preferred mark wins over distance.
    near->entry = nullptr;
    far->entry = &marked;
    t->turretFlags |= kTurretPreferType10;
    CharacterInstance* order[] = {near, far};
    GizmoTurret_FindTarget(&world, 2, order, 0, nullptr);
    EXPECT_EQ(t->target, far);
    // The box: a target below the aim origin is not taken.
    t->turretFlags = kTurretBoxTargeting;
    CharacterInstance* below = Character(0, -1, 1);
    CharacterInstance* boxList[] = {below};
    GizmoTurret_FindTarget(&world, 1, boxList, 0, nullptr);
    EXPECT_EQ(t->target, nullptr);
    // The second list serves turrets with flag 0x4.
    t->turretFlags = kTurretSecondList;
    CharacterInstance* second[] = {far};
    GizmoTurret_FindTarget(&world, 3, list, 1, second);
    EXPECT_EQ(t->target, far);

    // Four turrets, one call per frame: each gets a new target every fourth frame.
    GizmoSys_Destroy(sys);
    sys = CreateGizmoSys(&world, &cursor, &end);
    GizmoTurret* four[4];
    for (auto& f : four)
        f = Make(0);
    CharacterInstance* one[] = {near};
    std::vector<int32_t> served;
    for (int frame = 0; frame < 8; ++frame) {
        for (auto* f : four)
            f->target = nullptr;
        GizmoTurret_FindTarget(&world, 1, one, 0, nullptr);
        for (int i = 0; i < 4; ++i)
            if (four[i]->target)
                served.push_back(i);
    }
    EXPECT_EQ(served, (std::vector<int32_t>{0, 1, 2, 3, 0, 1, 2, 3}));
}

TEST_F(TurretTest, AutomaticTurretTurnsTowardItsTargetAndFiresWithRandomCooldowns)
{
    GizmoTurret* t = Make(kTurretFireRangeIsRange | kTurretSnap);
    t->range = t->fireRange = 20.0f;
    t->fireInterval = 2.0f;
    t->target = Character(-5, 0, 0); // to the turret's left: a quarter turn
    NextRandomFloat(0.999f);
    Update();
    EXPECT_NEAR(static_cast<int16_t>(t->yaw), 0x4000, 2);
    ASSERT_EQ(Shots().size(), 1u);
    EXPECT_EQ(Shots()[0].ownerKind, 2u);
    EXPECT_EQ(t->shotsFired, 1);
    EXPECT_EQ(t->GetOutput(1, 0), 1u);
    EXPECT_NEAR(t->cooldown, 1.499f * 2.0f, 1e-4f); // below 1.5 x interval
    NextRandomFloat(0.0f);
    t->cooldown = 0.0f;
    Update();
    EXPECT_FLOAT_EQ(t->cooldown, 1.0f); // 0.5 x interval
    Update();
    EXPECT_EQ(t->GetOutput(1, 0), 0u); // cooling down: not fired this frame
    // Out of fire range it aims but holds fire.
    t->cooldown = 0.0f;
    t->fireRange = 2.0f;
    const size_t before = Shots().size();
    Update();
    EXPECT_EQ(Shots().size(), before);
    // Disabled it turns back to 0 and holds fire.
    t->state |= kTurretDisabled;
    t->fireRange = 20.0f;
    Update();
    EXPECT_EQ(t->yaw & 0xFFFF, 0u);
    EXPECT_EQ(Shots().size(), before);
}

TEST_F(TurretTest, TurnSoundOnlyBeyond1024Units)
{
    GizmoTurret* t = Make(kTurretFireRangeIsRange);
    t->turnSound = static_cast<int16_t>(sound.Index("whirr"));
    t->boltType = -1;
    CharacterInstance* p1 = Character(0, 0, 1);
    PlayerSlots[0] = p1;
    t->pitchSpeed = t->yawSpeed = 0.0f; // the angles stay where they are
    t->yaw = 0x8000 - 1000;             // facing nearly away
    t->target = Character(0, 0, 5);      // straight behind: yaw 0x8000
    Update();
    EXPECT_EQ(sound.Voices("whirr"), 0);
    t->yaw = 0x8000 - 1100;
    Update();
    EXPECT_EQ(sound.Voices("whirr"), 1);
    EXPECT_TRUE(t->state & kTurretTurnSoundPlaying);
    Update(); // still playing: a one-shot sample is not restarted
    EXPECT_EQ(sound.Voices("whirr"), 1);
    // Out of earshot (3 units) nothing plays.
    p1->position[2] = 10.0f;
    t->state &= ~kTurretTurnSoundPlaying;
    Update();
    Update();
    EXPECT_EQ(sound.Voices("whirr"), 1);
}

TEST_F(TurretTest, MannedTriggerQueuesAShotDuringTheCooldown)
{
    GizmoTurret* t = Make(0);
    CharacterInstance* gunner = Character(0, 0, 0);
    DrivenBy(gunner, 0);
    gunner->controlling = gunner;
    GizmoTurret_SetController(t, gunner);
    t->fireInterval = 1.0f;
    int32_t frames = 0;
    auto run = [&](float seconds, uint32_t held, uint32_t pressedFirst) {
        const int32_t steps = static_cast<int32_t>(std::lround(seconds / 0.05f));
        for (int32_t i = 0; i < steps; ++i, ++frames) {
            padSlot.words[1] = held;
            padSlot.requested = i == 0 ? pressedFirst : 0;
            Update(0.05f);
        }
    };
    // Held: one shot a second.
    run(2.0f, 0x80, 0x80);
    EXPECT_EQ(Shots().size(), 2u);
    EXPECT_EQ(Shots()[0].ownerKind, 4u);
    // A press half a second after a shot cuts the rest of the cooldown to 0.2.
    ClearShots();
    t->cooldown = 0.0f;
    run(0.05f, 0x80, 0x80); // shot
    ASSERT_EQ(Shots().size(), 1u);
    run(0.45f, 0, 0);
    EXPECT_NEAR(t->cooldown, 0.55f, 1e-3f);
    run(0.05f, 0, 0x80); // half a second after the shot: 0.5 left, cut to 0.2
    EXPECT_NEAR(t->cooldown, 0.2f, 1e-3f);
    EXPECT_TRUE(t->state & kTurretShotQueued);
    int32_t waited = 0;
    while (Shots().size() < 2 && waited < 20) {
        run(0.05f, 0, 0);
        ++waited;
    }
    EXPECT_EQ(Shots().size(), 2u);
    EXPECT_GE(waited, 4); // 0.2 s later, give or take the frame the float sum lands in
    EXPECT_LE(waited, 5);
    EXPECT_NEAR(t->cooldown, 0.2f, 1e-3f); // that shot's cooldown is 0.2
    EXPECT_FALSE(t->state & kTurretShotQueued);
    // A computer controller turns the gun home and holds fire.
    DrivenBy(gunner, -1);
    t->yaw = 0x1000;
    t->cooldown = 0.0f;
    padSlot.words[1] = 0x80;
    Update(0.5f);
    EXPECT_EQ(Shots().size(), 2u);
    EXPECT_LT(t->yaw & 0xFFFF, 0x1000u);
}

TEST_F(TurretTest, VolleysChooseOneSoundingMuzzleAndJitterBySpread)
{
    struct Case {
        uint32_t random;
        int32_t muzzle;
    };
    for (const Case& c : {Case{0, 0}, Case{21845, 0}, Case{21846, 1}, Case{43691, 1}, Case{43692, 2}, Case{65535, 2}})
        EXPECT_EQ(GizmoTurret_ChooseMuzzle(c.random, 3), c.muzzle) << c.random;
    EXPECT_EQ(GizmoTurret_ChooseMuzzle(65535, 1), 0);
    int32_t pitchLow = 1000, pitchHigh = -1000, yawLow = 1000, yawHigh = -1000;
    for (float r : {0.0f, 0.25f, 0.5f, 0.75f, 0.9999f}) {
        int32_t p = 0, y = 0;
        GizmoTurret_Jitter(100.0f, r, r, &p, &y);
        pitchLow = std::min(pitchLow, p);
        pitchHigh = std::max(pitchHigh, p);
        yawLow = std::min(yawLow, y);
        yawHigh = std::max(yawHigh, y);
    }
    EXPECT_EQ(pitchLow, -49);
    EXPECT_EQ(pitchHigh, 50);
    EXPECT_EQ(yawLow, -99);
    EXPECT_EQ(yawHigh, 100);

    // Three muzzles: three bolts, only the chosen one sounds; with a fire sound the first is silent too.
    GizmoTurret* t = Make(kTurretFireRangeIsRange | kTurretNoTilt | kTurretNoTurn);
    t->muzzleCount = 3;
    t->muzzles[1][0] = 1.0f;
    t->muzzles[2][0] = 2.0f;
    NextRandom(30000);
    Update();
    ASSERT_EQ(Shots().size(), 3u);
    EXPECT_TRUE(Shots()[0].muted);
    EXPECT_FALSE(Shots()[1].muted);
    EXPECT_TRUE(Shots()[2].muted);
    EXPECT_NE(Shots()[1].at[0], Shots()[2].at[0]);
    EXPECT_EQ(sound.Voices("boom"), 1) << "only the chosen muzzle's bolt sounds";
    EXPECT_EQ(t->shotsFired, 3);
    // A muzzle count of 0 sets the fired bit and fires nothing.
    t->muzzleCount = 0;
    t->cooldown = 0.0f;
    ClearShots();
    Update();
    EXPECT_TRUE(Shots().empty());
    EXPECT_EQ(t->GetOutput(1, 0), 1u);
}

TEST_F(TurretTest, LeadingAimsAheadOfAMovingTarget)
{
    float gun[16];
    RyMtxSetIdentity(gun);
    const float origin[3] = {0, 0, 0};
    const float at[3] = {0, 0, -10};
    const float moving[3] = {5, 0, 0};
    float direction[3], point[3];
    GizmoTurret_LeadTarget(origin, gun, at, moving, 10.0f, direction, point, 0);
    EXPECT_GT(point[0], 4.0f); // about one second ahead
    EXPECT_NEAR(point[2], -10.0f, 1e-5f);
    // Outside the cone the fall-back is the forward axis.
    const float side[3] = {10, 0, 0};
    const float still[3] = {0, 0, 0};
    GizmoTurret_LeadTarget(origin, gun, side, still, 10.0f, direction, point, 1);
    EXPECT_FLOAT_EQ(direction[2], -1.0f);
    EXPECT_FLOAT_EQ(point[0], 0.0f);
}

// A bolt of the pool's layout aimed at nothing, hitting an engine object.
Bolt MakeBolt(const BoltType* type, intptr_t hitObject, CharacterInstance* owner = nullptr)
{
    Bolt b{};
    b.type = type;
    b.owner = owner;
    b.hitObject = hitObject;
    return b;
}

TEST_F(TurretTest, BoltsWearATurretDownToDestruction)
{
    const intptr_t gunId = AddSpecial("gun", 0, 1, 0, kShootable)->HitId();
    TurretPart* wreck = AddSpecial("wreck", 0, 0, 0);
    GizmoTurret* t = Make(0, {{"gun", kTurretRoleGun}, {"wreck", kTurretRoleWreck}});
    ASSERT_TRUE(t->state & kTurretShootableParts);
    CharacterInstance* shooter = Character(0, 0, 5);
    DrivenBy(shooter, 0);
    PlayerSlots[0] = shooter;
    t->studValue = 10;
    for (int8_t health : {4, 3}) {
        t->maxHealth = static_cast<uint8_t>(health);
        t->SetActive(1);
        rumble.calls.clear();
        camera.joltAmplitude = 0.0f;
        Bolt b = MakeBolt(&boltTypes[0], gunId, shooter);
        EXPECT_EQ(Turrets()->BoltHit(&world, &b, 0), 1u);
        if (health == 4) {
            EXPECT_EQ(t->health, 1);
            // The surviving turret shakes the shooter's pad for a tenth of a second, then at the hit's strength.
            ASSERT_EQ(rumble.calls.size(), 2u);
            EXPECT_EQ(rumble.calls[0].pad, &padRecord);
            EXPECT_FLOAT_EQ(rumble.calls[0].seconds, 0.1f);
            EXPECT_EQ(rumble.calls[0].level, 0);
            EXPECT_FALSE(t->Destroyed());
            EXPECT_FLOAT_EQ(camera.joltAmplitude, 0.2f) << "a hit jolts the view a little";
        } else {
            EXPECT_EQ(t->health, 0);
            EXPECT_TRUE(t->state & kTurretWrecked);
            EXPECT_TRUE(wreck->Visible());
            EXPECT_FALSE(Fake(t->objects[0].special)->Visible());
            // The destruction shakes every player's pad at full strength, then the hit's.
            ASSERT_EQ(rumble.calls.size(), 2u);
            EXPECT_EQ(rumble.calls[0].pad, &padRecord);
            EXPECT_EQ(rumble.calls[0].level, 255);
            EXPECT_FLOAT_EQ(rumble.calls[0].strength, 1.0f);
            EXPECT_EQ(rumble.calls[0].seconds, 0.0f);
            EXPECT_FLOAT_EQ(camera.joltAmplitude, 0.4f) << "the destruction jolts it harder";
            EXPECT_EQ(camera.joltAxis, 2);
            EXPECT_EQ(studs.Value(), 10u) << "the turret's studs fly out";
        }
        ASSERT_FALSE(rumble.calls.empty());
        EXPECT_EQ(rumble.calls.back().pad, &padRecord);
        EXPECT_FLOAT_EQ(rumble.calls.back().strength, 0.4f);
        EXPECT_EQ(rumble.calls.back().level, 102);
    }
    // A wrecked turret is not hit any more; other engine objects never were.
    Bolt again = MakeBolt(&boltTypes[0], gunId, shooter);
    EXPECT_EQ(Turrets()->BoltHit(&world, &again, 0), 0u);
    t->SetActive(1);
    Bolt other = MakeBolt(&boltTypes[0], 7, shooter);
    EXPECT_EQ(Turrets()->BoltHit(&world, &other, 0), 0u);
    // A second destruction after repair drops no reward, unless every time is asked for.
    rumble.calls.clear();
    studs.Clear();
    EXPECT_EQ(GizmoTurret_TakeHit(&world, t, t->position, -1, -1), 1);
    EXPECT_EQ(studs.Value(), 0u);
    t->turretFlags |= kTurretRewardEveryTime;
    t->SetActive(1);
    EXPECT_EQ(GizmoTurret_TakeHit(&world, t, t->position, -1, -1), 1);
    EXPECT_EQ(studs.Value(), 10u);
    // An inactive turret absorbs and nothing changes; damage 0 is not absorbed.
    t->SetActive(1);
    t->SetFlag(kGizmoActive, 0);
    EXPECT_EQ(GizmoTurret_TakeHit(&world, t, t->position, -1, 5), 1);
    EXPECT_EQ(t->health, t->maxHealth);
    t->SetFlag(kGizmoActive, 1);
    EXPECT_EQ(GizmoTurret_TakeHit(&world, t, t->position, -1, 0), 0);
}

TEST_F(TurretTest, InvulnerableAndKeptModelTurrets)
{
    const intptr_t gunId = AddSpecial("gun", 0, 1, 0, kShootable)->HitId();
    GizmoTurret* t = Make(kTurretInvulnerable, {{"gun", kTurretRoleGun}});
    t->maxHealth = 1;
    t->SetActive(1);
    for (int i = 0; i < 3; ++i) {
        Bolt b = MakeBolt(&boltTypes[0], gunId);
        EXPECT_EQ(Turrets()->BoltHit(&world, &b, 0), 1u);
    }
    EXPECT_EQ(DeflectedCopies(), 3) << "each bolt is turned back as a deflected copy";
    EXPECT_FALSE(t->Destroyed());
    // Area hits of the destroying kinds leave it standing too (it has shootable parts: use a plain gun).
    AddSpecial("gun2", 0, 1, 0);
    GizmoTurret* area = Make(kTurretInvulnerable, {{"gun2", kTurretRoleGun}});
    const float point[3] = {0, 1, 0};
    const float lo[3] = {-5, -5, -5}, hi[3] = {5, 5, 5};
    for (int32_t kind : {2, 6})
        EXPECT_EQ(Turrets()->TestBoltOverlap(&world, nullptr, point, 1, 0.5f, lo, hi, nullptr, kind, nullptr), 1u);
    EXPECT_FALSE(area->Destroyed());
    // Kept model: the objects stay visible, the turret counts as destroyed.
    area->turretFlags = kTurretKeepModel;
    EXPECT_EQ(Turrets()->TestBoltOverlap(&world, nullptr, point, 1, 0.5f, lo, hi, nullptr, 2, nullptr), 1u);
    EXPECT_TRUE(area->state & kTurretDestroyedKept);
    EXPECT_TRUE(Fake(area->objects[0].special)->Visible());
    EXPECT_EQ(area->GetOutput(0, 0), 1u);
    // Destroyed with the model kept, it turns to its rest angles and holds fire.
    area->restYaw = 0x2000;
    area->turretFlags |= kTurretSnap;
    Update();
    EXPECT_EQ(area->yaw & 0xFFFF, 0x2000u);
}

TEST_F(TurretTest, AnAreaHitGoesToTheNearerGun)
{
    AddSpecial("near", 0, 0, 2);
    AddSpecial("far", 0, 0, 4);
    GizmoTurret* nearer = Make(0, {{"near", kTurretRoleGun}});
    GizmoTurret* farther = Make(0, {{"far", kTurretRoleGun}});
    nearer->maxHealth = farther->maxHealth = 5;
    nearer->SetActive(1);
    farther->SetActive(1);
    CharacterInstance* attacker = Character(0, 0, 0);
    attacker->stateFlags |= kCharActive;
    DrivenBy(attacker, -1);
    const float points[6] = {0, 0, 3, 0, 0, 3};
    const float lo[3] = {-10, -10, -10}, hi[3] = {10, 10, 10};
    // Far first in list order, yet the nearer gun takes the hit.
    EXPECT_EQ(Turrets()->TestBoltOverlap(&world, attacker, points, 2, 1.0f, lo, hi, nullptr, 0, nullptr), 1u);
    EXPECT_EQ(nearer->health, 4);
    EXPECT_EQ(farther->health, 5);
    // The hit is the attacker's attack event at the point, as the bolts' own area hits are.
    EXPECT_EQ(gCharacterSight.eventB.character, attacker);
    EXPECT_EQ(gCharacterSight.eventB.position[2], 3.0f);
    ASSERT_EQ(rumble.calls.size(), 1u) << "the attacker's pad";
    EXPECT_FLOAT_EQ(rumble.calls[0].strength, 0.4f);
    // No point reaching any gun, or a box missing them all: nothing is hit.
    const float away[3] = {50, 0, 0};
    EXPECT_EQ(Turrets()->TestBoltOverlap(&world, attacker, away, 1, 1.0f, lo, hi, nullptr, 0, nullptr), 0u);
    const float lo2[3] = {20, 20, 20}, hi2[3] = {30, 30, 30};
    EXPECT_EQ(Turrets()->TestBoltOverlap(&world, attacker, points, 2, 1.0f, lo2, hi2, nullptr, 0, nullptr), 0u);
    EXPECT_EQ(Turrets()->TestBoltOverlap(&world, attacker, points, 0, 1.0f, lo, hi, nullptr, 0, nullptr), 0u);
}

TEST_F(TurretTest, TotalValueAndTheEditorView)
{
    GizmoTurret* a = Make(0);
    GizmoTurret* b = Make(0);
    a->studValue = 30;
    b->studValue = 12;
    EXPECT_EQ(GizmoTurretManager_TotalValue(&world), 42u);
    EXPECT_EQ(Turrets()->CountObjects(nullptr), 2);
    EXPECT_EQ(Turrets()->NextObject(nullptr, a), b);
    EXPECT_EQ(Turrets()->NextObject(nullptr, b), nullptr);
    EXPECT_EQ(Turrets()->CreateObject(nullptr, 0, 0, 0, nullptr), a->index == 0 ? a : b);
    gGizTurretHelper.SetTag(a, 77);
    EXPECT_EQ(gGizTurretHelper.GetTag(a), 77);
}

TEST_F(TurretTest, InstancesTakeTheirTemplatesAimPointsAndTheLevelItsSounds)
{
    AddSpecial("g", 2, 0, 0); // the template's objects stand at x 2
    GizmoTurret* root = Make(kTurretFireRangeIsRange, {{"g", kTurretRoleGun}});
    root->aimOrigin[0] = 3.0f; // one to the right of the objects
    root->fireSound = 4;
    root->turnSound = 4;
    root->state = (root->state & 0xFFFF0000u) | 9;
    AddSpecial("c", 2, 0, 0); // the copy's own object, placed where the template's stands
    GizmoTurret* copy = Make(0, {{"c", kTurretRoleGun}});
    copy->templateGizmo = root;
    copy->position[2] = 10.0f;
    copy->angleY = 0x4000; // a quarter turn: right becomes -z
    copy->OnPlacementChanged();
    // Moved from the template's objects (at x 2) to the copy's place.
    const float* placed = copy->objects[0].special->GetPosition();
    EXPECT_NEAR(placed[0], 0.0f, 1e-5f);
    EXPECT_NEAR(placed[2], 10.0f, 1e-5f);
    EXPECT_NEAR(copy->aimOrigin[0], 0.0f, 1e-5f);
    EXPECT_NEAR(copy->aimOrigin[2], 9.0f, 1e-5f);
    // The sounds each join the level's list, which keeps each sample once and counts its uses.
    LevelSfxList_Clear(&world.levelSfx);
    Turrets()->PreloadSounds(&world, 0, 0, 0);
    ASSERT_EQ(world.levelSfx.count, 2);
    EXPECT_EQ(world.levelSfx.entries[0].sample, 4);
    EXPECT_EQ(world.levelSfx.entries[0].uses, 2);
    EXPECT_EQ(world.levelSfx.entries[1].sample, 9);
    // The ghost: the objects drawn at the placement, faded to the colour's top byte.
    LitDrawScene scene;
    KuboSpecial* piece = scene.Piece();
    float m[16];
    RyMtxSetIdentity(m);
    m[12] = 2.0f;
    piece->SetMatrix(m);
    std::memcpy(piece->startMatrix, m, sizeof m);
    GizmoTurret* ghost = Make(0);
    TurretObject o;
    o.special = piece;
    ghost->objects.push_back(o);
    // The engine lights each draw: the light set's hook sees the object's opacity while it is drawn.
    struct OpacitySpy : RyLightSetParams {
        KuboSpecial* piece = nullptr;
        std::vector<int32_t> seen;
        void Hook(const float*, RyObjectLighting*) override { seen.push_back(piece->object->drawn.opacity); }
    } spy;
    spy.piece = piece;
    RyLightSetParams* const keptOverride = ryLightSets.override;
    ryLightSets.override = &spy;
    const float at[3] = {1, 1, 1};
    EXPECT_EQ(Turrets()->DrawPreview(ghost, at, 0, 0, 0, 1.0f, static_cast<int32_t>(0x80FFFFFFu), 0, 0), 1u);
    ryLightSets.override = keptOverride;
    const std::vector<LitDraw> drawn = scene.Draws();
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_FLOAT_EQ(drawn[0].at[0], 1.0f) << "the objects' middle at the placement";
    EXPECT_FLOAT_EQ(drawn[0].at[1], 1.0f);
    EXPECT_EQ(spy.seen, (std::vector<int32_t>{128})) << "faded to the colour's top byte while drawn";
    EXPECT_EQ(piece->object->drawn.opacity, 255) << "the fade is only for the ghost's draw";
    ghost->objects.clear();
}

} // namespace

// The game's own services behind a turret: the player slots, the characters in play, the type
// flags, the pad, the aim point, the level's area and its zone table.
TEST(GizmoTurretGameServices, ReadTheGameRecords)
{
    CharacterInstance* keptSlots[kMaxPlayers];
    std::memcpy(keptSlots, PlayerSlots, sizeof keptSlots);
    CharacterInstance* keptInstances = gCharacterInstances;
    const int32_t keptCount = gCharacterCount;
    std::unique_ptr<CharacterInstance[]> pool(new CharacterInstance[3]);
    pool[0].stateFlags = kCharInUse;
    pool[1].stateFlags = kCharInUse | (2u << 24); // dying
    pool[2].stateFlags = 0;                       // a free record
    gCharacterInstances = pool.get();
    gCharacterCount = 3;
    std::fill(std::begin(PlayerSlots), std::end(PlayerSlots), nullptr);
    PlayerSlots[1] = &pool[0];

    CharacterInstance* list[4] = {};
    ASSERT_EQ(GizmoTurret_CharactersInPlay(list, 4), 1);
    EXPECT_EQ(list[0], &pool[0]);
    EXPECT_EQ(GizmoTurret_CharactersInPlay(list, 0), 0);

    float axes[4] = {};
    uint32_t held = 0, pressed = 0;
    EXPECT_FALSE(GizmoTurret_ReadPad(&pool[0], axes, &held, &pressed)) << "no pad";
    GamePadState pad;
    pad.words[1] = 0x20;
    pad.requested = 0x10;
    RyPadRecord engine{};
    engine.leftStick[0] = 0.1f;
    engine.leftStick[1] = 0.2f;
    engine.rightStick[0] = 0.5f;
    engine.rightStick[1] = -0.25f;
    pad.engineRecord = &engine;
    pool[0].typeBlock.control = &pad;
    ASSERT_TRUE(GizmoTurret_ReadPad(&pool[0], axes, &held, &pressed));
    EXPECT_EQ(held, 0x20u);
    EXPECT_EQ(pressed, 0x10u);
    EXPECT_FLOAT_EQ(axes[1], 0.2f);
    EXPECT_FLOAT_EQ(axes[2], 0.5f);
    EXPECT_FLOAT_EQ(axes[3], -0.25f);
    pool[0].typeBlock.control = nullptr;

    // Without an aim locator a character is aimed at its centre.
    const float centre[3] = {1.0f, 2.0f, 3.0f};
    std::memcpy(pool[0].centre, centre, sizeof centre);
    float aim[3] = {};
    ASSERT_TRUE(GizmoTurret_AimPoint(&pool[0], aim));
    EXPECT_FLOAT_EQ(aim[1], 2.0f);
    EXPECT_FLOAT_EQ(aim[2], 3.0f);

    WorldInfo level;
    EXPECT_EQ(GizmoTurret_FindZone(&level, centre), 0xFFFF) << "no scene, no zone";
    EXPECT_FALSE(GizmoTurret_ZoneHidden(&level, 1)) << "no table hides nothing";
    uint8_t shown[3] = {1, 0, 1};
    level.zoneVisibility = shown;
    level.zoneVisibilityCount = 3;
    EXPECT_FALSE(GizmoTurret_ZoneHidden(&level, 0));
    EXPECT_TRUE(GizmoTurret_ZoneHidden(&level, 1));
    EXPECT_TRUE(GizmoTurret_ZoneHidden(&level, 5)) << "past the table";

    std::memcpy(PlayerSlots, keptSlots, sizeof keptSlots);
    gCharacterInstances = keptInstances;
    gCharacterCount = keptCount;
}

// The set's objects answer through their own specials: the bounding spheres of the engine specials,
// the bodies the collision queries name, placement from the start matrices, the camera's transition
// word and the bolt settings' hit callback.
TEST(GizmoTurretGameServices, ObjectsAnswerThroughTheirSpecials)
{
    RySpecial engine[2] = {};
    for (RySpecial& s : engine) {
        s.flags = RY_SPECIAL_VISIBLE | RY_SPECIAL_SHOWN;
        s.instance = -1;
        for (int r = 0; r < 4; ++r)
            s.matrix.m[r][r] = 1.0f;
        s.sphereRadius = 1.0f;
    }
    engine[0].namePtr = "gun";
    engine[0].sphereCentre[1] = 1.0f; // the sphere sits one unit up: radius 2 about the origin
    engine[1].namePtr = "base";
    engine[1].matrix.m[3][0] = 4.0f;
    RySceneDisplay display{};
    display.specialCount = 2;
    display.specials = engine;
    RyGScene scene;
    scene.displayRecord = &display;

    auto* gunObject = new SceneObject(nullptr, RyHSpecial{&scene, &engine[0]}, 3);
    auto* baseObject = new SceneObject(nullptr, RyHSpecial{&scene, &engine[1]}, 3);
    auto* bare = new SceneObject(nullptr, RyHSpecial{}, 3);
    RigidObject* rigid = specialtest::NewRigidObject("crate");
    auto gun = std::make_unique<KuboSpecial>(gunObject);
    auto base = std::make_unique<KuboSpecial>(baseObject);
    auto loose = std::make_unique<KuboSpecial>(bare);
    auto crate = std::make_unique<KuboSpecial>(rigid);

    float centre[3] = {}, radius = 0.0f;
    ASSERT_TRUE(GizmoTurret_SpecialSphere(gun.get(), centre, &radius));
    EXPECT_FLOAT_EQ(radius, 2.0f);
    ASSERT_TRUE(GizmoTurret_SpecialSphere(base.get(), centre, &radius));
    EXPECT_FLOAT_EQ(centre[0], 4.0f);
    EXPECT_FLOAT_EQ(radius, 1.0f);
    EXPECT_FALSE(GizmoTurret_SpecialSphere(loose.get(), centre, &radius)) << "no engine special, no sphere";

    EXPECT_EQ(GizmoTurret_SpecialHitId(crate.get()), reinterpret_cast<intptr_t>(static_cast<Entity*>(rigid->body)));
    EXPECT_EQ(GizmoTurret_SpecialHitId(gun.get()), -1) << "no body";

    GizmoTurret t;
    float bounds[3] = {};
    EXPECT_FALSE(GizmoTurret_BoundsCentre(&t, bounds)) << "no objects";
    t.objects.resize(3);
    t.objects[0].special = gun.get();
    t.objects[1].special = base.get();
    t.objects[2].special = loose.get(); // counted nowhere: it has no sphere
    ASSERT_TRUE(GizmoTurret_BoundsCentre(&t, bounds));
    EXPECT_FLOAT_EQ(bounds[0], 1.5f) << "the box from -2 to 5";
    EXPECT_FLOAT_EQ(bounds[1], 0.0f);

    // Placed twice as a copy of a template standing at the origin, the objects move from their start
    // placements, not from the last move.
    GizmoTurret root;
    t.templateGizmo = &root;
    const float first[3] = {10.0f, 0.0f, 0.0f}, second[3] = {20.0f, 1.0f, 0.0f};
    std::memcpy(t.position, first, sizeof first);
    t.OnPlacementChanged();
    std::memcpy(t.position, second, sizeof second);
    t.OnPlacementChanged();
    EXPECT_FLOAT_EQ(base->GetPosition()[0], 24.0f);
    EXPECT_FLOAT_EQ(base->GetPosition()[1], 1.0f);
    std::memset(t.position, 0, sizeof t.position);
    t.angleY = 16384; // a quarter turn about the vertical
    t.OnPlacementChanged();
    EXPECT_NEAR(std::fabs(base->GetPosition()[2]), 4.0f, 1e-4f);
    EXPECT_NEAR(base->GetPosition()[0], 0.0f, 1e-4f);
    t.templateGizmo = nullptr;
    GizmoTurretManager manager;
    EXPECT_EQ(manager.DrawPreview(&t, first, 0, 0, 0, 1.0f, static_cast<int32_t>(0x80FFFFFFu), 0, 0), 1u);
    EXPECT_EQ(bare->drawn.opacity, 255) << "the ghost's fade is only for its draw";
    GizmoTurret empty;
    EXPECT_EQ(manager.DrawPreview(&empty, first, 0, 0, 0, 1.0f, static_cast<int32_t>(0x80FFFFFFu), 0, 0), 0u);

    const int32_t keptTransition = GameCam_TransitionState;
    GameCam_TransitionState = kCamTransitionHolding;
    EXPECT_EQ(GizmoTurret_CameraTransition(), kCamTransitionHolding);
    GameCam_TransitionState = kCamTransitionNone;
    EXPECT_EQ(GizmoTurret_CameraTransition(), 0);
    GameCam_TransitionState = keptTransition;


    t.objects.clear();
    gun.reset();
    base.reset();
    loose.reset(); // the specials' own objects go with them
    crate.reset();
    delete rigid; // a rigid original goes with its physics file
}
