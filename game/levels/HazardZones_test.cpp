/*
 * These tests run the kill-zone check on a small pool of characters that the fixture puts in place
 * of the global one. Setup places all four inside a zone as non-players, and a test turns some
 * into players and changes one condition at a time. Results are read back through the hazard bit
 * after a check. Teardown undoes the global changes, so its steps depend on their order.
 */
#include "game/levels/HazardZones.h"
#include "game/characters/CharacterHazard.h"

#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"
#include "game/app/NeighbourSteps.h"
#include "gameapi/kine/KillZones.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// A box of one zone list that holds every point with x above the given value.
void ZoneAbove(int32_t list, float x)
{
    KillZoneBox box;
    box.min[0] = x;
    // Y and z span a million units each way, so in practice x alone decides whether a point is
    // inside.
    box.min[1] = box.min[2] = -1.0e6f;
    box.max[0] = box.max[1] = box.max[2] = 1.0e6f;
    Collision_SetKillZones(list, &box, 1);
}

// Four active characters in play; a kill zone of the second list covers x
// above 10.
class HazardZones : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedCharacters_ = gCharacterInstances;
        savedCount_ = gCharacterCount;
        characters_.reset(new CharacterInstance[4]);
        for (int32_t i = 0; i < 4; ++i) {
            // The index differs from the pool position on purpose: hazard flags are looked up by
            // this value, here 200 to 203, and not by the loop counter.
            characters_[i].index = static_cast<uint8_t>(200 + i);
            // No character is a player at first, so a test must opt each one in before the check
            // can hit it.
            characters_[i].playerIndex = -1;
            characters_[i].position[0] = 20.0f;
            characters_[i].stateFlags = kCharInUse | kCharActive;
        }
        // The global only borrows the array. The fixture keeps ownership, so the old pointer has
        // to be back before the array is freed.
        gCharacterInstances = characters_.get();
        gCharacterCount = 4;
        ZoneAbove(1, 10.0f);
    }
    void TearDown() override
    {
        // Zero lies below the fixture's zone, which starts at 10, so the final check clears bits
        // without dealing new hits there.
        for (int32_t i = 0; i < 4; ++i)
            characters_[i].position[0] = 0.0f;
        // Must run while the global pool still points at these characters, since the check clears
        // only the bits of characters it walks.
        World_CheckHazardZones(); // clears the hazard bits
        for (int32_t list = 0; list < kKillZoneLists; ++list)
            Collision_SetKillZones(list, nullptr, 0);
        gCharacterInstances = savedCharacters_;
        gCharacterCount = savedCount_;
        // The check left its own range in the query, so the defaults are put back for later tests.
        gKillZoneQuery = KillZoneQuery{};
    }
    bool Hit(int32_t i) const { return (Character_HazardFlags(&characters_[i]) & kHazardInKillZone) != 0; }

    CharacterInstance* savedCharacters_ = nullptr;
    int32_t savedCount_ = 0;
    std::unique_ptr<CharacterInstance[]> characters_;
};

TEST_F(HazardZones, PlayersInAKillZoneOfEitherListAreHit)
{
    characters_[0].playerIndex = 0;                 // a player
    characters_[1].playerIndex = 1;                 // a player whose invulnerability timer runs
    characters_[1].typeBlock.protectionTime = 1.5f;
    characters_[2].playerIndex = 2;                 // an immune player
    characters_[2].controlFlags = 0x40;
    World_CheckHazardZones();
    EXPECT_EQ(gKillZoneQuery.range, 50.0f) << "the zone query is set up with the hazard range";
    EXPECT_TRUE(Hit(0));
    EXPECT_FALSE(Hit(1));
    EXPECT_FALSE(Hit(2));
    EXPECT_FALSE(Hit(3)) << "not a player";

    // A zone of the first list hits as well; outside every zone nothing does.
    Collision_SetKillZones(1, nullptr, 0);
    // The player still stands at 20, but with the second list emptied the check only clears the
    // bit from the previous pass.
    World_CheckHazardZones();
    EXPECT_FALSE(Hit(0)) << "no zone left";
    ZoneAbove(0, 15.0f);
    // This also needs the earlier hit to leave the player active and unprotected, otherwise the
    // may-be-killed test would skip it.
    World_CheckHazardZones();
    EXPECT_TRUE(Hit(0)) << "the first list";
    // 12 is short of the first list's 15. It would have been inside the fixture's zone from 10,
    // which is gone by now.
    characters_[0].position[0] = 12.0f;
    World_CheckHazardZones();
    EXPECT_FALSE(Hit(0)) << "outside the first list's zone";
}

// A zone is a box: a point on its faces is inside, one past any face is not.
TEST_F(HazardZones, AKillZoneHoldsThePointsOfItsBox)
{
    // Two separate boxes, 0 to 1 and 5 to 6 on each axis, show that the search goes past the first
    // box.
    KillZoneBox boxes[2];
    for (int32_t k = 0; k < 3; ++k) {
        boxes[0].min[k] = 0.0f;
        boxes[0].max[k] = 1.0f;
        boxes[1].min[k] = 5.0f;
        boxes[1].max[k] = 6.0f;
    }
    Collision_SetKillZones(0, boxes, 2);
    // The inside cases include points lying on faces, such as 1, 0, 1. Each outside case breaks
    // the limits on a single axis, such as 6.1 against a maximum of 6.
    struct Case {
        float p[3];
        int32_t inside;
    } cases[] = {
        {{0.5f, 0.5f, 0.5f}, 1}, {{1.0f, 0.0f, 1.0f}, 1}, {{5.5f, 6.0f, 5.0f}, 1},
        {{1.5f, 0.5f, 0.5f}, 0}, {{0.5f, -0.1f, 0.5f}, 0}, {{5.5f, 5.5f, 6.1f}, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Collision_InKillZone(0, c.p), c.inside) << c.p[0] << " " << c.p[1] << " " << c.p[2];
    const float inFirst[3] = {0.5f, 0.5f, 0.5f};
    // The point is inside a box of list 0, so the zero comes from the list number, as valid lists
    // are 0 and 1.
    EXPECT_EQ(Collision_InKillZone(2, inFirst), 0) << "only two lists";
    EXPECT_EQ(Collision_InKillZone(0, nullptr), 0);
}

TEST_F(HazardZones, ImmuneOrOrdinaryCharactersAreNotCheckedAndTheBitLastsOneFrame)
{
    characters_[0].playerIndex = 0;
    // The number is repeated here because the check's own constant is private to its source file.
    characters_[0].controlFlags = 0x40; // immune player
    characters_[2].playerIndex = -1;
    World_CheckHazardZones();
    EXPECT_FALSE(Hit(0));
    EXPECT_FALSE(Hit(2)) << "not a player";
    // Immunity is read afresh on each check, so lifting it is enough for the next one to hit.
    characters_[0].controlFlags = 0;
    World_CheckHazardZones();
    EXPECT_TRUE(Hit(0));
    characters_[0].position[0] = 0.0f;
    World_CheckHazardZones();
    EXPECT_FALSE(Hit(0));
}

// Only an active character in play, unprotected, not riding and of a type
// kill zones take may be killed.
TEST_F(HazardZones, OnlyAnActiveUnprotectedCharacterInPlayMayBeKilled)
{
    CharacterParams flatten, flying, plain;
    flatten.traits = kTypeCanFlatten;
    flying.traits = kTypeFlyingVehicle;
    CharListEntry entries[3];
    entries[0].params = &flatten;
    entries[1].params = &flying;
    entries[2].params = &plain;
    CharacterInstance& c = characters_[0];
    // Baseline: the unchanged character may be killed, so each zero below is due to the one change
    // made.
    EXPECT_EQ(Hazard_MayBeKilled(&c), 1);
    struct Case {
        const char* what;
        void (*change)(CharacterInstance&);
    } cases[] = {
        {"inactive", [](CharacterInstance& x) { x.stateFlags &= ~kCharActive; }},
        {"out of play", [](CharacterInstance& x) { x.stateFlags |= 4u << 24; }},
        {"protected", [](CharacterInstance& x) { x.typeBlock.protectionTime = 0.5f; }},
        {"riding", [](CharacterInstance& x) { x.riding = 1; }},
    };
    for (const Case& k : cases) {
        // A new instance per case keeps one change from leaking into the next. Only the state
        // flags are carried over, as the baseline needs the active bit.
        CharacterInstance copy;
        copy.stateFlags = c.stateFlags;
        k.change(copy);
        EXPECT_EQ(Hazard_MayBeKilled(&copy), 0) << k.what;
    }
    for (int i = 0; i < 3; ++i) {
        // The type traits are reached through the entry's params. The first two entries each carry
        // one sparing trait, and only the plain one at index 2 yields 1.
        c.entry = &entries[i];
        EXPECT_EQ(Hazard_MayBeKilled(&c), i == 2 ? 1 : 0) << i;
    }
    // The entries are locals, while the character lives on until teardown, so the pointer must not
    // outlast this body.
    c.entry = nullptr;
    EXPECT_EQ(Hazard_MayBeKilled(nullptr), 0);
}

} // namespace
