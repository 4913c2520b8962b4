// A level with a crank, the gate it drives and a gun emplacement, written as
// a .giz file through the section writers in a temporary data folder, loaded
// through the framework and played: a player stand-in cranks the gate open
// and lets it fall back, the turret finds a character, turns to it and fires
// through the bolt pool, and bolts of that character's side wear it down until
// its wreck throws out its studs.

#include "game/actions/BoltTypes.h"
#include "game/actions/Bolts.h"
#include "game/characters/CharacterInstance.h"
#include "game/gizmos/GizmoObstacle.h"
#include "game/gizmos/GizmoTechno.h"
#include "game/gizmos/LevelAnimSetsTestSupport_test.h"
#include "game/gizmos/GizmoSceneSpecialTestSupport_test.h"
#include "game/gizmos/GizmoTestSupport_test.h"
#include "game/gizmos/GizmoTurret.h"
#include "game/gizmos/TurretPartTestSupport_test.h"
#include "game/basics/GameMaths.h"
#include "game/app/NeighbourSteps.h"
#include "ry2api/rycore/rymaths.h"
#include "ry2api/rycore/ryfile/RyFileTestSupport_test.h"
#include "game/pickups/StudsInFlightTestSupport_test.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {
using namespace gizmo_test;

constexpr GizmoTypeTableRow kLevelTypes[] = {
    {GizmoTechno_Register, nullptr}, {GizObstacle_Register, nullptr}, {GizTurret_Register, nullptr}, {nullptr, nullptr}};
constexpr int32_t kTechnoType = 0, kObstacleType = 1, kTurretType = 2;
// The game's frame time of the level's frames.
constexpr float kFrame = 0.05f;

// The gun's level object, "gun_part".
// It has a body: bolts that meet it name it.
struct Part : TurretPart {
    Part() : TurretPart(true) {}
};

class TurretTechnoLevelTest : public GizmoFixture {
protected:
    const GizmoTypeTableRow* Types() const override { return kLevelTypes; }
    void SetUp() override
    {
        savedObstacle_ = gGizmoObstacle;
        savedTable_ = GizmoTechno_TypeTable();
        savedBolts_ = gBolts;
        savedBoltTable_ = gBoltTypeTable;
        savedBoltHooks_ = gBoltHooks;
        savedFrame_ = Game_FrameTime;
        current = this;
        gGizmoObstacle = GizmoObstacleHooks{};
        // The bolt pool with one bolt type that has a model.
        pool.assign(kBoltSlots, Bolt{});
        gBolts = pool.data();
        gBoltHooks = BoltHooks{};
        types.assign(1, BoltType{});
        std::strcpy(types[0].name, "Laser");
        types[0].model.special = reinterpret_cast<RySpecial*>(uintptr_t(0x40));
        types[0].damage = 2;
        boltTable = BoltTypeTable{types.data(), nullptr, 1};
        gBoltTypeTable = &boltTable;
        GizmoFixture::SetUp();
        gun.File(levelSpecials, "gun_part");
        // The part stands at the origin, placed one unit up.
        float m[16];
        RyMtxSetIdentity(m);
        gun.SetMatrix(m);
        m[13] = 1.0f;
        std::memcpy(gun.startMatrix, m, sizeof m);
        gun.SetVisible(1);
        // The gate's leaf: a level object of thirty frames beside the gun, one frame a game frame.
        anims = std::make_unique<LevelAnimSets>(world, levelSpecials.get());
        anims->frameRate = 1.0f / kFrame;
        anims->Add("gate_leaf", 30);
        TechnoGizmo_InitTables();
    }
    void TearDown() override
    {
        GizmoFixture::TearDown();
        anims.reset(); // after the gizmos and their sets
        gGizmoObstacle = savedObstacle_;
        GizmoTechno_SetTypeTable(savedTable_);
        gBolts = savedBolts_;
        gBoltTypeTable = savedBoltTable_;
        gBoltHooks = savedBoltHooks_;
        Game_FrameTime = savedFrame_;
        current = nullptr;
    }
    template <typename T> T* First(int32_t type) { return dynamic_cast<T*>(GizmoSys_GetManager(sys, type)->gizmos.First()); }
    // One frame: the gizmo update, the character side (the crank, the target search), the animation, the post-update.
    void Frame(float dt, TechnoUser* cranker)
    {
        Game_FrameTime = dt;
        GizmoSys_Update(sys, &world, dt);
        if (cranker) {
            GizmoTechno_TakeOperator(cranker->techno, cranker->character);
            GizmoTechno_ApplyControl(cranker->techno, cranker);
        }
        CharacterInstance* list[] = {&enemy};
        GizmoTurret_FindTarget(&world, 1, list, 0, nullptr);
        anims->Frame();
        GizmoSys_PostUpdate(sys, &world, dt);
    }
    int32_t LiveBolts() const
    {
        int32_t n = 0;
        for (const Bolt& b : pool)
            n += (b.state & kBoltLive) ? 1 : 0;
        return n;
    }

    ry::test::FileLayerRoot root;
    std::vector<Bolt> pool;
    std::vector<BoltType> types;
    BoltTypeTable boltTable;
    LevelSpecialList levelSpecials{world};
    Part gun;
    CharacterInstance enemy;
    int32_t player = 0;
    pickup_test::StudsInFlight studs{world}; // the wreck's reward, read back as the studs in flight
    std::unique_ptr<LevelAnimSets> anims; // made after levelSpecials, let go before it
    static inline TurretTechnoLevelTest* current = nullptr;

private:
    GizmoObstacleHooks savedObstacle_{};
    const TechnoType* savedTable_ = nullptr;
    Bolt* savedBolts_ = nullptr;
    BoltTypeTable* savedBoltTable_ = nullptr;
    BoltHooks savedBoltHooks_{};
    float savedFrame_ = 0.0f;
};

TEST_F(TurretTechnoLevelTest, CrankTheGateAndWearTheGunDown)
{
    // The level as the editor leaves it.
    {
        auto* gate = static_cast<GizmoObstacle*>(
            GizmoManager::CreateGizmo(GizmoSys_GetManager(sys, kObstacleType), &world, nullptr, 0, 0));
        std::strcpy(gate->name, "gate");
        gate->kind = 4; // driven by its mechanism
        gate->mode = 4;
        gate->objects.push_back({"gate_leaf", 1.0f, 30.0f});
        auto* crank = static_cast<GizmoTechno*>(
            GizmoManager::CreateGizmo(GizmoSys_GetManager(sys, kTechnoType), &world, nullptr, 0, 0));
        std::strcpy(crank->name, "crank");
        std::strcpy(crank->loadedTargetName, "gate");
        crank->targetKind = kTechnoTargetGizmo;
        crank->type = GizmoTechno_TypeTable() + 1; // the winch keeps the gizmo's control mode
        crank->controlMode = 0;
        auto* gunner = static_cast<GizmoTurret*>(
            GizmoManager::CreateGizmo(GizmoSys_GetManager(sys, kTurretType), &world, nullptr, 0, 0));
        std::strcpy(gunner->name, "gun");
        TurretObject o;
        std::strcpy(o.name, "gun_part");
        o.special = &gun;
        gunner->objects.push_back(o);
        gunner->range = 30.0f;
        gunner->boltType = 0;
        gunner->maxHealth = 3;
        gunner->studValue = 250;
        gunner->turretFlags = kTurretFireRangeIsRange | kTurretAimFromObjects | kTurretSnap;
        root.Write("levels\\readme.txt", "");
        ASSERT_TRUE(SaveGizmoSys(sys, &world, "levels\\works.giz", nullptr));
    }
    GizmoSys_Destroy(sys);
    sys = CreateGizmoSys(&world, &cursor, &end);
    ASSERT_TRUE(LoadGizmoSys(sys, &world, "levels\\works"));
    EXPECT_EQ(sys->errorText[0], 0);
    auto* gate = First<GizmoObstacle>(kObstacleType);
    auto* crank = First<GizmoTechno>(kTechnoType);
    auto* turret = First<GizmoTurret>(kTurretType);
    ASSERT_TRUE(gate && crank && turret);
    ASSERT_EQ(turret->objects.size(), 1u);
    EXPECT_EQ(turret->objects[0].role, kTurretRoleGun); // given on save
    EXPECT_EQ(turret->boltType, 0);
    GizmoSys_LoadProgress(sys, &world, nullptr); // the level start
    ASSERT_EQ(GizmoTechno_TargetObstacle(crank), gate);
    ASSERT_NE(gate->animSetPtr, nullptr);
    ASSERT_NE(gate->animSetPtr->objects, nullptr) << "the gate plays its level object";
    const auto gateFrame = [gate] { return GameAnimSet_GetPlayedFrames(gate->animSetPtr); };

    // The player cranks: the gate plays forward; let go, it falls back to the start.
    TechnoUser cranker;
    cranker.character = &player;
    cranker.techno = crank;
    cranker.useHeld = true;
    const float dt = kFrame;
    for (int32_t i = 0; i < 10; ++i)
        Frame(dt, &cranker);
    EXPECT_GT(gateFrame(), 2.0f);
    EXPECT_FLOAT_EQ(crank->controlValue, 1.0f);
    const float opened = gateFrame();
    cranker.useHeld = false;
    for (int32_t i = 0; i < 10; ++i)
        Frame(dt, nullptr);
    EXPECT_LT(gateFrame(), opened);
    EXPECT_TRUE(crank->stateWord & kTechnoForcedBack);

    // A character walks into range: the turret turns to it and fires through the bolt pool.
    enemy.position[0] = -10.0f;
    enemy.position[1] = 1.0f;
    enemy.playerIndex = -1;
    int32_t fired = 0;
    for (int32_t i = 0; i < 20 && fired == 0; ++i) {
        Frame(dt, nullptr);
        fired = LiveBolts();
    }
    EXPECT_GT(fired, 0);
    EXPECT_EQ(turret->target, &enemy);
    EXPECT_NEAR(static_cast<int16_t>(turret->yaw), 0x4000, 4); // a quarter turn to face -x
    EXPECT_GE(turret->shotsFired, 1);
    EXPECT_EQ(turret->GetOutput(2, 0), 1u); // one shot counted

    // Bolts of the character's side wear it down; the wreck drops its reward once.
    int32_t hits = 0;
    for (; hits < 5 && !turret->Destroyed(); ++hits) {
        Bolt b{};
        b.type = &types[0];
        b.owner = &enemy;
        b.hitObject = gun.HitId();
        EXPECT_TRUE(GizmoSys_BoltHit(sys, &world, &b, 0));
    }
    EXPECT_EQ(hits, 2); // damage 2 against health 3
    EXPECT_TRUE(turret->state & kTurretWrecked);
    EXPECT_EQ(turret->GetOutput(0, 0), 1u);
    EXPECT_FALSE(gun.Visible());
    EXPECT_EQ(studs.Value(), 250u);
    const int32_t before = LiveBolts();
    Frame(dt, nullptr);
    EXPECT_LE(LiveBolts(), before); // a wreck fires no more
}

} // namespace
