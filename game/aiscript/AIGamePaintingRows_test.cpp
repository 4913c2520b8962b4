// A painting fires out of its picture through the script row and the flow
// command; the shots are read back from the game's bolt pool.

#include "game/actions/BoltTypes.h"
#include "game/actions/Bolts.h"
#include "game/aiscript/AIGameFlowBoxActions.h"
#include "game/aiscript/AIGameHandlers.h"
#include "game/aiscript/AIGameScriptSupport_test.h"
#include "game/aiscript/AIGameTables.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/Players.h"
#include "game/gizmos/GizmoPainting.h"
#include "game/gizmos/GizmoSceneSpecialTestSupport_test.h"
#include "game/gizmos/GizmoTestSupport_test.h"
#include "game/gizmos/PaintingSurfaceTestSupport_test.h"
#include "game/levels/GameWorld.h"
#include "ry2api/ry3d/ryspecial.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <vector>

namespace {

constexpr GizmoTypeTableRow kTypes[] = {{gizmo_test::RegisterTestA, nullptr}, {Painting_Register, nullptr}, {nullptr, nullptr}};

struct Shot {
    float at[3];
    float z[3];
    int32_t type;
    uint32_t flags; // the spawn's collision bits (0x800: it may hit gizmos) and the bolt's own flags
    uint32_t boltFlags;
};

class AIGamePaintingRows : public gizmo_test::GizmoFixture {
protected:
    const GizmoTypeTableRow* Types() const override { return kTypes; }
    void SetUp() override
    {
        keptType_ = gGizmoPaintingType;
        keptWorld_ = gCurrentWorld;
        keptTable_ = gBoltTypeTable;
        keptBolts_ = gBolts;
        keptCursor_ = gBoltCursor;
        keptBoltHooks_ = gBoltHooks;
        std::memcpy(keptSlots_, PlayerSlots, sizeof keptSlots_);
        GizmoFixture::SetUp();
        gCurrentWorld = &world;
        gBolts = pool_.data();
        gBoltHooks = BoltHooks{};
        Bolts_Reset();
        std::strcpy(types_[0].name, "fire");
        std::strcpy(types_[1].name, "magic");
        for (BoltType& t : types_)
            t.model.special = &boltModel_; // a type without a model fires nothing
        table_.records = types_;
        table_.count = 2;
        gBoltTypeTable = &table_;
        characters_.emplace(true);
        hero_ = characters_->Add("Hero", kCharInUse | kCharActive);
        hero_->centre[2] = 5.0f;
        painting_ = static_cast<GizmoPainting*>(
            GizmoManager::CreateGizmo(GizmoSys_GetManager(sys, 1), &world, nullptr, 0, 0));
        std::strcpy(painting_->name, "portrait");
        const float raised[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 1, 0, 1};
        canvas_.SetMatrix(raised);
        painting_->special = &canvas_;
        painting_->position[1] = 1.0f;
        painting_->camera.fov = 1.5707964f;
        flow_.gizmoSys = sys;
    }
    void TearDown() override
    {
        characters_.reset();
        GizmoFixture::TearDown();
        gGizmoPaintingType = keptType_;
        gCurrentWorld = keptWorld_;
        Bolts_Reset();
        gBoltTypeTable = keptTable_;
        gBolts = keptBolts_;
        gBoltCursor = keptCursor_;
        gBoltHooks = keptBoltHooks_;
        std::memcpy(PlayerSlots, keptSlots_, sizeof keptSlots_);
    }
    // The live bolts in the order they were fired.
    std::vector<Shot> Shots() const
    {
        std::vector<Shot> out;
        for (const Bolt& b : pool_)
            if (b.state & kBoltLive)
                out.push_back({{b.previousPosition[0], b.previousPosition[1], b.previousPosition[2]},
                               {b.launchMatrix[8], b.launchMatrix[9], b.launchMatrix[10]},
                               b.typeId,
                               b.collisionMask & 0x800u,
                               b.flags});
        return out;
    }
    std::optional<AIGameTestCharacterPool> characters_;
    CharacterInstance* hero_ = nullptr;
    GizmoPainting* painting_ = nullptr;
    gizmo_test::PaintingSurface canvas_{1.0f}; // two units square, raised one unit
    GIZFLOW flow_;
    AIScriptInstance instance_{};
    BoltType types_[2];
    BoltTypeTable table_;
    RySpecial boltModel_{};
    std::vector<Bolt> pool_ = std::vector<Bolt>(kBoltSlots);

private:
    int32_t keptType_ = -1;
    WorldInfo* keptWorld_ = nullptr;
    BoltTypeTable* keptTable_ = nullptr;
    Bolt* keptBolts_ = nullptr;
    int32_t keptCursor_ = 0;
    BoltHooks keptBoltHooks_{};
    CharacterInstance* keptSlots_[kMaxPlayers] = {};
};

TEST_F(AIGamePaintingRows, TheFlowCommandFiresTheNamedTypeAtAPlayer)
{
    PlayerSlots[0] = hero_;
    EXPECT_TRUE(AIGameTest_RunFlowCommand(&flow_, "PaintingShootBolt", {"painting=portrait", "targetplayer=1"}));
    ASSERT_EQ(Shots().size(), 1u);
    EXPECT_EQ(Shots()[0].type, 1); // "magic" by default
    EXPECT_EQ(Shots()[0].flags, 0x800u);
    EXPECT_NEAR(Shots()[0].z[2], 0.98f, 0.02f); // toward the player's centre
    EXPECT_EQ(Shots()[0].boltFlags & 0x10, 0x10u);
    // Numbers outside 1-8 take the first player; an unknown type or painting fires nothing.
    EXPECT_TRUE(AIGameTest_RunFlowCommand(&flow_, "PaintingShootBolt", {"painting=portrait", "targetplayer=9", "bolttype=fire"}));
    ASSERT_EQ(Shots().size(), 2u);
    EXPECT_EQ(Shots()[1].type, 0);
    AIGameTest_RunFlowCommand(&flow_, "PaintingShootBolt", {"painting=portrait", "targetplayer=1", "bolttype=none"});
    AIGameTest_RunFlowCommand(&flow_, "PaintingShootBolt", {"painting=other", "targetplayer=1"});
    EXPECT_EQ(Shots().size(), 2u);
}

TEST_F(AIGamePaintingRows, TheScriptRowFiresFromWhereThePictureShowsTheSource)
{
    CharacterInstance* gunner = characters_->Add("Gunner", kCharInUse | kCharActive);
    gunner->position[1] = 0.5f;
    gunner->position[2] = -1.0f; // ahead of the painting's camera at distance 1, above the middle of its picture
    EXPECT_EQ(AIGameTest_RunRow("PaintingShootBolt", {"painting=portrait", "sourceobject=Gunner", "targetobject=Hero"},
                                &instance_, &hero_->ai.creature, 1),
              1);
    ASSERT_EQ(Shots().size(), 1u);
    EXPECT_EQ(Shots()[0].type, 0); // the source's bolt type, 0 without one
    EXPECT_NEAR(Shots()[0].at[0], 0.0f, 1e-3f);
    EXPECT_NEAR(Shots()[0].at[1], 1.5f, 0.02f); // three quarters up the surface
    // Without a target nothing is fired.
    AIGameTest_RunRow("PaintingShootBolt", {"painting=portrait"}, &instance_, &hero_->ai.creature, 1);
    EXPECT_EQ(Shots().size(), 1u);
}

} // namespace
