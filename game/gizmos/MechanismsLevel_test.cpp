// A level with hatches, a plug, a pull chain, a tube, a signal, its shadow settings and
// two hack puzzles read from a temporary data folder in the level-load order;
// stand-ins for the characters crawl, plug and pull, and the level's flow
// reads "Occupied", "Plugged" and "Down" to open a door.
#include "game/gizmos/GizmoFileBytes_test.h"
#include "game/gizmos/GizmoFlow.h"
#include "game/gizmos/GizmoHack.h"
#include "game/gizmos/GizmoPlug.h"
#include "game/gizmos/GizmoPullChain.h"
#include "game/gizmos/GizmoTeleport.h"
#include "game/gizmos/GizmoTeleportCrawl.h"
#include "game/gizmos/GizmoCharactersTestSupport_test.h"
#include "game/gizmos/GizmoTestSupport_test.h"
#include "game/gizmos/GizmoSignal.h"
#include "game/gizmos/GizmoTube.h"
#include "game/gizmos/ShadowSettings.h"
#include "ry2api/rycore/ryfile/RyFileTestSupport_test.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
using namespace gizmo_test;

std::vector<std::string> gSaid;
void Say(GIZFLOW*, FLOWBOX*, char** argv, int32_t argc) { gSaid.push_back(argc ? argv[0] : ""); }
const GizmoActionRow kActions[] = {{"Say", Say, nullptr}, {nullptr, nullptr, nullptr}};

constexpr GizmoTypeTableRow kTypes[] = {
    {RegisterTestA, nullptr},      {Teleport_Register, "Small Access (Teleport)"}, {Plug_Register, nullptr},
    {PullChain_Register, nullptr}, {Tube_Register, nullptr}, {ShadowEditor_Register, nullptr},
    {GizHack_Register, nullptr},   {GizmoSignal_Register, nullptr}, {nullptr, nullptr},
};

// The common record of file version 11 with a name and position.
Giz& Common(Giz& g, const char* name, float x)
{
    return g.str(name).vec(x, 0, 0).u8(1).u8(0).i32(0).u8(0);
}

const char kFlow[] = R"(FlowBox {
	Child 3
	Gizmo {
		Type "Teleport"
		Name "hatchA"
		OutputOnly
	}
}
FlowBox {
	Child 3
	Gizmo {
		Type "Plug"
		Name "lock"
		OutputOnly
	}
}
FlowBox {
	Child 3
	Gizmo {
		Type "PullChain"
		Name "chain"
		OutputOnly
	}
}
FlowBox {
	Parent 0 0
	Parent 1 0
	Parent 2 0
	Child 4
	Condition {
		Type All
	}
}
FlowBox {
	Parent 3 0
	Gizmo {
		Type "TestA"
		Name "door"
	}
}
FlowBox {
	Child 6
	Gizmo {
		Type "GizHack"
		Name "order"
		OutputOnly
	}
}
FlowBox {
	Parent 5 0
	Action {
		Say "in order"
	}
}
)";

const char kLevelText[] = "some_other_keyword 3\n"
                          "gizhack_start\n type sequence\n name order\n gizmo hatchA\n gizmo lock\n gizmo chain\n"
                          "gizhack_end\n"
                          "gizhack_start\n type mixer\n name mix\n gizmo lock\n gizmo chain\n gizmo tube1\n"
                          " match_count 2\ngizhack_end\n";

class HandMechanismsLevelTest : public GizmoFixture {
protected:
    const GizmoTypeTableRow* Types() const override { return kTypes; }
    void SetUp() override
    {
        savedSignalId_ = GizmoSignal_TypeId;
        savedSignals_ = gSignalSettings;
        gSignalSettings.rows[1][0] = 46;
        GizmoFixture::SetUp();
        current = this;
        GIZFLOW_SetActionTable(kActions);
        GizHack_SetTypeTable(kGizHackTypes);
        gSaid.clear();
    }
    void TearDown() override
    {
        GIZFLOW_SetActionTable(nullptr);
        GizHack_SetTypeTable(nullptr);
        delete flow;
        flow = nullptr;
        GizmoFixture::TearDown();
        GizmoSignal_TypeId = savedSignalId_;
        gSignalSettings = savedSignals_;
        current = nullptr;
    }
    template <typename T>
    T* Find(const char* name)
    {
        return dynamic_cast<T*>(Gizmo_AsBase(GizmoSys_FindGizmo(sys, -1, name)));
    }
    void Frame()
    {
        GizmoSys_Update(sys, &world, 1.0f / 30);
        GizmoSys_PostUpdate(sys, &world, 1.0f / 30);
        GIZFLOW_Update(flow);
    }
    GIZFLOW*& flow = world.flow; // the level's flow graph
    // The level's one character, which crawls while in the teleport action.
    NamedCharacterInPlay crawler{"crawler"};
    void Crawl(bool on) { crawler.character.typeBlock.action.id = on ? gTeleportCrawl.teleportAction : -1; }
    static inline HandMechanismsLevelTest* current = nullptr;

private:
    int32_t savedSignalId_ = -1;
    GizmoSignalSettings savedSignals_{};
};

TEST_F(HandMechanismsLevelTest, CrawlingPluggingAndPullingOpenTheDoor)
{
    ry::test::FileLayerRoot root;
    Giz a;
    a.i32(0).i32(2).gizmo(1, "door").gizmo(0x2, "key");
    Giz hatches;
    hatches.i32(3).i32(2);
    Common(hatches.u16(0).u8(0).i8(1).str("hatchB"), "hatchA", 0.0f);
    Common(hatches.u16(0x8000).u8(0).i8(1).str("hatchA"), "hatchB", 20.0f);
    Giz plug;
    plug.i32(13).i32(1);
    Common(plug.u16(0).u16(0).u16(0).u16(0x2).u8(0).f32(0.5f), "lock", 5.0f);
    Giz chain;
    chain.i32(2).i32(1);
    Common(chain.i16(0).i8(0).i8(0).i8(0).str(""), "chain", 8.0f);
    Giz tube;
    tube.i32(13).i32(1);
    Common(tube.u16(0).f32(4).f32(1).f32(0).i8(0).i8(0).i8(0).i8(0).i8(1).i8(0).f32(1.25f).i8(0), "tube1", 12.0f);
    Giz shadow;
    shadow.i8(13).i8(1).vec(1, -5, 1).f32(0.3f);
    for (int i = 0; i < 11; ++i) // b to f, the two reserved values, h to k
        shadow.f32(1.0f + i);
    shadow.i32(0).f32(9.0f);
    Giz signal;
    signal.i32(9).i32(1);
    Common(signal.i8('r').i8('b').i16(0x4000).u16(1).vec(3, 0, 3).i8(0).u8(0), "moon", 16.0f);
    Giz file;
    file.i32(11)
        .section("TestA", a)
        .section("Teleport", hatches)
        .section("Plug", plug)
        .section("PullChain", chain)
        .section("Tube", tube)
        .section("ShadowEditor", shadow)
        .section("signal", signal)
        .i32(0)
        .u8(0);
    root.Write("levels\\mech\\lvl.giz", file.bytes);
    root.Write("levels\\mech\\lvl.git", kFlow);

    // The level-load order: the gizmo file, its entries, the level text's hacks, the flow, the links.
    ASSERT_TRUE(LoadGizmoSys(sys, &world, "levels\\mech\\lvl"));
    GizmoSys_ResetEntries(sys, GizmoWorld_LevelFlow(&world), &world);
    GizHackManager_LoadHacks(GizmoSys_GetManager(sys, gGizHackType), &world, kLevelText);
    ASSERT_NE(GIZFLOW_Load(&world, sys, "levels\\mech\\lvl.git", 0, 0, nullptr, 0), nullptr);
    ASSERT_NE(flow, nullptr);
    GizmoSys_ResolveLinks(&world);
    for (int32_t type : {gGizmoTeleportType, gGizmoPlugType, gGizmoPullChainType, gGizmoTubeType})
        GizmoSys_GetManager(sys, type)->LoadProgress(&world, nullptr);
    GIZFLOW_Reset(flow, nullptr, 0);

    auto* hatchA = Find<GizmoTeleport>("hatchA");
    auto* hatchB = Find<GizmoTeleport>("hatchB");
    auto* lock = Find<GizmoPlug>("lock");
    auto* pull = Find<GizmoPullChain>("chain");
    auto* order = Find<GizHack_SequencePuzzle>("order");
    auto* mix = Find<GizHack_MixerPuzzle>("mix");
    TestGizmo* door = Find<TestGizmo>("door");
    TestGizmo* key = Find<TestGizmo>("key");
    ASSERT_TRUE(hatchA && hatchB && lock && pull && order && mix && door && key);
    ASSERT_NE(Find<GizmoTube>("tube1"), nullptr);
    auto* moon = Find<GizmoSignal>("moon");
    ASSERT_NE(moon, nullptr);
    EXPECT_EQ(moon->angleY, 0x4000);
    EXPECT_EQ(moon->targetPoint[2], 3.0f);
    Signals_SetupLevel(&world);
    EXPECT_EQ(moon->matrix[12], 16.0f);
    EXPECT_EQ(moon->moonThings[0], 46); // the 'r' variant's row
    EXPECT_EQ(hatchA->destinations[0].teleport, hatchB);
    EXPECT_EQ(order->watchedCount, 3);
    EXPECT_EQ(world.shadowSettings->shadowG, 9.0f);
    EXPECT_EQ(world.shadowSettings->direction[1], -5.0f);
    EXPECT_NE(GizmoSys_FindGizmo(sys, -1, "ShadowDirection"), nullptr);
    door->SetActive(0);
    Frame();
    Frame();
    EXPECT_FALSE(door->flags & kGizmoActive);

    // A character crawls in at A; the hatch it comes out of is B.
    Crawl(true);
    hatchA->options |= kTeleportOccupied;
    GizmoTeleport* out = GizmoTeleport_PickDestination(hatchA);
    ASSERT_EQ(out, hatchB);
    out->options |= kTeleportOccupied;
    Frame();
    EXPECT_EQ(hatchA->GetOutput(0, 0), 1u);
    // It puts the key into the lock and pulls the chain down.
    ASSERT_EQ(GizmoPlug_Insert(lock, nullptr, key->value, key, nullptr), 1);
    Frame();
    pull->chainFlags |= kChainDown | kChainDownGood | kChainSpring;
    pull->amount = 1.0f;
    Frame();
    Frame();
    EXPECT_TRUE(door->flags & kGizmoActive);
    EXPECT_EQ(order->GetOutput(0, 0), 1u);
    // The tube was on from the start and counted first: not one of the wanted two.
    EXPECT_EQ(mix->GetOutput(0, 0), 0u);
    EXPECT_EQ(mix->GetOutput(1, 0), 1u);
    EXPECT_EQ(gSaid, std::vector<std::string>{"in order"});

    // The crawl ends: nobody is in the hatches any more; the chain stays down.
    Crawl(false);
    for (int i = 0; i < 40; ++i)
        Frame();
    EXPECT_EQ(hatchA->GetOutput(0, 0), 0u);
    EXPECT_EQ(pull->GetOutput(0, 0), 1u);
    EXPECT_EQ(pull->amount, 0.0f);
}
} // namespace
