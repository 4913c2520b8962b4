// A level's gizmo file and flow text read from a temporary data folder in the
// level-load order, run for some frames, saved into progress and restored
// into a fresh load.
#include "game/gizmos/ComplexGizmos.h"
#include "game/gizmos/GizmoFileBytes_test.h"
#include "game/gizmos/GizmoFlow.h"
#include "game/gizmos/GizmoTestSupport_test.h"
#include "game/levels/GameWorld.h"
#include "game/app/KuboGameFramework.h"
#include "platform/foundation/system/DebugLogLines_test.h"
#include "ry2api/rycore/ryfile/RyFileTestSupport_test.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

namespace {
using namespace gizmo_test;
using ry::test::LogLines;

std::vector<std::string> gSaid;
void Say(GIZFLOW*, FLOWBOX*, char** argv, int32_t argc) { gSaid.push_back(argc ? argv[0] : ""); }
const GizmoActionRow kActions[] = {{"Say", Say, nullptr}, {nullptr, nullptr, nullptr}};

// The test types with the complex gizmo type after them.
constexpr GizmoTypeTableRow kLevelTypes[] = {
    {RegisterTestA, nullptr},       {RegisterTestB, "Bee"},     {RegisterTestData, nullptr},
    {GizmoGroup_Register, nullptr}, {RegisterTestOwn, nullptr}, {MessageGizmo_Register, nullptr},
    {ComplexGizmo_Register, nullptr}, {nullptr, nullptr},
};

class FlowLevelTest : public GizmoFixture {
protected:
    const GizmoTypeTableRow* Types() const override { return kLevelTypes; }
    void SetUp() override
    {
        savedComplex_ = gComplexGizmoType;
        GizmoFixture::SetUp();
        current = this;
        GIZFLOW_SetActionTable(kActions);
        gSaid.clear();
    }
    void TearDown() override
    {
        GIZFLOW_SetActionTable(nullptr);
        delete flow;
        current = nullptr;
        GizmoFixture::TearDown();
        gComplexGizmoType = savedComplex_;
    }
    // The level loader's order, from a fresh gizmo system.
    void LoadLevel()
    {
        delete flow;
        flow = nullptr;
        GizmoSys_Destroy(sys);
        sys = CreateGizmoSys(&world, &cursor, &end);
        ASSERT_TRUE(LoadGizmoSys(sys, &world, "levels\\flow\\lvl"));
        GizmoSys_ResetEntries(sys, GizmoWorld_LevelFlow(&world), &world);
        ASSERT_NE(GIZFLOW_Load(&world, sys, "levels\\flow\\lvl.git", 0, 0, nullptr, 0), nullptr);
        ASSERT_NE(flow, nullptr);
        ComplexGizmos_Build(&world, false);
        GizmoSys_ResolveLinks(&world);
        Level_PrepareFlowActionTargets(&world);
    }
    TestGizmo* Find(const char* name) { return static_cast<TestGizmo*>(Gizmo_AsBase(GizmoSys_FindGizmo(sys, -1, name))); }
    // A frame of the running game: the gizmo update, then the framework's update of the current
    // level's scene slot, which runs the level flow and the complex gizmos' flows.
    void Frame()
    {
        GizmoSys_Update(sys, &world, 1.0f / 30);
        world.loaded = 1;
        world.sceneSlots[0] = kLevelSlot;
        gKuboGameFramework.UpdateSceneSlot(kLevelSlot, 1.0f / 30);
    }
    static constexpr int32_t kLevelSlot = 3;
    GIZFLOW*& flow = world.flow; // the level's flow graph
    int32_t savedComplex_ = -1;
    static inline FlowLevelTest* current = nullptr;
};

TEST_F(FlowLevelTest, ALevelsGizmosAndFlowLoadRunSaveAndRestore)
{
    ry::test::FileLayerRoot root;
    Giz a;
    a.i32(0).i32(4).gizmo(1, "lever").gizmo(2, "door").gizmo(3, "lamp");
    a.gizmo(4, "handle");
    // Definition "Door" of the one part "handle" (output 0 exported), and the complex gizmo "DoorA".
    Giz complex;
    complex.i32(5).i32(1).str("Door").vec(0, 0, 0).i32(1).i32(1).str("handle").i32(1);
    complex.i32(1).i16(0).str("Door").i32(0).str("DoorA").vec(10, 0, 0).u8(1).u8(0).i32(0).u8(0);
    Giz file;
    file.i32(11).section("TestA", a).section("ComplexGizmo", complex).i32(0).u8(0);
    root.Write("levels\\flow\\lvl.giz", file.bytes);
    root.Write("levels\\flow\\lvl.git", R"(FlowBox {
	Child 1
	Gizmo {
		Type "TestA"
		Name "lever"
	}
}
FlowBox {
	Parent 0 0
	Child 2
	Condition {
		Type All
	}
}
FlowBox {
	Parent 1 0
	Child 3
	Gizmo {
		Type "TestA"
		Name "door"
	}
	Gizmo {
		Type "TestA"
		Name "lamp"
		StartInvisible
	}
}
FlowBox {
	Parent 2 0
	Action {
		Say "opened"
	}
}
FlowBox {
	Child 5
	Gizmo {
		Type "TestA"
		Name "handle"
	}
}
FlowBox {
	Parent 4 0
	Action {
		Say "door"
	}
}
)");
    LoadLevel();
    ASSERT_EQ(flow->boxes.count, 6u);
    // The complex gizmo has its part and the two boxes of its logic, numbered after the level's.
    ComplexGizmoManager* complexes = ComplexGizmos_Manager(sys);
    ASSERT_NE(complexes, nullptr);
    auto* doorComplex = dynamic_cast<ComplexGizmo*>(complexes->gizmos.First());
    ASSERT_NE(doorComplex, nullptr);
    ASSERT_NE(doorComplex->flow, nullptr);
    EXPECT_EQ(doorComplex->flow->boxes.count, 2u);
    EXPECT_EQ(doorComplex->flowBase, 6);
    ASSERT_EQ(doorComplex->parts.size(), 1u);
    EXPECT_FLOAT_EQ(doorComplex->parts[0]->position[0], 10.0f);
    EXPECT_EQ(GizmoSys_FindGizmo(sys, -1, "DoorA.handle"), Gizmo_Handle(doorComplex->parts[0]));
    ComplexGizmos_ResetFlows(sys, nullptr);
    TestGizmo* lever = Find("lever");
    TestGizmo* door = Find("door");
    TestGizmo* lamp = Find("lamp");
    ASSERT_TRUE(lever && door && lamp);
    GIZFLOW_Reset(flow, nullptr, 0);
    EXPECT_FALSE(lamp->flags & kGizmoVisible); // StartInvisible of a box still waiting
    Frame();
    Frame();
    EXPECT_TRUE(lever->flags & kGizmoActive);
    EXPECT_FALSE(door->flags & kGizmoActive);
    EXPECT_TRUE(gSaid.empty());
    lever->outputs = 1;
    Frame();
    Frame();
    EXPECT_TRUE(door->flags & kGizmoActive);
    EXPECT_TRUE(lamp->flags & kGizmoVisible);
    EXPECT_TRUE(gSaid.empty()); // the door gives no output yet
    door->outputs = lamp->outputs = 1;
    Frame();
    EXPECT_EQ(gSaid, (std::vector<std::string>{"opened"}));
    // The complex gizmo's own logic follows its part's instance, not the template.
    static_cast<TestGizmo*>(doorComplex->parts[0])->outputs = 1;
    Frame();
    EXPECT_EQ(gSaid, (std::vector<std::string>{"opened", "door"}));

    GizmoProgress** records = GizmoSys_CreateProgress(&world);
    ASSERT_NE(records, nullptr);
    GizmoSys_SaveProgress(&world, records);
    GizmoProgress* flowProgress = GIZFLOW_CreateProgress(&world);
    ASSERT_NE(flowProgress, nullptr);
    EXPECT_EQ(flowProgress->items[1]->count, 8); // the level's six boxes and the complex gizmo's two
    GIZFLOW_SaveProgress(flow, flowProgress, 0);
    ComplexGizmos_SaveFlowProgress(sys, flowProgress);
    std::vector<uint16_t> boxBits;
    constexpr uint16_t kBits = kFlowPending | kFlowReverseArmed | kFlowOutput | kFlowFinishPending |
                               kFlowIgnoreLoopInputs;
    for (GIZFLOW* f : {flow, doorComplex->flow})
        for (FLOWBOX* b = f->boxes.First(); b; b = CSListHeader<FLOWBOX>::Next(b))
            boxBits.push_back(b->flags & kBits);
    const uint32_t states[3] = {lever->flags & (kGizmoActive | kGizmoVisible),
                                door->flags & (kGizmoActive | kGizmoVisible),
                                lamp->flags & (kGizmoActive | kGizmoVisible)};

    LoadLevel();
    GizmoSys_LoadProgress(sys, &world, records);
    GIZFLOW_Reset(flow, flowProgress, 0);
    ComplexGizmos_ResetFlows(sys, flowProgress);
    auto* restoredComplex = dynamic_cast<ComplexGizmo*>(ComplexGizmos_Manager(sys)->gizmos.First());
    ASSERT_TRUE(restoredComplex && restoredComplex->flow);
    int32_t i = 0;
    for (const char* name : {"lever", "door", "lamp"})
        EXPECT_EQ(Find(name)->flags & (kGizmoActive | kGizmoVisible), states[i++]) << name;
    i = 0;
    for (GIZFLOW* f : {flow, restoredComplex->flow})
        for (FLOWBOX* b = f->boxes.First(); b; b = CSListHeader<FLOWBOX>::Next(b), ++i)
            EXPECT_EQ(b->flags & kBits, boxBits[i]) << "box " << i;
    // The restored flow goes on from where it was: nothing fires again.
    Find("door")->outputs = 1;
    static_cast<TestGizmo*>(restoredComplex->parts[0])->outputs = 1;
    Frame();
    EXPECT_EQ(gSaid.size(), 2u);

    delete flowProgress;
    GizmoSys_FreeProgress(records);

    // A "baseplate_builder" level drops the definitions of its file and the complex gizmos using them.
    const uint32_t keptFlags = levelRecord.flags2;
    levelRecord.flags2 |= kLevel2BaseplateBuilder;
    LoadLevel();
    levelRecord.flags2 = keptFlags;
    EXPECT_TRUE(ComplexGizmos_Manager(sys)->definitions.empty());
    EXPECT_EQ(ComplexGizmos_Manager(sys)->gizmos.count, 0u);
    EXPECT_EQ(GizmoSys_FindGizmo(sys, -1, "DoorA.handle"), nullptr);
    EXPECT_NE(Find("handle"), nullptr);
}

// A gizmo file with a section of a type the game does not know, a flow box
// naming a gizmo the level lacks and a switch box wired to itself: each is
// refused with one line of the log; the level's other gizmos load, and its
// flow plays: the lever still opens the door, the self-wired box fires as a
// box without wires does, and the box of the missing gizmo never fires.
TEST_F(FlowLevelTest, BadGizmoAndFlowInputIsRefusedWithOneLogLineEachAndTheRestOfTheLevelPlays)
{
    ry::test::FileLayerRoot root;
    Giz a;
    a.i32(0).i32(3).gizmo(1, "lever").gizmo(2, "door").gizmo(3, "switch");
    Giz unknown;
    unknown.i32(0).i32(1).u16(9).str("stray");
    Giz file;
    file.i32(11).section("NoSuchGizmoType", unknown).section("TestA", a).i32(0).u8(0);
    root.Write("levels\\flow\\lvl.giz", file.bytes);
    root.Write("levels\\flow\\lvl.git", R"(FlowBox {
	Child 1
	Gizmo {
		Type "TestA"
		Name "lever"
	}
}
FlowBox {
	Parent 0 0
	Child 2
	Gizmo {
		Type "TestA"
		Name "door"
	}
}
FlowBox {
	Parent 1 0
	Action {
		Say "opened"
	}
}
FlowBox {
	Name "ghost box"
	Child 4
	Gizmo {
		Type "TestA"
		Name "ghost"
	}
}
FlowBox {
	Parent 3 0
	Action {
		Say "ghost"
	}
}
FlowBox {
	Name "self wired"
	Parent 5 0
	Child 5
	Child 6
	Gizmo {
		Type "TestA"
		Name "switch"
	}
}
FlowBox {
	Parent 5 0
	Action {
		Say "switched"
	}
}
)");
    LogLines log;
    LoadLevel();
    EXPECT_EQ(log.With("NoSuchGizmoType").size(), 1u);
    EXPECT_EQ(log.With("\"ghost\"").size(), 1u);
    EXPECT_EQ(log.With("\"self wired\" wired to itself").size(), 1u);
    EXPECT_EQ(GizmoSys_FindGizmo(sys, -1, "stray"), nullptr);
    TestGizmo* lever = Find("lever");
    TestGizmo* door = Find("door");
    TestGizmo* sw = Find("switch");
    ASSERT_TRUE(lever && door && sw);
    ASSERT_EQ(flow->boxes.count, 7u);
    FLOWBOX* self = GIZFLOW_FindBoxByName(flow, "self wired");
    ASSERT_NE(self, nullptr);
    EXPECT_EQ(self->parents.count, 0u);
    EXPECT_EQ(self->children.count, 1u);

    GIZFLOW_Reset(flow, nullptr, 0);
    Frame();
    EXPECT_TRUE(sw->flags & kGizmoActive) << "a box without wires is switched on";
    EXPECT_TRUE(gSaid.empty());
    sw->outputs = 1;
    lever->outputs = 1;
    Frame();
    Frame();
    EXPECT_TRUE(door->flags & kGizmoActive);
    door->outputs = 1;
    Frame();
    EXPECT_EQ(gSaid, (std::vector<std::string>{"switched", "opened"}));
    // The self-wired gizmo refused as a wire of the running game too.
    EXPECT_FALSE(GIZFLOW_WireGizmos(&world, sw, sw));
    EXPECT_EQ(log.With("\"switch\" wired to itself").size(), 1u);
    EXPECT_EQ(self->children.count, 1u);
}
} // namespace
