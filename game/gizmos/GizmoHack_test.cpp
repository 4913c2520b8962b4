/*
 * Drives the hack puzzles from text to outputs. The fixture places test gizmos A, B and C, LoadOne
 * reads a definition and prepares it, and each test then alternates Set, which changes a gizmo's
 * output, with Frame, which runs one evaluation. The cases cover order, repeated switch-ons,
 * restart against restored progress, mixes, and the reader's limits.
 */
#include "game/gizmos/GizmoHack.h"

#include "game/gizmos/GizmoProgress.h"
#include "game/gizmos/GizmoTestSupport_test.h"

#include <gtest/gtest.h>

#include <string>

namespace {
using namespace gizmo_test;

// The hack type sits in row 1, the index that kTypeHack repeats; move both together.
constexpr GizmoTypeTableRow kHackTypes[] = {{RegisterTestA, nullptr}, {GizHack_Register, nullptr}, {nullptr, nullptr}};
constexpr int32_t kTypeHack = 1;

class HackTest : public GizmoFixture {
protected:
    const GizmoTypeTableRow* Types() const override { return kHackTypes; }
    void SetUp() override
    {
        GizmoFixture::SetUp();
        // The table is a global pointer, so each test installs it and TearDown takes it away
        // again.
        GizHack_SetTypeTable(kGizHackTypes);
        for (const char* n : {"A", "B", "C"}) {
            TestGizmo* g = Place(kTypeA, n);
            // Puzzles read output 0, so one output is enough.
            g->numOutputs = 1;
        }
    }
    void TearDown() override
    {
        GizHack_SetTypeTable(nullptr);
        GizmoFixture::TearDown();
    }
    GizmoManager* Hacks() { return GizmoSys_GetManager(sys, kTypeHack); }
    TestGizmo* Watched(const char* name) { return static_cast<TestGizmo*>(Gizmo_AsBase(GizmoSys_FindGizmo(sys, 0, name))); }
    // Loads the text, prepares the puzzles as the level set-up does, and gives the first.
    template <typename T>
    T* LoadOne(const std::string& text)
    {
        GizHackManager_LoadHacks(Hacks(), &world, text.c_str());
        Hacks()->ResolveLinks(&world);
        // Null when nothing was made or the first puzzle is of another type; tests check this
        // before using it.
        return dynamic_cast<T*>(Hacks()->gizmos.First());
    }
    void Set(const char* name, uint32_t on) { Watched(name)->outputs = on; }
    // A switch-off has to be seen by a frame of its own before the same gizmo can count again.
    void Frame() { Hacks()->PostUpdate(&world, 1.0f / 30); }
};

// Also exercises a name before the type, a keyword in capitals, an ignored output number and an
// unknown line. No counts are given, so both default to the three gizmos.
const char kSequence[] = "; anything before a block is passed over\n"
                         "gizhack_start\n"
                         "name ignored_before_type\n"
                         "TYPE sequence\n"
                         "name   order_puzzle\n"
                         "gizmo A\n"
                         "gizmo B\n"
                         "gizmo C\n"
                         "gizmo_output 3\n"
                         "unknown words here\n"
                         "gizhack_end\n";

TEST_F(HackTest, ASequenceInOrderIsCorrect)
{
    auto* p = LoadOne<GizHack_SequencePuzzle>(kSequence);
    ASSERT_NE(p, nullptr);
    EXPECT_STREQ(p->name, "order_puzzle");
    EXPECT_TRUE(p->flags & kGizmoRuntime);
    EXPECT_EQ(p->watchedCount, 3);
    EXPECT_EQ(p->matchCount, 3u);
    EXPECT_EQ(p->wrongCount, 3u);
    EXPECT_EQ(p->GetNumOutputs(), 2);
    EXPECT_STREQ(p->GetOutputName(0), "Correct Order");
    EXPECT_STREQ(p->GetOutputName(1), "Wrong Order");
    EXPECT_EQ(p->GetOutputName(2), nullptr);
    Set("A", 1);
    Frame();
    // One gizmo per frame, so the order comes from the frames and not from the watched list.
    Set("B", 1);
    Frame();
    EXPECT_EQ(p->GetOutput(0, 0), 0u);
    Set("C", 1);
    Frame();
    EXPECT_EQ(p->GetOutput(0, 0), 1u);
    EXPECT_EQ(p->GetOutput(1, 0), 0u);
    EXPECT_EQ(p->progressCount, 3u);
}

TEST_F(HackTest, OutOfOrderIsWrongAndAGizmoBackOnCountsAgain)
{
    auto* p = LoadOne<GizHack_SequencePuzzle>(kSequence);
    ASSERT_NE(p, nullptr);
    Set("B", 1);
    Frame();
    EXPECT_EQ(p->firedCount, 1u);
    // B has index 1 while index 0 is awaited: it is counted but makes no progress.
    EXPECT_EQ(p->progressCount, 0u);
    // B off and on again: counted twice.
    Set("B", 0);
    Frame();
    Set("B", 1);
    Frame();
    EXPECT_EQ(p->firedCount, 2u);
    // Two switch-ons are still below the wrongCount of 3, so no verdict yet.
    EXPECT_EQ(p->GetOutput(1, 0), 0u);
    Set("A", 1);
    Frame();
    EXPECT_EQ(p->firedCount, 3u);
    // A is the awaited index 0, giving progress 1 against 3 counted, and the third count brings
    // the verdict.
    EXPECT_EQ(p->progressCount, 1u);
    EXPECT_EQ(p->GetOutput(1, 0), 1u);
    EXPECT_EQ(p->GetOutput(0, 0), 0u);

    // Inactive puzzles keep their outputs and read nothing.
    p->SetActive(0);
    Set("C", 1);
    Frame();
    EXPECT_EQ(p->firedCount, 3u);
    EXPECT_EQ(p->GetOutput(1, 0), 1u);
    // Progress restores the active bit without a restart; activating restarts.
    GizmoProgress* progress = Hacks()->CreateProgress(&world);
    ASSERT_NE(progress, nullptr);
    // The flag is written directly because SetActive(1) would clear the counts checked below.
    p->flags |= kGizmoActive;
    Hacks()->SaveProgress(&world, progress);
    p->flags &= ~kGizmoActive;
    Hacks()->LoadProgress(&world, progress);
    EXPECT_TRUE(p->flags & kGizmoActive);
    EXPECT_EQ(p->GetOutput(1, 0), 1u);
    EXPECT_EQ(p->firedCount, 3u);
    p->SetActive(1);
    EXPECT_EQ(p->GetOutput(1, 0), 0u);
    EXPECT_EQ(p->firedCount, 0u);
    EXPECT_EQ(p->firedMask, 0u);
    EXPECT_EQ(p->progressCount, 0u);
    delete progress;
}

TEST_F(HackTest, MixesAreGoodWhenOnlyTheWantedGizmosFire)
{
    // The type word is matched without regard to case, so "Mixer" and "mixer" both work.
    const std::string text = "gizhack_start\ntype Mixer\nname mix\ngizmo A\ngizmo B\ngizmo C\nmatch_count 2\n"
                             "gizhack_end\n"
                             "gizhack_start\ntype mixer\nname mix2\ngizmo A\ngizmo B\ngizmo C\nmatch_count 2\n";
    auto* good = LoadOne<GizHack_MixerPuzzle>(text);
    ASSERT_NE(good, nullptr);
    auto* bad = dynamic_cast<GizHack_MixerPuzzle*>(CSListHeader<GizmoBase>::Next(good));
    ASSERT_NE(bad, nullptr); // a block without an end still counts
    EXPECT_STREQ(good->GetOutputName(0), "Good Mix");
    EXPECT_STREQ(good->GetOutputName(1), "Bad Mix");
    EXPECT_EQ(good->matchCount, 2u);
    // Paused so that the first round reaches only the good puzzle.
    bad->SetActive(0);
    // B comes before A on purpose: a mix does not depend on order.
    Set("B", 1);
    Frame();
    Set("A", 1);
    Frame();
    EXPECT_EQ(good->GetOutput(0, 0), 1u);
    EXPECT_EQ(good->GetOutput(1, 0), 0u);
    // The second one sees C and A: C is not among the wanted two.
    bad->SetActive(1);
    Set("A", 0);
    // B must be off as well, or the restarted puzzle would count it first. C then gives 1 counted
    // with no progress, and A makes 2 counted with progress 1: a bad mix.
    Set("B", 0);
    Set("C", 1);
    Frame();
    Set("A", 1);
    Frame();
    EXPECT_EQ(bad->GetOutput(0, 0), 0u);
    EXPECT_EQ(bad->GetOutput(1, 0), 1u);
}

TEST_F(HackTest, WhatTheReaderMakesAndRefuses)
{
    // An unknown type makes nothing and its block is passed over.
    GizHackManager_LoadHacks(Hacks(), &world, "gizhack_start\ntype riddle\nname r\ngizmo A\ngizhack_end\n");
    EXPECT_EQ(Hacks()->gizmos.count, 0u);
    GizHackManager_LoadHacks(Hacks(), &world, "");
    GizHackManager_LoadHacks(Hacks(), &world, nullptr);
    GizHackManager_LoadHacks(Hacks(), nullptr, kSequence);
    EXPECT_EQ(Hacks()->gizmos.count, 0u);
    EXPECT_EQ(Hacks()->CreateProgress(&world), nullptr);
    // Nothing is made outside the reader.
    EXPECT_EQ(GizmoManager::CreateGizmo(Hacks(), &world, nullptr, 0, 0), nullptr);

    // A 33rd "gizmo" line is ignored; a missing name adds nothing; long names are cut.
    std::string text = "gizhack_start\ntype sequence\nname " + std::string(40, 'n') + "\ngizmo\n";
    // With the 34 lines here and the unknown name after them, 35 names compete for 32 slots.
    for (int i = 0; i < 34; ++i)
        text += "gizmo A\n";
    text += "gizmo nobody\ngizhack_end\n";
    auto* p = LoadOne<GizHack_SequencePuzzle>(text);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(std::string(p->name), std::string(31, 'n'));
    EXPECT_EQ(p->watchedCount, 32);
    EXPECT_EQ(p->matchCount, 32u);

    // A plain hack gizmo: one output "Done" that nothing sets; the disable switch.
    GizHack plain;
    EXPECT_EQ(plain.GetNumOutputs(), 1);
    EXPECT_STREQ(plain.GetOutputName(0), "Done");
    EXPECT_EQ(plain.GetOutputName(1), nullptr);
    EXPECT_EQ(plain.GetOutput(0, 0), 0u);
    // Asking with 5 gives 5. Once value 1 in mode 0 has switched the gizmo off, asking with 0
    // gives 1.
    EXPECT_EQ(plain.Switch(5, 1), 5u);
    EXPECT_EQ(plain.Switch(1, 0), 1u);
    EXPECT_FALSE(plain.flags & kGizmoActive);
    EXPECT_EQ(plain.Switch(0, 1), 1u);
    plain.Reset(&world);
    EXPECT_TRUE(plain.flags & kGizmoActive);
}
} // namespace
