/*
 * Runs the builder tutorials numbered 5 to 8 as a step machine whose state lives in the editor:
 * the tutorial number picks the rules and the step says how far the player has come.
 * Builder_TutorialCountGoals recounts the level into the shared tallies and makes the moves that
 * depend on pieces, while Builder_TutorialPlayerChecks makes those that depend on the player's
 * position or on the tallies as last counted. Builder_TutorialHint reads the same step and tallies
 * to choose a text, and the command filter and the placement block restrict the editor by step. A
 * finished goal ends in Builder_TutorialComplete, whose flag keeps the goal count from completing
 * twice.
 */
#include "game/builder/BuilderTutorial.h"

#include "game/builder/BuilderEditor.h"
#include "game/builder/BuilderGizmoWalk.h"
#include "game/builder/BuilderModes.h"
#include "game/builder/BuilderPages.h"
#include "game/builder/BuilderPlacement.h"
#include "game/builder/BuilderSurface.h"
#include "game/camera/GameCamera.h"
#include "game/progress/LevelProgress.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "gameapi/framework/MenuStack.h"
#include "ry2api/rycore/rystring.h"

#include <cmath>

// One instance is shared by the tutorials. A count clears the fields of its own tutorial, so the
// others keep their last values; roadSlots is input here and is not cleared by the counting.
BuilderTutorialTallies gBuilderTutorialTallies;

namespace {

bool Running(const BuilderEditor* b, int32_t number) { return b && b->tutorialActive && b->tutorialNumber == number; }

// The step time measures how long the current step has run and restarts with a move by default.
// Passing false carries the time over, as the base plate tutorial does when it skips or takes back
// a step.
void GoTo(BuilderEditor* b, int32_t step, bool resetTime = true)
{
    b->tutorialStep = step;
    if (resetTime)
        b->tutorialStepTime = 0.0f;
}

// Matches a part of the name, so BalloonBlue also finds a gizmo called BalloonBlue_Comp.
bool Named(const GizmoBase* g, const char* part) { return RyStrIStr(g->name, part) != nullptr; }

// The record is cast without a check of its type, and a gizmo without a record gives null, so
// callers test the result before reading it.
const BuilderPlacement* PlacementOf(const GizmoBase* g) { return static_cast<const BuilderPlacement*>(g->builderRecord); }

// The edges belong to the box: x = 2.0 is still inside and x = 2.5 is outside. Height is not
// looked at.
bool OutsideStartBox(const CharacterInstance* c)
{
    const float x = c->position[0], z = c->position[2];
    return x < 0.0f || x > 2.0f || z < -11.0f || z > -9.0f;
}

// Adds to the tallies without clearing them; the caller has to zero the three fields first or the
// counts grow from call to call.
void CountBasics(WorldInfo* w, BuilderTutorialTallies& t)
{
    Builder_ForEachGizmo(w, [&](GizmoBase* g) {
        if (Named(g, "BalloonBlue"))
            ++t.balloonCount;
        if (Named(g, "TreeFruit")) {
            ++t.fruitCount;
            if (g->instanceByte & 0x80)
                ++t.fruitFlagCount;
        }
        // Returning true keeps the walk going to the next gizmo.
        return true;
    });
}

void CountRoads(BuilderTutorialTallies& t)
{
    // Each comparison adds 0 or 1. Slots of 1, 1, 3, 0 give two done, one of kind 3 and none of
    // kind 2; an empty slot counts nowhere.
    for (int32_t slot : t.roadSlots) {
        t.roadDone += slot == 1;
        t.roadKind3 += slot == 3;
        t.roadKind2 += slot == 2;
    }
}

} // namespace

bool Builder_TutorialAllowsCommand(const BuilderEditor* b, int32_t command)
{
    // Command 17 passes in every tutorial and step, so a restricted wheel still has an entry that
    // can be offered.
    if (!b || !b->tutorialActive || command == 17)
        return true;
    const int32_t step = b->tutorialStep;
    switch (b->tutorialNumber) {
    case 5: return command == 6 || command == 13 || command == 155;
    case 6: return command == 9 || command == 13 || command == 158;
    case 7:
        if (step <= 0)
            return command == 13;
        if (step <= 2)
            return command == 10;
        return command == 10 || command == 13 || command == 148 || command == 149;
    case 8: return command >= 65 && command <= 72;
    // Tutorial numbers without rules of their own restrict nothing.
    default: return true;
    }
}

// Packs the permitted entries of a wheel to the front, three bytes each with the command id first.
// The returned count and the found position refer to the packed row: from 9, 10, 13, 17 tutorial 6
// at step 0 keeps 9, 13, 17, and 13 is then at position 1. Without out the entries are merely
// counted; otherwise it needs room for three bytes per kept entry.
int32_t Builder_FilterWheel(BuilderEditor* builder, int32_t, const uint8_t* layout, int32_t count,
                            const uint8_t* available, int32_t findId, uint8_t* out, int32_t* position)
{
    int32_t kept = 0, found = -1;
    // A null layout skips the loop, which gives a count of 0 and a position of -1.
    for (int32_t i = 0; layout && i < count; ++i) {
        const uint8_t* e = layout + 3 * i;
        // The command id indexes the availability table, so the table has to cover the ids in the
        // layout. A null table leaves the tutorial as the one filter.
        if ((available && !available[e[0]]) || !Builder_TutorialAllowsCommand(builder, e[0]))
            continue;
        // The first match wins if a command is listed twice.
        if (e[0] == findId && found < 0)
            found = kept;
        if (out) {
            out[3 * kept] = e[0];
            out[3 * kept + 1] = e[1];
            out[3 * kept + 2] = e[2];
        }
        ++kept;
    }
    if (position)
        *position = found;
    return kept;
}

void Builder_TutorialAdvance(BuilderEditor* b)
{
    // Moves on by one without asking whether a tutorial is active or whether the step exists; the
    // callers check that.
    if (b)
        GoTo(b, b->tutorialStep + 1);
}

int32_t Builder_TutorialBlocksPlacement(const BuilderEditor* b)
{
    if (!b || !b->tutorialActive)
        return 0;
    const int32_t n = b->tutorialNumber, step = b->tutorialStep;
    // Tutorials 5 and 8 block throughout, 7 through step 1 and 6 through step 2.
    return n == 5 || n == 8 || (n == 7 && step <= 1) || (n == 6 && step < 3) ? 1 : 0;
}

int32_t Builder_IsBasePlateTutorial(const BuilderEditor* b) { return Running(b, 5) ? 1 : 0; }

int32_t Builder_VehicleQuadrant(int32_t minX, int32_t maxX, int32_t minZ, int32_t maxZ)
{
    struct Box {
        int32_t x0, x1, z0, z1;
    };
    // Bounds are inclusive, and the boxes leave a gap at 164 to 187 in x and 132 to 155 in z. A
    // placement has to fit wholly into one box, so 100 to 164 in x belongs to none.
    static constexpr Box kBoxes[4] = {{60, 163, 28, 131}, {60, 163, 156, 259}, {188, 291, 156, 259}, {188, 291, 28, 131}};
    for (int32_t q = 0; q < 4; ++q) {
        const Box& b = kBoxes[q];
        if (minX >= b.x0 && maxX <= b.x1 && minZ >= b.z0 && maxZ <= b.z1)
            return q;
    }
    return -1;
}

void Builder_TutorialPlayerChecks(BuilderEditor* b, CharacterInstance* c)
{
    if (!b || !c || !b->tutorialActive)
        return;
    const BuilderTutorialTallies& t = gBuilderTutorialTallies;
    const float x = c->position[0], z = c->position[2];
    const int32_t step = b->tutorialStep;
    switch (b->tutorialNumber) {
    case 8: {
        // Fish and chips are added together, so the thresholds of 2, 4, 6 and 8 can be reached
        // with either kind. Steps 2 and 4 have no move here.
        const int32_t goals = t.fishCount + t.chipCount;
        if ((step == 0 && OutsideStartBox(c)) || (step == 1 && goals > 1) || (step == 3 && goals > 3) ||
            (step == 5 && goals > 5) || (step == 6 && goals > 7))
            Builder_TutorialAdvance(b);
        break;
    }
    case 6:
        if (step == 0 && (x < 0.0f || x > 2.5f) && (z < -2.5f || z > 0.0f))
            Builder_TutorialAdvance(b);
        break;
    case 5:
        if (step == 0 && OutsideStartBox(c))
            Builder_TutorialAdvance(b);
        else if (step == 2 && t.roadDone == 4)
            GoTo(b, 4, false);
        else if (step == 2 && (t.roadKind3 >= 1 || t.roadKind2 > 0))
            GoTo(b, 3);
        else if (step == 3 && t.roadDone == 4)
            GoTo(b, 4);
        else if (step == 3 && t.roadKind3 == 0 && t.roadKind2 == 0)
            GoTo(b, 2, false);
        break;
    default: break;
    }
}

void Builder_TutorialCountGoals(BuilderEditor* b, WorldInfo* w)
{
    if (!b || !b->tutorialActive)
        return;
    BuilderTutorialTallies& t = gBuilderTutorialTallies;
    const bool editing = gBuilderMode == 1;
    switch (b->tutorialNumber) {
    case 7:
        t.balloonCount = t.fruitCount = t.fruitFlagCount = 0;
        CountBasics(w, t);
        // Two separate tests, not an else chain: with the balloons gone and five fruits present,
        // one call goes from step 0 through 1 to 2.
        if (b->tutorialStep == 0 && t.balloonCount == 0)
            GoTo(b, 1);
        if (b->tutorialStep == 1 && t.fruitCount == 5)
            GoTo(b, 2);
        break;
    case 5:
        t.roadDone = t.roadKind3 = t.roadKind2 = 0;
        CountRoads(t);
        // Leaves the step alone; Builder_TutorialPlayerChecks moves it to 4 on the same tally. The
        // request is limited to build mode because test play has already begun otherwise.
        if (b->tutorialStep <= 3 && editing && t.roadDone == 4)
            Builder_StartTestPlay(b, w, nullptr, 0);
        break;
    case 6: {
        for (uint8_t& q : t.quadrants)
            q = 0;
        t.funLightCount = 0;
        Builder_ForEachGizmo(w, [&](GizmoBase* g) {
            const BuilderPlacement* r = PlacementOf(g);
            if (r && Named(g, "VehicleNull")) {
                const int32_t q = Builder_VehicleQuadrant(r->minX, r->maxX, r->minZ, r->maxZ);
                // Set to 1 rather than counted, so two vehicles in one quadrant still fill just
                // that one.
                if (q >= 0)
                    t.quadrants[q] = 1;
            }
            // Lights count in test play only, and then only with this flag set.
            if (!editing && Named(g, "FunLight") && (g->flags & 0x20000u))
                ++t.funLightCount;
            return true;
        });
        t.quadrantCount = t.quadrants[0] + t.quadrants[1] + t.quadrants[2] + t.quadrants[3];
        if (b->tutorialStep == 1 && t.quadrantCount == 1)
            GoTo(b, 2);
        else if (b->tutorialStep == 2 && t.quadrantCount == 4)
            GoTo(b, 3);
        else if (b->tutorialStep == 4 && t.funLightCount == 4 && !b->tutorialComplete) {
            // The move precedes the completion call, so the tutorial is already on step 5 when the
            // menu page is pushed.
            GoTo(b, 5);
            Builder_TutorialComplete(b, w);
        }
        break;
    }
    case 8: {
        const float plate = Builder_Plate();
        // The hundredth of a plate keeps a height that rounding has left just under a whole number
        // of plates from losing one. A target of 5 plates gives floor(5.01) - 3 = 2.
        const int32_t line =
            static_cast<int32_t>(std::floor((gBuilderSurface.targetHeight + 0.01f * plate) / plate)) - 3;
        t.fishCount = t.chipCount = 0;
        Builder_ForEachGizmo(w, [&](GizmoBase* g) {
            const BuilderPlacement* r = PlacementOf(g);
            if (!r)
                return true;
            // Both comparisons include the line itself: a fish may reach up to it exactly, and a
            // chip may have its bottom exactly on it.
            if (Named(g, "iFish_Ob") && r->top >= line)
                ++t.fishCount;
            if (Named(g, "iChip_Ob") && r->bottom <= line)
                ++t.chipCount;
            return true;
        });
        // Without the completion flag this would push the menu page and advance the step again on
        // each later count.
        if (t.fishCount == 5 && t.chipCount == 5 && !b->tutorialComplete) {
            Builder_TutorialAdvance(b);
            Builder_TutorialComplete(b, w);
        }
        break;
    }
    default: break;
    }
}

void Builder_TutorialComplete(BuilderEditor* b, WorldInfo* w)
{
    if (!b)
        return;
    b->tutorialComplete = 1;
    b->hintText[0] = nullptr;
    Menu_Push(31, -1);
    GameCam_StartBlend(gGameCamDefault, 1.0f, 0.0f, 1);
    // A level without a progress entry yields no flags; the level is then not marked, but the
    // milestone below is still recorded.
    if (uint32_t* flags = LevelProgress_Flags(w))
        *flags |= 1u << 24;
    switch (b->tutorialNumber) {
    case 5: b->milestones |= (1u << 3) | (1u << 10); break;
    case 6: b->milestones |= 1u << 2; break;
    case 7: b->milestones |= 1u << 0; break;
    case 8: b->milestones |= 1u << 1; break;
    default: break;
    }
}

// The hint line of the step: a key without text leaves the line empty.
void Builder_TutorialHint(BuilderEditor* b, CharacterInstance* c)
{
    if (!b || !c || !b->tutorialActive)
        return;
    // A character without a valid player index uses the state and hint line of player 0, which
    // keeps the array accesses in range.
    const int32_t p = c->playerIndex >= 0 && c->playerIndex < kBuilderPlayers ? c->playerIndex : 0;
    const BuilderTutorialTallies& t = gBuilderTutorialTallies;
    const int32_t step = b->tutorialStep, state = b->playerState[p];
    const float x = c->position[0], z = c->position[2];
    const float time = b->tutorialStepTime;
    const bool editing = gBuilderMode == 1;
    // Null at the end means the step has nothing new to say and the line keeps its old text. That
    // differs from a key whose text is missing, which clears the line.
    const char* key = nullptr;
    switch (b->tutorialNumber) {
    case 7:
        switch (step) {
        case 0:
            // With five fruits present the opening text stays for seven seconds, then gives way to
            // one that depends on the player's state. Otherwise the text follows the player's
            // position.
            if (t.fruitCount == 5)
                key = time < 7.0f ? "BUILDER_TUT_BASIC_00" : state != 4 ? "BUILDER_TUT_BASIC_01" : "BUILDER_TUT_BASIC_02";
            else if (x > -1.8f && x < -0.5f && z > -8.8f)
                key = "BUILDER_TUT_BASIC_05";
            else if (x > 2.8f && z > -9.6f)
                key = "BUILDER_TUT_BASIC_04";
            else
                key = "BUILDER_TUT_BASIC_03";
            break;
        case 1:
            key = t.fruitFlagCount != 1 ? "BUILDER_TUT_BASIC_09" : state == 17 ? "BUILDER_TUT_BASIC_08" : "BUILDER_TUT_BASIC_06";
            break;
        case 2: key = "BUILDER_TUT_BASIC_10"; break;
        case 3: key = x > 0.0f && x < 2.5f && z > -9.0f ? "BUILDER_TUT_BASIC_12" : "BUILDER_TUT_BASIC_11"; break;
        case 4:
            if (editing && state == 1)
                key = "BUILDER_TUT_BASIC_13";
            break;
        case 5: key = "BUILDER_TUT_BASIC_17"; break;
        default: break;
        }
        break;
    case 8:
        // No key is chosen once the tutorial is complete, so the hint cleared on completion does
        // not come back.
        if (!b->tutorialComplete)
            key = x > -4.0f && x < -2.0f && z > -5.0f && z < -3.0f ? "BUILDER_TUT_LAND_09" : "BUILDER_TUT_LAND_02";
        break;
    case 6:
        if (step == 0 && editing)
            key = "BUILDER_TUT_VEHICLE_01";
        else if (step == 1 && editing && state == 17)
            key = "BUILDER_TUT_VEHICLE_03";
        else if (step == 1 && editing && state == 1)
            key = "BUILDER_TUT_VEHICLE_02";
        else if (step == 2 && editing)
            key = "BUILDER_TUT_VEHICLE_04";
        else if (step == 3 && editing)
            key = "BUILDER_TUT_VEHICLE_05";
        else if (step == 4 && !editing)
            key = "BUILDER_TUT_VEHICLE_06";
        break;
    case 5:
        switch (step) {
        case 0: key = "BUILDER_TUT_BASE_01"; break;
        case 1:
            key = state == 14 ? "BUILDER_TUT_BASE_03" : state == 2 ? "BUILDER_TUT_BASE_04" : state == 17 ? "BUILDER_TUT_BASE_05" : "BUILDER_TUT_BASE_02";
            break;
        case 2: key = "BUILDER_TUT_BASE_06"; break;
        case 3:
            // The player's state outranks the roads, and kind 2 outranks kind 3: with one slot of
            // each, BUILDER_TUT_BASE_08 is shown.
            key = state == 4 ? "BUILDER_TUT_BASE_09" : state == 21 ? "BUILDER_TUT_BASE_10" : t.roadKind2 > 0 ? "BUILDER_TUT_BASE_08" : t.roadKind3 >= 1 ? "BUILDER_TUT_BASE_07" : nullptr;
            break;
        case 4: key = "BUILDER_TUT_BASE_11"; break;
        default: break;
        }
        break;
    default: break;
    }
    if (key)
        b->hintText[p] = Builder_Text(key, nullptr);
}
