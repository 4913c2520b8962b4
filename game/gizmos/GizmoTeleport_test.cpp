#include "game/gizmos/GizmoTeleport.h"

#include "game/gizmos/GizmoFileBytes_test.h"
#include "game/gizmos/GizmoProgress.h"
#include "game/gizmos/GizmoTestSupport_test.h"
#include "ry2api/rycore/ryfile/RyFileTestSupport_test.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {
using namespace gizmo_test;

constexpr GizmoTypeTableRow kHatchTypes[] = {{RegisterTestA, nullptr}, {Teleport_Register, nullptr}, {nullptr, nullptr}};
constexpr int32_t kTypeHatch = 1;

class TeleportTest : public GizmoFixture {
public:
    const GizmoTypeTableRow* Types() const override { return kHatchTypes; }
    void SetUp() override
    {
        saved_ = gGizmoTeleport;
        GizmoFixture::SetUp();
        gGizmoTeleport = GizmoTeleportHooks{};
        gGizmoTeleport.groundHeight = [](const float* p, float, uint16_t* sx, uint16_t* sz) {
            *sx = 3;
            *sz = 4;
            return p[1] - 0.1f;
        };
    }
    void TearDown() override
    {
        GizmoFixture::TearDown();
        gGizmoTeleport = saved_;
    }
    GizmoManager* Hatches() { return GizmoSys_GetManager(sys, kTypeHatch); }
    GizmoTeleport* Make(const char* name, float x, std::vector<std::string> to = {})
    {
        auto* t = static_cast<GizmoTeleport*>(GizmoManager::CreateGizmo(Hatches(), &world, nullptr, 0, 0));
        std::strcpy(t->name, name);
        t->position[0] = x;
        for (const std::string& n : to) {
            TeleportDestination d{};
            std::strcpy(d.name, n.c_str());
            t->destinations.push_back(d);
        }
        t->Reset(&world);
        return t;
    }

private:
    GizmoTeleportHooks saved_{};
};

TEST_F(TeleportTest, AHatchStandsOnTheGroundInFrontOfItself)
{
    GizmoTeleport* t = Make("a", 1.0f);
    EXPECT_NEAR(t->outerPoint[2], -0.3f, 1e-6f);
    EXPECT_NEAR(t->innerPoint[2], 0.3f, 1e-6f);
    EXPECT_NEAR(t->outerPoint[1], -0.095f, 1e-6f);
    EXPECT_EQ(t->slopeX, 3);
    EXPECT_EQ(t->GetOutput(1, 0), 1u);
    EXPECT_STREQ(t->GetOutputName(1), "Not Occupied");
    t->options |= kTeleportOccupied;
    EXPECT_EQ(t->GetOutput(0, 0), 1u);
    EXPECT_EQ(t->GetOutput(1, 0), 0u);
    t->SetActive(1);
    EXPECT_EQ(t->GetOutput(0, 0), 0u);
    // The disable switch: asking with a differing value answers 0 and changes nothing.
    EXPECT_EQ(t->Switch(0, 1), 0u);
    EXPECT_TRUE(t->flags & kGizmoActive);
    EXPECT_EQ(t->Switch(1, 0), 1u);
    EXPECT_FALSE(t->flags & kGizmoActive);
}

TEST_F(TeleportTest, TheDestinationIsAFreeOneOrTheHatchItself)
{
    GizmoTeleport* a = Make("a", 0.0f, {"b"});
    GizmoTeleport* b = Make("b", 10.0f);
    Hatches()->EndLoad(&world);
    ASSERT_EQ(a->destinations[0].teleport, b);
    EXPECT_EQ(GizmoTeleport_PickDestination(a), b);
    b->options |= kTeleportOccupied;
    EXPECT_EQ(GizmoTeleport_PickDestination(a), a);
    // Without names: the partner when free, none when it is not, the hatch itself without one.
    EXPECT_EQ(GizmoTeleport_PickDestination(b), b);
    b->partner = a;
    EXPECT_EQ(GizmoTeleport_PickDestination(b), a);
    a->SetActive(0);
    EXPECT_EQ(GizmoTeleport_PickDestination(b), nullptr);
    // Several free ones: the random number picks.
    GizmoTeleport* c = Make("c", 20.0f);
    a->destinations.push_back({"c", c, nullptr});
    b->options &= ~kTeleportOccupied;
    static uint16_t roll;
    gGizmoTeleport.random = [] { return roll; };
    roll = 0;
    EXPECT_EQ(GizmoTeleport_PickDestination(a), b);
    roll = 65535;
    EXPECT_EQ(GizmoTeleport_PickDestination(a), c);
}

TEST_F(TeleportTest, TheSearchReachAndTheNearestPartner)
{
    GizmoTeleport* a = Make("a", 0.0f);
    GizmoTeleport* b = Make("b", 5.0f);
    GizmoTeleport* far = Make("far", 40.0f);
    float at[3] = {a->outerPoint[0] + 0.36f, a->outerPoint[1], a->outerPoint[2]};
    EXPECT_EQ(GizmoTeleport_FindAt(Hatches(), at, 0.0f, nullptr, nullptr), nullptr);
    at[0] = a->outerPoint[0] + 0.34f;
    EXPECT_EQ(GizmoTeleport_FindAt(Hatches(), at, 0.0f, nullptr, nullptr), a);
    EXPECT_EQ(GizmoTeleport_FindAt(Hatches(), at, 0.0f, b, nullptr), nullptr);
    a->options |= kTeleportOccupied;
    EXPECT_EQ(GizmoTeleport_FindAt(Hatches(), at, 0.0f, nullptr, nullptr), nullptr);
    // Hatches without names pair with the nearest other free one when progress loads.
    Hatches()->LoadProgress(&world, nullptr);
    EXPECT_EQ(a->partner, b);
    EXPECT_EQ(b->partner, far); // a was occupied
    EXPECT_EQ(far->partner, b);
    EXPECT_EQ(a->options & kTeleportOccupied, 0u); // reset
    Hatches()->LoadProgress(&world, nullptr);
    EXPECT_EQ(b->partner, a);
}

TEST_F(TeleportTest, DeletingADestinationTakesItOutOfEveryList)
{
    GizmoTeleport* a = Make("a", 0.0f, {"c", "b"});
    GizmoTeleport* b = Make("b", 5.0f, {"c"});
    GizmoTeleport* c = Make("c", 9.0f);
    Hatches()->EndLoad(&world);
    b->partner = c;
    GizmoManager::DeleteGizmo(Hatches(), c, 0);
    ASSERT_EQ(a->destinations.size(), 1u);
    EXPECT_EQ(a->destinations[0].teleport, b);
    EXPECT_TRUE(b->destinations.empty());
    EXPECT_EQ(b->partner, nullptr);
}

TEST_F(TeleportTest, TheSectionKeepsItsDestinationNames)
{
    ry::test::FileLayerRoot root;
    GizmoTeleport* a = Make("a", 0.0f, {"b", "missing"});
    a->angleY = 0x1234;
    a->options = kTeleportDirect;
    Make("b", 5.0f, {"a"});
    Hatches()->EndLoad(&world);
    ASSERT_TRUE(SaveGizmoSys(sys, &world, "lvl", nullptr));
    const std::string bytes = root.Read("lvl");
    GizmoSys_Destroy(sys);
    sys = CreateGizmoSys(&world, &cursor, &end);
    ASSERT_TRUE(LoadGizBytes(bytes));
    auto* back = dynamic_cast<GizmoTeleport*>(Gizmo_AsBase(GizmoSys_FindGizmo(sys, kTypeHatch, "a")));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->angleY, 0x1234);
    EXPECT_EQ(back->options, kTeleportDirect);
    // Only resolved names are written, and each is listed once.
    ASSERT_EQ(back->destinations.size(), 1u);
    EXPECT_STREQ(back->destinations[0].name, "b");
    ASSERT_NE(back->destinations[0].teleport, nullptr);
    EXPECT_STREQ(back->destinations[0].teleport->name, "b");

    // A negative count reads no names.
    Giz rec;
    rec.u16(0).u8(0).i8(-3).str("neg").vec(0, 0, 0).u8(1).u8(0).i32(0).u8(0);
    Giz section;
    section.i32(3).i32(1).raw(rec.bytes.data(), rec.bytes.size());
    Giz file;
    file.i32(11).section("Teleport", section).i32(0).u8(0);
    GizmoSys_Destroy(sys);
    sys = CreateGizmoSys(&world, &cursor, &end);
    ASSERT_TRUE(LoadGizBytes(file.bytes));
    auto* neg = dynamic_cast<GizmoTeleport*>(Hatches()->gizmos.First());
    ASSERT_NE(neg, nullptr);
    EXPECT_STREQ(neg->name, "neg");
    EXPECT_TRUE(neg->destinations.empty());
}

TEST_F(TeleportTest, LinksFollowTheHatchesAndFlapsCloseEachFrame)
{
    GizmoTeleport* a = Make("a", 0.0f, {"b"});
    GizmoTeleport* b = Make("b", 5.0f);
    Hatches()->EndLoad(&world);
    Hatches()->LoadProgress(&world, nullptr);
    static std::vector<std::pair<std::string, std::string>> linked;
    static std::vector<bool> disabled;
    linked.clear();
    disabled.clear();
    gGizmoTeleport.linkAI = [](uint32_t, GizmoTeleport* from, GizmoTeleport* to) -> void* {
        linked.push_back({from->name, to->name});
        return from;
    };
    gGizmoTeleport.setLinkDisabled = [](void*, bool off) { disabled.push_back(off); };
    Hatches()->OnGraphBuilt(1);
    EXPECT_EQ(linked, (std::vector<std::pair<std::string, std::string>>{{"a", "b"}, {"b", "a"}}));
    a->flapTarget = 49152;
    Hatches()->Update(&world, 0.0f);
    EXPECT_EQ(disabled, (std::vector<bool>{false, false}));
    EXPECT_EQ(a->flapTarget, 0);
    b->SetVisible(0);
    Hatches()->Update(&world, 0.0f);
    EXPECT_EQ(disabled, (std::vector<bool>{false, false, true, true}));
    // Nobody crawls: no hatch stays occupied; the marker fades in on free hatches.
    a->options |= kTeleportOccupied;
    Hatches()->PostUpdate(&world, 0.1f);
    EXPECT_EQ(a->options & kTeleportOccupied, 0u);
    EXPECT_NEAR(a->markerFade, 0.4f, 1e-6f);
    EXPECT_EQ(b->markerFade, 0.0f);
}
} // namespace
