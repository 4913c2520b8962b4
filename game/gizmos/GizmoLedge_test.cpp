/*
 * Exercises ledge gizmos in a small test world: bounds, snapping of neighbours, loading of several
 * section layouts, outputs, progress, drawing and the search for a grab point. LedgeTest supplies
 * Make for ledges built by hand and Read for ledges loaded from bytes; LedgeGrabTest adds Find,
 * which runs the grab search on a point that the search itself moves. Ledges belong to the manager
 * of the current gizmo system, so a test that reads several sections replaces that system between
 * reads. The type id, the piece table and the player slots are globals, so they are copied first
 * and put back afterwards.
 */
#include "game/gizmos/GizmoLedge.h"
#include "game/gizmos/GizmoLedgeHang.h"
#include "game/characters/Players.h"
#include "game/characters/CharacterInstance.h"
#include "game/gizmos/GizmoLedgeGrab.h"

#include "game/gizmos/GizmoFileBytes_test.h"
#include "game/gizmos/GizmoProgress.h"
#include "game/gizmos/GizmoSceneSpecialTestSupport_test.h"
#include "game/gizmos/GizmoTestSupport_test.h"
#include "game/gizmos/LitDrawTestSupport_test.h"
#include "ry2api/rycore/ryangle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {
using namespace gizmo_test;

// Row order fixes the type index: the ledge stands in row 1 behind a test type, which is why
// kTypeLedge is 1. The pair of nulls ends the table.
constexpr GizmoTypeTableRow kLedgeTypes[] = {{RegisterTestA, nullptr}, {Ledge_Register, nullptr}, {nullptr, nullptr}};
constexpr int32_t kTypeLedge = 1;


class LedgeTest : public GizmoFixture {
protected:
    const GizmoTypeTableRow* Types() const override { return kLedgeTypes; }
    void SetUp() override
    {
        // The id and the piece table outlive a test, so both are copied before the base SetUp
        // builds a system that can overwrite them.
        savedId_ = GizmoLedge_TypeId;
        std::memcpy(savedTable_, gLedgePieceTable, sizeof savedTable_);
        current = this;
        GizmoFixture::SetUp();
    }
    void TearDown() override
    {
        // The base tears its system down while the id and table it ran with are still in place;
        // the saved values go back after that.
        GizmoFixture::TearDown();
        GizmoLedge_TypeId = savedId_;
        std::memcpy(gLedgePieceTable, savedTable_, sizeof savedTable_);
        current = nullptr;
    }
    GizmoLedgeManager* Ledges() { return static_cast<GizmoLedgeManager*>(GizmoSys_GetManager(sys, kTypeLedge)); }
    GizmoLedge* Make(char key, float x = 0.0f, float y = 0.0f, uint16_t yaw = 0, const char* name = "")
    {
        const float at[3] = {x, y, 0.0f};
        auto* g = static_cast<GizmoLedge*>(GizmoManager::CreateGizmo(Ledges(), &world, at, yaw, 0));
        // The key goes in after CreateGizmo, so Reset has to follow: it turns the key into a piece
        // kind, and an unknown key such as 'z' becomes '2' there.
        g->key = static_cast<uint8_t>(key);
        std::strcpy(g->name, name);
        g->Reset(&world);
        return g;
    }
    GizmoLedge* Read(int32_t version, const Giz& records, int32_t count)
    {
        // The count is written apart from the records, so a test can promise more records than the
        // bytes hold.
        Giz section;
        section.i32(version).i32(count).raw(records.bytes.data(), records.bytes.size());
        Giz file;
        file.i32(11).section("Ledge", section).i32(0).u8(0);
        LoadGizBytes(file.bytes);
        // This is the head of the manager's list, so it is the first record's ledge just when the
        // system held no ledges before the read. An empty list gives null.
        return dynamic_cast<GizmoLedge*>(Ledges()->gizmos.First());
    }
    // Appends the common record: name, position (x, 2, 3) and fixed trailing fields. In the
    // version 6 and 7 sections it follows the ledge's own fields, so callers pass a Giz that
    // already holds those.
    static Giz& Common(Giz& g, const std::string& name, float x) { return g.str(name).vec(x, 2, 3).u8(1).u8(0).i32(0).u8(0); }
    // Pads a name with zero bytes to the eight-byte field of the old layouts; a longer name would
    // be cut to eight.
    static std::string Fixed(const std::string& s)
    {
        std::string r = s;
        r.resize(8, '\0');
        return r;
    }

    static inline LedgeTest* current = nullptr;

private:
    int32_t savedId_ = -1;
    LedgePieceKind savedTable_[kLedgePieceKinds];
};

TEST_F(LedgeTest, BoundsAndPlacement)
{
    EXPECT_EQ(GizmoLedge_TypeId, kTypeLedge);
    GizmoLedge* a = Make('4', 0.0f, 1.0f);
    // The '4' piece reaches 0.1524 to either side of its origin, and the bounds add 0.05 on every
    // axis: 0.1524 + 0.05 = 0.2024 in x, and 1.0 - 0.05 = 0.95 for the lower y.
    EXPECT_NEAR(a->boundsMin[0], -0.2024f, 1e-5f);
    EXPECT_NEAR(a->boundsMin[1], 0.95f, 1e-5f);
    EXPECT_NEAR(a->boundsMin[2], -0.05f, 1e-5f);
    EXPECT_NEAR(a->boundsMax[0], 0.2024f, 1e-5f);
    EXPECT_NEAR(a->boundsMax[1], 1.05f, 1e-5f);
    EXPECT_NEAR(a->boundsMax[2], 0.05f, 1e-5f);

    GizmoLedge* origin = Make('4');
    GizmoLedge* before = Make('2', 5.0f, 5.0f, 0x1234);
    ASSERT_EQ(GizmoLedge_PlaceAtStart(origin, before), 1);
    // The '2' piece is half as long, 0.0762 from centre to end, so its centre lands at -(0.1524 +
    // 0.0762) = -0.2286. Its old position and yaw are dropped in favour of the origin's.
    EXPECT_NEAR(before->position[0], -0.2286f, 1e-5f);
    EXPECT_NEAR(before->position[1], 0.0f, 1e-6f);
    EXPECT_NEAR(before->position[2], 0.0f, 1e-6f);
    EXPECT_EQ(before->angleY, 0);

    GizmoLedge* inner = Make('i');
    GizmoLedge* after = Make('4');
    ASSERT_EQ(GizmoLedge_PlaceAtEnd(inner, after), 1);
    // The corner turns the run by a quarter circle, 0x4000 of 0x10000, and the piece placed at its
    // end takes on that yaw.
    EXPECT_EQ(after->angleY, 0x4000);
    // Its start point meets the corner's end point.
    float s[3];
    after->ToWorld(after->Kind().start, s);
    EXPECT_NEAR(s[0], 0.0f, 1e-5f);
    EXPECT_NEAR(s[2], -0.1524f, 1e-5f);

    // Two corners never meet; the neighbour stays where it was.
    GizmoLedge* outer = Make('o', 3.0f);
    EXPECT_EQ(GizmoLedge_PlaceAtEnd(inner, outer), 0);
    EXPECT_EQ(GizmoLedge_PlaceAtStart(inner, outer), 0);
    EXPECT_EQ(outer->position[0], 3.0f);

    // An unknown key is the '2' piece.
    GizmoLedge* odd = Make('z');
    EXPECT_EQ(odd->key, '2');
    EXPECT_EQ(odd->kind, 2);
}

TEST_F(LedgeTest, ApplyPlacementWalksTheChainOfAnInstance)
{
    GizmoLedge* a = Make('2', 0, 0, 0, "a");
    GizmoLedge* b = Make('4', 0, 0, 0, "b");
    GizmoLedge* c = Make('8', 0, 0, 0, "c");
    // The links are set by hand on both sides, because the chain walk follows these pointers and
    // no load has run to fill them.
    a->endNeighbour = b;
    b->startNeighbour = a;
    b->endNeighbour = c;
    c->startNeighbour = b;
    b->OnPlacementChanged(); // no instance: nothing
    EXPECT_EQ(a->position[0], 0.0f);
    // A template marks b as part of an instance, which is what lets the placement spread. It goes
    // both ways from b at the origin: a ends at -(0.1524 + 0.0762) and c at 0.1524 + 0.3048, half
    // of '4' plus half of '8'.
    b->templateGizmo = a;
    b->OnPlacementChanged();
    EXPECT_NEAR(a->position[0], -0.2286f, 1e-5f);
    EXPECT_NEAR(c->position[0], 0.1524f + 0.3048f, 1e-5f);
}

TEST_F(LedgeTest, SectionVersions)
{
    // Version 4: old names and neighbour indexes, flags 0 become both end stops; no common record.
    Giz v4;
    // After the key come the start and end neighbour as list indexes, with -1 for none, then the
    // flags. The temporary behind data() lives until the end of the statement, long enough for raw
    // to read it.
    v4.raw(Fixed("first").data(), 8).vec(1, 2, 3).u16(0x4000).i8('4').i16(1).i16(-1).u8(0).u8(0);
    v4.raw(Fixed("second").data(), 8).vec(4, 5, 6).u16(0).i8('2').i16(-1).i16(0).u8(LedgeFlag_Hot).u8(0);
    GizmoLedge* first = Read(4, v4, 2);
    ASSERT_NE(first, nullptr);
    auto* second = static_cast<GizmoLedge*>(CSListHeader<GizmoBase>::Next(first));
    ASSERT_NE(second, nullptr);
    EXPECT_STREQ(first->name, "first");
    EXPECT_EQ(first->ledgeFlags, 0x06);
    // The second record already carried the hot flag, so 0x07 shows that the two end stops (0x06)
    // are added to the stored flags and do not replace them.
    EXPECT_EQ(second->ledgeFlags, 0x07);
    EXPECT_EQ(first->angleY, 0x4000);
    EXPECT_EQ(first->position[2], 3.0f);
    // Index links: first's start is list entry 1, second's end is entry 0.
    EXPECT_EQ(first->startNeighbour, second);
    EXPECT_EQ(second->endNeighbour, first);
    EXPECT_EQ(first->endNeighbour, nullptr);

    // Version 7 keeps its flags; names link, a name that matches nothing leaves the link null.
    GizmoSys_Destroy(sys);
    sys = CreateGizmoSys(&world, &cursor, &end);
    Giz v7;
    // Angle and key are followed by the start name, the end name and the flags. The inner call
    // writes these before Common appends the name "left", so the bytes stand in file order.
    Common(v7.u16(0).i8('4').str("").str("right").u8(0).str(""), "left", 1);
    Common(v7.u16(0).i8('4').str("left").str("nobody").u8(LedgeFlag_NoPlayers).str(""), "right", 2);
    GizmoLedge* left = Read(7, v7, 2);
    ASSERT_NE(left, nullptr);
    auto* right = static_cast<GizmoLedge*>(CSListHeader<GizmoBase>::Next(left));
    ASSERT_NE(right, nullptr);
    EXPECT_EQ(left->ledgeFlags, 0);
    EXPECT_EQ(right->ledgeFlags, LedgeFlag_NoPlayers);
    EXPECT_EQ(left->endNeighbour, right);
    EXPECT_EQ(right->startNeighbour, left);
    EXPECT_EQ(right->endNeighbour, nullptr);
    // A name without a match leaves the index at its "none" value as well as the pointer at null.
    EXPECT_EQ(right->endIndex, kLedgeNoIndex);

    // Version 6 carries name and position twice; the common record wins.
    GizmoSys_Destroy(sys);
    sys = CreateGizmoSys(&world, &cursor, &end);
    Giz v6;
    // The ledge's own fields say "inner" at (9, 9, 9) and the common record says "outer" at x = 7,
    // so the result shows which of the two was kept.
    v6.raw(Fixed("inner").data(), 8).vec(9, 9, 9).u16(0).i8('e').raw(Fixed("").data(), 8).raw(Fixed("").data(), 8);
    Common(v6.u8(LedgeFlag_Hidden).str(""), "outer", 7);
    GizmoLedge* g = Read(6, v6, 1);
    ASSERT_NE(g, nullptr);
    EXPECT_STREQ(g->name, "outer");
    EXPECT_EQ(g->position[0], 7.0f);
    EXPECT_EQ(g->ledgeFlags, LedgeFlag_Hidden);
    EXPECT_EQ(sys->errorText[0], 0);

    // A cut section ends the read cleanly.
    GizmoSys_Destroy(sys);
    sys = CreateGizmoSys(&world, &cursor, &end);
    Giz cut;
    // The section claims three records but stops inside the first, after the angle, the key and
    // one more byte. The read must come back, with at most one ledge in the list.
    cut.u16(1).i8('4').u8(40);
    Read(7, cut, 3);
    int32_t n = 0;
    for (GizmoBase* it = Ledges()->gizmos.First(); it; it = CSListHeader<GizmoBase>::Next(it))
        ++n;
    EXPECT_LE(n, 1);
}

TEST_F(LedgeTest, LinksNeedBothSidesAndRingsBreak)
{
    // Two ledges naming each other as start neighbours keep neither link.
    GizmoLedge* a = Make('4', 0, 0, 0, "a");
    GizmoLedge* b = Make('4', 0, 0, 0, "b");
    // Without indexes the names alone decide the links that EndLoad makes.
    for (GizmoLedge* l : {a, b})
        l->startIndex = l->endIndex = kLedgeNoIndex;
    std::strcpy(a->startName, "B");
    std::strcpy(b->startName, "a");
    Ledges()->EndLoad(&world);
    EXPECT_EQ(a->startNeighbour, nullptr);
    EXPECT_EQ(b->startNeighbour, nullptr);

    // A piece naming itself links to nothing.
    std::strcpy(a->endName, "a");
    // The start names from the first case are emptied so that they cannot make links of their own
    // in the next load.
    a->startName[0] = 0;
    b->startName[0] = 0;
    Ledges()->EndLoad(&world);
    EXPECT_EQ(a->endNeighbour, nullptr);

    // A closed ring of three opens at one start link, so every walk ends.
    GizmoLedge* c = Make('4', 0, 0, 0, "c");
    c->startIndex = c->endIndex = kLedgeNoIndex;
    // Read by column, a runs to b, b to c and c back to a, and the start names agree with that.
    // Each link is therefore confirmed from both sides, and nothing but the ring check can refuse
    // one.
    const char* ends[] = {"b", "c", "a"};
    const char* starts[] = {"c", "a", "b"};
    GizmoLedge* ring[] = {a, b, c};
    for (int i = 0; i < 3; ++i) {
        std::strcpy(ring[i]->endName, ends[i]);
        std::strcpy(ring[i]->startName, starts[i]);
    }
    Ledges()->EndLoad(&world);
    int32_t open = 0;
    for (GizmoLedge* l : ring) {
        int32_t steps = 0;
        // The cap of ten steps makes a ring that stayed closed fail the check below instead of
        // hanging the test. In the opened ring the walks take 0, 1 and 2 steps from a, b and c.
        for (GizmoLedge* p = l->startNeighbour; p && steps < 10; p = p->startNeighbour)
            ++steps;
        EXPECT_LT(steps, 3);
        open += l->startNeighbour ? 0 : 1;
    }
    EXPECT_EQ(open, 1);
    EXPECT_EQ(a->startNeighbour, nullptr);
    // The cut is made on both sides: a loses its start and c loses its end, while the links
    // between a and b and between b and c remain.
    EXPECT_EQ(c->endNeighbour, nullptr);
    EXPECT_EQ(b->startNeighbour, a);

    // Removing a piece clears the links to it.
    Ledges()->OnGizmoRemoved(a);
    EXPECT_EQ(b->startNeighbour, nullptr);
}

TEST_F(LedgeTest, Outputs)
{
    GizmoLedge* a = Make('4', 0, 0, 0, "a");
    GizmoLedge* b = Make('4', 0, 0, 0, "b");
    GizmoLedge* c = Make('4', 0, 0, 0, "c");
    a->endNeighbour = b;
    b->startNeighbour = a;
    EXPECT_STREQ(a->GetOutputName(3), "SetOccupied");
    EXPECT_EQ(a->GetOutputName(5), nullptr);
    EXPECT_EQ(a->GetOutput(0, 0), 1u);
    EXPECT_EQ(a->GetOutput(1, 0), 0u);
    // Players in the Ledge action on b in slots 2 and 5; slot 3 stands on b in another action.
    const int32_t keptAction = gLedgeHangIds.ledgeAction;
    // While the ledge action is still -1 the ids are installed, since the hangers below copy that
    // id and would otherwise carry -1 as their action.
    if (keptAction == -1)
        LedgeHang_InstallIds();
    CharacterInstance* keptSlots[kMaxPlayers];
    std::memcpy(keptSlots, PlayerSlots, sizeof keptSlots);
    CharacterInstance hangers[3];
    for (int i = 0; i < 3; ++i) {
        hangers[i].typeBlock.action.id = static_cast<int16_t>(i == 1 ? gLedgeHangIds.jumpAction : gLedgeHangIds.ledgeAction);
        hangers[i].actionGizmo = Gizmo_Handle(b);
    }
    PlayerSlots[2] = &hangers[0];
    PlayerSlots[3] = &hangers[1];
    PlayerSlots[5] = &hangers[2];
    // Output 1 asks for at least one hanging player on this ledge, output 2 for at least two.
    // Outputs 3 and 4 ask the same of the whole linked chain, so a answers 1 through b while c,
    // linked to nothing, answers 0.
    EXPECT_EQ(b->GetOutput(1, 0), 1u);
    EXPECT_EQ(b->GetOutput(2, 0), 1u);
    EXPECT_EQ(a->GetOutput(1, 0), 0u);
    EXPECT_EQ(a->GetOutput(3, 0), 1u);
    EXPECT_EQ(a->GetOutput(4, 0), 1u);
    EXPECT_EQ(c->GetOutput(3, 0), 0u);
    // One hanger is left in slot 2. Slot 3 still points at b but in the jump action, so the drop
    // to 0 proves that it is not counted.
    PlayerSlots[5] = nullptr;
    EXPECT_EQ(b->GetOutput(2, 0), 0u);
    EXPECT_EQ(a->GetOutput(4, 0), 0u);
    // Inactive: every output 0, even with a player hanging.
    b->SetActive(0);
    EXPECT_EQ(b->GetOutput(1, 0), 0u);
    EXPECT_EQ(b->GetOutput(0, 0), 0u);
    // The slots point at hangers on this test's stack, so the old pointers must return before the
    // function ends. EXPECT failures do not leave early, which means this line is reached.
    std::memcpy(PlayerSlots, keptSlots, sizeof keptSlots);
    gLedgeHangIds.ledgeAction = keptAction;
}

TEST_F(LedgeTest, ProgressAndDrawing)
{
    // With no ledges there is nothing to store, so no progress is created, and saving and loading
    // must both accept the null that results.
    EXPECT_EQ(Ledges()->CreateProgress(&world), nullptr);
    Ledges()->SaveProgress(&world, nullptr);
    Ledges()->LoadProgress(&world, nullptr);

    GizmoLedge* a = Make('4', 1.0f, 0, 0, "a");
    GizmoLedge* b = Make('2', 2.0f, 0, 0, "b");
    GizmoLedge* hidden = Make('2', 3.0f, 0, 0, "h");
    hidden->ledgeFlags = LedgeFlag_Hidden;
    b->ledgeFlags = LedgeFlag_Hot;
    // The level's piece models (drawn as pieces 0, 1, 2); the second kind has no hot model of its own.
    LevelSpecialList specials{world};
    LitDrawScene scene;
    // The order of these calls gives the numbers 0, 1 and 2 that the draw records are compared
    // with below.
    KuboSpecial* const one = scene.Piece(specials, "ledge_1");
    KuboSpecial* const two = scene.Piece(specials, "ledge_2");
    KuboSpecial* const oneHot = scene.Piece(specials, "ledge_1_hot");
    GizmoProgress* progress = Ledges()->CreateProgress(&world);
    ASSERT_NE(progress, nullptr);
    a->SetActive(0);
    b->SetVisible(0);
    Ledges()->SaveProgress(&world, progress);
    // Setting defaults has to accept null as well.
    GizmoLedge_SetProgressDefaults(&world, nullptr);
    // Both ledges are switched back after the save, so the checks below pass only if LoadProgress
    // really writes the saved bits.
    a->SetActive(1);
    b->SetVisible(1);
    Ledges()->LoadProgress(&world, progress);
    EXPECT_EQ(a->flags & kGizmoActive, 0u);
    EXPECT_EQ(b->flags & kGizmoVisible, 0u);
    EXPECT_EQ(gLedgePieceTable[1].piece, one);
    EXPECT_EQ(gLedgePieceTable[1].hot, oneHot);
    EXPECT_EQ(gLedgePieceTable[2].hot, two); // falls back to the piece special
    b->SetVisible(1);
    Ledges()->Draw(&world, 0.0f);
    std::vector<LitDraw> drawn = scene.Draws();
    // Two of three ledges are drawn: a is inactive but still visible, and the third is skipped
    // because of its hidden flag.
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[0].piece, 0) << "ledge_1";
    EXPECT_EQ(drawn[1].piece, 1) << "ledge_2, its kind's hot model";
    EXPECT_EQ(drawn[1].at[0], 2.0f);
    EXPECT_EQ(drawn[1].opacity, 1.0f);
    scene.Clear();
    const float at[3] = {5, 0, 0};
    // The preview uses the position passed in, 5, and not the ledge's own 1. The top byte of the
    // colour is its opacity: 0x80 is 128, hence 128/255.
    EXPECT_EQ(GizmoLedgeManager_DrawAt(a, at, 0, 0, 0, 1.0f, 0x80FFFFFFu), 1u);
    drawn = scene.Draws();
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].at[0], 5.0f);
    EXPECT_NEAR(drawn[0].opacity, 128.0f / 255.0f, 1e-6f) << "a preview is faded";
    // No model was added for the '8' piece, so nothing can be drawn and the result is 0, as it is
    // for a null ledge.
    GizmoLedge* none = Make('8');
    EXPECT_EQ(GizmoLedgeManager_DrawAt(none, at, 0, 0, 0, 1.0f, 0), 0u);
    EXPECT_EQ(GizmoLedgeManager_DrawAt(nullptr, at, 0, 0, 0, 1.0f, 0), 0u);
    // CreateProgress hands its result to the caller, who has to delete it.
    delete progress;

    // The clone takes flags and key from b but its yaw from the argument, and it is entered in the
    // manager's list.
    GizmoLedge* copy = static_cast<GizmoLedge*>(Ledges()->CloneGizmo(&world, b, at, 0, 0x100, 0, 0));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->ledgeFlags, LedgeFlag_Hot);
    EXPECT_EQ(copy->key, '2');
    EXPECT_EQ(copy->angleY, 0x100);
    EXPECT_EQ(GizmoManager_Contains(Ledges(), copy), copy);
    EXPECT_EQ(GizmoManager_Contains(Ledges(), nullptr), nullptr);
}

class LedgeGrabTest : public LedgeTest {
protected:
    // Sets the member point at height 0 and searches without a box. On success point holds the
    // grab position, so tests read it after the call, and each new Find starts again from x and z.
    GizmoLedge* Find(LedgeGrabber* c, float x, float z, uint16_t* angle = nullptr, int32_t* endStop = nullptr,
                     int32_t* startStop = nullptr, GizmoLedge* only = nullptr)
    {
        point[0] = x;
        point[1] = 0.0f;
        point[2] = z;
        uint16_t a = 0xFFFF;
        GizmoLedge* l = GizmoLedge_FindGrab(c, &world, point, nullptr, nullptr, angle ? angle : &a, endStop, startStop, only);
        return l;
    }
    float point[3] = {};
};

TEST_F(LedgeGrabTest, SpanAndEndCandidates)
{
    GizmoLedge* l = Make('4');
    LedgeGrabber ai;
    uint16_t angle = 0xFFFF;
    // The piece runs along x from -0.1524 to 0.1524. The point is 0.3 in front of it, so it is
    // dropped straight onto the line at the same x.
    EXPECT_EQ(Find(&ai, 0.0f, 0.3f, &angle), l);
    EXPECT_NEAR(point[0], 0.0f, 1e-6f);
    EXPECT_NEAR(point[2], 0.0f, 1e-6f);
    EXPECT_EQ(angle, 0);
    // Past the end: only the end candidate.
    EXPECT_EQ(Find(&ai, 0.2024f, 0.0f, &angle), l);
    EXPECT_NEAR(point[0], 0.1524f, 1e-6f);
    EXPECT_EQ(angle, 0);
    // A span candidate far away beats an end candidate close by.
    GizmoLedge* far = Make('4', 0.17f, 0.0f);
    far->position[2] = -2.0f;
    far->Reset(&world);
    EXPECT_EQ(Find(&ai, 0.17f, 0.0f), far);
    EXPECT_NEAR(point[0], 0.17f, 1e-6f);
    EXPECT_NEAR(point[2], -2.0f, 1e-6f);
    // Two pieces under the point: the nearer origin wins, not the nearer line.
    far->position[0] = 0.1f;
    far->position[2] = 0.05f;
    far->Reset(&world);
    // The other piece's line is only 0.01 from the point against 0.04 for l. The origins decide,
    // though: about 0.045 to l and 0.081 to the other.
    EXPECT_EQ(Find(&ai, 0.02f, 0.04f), l);
    // Outside the box: nothing, and the point and angle stay as they were.
    const float lo[3] = {40, -1, 40}, hi[3] = {60, 1, 60};
    point[0] = 50.0f;
    point[2] = 50.0f;
    uint16_t kept = 7;
    EXPECT_EQ(GizmoLedge_FindGrab(&ai, &world, point, lo, hi, &kept, nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(point[0], 50.0f);
    EXPECT_EQ(kept, 7);
}

TEST_F(LedgeGrabTest, PlayerStops)
{
    GizmoLedge* l = Make('4');
    l->ledgeFlags = LedgeFlag_StopAtEnd;
    LedgeGrabber player;
    player.playerControlled = true;
    int32_t endStop = -1, startStop = -1;
    EXPECT_EQ(Find(&player, 0.1f, 0.2f, nullptr, &endStop, &startStop), l);
    // A stop keeps a player 0.1 short of the end: 0.1524 - 0.1 = 0.0524, and the requested 0.1 is
    // pulled back to that.
    EXPECT_NEAR(point[0], 0.0524f, 1e-5f);
    EXPECT_EQ(endStop, 1);
    EXPECT_EQ(startStop, 0);
    // Beyond the clamped end: no end candidate.
    EXPECT_EQ(Find(&player, 0.3f, 0.0f, nullptr, &endStop, &startStop), l);
    EXPECT_NEAR(point[0], 0.0524f, 1e-5f);

    // An isolated short piece with a stop is held at its middle with both stops.
    l->SetVisible(0);
    GizmoLedge* one = Make('1', 5.0f);
    // One flag is enough: the piece is set to stop at its start, yet both stops are reported. With
    // the flag cleared, the point keeps its own x of 5.03.
    one->ledgeFlags = LedgeFlag_StopAtStart;
    EXPECT_EQ(Find(&player, 5.03f, 0.1f, nullptr, &endStop, &startStop), one);
    EXPECT_NEAR(point[0], 5.0f, 1e-5f);
    EXPECT_EQ(endStop, 1);
    EXPECT_EQ(startStop, 1);
    one->ledgeFlags = 0;
    EXPECT_EQ(Find(&player, 5.03f, 0.1f, nullptr, &endStop, &startStop), one);
    EXPECT_NEAR(point[0], 5.03f, 1e-5f);
    EXPECT_EQ(endStop, 0);
    EXPECT_EQ(startStop, 0);
}

TEST_F(LedgeGrabTest, FiltersAndCameraCheck)
{
    GizmoLedge* hot = Make('4');
    hot->ledgeFlags = LedgeFlag_Hot;
    LedgeGrabber plain;
    // A hot ledge is refused to a grabber that cannot hold it. A search with no grabber, or one
    // that names this very ledge, skips that filter.
    EXPECT_EQ(Find(&plain, 0.0f, 0.1f), nullptr);
    EXPECT_EQ(Find(nullptr, 0.0f, 0.1f), hot);
    EXPECT_EQ(Find(&plain, 0.0f, 0.1f, nullptr, nullptr, nullptr, hot), hot);
    plain.holdsHot = true;
    EXPECT_EQ(Find(&plain, 0.0f, 0.1f), hot);
    // The flag is assigned, not added, so the ledge is no longer hot and only the player filter is
    // under test.
    hot->ledgeFlags = LedgeFlag_NoPlayers;
    LedgeGrabber player;
    player.playerControlled = true;
    EXPECT_EQ(Find(&player, 0.0f, 0.1f), nullptr);
    EXPECT_EQ(Find(&plain, 0.0f, 0.1f), hot);
    hot->ledgeFlags = 0;
    // The AI steered to one piece only sees that piece.
    GizmoLedge* target = Make('4', 9.0f);
    plain.moveMode = kLedgeMoveModeTarget;
    plain.moveTarget = target;
    // The target is nine units away and a nearer ledge lies right by the point, so the steering
    // alone decides the result.
    EXPECT_EQ(Find(&plain, 0.0f, 0.1f), target);
    plain.moveMode = 0;

    // Camera check: 1.0 to the side of a character with hang distance 0.3 is refused once.
    player.hangDistance = 0.3f;
    player.position[0] = -1.0f;
    player.position[2] = 0.5f;
    LedgeGrab_CameraCheck = true;
    // The first search consumes the request: it refuses the ledge and clears the global, so the
    // same call then succeeds.
    EXPECT_EQ(Find(&player, 0.0f, 0.1f), nullptr);
    EXPECT_FALSE(LedgeGrab_CameraCheck);
    EXPECT_EQ(Find(&player, 0.0f, 0.1f), hot);
}

TEST_F(LedgeGrabTest, CornersAndHang)
{
    GizmoLedge* inner = Make('i');
    LedgeGrabber ai;
    uint16_t angle = 0;
    // On the bisector of the arc: the arc's middle, angle 0x2000.
    EXPECT_EQ(Find(&ai, 0.0f, 0.0f, &angle), inner);
    // The arc has its centre at (-0.1524, -0.1524) and a radius of 0.1524. Its middle lies at 45
    // degrees, so both coordinates are about -0.1524 + 0.1078 = -0.0446.
    EXPECT_NEAR(point[0], -0.1524f + 0.1524f * std::sqrt(0.5f), 1e-4f);
    EXPECT_NEAR(point[2], -0.1524f + 0.1524f * std::sqrt(0.5f), 1e-4f);
    EXPECT_NEAR(angle, 0x2000, 2);
    // A player does not take a corner with one neighbour.
    GizmoLedge* next = Make('4');
    inner->endNeighbour = next;
    LedgeGrabber player;
    player.playerControlled = true;
    // The neighbour is hidden so that it cannot be found in the corner's place, which would
    // conceal the refusal.
    next->SetVisible(0);
    EXPECT_EQ(Find(&player, 0.0f, 0.0f), nullptr);

    // The hang lies the hang distance behind the grab point, in the piece's frame too.
    GizmoLedge* l = Make('4', 1.0f, 2.0f, 0x4000);
    LedgeGrabber c;
    c.hangDistance = 0.3f;
    c.actionObject = l;
    c.bboxMinY = 0.0f;
    c.bboxMaxY = 0.5f;
    const float grab[3] = {1.0f, 2.0f, 0.1f};
    Character_SetLedgeHang(&c, grab, 0);
    EXPECT_EQ(c.facing, 0);
    EXPECT_NEAR(c.ledgeHangPoint[2], 0.1f - 0.3f, 1e-5f);
    EXPECT_NEAR(c.ledgeHangPoint[1], 2.0f, 1e-6f);
    // Turning the local point by the piece's yaw and adding its position must give the world point
    // again; the yaw of 0x4000 exposes a wrong turning direction.
    float back[3];
    RyVecRotateY(back, c.ledgeHangLocal, l->angleY);
    EXPECT_NEAR(back[0] + l->position[0], c.ledgeHangPoint[0], 1e-5f);
    EXPECT_NEAR(back[2] + l->position[2], c.ledgeHangPoint[2], 1e-5f);
    // With the facing locked, a new grab angle of 0x4000 must leave the facing at 0.
    c.lockFacing = true;
    Character_SetLedgeHang(&c, grab, 0x4000);
    EXPECT_EQ(c.facing, 0);
    float body[3];
    Character_GetLedgeBodyPos(&c, body);
    // The body hangs below the point by the 0.5 of the character's box: 2.0 - 0.5 = 1.5.
    EXPECT_NEAR(body[1], 1.5f, 1e-5f);
    EXPECT_NEAR(body[2], c.ledgeHangPoint[2] - 0.008f, 1e-5f);
}
} // namespace
