// Destroyable objects read from "Blowup" sections of real .giz bytes over a
// level special system: the layouts by version, the outputs and progress,
// breaking with hit counts, sounds, studs and respawns, and piece sets.
#include "game/gizmos/GizmoBlowUp.h"

#include "game/gizmos/GizmoFileBytes_test.h"
#include "game/gizmos/GizmoProgress.h"
#include "game/gizmos/GizmoTestSupport_test.h"
#include "game/characters/CharacterInstance.h"
#include "game/support/CharacterCombat.h"
#include "game/support/CombatTestSupport_test.h"
#include "game/support/MeleeContact.h"
#include "game/specials/KuboSpecial.h"
#include "gameapi/scene/SceneObject.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {
using namespace gizmo_test;

constexpr GizmoTypeTableRow kBlowUpTypes[] = {
    {RegisterTestA, nullptr}, {Blowup_Register, nullptr}, {nullptr, nullptr}};
constexpr int32_t kTypeBlowUp = 1;

struct Heard {
    std::vector<int32_t> gameSounds;
    std::vector<uint16_t> samples;
    std::vector<int32_t> studs;
    std::vector<uint16_t> particles;
    uint32_t frame = 0;
};
Heard* gHeard = nullptr;

// The common gizmo record after the type's fields.
void Common(Giz& g, const std::string& name)
{
    g.str(name).vec(1, 2, 3).u8(1).u8(0).i32(0).u8(0);
}

// One record in the layout of the version, from the field list of the type.
Giz Record(int32_t v, const std::string& name, const std::string& special, uint32_t typeFlags, int32_t studs,
           const std::string& sample, float respawn, uint8_t hits, const std::string& pieceOwner = "")
{
    Giz g;
    g.str(name).str(special).vec(1, 2, 3).i32(77).f32(1.5f);
    if (v > 2)
        g.str(pieceOwner);
    if (v > 3) {
        g.str("burst").str("").str("").str("return").str("").str("").str("");
        g.str("").str("");
        g.i32(5).i32(int32_t(typeFlags)).i32(studs).i8(2).i8(9);
    }
    if (v > 3 && v != 4)
        g.str("ScorchMark").i8(3).f32(0.5f).f32(0.02f);
    if (v > 5) {
        g.i8(1).i8(0);
        if (v > 7)
            g.i16(40);
        if (v >= 9)
            g.i8(int8_t(sample.size())).raw(sample.data(), sample.size());
    }
    if (v > 9)
        g.f32(respawn);
    if (v > 11)
        g.f32(0.0f).u8(hits);
    Common(g, name);
    return g;
}

class BlowUpTest : public GizmoFixture {
public:
    const GizmoTypeTableRow* Types() const override { return kBlowUpTypes; }
    void SetUp() override
    {
        savedHooks_ = gBlowUpHooks;
        savedSpecialHooks_ = gSpecialHooks;
        GizmoFixture::SetUp();
        gSpecialHooks.destroyObject = [](SceneObject* object) { delete object; };
        gSpecialSceneClass = 3;
        SpecialSystem_Init(&specials);
        world.specialSystem = &specials;
        for (const char* n : {"crate", "DefaultDecal", "ScorchMark"}) {
            auto* object = new SceneObject(nullptr, RyHSpecial{}, 3);
            object->SetName(n);
            object->SetVisible(1);
            SpecialSystem_CreateSpecial(&specials, object, 3);
        }
        gHeard = &heard;
        gBlowUpHooks = BlowUpHooks{};
        gBlowUpHooks.findParticleType = [](const char* n) -> uint16_t { return std::string(n) == "burst" ? 4 : 5; };
        gBlowUpHooks.findSample = [](WorldInfo*, const char* n) -> uint16_t {
            return std::string(n) == "smash" ? 12 : kBlowUpNone;
        };
        gBlowUpHooks.playGameSound = [](int32_t s, const float*) { gHeard->gameSounds.push_back(s); };
        gBlowUpHooks.playSample = [](uint16_t s, const float*) { gHeard->samples.push_back(s); };
        gBlowUpHooks.spawnStuds = [](WorldInfo*, int32_t v, const float*) { gHeard->studs.push_back(v); };
        gBlowUpHooks.startParticles = [](uint16_t t, const float*) { gHeard->particles.push_back(t); };
        gBlowUpHooks.frameCounter = [] { return gHeard->frame; };
    }
    void TearDown() override
    {
        GizmoFixture::TearDown();
        SpecialSystem_DeleteAll(&specials);
        gBlowUpHooks = savedHooks_;
        gSpecialHooks = savedSpecialHooks_;
        gSpecialSceneClass = -1;
        gHeard = nullptr;
    }
    GizmoManager* Manager() { return GizmoSys_GetManager(sys, kTypeBlowUp); }
    BlowUp* Load(const std::vector<Giz>& records, int32_t version)
    {
        Giz section;
        section.i32(version).i32(int32_t(records.size()));
        for (const Giz& r : records)
            section.raw(r.bytes.data(), r.bytes.size());
        Giz file;
        file.i32(11).section("Blowup", section).i32(0).u8(0);
        if (!LoadGizBytes(file.bytes))
            return nullptr;
        for (GizmoBase* g = Manager()->gizmos.First(); g; g = CSListHeader<GizmoBase>::Next(g))
            g->Reset(&world);
        return dynamic_cast<BlowUp*>(Manager()->gizmos.First());
    }

    SpecialSystem specials;
    Heard heard;
    BlowUpHooks savedHooks_;
    SpecialHooks savedSpecialHooks_;
};

TEST_F(BlowUpTest, LayoutsByVersion)
{
    BlowUp* b = Load({Record(12, "crate1", "crate", 0, 100, "smash", 4.0f, 3)}, 12);
    ASSERT_NE(b, nullptr);
    EXPECT_STREQ(b->name, "crate1");
    ASSERT_NE(b->data, nullptr);
    EXPECT_EQ(b->special, SpecialSystem_FindSpecial(&specials, "crate", 1));
    EXPECT_EQ(b->data->decalSpecial, SpecialSystem_FindSpecial(&specials, "ScorchMark", 0));
    EXPECT_FLOAT_EQ(b->data->radius, 1.5f);
    EXPECT_EQ(b->data->soundWord, 77u);
    EXPECT_EQ(b->data->particles[0], 4);
    EXPECT_EQ(b->data->particles[3], 5);
    EXPECT_EQ(b->data->typeFlags2, 5u);
    EXPECT_EQ(b->data->studValue, 100);
    EXPECT_EQ(b->data->multiplier, 2);
    EXPECT_EQ(b->data->spare, 9);
    EXPECT_EQ(b->data->axis, 3);
    EXPECT_EQ(b->data->decalFlags, 1);
    EXPECT_EQ(b->data->sound, 12);
    EXPECT_FLOAT_EQ(b->data->respawnDelay, 4.0f);
    EXPECT_EQ(b->data->hitCount, 3);
    EXPECT_EQ(b->hitsLeft, 3);
}

TEST_F(BlowUpTest, VersionFourKeepsTheDefaultDecalAndAnEmptySampleIsNone)
{
    // The manager's default decal comes from the level at load.
    static_cast<BlowUpManager*>(Manager())->defaultDecal = SpecialSystem_FindSpecial(&specials, "DefaultDecal", 0);
    BlowUp* b = Load({Record(4, "pot", "crate", 0, 0, "", 0.0f, 1)}, 4);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->data->decalSpecial, SpecialSystem_FindSpecial(&specials, "DefaultDecal", 0));
    EXPECT_EQ(b->data->hitCount, 1);
    EXPECT_EQ(b->data->sound, kBlowUpNone);

    GizmoSys_Destroy(sys);
    sys = CreateGizmoSys(&world, &cursor, &end);
    BlowUp* nine = Load({Record(9, "pot", "crate", 0, 0, "", 0.0f, 1)}, 9);
    ASSERT_NE(nine, nullptr);
    EXPECT_EQ(nine->data->sound, kBlowUpNone); // length 0
    GizmoSys_Destroy(sys);
    sys = CreateGizmoSys(&world, &cursor, &end);
    BlowUp* eight = Load({Record(8, "pot", "crate", 0, 0, "", 0.0f, 1)}, 8);
    ASSERT_NE(eight, nullptr);
    EXPECT_EQ(eight->data->sound, 40); // the i16 ends a version-8 record
}

TEST_F(BlowUpTest, HitCountsSoundsAndOutputs)
{
    struct Case {
        uint8_t hits;
        uint32_t typeFlags;
        std::string sample;
        int32_t sound; // game sound, or -sample
        int32_t hitsToBreak;
    };
    const Case cases[] = {
        {3, 0, "", 137, 3}, {0, 0, "", 137, 1}, {1, kBlowUpTypeShiny, "", 218, 1}, {1, 0, "smash", -12, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.hits));
        GizmoSys_Destroy(sys);
        sys = CreateGizmoSys(&world, &cursor, &end);
        heard = Heard{};
        BlowUp* b = Load({Record(12, "box", "crate", c.typeFlags, 0, c.sample, 0.0f, c.hits)}, 12);
        ASSERT_NE(b, nullptr);
        for (int32_t i = 1; i < c.hitsToBreak; ++i) {
            EXPECT_EQ(b->TakeHit(&world), 0);
            EXPECT_TRUE(b->flags & kGizmoActive);
        }
        EXPECT_EQ(heard.particles.size(), size_t(c.hitsToBreak - 1)); // only the particles before
        EXPECT_TRUE(heard.gameSounds.empty());
        EXPECT_EQ(b->TakeHit(&world), 1);
        if (c.sound > 0)
            EXPECT_EQ(heard.gameSounds, std::vector<int32_t>{c.sound});
        else
            EXPECT_EQ(heard.samples, std::vector<uint16_t>{uint16_t(-c.sound)});
        EXPECT_EQ(b->GetOutput(0, 0), 1u);
        EXPECT_STREQ(b->GetOutputName(0), "BlownUp");
        EXPECT_STREQ(b->GetOutputName(3), "BeenPickedUp");
        EXPECT_FALSE(b->special->object->IsVisible());
        // A broken object takes no more hits.
        const size_t heardBefore = heard.gameSounds.size() + heard.samples.size();
        EXPECT_EQ(b->TakeHit(&world), 0);
        EXPECT_EQ(heard.gameSounds.size() + heard.samples.size(), heardBefore);
        b->special->Restore(nullptr);
    }
}

TEST_F(BlowUpTest, RespawnsBlinkAndSpillATenthLater)
{
    BlowUp* b = Load({Record(12, "box", "crate", 0, 125, "", 3.0f, 1)}, 12);
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(b->TakeHit(&world), 1);
    EXPECT_EQ(heard.studs, std::vector<int32_t>{250});
    EXPECT_FLOAT_EQ(b->respawnTimer, 3.0f);
    Manager()->Update(&world, 1.5f); // 1.5 s left: blinking
    heard.frame = 4;
    Manager()->Update(&world, 0.1f);
    EXPECT_FALSE(b->special->object->IsVisible());
    heard.frame = 7;
    Manager()->Update(&world, 0.1f);
    EXPECT_TRUE(b->special->object->IsVisible());
    Manager()->Update(&world, 2.0f);
    EXPECT_TRUE(b->flags & kGizmoActive);
    EXPECT_TRUE(b->special->object->IsVisible());
    EXPECT_EQ(b->GetOutput(0, 0), 1u); // until switched on
    b->SetActive(1);
    EXPECT_EQ(b->GetOutput(0, 0), 0u);
    ASSERT_EQ(b->TakeHit(&world), 1);
    EXPECT_EQ(heard.studs, (std::vector<int32_t>{250, 20}));
}

TEST_F(BlowUpTest, StaysVisibleWithTypeFlag23)
{
    BlowUp* b = Load({Record(12, "box", "crate", kBlowUpTypeStaysVisible, 0, "", 3.0f, 1)}, 12);
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(b->TakeHit(&world), 1);
    EXPECT_TRUE(b->special->object->IsVisible());
    heard.frame = 4;
    Manager()->Update(&world, 2.0f);
    EXPECT_TRUE(b->special->object->IsVisible());
}

TEST_F(BlowUpTest, ProgressBitsRoundTripAndDefaults)
{
    BlowUp* b = Load({Record(12, "a", "crate", 0, 0, "", 0.0f, 1), Record(12, "b", "crate", 0, 0, "", 0.0f, 1)}, 12);
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(b->TakeHit(&world), 1);
    GizmoProgress* progress = Manager()->CreateProgress(&world);
    ASSERT_NE(progress, nullptr);
    Manager()->SaveProgress(&world, progress);
    b->Reset(&world);
    EXPECT_EQ(b->GetOutput(0, 0), 0u);
    Manager()->LoadProgress(&world, progress);
    EXPECT_FALSE(b->flags & kGizmoActive);
    EXPECT_TRUE(b->state & kBlowUpBroken);
    EXPECT_EQ(b->GetOutput(0, 0), 1u);
    auto* second = static_cast<BlowUp*>(CSListHeader<GizmoBase>::Next(b));
    EXPECT_TRUE(second->flags & kGizmoActive);
    EXPECT_FALSE(second->state & kBlowUpBroken);
    Blowup_SetProgressDefaults(&world, progress);
    EXPECT_EQ(progress->items[0]->GetBit(0), 1);
    EXPECT_EQ(progress->items[1]->GetBit(0), 1);
    EXPECT_EQ(progress->items[2]->GetBit(0), 0);
    EXPECT_EQ(progress->items[3]->GetBit(0), 0);
    delete progress;
}

TEST_F(BlowUpTest, SweepsBreakTheNearestAndFlag20PassesWithoutBouncing)
{
    static int bounces;
    static bool allow;
    bounces = 0;
    allow = true;
    gBlowUpHooks.canBeHitBy = [](WorldInfo*, BlowUp*, void*) { return allow; };
    gBlowUpHooks.bounceBolt = [](void*, BlowUp*) { ++bounces; };
    const uint32_t target = kBlowUpTypeBoltTarget;
    BlowUp* b = Load({Record(12, "near", "crate", target, 0, "", 0.0f, 1),
                      Record(12, "flag20", "crate", target | kBlowUpTypeNoBounce, 0, "", 0.0f, 1)},
                     12);
    ASSERT_NE(b, nullptr);
    auto* second = static_cast<BlowUp*>(CSListHeader<GizmoBase>::Next(b));
    auto* manager = static_cast<BlowUpManager*>(Manager());
    b->centre[0] = 1.0f;
    second->centre[0] = 20.0f;
    const float points[6] = {0, 0, 0, 2, 0, 0};
    const float lo[3] = {0, -0.5f, -0.5f}, hi[3] = {2, 0.5f, 0.5f};
    // A sweep that reaches nothing handles nothing.
    const float away[6] = {0, 9, 0, 2, 9, 0};
    const float awayLo[3] = {0, 8.5f, -0.5f}, awayHi[3] = {2, 9.5f, 0.5f};
    EXPECT_EQ(manager->HitBySweep(&world, nullptr, away, 2, 0.1f, awayLo, awayHi, nullptr), 0);
    EXPECT_EQ(manager->HitBySweep(&world, nullptr, points, 2, 0.1f, lo, hi, nullptr), 1);
    EXPECT_TRUE(b->state & kBlowUpBroken);

    allow = false;
    second->centre[0] = 1.0f;
    EXPECT_EQ(manager->HitBySweep(&world, nullptr, points, 2, 0.1f, lo, hi, nullptr), 1);
    EXPECT_FALSE(second->state & kBlowUpBroken);
    EXPECT_EQ(bounces, 0);
    second->data->typeFlags &= ~kBlowUpTypeNoBounce;
    EXPECT_EQ(manager->HitBySweep(&world, nullptr, points, 2, 0.1f, lo, hi, nullptr), 1);
    EXPECT_EQ(bounces, 1);
}

TEST_F(BlowUpTest, AISeekingStaysWithinTenUnitsAndTakesTheOldestVisit)
{
    BlowUp* a = Load({Record(12, "a", "crate", 0, 0, "", 0.0f, 1), Record(12, "b", "crate", 0, 0, "", 0.0f, 1),
                      Record(12, "far", "crate", 0, 0, "", 0.0f, 1)},
                     12);
    ASSERT_NE(a, nullptr);
    auto* b = static_cast<BlowUp*>(CSListHeader<GizmoBase>::Next(a));
    auto* far = static_cast<BlowUp*>(CSListHeader<GizmoBase>::Next(b));
    const float at[3] = {0, 0, 0};
    a->centre[0] = 3.0f;
    b->centre[2] = -6.0f;
    b->centre[1] = 50.0f; // height does not count
    far->centre[0] = 8.0f;
    far->centre[2] = 6.01f; // just beyond 10 horizontally
    BlowUpAIVisits visits;
    std::vector<BlowUp*> picked;
    for (uint32_t frame = 1; frame <= 4; ++frame) {
        heard.frame = frame;
        picked.push_back(BlowUp_AISeekTarget(Manager(), at, &visits));
    }
    EXPECT_EQ(picked, (std::vector<BlowUp*>{a, b, a, b}));
    a->TakeHit(&world);
    heard.frame = 5;
    EXPECT_EQ(BlowUp_AISeekTarget(Manager(), at, &visits), b);
    b->TakeHit(&world);
    EXPECT_EQ(BlowUp_AISeekTarget(Manager(), at, &visits), nullptr);
}

// A gizmo that builds a piece set and hands it out, as the spell-built ones do.
class PieceOwner : public GizmoBase {
public:
    ~PieceOwner() override { BrickSet_Free(&set); }
    BrickSet* GetBrickSet() override { return &set; }
    BrickSet set;
};

TEST_F(BlowUpTest, PieceLinksResolveToTheNamedGizmosSetAndBreakingSpawnsIt)
{
    KuboSpecial* brick = SpecialSystem_FindSpecial(&specials, "ScorchMark", 0);
    brick->object->SetVisible(0);
    auto* owner = new PieceOwner;
    std::strcpy(owner->name, "wall");
    BrickSet_Init(&owner->set, 2);
    BrickSet_Add(&owner->set, brick);
    // The level's loading starts from empty managers; the owner joins after.
    ASSERT_NE(Load({Record(12, "crate1", "crate", 0, 0, "", 0.0f, 1, "wall"),
                    Record(12, "crate2", "crate", 0, 0, "", 0.0f, 1, "nobody"),
                    Record(12, "crate3", "crate", 0, 0, "", 0.0f, 1, "")},
                   12),
              nullptr);
    GizmoSys_GetManager(sys, 0)->gizmos.Append(owner);
    GizmoSys_ResolveLinks(&world);
    auto* linked = dynamic_cast<BlowUp*>(GizmoManager::FindGizmo(Manager(), "crate1"));
    ASSERT_NE(linked, nullptr);
    EXPECT_EQ(linked->pieceLink.set, &owner->set);
    EXPECT_EQ(linked->pieceLink.gizmo, owner);
    EXPECT_EQ(owner->set.userCount, 1u);
    for (const char* unlinked : {"crate2", "crate3"}) {
        auto* b = dynamic_cast<BlowUp*>(GizmoManager::FindGizmo(Manager(), unlinked));
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->pieceLink.set, nullptr) << unlinked;
        EXPECT_EQ(b->pieceLink.gizmo, nullptr) << unlinked;
    }
    // Resolving again keeps one user.
    GizmoSys_ResolveLinks(&world);
    EXPECT_EQ(owner->set.userCount, 1u);

    EXPECT_EQ(linked->TakeHit(&world), 1);
    ASSERT_NE(owner->set.entries[0].piece, nullptr);
    EXPECT_TRUE(brick->object->IsVisible());

    // A set that goes away takes its links with it.
    BrickSet_Free(&owner->set);
    EXPECT_EQ(linked->pieceLink.set, nullptr);
}

TEST_F(BlowUpTest, AOneShotBreakLeavesThePlacedObjectAndNoGizmoBehind)
{
    BlowUp* placed = Load({Record(12, "barrel", "crate", 0, 50, "smash", 0.0f, 3)}, 12);
    ASSERT_NE(placed, nullptr);
    const float at[3] = {7, 0, 2};
    EXPECT_EQ(BlowUp_BreakAt(&world, placed, at), 1); // breaks at once, whatever the hit count
    EXPECT_EQ(heard.samples, std::vector<uint16_t>{12});
    EXPECT_EQ(heard.studs, std::vector<int32_t>{100});
    EXPECT_EQ(Manager()->gizmos.First(), placed);
    EXPECT_EQ(CSListHeader<GizmoBase>::Next(placed), nullptr);
    EXPECT_FALSE(placed->state & kBlowUpBroken);
    EXPECT_TRUE(placed->special->object->IsVisible());
    EXPECT_EQ(BlowUp_BreakAt(&world, nullptr, at), 0);
}

// A clone's special is its own instance: deleting the clone in play gives it
// back; at a level's end the world's specials go first and the gizmos after
// them must not touch them.
TEST_F(BlowUpTest, AClonesSpecialInstanceGoesWithItInPlayAndWithTheSpecialsAtTheLevelsEnd)
{
    BlowUp* placed = Load({Record(12, "barrel", "crate", 0, 50, "smash", 0.0f, 3)}, 12);
    ASSERT_NE(placed, nullptr);
    const float at[3] = {4, 0, 4};
    auto* clone = dynamic_cast<BlowUp*>(Manager()->CloneGizmo(&world, placed, at, 0, 0, 0, 0));
    ASSERT_NE(clone, nullptr);
    ASSERT_NE(clone->special, nullptr);
    ASSERT_NE(clone->special, placed->special);
    EXPECT_TRUE(clone->special->IsInstanceObject());
    clone->special->useCount = 2; // someone else holds it too
    KuboSpecial* shared = clone->special;
    GizmoManager::DeleteGizmo(Manager(), clone, 0);
    EXPECT_EQ(shared->useCount, 1) << "the clone gave back its use";
    shared->ReleaseInstance();

    // The level's end: specials first, then the gizmo system with a live clone.
    ASSERT_NE(Manager()->CloneGizmo(&world, placed, at, 0, 0, 0, 0), nullptr);
    SpecialSystem_DeleteAll(&specials);
    GizmoSys_Destroy(sys);
    sys = nullptr;
    SpecialSystem_Init(&specials);
}

} // namespace

TEST_F(BlowUpTest, AttackTargetsAreTheNearestAheadOrAroundAndRecordsMustBeTheManagers)
{
    BlowUp* ahead = Load({Record(12, "ahead", "crate", 0, 0, "", 0.0f, 1), Record(12, "behind", "crate", 0, 0, "", 0.0f, 1),
                          Record(12, "aside", "crate", 0, 0, "", 0.0f, 1)},
                         12);
    ASSERT_NE(ahead, nullptr);
    auto* behind = static_cast<BlowUp*>(CSListHeader<GizmoBase>::Next(ahead));
    auto* aside = static_cast<BlowUp*>(CSListHeader<GizmoBase>::Next(behind));
    for (BlowUp* b : {ahead, behind, aside})
        b->data->radius = 0.5f;
    const float at[3] = {0, 0, 0};
    ahead->centre[2] = 2.4f;  // the edge at 1.9
    behind->centre[2] = -1.5f;
    aside->centre[0] = 1.2f;  // beside the heading's line, 1.2 off it
    // Heading 0 faces +z.
    EXPECT_EQ(BlowUp_FindAttackTarget(Manager(), at, 0, 2.0f, 0.5f, 0.0f, kBlowUpTargetAhead), ahead);
    EXPECT_EQ(BlowUp_FindAttackTarget(Manager(), at, 0, 1.8f, 0.5f, 0.0f, kBlowUpTargetAhead), nullptr)
        << "edge beyond the radius";
    EXPECT_EQ(BlowUp_FindAttackTarget(Manager(), at, 0, 2.0f, 0.5f, 0.0f, kBlowUpTargetAround), aside)
        << "around: the nearest, whatever the heading";
    EXPECT_EQ(BlowUp_FindAttackTarget(Manager(), at, 0x4000, 2.0f, 0.5f, 0.0f, kBlowUpTargetAhead), aside)
        << "turned to +x";
    aside->centre[2] = 0.8f; // 0.8 off the +x line: within 0.5 + 0.5, beyond 0.25 + 0.5
    EXPECT_EQ(BlowUp_FindAttackTarget(Manager(), at, 0x4000, 2.0f, 0.5f, 0.0f, kBlowUpTargetAhead), aside);
    EXPECT_EQ(BlowUp_FindAttackTarget(Manager(), at, 0x4000, 2.0f, 0.25f, 0.0f, kBlowUpTargetAhead), nullptr)
        << "outside the spread";
    aside->TakeHit(&world);
    EXPECT_EQ(BlowUp_FindAttackTarget(Manager(), at, 0, 2.0f, 0.5f, 0.0f, kBlowUpTargetAround), behind)
        << "a broken one is no target";
    EXPECT_EQ(BlowUp_FindAttackTarget(nullptr, at, 0, 2.0f, 0.5f, 0.0f, kBlowUpTargetAround), nullptr);

    EXPECT_EQ(BlowUp_FromRecord(Manager(), ahead), ahead);
    int notAGizmo = 0;
    EXPECT_EQ(BlowUp_FromRecord(Manager(), &notAGizmo), nullptr);
    EXPECT_EQ(BlowUp_FromRecord(Manager(), nullptr), nullptr);
    EXPECT_EQ(BlowUp_ManagerOf(&world), Manager());
}

// A blow with no victim breaks the attacker's breakable target.
TEST_F(BlowUpTest, AMeleeBlowWithNoVictimBreaksTheTargetRecord)
{
    GameActionsInUse inUse;
    BlowUp* b = Load({Record(12, "crate", "crate", 0, 0, "", 0.0f, 1), Record(12, "tough", "crate", 0x100, 0, "", 0.0f, 1)},
                     12);
    ASSERT_NE(b, nullptr);
    auto* tough = static_cast<BlowUp*>(CSListHeader<GizmoBase>::Next(b));
    CharacterInstance attacker;
    int notAGizmo = 0;
    attacker.typeBlock.action.targetRecord = &notAGizmo;
    EXPECT_EQ(Character_MeleeContact(&attacker, nullptr, 0.0f, 0.0f), nullptr) << "not one of the level's objects";
    attacker.typeBlock.action.targetRecord = tough;
    EXPECT_EQ(Character_MeleeContact(&attacker, nullptr, 0.0f, 0.0f), nullptr) << "its type forbids melee";
    EXPECT_FALSE(tough->state & kBlowUpBroken);

    attacker.typeBlock.action.targetRecord = b;
    EXPECT_EQ(Character_MeleeContact(&attacker, nullptr, 0.0f, 0.0f), b->centre);
    EXPECT_TRUE(b->state & kBlowUpBroken);
    EXPECT_TRUE(b->state & kBlowUpPunched);
    EXPECT_TRUE(attacker.typeBlock.action.flags & kActionStateHitDone);
    EXPECT_EQ(Character_MeleeContact(&attacker, nullptr, 0.0f, 0.0f), nullptr) << "already broken";
}

TEST_F(BlowUpTest, APlayersAttackSearchFallsBackToTheBreakableAhead)
{
    GameActionsInUse inUse;
    BlowUp* b = Load({Record(12, "crate", "crate", 0, 0, "", 0.0f, 1)}, 12);
    ASSERT_NE(b, nullptr);
    b->data->radius = 0.5f;
    b->centre[2] = 2.0f;
    CharacterInstance c;
    AttackTargetResult found;
    EXPECT_EQ(Character_FindAttackTarget(&c, 2.0f, 0.5f, 1, 0, &found, 0x10), nullptr)
        << "a computer character searches breakables only with skip";
    EXPECT_EQ(Character_FindAttackTarget(&c, 2.0f, 0.5f, 1, 1, &found, 0x10), b);
    c.stateFlags |= kCharPlayerControlled;
    EXPECT_EQ(Character_FindAttackTarget(&c, 2.0f, 0.5f, 1, 0, &found, 0x11), b);
    EXPECT_EQ(found.breakable, b);
    EXPECT_EQ(found.character, nullptr);
    EXPECT_EQ(Character_FindAttackTarget(&c, 2.0f, 0.5f, 1, 0, &found, 0x01), nullptr) << "option 16 asks for them";
    c.yaw = 0x8000;
    EXPECT_EQ(Character_FindAttackTarget(&c, 2.0f, 0.5f, 1, 0, &found, 0x10), nullptr) << "behind";
    EXPECT_EQ(Character_FindAttackTarget(&c, 2.0f, 0.5f, 2, 0, &found, 0x10), b) << "an air attack looks around";
}
