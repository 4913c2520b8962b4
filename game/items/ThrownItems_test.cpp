#include "game/items/ThrownItems.h"

#include "game/characters/CharacterInstance.h"
#include "game/gizmos/GizmoBlowUp.h"
#include "game/gizmos/LitDrawTestSupport_test.h"
#include "game/items/GizItem.h"
#include "game/characters/CharacterPool.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"
#include "game/items/ItemHookTable.h"
#include "game/items/ItemSlot.h"
#include "game/items/ItemSlots.h"
#include "game/items/ItemWorld.h"
#include "game/levels/GameWorld.h"
#include "game/actions/FixedActionIds.h"
#include "game/basics/GameMaths.h"
#include "gameapi/effects/objects/part/PartPoolScope_test.h"
#include "gameapi/effects/objects/part/Parts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

struct ThrownItemsTest : ::testing::Test {
    float savedFrame = Game_FrameTime;
    CharacterLevel savedLevel = gCharacterLevel;
    void* savedSlots[kItemHookSlots];
    // The flight reads the item's own type and people.
    static inline ItemType type;
    static inline int32_t homes = 0;
    // The flights' parts come from the real pool.
    partest::PartPoolScope pool;
    static inline GizItem item;

    void SetUp() override
    {
        item.itemFlags = kGizItemThrown;
        item.status = 0;
        item.flags2 = 0;
        item.state2 = item.state3 = 0;
        item.noPickUpTimer = 0.0f;
        item.radius = 0.1f;
        std::memset(item.current, 0, sizeof item.current);
        item.type = &type;
        Plain();
        homes = 0;
        // The flight end hook keeps the item: each going home is counted there.
        std::memcpy(savedSlots, gItemHookSlots, sizeof savedSlots);
        std::memset(gItemHookSlots, 0, sizeof gItemHookSlots);
        gItemHookSlots[kItemHookDestroy] = reinterpret_cast<void*>(+[](GizItem*) -> int32_t {
            ++homes;
            return 1;
        });
        ThrownItem_SetHomingSpeed(-1.0f);
        Game_FrameTime = 0.0625f;
    }
    void TearDown() override
    {
        for (const EffectPart* made : pool.Made())
            if (auto* p = const_cast<EffectPart*>(made); ThrownItem_Flight(p))
                ThrownItem_KillPart(p);
        item.type = nullptr;
        std::memcpy(gItemHookSlots, savedSlots, sizeof savedSlots);
        gCharacterLevel = savedLevel;
        Game_FrameTime = savedFrame;
        ThrownItem_SetHomingSpeed(-1.0f);
    }
    // A plain type, nobody throwing or catching.
    static void Plain()
    {
        type = ItemType{};
        item.owner = item.catcher = nullptr;
        item.centreHeight = 0.0f;
        item.flags2 &= static_cast<uint8_t>(~kGizItemToCatcher);
    }
    static void SentTo(CharacterInstance* catcher)
    {
        item.catcher = catcher;
        item.flags2 |= kGizItemToCatcher;
    }
    // The item in the first held slot of the character, if any.
    static const GizItem* Held(CharacterInstance& c)
    {
        const ItemSlot* s = c.typeBlock.items.itemList.first;
        return s ? s->item : nullptr;
    }
    static EffectPart* Launch(const TargetRecord* target, float catchTime = 0.0f)
    {
        float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        const float v[3] = {0, 0, 1};
        return ThrownItem_Launch(nullptr, m, v, &item, 0, target, catchTime);
    }
};

TEST_F(ThrownItemsTest, HomingReachesItsTargetOnAnArc)
{
    EXPECT_FLOAT_EQ(ThrownItem_HomingSpeed(), 2.8f);
    CharacterInstance target;
    target.centre[2] = 5.6f; // top height defaults to the centre: the point is the centre
    TargetRecord r;
    r.object = &target;
    r.word = kTargetCharacter;
    EffectPart* p = Launch(&r);
    ASSERT_EQ(pool.Made(), std::vector<const EffectPart*>{p});
    ASSERT_NE(p->callbacks.onMove, nullptr);
    EXPECT_EQ(p->partFlags, 0x290u);
    p->age = 1.0f;
    p->callbacks.onMove(p, Game_FrameTime);
    EXPECT_NEAR(p->position[2], 2.8f, 1e-4f);
    EXPECT_NEAR(p->position[1], 1.0f, 1e-4f); // the top of the arc, half the 2 s above the line
    p->age = 2.0f;
    p->callbacks.onMove(p, Game_FrameTime);
    EXPECT_NEAR(p->position[2], 5.6f, 1e-4f);
    EXPECT_NEAR(p->position[1], 0.0f, 1e-4f);
    p->age = 2.01f; // arrived: it flies on ballistically
    p->callbacks.onMove(p, Game_FrameTime);
    EXPECT_EQ(p->callbacks.onMove, nullptr);

    // Without an arc it follows the line.
    ThrownItem_KillPart(p);
    type.abilities = 0x400000;
    p = Launch(&r);
    p->age = 1.0f;
    p->callbacks.onMove(p, Game_FrameTime);
    EXPECT_NEAR(p->position[1], 0.0f, 1e-4f);
}

TEST_F(ThrownItemsTest, TheCatcherCatchesItWithinReachAndTheEndSendsItHome)
{
    CharacterInstance catcher;
    catcher.stateFlags = 3u;
    catcher.scaledRadius = 0.3f;
    catcher.centre[0] = 1.0f;
    Character_InitItemSlots(Character_ItemArea(&catcher));
    SentTo(&catcher);
    EffectPart* p = Launch(nullptr, 0.5f);
    ThrownItem_Update(p);
    EXPECT_EQ(Held(catcher), nullptr); // 1.0 away, beyond 0.3 + 0.1 + 0.1
    catcher.centre[0] = 0.4f;
    ThrownItem_Update(p);
    EXPECT_EQ(Held(catcher), &item);
    EXPECT_EQ(pool.Count(), 0u) << "its part is gone";
    EXPECT_EQ(ThrownItem_Flight(p), nullptr);
    EXPECT_EQ(homes, 0); // a kill without the end callback
    EXPECT_TRUE(item.status & kGizItemInHands); // the slot's item is in the hands

    // The catch time running out gives it one second; harmless types go home at once.
    Plain();
    type.abilities = uint64_t{0x1} << 32;
    p = Launch(nullptr, 0.05f);
    ThrownItem_Update(p);
    EXPECT_EQ(homes, 1);
    ThrownItem_OnEnd(p, 0);
    EXPECT_EQ(homes, 2);
    EXPECT_EQ(ThrownItem_Flight(p), nullptr);
}

// The catcher's own item area takes the item into a held slot, and the
// slot's item is marked in the hands; a full item area catches nothing.
TEST_F(ThrownItemsTest, ACatchTakesTheItemIntoAHeldSlotOfTheCatcher)
{
    CharacterInstance catcher;
    catcher.stateFlags = 3u;
    catcher.scaledRadius = 0.3f;
    catcher.centre[0] = 0.2f;
    Character_InitItemSlots(Character_ItemArea(&catcher));
    SentTo(&catcher);
    EffectPart* p = Launch(nullptr, 0.5f);
    ThrownItem_Update(p);
    ItemSlot* held = catcher.typeBlock.items.itemList.first;
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->item, &item);
    EXPECT_TRUE(item.status & kGizItemInHands);
    EXPECT_EQ(item.owner, &catcher);
    EXPECT_EQ(ThrownItem_Flight(p), nullptr);
    EXPECT_EQ(pool.Count(), 0u) << "its part is gone";

    // No free slot: the item flies on, not in anyone's hands.
    CharacterInstance full;
    full.stateFlags = 3u;
    full.scaledRadius = 0.3f;
    full.centre[0] = 0.2f;
    Character_InitItemSlots(Character_ItemArea(&full));
    full.typeBlock.items.freeList = ItemSlotList{};
    SentTo(&full);
    item.status = 0;
    item.owner = nullptr;
    p = Launch(nullptr, 0.5f);
    ThrownItem_Update(p);
    EXPECT_FALSE(item.status & kGizItemInHands);
    EXPECT_NE(ThrownItem_Flight(p), nullptr);
    EXPECT_EQ(pool.Made(), std::vector<const EffectPart*>{p}) << "its part flies on";
}

// Within reach the catcher still waits while the type's whip rule forbids it
// (a whip item, a catcher with a whip, its whip not out); a catch ends the
// catcher's throw targeting.
TEST_F(ThrownItemsTest, AWhipItemIsCaughtOnlyWithTheWhipOutAndACatchEndsTargeting)
{
    // The catcher's type, with or without the "has_whip" flag.
    CharacterParams params;
    CharListEntry entry;
    entry.params = &params;
    CharListEntry* const savedList = gCharList;
    const int32_t savedCount = gCharListCount;
    gCharList = &entry;
    gCharListCount = 1;
    const FixedActionIds savedIds = gFixedActions;
    gFixedActions.throwTargeting = 50;
    struct Case {
        const char* what;
        uint32_t flags1;
        bool hasWhip;
        uint32_t status2;
        bool caught;
    } cases[] = {{"a plain item", 0, true, 0, true},
                 {"a whip item, a catcher without a whip", 0x80, false, 0, true},
                 {"a whip item, the whip away", 0x80, true, 0, false},
                 {"a whip item, the whip out", 0x80, true, 0x40000000u, true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        CharacterInstance catcher;
        catcher.stateFlags = 3u;
        catcher.scaledRadius = 0.3f;
        catcher.centre[0] = 0.2f;
        catcher.typeId = 0;
        Character_InitItemSlots(Character_ItemArea(&catcher));
        Plain();
        item.status = 0;
        type.abilities = k.flags1;
        SentTo(&catcher);
        params.flagWords[kFlagWordC] = k.hasWhip ? 1u << 9 : 0u;
        catcher.statusBits2 = k.status2;
        catcher.typeBlock.action.id = 50;
        EffectPart* p = Launch(nullptr, 0.5f);
        item.flight = p;
        ThrownItem_Update(p);
        EXPECT_EQ(Held(catcher), k.caught ? &item : nullptr);
        EXPECT_EQ(catcher.typeBlock.action.id, k.caught ? -1 : 50);
        EXPECT_EQ(item.flight == nullptr, k.caught);
        if (ThrownItem_Flight(p))
            ThrownItem_KillPart(p);
    }
    gFixedActions = savedIds;
    gCharList = savedList;
    gCharListCount = savedCount;
}

TEST_F(ThrownItemsTest, BouncesSlowLongItemsAndCapTheRise)
{
    type.abilities = 0x20; // a long item spins along its path
    EffectPart* p = Launch(nullptr);
    EXPECT_EQ(p->partFlags & 0x100u, 0x100u);
    EXPECT_NE(p->callbacks.onMove, nullptr);
    p->velocity[1] = 2.0f;
    ThrownItem_OnBounce(p);
    EXPECT_NEAR(p->velocity[1], 0.4f, 1e-5f);
    type.behaviour = 0x40000;
    p->velocity[1] = 2.0f;
    ThrownItem_OnBounce(p);
    EXPECT_FLOAT_EQ(p->velocity[1], 0.6f);
}

// A level's unload ends its items' flights: their parts end silently (the
// items, going with the level, are not sent home) and no flight is left for a
// later frame to run on them. A flight whose pool has gone is only forgotten.
TEST_F(ThrownItemsTest, EndingTheFlightsEndsTheirPartsSilentlyAndForgetsThem)
{
    EffectPart* first = Launch(nullptr);
    EffectPart* second = Launch(nullptr);
    ASSERT_TRUE(first && second);
    ASSERT_EQ(pool.Count(), 2u);
    ThrownItems_EndFlights();
    EXPECT_EQ(pool.Count(), 0u);
    EXPECT_EQ(ThrownItem_Flight(first), nullptr);
    EXPECT_EQ(ThrownItem_Flight(second), nullptr);
    EXPECT_EQ(homes, 0);

    EffectPart* orphan = Launch(nullptr);
    ASSERT_TRUE(orphan);
    const EffectPartPool kept = effectParts;
    effectParts = EffectPartPool{}; // the pool it came from is no longer the one in use
    ThrownItems_EndFlights();
    effectParts = kept;
    EXPECT_EQ(ThrownItem_Flight(orphan), nullptr) << "the flight is forgotten";
    EXPECT_EQ(pool.Count(), 1u) << "a part outside the pool in use is not touched";
    EXPECT_EQ(homes, 0);
    Part_Kill(orphan, PART_KILL_SILENT);
}

TEST_F(ThrownItemsTest, BelowTheFloorItGoesHomeAndItDrawsAtItsHoldHeight)
{
    // The floor is a unit below the level's kill height.
    gCharacterLevel.killHeight = -9;
    EffectPart* p = Launch(nullptr);
    p->position[1] = -9.5f;
    ThrownItem_Update(p);
    EXPECT_EQ(homes, 0);
    p->position[1] = -10.5f;
    ThrownItem_Update(p);
    EXPECT_EQ(homes, 1);
    p->position[1] = 0.0f;

    // The item's model is a piece of a drawn scene: its draws are read back from the scene.
    gizmo_test::LitDrawScene scene;
    static int notices = 0;
    notices = 0;
    static GizItem* noticed = nullptr;
    item.index = 9;
    gItemHookSlots[kItemHookDrawNotice] = reinterpret_cast<void*>(
        +[](CharacterInstance*, ItemSlot*, GizItem* i, const ItemType*, const float* m, float, int32_t serial) {
            EXPECT_EQ(serial, 9);
            EXPECT_FLOAT_EQ(m[13], 0.75f); // told of the same matrix it was drawn at
            noticed = i;
            ++notices;
        });
    item.centreHeight = 0.25f;
    p->lifeLeft = 0.0f; // shown whatever the frame
    p->matrix[13] = 1.0f;
    // Without a model nothing is drawn, and nobody is told of a draw.
    item.special = nullptr;
    EXPECT_EQ(ThrownItem_Draw(p), 0);
    EXPECT_EQ(notices, 0);
    item.special = scene.Piece();
    EXPECT_EQ(ThrownItem_Draw(p), 0);
    EXPECT_EQ(notices, 1);
    EXPECT_EQ(noticed, &item);
    std::vector<gizmo_test::LitDraw> draws = scene.Draws();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_FLOAT_EQ(draws[0].at[1], 0.75f); // moved down its own up axis by the hold height
    // Nobody listening for the draw: the item is drawn all the same.
    gItemHookSlots[kItemHookDrawNotice] = nullptr;
    scene.Clear();
    EXPECT_EQ(ThrownItem_Draw(p), 0);
    draws = scene.Draws();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_FLOAT_EQ(draws[0].at[1], 0.75f);
    EXPECT_EQ(notices, 1);
    item.special = nullptr; // the scene's piece goes with the scene
}

// Sent to a breakable or a socket, an item holds off pick-up; the timer (the
// carrier's release sets one) counts down by the frame time, then the bit and
// the part's option bit 0x400 clear.
TEST_F(ThrownItemsTest, TheNoPickUpTimerRunsOutAndClearsItsBits)
{
    BlowUp breakable;
    breakable.centre[2] = 2.0f;
    TargetRecord r;
    r.object = &breakable;
    r.word = kTargetDestroyable;
    EffectPart* p = Launch(&r);
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(item.state2 & kGizItemNoPickUp);
    EXPECT_EQ(item.noPickUpTimer, 0.0f);
    item.noPickUpTimer = 0.1f;
    p->partFlags |= 0x400u;
    ThrownItem_Update(p);
    EXPECT_TRUE(item.state2 & kGizItemNoPickUp);
    EXPECT_NEAR(item.noPickUpTimer, 0.0375f, 1e-6f);
    EXPECT_TRUE(p->partFlags & 0x400u);
    ThrownItem_Update(p);
    EXPECT_FALSE(item.state2 & kGizItemNoPickUp);
    EXPECT_EQ(item.noPickUpTimer, 0.0f);
    EXPECT_FALSE(p->partFlags & 0x400u);

    // A flight with no such target leaves the words alone.
    ThrownItem_KillPart(p);
    item.state2 = 0;
    Launch(nullptr);
    EXPECT_FALSE(item.state2 & kGizItemNoPickUp);
}

TEST_F(ThrownItemsTest, AtRestTheThrownBitClearsAndTheLifeIsSet)
{
    struct Case {
        const char* what;
        uint32_t flags1, flags3;
        uint8_t itemFlags, flags2;
        uint32_t state3;
        float lifetime, pickupTime;
        bool thrownKept;
        float life;
    } cases[] = {
        {"a free item", 0, 0, kGizItemAvailable, 0, 0, 0.0f, 0.0f, false, 6.0f},
        {"waiting for its catcher", 0, 0, 0, kGizItemToCatcher, 0, 0.0f, 2.5f, false, 2.5f},
        {"neither free nor caught", 0, 0, 0, 0, 0, 0.0f, 2.5f, false, 1.0f},
        {"a type that keeps the thrown bit", 0x4, 0, kGizItemAvailable, 0, 0, 0.0f, 0.0f, true, 6.0f},
        {"the third-word form of it", 0, 0x1000000, kGizItemAvailable, 0, 0, 0.0f, 0.0f, true, 6.0f},
        {"not counted as loose", 0, 0, kGizItemAvailable, 0, kGizItemNotLoose, 0.0f, 0.0f, false, 6.0f},
        {"a type with its own lifetime", 0, 0, kGizItemAvailable, 0, 0, 3.0f, 0.0f, false, 9.0f},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Plain();
        type.abilities = k.flags1, type.behaviour = k.flags3;
        type.lifetime = k.lifetime, type.pickupTime = k.pickupTime;
        EffectPart* p = Launch(nullptr);
        ASSERT_NE(p, nullptr);
        item.itemFlags = uint8_t(kGizItemThrown | k.itemFlags);
        item.flags2 = k.flags2;
        item.state3 = k.state3;
        p->lifeLeft = 9.0f;
        ThrownItem_OnRest(p);
        EXPECT_TRUE(item.itemFlags & kGizItemAtRest);
        EXPECT_EQ((item.itemFlags & kGizItemThrown) != 0, k.thrownKept);
        EXPECT_FLOAT_EQ(p->lifeLeft, k.life);
        EXPECT_EQ(p->callbacks.onCheck, nullptr);
        ThrownItem_KillPart(p);
    }
}

TEST_F(ThrownItemsTest, AFlyingCopyOfADefaultItemMarksItsTypeOnTheThrower)
{
    CharacterInstance thrower;
    struct Case {
        const char* what;
        uint8_t itemFlags;
        uint8_t typeIndex;
        uint64_t mask;
    } cases[] = {{"a default item's copy", kGizItemDefault, 5, uint64_t{1} << 5},
                 {"the last type that fits", kGizItemDefault, 63, uint64_t{1} << 63},
                 {"a type index past the mask", kGizItemDefault, 64, 0},
                 {"an item of its own", 0, 5, 0}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        thrower.typeBlock.items.thrownTypes = 0;
        Plain();
        item.owner = &thrower;
        type.typeId = k.typeIndex;
        EffectPart* p = Launch(nullptr);
        item.itemFlags = uint8_t(kGizItemThrown | k.itemFlags);
        p->position[0] = 1.5f;
        ThrownItem_Update(p);
        EXPECT_EQ(thrower.typeBlock.items.thrownTypes, k.mask);
        EXPECT_FLOAT_EQ(item.current[0], 1.5f); // the item follows its part
        ThrownItem_KillPart(p);
    }
}

} // namespace
