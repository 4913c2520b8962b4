/*
 * Checks the animation queue, the instance lists and the zone-cull bit. Entries with chosen
 * actions, frame ranges and blends go into a CharWorld, its instances play and advance them, and
 * the head and tail states are read back. The expected numbers lean on the entry defaults: frames
 * 0 to 30 at 30 frames a second, looping, with blends of 0.2 seconds both ways. The zone-cull test
 * needs no world and builds its instance by hand.
 */
#include "gameapi/charsys/CharInstance.h"

#include "gameapi/charsys/CharAttachmentInst.h"

#include "gameapi/charsys/CharInstTestSupport_test.h"

#include <gtest/gtest.h>

#include <cmath>

using charsys::test::CharWorld;
using charsys::test::EntryFields;

namespace {

TEST(CharInstQueue, InitialisesFromTheDefinitionAndJoinsBothLists)
{
    CharWorld w;
    w.definition.defaultLayers = 0x5;
    w.definition.defaultAlpha = 0.5f;
    w.definition.defaultDisableShadow = 1;
    // Set before the instances exist, because CharInst_Reset copies the first entry's terrain into
    // them.
    w.Add({})->terrain.radius = 2.0f;
    CharInst* a = w.NewInstance();
    CharInst* b = w.NewInstance();
    EXPECT_EQ(a->layerMask, 0x5u);
    EXPECT_EQ(a->alpha, 0.5f);
    EXPECT_EQ(a->noShadow, 1);
    EXPECT_EQ(a->terrainParams.radius, 2.0f); // the first entry's
    EXPECT_EQ(a->nextStateSerial, 1u);
    EXPECT_EQ(a->maxLod, 0x7fffffff);
    EXPECT_EQ(a->minLod, -1);
    EXPECT_EQ(a->attachmentSlotCount, 9);
    EXPECT_EQ(w.definition.instanceCount, 2);
    EXPECT_EQ(w.definition.instanceFirst, a);
    EXPECT_EQ(a->defNext, b);
    CharInst_Release(a);
    EXPECT_EQ(w.definition.instanceCount, 1);
    EXPECT_EQ(w.definition.instanceFirst, b);
    CharInst_Release(a); // not listed any more: nothing happens
    EXPECT_EQ(w.definition.instanceCount, 1);
}

TEST(CharInstQueue, TheHeadsActionPlaysAgainOnlyWhenForced)
{
    CharWorld w;
    w.Add({.action = 3});
    CharInst* inst = w.NewInstance();
    ASSERT_EQ(CharInst_PlayAction(inst, 3, 0, 0), 1);
    EXPECT_EQ(inst->snapOnce, 1);
    EXPECT_EQ(inst->stateCount, 1);
    EXPECT_EQ(CharInst_PlayAction(inst, 3, 0, 0), 0);
    // RESTART alone changes nothing here: the action is already the only state in the queue.
    EXPECT_EQ(CharInst_PlayAction(inst, 3, CHARINST_PLAY_RESTART, 0), 0);
    EXPECT_EQ(inst->stateCount, 1);
    EXPECT_EQ(CharInst_PlayAction(inst, 3, CHARINST_PLAY_FORCE, 0), 1);
    EXPECT_EQ(inst->stateCount, 2);
    // The first play took serial 1. The new state is still at weight 0 because no advance has run.
    EXPECT_EQ(inst->stateHead->serial, 2u);
    EXPECT_EQ(inst->stateHead->weight, 0.0f);
}

TEST(CharInstQueue, ActionsWithoutEntriesAndBadIndicesPlayNothing)
{
    CharWorld w;
    w.Add({.action = 3});
    CharInst* inst = w.NewInstance();
    // -1 is refused as negative; the others are past the action tables or have no entry, and both
    // cases return 0.
    for (int32_t action : {-1, 4, 877, 878, 100000})
        EXPECT_EQ(CharInst_PlayAction(inst, action, 0, 0), 0) << action;
    // A null entry returns before RESTART is looked at.
    EXPECT_EQ(CharInst_PlayEntry(inst, nullptr, CHARINST_PLAY_RESTART), 0);
    EXPECT_EQ(CharInst_PlayActionByName(inst, "Walk", 0, nullptr), 0); // no lookup configured
    EXPECT_EQ(inst->stateCount, 0);
    // Variants clamp to the action's range.
    CharAnimEntry* second = w.Add({.action = 3});
    // With two entries, 7 clamps to index 1, the one just added. The instance sees it at once
    // because it reads the tables through its definition.
    EXPECT_EQ(CharInst_PlayAction(inst, 3, 0, 7), 1);
    EXPECT_EQ(inst->stateHead->entry, second);
}

TEST(CharInstQueue, PlaysByNameAndSubAction)
{
    CharWorld w;
    // Must follow the construction of w, which destroys and recreates the globals.
    gCharSysGlobals->actionLookup = [](const char* name) { return std::strcmp(name, "Walk") == 0 ? 2 : -1; };
    w.Add({.action = 2});
    CharAnimEntry* b = w.Add({.action = 2});
    char sub[] = "Limp";
    b->subAction = sub;
    CharInst* inst = w.NewInstance();
    // An unknown name gives -1 and an unknown sub-action matches no entry; neither falls back to
    // the first Walk entry.
    EXPECT_EQ(CharInst_PlayActionByName(inst, "Run", 0, nullptr), 0);
    EXPECT_EQ(CharInst_PlayActionByName(inst, "Walk", 0, "Crawl"), 0);
    EXPECT_EQ(CharInst_PlayActionByName(inst, "Walk", 0, "limp"), 1);
    EXPECT_EQ(inst->stateHead->entry, b);
    // sub is a local array that the entry does not own, and w outlives it.
    b->subAction = nullptr;
}

TEST(CharInstQueue, BlendsInOverTheShorterOfBlendInAndBlendOut)
{
    CharWorld w;
    w.Add({.action = 1, .blendOut = 0.2f});
    w.Add({.action = 2, .blendIn = 0.5f});
    CharInst* inst = w.NewInstance();
    ASSERT_EQ(CharInst_PlayAction(inst, 1, 0, 0), 1);
    ASSERT_EQ(CharInst_PlayAction(inst, 2, 0, 0), 1);
    // The blend-out of 0.2 is shorter than the blend-in of 0.5. The tolerance allows for 0.2 being
    // stored as a half float.
    EXPECT_NEAR(inst->stateHead->blendTime, 0.2f, 1e-3f);
    CharInst_Advance(inst, 0.1f, 1.0f);
    EXPECT_EQ(inst->stateCount, 2);
    EXPECT_NEAR(inst->stateHead->weight, 0.5f, 1e-2f);
    // Effective weights share the pose: the new state's, then what is left.
    EXPECT_NEAR(inst->stateHead->effectiveWeight + inst->stateTail->effectiveWeight, 1.0f, 1e-5f);
    // About 0.1 of the blend is left, so 0.11 finishes it and the older state is removed.
    CharInst_Advance(inst, 0.11f, 1.0f);
    EXPECT_EQ(inst->stateCount, 1);
    EXPECT_EQ(inst->stateHead->weight, 1.0f);
}

TEST(CharInstQueue, AZeroBlendReplacesTheQueueAtOnce)
{
    CharWorld w;
    // A blend-out of 0 is shorter than the other entry's default blend-in of 0.2, so the second
    // play drops the old state without any advance.
    w.Add({.action = 1, .blendOut = 0.0f});
    w.Add({.action = 2});
    CharInst* inst = w.NewInstance();
    CharInst_PlayAction(inst, 1, 0, 0);
    ASSERT_EQ(CharInst_PlayAction(inst, 2, 0, 0), 1);
    EXPECT_EQ(inst->stateCount, 1);
    EXPECT_EQ(inst->stateHead->weight, 1.0f);
    EXPECT_EQ(inst->stateHead->effectiveWeight, 1.0f);
}

TEST(CharInstQueue, LoopingStatesWrapIntoTheirRangeOnce)
{
    CharWorld w;
    w.Add({.action = 1, .entryFrame = 0, .exitFrame = 30, .fps = 30});
    w.Add({.action = 2, .entryFrame = 0, .exitFrame = 30, .fps = 30, .cycle = 0});
    w.Add({.action = 3, .entryFrame = 5, .exitFrame = 5, .fps = 30});
    CharInst* inst = w.NewInstance();
    CharInst_PlayAction(inst, 1, 0, 0);
    CharInst_Advance(inst, 75.0f / 30.0f, 1.0f); // 75 frames: past the exit by 45
    CharAnimState* s = inst->stateHead;
    // 45 is more than one range, so 45 mod 30 = 15 remains, and passing the exit twice counts as
    // one loop.
    EXPECT_NEAR(s->frame, 15.0f, 1e-3f);
    EXPECT_EQ(s->loopCount, 1);
    EXPECT_EQ(s->looped, 1);
    EXPECT_NEAR(s->phase, 0.5f, 1e-4f);

    CharInst_PlayAction(inst, 2, CHARINST_PLAY_RESTART, 0);
    // 60 frames with cycle 0 clamp to the exit instead of wrapping.
    CharInst_Advance(inst, 2.0f, 1.0f);
    EXPECT_EQ(inst->stateHead->frame, 30.0f); // stops at its exit
    EXPECT_EQ(inst->stateHead->loopCount, 0);

    // No range: phase 1 and the frame stays finite.
    CharInst_PlayAction(inst, 3, CHARINST_PLAY_RESTART, 0);
    EXPECT_EQ(inst->stateHead->phase, 1.0f);
    // 30 frames run past the exit at 5, but with an empty range the frame goes back to the entry.
    CharInst_Advance(inst, 1.0f, 1.0f);
    EXPECT_EQ(inst->stateHead->frame, 5.0f);
    EXPECT_EQ(inst->stateHead->phase, 1.0f);
}

TEST(CharInstQueue, MatchCyclesStartsAtTheSameFractionOfACycle)
{
    CharWorld w;
    for (int32_t action : {1, 2}) {
        CharAnimEntry* e = w.Add({.action = action, .entryFrame = 10, .exitFrame = 50});
        e->matchCycles = 1;
        e->cycleCount = 2;
    }
    CharInst* inst = w.NewInstance();
    CharInst_PlayAction(inst, 1, 0, 0);
    // The match reads the phase, not the frame, so setting the phase alone is enough.
    inst->stateHead->phase = 0.75f;
    ASSERT_EQ(CharInst_PlayAction(inst, 2, 0, 0), 1);
    // 0.75 is half-way through the second of two cycles: half a cycle (10 frames) in.
    EXPECT_NEAR(inst->stateHead->frame, 20.0f, 1e-4f);
    // The phase follows from the new frame: (20 - 10) / 40 = 0.25.
    EXPECT_NEAR(inst->stateHead->phase, 0.25f, 1e-4f);
}

TEST(CharInstQueue, PlayFlagsForLoopSpeedFreezeAndExitStart)
{
    CharWorld w;
    CharAnimEntry* once = w.Add({.action = 1, .entryFrame = 2, .exitFrame = 12, .cycle = 0});
    once->speedMultiply = 1;
    w.Add({.action = 2});
    CharInst* inst = w.NewInstance();
    CharInst_PlayAction(inst, 1, CHARINST_PLAY_LOOP | CHARINST_PLAY_AT_EXIT, 0);
    EXPECT_EQ(inst->stateHead->loop, 1);
    EXPECT_EQ(inst->stateHead->speedMultiply, 1);
    EXPECT_EQ(inst->stateHead->frame, 10.0f);
    CharInst_Advance(inst, 1.0f / 30.0f, 2.0f);
    // Two frames at double speed reach the exit: the loop wraps to the entry frame.
    EXPECT_NEAR(inst->stateHead->frame, 2.0f, 1e-4f);
    EXPECT_EQ(inst->stateHead->loopCount, 1);
    // FORCE is needed beside RESTART because action 1 is already the only state.
    CharInst_PlayAction(inst, 1, CHARINST_PLAY_RESTART | CHARINST_PLAY_NO_SPEED_MULTIPLY | CHARINST_PLAY_FORCE, 0);
    EXPECT_EQ(inst->stateHead->speedMultiply, 0);
    CharInst_PlayAction(inst, 2, CHARINST_PLAY_FREEZE_CURRENT, 0);
    // The old head is now the tail, and its fps of 0 holds its frame.
    EXPECT_EQ(inst->stateTail->fps, 0.0f);
}

TEST(CharInstQueue, ResetLayersOnExitRestoresTheSavedMask)
{
    CharWorld w;
    CharAnimEntry* e = w.Add({.action = 1});
    e->resetLayersOnExit = 1;
    w.Add({.action = 2});
    CharInst* inst = w.NewInstance();
    // Starting the state saves 0x3; the 0xF0 written while it plays is what its exit must undo.
    inst->layerMask = 0x3;
    CharInst_PlayAction(inst, 1, 0, 0);
    inst->layerMask = 0xF0;
    CharInst_PlayAction(inst, 2, CHARINST_PLAY_RESTART, 0);
    EXPECT_EQ(inst->layerMask, 0x3u);
    // Blending over it restores too, and the new state keeps that mask.
    CharInst_PlayAction(inst, 1, CHARINST_PLAY_RESTART, 0);
    inst->layerMask = 0xF0;
    CharInst_PlayAction(inst, 2, 0, 0);
    EXPECT_EQ(inst->layerMask, 0x3u);
    // The new state first saved 0xF0, then CharInst_PlayEntry replaced that with the 0x3 of the
    // old head.
    EXPECT_EQ(inst->stateHead->savedLayerMask, 0x3u);
}

TEST(CharInstQueue, TerrainParamsBlendByWeight)
{
    CharWorld w;
    CharAnimEntry* e = w.Add({.action = 1, .blendIn = 0.2f});
    e->terrain = CharTerrainParams{3.0f, 5.0f, {2.0f, 4.0f, 6.0f}};
    CharInst* inst = w.NewInstance();
    CharInst_PlayAction(inst, 1, 0, 0);
    CharInst_Advance(inst, 0.1f, 1.0f);
    // At weight 1 the entry's terrain is copied, not mixed, so exact equality holds.
    EXPECT_EQ(inst->terrainParams.radius, 3.0f);
    EXPECT_EQ(inst->terrainParams.offset[2], 6.0f);
    CharAnimEntry* f = w.Add({.action = 2, .blendIn = 0.2f});
    f->terrain = CharTerrainParams{1.0f, 1.0f, {0.0f, 0.0f, 0.0f}};
    CharInst_PlayAction(inst, 2, 0, 0);
    CharInst_Advance(inst, 0.1f, 1.0f);
    // The newer state at weight 0.5 over the reset (1, 1, 0), then the older at full weight.
    EXPECT_EQ(inst->terrainParams.radius, 3.0f);
    EXPECT_EQ(inst->terrainParams.offset[0], 2.0f);
}

TEST(CharInstQueue, CopyMapsTheSourceQueueOntoThisDefinition)
{
    CharWorld w;
    w.Add({.action = 1});
    w.Add({.action = 2});
    CharInst* from = w.NewInstance();
    CharInst_PlayAction(from, 1, 0, 0);
    CharInst_PlayAction(from, 2, 0, 0);
    // Playing alone would leave frame 0, so 7 shows that the frame came from the source.
    from->stateHead->frame = 7.0f;
    CharWorld other;
    other.Add({.action = 2});
    CharInst* to = other.NewInstance();
    CharInst_CopyAnimQueue(to, from);
    ASSERT_EQ(to->stateCount, 1); // action 1 has no entry here
    EXPECT_EQ(to->stateHead->frame, 7.0f);
    // Action 2 is at index 1 in w and index 0 here: entries are matched by action number, not by
    // position.
    EXPECT_EQ(to->stateHead->entry, other.entries[0].get());
    EXPECT_EQ(to->stateHead->blendTime, from->stateHead->blendTime);
}

// The bit is the instance's own; its attachments keep theirs.
TEST(CharInstZoneCull, NoZoneCullIsTheInstancesOwnBit)
{
    // Never passed to CharInst_Init, so it is in no list and needs no release.
    CharInst inst;
    CharAttachmentInst object;
    object.kind = 0;
    object.object = &inst;
    CharAttachmentInst model;
    model.kind = 1;
    model.object = &inst;
    inst.attachments.Append(&object);
    inst.attachments.Append(&model);
    CharInst_SetNoZoneCull(&inst, 1);
    EXPECT_EQ(inst.noZoneCull, 1);
    EXPECT_EQ(object.kind, 0);
    EXPECT_EQ(object.object, &inst);
    CharInst_SetNoZoneCull(&inst, 0);
    EXPECT_EQ(inst.noZoneCull, 0);
    // The two attachments are destroyed before inst, so the list is emptied while they still
    // exist.
    inst.attachments = {};
}

} // namespace
