#include "game/gizmos/ComplexGizmos.h"
#include "game/characters/CharacterPool.h"
#include "game/gizmos/GizmoAngles.h"
#include "game/builder/BuilderModes.h"
#include "game/builder/BuilderPieces.h"
#include "game/builder/BuilderPlacement.h"
#include "game/gizmos/GizmoFlowTestSupport_test.h"
#include "game/gizmos/GameGizmoTypes.h"
#include "game/gizmos/GizmoGameAnims.h"
#include "game/gizmos/GizmoGroundTestSupport_test.h"
#include "game/gizmos/GizmoSceneSpecialTestSupport_test.h"
#include "game/items/GizItem.h"
#include "game/items/ItemTypes.h"
#include "game/items/ItemWorld.h"
#include "game/specials/KuboSpecial.h"
#include "game/gizmos/GizmoTypeHooksKept_test.h"
#include "game/gizmos/LevelItemTypesTestSupport_test.h"
#include "ry2api/rycore/ryangle.h"
#include "ry2api/rycore/rymaths.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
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

namespace {
void ExpectSameRotation(GizmoBase* g, const float* expected)
{
    float m[16];
    Gizmo_MatrixFromAngles(m, g->angleX, g->angleY, g->AngleZ());
    for (int i = 0; i < 11; ++i)
        EXPECT_NEAR(m[i], expected[i], 2e-3f) << "element " << i;
}
} // namespace

TEST_F(ComplexGizmoTest, PartsTurnWithTheWholeAndFollowItsPlacement)
{
    TestGizmo* base = Part("base", 0.0f);
    TestGizmo* arm = Part("arm", 2.0f);
    arm->angleX = 16384; // a quarter turn about x, then the whole turns a quarter about y
    ComplexGizmoDef* def = Definition("Crane", {{"base", 0}, {"arm", 0}});
    ComplexGizmo* c = Complex("CraneA", def, 10.0f);
    c->angleY = 16384;
    ComplexGizmos_Build(&world, false);
    ASSERT_EQ(c->parts.size(), 2u);
    GizmoBase* armPart = c->parts[1];
    // (2, 0, 0) turned a quarter about y, from the complex gizmo's place.
    float offset[3];
    const float two[3] = {2.0f, 0.0f, 0.0f};
    RyVecRotateY(offset, two, 16384);
    EXPECT_NEAR(armPart->position[0], 10.0f + offset[0], 1e-4f);
    EXPECT_NEAR(armPart->position[2], offset[2], 1e-4f);
    // The rotations combine as matrices: adding angles would give (16384, 16384, 0).
    float own[16], whole[16], both[16];
    Gizmo_MatrixFromAngles(own, 16384, 0, 0);
    Gizmo_MatrixFromAngles(whole, 0, 16384, 0);
    RyMtxMul(both, own, whole);
    ExpectSameRotation(armPart, both);
    EXPECT_FALSE(armPart->angleX == 16384 && armPart->angleY == 16384 && armPart->AngleZ() == 0);

    // Moving the whole re-places every part about y from the template's place.
    c->position[0] = 0.0f;
    c->position[2] = 5.0f;
    c->angleY = 0;
    c->OnPlacementChanged();
    EXPECT_FLOAT_EQ(armPart->position[0], 2.0f);
    EXPECT_FLOAT_EQ(armPart->position[2], 5.0f);
    EXPECT_EQ(armPart->angleY, arm->angleY);
    (void)base;
}

TEST_F(ComplexGizmoTest, ASocketStateOfOneForcesInactiveOnlyWithThePieceOption)
{
    Part("p", 0.0f);
    ComplexGizmoDef* def = Definition("D", {{"p", 0}});
    ComplexGizmo* with = Complex("With", def, 0.0f);
    ComplexGizmo* without = Complex("Without", def, 0.0f);
    // Only the first one's builder piece has the option.
    BuilderPiece pieces[2]{};
    pieces[0].templateGizmo = with;
    pieces[0].flags = Builder_PieceOptionBits("IfNoSocketsDontActivate");
    pieces[0].next = &pieces[1];
    pieces[1].templateGizmo = without;
    world.builderPieces = pieces;
    ComplexGizmos_Build(&world, false);
    for (ComplexGizmo* c : {with, without})
        c->SetSocketState(1);
    EXPECT_EQ(with->socketState, 1);
    EXPECT_TRUE(with->state & kComplexForcedInactive);
    EXPECT_FALSE(without->state & kComplexForcedInactive);
    with->SetActive(1);
    without->SetActive(1);
    EXPECT_FALSE(with->flags & kGizmoActive);
    EXPECT_TRUE(without->flags & kGizmoActive);
    // Another socket joined: the gizmo may run again.
    with->SetSocketState(2);
    with->SetActive(1);
    EXPECT_TRUE(with->flags & kGizmoActive);
    world.builderPieces = nullptr;
}

TEST_F(ComplexGizmoTest, ParkedPartsLeaveTheirListsAreDrawnAndComeBack)
{
    Part("a", 0.0f);
    Part("b", 1.0f);
    ComplexGizmoDef* def = Definition("D", {{"a", 0}, {"b", kPartBuilderOnly}});
    ComplexGizmo* one = Complex("One", def, 0.0f);
    ComplexGizmo* two = Complex("Two", def, 10.0f);
    ComplexGizmos_Build(&world, false);
    TestManager* parts = Manager(kTypeA);
    ASSERT_EQ(parts->gizmos.count, 6u);
    ComplexGizmos_ParkParts(sys);
    EXPECT_EQ(parts->gizmos.count, 2u);
    EXPECT_EQ(Complexes()->parked.count, 4u);
    parts->drawn.clear();
    Complexes()->Draw(&world, 0.0f);
    EXPECT_EQ(parts->drawn.size(), 4u);
    EXPECT_EQ(parts->gizmos.count, 2u);
    // Deleting a complex gizmo brings its parked parts back to be deleted.
    GizmoManager::DeleteGizmo(Complexes(), one, 0);
    EXPECT_EQ(Complexes()->parked.count, 2u);
    ComplexGizmos_UnparkParts(sys);
    EXPECT_EQ(parts->gizmos.count, 4u);
    EXPECT_EQ(Complexes()->parked.count, 0u);

    // Builder-only parts are flagged and the hide operations hide only them.
    EXPECT_TRUE(two->parts[1]->flags & kGizmoBuilderOnly);
    ComplexGizmos_HideBuilderOnlyParts(&world);
    EXPECT_TRUE(two->parts[0]->flags & kGizmoVisible);
    EXPECT_FALSE(two->parts[1]->flags & kGizmoVisible);
}

TEST_F(ComplexGizmoTest, PreviewsAndPlacementsGoToEachPartsOwnManager)
{
    TestGizmo* a = Part("a", 0.0f);
    TestGizmo* b = Part("b", 1.0f);
    Part("c", 2.0f);
    ComplexGizmoDef* def = Definition("D", {{"a", 0}, {"b", kPartBuilderOnly}, {"c", kPartOptional}});
    ComplexGizmo* c = Complex("C", def, 0.0f);
    c->options = 1;
    ComplexGizmos_BindDefinitions(sys, nullptr);
    TestManager* m = Manager(kTypeA);
    const float at[3] = {5.0f, 1.0f, 0.0f};
    EXPECT_EQ(Complexes()->DrawPreview(c, at, 0, 32768, 0, 2.0f, 9, 42, 0), 1u);
    // Neither the builder-only nor (options bit 0) the optional part is previewed.
    ASSERT_EQ(m->previews.size(), 1u);
    EXPECT_EQ(m->previews[0].gizmo, a);
    EXPECT_FLOAT_EQ(m->previews[0].position[0], 5.0f);
    EXPECT_EQ(m->previews[0].angles[1], 32768);
    EXPECT_EQ(m->previews[0].argument, 42);
    Complexes()->PlaceAt(c, at, 0, 32768, 0, 3);
    ASSERT_EQ(m->placements.size(), 3u);
    EXPECT_EQ(m->placements[1].gizmo, b);
    // (1, 0, 0) from the origin, turned half a turn about y.
    EXPECT_NEAR(m->placements[1].position[0], 4.0f, 1e-4f);
    EXPECT_EQ(m->placements[1].argument, 3);
}

// The builder keeps no piece-cell bits: no piece counts a cell; a placed piece's
// baseplate is named after its record's cell.
TEST_F(ComplexGizmoTest, NoPieceCountsACellAndTheBaseplateIsNamedAfterThePlacedCell)
{
    Part("one", 0.0f);
    Part("two", 1.0f);
    ComplexGizmoDef* def = Definition("D", {{"one", 0}, {"two", 0}, {"gone", 0}});
    ComplexGizmo* c = Complex("C", def, 0.0f);
    ComplexGizmos_BindDefinitions(sys, nullptr);
    EXPECT_EQ(ComplexGizmo_CountPieceCells(c), 0);
    BuilderPlacement placed{};
    placed.studX = -70;
    placed.studZ = 96;
    c->builderRecord = &placed;
    char name[32] = "";
    EXPECT_TRUE(ComplexGizmo_MakeBaseplateName(c, name, sizeof name));
    EXPECT_STREQ(name, "BasePlate-2x3_Comp");
    c->builderRecord = nullptr;
}

TEST_F(ComplexGizmoTest, ExplodingInTheBuildersPlayModeLeavesOrdinaryGizmosAndTheirLogic)
{
    Part("handle", 1.0f, 1, 1);
    Part("panel", 2.0f);
    Part("lamp", 5.0f);
    ComplexGizmoDef* def = Definition("Door", {{"handle", 1}, {"panel", 0}});
    ComplexGizmo* a = Complex("DoorA", def, 10.0f);
    Load(kDoorFlow);
    ComplexGizmos_Build(&world, false);
    // Not in the builder: nothing happens.
    EXPECT_EQ(ComplexGizmo_Explode(a, &world), 0);
    const int32_t keptMode = gBuilderMode;
    gBuilderMode = 1;
    // Nor in an area where the builder may not be used.
    AreaRecord area{};
    world.area = &area;
    EXPECT_EQ(ComplexGizmo_Explode(a, &world), 0);
    area.flags |= kAreaCanUseBuilder;
    gBuilderMode = 0;
    EXPECT_EQ(ComplexGizmo_Explode(a, &world), 0);
    gBuilderMode = 1;
    const uint32_t levelBoxes = flow->boxes.count;
    const uint32_t partsBefore = Manager(kTypeA)->gizmos.count;
    EXPECT_EQ(ComplexGizmo_Explode(a, &world), 1);
    world.area = nullptr;
    // The complex gizmo is gone; its parts stay as ordinary pieces (the earlier build's copies went).
    EXPECT_EQ(Complexes()->gizmos.count, 0u);
    std::vector<GizmoBase*> pieces;
    for (GizmoBase* g = Manager(kTypeA)->gizmos.First(); g; g = CSListHeader<GizmoBase>::Next(g))
        if (g->templateGizmo)
            pieces.push_back(g);
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(Manager(kTypeA)->gizmos.count, partsBefore);
    for (GizmoBase* p : pieces)
        EXPECT_FALSE(p->flags & kGizmoTemporary);
    // Its three boxes joined the level flow, numbered after it and wired to its parts.
    ASSERT_EQ(flow->boxes.count, levelBoxes + 3);
    uint16_t expected = 0;
    for (FLOWBOX* b = flow->boxes.First(); b; b = CSListHeader<FLOWBOX>::Next(b))
        EXPECT_EQ(b->index, expected++);
    FLOWBOX* moved = flow->boxes.Last();
    FLOWBOX* partBox = flow->boxes.First();
    for (uint32_t i = 0; i < levelBoxes; ++i)
        partBox = CSListHeader<FLOWBOX>::Next(partBox);
    auto* set = dynamic_cast<FLOWGIZMOSET*>(partBox->payload);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->gizmos.First()->gizmo, Gizmo_Handle(pieces[0]));
    EXPECT_EQ(moved->parents.First()->boxIndex, levelBoxes + 1);
    EXPECT_TRUE(flow->changed);
    // The level flow now drives the pieces: the handle on runs the action.
    GIZFLOW_Reset(flow, nullptr, 0);
    static_cast<TestGizmo*>(pieces[0])->outputs = 1;
    GIZFLOW_Update(flow);
    GIZFLOW_Update(flow);
    EXPECT_EQ(gSaid.size(), 1u);
    gBuilderMode = keptMode;
}

TEST_F(ComplexGizmoTest, TheGameNamesAPlacedPiecesBaseplateFromItsBuilderRecord)
{
    Part("one", 0.0f);
    ComplexGizmoDef* def = Definition("D", {{"one", 0}});
    ComplexGizmo* c = Complex("C", def, 0.0f);
    char name[32] = "";
    EXPECT_FALSE(ComplexGizmo_MakeBaseplateName(c, name, sizeof name)) << "not placed by the builder";
    BuilderPlacement placed{};
    placed.studX = 70;
    placed.studZ = -40;
    c->builderRecord = &placed;
    EXPECT_TRUE(ComplexGizmo_MakeBaseplateName(c, name, sizeof name));
    EXPECT_STREQ(name, "BasePlate2x-1_Comp");
    c->builderRecord = nullptr;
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

namespace {
constexpr GizmoTypeTableRow kRewardTypes[] = {{RegisterTestA, nullptr},
                                              {ComplexGizmo_Register, nullptr},
                                              {MessageGizmo_Register, nullptr},
                                              {GizItem_Register, "GizItems"},
                                              {nullptr, nullptr}};

// The level's item objects: one special without a scene object.
// Complex gizmos whose parts include the level's items, of the item types "Coin" and "Key" (over
// the level's objects "coin_obj" and "key_obj"), over the level's floor at 3.
class ComplexRewardTest : public ComplexGizmoTest {
protected:
    const GizmoTypeTableRow* Types() const override { return kRewardTypes; }
    void SetUp() override
    {
        savedItemType_ = gGizItemType;
        ComplexGizmoTest::SetUp();
        specials_.emplace(world);
        specials_->Add("coin_obj");
        specials_->Add("key_obj");
        static const char kText[] = "item_type Coin\n obj coin_obj\n}\nitem_type Key\n obj key_obj\n}\n";
        types_ = gizmo_test::LevelItemTypes(&world, region_, kText);
        ASSERT_NE(types_, nullptr);
    }
    void TearDown() override
    {
        ComplexGizmoTest::TearDown();
        specials_.reset(); // after the items have let go of their instances
        ItemTypes_RemoveAll();
        gGizItemType = savedItemType_;
    }
    GizmoManager* Items() { return GizmoSys_GetManager(sys, 3); }
    // A coin of the level, named as a part of a definition.
    GizItem* Coin(const char* name, float x)
    {
        const float at[3] = {x, 0.0f, 0.0f};
        GizItem* coin = GizItem_CreateFromType(&world, ItemType_FindByName(&world, "Coin"), 0, 1, at);
        std::strcpy(coin->name, name);
        return coin;
    }
    // The items of the type that the level made at run time.
    std::vector<GizItem*> Made(const char* type)
    {
        std::vector<GizItem*> out;
        for (GizmoBase* g = Items()->gizmos.First(); g; g = CSListHeader<GizmoBase>::Next(g))
            if (auto* i = dynamic_cast<GizItem*>(g); i && i->type == ItemType_FindByName(&world, type))
                out.push_back(i);
        return out;
    }
    gizmo_test::FloorScene floor_{3.0f};

private:
    alignas(16) uint8_t region_[16384];
    ItemTypeTable* types_ = nullptr;
    std::optional<gizmo_test::LevelSpecials> specials_;
    int32_t savedItemType_ = -1;
};

TEST_F(ComplexRewardTest, TheRewardDropsOnTheGroundOnceEveryItemPartIsCollected)
{
    Coin("coin1", 0.0f);
    Coin("coin2", 1.0f);
    Part("chest", 2.0f);
    ComplexGizmoDef* def = Definition("Hoard", {{"coin1", 0}, {"coin2", 0}, {"chest", 0}});
    ComplexGizmo* c = Complex("HoardA", def, 4.0f);
    c->position[1] = 3.1f;
    const int32_t key = ComplexGizmo_ItemTypeByName("Key");
    ASSERT_GE(key, 0);
    c->rewardItem = key;
    ComplexGizmos_Build(&world, false);
    ASSERT_EQ(c->parts.size(), 3u);
    auto* coin1 = dynamic_cast<GizItem*>(c->parts[0]);
    auto* coin2 = dynamic_cast<GizItem*>(c->parts[1]);
    ASSERT_NE(coin1, nullptr);
    ASSERT_NE(coin2, nullptr);
    TestGizmo* chestPart = static_cast<TestGizmo*>(c->parts[2]);
    auto* m = Complexes();
    const size_t keysBefore = Made("Key").size();

    coin1->flags2 |= kGizItemPickedUp;
    m->PostUpdate(&world, 0.0f);
    EXPECT_EQ(Made("Key").size(), keysBefore);
    EXPECT_EQ(ComplexGizmo_IsRewardReady(c), 0);
    coin2->flags2 |= kGizItemPickedUp;
    // Ready only once no other part shows.
    EXPECT_EQ(ComplexGizmo_IsRewardReady(c), 0);
    chestPart->SetVisible(0);
    EXPECT_EQ(ComplexGizmo_IsRewardReady(c), 1);
    EXPECT_EQ(ComplexGizmo_IsRewardReady(chestPart), 0);
    m->PostUpdate(&world, 0.0f);
    const std::vector<GizItem*> keys = Made("Key");
    ASSERT_EQ(keys.size(), keysBefore + 1);
    GizItem* reward = keys.back();
    // Made on the ground below the complex gizmo (placing moves no item), kept there as its home.
    EXPECT_FLOAT_EQ(reward->position[0], 4.0f);
    EXPECT_NEAR(reward->position[1], 3.0f, 1e-4f);
    EXPECT_EQ(std::vector<float>(reward->home, reward->home + 3),
              std::vector<float>(reward->position, reward->position + 3));
    EXPECT_EQ(c->rewardItem, -1);
    m->PostUpdate(&world, 0.0f);
    EXPECT_EQ(Made("Key").size(), keysBefore + 1);
}
} // namespace
