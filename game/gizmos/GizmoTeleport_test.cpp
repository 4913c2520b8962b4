#include "game/gizmos/GizmoTeleport.h"
#include "game/gizmos/GizmoTeleportCrawl.h"

#include "game/actions/ActionTypes.h"
#include "game/actions/TypeAnimsTestSupport_test.h"
#include "game/basics/GameRandom.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/gizmos/GizmoUse.h"
#include "game/sound/GameSoundsScope_test.h"
#include "game/gizmos/GizmoFileBytes_test.h"
#include "game/gizmos/GizmoGroundTestSupport_test.h"
#include "game/gizmos/GizmoProgress.h"
#include "game/gizmos/GizmoTestSupport_test.h"
#include "ry2api/rycore/ryfile/RyFileTestSupport_test.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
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
        GizmoFixture::SetUp();
        keptSeed_ = Game_GetRandomSeed();
    }
    void TearDown() override
    {
        Game_SetRandomSeed(keptSeed_);
        GizmoFixture::TearDown();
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

    // The hatches stand on a floor a little below their feet, leaning 0.1 radians up toward +z.
    FloorScene floor{-0.1f, 0.1f};

private:
    uint32_t keptSeed_ = 0;
};

TEST_F(TeleportTest, AHatchStandsOnTheGroundInFrontOfItself)
{
    GizmoTeleport* t = Make("a", 1.0f);
    EXPECT_NEAR(t->outerPoint[2], -0.3f, 1e-6f);
    EXPECT_NEAR(t->innerPoint[2], 0.3f, 1e-6f);
    // On the floor below the outer point (0.3 toward -z, so tan(0.1) * 0.3 lower), just above it.
    EXPECT_NEAR(t->outerPoint[1], -0.1f - 0.3f * std::tan(0.1f) + 0.005f, 1e-4f);
    // The floor faces -z (half a turn) and leans 0.1 radians.
    EXPECT_NEAR(t->slopeX, 32768, 1);
    EXPECT_NEAR(t->slopeZ, 0.1f * 32768.0f / 3.14159265f, 1.0f);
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
    // The game's generator: seed 0 rolls 1 (the lower half), seed 4 rolls 37685 (the upper half).
    Game_SetRandomSeed(0);
    EXPECT_EQ(GizmoTeleport_PickDestination(a), b);
    Game_SetRandomSeed(4);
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

// The hatches' AI links are the graph test's; here the flaps close each frame.
TEST_F(TeleportTest, FlapsCloseEachFrame)
{
    GizmoTeleport* a = Make("a", 0.0f, {"b"});
    GizmoTeleport* b = Make("b", 5.0f);
    Hatches()->EndLoad(&world);
    Hatches()->LoadProgress(&world, nullptr);
    a->flapTarget = 49152;
    Hatches()->Update(&world, 0.0f);
    EXPECT_EQ(a->flapTarget, 0);
    b->SetVisible(0);
    Hatches()->Update(&world, 0.0f);
    // Nobody crawls: no hatch stays occupied; the marker fades in on free hatches.
    a->options |= kTeleportOccupied;
    Hatches()->PostUpdate(&world, 0.1f);
    EXPECT_EQ(a->options & kTeleportOccupied, 0u);
    EXPECT_NEAR(a->markerFade, 0.4f, 1e-6f);
    EXPECT_EQ(b->markerFade, 0.0f);
}
} // namespace

namespace {

// The character side: the crawler record of a real character of a model whose
// animations a test gives, with its own use record, and the game's flap sounds
// on the real sound thing.
class CrawlTest : public TeleportTest {
public:
    void SetUp() override
    {
        TeleportTest::SetUp();
        savedCrawl_ = gTeleportCrawl;
        keptBuilderMode_ = gBuilderMode;
        gBuilderMode = 0;
        ActionTypes_Install();
        model.Give(character.get());
        character->typeBlock.action.id = -1;
        character->playerIndex = -1;
        ASSERT_TRUE(sounds.ok());
        a = Make("a", 0.0f);
        b = Make("b", 2.0f);
        b->angleY = 0x1000;
        a->partner = b;
        c.character = character.get();
        c.typeFlags = 0x40000;
        c.inputRequest = 1;
        c.playerControlled = true;
        std::memcpy(c.searchPoint, a->outerPoint, sizeof c.searchPoint);
        std::memcpy(c.position, a->outerPoint, sizeof c.position);
        c.centrePoint[0] = 10.0f; // away from both flaps unless a test moves it
    }
    void TearDown() override
    {
        gBuilderMode = keptBuilderMode_;
        gTeleportCrawl = savedCrawl_;
        TeleportTest::TearDown();
    }
    // The hatch the character's use record was offered.
    GizmoTeleport* Offered() const { return static_cast<GizmoTeleport*>(character->typeBlock.useLink.requestedObject); }
    actiontest::TypeAnims model;
    std::unique_ptr<CharacterInstance> character = std::make_unique<CharacterInstance>();
    game::test::GameSounds sounds{160, 161};
    GizmoTeleport *a = nullptr, *b = nullptr;
    TeleportCrawler c;

private:
    TeleportCrawlHooks savedCrawl_{};
    int32_t keptBuilderMode_ = 0;
};

TEST_F(CrawlTest, ACrawlGoesInTravelsAndComesOutFacingAwayFromTheOtherHatch)
{
    Character_TeleportUpdate(&world, &c, 1, 0.1f);
    ASSERT_EQ(c.actionId, 14);
    EXPECT_EQ(c.actionObject, a);
    EXPECT_EQ(c.destination, b);
    EXPECT_TRUE(a->options & kTeleportOccupied);
    EXPECT_TRUE(b->options & kTeleportOccupied);
    EXPECT_FLOAT_EQ(c.crawlTime, 1.0f); // no animation: a plain hatch takes a second
    for (int i = 0; i < 10 && c.phase == 0; ++i) Character_TeleportUpdate(&world, &c, 0, 0.1f);
    ASSERT_EQ(c.phase, 1);
    EXPECT_TRUE(c.secondHalf);
    EXPECT_FLOAT_EQ(c.actionTimer, 2.0f);
    EXPECT_FLOAT_EQ(c.position[0], a->innerPoint[0] + 2.0f);
    // The character was never at the flap (the test does not move its centre): no flap sounds.
    EXPECT_TRUE(sounds.Playing().empty());
    Character_TeleportUpdate(&world, &c, 0, 1.0f);
    EXPECT_NEAR(c.position[0], 1.0f, 1e-5f); // halfway along inner to inner
    Character_TeleportUpdate(&world, &c, 0, 1.0f);
    EXPECT_EQ(c.phase, 0);
    EXPECT_EQ(c.yaw, static_cast<uint16_t>(0x1000 - 32768));
    EXPECT_EQ(c.facing, c.yaw);
    for (int i = 0; i < 20 && c.actionId == 14; ++i) Character_TeleportUpdate(&world, &c, 0, 0.1f);
    EXPECT_EQ(c.actionId, -1);
    EXPECT_FALSE(a->options & kTeleportOccupied);
    EXPECT_EQ(c.inputRequest, 0);
    EXPECT_FLOAT_EQ(c.velocity[1], -0.1f);
    EXPECT_FLOAT_EQ(c.useCooldown, 0.2f);
    EXPECT_EQ(sounds.Playing(), std::vector<int32_t>{161}); // the closing sound, flaps never closed
}

TEST_F(CrawlTest, NoCrawlStartsWithoutTheAbilityInputOrControl)
{
    struct Case {
        const char* what;
        void (*change)(CrawlTest* t);
    };
    const Case cases[] = {
        {"cannot crawl", [](CrawlTest* t) { t->c.typeFlags = 0x8; }},
        {"no input", [](CrawlTest* t) { t->c.inputRequest = 0; }},
        {"use blocked", [](CrawlTest* t) { t->c.useBlocked = 1; }},
        {"AI not in mode 3", [](CrawlTest* t) { t->c.playerControlled = false; }},
        {"builder play", [](CrawlTest*) { gBuilderMode = 1; }},
        {"too far", [](CrawlTest* t) { t->c.searchPoint[0] = 0.4f; }},
        {"hatch taken", [](CrawlTest* t) { t->a->options |= kTeleportOccupied; }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        TeleportCrawler saved = c;
        k.change(this);
        Character_TeleportUpdate(&world, &c, 1, 0.1f);
        EXPECT_EQ(c.actionId, -1);
        c = saved;
        gBuilderMode = 0;
        character->typeBlock.useLink = UseLinkRecord{};
        a->options &= ~kTeleportOccupied;
    }
    // An AI in move mode 3 may crawl; the ability bit stands for the type's.
    c.playerControlled = false;
    c.moveMode = 3;
    c.typeFlags = 0;
    c.abilityFlags = 0x400;
    Character_TeleportUpdate(&world, &c, 1, 0.1f);
    EXPECT_EQ(c.actionId, 14);
}

TEST_F(CrawlTest, APlayerAtAHatchWithoutPressingIsFlaggedAndTheRecordReleasesBothHatches)
{
    Character_TeleportUpdate(&world, &c, 0, 0.1f);
    EXPECT_EQ(c.actionId, -1);
    EXPECT_TRUE(c.moveFlags & 0x80);
    EXPECT_EQ(Offered(), a);
    Character_TeleportUpdate(&world, &c, 1, 0.1f);
    ASSERT_EQ(c.actionId, 14);
    Character_ReleaseTeleports(&c);
    EXPECT_FALSE(a->options & kTeleportOccupied);
    EXPECT_FALSE(b->options & kTeleportOccupied);
}

TEST_F(CrawlTest, TheCrawlTimeComesFromTheAnimationTheDistanceOrTheHatchKind)
{
    gTeleportCrawl.smallCrawlIn = 5;
    model.Add(5, 0.8f);
    c.actionObject = a;
    const float from[3] = {0, 0, 0}, to[3] = {3, 7, 4};
    c.actionAnim = 5;
    GizmoTeleport_SetCrawlTime(&c, from, to);
    EXPECT_FLOAT_EQ(c.crawlTime, 0.8f); // the small crawl's own length
    c.actionAnim = 9;
    model.Add(9, 1.0f);
    model.Data(9).zSpeed = -2.0f;
    GizmoTeleport_SetCrawlTime(&c, from, to);
    EXPECT_FLOAT_EQ(c.crawlTime, 2.5f); // horizontal 5 at speed 2
    model.Data(9).zSpeed = 0.0f;
    a->options |= kTeleportDirect;
    GizmoTeleport_SetCrawlTime(&c, from, to);
    EXPECT_FLOAT_EQ(c.crawlTime, 3.0f);
}

} // namespace

namespace {

TEST_F(CrawlTest, TheSourceFlapSwingsInWhileTheCharacterIsAtItAndClosesOnceAfter)
{
    Character_TeleportUpdate(&world, &c, 1, 0.1f);
    ASSERT_EQ(c.actionId, 14);
    std::memcpy(c.centrePoint, a->position, sizeof c.centrePoint);
    Character_TeleportUpdate(&world, &c, 0, 0.1f);
    EXPECT_EQ(a->flapTarget, 49152);
    Character_TeleportUpdate(&world, &c, 0, 0.1f);
    EXPECT_EQ(sounds.Playing(), std::vector<int32_t>{160}); // once, not every frame
    c.centrePoint[0] = 10.0f;
    Character_TeleportUpdate(&world, &c, 0, 0.1f);
    Character_TeleportUpdate(&world, &c, 0, 0.1f);
    EXPECT_EQ(sounds.Playing(), (std::vector<int32_t>{160, 161}));
    EXPECT_TRUE(c.sourceFlapClosed);
}

} // namespace
