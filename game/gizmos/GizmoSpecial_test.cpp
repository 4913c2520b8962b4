#include "game/gizmos/GizmoSpecial.h"

#include "game/specials/KuboSpecial.h"
#include "game/gizmos/GizmoFileBytes_test.h"
#include "game/gizmos/GizmoFlow.h"
#include "game/gizmos/GizmoProgress.h"
#include "game/gizmos/GizmoTestSupport_test.h"
#include "game/gizmos/GizmoTimer.h"
#include "game/basics/GameRandom.h"
#include "ry2api/rycore/ryfile/RyFileTestSupport_test.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {
using namespace gizmo_test;

// A game animation set over scene objects whose animation runs from frame 0
// to a length; Advance stands for the animation system's frame step.
struct FakeObject {
    std::string name;
    float position[3];
    bool bit0 = false;
    bool visible = true;
};
struct FakeSet {
    std::vector<FakeObject*> objects;
    float frame = 0.0f, length = 10.0f, speed = 0.0f;
    std::vector<std::string> calls;
    int32_t State() const
    {
        if (speed > 0.0f)
            return frame >= length ? kAnimSetAtEnd : kAnimSetForward;
        if (speed < 0.0f)
            return frame <= 0.0f ? kAnimSetAtStart : kAnimSetBackward;
        return frame <= 0.0f ? kAnimSetAtStart : frame >= length ? kAnimSetAtEnd : kAnimSetForward;
    }
    void Advance(float frames)
    {
        frame += speed * frames;
        frame = frame < 0.0f ? 0.0f : frame > length ? length : frame;
    }
};
FakeSet* Of(GameAnimSet* s) { return reinterpret_cast<FakeSet*>(s); }

struct Scene {
    std::map<std::string, std::unique_ptr<FakeObject>> objects;
    std::vector<std::unique_ptr<FakeSet>> sets;
    int32_t destroyed = 0;
};
Scene* gScene = nullptr;

void InstallSceneDouble()
{
    gGizmoWorld.findSpecial = [](WorldInfo*, const char* name) -> KuboSpecial* {
        auto it = gScene->objects.find(name);
        return it == gScene->objects.end() ? nullptr : reinterpret_cast<KuboSpecial*>(it->second.get());
    };
    gGizmoSpecial.createSet = [](WorldInfo*, int32_t) {
        gScene->sets.push_back(std::make_unique<FakeSet>());
        return reinterpret_cast<GameAnimSet*>(gScene->sets.back().get());
    };
    gGizmoSpecial.destroySet = [](GameAnimSet*) { ++gScene->destroyed; };
    gGizmoSpecial.addObject = [](GameAnimSet* s, KuboSpecial* o, float speed, float end, uint32_t flags) {
        Of(s)->objects.push_back(reinterpret_cast<FakeObject*>(o));
        Of(s)->calls.push_back("add " + std::to_string(speed) + " " + std::to_string(end) + " " +
                               std::to_string(flags));
        return true;
    };
    gGizmoSpecial.objectCount = [](GameAnimSet* s) { return static_cast<int32_t>(Of(s)->objects.size()); };
    gGizmoSpecial.firstSpecial = [](GameAnimSet* s) {
        return Of(s)->objects.empty() ? nullptr : reinterpret_cast<KuboSpecial*>(Of(s)->objects[0]);
    };
    gGizmoSpecial.playState = [](GameAnimSet* s) { return Of(s)->State(); };
    gGizmoSpecial.rewind = [](GameAnimSet* s) {
        Of(s)->frame = 0.0f;
        Of(s)->calls.push_back("rewind");
    };
    gGizmoSpecial.play = [](GameAnimSet* s, float speed, int32_t restart, int32_t mode) {
        Of(s)->speed = speed;
        Of(s)->calls.push_back("play " + std::to_string(static_cast<int>(speed)) + " " + std::to_string(restart) +
                               " " + std::to_string(mode));
    };
    gGizmoSpecial.stop = [](GameAnimSet* s) {
        Of(s)->speed = 0.0f;
        Of(s)->calls.push_back("stop");
    };
    gGizmoSpecial.setSpecialsBit0 = [](GameAnimSet* s, int32_t on) {
        for (FakeObject* o : Of(s)->objects)
            o->bit0 = on != 0;
    };
    gGizmoSpecial.setVisible = [](GameAnimSet* s, int32_t on) {
        for (FakeObject* o : Of(s)->objects)
            o->visible = on != 0;
    };
    gGizmoSpecial.objectPosition = [](GameAnimSet* s, float* out) {
        if (Of(s)->objects.empty())
            return false;
        std::memcpy(out, Of(s)->objects[0]->position, sizeof(float) * 3);
        return true;
    };
}

constexpr GizmoTypeTableRow kSpecialTypes[] = {{RegisterTestA, nullptr},      {RySpecial_Register, nullptr},
                                               {GizTimer_Register, nullptr},  {GizRandom_Register, nullptr},
                                               {nullptr, nullptr}};

class SpecialTest : public GizmoFixture {
protected:
    const GizmoTypeTableRow* Types() const override { return kSpecialTypes; }
    void SetUp() override
    {
        savedType_ = gGizmoSpecialType;
        savedTimer_ = gGizmoTimerType;
        savedRandom_ = gGizmoRandomType;
        savedHooks_ = gGizmoSpecial;
        GizmoFixture::SetUp();
        gScene = &scene;
        InstallSceneDouble();
        world.specialSystem = &specials; // the level has a special system; the double answers for it
    }
    void TearDown() override
    {
        GizmoFixture::TearDown();
        gGizmoSpecial = savedHooks_;
        gGizmoSpecialType = savedType_;
        gGizmoTimerType = savedTimer_;
        gGizmoRandomType = savedRandom_;
        gScene = nullptr;
        world.specialSystem = nullptr;
    }
    SpecialSystem specials;
    FakeObject* Object(const std::string& name, float x = 0.0f)
    {
        auto& o = scene.objects[name];
        o = std::make_unique<FakeObject>();
        o->name = name;
        o->position[0] = x;
        o->position[1] = 1.0f;
        o->position[2] = 2.0f;
        return o.get();
    }
    GizmoManager* Specials() { return GizmoSys_GetManager(sys, gGizmoSpecialType); }
    Scene scene;

private:
    int32_t savedType_ = -1, savedTimer_ = -1, savedRandom_ = -1;
    GizmoSpecialHooks savedHooks_{};
};

TEST_F(SpecialTest, OneGizmoPerObjectNameWithLongNamesCutToFit)
{
    EXPECT_EQ(gGizmoSpecialType, 1);
    Object("crate", 4.0f);
    GizmoSpecial* s = GizmoSpecial_Create(&world, "crate");
    ASSERT_NE(s, nullptr);
    EXPECT_STREQ(s->name, "qaz_crate");
    EXPECT_EQ(GizmoSpecial_Create(&world, "crate"), s);
    EXPECT_EQ(Specials()->gizmos.count, 1u);
    EXPECT_EQ(s->position[0], 4.0f);
    EXPECT_EQ((s->flags & (kGizmoActive | kGizmoVisible)), kGizmoActive | kGizmoVisible);
    ASSERT_EQ(Of(s->animSet)->calls.size(), 1u);
    EXPECT_EQ(Of(s->animSet)->calls[0], "add 1.000000 1000000000.000000 1");

    // 28 characters and more keep 27 after the tag: two names agreeing there share one gizmo.
    const std::string longA = "abcdefghijklmnopqrstuvwxyz0_first", longB = "abcdefghijklmnopqrstuvwxyz0_second";
    Object(longA);
    Object(longB);
    GizmoSpecial* a = GizmoSpecial_Create(&world, longA.c_str());
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(std::strlen(a->name), 31u);
    EXPECT_EQ(std::string(a->name), "qaz_" + longA.substr(0, 27));
    EXPECT_EQ(GizmoSpecial_Create(&world, longB.c_str()), a);

    // Missing object, name or special system: nothing is made.
    EXPECT_EQ(GizmoSpecial_Create(&world, "ghost"), nullptr);
    EXPECT_EQ(GizmoSpecial_Create(&world, nullptr), nullptr);
    world.specialSystem = nullptr;
    EXPECT_EQ(GizmoSpecial_Create(&world, "crate"), nullptr);
    EXPECT_EQ(Specials()->gizmos.count, 2u);
}

TEST_F(SpecialTest, PlaysForwardWhenOnAndBackWhenDisabled)
{
    FakeObject* o = Object("gate");
    GizmoSpecial* s = GizmoSpecial_Create(&world, "gate");
    ASSERT_NE(s, nullptr);
    FakeSet* set = Of(s->animSet);
    EXPECT_STREQ(s->GetOutputName(0), "AtEnd");
    EXPECT_STREQ(s->GetOutputName(1), "NotAtStart");
    EXPECT_EQ(s->GetOutputName(2), nullptr);

    s->SetActive(1);
    EXPECT_TRUE(o->bit0);
    EXPECT_EQ(set->calls.back(), "play 1 1 0");
    EXPECT_EQ(set->calls[set->calls.size() - 2], "rewind");
    set->Advance(4.0f);
    EXPECT_EQ(s->GetOutput(0, 0), 0u);
    EXPECT_EQ(s->GetOutput(1, 0), 1u);
    set->Advance(10.0f);
    EXPECT_EQ(s->GetOutput(0, 0), 1u);

    // Asking changes nothing: not reversed, value 1 differs.
    EXPECT_EQ(s->Switch(1, 1), 1u);
    EXPECT_EQ(s->Switch(0, 1), 0u);
    EXPECT_EQ(s->stateWord, 0u);

    // Disabled: still active, its outputs answer while it plays back to the start.
    EXPECT_EQ(s->Switch(1, 0), 1u);
    EXPECT_EQ(set->calls.back(), "play -1 1 0");
    EXPECT_EQ(s->stateWord & kSpecialReversed, kSpecialReversed);
    EXPECT_TRUE(s->flags & kGizmoActive);
    set->Advance(5.0f);
    EXPECT_EQ(s->GetOutput(1, 0), 1u);
    set->Advance(5.0f);
    EXPECT_EQ(s->GetOutput(1, 0), 0u);
    EXPECT_EQ(s->Switch(0, 0), 1u);
    EXPECT_EQ(set->calls.back(), "play 1 1 0");
    EXPECT_EQ(s->stateWord, 0u);

    // Off: stops where it stands; outputs 0 unless forced.
    set->Advance(10.0f);
    s->SetActive(0);
    EXPECT_EQ(set->calls.back(), "stop");
    EXPECT_FALSE(o->bit0);
    EXPECT_EQ(s->GetOutput(0, 0), 0u);
    EXPECT_EQ(s->GetOutput(0, 1), 1u);
    EXPECT_EQ(s->GetOutput(5, 1), 0u);

    s->SetVisible(0);
    EXPECT_FALSE(o->visible);
    EXPECT_FALSE(s->flags & kGizmoVisible);
    s->Switch(1, 0);
    s->Reset(&world);
    EXPECT_EQ((s->flags & (kGizmoActive | kGizmoVisible)), kGizmoActive | kGizmoVisible);
    EXPECT_EQ(s->stateWord, 0u);
}

TEST_F(SpecialTest, WithoutObjectsEveryOutputIsZero)
{
    auto* s = static_cast<GizmoSpecial*>(GizmoManager::CreateGizmo(Specials(), &world, nullptr, 0, 0));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->GetOutput(1, 1), 0u);
    s->SetActive(1);
    EXPECT_TRUE(Of(s->animSet)->calls.empty() || Of(s->animSet)->calls.back() != "stop");
    gGizmoSpecial.destroySet(s->animSet);
    s->animSet = nullptr; // a gizmo without a set only keeps its active bit
    s->SetActive(0);
    EXPECT_FALSE(s->flags & kGizmoActive);
    EXPECT_EQ(s->GetOutput(0, 1), 0u);
}

TEST_F(SpecialTest, ProgressKeepsTheFirst256GizmosActiveAndReversedBits)
{
    std::vector<GizmoSpecial*> made;
    for (int i = 0; i < 258; ++i) {
        const std::string name = "o" + std::to_string(i);
        Object(name);
        made.push_back(GizmoSpecial_Create(&world, name.c_str()));
        ASSERT_NE(made.back(), nullptr);
    }
    made[3]->SetActive(0);
    made[4]->Switch(1, 0);
    made[256]->SetActive(0);
    made[257]->Switch(1, 0);
    GizmoProgress** records = GizmoSys_CreateProgress(&world);
    ASSERT_NE(records, nullptr);
    GizmoProgress* p = records[gGizmoSpecialType];
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->count, 2);
    EXPECT_EQ(p->items[0]->byteSize + p->items[1]->byteSize, 64);
    GizmoSys_SaveProgress(&world, records);
    EXPECT_EQ(p->items[0]->GetBit(3), 0);
    EXPECT_EQ(p->items[0]->GetBit(4), 1);
    EXPECT_EQ(p->items[1]->GetBit(4), 1);

    for (GizmoSpecial* s : made) {
        s->SetActive(1);
        s->Switch(0, 0);
    }
    made[256]->SetActive(0);
    Of(made[4]->animSet)->calls.clear();
    GizmoSys_LoadProgress(sys, &world, records);
    EXPECT_FALSE(made[3]->flags & kGizmoActive);
    EXPECT_EQ(made[4]->stateWord, kSpecialReversed);
    EXPECT_TRUE(Of(made[4]->animSet)->calls.empty()); // playback untouched
    // Past 255: as Reset leaves them.
    EXPECT_TRUE(made[256]->flags & kGizmoActive);
    EXPECT_EQ(made[257]->stateWord, 0u);
    EXPECT_TRUE(made[0]->flags & kGizmoActive);
    GizmoSys_FreeProgress(records);

    GizmoSpecial_ResetProgress(&world, nullptr); // no record: nothing
}

TEST_F(SpecialTest, AFileSectionIsSkippedAndSavingWritesTheHeaderOnly)
{
    Object("gate");
    Giz a;
    a.i32(0).i32(1).gizmo(1, "lever");
    Giz special;
    special.i32(1).i32(3).str("junk").i32(77).vec(1, 2, 3);
    Giz file;
    file.i32(11).section("RySpecial", special).section("TestA", a).i32(0).u8(0);
    ASSERT_TRUE(LoadGizBytes(file.bytes));
    EXPECT_EQ(Specials()->gizmos.count, 0u);
    EXPECT_NE(GizmoSys_FindGizmo(sys, kTypeA, "lever"), nullptr); // the next section still reads

    ASSERT_NE(GizmoSpecial_Create(&world, "gate"), nullptr);
    ry::test::FileLayerRoot root;
    ASSERT_TRUE(SaveGizmoSys(sys, &world, "lvl", nullptr));
    const std::string bytes = root.Read("lvl");
    // No record of the special is written; the section holds nothing to read back.
    EXPECT_EQ(bytes.find("qaz_gate"), std::string::npos);
    EXPECT_NE(bytes.find("lever"), std::string::npos);
    for (GizmoBase* g = Specials()->gizmos.First(); g;) {
        GizmoBase* next = CSListHeader<GizmoBase>::Next(g);
        GizmoManager::DeleteGizmo(Specials(), g, 0);
        g = next;
    }
    ASSERT_TRUE(LoadGizBytes(bytes));
    EXPECT_EQ(Specials()->gizmos.count, 0u);
}

TEST_F(SpecialTest, TheEditorIsHandedTheFlowsGizmosInCreationOrder)
{
    Object("a");
    Object("b");
    GizmoSpecial* a = GizmoSpecial_Create(&world, "a");
    GizmoSpecial* b = GizmoSpecial_Create(&world, "b");
    auto* m = dynamic_cast<GizmoSpecialManager*>(Specials());
    ASSERT_NE(m, nullptr);
    EXPECT_STREQ(m->GetName(), "GizmoSpecialManager");
    EXPECT_EQ(m->CountObjects(nullptr), 2);
    EXPECT_EQ(m->NextObject(nullptr, nullptr), a);
    EXPECT_EQ(m->NextObject(nullptr, a), b);
    EXPECT_EQ(m->NextObject(nullptr, b), nullptr);
    EXPECT_EQ(m->CreateObject(nullptr, 0, 0, 0, nullptr), a);
    EXPECT_EQ(m->CreateObject(nullptr, 0, 0, 0, nullptr), b);
    EXPECT_EQ(m->CreateObject(nullptr, 0, 0, 0, nullptr), nullptr);
    EXPECT_EQ(m->editorCursor, 2u);
    gGizmoSpecialHelper.SetTag(b, 9);
    EXPECT_EQ(gGizmoSpecialHelper.GetTag(b), 9);
}

// The flow loader's reference to a special is the level's one special gizmo of that object.
TEST_F(SpecialTest, TheFlowLoaderMakesTheSameGizmo)
{
    Object("lift");
    GizmoSpecial* first = GizmoSpecial_Create(&world, "lift");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(GizmoSpecial_Create(&world, "lift"), first);
    EXPECT_EQ(GizmoSpecial_Create(&world, "none"), nullptr);
}

std::vector<std::string> gSaid;
void Say(GIZFLOW*, FLOWBOX*, char** argv, int32_t argc) { gSaid.push_back(argc ? argv[0] : ""); }
const GizmoActionRow kSayActions[] = {{"Say", Say, nullptr}, {nullptr, nullptr, nullptr}};

// A level flow names a timer, a random gizmo and a special: the loader makes
// all three through their creation routines, and the special plays to its
// end once the timer pings.
TEST_F(SpecialTest, AFlowsTimerPingStartsItsSpecialWhichPlaysToItsEnd)
{
    GIZFLOW*& flow = world.flow;
    GIZFLOW_SetActionTable(kSayActions);
    gSaid.clear();
    const uint32_t seed = Game_GetRandomSeed();
    Game_SetRandomSeed(5);
    Object("gate");

    ry::test::FileLayerRoot root;
    root.Write("levels\\spec\\lvl.git", R"(FlowBox {
	Child 1
	Gizmo {
		Type "GizTimer"
		Name "wait"
		Timer 0.5 0.5
	}
}
FlowBox {
	Parent 0 0
	Child 2
	Gizmo {
		Type "GizRandom"
		Name "pick"
		NumRandomOutputs 1
		RandomOutputChance 0 100
	}
}
FlowBox {
	Parent 1 0
	Child 3
	Gizmo {
		Type "RySpecial"
		Name "gate"
	}
}
FlowBox {
	Parent 2 0
	Action {
		Say "open"
	}
}
)");
    ASSERT_NE(GIZFLOW_Load(&world, sys, "levels\\spec\\lvl.git", 0, 0, nullptr, 0), nullptr);
    ASSERT_NE(flow, nullptr);
    GIZFLOW_Reset(flow, nullptr, 0);
    auto* gate = dynamic_cast<GizmoSpecial*>(Gizmo_AsBase(GizmoSys_FindGizmo(sys, gGizmoSpecialType, "qaz_gate")));
    ASSERT_NE(gate, nullptr);
    ASSERT_EQ(GizmoSys_GetManager(sys, gGizmoTimerType)->gizmos.count, 1u);
    ASSERT_EQ(GizmoSys_GetManager(sys, gGizmoRandomType)->gizmos.count, 1u);
    FakeSet* set = Of(gate->animSet);

    int frames = 0;
    for (; frames < 200 && gSaid.empty(); ++frames) {
        GizmoSys_Update(sys, &world, 0.1f);
        GIZFLOW_Update(flow);
        set->Advance(1.0f);
    }
    ASSERT_EQ(gSaid.size(), 1u);
    EXPECT_EQ(gSaid[0], "open");
    EXPECT_EQ(set->frame, set->length);
    EXPECT_EQ(gate->GetOutput(0, 0), 1u);
    EXPECT_GE(frames, 10); // half a second of timer and ten animation frames
    GIZFLOW_SetActionTable(nullptr);
    delete flow;
    flow = nullptr;
    Game_SetRandomSeed(seed);
}
} // namespace
