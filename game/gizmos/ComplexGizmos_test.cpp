#include "game/gizmos/ComplexGizmos.h"
#include "game/gizmos/GizmoFlowTestSupport_test.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {
using namespace gizmo_test;

constexpr GizmoTypeTableRow kComplexTypes[] = {
    {RegisterTestA, nullptr}, {ComplexGizmo_Register, nullptr}, {MessageGizmo_Register, nullptr}, {nullptr, nullptr}};
constexpr int32_t kTypeComplex = 1;

std::vector<std::string> gSaid;
void Say(GIZFLOW*, FLOWBOX*, char**, int32_t) { gSaid.push_back("said"); }
const GizmoActionRow kActions[] = {{"Say", Say, nullptr}, {nullptr, nullptr, nullptr}};

class ComplexGizmoTest : public FlowTextFixture {
protected:
    const GizmoTypeTableRow* Types() const override { return kComplexTypes; }
    void SetUp() override
    {
        savedComplex_ = gComplexGizmoType;
        FlowTextFixture::SetUp();
        GIZFLOW_SetActionTable(kActions);
        gSaid.clear();
    }
    void TearDown() override
    {
        GIZFLOW_SetActionTable(nullptr);
        FlowTextFixture::TearDown();
        gComplexGizmoType = savedComplex_;
    }
    ComplexGizmoManager* Complexes() { return ComplexGizmos_Manager(sys); }
    TestGizmo* Part(const char* name, float x, uint32_t outputs = 0, int32_t numOutputs = 0)
    {
        TestGizmo* g = Place(kTypeA, name);
        g->position[0] = x;
        g->outputs = outputs;
        g->numOutputs = numOutputs;
        return g;
    }
    ComplexGizmoDef* Definition(const char* name, std::vector<std::pair<const char*, int32_t>> parts)
    {
        ComplexGizmoDef* def = ComplexGizmoDef_Create(Complexes(), name);
        for (auto [part, value] : parts) {
            GizmoListItem* item = GizmoList_Add(&def->parts, nullptr, false);
            std::strcpy(item->name, part);
            item->value = value;
        }
        return def;
    }
    ComplexGizmo* Complex(const char* name, ComplexGizmoDef* def, float x)
    {
        const float at[3] = {x, 0.0f, 0.0f};
        auto* c = static_cast<ComplexGizmo*>(GizmoManager::CreateGizmo(Complexes(), &world, at, 0, 0));
        std::strcpy(c->name, name);
        c->position[0] = x;
        c->definition = def;
        return c;
    }

private:
    int32_t savedComplex_ = -1;
};

// handle (a part) and an outside input feed a Sum 2, which drives an action;
// lamp stands apart.
const char kDoorFlow[] = R"(FlowBox {
	Child 1
	Gizmo {
		Type "TestA"
		Name "handle"
	}
}
FlowBox {
	Parent 0 0
	Parent 99 0
	Child 2
	Condition {
		Type Sum 2
	}
}
FlowBox {
	Parent 1 0
	Action {
		Say
	}
}
FlowBox {
	Gizmo {
		Type "TestA"
		Name "lamp"
	}
}
)";

TEST_F(ComplexGizmoTest, PartsAndTheirLogicAreInstancedPerComplexGizmo)
{
    ASSERT_NE(Complexes(), nullptr);
    TestGizmo* handle = Part("handle", 1.0f, 1, 1);
    Part("panel", 2.0f);
    Part("lamp", 5.0f);
    ComplexGizmoDef* def = Definition("Door", {{"handle", 1}, {"panel", 0}});
    ComplexGizmo* a = Complex("DoorA", def, 10.0f);
    ComplexGizmo* b = Complex("DoorB", def, 20.0f);
    TestGizmo* decoy = Place(kTypeA, "DoorA.handle");
    Load(kDoorFlow);

    ComplexGizmos_Build(&world, false);
    EXPECT_EQ(def->memberBoxes, 3);
    ASSERT_NE(a->flow, nullptr);
    ASSERT_NE(b->flow, nullptr);
    EXPECT_NE(a->flow, b->flow);
    EXPECT_EQ(a->flow->boxes.count, 3u);
    EXPECT_EQ(a->flow->owner, a);
    // Consecutive progress ranges after the level flow's four boxes.
    EXPECT_EQ(a->flowBase, 4);
    EXPECT_EQ(b->flowBase, 7);
    EXPECT_EQ(ComplexGizmos_TotalBoxes(sys), 6);
    // The Sum 2 lost its outside input and needs one.
    FLOWBOX* sum = CSListHeader<FLOWBOX>::Next(a->flow->boxes.First());
    EXPECT_EQ(dynamic_cast<FLOWCONDITION_BOX*>(sum->payload)->count, 1);
    EXPECT_EQ(sum->parents.count, 1u);

    // Each complex gizmo has its own instances, placed from the origin (the first part).
    ASSERT_EQ(a->parts.size(), 2u);
    ASSERT_EQ(b->parts.size(), 2u);
    EXPECT_NE(a->parts[0], b->parts[0]);
    EXPECT_EQ(a->parts[0]->templateGizmo, handle);
    EXPECT_FLOAT_EQ(a->parts[0]->position[0], 10.0f);
    EXPECT_FLOAT_EQ(a->parts[1]->position[0], 11.0f);
    EXPECT_FLOAT_EQ(b->parts[1]->position[0], 21.0f);
    EXPECT_TRUE(a->parts[0]->flags & kGizmoTemporary);

    // A dotted name finds the part before a gizmo of that very name.
    EXPECT_EQ(GizmoSys_FindGizmo(sys, -1, "DoorA.handle"), Gizmo_Handle(a->parts[0]));
    EXPECT_EQ(GizmoSys_FindGizmo(sys, -1, "doorb.HANDLE"), Gizmo_Handle(b->parts[0]));
    EXPECT_EQ(GizmoSys_FindGizmo(sys, -1, "DoorA.nothing"), nullptr);
    (void)decoy;

    // The exported output reads the instance's output.
    ASSERT_EQ(a->GetNumOutputs(), 1);
    static_cast<TestGizmo*>(a->parts[0])->outputs = 0;
    EXPECT_EQ(a->GetOutput(0, 0), 0u);
    static_cast<TestGizmo*>(a->parts[0])->outputs = 1;
    EXPECT_EQ(a->GetOutput(0, 0), 1u);
    EXPECT_EQ(a->GetOutput(1, 0), 0u);
    EXPECT_STREQ(a->GetOutputName(1), nullptr);

    // Activating resets its flow; its flow then runs the action once the handle is on.
    a->SetActive(1);
    ComplexGizmos_UpdateFlows(sys);
    ComplexGizmos_UpdateFlows(sys);
    EXPECT_EQ(gSaid.size(), 1u);
    b->SetActive(0);
    EXPECT_FALSE(b->parts[0]->flags & kGizmoActive);

    // Hiding leaves the parts visible; showing shows them all.
    a->parts[1]->SetVisible(0);
    a->SetVisible(0);
    EXPECT_TRUE(a->parts[0]->flags & kGizmoVisible);
    a->SetVisible(1);
    EXPECT_TRUE(a->parts[1]->flags & kGizmoVisible);
}

TEST_F(ComplexGizmoTest, OptionalPartsAndTheEightOutputs)
{
    std::vector<std::pair<const char*, int32_t>> parts;
    static const char* names[] = {"p0", "p1", "p2", "p3", "p4", "p5", "p6", "p7", "p8"};
    for (int i = 0; i < 9; ++i) {
        Part(names[i], static_cast<float>(i), 1, 1);
        parts.push_back({names[i], 1 | (i == 0 ? kPartOptional : 0)});
    }
    ComplexGizmoDef* def = Definition("Big", parts);
    ComplexGizmo* all = Complex("All", def, 0.0f);
    ComplexGizmo* some = Complex("Some", def, 0.0f);
    some->options = 1;
    Load(kDoorFlow);
    ComplexGizmos_Build(&world, false);
    EXPECT_EQ(def->exported.size(), 8u);
    EXPECT_EQ(def->exported.back().part->name, std::string("p7"));
    EXPECT_EQ(all->parts.size(), 9u);
    EXPECT_EQ(some->parts.size(), 8u);
    EXPECT_EQ(some->HasOptionalParts(), 1u);
    EXPECT_EQ(some->GetOptionalPartsIncluded(), 0u);
    // The optional part's output maps to nothing.
    EXPECT_EQ(some->outputs[0].part, nullptr);
    EXPECT_EQ(some->GetOutput(0, 0), 0u);
    static_cast<TestGizmo*>(all->parts[0])->outputs = 1;
    EXPECT_EQ(all->GetOutput(0, 0), 1u);
    EXPECT_EQ(def->memberBoxes, 0);
    EXPECT_EQ(all->flow, nullptr);

    // Progress keeps active and visible per complex gizmo.
    all->SetActive(0);
    GizmoProgress* progress = Complexes()->CreateProgress(&world);
    ASSERT_NE(progress, nullptr);
    Complexes()->SaveProgress(&world, progress);
    all->SetActive(1);
    Complexes()->LoadProgress(&world, progress);
    EXPECT_FALSE(all->flags & kGizmoActive);
    EXPECT_TRUE(some->flags & kGizmoActive);
    delete progress;

    // Deleting a complex gizmo takes its parts with it.
    const uint32_t before = Manager(kTypeA)->gizmos.count;
    GizmoManager::DeleteGizmo(Complexes(), all, 0);
    EXPECT_EQ(Manager(kTypeA)->gizmos.count, before - 9);
    ComplexGizmos_Teardown(sys);
    EXPECT_TRUE(some->parts.empty());
    EXPECT_EQ(ComplexGizmos_TotalBoxes(sys), 0);
}

TEST(ComplexGizmoNames, BaseplatesAreNamedAfterTheirCell)
{
    char name[32];
    ComplexGizmo_MakeBaseplateName(70, -40, name, sizeof name);
    EXPECT_STREQ(name, "BasePlate2x-1_Comp");
    char small[8];
    ComplexGizmo_MakeBaseplateName(64, 0, small, sizeof small);
    EXPECT_STREQ(small, "BasePla");
}
} // namespace
