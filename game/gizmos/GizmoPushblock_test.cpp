#include "game/gizmos/GizmoPushblock.h"

#include "game/gizmos/GizmoFileBytes_test.h"
#include "game/gizmos/GizmoProgress.h"
#include "game/gizmos/GizmoTestSupport_test.h"
#include "ry2api/rycore/ryfile/RyFileTestSupport_test.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

namespace {
using namespace gizmo_test;

// Scene specials by name: a translation, bounds and an animation of some frames
// whose translation at time t is (t, 0, 0).
struct FakeSpecial {
    std::string name;
    float translation[3] = {};
    float frames = 0.0f;
    bool visible = true;
};
struct Scene {
    std::map<std::string, FakeSpecial> specials;
    std::vector<std::string> calls;
};
Scene* gScene = nullptr;
FakeSpecial* Of(KuboSpecial* s) { return reinterpret_cast<FakeSpecial*>(s); }

constexpr GizmoTypeTableRow kPushTypes[] = {{RegisterTestA, nullptr}, {PushBlocks_Register, nullptr}, {nullptr, nullptr}};

class PushblockTest : public GizmoFixture {
protected:
    const GizmoTypeTableRow* Types() const override { return kPushTypes; }
    void SetUp() override
    {
        savedType_ = gGizmoPushblockType;
        savedHooks_ = gGizmoPushblock;
        GizmoFixture::SetUp();
        gScene = &scene;
        gGizmoWorld.findSpecial = [](WorldInfo*, const char* name) -> KuboSpecial* {
            auto it = gScene->specials.find(name);
            return it == gScene->specials.end() ? nullptr : reinterpret_cast<KuboSpecial*>(&it->second);
        };
        gGizmoPushblock.specialName = [](KuboSpecial* s) { return Of(s)->name.c_str(); };
        gGizmoPushblock.engineObject = [](KuboSpecial*) { return 5; };
        gGizmoPushblock.translation = [](KuboSpecial* s) { return Of(s)->translation; };
        gGizmoPushblock.bounds = [](KuboSpecial*, float* mn, float* mx) {
            for (int i = 0; i < 3; ++i) {
                mn[i] = -0.5f;
                mx[i] = 0.5f;
            }
            return true;
        };
        gGizmoPushblock.setVisible = [](KuboSpecial* s, int32_t on) { Of(s)->visible = on != 0; };
        gGizmoPushblock.animFrameCount = [](KuboSpecial* s) { return Of(s)->frames; };
        gGizmoPushblock.animTranslation = [](KuboSpecial*, float t, float* out) {
            out[0] = t;
            out[1] = out[2] = 0.0f;
            return true;
        };
        gGizmoPushblock.markSpecialEntry = [](WorldInfo*, KuboSpecial* s) { gScene->calls.push_back("mark " + Of(s)->name); };
        gGizmoPushblock.setGroupPresent = [](int32_t object, int32_t on) {
            gScene->calls.push_back("group " + std::to_string(object) + " " + std::to_string(on));
        };
    }
    void TearDown() override
    {
        GizmoFixture::TearDown();
        gGizmoPushblock = savedHooks_;
        gGizmoPushblockType = savedType_;
        gScene = nullptr;
    }
    FakeSpecial& Special(const std::string& name, float frames = 0.0f, float x = 0.0f)
    {
        FakeSpecial& s = scene.specials[name];
        s.name = name;
        s.frames = frames;
        s.translation[0] = x;
        return s;
    }
    GizmoPushblockManager* Blocks() { return GizmoPushblock_GetManager(&world); }
    GizmoPushblock* Block(int i)
    {
        int n = 0;
        for (GizmoBase* g = Blocks()->gizmos.First(); g; g = CSListHeader<GizmoBase>::Next(g))
            if (n++ == i)
                return static_cast<GizmoPushblock*>(g);
        return nullptr;
    }
    bool Load(int32_t version, int32_t count, const Giz& records)
    {
        Giz body;
        body.i32(version).i32(count).raw(records.bytes.data(), records.bytes.size());
        Giz file;
        file.i32(11).section("PushBlocks", body).i32(0).u8(0);
        return LoadGizBytes(file.bytes);
    }
    static Giz& Common(Giz& g, const std::string& name) { return g.str(name).vec(1, 2, 3).u8(1).u8(0).i32(0).u8(0); }
    // Version 10 fields of one block.
    static Giz& V10(Giz& g, const std::string& special, std::initializer_list<std::string> attached, uint8_t options = 0)
    {
        g.str(special).f32(0.25f).f32(2.0f).u8(static_cast<uint8_t>(attached.size()));
        for (const std::string& a : attached)
            g.str(a);
        for (int i = 0; i < 13; ++i)
            g.u8(i == options ? 1 : 0);
        return g;
    }
    Scene scene;

private:
    int32_t savedType_ = -1;
    GizmoPushblockHooks savedHooks_{};
};

TEST_F(PushblockTest, AVersion10SectionTakesTargetsFromTheAnimationAndRoundTrips)
{
    Special("crate", 3.0f, 10.0f);
    Special("flat");
    Special("wheel");
    Giz r;
    Common(V10(r, "crate", {"ghost", "wheel"}, 4), "first"); // option 4: repeatable
    Common(V10(r, "flat", {}), "second");
    Common(V10(r, "nowhere", {}), "third");
    ASSERT_TRUE(Load(10, 3, r));
    ASSERT_EQ(Blocks()->gizmos.count, 2u); // the block without special is gone
    GizmoPushblock* b = Block(0);
    EXPECT_STREQ(b->name, "first");
    EXPECT_EQ(b->snapRadius, 0.25f);
    EXPECT_EQ(b->animSpeed, 2.0f);
    EXPECT_TRUE(b->state & kPushRepeatable);
    EXPECT_EQ(b->attached[0], nullptr);
    EXPECT_NE(b->attached[1], nullptr);
    ASSERT_EQ(b->targetCount, 3);
    EXPECT_EQ(b->targets[0][0], 11.0f); // sampled at time 1, plus the translation
    EXPECT_EQ(b->targets[2][0], 13.0f);
    EXPECT_EQ(b->GetNumOutputs(), 3);
    EXPECT_STREQ(b->GetOutputName(0), "Any Complete");
    EXPECT_STREQ(b->GetOutputName(2), "2 Complete");
    EXPECT_EQ(b->GetOutputName(4), nullptr);
    EXPECT_EQ(Block(1)->targetCount, 0); // no animation: no targets, no outputs
    EXPECT_EQ(Block(1)->GetNumOutputs(), 0);
    ASSERT_EQ(scene.calls.size(), 3u); // deleted block leaves its group, then the marks
    EXPECT_EQ(scene.calls[1], "mark crate");

    b->completion = 0x4;
    EXPECT_EQ(b->GetOutput(0, 0), 1u);
    EXPECT_EQ(b->GetOutput(2, 0), 1u);
    EXPECT_EQ(b->GetOutput(1, 0), 0u);

    // Only the found attached special is written, and a block without special says so.
    auto* bare = static_cast<GizmoPushblock*>(GizmoManager::CreateGizmo(Blocks(), &world, nullptr, 0, 0));
    ASSERT_NE(bare, nullptr);
    std::strcpy(bare->name, "bare");
    ry::test::FileLayerRoot root;
    ASSERT_TRUE(SaveGizmoSys(sys, &world, "lvl", nullptr));
    const std::string bytes = root.Read("lvl");
    EXPECT_NE(bytes.find(Giz().str("NO_SPECIAL").bytes), std::string::npos);
    Giz firstSaved;
    firstSaved.str("crate").f32(0.25f).f32(2.0f).u8(1).str("wheel");
    EXPECT_NE(bytes.find(firstSaved.bytes), std::string::npos);
}

TEST_F(PushblockTest, OlderLayoutsKeepTheirDefaults)
{
    Special("crate");
    Special("a");
    Giz v5;
    v5.str("crate").f32(0.5f).u8(0).u8(0).u8(1).u8(0); // stay-put, option-B, lock-z, lock-x
    v5.u8(1).u8(0).u8(0).u8(1);                          // repeatable, keep, no-negative, no-positive
    v5.u8(1).str("a");
    ASSERT_TRUE(Load(5, 1, v5));
    GizmoPushblock* b = Block(0);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->animSpeed, 1.0f);
    EXPECT_EQ(b->attachedOptions, kPushAnimateWhilePushed);
    EXPECT_TRUE(b->state & kPushLockZ);
    EXPECT_TRUE(b->state & kPushNoPositive);
    EXPECT_FALSE(b->state & kPushNoNegative);
    EXPECT_NE(b->attached[0], nullptr);
    EXPECT_EQ(b->snapRadius, 0.5f);
    EXPECT_TRUE(b->flags & kGizmoActive);
}

TEST_F(PushblockTest, AnAttachedCountAboveTwoReadsTheExtraNamesAndDropsThem)
{
    Special("crate");
    Special("a");
    Special("b");
    Special("c");
    Giz r;
    Common(V10(r, "crate", {"a", "b", "c"}), "one");
    Common(V10(r, "crate", {}), "two");
    ASSERT_TRUE(Load(10, 2, r));
    ASSERT_EQ(Blocks()->gizmos.count, 2u);
    EXPECT_EQ(Block(0)->attachedCount, 2);
    EXPECT_STREQ(Block(1)->name, "two"); // the next record still lines up
}

TEST_F(PushblockTest, ProgressKeepsActiveVisibleLockedAndCompletion)
{
    Special("crate");
    Giz r;
    Common(V10(r, "crate", {}), "one");
    Common(V10(r, "crate", {}), "two");
    ASSERT_TRUE(Load(10, 2, r));
    GizmoPushblock* a = Block(0);
    GizmoPushblock* b = Block(1);
    GizmoProgress** records = GizmoSys_CreateProgress(&world);
    ASSERT_NE(records, nullptr);
    GizmoProgress* p = records[gGizmoPushblockType];
    ASSERT_NE(p, nullptr);
    // The reset callback: active, visible, unlocked, no completion.
    EXPECT_EQ(p->items[0]->GetBit(1), 1);
    EXPECT_EQ(p->items[1]->GetBit(1), 1);
    EXPECT_EQ(p->items[2]->GetBit(1), 0);
    EXPECT_EQ(p->items[3]->GetByte(1), 0);
    b->state |= kPushLocked | kPushFinished;
    b->completion = 0x2;
    a->SetActive(0);
    GizmoSys_SaveProgress(&world, records);
    a->SetActive(1);
    b->state = 0;
    b->completion = 0;
    GizmoSys_LoadProgress(sys, &world, records);
    EXPECT_FALSE(a->flags & kGizmoActive);
    EXPECT_TRUE(b->state & kPushLocked);
    EXPECT_EQ(b->completion, 0x2);
    EXPECT_EQ(b->engineObject, 5);
    EXPECT_EQ(b->boundsMax[0], 0.5f);
    EXPECT_EQ(b->placement, scene.specials["crate"].translation);
    GizmoSys_FreeProgress(records);

    b->SetVisible(0);
    EXPECT_FALSE(scene.specials["crate"].visible);
    EXPECT_TRUE(b->flags & kGizmoVisible); // the gizmo's own bit stays
}
} // namespace
