/*
 * Runs clip gizmos against three stand-alone cutscenes of 10 frames and checks what they start,
 * report and save. The fixture builds the scenes after the world, and a new gizmo lists their
 * definitions in scene order. Reset or a queue call only puts a clip in the gizmo's queue; the
 * manager's next Update starts it, and the scenes log its name. A clip's end comes from Finish, so
 * a test controls time by alternating Finish and Update.
 */
#include "game/gizmos/GizmoCutscene.h"

#include "game/gizmos/ClipScenesTestSupport_test.h"
#include "game/gizmos/GizmoTestSupport_test.h"
#include "game/app/KuboGameFramework.h"
#include "game/gizmos/GizmoProgress.h"
#include "gameapi/framework/GameFramework.h"
#include "ry2api/rycore/ryrandom.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace {
using namespace gizmo_test;

// A row's position is its type index, so the cutscene row has to stay second to agree with
// kTypeCut. The null row ends the table.
constexpr GizmoTypeTableRow kCutTypes[] = {{RegisterTestA, nullptr}, {GizCutscene_Register, nullptr}, {nullptr, nullptr}};
constexpr int32_t kTypeCut = 1;

// Clip gizmos over the level's cutscenes as the cutscene system plays them:
// three definitions, each with a cutscene of 10 frames.
class CutsceneClipTest : public GizmoFixture {
protected:
    const GizmoTypeTableRow* Types() const override { return kCutTypes; }
    void SetUp() override
    {
        // The scenes are built on the fixture's world, so the base has to set that up first.
        GizmoFixture::SetUp();
        scenes = std::make_unique<ClipScenes>(&world, std::initializer_list<const char*>{"cut_idle", "cut_trans", "cut_open"});
    }
    void TearDown() override
    {
        // The gizmos hold raw pointers to the scenes' definitions and cutscenes, so the scenes
        // outlive the base teardown.
        GizmoFixture::TearDown();
        scenes.reset();
    }
    GizmoManager* Clips() { return GizmoSys_GetManager(sys, kTypeCut); }
    GizmoCutscene* Make()
    {
        // Clip indices follow the scene order: 0 is cut_idle, 1 is cut_trans and 2 is cut_open.
        // The tests use these numbers directly.
        auto* g = static_cast<GizmoCutscene*>(GizmoManager::CreateGizmo(Clips(), &world, nullptr, 0, 0));
        for (size_t i = 0; i < scenes->Count(); ++i)
            g->clips.push_back(scenes->Def(i));
        return g;
    }
    LevelCutscene* Playing(GizmoCutscene* g) { return static_cast<LevelCutscene*>(g->playing); }
    // Ends the scene whose cutscene the gizmo is playing; the other scenes keep their state.
    void Finish(GizmoCutscene* g)
    {
        for (size_t i = 0; i < scenes->Count(); ++i)
            if (scenes->Scene(i) == Playing(g))
                scenes->Finish(i);
    }
    const std::vector<std::string>& Started() const { return scenes->started; }
    std::unique_ptr<ClipScenes> scenes;
};

TEST_F(CutsceneClipTest, EventsGiveTheOutputsAndFireAtTheirFrames)
{
    GizmoCutscene* g = Make();
    EXPECT_EQ(g->GetNumOutputs(), 0);
    // One event in slot 5 gives six outputs, not one: the count runs up to the highest used slot,
    // so an output's index is its event's slot.
    g->events[5].clip = 0;
    EXPECT_EQ(g->GetNumOutputs(), 6);
    EXPECT_STREQ(g->GetOutputName(5), "event_5");
    g->events[5].frame = 0;
    g->events[2].clip = 0;
    g->events[2].frame = 20; // beyond the clip's end: fires when it finishes
    g->events[3].clip = 1;
    g->events[3].frame = 0;
    g->options = 1; // no loop
    g->Reset(&world);
    // The update that starts the clip also evaluates its events, so the event at frame 0 is
    // already on after this one call.
    Clips()->Update(&world, 0.1f);
    EXPECT_EQ(Started(), (std::vector<std::string>{"cut_idle"}));
    EXPECT_EQ(g->GetOutput(5, 0), 1u);
    EXPECT_EQ(g->lastEvent, &g->events[5]);
    EXPECT_EQ(g->GetOutput(2, 0), 0u);
    EXPECT_EQ(g->GetOutput(3, 0), 0u); // another clip's event
    Finish(g);
    Clips()->Update(&world, 0.1f);
    EXPECT_EQ(g->GetOutput(2, 0), 1u);
    EXPECT_EQ(g->lastEvent, &g->events[2]);

    // A looping clip that restarts evaluates its events again: the late one turns off.
    g->options = 3;
    // With the loop bit set, the finished clip starts again from frame 0. Frame 20 is then out of
    // reach once more, while the event at frame 0 holds.
    g->Reset(&world);
    Clips()->Update(&world, 0.1f);
    Finish(g);
    Clips()->Update(&world, 0.1f);
    EXPECT_EQ(Started().back(), "cut_idle");
    EXPECT_EQ(g->GetOutput(2, 0), 0u);
    EXPECT_EQ(g->GetOutput(5, 0), 1u);
}

TEST_F(CutsceneClipTest, ATransitionInterruptsTheLoopAndTheNextClipWaitsForIt)
{
    GizmoCutscene* g = Make();
    g->Reset(&world);
    Clips()->Update(&world, 0.1f);
    ASSERT_EQ(Started(), (std::vector<std::string>{"cut_idle"}));
    // The loop keeps re-queueing clip 0 in mode 2.
    ASSERT_EQ(g->queue.size(), 1u);
    EXPECT_EQ(g->queue[0]->mode, 2);
    Clips()->Update(&world, 0.1f);
    EXPECT_EQ(Started().size(), 1u); // a mode 2 command waits for the loop's end

    // Clip 2 through transition 1. The queue holds two entries, not three, because the waiting
    // repeat of clip 0 gives way to the transition and its target.
    GizmoCutscene_QueueClip(g, 2, 1, 1);
    ASSERT_EQ(g->queue.size(), 2u);
    Clips()->Update(&world, 0.1f);
    EXPECT_EQ(Started(), (std::vector<std::string>{"cut_idle", "cut_trans"}));
    EXPECT_EQ(g->current->clip, 1);
    Clips()->Update(&world, 0.1f);
    EXPECT_EQ(Started().size(), 2u); // the transition runs to its end
    Finish(g);
    Clips()->Update(&world, 0.1f);
    EXPECT_EQ(Started().back(), "cut_open");
    EXPECT_EQ(g->current->mode, 1);

    // Out-of-range clips are ignored.
    GizmoCutscene_QueueClip(g, 3, -1, 1);
    // The one entry left is the repeat that clip 2 queued for itself when it started in mode 1;
    // clip 3 lies past the three clips and adds nothing.
    EXPECT_EQ(g->queue.size(), 1u);
    // Part of a name is enough, in any case, but a text that all three names share gives -1.
    EXPECT_EQ(GizmoCutscene_FindClipByName(g, "OPEN"), 2);
    EXPECT_EQ(GizmoCutscene_FindClipByName(g, "cut"), -1);
    EXPECT_EQ(GizmoCutscene_UsesDefinition(Clips(), scenes->Def(1)), 1);
}

TEST_F(CutsceneClipTest, AClipPlayedOnceMarksItsObjectDoneEveryFrame)
{
    GizmoCutscene* g = Make();
    g->options = 1; // world space, no loop
    GizmoCutscene_QueueClip(g, 2, -1, 0); // what "noLoop" asks for
    Clips()->Update(&world, 0.1f);
    EXPECT_EQ(Started(), (std::vector<std::string>{"cut_open"}));
    EXPECT_TRUE(g->queue.empty());
    Finish(g);
    for (int frame = 0; frame < 3; ++frame) {
        // The bit is cleared before each update, so finding it set again shows that the update
        // writes it every frame and not just once at the end.
        Playing(g)->instance->state &= ~kCutsceneObjectDone;
        Clips()->Update(&world, 0.1f);
        EXPECT_TRUE(Playing(g)->instance->state & kCutsceneObjectDone);
    }
    EXPECT_EQ(Started().size(), 1u);
}

// A reset while the framework is paused queues nothing; a clip with a random
// start (option 4) begins its progress at a random frame within its length.
TEST_F(CutsceneClipTest, APausedResetQueuesNothingAndARandomStartLiesWithinTheClip)
{
    // The framework pointer and its paused flag are globals shared with other tests, so both are
    // put back before the random part.
    GameFramework* const savedFramework = gGameFramework;
    const int32_t savedPaused = gKuboGameFramework.frame.paused;
    gGameFramework = &gKuboGameFramework;
    gKuboGameFramework.frame.paused = 1;
    GizmoCutscene* g = Make();
    g->Reset(&world);
    EXPECT_TRUE(g->queue.empty()) << "the world is paused";
    gKuboGameFramework.frame.paused = 0;
    g->Reset(&world);
    EXPECT_EQ(g->queue.size(), 1u);
    gKuboGameFramework.frame.paused = savedPaused;
    gGameFramework = savedFramework;

    g->options |= 4;
    std::vector<float> starts;
    // A single pair of seeds could draw the same frame by chance, so the check fails only when all
    // three starts are equal.
    for (uint32_t seed : {1u, 2u, 3u}) {
        RyRandSeed(seed);
        GizmoProgress* p = Clips()->CreateProgress(&world);
        ASSERT_NE(p, nullptr);
        starts.push_back(p->items[2]->GetFloat(0));
        delete p;
    }
    for (float f : starts) {
        EXPECT_GE(f, 0.0f);
        EXPECT_LT(f, 10.0f) << "within the clip's length";
    }
    EXPECT_FALSE(starts[0] == starts[1] && starts[1] == starts[2]) << "the start frame is the game's random choice";
}

TEST_F(CutsceneClipTest, ProgressOfAGizmoPlayingNothing)
{
    GizmoCutscene* idle = Make();
    // An inactive gizmo that never played is the empty case: its clip is saved as 255 and its mode
    // as 3, which is outside the modes 0 to 2.
    idle->SetFlag(kGizmoActive, 0);
    GizmoCutscene* busy = Make();
    busy->Reset(&world);
    Clips()->Update(&world, 0.1f);
    Playing(busy)->instance->time = 4.5f;
    busy->events[1].fired = 1;
    busy->lastEvent = &busy->events[1];
    GizmoProgress* p = Clips()->CreateProgress(&world);
    ASSERT_NE(p, nullptr);
    Clips()->SaveProgress(&world, p);
    EXPECT_EQ(p->items[0]->GetByte(0), 255);
    EXPECT_EQ(p->items[1]->GetByte(0), 3);
    EXPECT_EQ(p->items[0]->GetByte(1), 0);
    EXPECT_EQ(p->items[1]->GetByte(1), 1);
    EXPECT_EQ(p->items[2]->GetFloat(1), 4.5f);
    // The last event is stored as its slot plus one, so event 1 reads back as 2.
    EXPECT_EQ(p->items[3]->GetByte(1), 2);
    EXPECT_EQ(p->items[4]->GetByte(1), 1);

    // Loading does not resume the clip directly. It queues a command whose start frame is the
    // saved time, 4.5, for a later update to play.
    Clips()->LoadProgress(&world, p);
    EXPECT_TRUE(idle->queue.empty()); // clip 255 queues nothing
    ASSERT_EQ(busy->queue.size(), 1u);
    EXPECT_EQ(busy->queue[0]->startFrame, 4.5f);
    EXPECT_EQ(busy->lastEvent, &busy->events[1]);
    EXPECT_EQ(busy->events[1].fired, 1u);
    delete p;
}
TEST_F(CutsceneClipTest, OwnershipScenesAndTheClipTransform)
{
    GizmoCutscene* g = Make();
    char otherName[] = "CUT_OPEN", strangerName[] = "cut_elsewhere";
    // These definitions are separate objects from the gizmo's own, so a match can come only from
    // the name.
    CutsceneDef other, stranger;
    other.name = otherName;
    stranger.name = strangerName;
    LevelCutscene byName, foreign;
    byName.def = &other;
    foreign.def = &stranger;
    // Ownership goes by the definition's name, in any case.
    EXPECT_EQ(GizmoCutscene_OwnsCutscene(Clips(), &byName), 1);
    EXPECT_EQ(GizmoCutscene_OwnsCutscene(Clips(), &foreign), 0);
    EXPECT_EQ(GizmoCutscene_OwnsCutscene(Clips(), nullptr), 0);

    // The clips' scenes shown and hidden in the scene table; the transition's scene slot is free.
    gLevelEditor.slots[scenes->Scene(1)->instance->sceneSlot].state = kSceneSlotFree;
    for (size_t i = 0; i < scenes->Count(); ++i)
        scenes->SlotFlags(i) = 0x10;
    GizmoCutscene_ShowScenes(g, 1);
    // Showing adds bits 0 and 3 to the 0x10 already there, which gives 0x19; hiding takes the same
    // two bits away and keeps 0x10.
    EXPECT_EQ(scenes->SlotFlags(0), 0x19u);
    EXPECT_EQ(scenes->SlotFlags(1), 0x10u);
    EXPECT_EQ(scenes->SlotFlags(2), 0x19u);
    GizmoCutscene_ShowScenes(g, 0);
    for (size_t i = 0; i < scenes->Count(); ++i)
        EXPECT_EQ(scenes->SlotFlags(i), 0x10u) << i;

    // The 7 is a marker: it has to survive the calls that must not write a scale.
    float matrix[16] = {}, value = -1.0f, scale = 7.0f;
    EXPECT_EQ(GizmoCutscene_GetClipTransform(g, matrix, &value, &scale), 0); // nothing plays
    // Switching the gizmo off and on queues a clip without a Reset, and the update below then
    // plays it.
    g->SetActive(0);
    g->SetActive(1);
    GizmoCutscene_Update(g, &world);
    ASSERT_NE(g->playing, nullptr);
    // The playing cutscene's camera: its lens matrix and focal length, and the cutscene's near clip.
    auto* playing = static_cast<LevelCutscene*>(g->playing);
    SceneAnimInstance* instance = playing->instance;
    for (int i = 0; i < 16; ++i)
        instance->cameraLens.matrix[i] = static_cast<float>(i);
    instance->cameraLens.focalLength = 2.5f;
    playing->nearClip = 0.0f;
    // The slot and the instance are broken one at a time and restored, so each failure is tested
    // by itself.
    const int32_t slot = instance->sceneSlot;
    instance->sceneSlot = -1;
    EXPECT_EQ(GizmoCutscene_GetClipTransform(g, matrix, &value, &scale), 0) << "a negative scene index";
    instance->sceneSlot = slot;
    playing->instance = nullptr;
    EXPECT_EQ(GizmoCutscene_GetClipTransform(g, matrix, &value, &scale), 0) << "no animation";
    playing->instance = instance;
    EXPECT_EQ(GizmoCutscene_GetClipTransform(g, matrix, &value, &scale), 1);
    EXPECT_FLOAT_EQ(matrix[13], 13.0f);
    EXPECT_FLOAT_EQ(value, 2.5f);
    EXPECT_FLOAT_EQ(scale, 7.0f); // a scale of 0 is not written
    playing->nearClip = 1.5f;
    EXPECT_EQ(GizmoCutscene_GetClipTransform(g, matrix, &value, &scale), 1);
    EXPECT_FLOAT_EQ(scale, 1.5f);
}
} // namespace
