// The gizmo target search over a hand-made registry of five types, each
// answering with a fixed candidate.

#include "game/characters/CharacterGizmoTarget.h"

#include "game/characters/CharacterInstance.h"
#include "game/gizmos/GizmoBlowUp.h"
#include "game/gizmos/GizmoManager.h"
#include "game/gizmos/GizmoObstacle.h"
#include "game/gizmos/GizmoSys.h"
#include "game/items/GizItem.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A type's manager answering with its entry at a set distance (none below 0).
class OfferingManager : public GizmoManager {
public:
    // Writes values that can be recognised in the character afterwards: the distance doubles as
    // point[0], the normal points along its second axis and the extra byte is 0x5A.
    GizmoHead* FindTarget(CharacterInstance*, const GizmoTargetSearch* search, float* distance, float* point,
                          float* normal, uint8_t* extra) override
    {
        ++asked;
        seenSearch = search;
        if (offer < 0.0f)
            return nullptr;
        *distance = offer;
        point[0] = offer;
        normal[1] = 1.0f;
        *extra = 0x5A;
        return &entry;
    }
    GizmoHead entry;
    float offer = -1.0f;
    // Counts the calls, so a test can tell a type that was skipped from one that had nothing to
    // offer.
    int32_t asked = 0;
    const GizmoTargetSearch* seenSearch = nullptr;
};

class CharacterGizmoTarget : public testing::Test {
protected:
    // Types 0 to 3 have an interaction kind, type 4 has a manager but no kind, and type 5 has
    // neither.
    static constexpr int32_t kTypes = 6;
    void SetUp() override
    {
        // TearDown reads these back by position, so both places must keep the same order.
        kept_ = {gBlowUpTypeId, gGizItemType, GizmoObstacle_TypeId, gGizmoLocomoteType};
        keptTypes_ = gGizmoTypes;
        gBlowUpTypeId = 0;
        gGizItemType = 1;
        GizmoObstacle_TypeId = 2;
        gGizmoLocomoteType = 3;
        registry_.count = kTypes;
        registry_.records = records_;
        gGizmoTypes = &registry_;
        for (int32_t t = 0; t < kTypes; ++t) {
            // The exclusion list is matched with the manager's index and the interaction kind with
            // the entry's, so both are set.
            managers_[t].typeIndex = uint16_t(t);
            managers_[t].entry.typeIndex = uint8_t(t);
            slots_[t] = GizmoSysSlot{&records_[t], 0, 0, nullptr, 0, t == 5 ? nullptr : &managers_[t]};
        }
        sys_.slots = slots_;
        // Type 5 is data-only: its record's callback answers.
        records_[5].hooks.findTarget = [](GizmoSysSlot*, float* distance, float*, float*, CharacterInstance*,
                                          const GizmoTargetSearch*) -> GizmoHead* {
            *distance = 0.5f;
            return &gDataEntry;
        };
        gDataEntry.typeIndex = 5;
        character_.sideFlags = 0;
        character_.stateFlags = kCharInUse | kCharActive | kCharPlayerControlled; // player-like: bit 0x800
        gGizmoTargetCycling = 0;
        gGizmoTargetForget = 0;
    }
    void TearDown() override
    {
        gBlowUpTypeId = kept_[0];
        gGizItemType = kept_[1];
        GizmoObstacle_TypeId = kept_[2];
        gGizmoLocomoteType = kept_[3];
        gGizmoTypes = keptTypes_;
        gGizmoTargetCycling = 0;
        gGizmoTargetForget = 0;
    }
    int32_t Find(const int32_t* excluded = nullptr)
    {
        return Character_FindGizmoTarget(&sys_, 0, &character_, &search_, excluded);
    }
    // Type 5 answers at 0.5, nearer than any offer the tests make, so a test about the managers
    // has to silence it first.
    void NoDataType() { records_[5].hooks.findTarget = nullptr; }

    // Static because the callback is a lambda without captures and cannot reach the fixture's
    // other members.
    static GizmoHead gDataEntry;
    std::vector<int32_t> kept_;
    GizmoTypeRegistry* keptTypes_ = nullptr;
    GizmoTypeRegistry registry_{};
    GizmoTypeRecord records_[kTypes] = {};
    GizmoSysSlot slots_[kTypes] = {};
    OfferingManager managers_[kTypes];
    GizmoSys sys_{};
    GizmoTargetSearch search_{};
    CharacterInstance character_;
};
GizmoHead CharacterGizmoTarget::gDataEntry;

TEST_F(CharacterGizmoTarget, TheNearestCandidateWinsAndSetsItsKind)
{
    NoDataType();
    struct Case {
        int32_t type;
        uint32_t kind;
    } cases[] = {{0, kInteractBlowUp}, {1, kInteractItem}, {2, kInteractObstacle}, {3, kInteractLocomote}};
    for (const Case& c : cases) {
        // Silences the type of the round before, which would otherwise tie at 2.0 and win by
        // coming earlier.
        for (OfferingManager& m : managers_)
            m.offer = -1.0f;
        managers_[c.type].offer = 2.0f;
        managers_[4].offer = 3.0f; // farther: never chosen
        character_.stateFlags &= ~kCharStateHasInteraction;
        // Sets the bits above the low 14, to show that the search leaves them alone.
        character_.interactionWord = 0xFFFFC000u;
        ASSERT_EQ(Find(), 1) << c.type;
        EXPECT_EQ(character_.interactionTarget, &managers_[c.type].entry);
        EXPECT_EQ(character_.interactionWord, 0xFFFFC000u | c.kind) << "the low 14 bits hold the kind";
        EXPECT_TRUE(character_.stateFlags & kCharStateHasInteraction);
        EXPECT_EQ(character_.contactPoint[0], 2.0f);
        EXPECT_EQ(character_.contactNormal[1], 1.0f);
        EXPECT_EQ(character_.interactionBytes[0], c.type == 3 ? 0x5A : 0) << "the extra byte for locomotes";
        EXPECT_EQ(character_.lastInteractionTarget, &managers_[c.type].entry);
        EXPECT_EQ(managers_[0].seenSearch, &search_) << "the search shape is handed on";
    }
    // Of equal candidates the first in registry order is kept.
    managers_[1].offer = 2.0f;
    // Type 3 still offers 2.0 from the last round; type 1 ties with it and is asked first.
    ASSERT_EQ(Find(), 1);
    EXPECT_EQ(character_.interactionTarget, &managers_[1].entry);
}

TEST_F(CharacterGizmoTarget, OtherTypesDataTypesAndExclusions)
{
    managers_[4].offer = 1.0f;
    NoDataType();
    EXPECT_EQ(Find(), 1) << "another type's candidate still counts as found";
    EXPECT_EQ(character_.interactionTarget, nullptr);
    // The provisional 1 is what remains in the word when the type has no kind.
    EXPECT_EQ(character_.interactionWord & 0x3FFFu, 1u);
    EXPECT_FALSE(character_.stateFlags & kCharStateHasInteraction);

    // Excluded types are never asked.
    const int32_t excluded[] = {4, 0, -1};
    managers_[0].asked = managers_[4].asked = 0;
    // At 5.0 this is farther than the 1.0 of type 4, so type 2 can win only because type 4 is left
    // out.
    managers_[2].offer = 5.0f;
    ASSERT_EQ(Find(excluded), 1);
    EXPECT_EQ(managers_[0].asked + managers_[4].asked, 0);
    EXPECT_EQ(character_.interactionTarget, &managers_[2].entry);

    // A data-only type answers through its record.
    records_[5].hooks.findTarget = [](GizmoSysSlot*, float* distance, float*, float*, CharacterInstance*,
                                      const GizmoTargetSearch*) -> GizmoHead* {
        *distance = 0.5f;
        return &gDataEntry;
    };
    // The 0.5 of type 5 beats the 5.0 of type 2, so the result is still 1 although the target is
    // cleared.
    EXPECT_EQ(Find(excluded), 1);
    EXPECT_EQ(character_.interactionTarget, nullptr) << "type 5 has no kind";
}

TEST_F(CharacterGizmoTarget, CyclingKeepsTheLastTargetAsFallback)
{
    NoDataType();
    managers_[2].offer = 1.0f;
    ASSERT_EQ(Find(), 1);
    GizmoHead* last = character_.lastInteractionTarget;
    ASSERT_EQ(last, &managers_[2].entry);
    gGizmoTargetCycling = 1;
    // Farther than the last target's 1.0, yet chosen, since the last target goes into the fallback
    // and is not compared by distance.
    managers_[1].offer = 4.0f;
    ASSERT_EQ(Find(), 1);
    EXPECT_EQ(character_.interactionTarget, &managers_[1].entry) << "another target is preferred while cycling";
    // The search above made type 1's entry the last target, so the earlier one is put back before
    // type 1 falls silent.
    character_.lastInteractionTarget = last;
    managers_[1].offer = -1.0f;
    ASSERT_EQ(Find(), 1);
    EXPECT_EQ(character_.interactionTarget, last) << "only the last target in range: chosen again";
    // Forgetting acts only on what is stored at the end: type 2's entry is still found through the
    // fallback, then null is remembered in its place.
    gGizmoTargetForget = 1;
    ASSERT_EQ(Find(), 1);
    EXPECT_EQ(character_.lastInteractionTarget, nullptr);
}

TEST_F(CharacterGizmoTarget, NothingRunsWithoutItsInputs)
{
    managers_[2].offer = 1.0f;
    CharacterInstance other;
    other.stateFlags = kCharInUse | kCharActive; // not player-like: no bit 0x800
    // The same managers and registry serve this call, so the refusal comes from the character's
    // flags alone.
    EXPECT_EQ(Character_FindGizmoTarget(&sys_, 0, &other, &search_, nullptr), 0);
    EXPECT_EQ(Character_FindGizmoTarget(nullptr, 0, &character_, &search_, nullptr), 0);
    EXPECT_EQ(Character_FindGizmoTarget(&sys_, 0, nullptr, &search_, nullptr), 0);
    gGizmoTypes = nullptr;
    EXPECT_EQ(Find(), 0);
    // Put back so that the last case returns 0 for want of a candidate and not of a registry.
    gGizmoTypes = &registry_;
    for (OfferingManager& m : managers_)
        m.offer = -1.0f;
    NoDataType();
    EXPECT_EQ(Find(), 0) << "no candidate";
}

} // namespace
