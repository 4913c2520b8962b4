/*
 * Tests the special records from text to drawing, and the pointers that lead to collectables. The
 * record tests parse a configuration text into the fixture's world, resolve the names, and compare
 * the list or the models drawn. The pointer tests check the layout and opacity by numbers, then
 * count the world texts that the pickup manager's update leaves in a pool of their own.
 */
#include "game/pickups/PickupSpecials.h"
#include "game/pickups/PickupTestSupport_test.h"

#include "ry2api/rycore/ryparse.h"

#include <string>

using namespace pickup_test;

namespace {

// Adds a parser over in-memory text to the pickup fixture and empties the global record list after
// each test.
class PickupSpecialsTest : public PickupFixture {
public:
    void TearDown() override
    {
        // The records lie in the fixture world's buffer, so the list is emptied before the base
        // class tears down.
        gPickupSpecials = PickupSpecialSet{};
        PickupFixture::TearDown();
    }
    int32_t Read(std::string text)
    {
        // Kept in a member because the parser is handed a pointer into the text, which has to stay
        // valid until the parser is closed.
        text_ = std::move(text);
        RyParser* p = RyParOpenMem("level.txt", text_.data(), static_cast<uint32_t>(text_.size()));
        const int32_t n = Pickups_ReadSpecialDoravavu(&world, p);
        RyParClose(p);
        return n;
    }
    std::string text_;
};

TEST_F(PickupSpecialsTest, RecordLinesKeepTheirWordsAndDropWhatTheyLack)
{
    // Only the first and third lines give records. The unknown word sparkle is skipped, the name
    // longer than 31 characters is not stored and so leaves its record without a pickup, and the
    // line after the brace is never read.
    const int32_t n = Read("specialzorezir pickup mk_01 at_gizmo lift_a draw_at_end orientate\n"
                           "comment line pickup nothing\n"
                           "specialzorezir sparkle pickup mk_02 at_object nowhere at_gizmo door\n"
                           "specialzorezir pickup mk_03\n"                      // no object or gizmo
                           "specialzorezir at_gizmo g pickup\n"                 // no pickup name
                           "specialzorezir pickup mk_04 at_object missing_obj\n" // object not found
                           "specialzorezir pickup aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa at_gizmo g\n"
                           "}\n"
                           "specialzorezir pickup late at_gizmo g\n");
    ASSERT_EQ(n, 2);
    const PickupSpecialRecord* a = gPickupSpecials.first;
    EXPECT_STREQ(a->pickupName, "mk_01");
    EXPECT_STREQ(a->gizmoName, "lift_a");
    EXPECT_EQ(a->flags, kSpecialOnGizmo | kSpecialDrawAtEnd | kSpecialOrientate);
    const PickupSpecialRecord* b = a->next;
    EXPECT_STREQ(b->pickupName, "mk_02");
    EXPECT_STREQ(b->gizmoName, "door"); // the last of at_object and at_gizmo counts
    // No draw_ word was given, so the always flag is filled in.
    EXPECT_EQ(b->flags, kSpecialOnGizmo | kSpecialDrawAlways);
    EXPECT_EQ(b->next, nullptr);
}

TEST_F(PickupSpecialsTest, AGizmoBorneRecordDrawsItsPickupAtTheGizmo)
{
    GizmoPickup* pickup = Place('m', 0, 0, 0, "mk_01");
    // The gizmo is made through the manager of type 0, so resolving can find it by searching the
    // types in turn.
    TestGizmo* lift = static_cast<TestGizmo*>(GizmoManager::CreateGizmo(
        static_cast<GizmoManager*>(GizmoSys_GetManager(sys, 0)), &world, nullptr, 0, 0));
    std::strcpy(lift->name, "lift_a");
    const float at[3] = {4.0f, 5.0f, 6.0f};
    lift->SetPosition(at);
    // Both lines count, because a gizmo's name is not checked while reading; the second record's
    // lookups fail only when resolved.
    ASSERT_EQ(Read("specialzorezir pickup mk_01 at_gizmo lift_a\nspecialzorezir pickup gone at_gizmo nothing\n"), 2);
    Pickups_ResolveSpecialDoravavu(&world);
    EXPECT_EQ(gPickupSpecials.first->pickup, pickup);
    EXPECT_EQ(gPickupSpecials.first->gizmo, lift);
    EXPECT_EQ(gPickupSpecials.first->next->gizmo, nullptr);
    EXPECT_FALSE(Pickups_SpecialDrawn(gPickupSpecials.first->next));
    models->Clear();
    Pickups_DrawSpecialDoravavu(&world);
    // One draw for two records: the second has neither pickup nor gizmo. Kind m shows model 204
    // here.
    ASSERT_EQ(models->Drawn(), std::vector<int32_t>{204});
    // The pickup itself was placed at 0, so 4 and 6 can only come from the gizmo.
    EXPECT_FLOAT_EQ(models->Draws()[0].at[0], 4.0f);
    EXPECT_FLOAT_EQ(models->Draws()[0].at[2], 6.0f);
    // A kind whose model the level did not load is not drawn.
    models->Unload(204);
    models->Clear();
    Pickups_DrawSpecialDoravavu(&world);
    EXPECT_TRUE(models->Drawn().empty());
}

} // namespace

#include "game/hud/WorldText.h"
#include "game/pickups/PickupPointers.h"

namespace {

// The last case is an edge pointer: (0.1, -0.3) is on the screen, yet it moves to the lower right
// corner and shows the side glyph.
TEST(PickupPointerTest, PointersClampToTheEdgeWithTheLargerOverflowsGlyph)
{
    struct Case {
        float x, y;
        bool edge;
        float outX, outY;
        const char* glyph;
    } cases[] = {
        {0.1f, 0.2f, false, 0.1f, 0.2f, nullptr},
        {0.9f, 0.1f, false, 0.825f, 0.1f, ">"},
        {-1.5f, 0.9f, false, -0.825f, 0.825f, "<"},
        {0.1f, -0.3f, true, 0.825f, -0.825f, ">"},
    };
    for (const Case& c : cases) {
        const PickupPointerLayout l = Pickups_PointerLayout(c.x, c.y, c.edge);
        EXPECT_FLOAT_EQ(l.x, c.outX);
        EXPECT_FLOAT_EQ(l.y, c.outY);
        if (c.glyph)
            EXPECT_STREQ(l.glyph, c.glyph);
        else
            EXPECT_EQ(l.glyph, nullptr);
    }
    // The overflows are 0.075 across and 1.175 upward, so the upward glyph is expected.
    EXPECT_EQ(Pickups_PointerLayout(0.9f, 2.0f, false).glyph, gPickupPointerGlyphs[1]);
    EXPECT_FLOAT_EQ(Pickups_PointerOpacity(0.1f), 128.0f);
    // Halfway down the fade: (0.25 * -2 + 1) * 64 + 64 = 96.
    EXPECT_FLOAT_EQ(Pickups_PointerOpacity(0.5f), 96.0f);
    EXPECT_FLOAT_EQ(Pickups_PointerOpacity(2.0f), 64.0f);
}

TEST_F(PickupSpecialsTest, DetectorExtrasPointAtCollectablesNotYetOwned)
{
    std::vector<uint8_t> pool(sizeof(WorldTextEntry) * kWorldTextEntries + 64);
    uint8_t* cursor = pool.data();
    uint8_t* end = pool.data() + pool.size();
    // The pool made here lies in this test's vector, so the earlier pointer is kept and put back
    // at the end.
    WorldTextEntry* savedPool = gWorldTextPool;
    ASSERT_TRUE(WorldText_AllocPool(&cursor, &end));
    auto shown = [] {
        int32_t n = 0;
        for (int32_t i = 0; i < kWorldTextEntries; ++i)
            n += gWorldTextPool[i].inUse ? 1 : 0;
        return n;
    };
    Place('m', 100.0f, 0.5f, 100.0f, "mk");
    Place('G', 100.0f, 0.5f, 101.0f, "gb");
    gGameTimers.play.time = 0.95f; // in the blink's dark half
    Pickups()->PostUpdate(&world, 0.0f);
    EXPECT_EQ(shown(), 0);
    // Switches on two extras, one bit each; the time is unchanged, so the blink alone still hides
    // both pointers.
    gExtras.mask = 0x400 | (1ull << 37);
    Pickups()->PostUpdate(&world, 0.0f);
    EXPECT_EQ(shown(), 0); // dark half
    // 1.02 is about 0.02 into a blink period of 0.2, the lit half, so each of the two pickups gets
    // its pointer.
    gGameTimers.play.time = 1.02f;
    Pickups()->PostUpdate(&world, 0.0f);
    EXPECT_EQ(shown(), 2);
    WorldText_Clear();
    gWorldTextPool = savedPool;
}

} // namespace
