/*
 * Checks ladder gizmos through what they draw, load, save and hand out as build pieces. The
 * fixture makes six piece specials, then the gizmo system, and Make adds a ladder to its manager.
 * The scene records what is drawn, and Drawn and Rows turn that into heights and piece numbers to
 * compare. The record grows until scene.Clear, so a test clears it before drawing again. Expected
 * lengths are multiples of 0.0762, the rise of one unit of ladder height.
 */
#include "game/gizmos/GizmoLadder.h"

#include "game/gizmos/GizmoBuildIt.h"
#include "game/gizmos/GizmoFileBytes_test.h"
#include "game/gizmos/GizmoProgress.h"
#include "game/gizmos/GizmoSceneSpecialTestSupport_test.h"
#include "game/gizmos/GizmoTestSupport_test.h"
#include "game/gizmos/LitDrawTestSupport_test.h"
#include "game/gizmos/GizmoWorld.h"
#include "game/basics/GameRandom.h"
#include "ry2api/rycore/ryangle.h"
#include "ry2api/rycore/rymaths.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace {
using namespace gizmo_test;

constexpr GizmoTypeTableRow kLadderTypes[] = {{RegisterTestA, nullptr}, {Ladder_Register, nullptr}, {nullptr, nullptr}};
constexpr int32_t kTypeLadder = 1;
// Tests expect these positions as piece numbers: 0 base, 1 top, and 2 to 5 the pieces of 1, 2, 4
// and 8 units. Reordering the names breaks the expected lists.
const char* const kPieceNames[] = {"ladderbase", "laddertop", "ladder1", "ladder2", "ladder4", "ladder8"};

// The pieces are level specials of their names, each its row in the type's list.
KuboSpecial* gPieces[std::size(kPieceNames)] = {};
int32_t Row(KuboSpecial* s)
{
    for (size_t i = 0; i < std::size(gPieces); ++i)
        if (gPieces[i] == s)
            return static_cast<int32_t>(i);
    return -1;
}

class LadderTest : public GizmoFixture {
protected:
    const GizmoTypeTableRow* Types() const override { return kLadderTypes; }
    void SetUp() override
    {
        // Kept before the base fixture runs, as the tests find kTypeLadder in this global
        // afterwards and TearDown must restore the old value.
        savedId_ = GizmoLadder_TypeId;
        current = this;
        Ladder_InitDefault();
        // Each piece's object has a bounding sphere of radius 0.1.
        for (size_t i = 0; i < std::size(kPieceNames); ++i)
            gPieces[i] = scene.Piece(specials, kPieceNames[i], 0.1f);
        GizmoFixture::SetUp();
    }
    void TearDown() override
    {
        GizmoFixture::TearDown();
        GizmoLadder_TypeId = savedId_;
        GizmoLadder_SetTypes(nullptr);
        current = nullptr;
    }
    GizmoLadderManager* Ladders() { return static_cast<GizmoLadderManager*>(GizmoSys_GetManager(sys, kTypeLadder)); }
    // Fields are set by hand before Reset, which looks the type name up; an unknown name leaves a
    // null type. The ladder stands at y 1, so the world heights expected below start from 1.
    GizmoLadder* Make(uint8_t height, const char* type = "DEFAULT")
    {
        const float at[3] = {0.0f, 1.0f, 0.0f};
        auto* g = static_cast<GizmoLadder*>(GizmoManager::CreateGizmo(Ladders(), &world, at, 0, 0));
        g->height = height;
        g->showFlags = 1;
        std::strcpy(g->typeName, type);
        g->Reset(&world);
        return g;
    }
    // The pieces drawn since the last Clear: {row, height}, in order.
    std::vector<std::pair<int32_t, float>> Drawn() const
    {
        std::vector<std::pair<int32_t, float>> r;
        for (const LitDraw& d : scene.Draws())
            r.push_back({d.piece, d.at[1]});
        return r;
    }
    std::vector<int32_t> Rows() const
    {
        std::vector<int32_t> r;
        for (const auto& d : Drawn())
            r.push_back(d.first);
        return r;
    }
    LevelSpecialList specials{world};
    LitDrawScene scene;
    static inline LadderTest* current = nullptr;

private:
    int32_t savedId_ = -1;
};

// A ladder on a moving object stands where the object is: its frame is the object's placement,
// read onto the identity (not onto whatever the stack held).
TEST_F(LadderTest, ALadderOnAMovingObjectTakesItsPlacement)
{
    GizmoLadder* g = Make(3);
    float objectMatrix[16];
    RyMtxSetIdentity(objectMatrix);
    RyMtxRotateY(objectMatrix, 16384);
    objectMatrix[12] = 5.0f;
    objectMatrix[13] = 2.0f;
    SceneSpecial object(objectMatrix);
    ObjectLink_AttachSpecial(g, object, false);
    ASSERT_NE(g->objectLink, nullptr);
    Ladders()->PostUpdate(&world, 0.0f);
    // The ladder was made at y 1 and the object is at y 2. The result is 2, not 3: the object's
    // placement replaces the ladder's own.
    EXPECT_FLOAT_EQ(g->position[0], 5.0f);
    EXPECT_FLOAT_EQ(g->position[1], 2.0f);
    EXPECT_FLOAT_EQ(g->position[2], 0.0f);
    ObjectLink_Free(g);
}

TEST_F(LadderTest, Stacking)
{
    EXPECT_EQ(GizmoLadder_TypeId, kTypeLadder);
    GizmoLadder* l = Make(6);
    ASSERT_NE(l->type, nullptr);
    EXPECT_NEAR(l->climbHeight, 6 * 0.0762f, 1e-6f);
    Ladders()->Draw(&world, 0.0f);
    // Height 6 is base and top alone, with the top 3 units up: 3 * 0.0762 = 0.2286.
    EXPECT_EQ(Rows(), (std::vector<int32_t>{0, 1}));
    EXPECT_NEAR(Drawn()[1].second - Drawn()[0].second, 0.2286f, 1e-5f);
    scene.Clear();
    l->height = 7;
    Ladders()->Draw(&world, 0.0f);
    EXPECT_EQ(Rows(), (std::vector<int32_t>{0, 2, 1}));
    scene.Clear();
    l->height = 21;
    Ladders()->Draw(&world, 0.0f);
    // Of 21 units the base takes 3 and the top 3. The other 15 split into 8 + 4 + 2 + 1, largest
    // first, and the top lands at 21 - 3 = 18 units.
    EXPECT_EQ(Rows(), (std::vector<int32_t>{0, 5, 4, 3, 2, 1}));
    EXPECT_NEAR(Drawn().back().second - Drawn().front().second, 18 * 0.0762f, 1e-5f);

    // Preview, with the colour's alpha; a ladder of an unknown type is neither drawn nor previewed.
    scene.Clear();
    const float at[3] = {0, 0, 0};
    // The ladder's own height is still 21; the rows are those of the 7 passed as last argument.
    // Opacity is the colour's top byte: 0x40 is 64, and 64 / 255 is about 0.25.
    EXPECT_EQ(GizmoLadderManager_DrawAt(l, at, 0, 0, 0, 1.0f, 0x40000000u, 7.0f), 1u);
    EXPECT_EQ(Rows(), (std::vector<int32_t>{0, 2, 1}));
    for (const LitDraw& d : scene.Draws())
        EXPECT_NEAR(d.opacity, 64.0f / 255.0f, 1e-6f) << "piece " << d.piece;
    GizmoLadder* odd = Make(8, "nope");
    EXPECT_EQ(odd->type, nullptr);
    EXPECT_EQ(GizmoLadderManager_DrawAt(odd, at, 0, 0, 0, 1.0f, 0, 0.0f), 0u);
    scene.Clear();
    // The ladder of unknown type is still in the manager, so the empty record covers it as well as
    // the hidden one.
    l->SetVisible(0);
    Ladders()->Draw(&world, 0.0f);
    EXPECT_TRUE(Drawn().empty());
}

TEST_F(LadderTest, RegrowsWhenShownAgain)
{
    GizmoLadder* l = Make(6);
    l->SetVisible(0);
    EXPECT_EQ(l->appearScale, 0.0f);
    // Showing the ladder does not restore its size at once; updates grow it from 0, by 0.05 for
    // the first.
    l->SetVisible(1);
    Ladders()->PostUpdate(&world, 0.016f);
    EXPECT_NEAR(l->appearScale, 0.05f, 1e-6f);
    Ladders()->Draw(&world, 0.0f);
    ASSERT_EQ(Drawn().size(), 2u);
    EXPECT_NEAR(Drawn()[1].second - Drawn()[0].second, 0.2286f * 0.05f, 1e-6f);
    // At that rate 26 updates would reach 1.3, so the exact 1 shows that growth stops at full
    // size.
    for (int i = 0; i < 25; ++i)
        Ladders()->PostUpdate(&world, 0.016f);
    EXPECT_EQ(l->appearScale, 1.0f);
}

TEST_F(LadderTest, PropertiesAndProgress)
{
    GizmoLadder* l = Make(50);
    EXPECT_FALSE(l->StepProperty(0, 1.0f));
    EXPECT_EQ(l->height, 50);
    l->height = 6;
    EXPECT_FALSE(l->StepProperty(0, -1.0f));
    EXPECT_EQ(l->height, 6);
    const float drag[3] = {0, 1, 0};
    EXPECT_TRUE(l->DragProperty(drag));
    EXPECT_EQ(l->height, 7);
    EXPECT_FALSE(l->DragProperty(nullptr));
    // The base's size slot reaches the ladder's drag; a gizmo without one refuses.
    GizmoBase* base = l;
    EXPECT_TRUE(base->AdjustSize(drag));
    EXPECT_EQ(l->height, 8);
    GizmoBase plain;
    EXPECT_FALSE(plain.AdjustSize(drag));
    // Setting a value directly is not held to the 50 that stops a step, and the fraction is
    // dropped.
    l->SetProperty(0, 60.9f);
    EXPECT_EQ(l->height, 60);
    float p[3] = {};
    // The call returns false yet still writes the bottom's position: p starts at zero and comes
    // back with y 1.
    EXPECT_FALSE(l->GetPropertyPosition(1, p));
    EXPECT_EQ(p[1], 1.0f);
    EXPECT_TRUE(l->GetPropertyPosition(0, p));
    EXPECT_NEAR(p[1], 1.0f + 60 * 0.0762f, 1e-5f);
    EXPECT_STREQ(l->GetPropertyName(1), "Bottom");

    GizmoProgress* progress = Ladders()->CreateProgress(&world);
    ASSERT_NE(progress, nullptr);
    l->SetActive(0);
    Ladders()->SaveProgress(&world, progress);
    l->SetActive(1);
    Ladders()->LoadProgress(&world, progress);
    EXPECT_EQ(l->GetOutput(0, 0), 0u);
    delete progress;
    const float at[3] = {2, 0, 0};
    auto* copy = static_cast<GizmoLadder*>(Ladders()->CloneGizmo(&world, l, at, 0, 0, 0, 0));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->height, 60);
    EXPECT_EQ(copy->type, l->type);
}

TEST_F(LadderTest, SectionVersions)
{
    // Loads a file whose ladder section holds one record. Ladders() is asked again on each call,
    // because sys is replaced before the second.
    auto read = [&](int32_t version, const Giz& records) {
        Giz section;
        section.i32(version).i32(1).raw(records.bytes.data(), records.bytes.size());
        Giz file;
        file.i32(11).section("Ladder", section).i32(0).u8(0);
        LoadGizBytes(file.bytes);
        return dynamic_cast<GizmoLadder*>(Ladders()->gizmos.Last());
    };
    std::string name = "a_ladder_named_too_long";
    // All 16 bytes hold text with no terminator. Loading keeps 15 characters, so name and type
    // each lose their last one.
    name.resize(16);
    std::string type = "default_and_more";
    Giz v2;
    v2.raw(name.data(), 16).raw(type.data(), 16).vec(4, 5, 6).u16(0x4000).u8(9).u8(0);
    GizmoLadder* l = read(2, v2);
    ASSERT_NE(l, nullptr);
    EXPECT_STREQ(l->name, "a_ladder_named_");
    EXPECT_STREQ(l->typeName, "default_and_mor");
    EXPECT_EQ(l->height, 9);
    EXPECT_EQ(l->showFlags, 0);
    EXPECT_NEAR(l->climbHeight, 9 * 0.0762f, 1e-6f);

    GizmoSys_Destroy(sys);
    sys = CreateGizmoSys(&world, &cursor, &end);
    Giz v3;
    // Version 3 carries a second name and position after the ladder's own fields, and these win: y
    // ends as 2, not 5.
    v3.raw(name.data(), 16).raw(type.data(), 16).vec(4, 5, 6).u16(0).u8(8).u8(1).str("common").vec(1, 2, 3).u8(1).u8(0).i32(0).u8(0);
    l = read(3, v3);
    ASSERT_NE(l, nullptr);
    EXPECT_STREQ(l->name, "common");
    EXPECT_EQ(l->position[1], 2.0f);
    EXPECT_EQ(sys->errorText[0], 0);
}
TEST_F(LadderTest, BuildPiecesScatterTheSameWayEveryTime)
{
    GizmoLadder* l = Make(10);
    EXPECT_TRUE(l->HasBuildPieces());
    const uint32_t seed = Game_GetRandomSeed();
    GizBuildItArray* a = l->BuildPieces(&world, nullptr, 0);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(Game_GetRandomSeed(), seed); // the game's seed is given back
    ASSERT_EQ(a->entries.size(), 6u);
    EXPECT_EQ(a->owner, l);
    // Height 10 leaves 4 units between base and top. The drawn stack prefers large pieces, but
    // here four single ones are used, and the top ends at 1 + 7 * 0.0762 = 1.5334.
    const std::vector<int32_t> rows = {0, 2, 2, 2, 2, 1};
    const float ends[] = {1.0f, 1.2286f, 1.3048f, 1.381f, 1.4572f, 1.5334f};
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(Row(a->entries[i].object), rows[i]);
        EXPECT_NEAR(a->entries[i].endMatrix[13], ends[i], 1e-4f);
        // Scattered in front of the ladder, within 0.6 of the point 0.4 before it.
        const float dx = a->entries[i].startMatrix[12], dz = a->entries[i].startMatrix[14] + 0.4f;
        EXPECT_LE(dx * dx + dz * dz, 0.36f + 1e-4f);
        EXPECT_EQ(std::memcmp(a->entries[i].currentMatrix, a->entries[i].startMatrix, sizeof(float) * 16), 0);
    }
    // Copied out, because the next call refills the same list.
    std::vector<float> starts;
    for (const GizBuildItItem& e : a->entries)
        starts.insert(starts.end(), {e.startMatrix[12], e.startMatrix[13], e.startMatrix[14]});
    // Moves the game's random sequence on, so equal starts afterwards show that the scatter does
    // not depend on it.
    Game_Random();
    GizBuildItArray* again = l->BuildPieces(&world, a, 0); // the same count: the list is reused
    ASSERT_EQ(again, a);
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(again->entries[i].startMatrix[12], starts[i * 3]);
        EXPECT_EQ(again->entries[i].startMatrix[13], starts[i * 3 + 1]);
        EXPECT_EQ(again->entries[i].startMatrix[14], starts[i * 3 + 2]);
    }
    // Mode 1: each piece rises from below by the stack's height plus the top's radius.
    again = l->BuildPieces(&world, again, 1);
    ASSERT_NE(again, nullptr);
    // The stack is 0.5334 high and the radius 0.1, so base and top both start 0.6334 lower: at
    // 0.3666 and 0.9.
    EXPECT_NEAR(again->entries[0].startMatrix[13], 1.0f - (0.5334f + 0.1f), 1e-4f);
    EXPECT_NEAR(again->entries[5].startMatrix[13], 1.5334f - (0.5334f + 0.1f), 1e-4f);
    // A short ladder has its base and top; another height makes a new list.
    l->height = 6;
    GizBuildItArray* shortOne = l->BuildPieces(&world, again, 0);
    ASSERT_NE(shortOne, nullptr);
    EXPECT_EQ(shortOne->entries.size(), 2u);
    delete shortOne;
    // Without a type there are no pieces.
    GizmoLadder* odd = Make(10, "nope");
    EXPECT_EQ(odd->BuildPieces(&world, nullptr, 0), nullptr);
}
} // namespace
