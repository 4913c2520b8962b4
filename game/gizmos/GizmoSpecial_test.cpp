/*
 * Tests the special gizmos against real specials, animation sets and flows, with no renderer or
 * level file behind them. The fixture builds a special system and an animation system on its own,
 * hooks them into the world and steps both by hand through Frames, so a test decides exactly how
 * far an animation has run. Objects must be made with Object before GizmoSpecial_Create can find
 * them. The tests go from naming and playback through progress, file sections and the editor's
 * view to a whole flow that ends in an action.
 */
#include "game/gizmos/GizmoSpecial.h"

#include "game/specials/KuboSpecial.h"
#include "game/gizmos/GameAnimSet.h"
#include "game/gizmos/GizmoFileBytes_test.h"
#include "game/gizmos/GizmoFlow.h"
#include "game/gizmos/GizmoProgress.h"
#include "game/gizmos/GizmoTestSupport_test.h"
#include "game/gizmos/GameClockTestSupport_test.h"
#include "game/gizmos/GizmoTimer.h"
#include "game/basics/GameRandom.h"
#include "game/gizmos/GizmoWorld.h"
#include "game/levels/GameWorld.h"
#include "gameapi/scene/SceneObject.h"
#include "gameapi/scene/SceneObjectAnim.h"
#include "ry2api/rycore/ryfile/RyFileTestSupport_test.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {
using namespace gizmo_test;

// Row order gives the type indices: the special sits in row 1, which the first test checks against
// gGizmoSpecialType.
constexpr GizmoTypeTableRow kSpecialTypes[] = {{RegisterTestA, nullptr},      {RySpecial_Register, nullptr},
                                               {GizTimer_Register, nullptr},  {GizRandom_Register, nullptr},
                                               {nullptr, nullptr}};

// The level's own specials, each over a scene object whose animation runs
// ten frames, and the level's animation system that plays the gizmos' sets.
class SpecialTest : public GizmoFixture {
protected:
    const GizmoTypeTableRow* Types() const override { return kSpecialTypes; }
    void SetUp() override
    {
        // Registration and this fixture overwrite these globals, so their values are kept here and
        // put back in TearDown; otherwise one test's indices would leak into the next.
        savedType_ = gGizmoSpecialType;
        savedTimer_ = gGizmoTimerType;
        savedRandom_ = gGizmoRandomType;
        savedSpecials_ = gSpecialHooks;
        savedClass_ = gSpecialSceneClass;
        // The class number matches the 3 that Object passes for its scene objects and specials.
        gSpecialSceneClass = 3;
        SpecialSystem_Init(&specials);
        animSys.specialSystem = &specials;
        GizmoFixture::SetUp();
        // GizmoSpecial_Create refuses to work without a special system in the world, so this
        // pointer is what lets the tests make gizmos.
        world.specialSystem = &specials;
        world.animSys = &animSys;
    }
    void TearDown() override
    {
        GizmoFixture::TearDown(); // the gizmos let go of their sets first
        world.animSys = nullptr;
        world.specialSystem = nullptr;
        // The specials go after the base TearDown, since until then the gizmos' sets still point
        // at them.
        SpecialSystem_DeleteAll(&specials);
        gSpecialHooks = savedSpecials_;
        gSpecialSceneClass = savedClass_;
        gGizmoSpecialType = savedType_;
        gGizmoTimerType = savedTimer_;
        gGizmoRandomType = savedRandom_;
    }
    // Makes a named scene object with a ten-frame animation and wraps it in a special. Only x
    // varies between objects; y and z are fixed at 1 and 2.
    KuboSpecial* Object(const std::string& name, float x = 0.0f)
    {
        auto* object = new SceneObject(nullptr, RyHSpecial{}, 3);
        object->SetName(name.c_str());
        object->anim = new SceneObjectAnim;
        object->anim->owner = object;
        object->anim->frameCount = 10;
        KuboSpecial* s = SpecialSystem_CreateSpecial(&specials, object, 3);
        // The translation sits in elements 12 to 14, the ones GizmoSpecial_Create copies into the
        // gizmo's position.
        const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, 1.0f, 2.0f, 1};
        s->SetMatrix(m);
        return s;
    }
    // Game frames: the specials' animations step, then the animation system runs.
    void Frames(int n)
    {
        for (int i = 0; i < n; ++i) {
            // The specials step before the system's update, so the sets are updated against the
            // frame just reached and not the one before it.
            for (KuboSpecial* s = specials.specials.First(); s; s = CSListHeader<KuboSpecial>::Next(s))
                s->AdvanceAnim();
            GameAnimSys_Update(&animSys);
        }
    }
    // Refreshes the play state before reading it, as GetOutput does; the bare field could be out
    // of date.
    static int32_t State(GameAnimSet* set)
    {
        GameAnimSet_UpdatePlayState(set);
        return set->state;
    }
    // A set counts as playing while it has an updating node; this reads the set without changing
    // it.
    static bool Playing(const GameAnimSet* set) { return set->updatingNode != nullptr; }
    GizmoManager* Specials() { return GizmoSys_GetManager(sys, gGizmoSpecialType); }
    SpecialSystem specials;
    GameAnimSys animSys;
    GameFrameTime frameTime_{1.0f}; // one animation frame per game frame

private:
    int32_t savedType_ = -1, savedTimer_ = -1, savedRandom_ = -1;
    SpecialHooks savedSpecials_;
    int32_t savedClass_ = -1;
};

TEST_F(SpecialTest, OneGizmoPerObjectNameWithLongNamesCutToFit)
{
    EXPECT_EQ(gGizmoSpecialType, 1);
    KuboSpecial* crate = Object("crate", 4.0f);
    GizmoSpecial* s = GizmoSpecial_Create(&world, "crate");
    ASSERT_NE(s, nullptr);
    EXPECT_STREQ(s->name, "qaz_crate");
    // A second call with the same name returns the first gizmo, and the count of one shows that
    // nothing was added.
    EXPECT_EQ(GizmoSpecial_Create(&world, "crate"), s);
    EXPECT_EQ(Specials()->gizmos.count, 1u);
    // The position comes from the object's matrix, whose x was given as 4.
    EXPECT_EQ(s->position[0], 4.0f);
    EXPECT_EQ((s->flags & (kGizmoActive | kGizmoVisible)), kGizmoActive | kGizmoVisible);
    // Its set holds the one level object, played to its own end.
    ASSERT_NE(s->animSet, nullptr);
    ASSERT_NE(s->animSet->objects, nullptr);
    EXPECT_EQ(s->animSet->objects->special, crate);
    EXPECT_EQ(s->animSet->objects->next, nullptr);

    // 28 characters and more keep 27 after the tag: two names agreeing there share one gizmo.
    const std::string longA = "abcdefghijklmnopqrstuvwxyz0_first", longB = "abcdefghijklmnopqrstuvwxyz0_second";
    Object(longA);
    Object(longB);
    GizmoSpecial* a = GizmoSpecial_Create(&world, longA.c_str());
    ASSERT_NE(a, nullptr);
    // Four characters of tag and 27 of name make 31, which leaves one byte of the 32 for the
    // terminator.
    EXPECT_EQ(std::strlen(a->name), 31u);
    EXPECT_EQ(std::string(a->name), "qaz_" + longA.substr(0, 27));
    // longB has an object of its own, yet the search for the cut name finds a first, so that
    // object gets no gizmo.
    EXPECT_EQ(GizmoSpecial_Create(&world, longB.c_str()), a);

    // Missing object, name or special system: nothing is made.
    EXPECT_EQ(GizmoSpecial_Create(&world, "ghost"), nullptr);
    EXPECT_EQ(GizmoSpecial_Create(&world, nullptr), nullptr);
    world.specialSystem = nullptr;
    EXPECT_EQ(GizmoSpecial_Create(&world, "crate"), nullptr);
    // The two are crate and the shared long-named gizmo; the failed calls added none.
    EXPECT_EQ(Specials()->gizmos.count, 2u);
}

TEST_F(SpecialTest, PlaysForwardWhenOnAndBackWhenDisabled)
{
    KuboSpecial* o = Object("gate");
    GizmoSpecial* s = GizmoSpecial_Create(&world, "gate");
    ASSERT_NE(s, nullptr);
    GameAnimSet* set = s->animSet;
    ASSERT_NE(set, nullptr);
    EXPECT_STREQ(s->GetOutputName(0), "AtEnd");
    EXPECT_STREQ(s->GetOutputName(1), "NotAtStart");
    EXPECT_EQ(s->GetOutputName(2), nullptr);

    s->SetActive(1);
    // SetActive also raises flag 0 on the special itself, which is checked again as cleared after
    // switching off.
    EXPECT_TRUE(o->flags & 0x1u);
    EXPECT_TRUE(Playing(set));
    // Four of ten frames leave the set midway, where only NotAtStart answers 1; the ten that
    // follow take it past its last frame, so it rests at the end.
    Frames(4);
    EXPECT_EQ(State(set), kAnimSetForward);
    EXPECT_EQ(s->GetOutput(0, 0), 0u);
    EXPECT_EQ(s->GetOutput(1, 0), 1u);
    Frames(10);
    EXPECT_EQ(s->GetOutput(0, 0), 1u);

    // Asking changes nothing: not reversed, value 1 differs.
    EXPECT_EQ(s->Switch(1, 1), 1u);
    EXPECT_EQ(s->Switch(0, 1), 0u);
    EXPECT_EQ(s->stateWord, 0u);

    // Disabled: still active, its outputs answer while it plays back to the start.
    EXPECT_EQ(s->Switch(1, 0), 1u);
    EXPECT_EQ(s->stateWord & kSpecialReversed, kSpecialReversed);
    EXPECT_TRUE(s->flags & kGizmoActive);
    // Three frames back from the end is still midway, so NotAtStart holds; ten more reach the
    // start and it drops to 0.
    Frames(3);
    EXPECT_EQ(State(set), kAnimSetBackward);
    EXPECT_EQ(s->GetOutput(1, 0), 1u);
    Frames(10);
    EXPECT_EQ(s->GetOutput(1, 0), 0u);
    EXPECT_EQ(s->Switch(0, 0), 1u);
    EXPECT_TRUE(Playing(set));
    EXPECT_EQ(s->stateWord, 0u);

    // Off: stops where it stands; outputs 0 unless forced.
    Frames(10);
    s->SetActive(0);
    EXPECT_FALSE(Playing(set));
    EXPECT_FALSE(o->flags & 0x1u);
    EXPECT_EQ(s->GetOutput(0, 0), 0u);
    // The set was stopped at its end, so forcing past the inactive flag reveals AtEnd as 1, while
    // an index outside 0 and 1 stays 0 even when forced.
    EXPECT_EQ(s->GetOutput(0, 1), 1u);
    EXPECT_EQ(s->GetOutput(5, 1), 0u);

    s->SetVisible(0);
    EXPECT_FALSE(o->object->IsVisible());
    EXPECT_FALSE(s->flags & kGizmoVisible);
    // Reverses the gizmo while it is hidden and inactive, so that Reset has both flags and the
    // reversed bit to put right.
    s->Switch(1, 0);
    s->Reset(&world);
    EXPECT_EQ((s->flags & (kGizmoActive | kGizmoVisible)), kGizmoActive | kGizmoVisible);
    EXPECT_EQ(s->stateWord, 0u);
}

TEST_F(SpecialTest, WithoutObjectsEveryOutputIsZero)
{
    // Going straight to CreateGizmo skips the step of GizmoSpecial_Create that adds the object,
    // which leaves a set with nothing in it.
    auto* s = static_cast<GizmoSpecial*>(GizmoManager::CreateGizmo(Specials(), &world, nullptr, 0, 0));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->GetOutput(1, 1), 0u);
    s->SetActive(1);
    ASSERT_NE(s->animSet, nullptr);
    EXPECT_EQ(s->animSet->objects, nullptr);
    GameAnimSet_Destroy(s->animSet);
    // Clearing the pointer matters, because the destructor destroys whatever set is still there.
    s->animSet = nullptr; // a gizmo without a set only keeps its active bit
    s->SetActive(0);
    EXPECT_FALSE(s->flags & kGizmoActive);
    EXPECT_EQ(s->GetOutput(0, 1), 0u);
}

TEST_F(SpecialTest, ProgressKeepsTheFirst256GizmosActiveAndReversedBits)
{
    std::vector<GizmoSpecial*> made;
    // Two more than the 256 that have bits, so indices 256 and 257 test the cut-off.
    for (int i = 0; i < 258; ++i) {
        const std::string name = "o" + std::to_string(i);
        Object(name);
        made.push_back(GizmoSpecial_Create(&world, name.c_str()));
        ASSERT_NE(made.back(), nullptr);
    }
    // Indices 3 and 4 get one change each inside the range, and 256 and 257 the same changes
    // outside it.
    made[3]->SetActive(0);
    made[4]->Switch(1, 0);
    made[256]->SetActive(0);
    made[257]->Switch(1, 0);
    GizmoProgress** records = GizmoSys_CreateProgress(&world);
    ASSERT_NE(records, nullptr);
    GizmoProgress* p = records[gGizmoSpecialType];
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->count, 2);
    // 256 bits take 32 bytes, and the two arrays together 64.
    EXPECT_EQ(p->items[0]->byteSize + p->items[1]->byteSize, 64);
    GizmoSys_SaveProgress(&world, records);
    EXPECT_EQ(p->items[0]->GetBit(3), 0);
    // Gizmo 4 was reversed but never switched off, so its active bit stays 1: the two arrays are
    // independent.
    EXPECT_EQ(p->items[0]->GetBit(4), 1);
    EXPECT_EQ(p->items[1]->GetBit(4), 1);

    // Everything is switched on and turned forward again, so the inactive 3 and the reversed 4
    // seen after loading can only come from the record.
    for (GizmoSpecial* s : made) {
        s->SetActive(1);
        s->Switch(0, 0);
    }
    // Switched off again just before loading, so that finding it active afterwards shows Reset
    // reached a gizmo without a bit.
    made[256]->SetActive(0);
    Frames(3);
    // Taken just before loading and compared after it: loading restores gizmo 4's reversed bit but
    // must not start, stop or move its animation.
    const float played = made[4]->animSet->playedFrames;
    const bool playing = Playing(made[4]->animSet);
    GizmoSys_LoadProgress(sys, &world, records);
    EXPECT_FALSE(made[3]->flags & kGizmoActive);
    EXPECT_EQ(made[4]->stateWord, kSpecialReversed);
    // Playback untouched.
    EXPECT_EQ(made[4]->animSet->playedFrames, played);
    EXPECT_EQ(Playing(made[4]->animSet), playing);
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
    // Arbitrary contents for the special's section; its manager's Load returns false without
    // reading, so the loader has to step over them to reach the lever.
    special.i32(1).i32(3).str("junk").i32(77).vec(1, 2, 3);
    Giz file;
    file.i32(11).section("RySpecial", special).section("TestA", a).i32(0).u8(0);
    ASSERT_TRUE(LoadGizBytes(file.bytes));
    EXPECT_EQ(Specials()->gizmos.count, 0u);
    EXPECT_NE(GizmoSys_FindGizmo(sys, kTypeA, "lever"), nullptr); // the next section still reads

    // A live special gizmo is needed here, or the missing name in the saved bytes would prove
    // nothing.
    ASSERT_NE(GizmoSpecial_Create(&world, "gate"), nullptr);
    ry::test::FileLayerRoot root;
    ASSERT_TRUE(SaveGizmoSys(sys, &world, "lvl", nullptr));
    const std::string bytes = root.Read("lvl");
    // No record of the special is written; the section holds nothing to read back.
    EXPECT_EQ(bytes.find("qaz_gate"), std::string::npos);
    EXPECT_NE(bytes.find("lever"), std::string::npos);
    for (GizmoBase* g = Specials()->gizmos.First(); g;) {
        // The next gizmo is fetched before the delete, as the link lives in the gizmo being
        // removed.
        GizmoBase* next = CSListHeader<GizmoBase>::Next(g);
        GizmoManager::DeleteGizmo(Specials(), g, 0);
        g = next;
    }
    ASSERT_TRUE(LoadGizBytes(bytes));
    // The list was emptied before loading, so a count of zero means the saved section brought no
    // special back.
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
    // Passing null starts the walk, passing a gizmo gives the one after it, and the last gives
    // null.
    EXPECT_EQ(m->NextObject(nullptr, nullptr), a);
    EXPECT_EQ(m->NextObject(nullptr, a), b);
    EXPECT_EQ(m->NextObject(nullptr, b), nullptr);
    EXPECT_EQ(m->CreateObject(nullptr, 0, 0, 0, nullptr), a);
    EXPECT_EQ(m->CreateObject(nullptr, 0, 0, 0, nullptr), b);
    // The third call finds nothing and leaves the cursor at 2, the number of gizmos handed out.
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

// Collects what the flow's Say action reports; it is global because the action is a plain function
// with no fixture to write to.
std::vector<std::string> gSaid;
void Say(GIZFLOW*, FLOWBOX*, char** argv, int32_t argc) { gSaid.push_back(argc ? argv[0] : ""); }
const GizmoActionRow kSayActions[] = {{"Say", Say, nullptr}, {nullptr, nullptr, nullptr}};

// A level flow names a timer, a random gizmo and a special: the loader makes
// all three through their creation routines, and the special plays to its
// end once the timer pings.
TEST_F(SpecialTest, AFlowsTimerPingStartsItsSpecialWhichPlaysToItsEnd)
{
    // A reference to the world's own pointer, so it shows the flow once loading has set it, and
    // clearing it at the end clears the world's too.
    GIZFLOW*& flow = world.flow;
    GIZFLOW_SetActionTable(kSayActions);
    gSaid.clear();
    const uint32_t seed = Game_GetRandomSeed();
    // A fixed seed makes the random gizmo's part repeatable; the earlier seed is put back at the
    // end.
    Game_SetRandomSeed(5);
    Object("gate");

    ry::test::FileLayerRoot root;
    // Four boxes in a chain, linked by Child and Parent numbers: 0 is the timer, 1 the random
    // gizmo, 2 the special and 3 the action. Box 3 hangs on output 0 of the special, AtEnd, so Say
    // runs only when the gate has played through.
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
    // The flow names the object as gate, but the gizmo is stored under the tagged name, so the
    // search has to use that.
    auto* gate = dynamic_cast<GizmoSpecial*>(Gizmo_AsBase(GizmoSys_FindGizmo(sys, gGizmoSpecialType, "qaz_gate")));
    ASSERT_NE(gate, nullptr);
    ASSERT_EQ(GizmoSys_GetManager(sys, gGizmoTimerType)->gizmos.count, 1u);
    ASSERT_EQ(GizmoSys_GetManager(sys, gGizmoRandomType)->gizmos.count, 1u);

    int frames = 0;
    // The loop ends at the first Say; the cap of 200 frames keeps a flow that never gets there
    // from hanging the test.
    for (; frames < 200 && gSaid.empty(); ++frames) {
        // Gizmos update first, then the flow reads their outputs, then the animation moves one
        // frame; at 0.1 seconds a step the half second of the timer takes about five steps.
        GizmoSys_Update(sys, &world, 0.1f);
        GIZFLOW_Update(flow);
        Frames(1);
    }
    ASSERT_EQ(gSaid.size(), 1u);
    EXPECT_EQ(gSaid[0], "open");
    EXPECT_EQ(State(gate->animSet), kAnimSetAtEnd);
    EXPECT_EQ(gate->GetOutput(0, 0), 1u);
    EXPECT_GE(frames, 10); // half a second of timer and ten animation frames
    // The action table and the flow are let go before the fixture's TearDown, which runs with
    // world.flow already null.
    GIZFLOW_SetActionTable(nullptr);
    delete flow;
    flow = nullptr;
    Game_SetRandomSeed(seed);
}
} // namespace
