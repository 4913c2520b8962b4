// The game's entries of the thrown-item flight on real item, character and
// hit records: what the flight reads of the item, who it hurts through the
// real hit code, how the item goes home, and the item code's launch.
#include "game/items/ThrownItems.h"
#include "gameapi/effects/objects/part/PartPoolScope_test.h"

#include "game/characters/CharacterHits.h"
#include "game/characters/CharacterTestSupport_test.h"
#include "game/items/GizItem.h"
#include "game/items/ItemHookTable.h"
#include "game/items/ItemSlot.h"
#include "game/items/ItemUse.h"
#include "game/levels/GameWorld.h"
#include "gameapi/effects/objects/part/Parts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

using chartest::CharacterLevelTest;

namespace {

// Builds one item and its type on real records. Every launch reuses the same `item_`, so a test
// that launches twice has to reset the flags the earlier flight changed.
class ThrownItemsInstallTest : public CharacterLevelTest {
protected:
    // The flights' parts come from the real pool.
    partest::PartPoolScope pool;
    // Static because the hooks are stored as plain function pointers, so their lambdas can capture
    // nothing. It outlives a test, hence the clear in SetUp.
    static inline std::vector<void*> ended;

    void SetUp() override
    {
        CharacterLevelTest::SetUp();
        // The globals are kept before the assignments below overwrite them; the other order would
        // keep the test's values instead of the earlier ones.
        Keep(gItemUseServices);
        Keep(gHitSettings);
        Keep(gHitSideChannel);
        Keep(gCurrentWorld);
        std::memcpy(savedSlots_, gItemHookSlots, sizeof savedSlots_);
        // With every slot empty no item hook runs unless a test installs its own, so a test sees
        // only the calls it asked for.
        std::memset(gItemHookSlots, 0, sizeof gItemHookSlots);
        gCurrentWorld = nullptr;
        gHitSettings = HitSettings{};
        gHitSideChannel = HitSideChannel{};
        gItemUseServices = ItemUseServices{};
        ended.clear();

        type_.damage = 3;
        // The kinds 0x29 are bits 0x20, 0x8 and 0x1. Guards of 0x8 in the tests below overlap them
        // in one bit, which is enough to stop the hit.
        type_.hitKinds = 0x29;
        item_.type = &type_;
        item_.radius = 0.2f;
        item_.centreHeight = 0.3f;
        item_.placement.persistent = 1; // with no level current, its return only marks it
    }
    void TearDown() override
    {
        // Flights still running are ended while the item and the characters they refer to exist,
        // so this comes before the base class's TearDown. A part whose flight is already over
        // gives null and is passed by.
        for (const EffectPart* made : pool.Made())
            if (auto* p = const_cast<EffectPart*>(made); ThrownItem_Flight(p))
                ThrownItem_KillPart(p);
        std::memcpy(gItemHookSlots, savedSlots_, sizeof savedSlots_);
        CharacterLevelTest::TearDown();
    }

    // The default of 5 hit points is what the expectations count from: a hit of the type's
    // strength 3 leaves 2, and a player's loss of one point leaves 4.
    CharacterInstance* At(float x, int8_t hitPoints = 5)
    {
        CharacterInstance* c = Take();
        c->stateFlags |= kCharInUse | kCharActive;
        c->hitPoints = hitPoints;
        c->maxHitPoints = 8;
        c->typeBlock.action.id = -1;
        c->centre[0] = x;
        c->centre[1] = 0.5f;
        c->scaledRadius = 0.3f;
        c->halfHeight = 0.5f;
        return c;
    }
    EffectPart* Launch(CharacterInstance* thrower, const ItemFlightTarget* target = nullptr)
    {
        item_.owner = thrower;
        // An identity rotation with the position in the last row: the item starts at (0, 0.5, 0),
        // level with the characters' centres, and moves one unit per second along z.
        const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0.5f, 0, 1};
        const float v[3] = {0, 0, 1};
        return ThrownItems_CreateFlight(thrower, m, v, &item_, 0, target, 0.0f);
    }

    ItemType type_;
    GizItem item_;
    void* savedSlots_[kItemHookSlots];
};

TEST_F(ThrownItemsInstallTest, TheFlightReadsTheItemsTypeWordsAndPeople)
{
    CharacterInstance* thrower = At(0.0f);
    CharacterInstance* catcher = At(3.0f);
    // The 64-bit abilities are split into two flag words: 0x80 and 0x40 give 0xC0 in the first,
    // and bit 32 becomes bit 0 of the second. The behaviour word is read as the third.
    type_.abilities = (1ull << 32) | 0x80 | 0x40; // explodes (second word); whip and long (first)
    type_.behaviour = 0x20004;                     // pushes, barrel item (third word)
    type_.sounds[kItemSfxPutdown] = 42;
    type_.lifetime = 0.0f;
    type_.pickupTime = 2.0f;
    type_.typeId = 7;
    item_.owner = thrower;
    item_.catcher = catcher;
    ThrownItemInfo info;
    ASSERT_TRUE(ThrownItems_ReadItem(&item_, &info));
    EXPECT_EQ(info.flags1, 0xC0u);
    EXPECT_EQ(info.flags2, 0x1u);
    EXPECT_EQ(info.flags3, 0x20004u);
    EXPECT_EQ(info.hitStrength, 3);
    EXPECT_EQ(info.guardMask, 0x29);
    EXPECT_EQ(info.bounceSound, 42);
    EXPECT_FLOAT_EQ(info.radius, 0.2f);
    EXPECT_FLOAT_EQ(info.holdHeight, 0.3f);
    EXPECT_FLOAT_EQ(info.pickupTime, 2.0f);
    EXPECT_EQ(info.typeIndex, 7);
    EXPECT_EQ(info.thrower, thrower);
    EXPECT_EQ(info.catcher, nullptr) << "a catcher counts only while the item is sent to it";
    item_.flags2 |= kGizItemToCatcher;
    ASSERT_TRUE(ThrownItems_ReadItem(&item_, &info));
    EXPECT_EQ(info.catcher, catcher);
    // Two values of the type's sound entry mean no sound, and both must be read as -1, since 0
    // would otherwise pass for a sound number.
    for (uint16_t none : {uint16_t{0}, kItemNone}) {
        type_.sounds[kItemSfxPutdown] = none;
        ASSERT_TRUE(ThrownItems_ReadItem(&item_, &info));
        EXPECT_EQ(info.bounceSound, -1) << none;
    }
    item_.type = nullptr;
    EXPECT_FALSE(ThrownItems_ReadItem(&item_, &info)) << "an item without a type has nothing to fly";
}

TEST_F(ThrownItemsInstallTest, AnItemHurtsTheCharactersItTouchesThroughTheHitCodeUnlessThoseAreInvulnerable)
{
    // A player's throw: outside a hub level creatures' throws hurt no creature.
    CharacterInstance* thrower = At(0.0f);
    thrower->stateFlags |= kCharPlayerControlled;
    EffectPart* p = Launch(thrower);
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(pool.Made(), std::vector<const EffectPart*>{p});
    ASSERT_NE(ThrownItem_Flight(p), nullptr);
    // Each row starts at 5 hit points against strength 3, so 2 means the hit landed and 5 that it
    // was stopped. The third row shows that the exceptions mask reopens an invulnerable character.
    const struct {
        const char* what;
        bool invulnerable;
        uint32_t exceptions;
        uint16_t guard;
        int8_t left;
    } cases[] = {
        {"plain", false, 0, 0, 2},
        {"invulnerable", true, 0, 0, 5},
        {"invulnerable but open to every kind", true, 0xFFFFFFFFu, 0, 2},
        {"guarded against the item's kinds", false, 0, 0x8, 5},
    };
    float x = 1.0f;
    for (const auto& k : cases) {
        CharacterInstance* v = At(x += 1.0f);
        if (k.invulnerable)
            v->behaviourFlags[1] |= 1u << 30;
        v->invulnerableExceptions = k.exceptions;
        v->immunityMask = k.guard;
        // A hit turns the item round and slows it, so the speed is set again to give every row the
        // same contact.
        p->velocity[2] = 1.0f;
        ThrownItem_HitCharacter(p, v);
        EXPECT_EQ(v->hitPoints, k.left) << k.what;
    }
}

// Through the real hit code: an NPC loses the type's strength, a player one point, nobody
// anything at strength 0 or with a guard sharing the type's kinds; the catcher is passed by,
// and only a type that goes home on touching finishes that contact.
TEST_F(ThrownItemsInstallTest, HitsByStrengthAndNeverTheCatcher)
{
    // The hook lambda can capture nothing, so the counter is static, and it is zeroed by hand
    // because a repeated run in the same process would keep the old count.
    static int32_t homes = 0;
    homes = 0;
    gItemHookSlots[kItemHookDestroy] = reinterpret_cast<void*>(+[](GizItem*) -> int32_t {
        ++homes;
        return 1;
    });
    CharacterInstance* catcher = At(1.0f);
    item_.catcher = catcher;
    item_.flags2 |= kGizItemToCatcher;
    CharacterInstance* thrower = At(0.0f);
    thrower->stateFlags |= kCharPlayerControlled; // a player's throw
    EffectPart* p = Launch(thrower);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(ThrownItem_HitCharacter(p, catcher), 0);
    EXPECT_EQ(catcher->hitPoints, 5);
    EXPECT_EQ(homes, 0);
    // With this behaviour bit a touch ends the flight: the call answers 1 and the destroy hook
    // runs once, yet the catcher still loses nothing. The bit is cleared afterwards so that the
    // later contacts leave the item flying.
    type_.behaviour = 0x1000000;
    EXPECT_EQ(ThrownItem_HitCharacter(p, catcher), 1);
    EXPECT_EQ(catcher->hitPoints, 5);
    EXPECT_EQ(homes, 1);
    type_.behaviour = 0;

    CharacterInstance* npc = At(2.0f);
    p->velocity[0] = 0.0f, p->velocity[1] = -1.0f, p->velocity[2] = 4.0f;
    EXPECT_EQ(ThrownItem_HitCharacter(p, npc), 0);
    EXPECT_EQ(npc->hitPoints, 2);
    EXPECT_GT(p->velocity[1], 0.0f); // thrown back upwards
    EXPECT_LT(p->velocity[2], 0.0f); // and back the way it came, a quarter as fast
    // The level speed before the hit is 4, so a quarter of it is at most 1; the small margin
    // allows for float rounding.
    EXPECT_LE(std::hypot(p->velocity[0], p->velocity[2]), 1.0f + 1e-4f);
    CharacterInstance* player = At(3.0f);
    player->stateFlags |= kCharPlayerControlled;
    EXPECT_EQ(ThrownItem_HitCharacter(p, player), 0);
    EXPECT_EQ(player->hitPoints, 4);

    // Strength 0 must not fall back to the one point a player otherwise loses, so it is tried on
    // both an NPC and a player.
    const struct {
        const char* what;
        uint8_t strength;
        bool player;
        uint32_t guard;
    } unhurt[] = {{"strength 0, an NPC", 0, false, 0},
                  {"strength 0, a player", 0, true, 0},
                  {"a guard sharing a kind", 3, false, 0x8}};
    float x = 4.0f;
    for (const auto& k : unhurt) {
        type_.damage = k.strength;
        CharacterInstance* v = At(x += 1.0f);
        if (k.player)
            v->stateFlags |= kCharPlayerControlled;
        v->immunityMask = k.guard;
        ThrownItem_HitCharacter(p, v);
        EXPECT_EQ(v->hitPoints, 5) << k.what;
    }
    // The count still stands at 1 from the catcher's contact: none of the hits on the NPC, the
    // player or the unhurt characters sent the item home.
    EXPECT_EQ(homes, 1);
}

TEST_F(ThrownItemsInstallTest, TheItemGoesHomeThroughTheFlightEndHookFirst)
{
    static int32_t answer = 1;
    gItemHookSlots[kItemHookDestroy] = reinterpret_cast<void*>(+[](GizItem* item) -> int32_t {
        ended.push_back(item);
        return answer;
    });
    const uint8_t thrown = kGizItemThrown;
    // Answer 1 means the hook has dealt with the item, so its flags stay as they were. Answer 0
    // lets the item's own return run, which sets the respawn mark and clears the thrown one.
    for (int32_t a : {1, 0}) {
        answer = a;
        ended.clear();
        // The flags are set again each round, because otherwise what one round leaves behind could
        // decide the result of the next.
        item_.itemFlags = thrown;
        EffectPart* p = Launch(At(0.0f));
        ASSERT_NE(p, nullptr);
        ThrownItem_OnEnd(p, 0);
        ASSERT_EQ(ended.size(), 1u) << a;
        EXPECT_EQ(ended[0], &item_);
        // The hook kept the item (1), or left it to its own return (0), which marks it to respawn.
        EXPECT_EQ((item_.itemFlags & kGizItemRespawnPending) != 0, a == 0) << a;
        EXPECT_EQ((item_.itemFlags & kGizItemThrown) != 0, a == 1) << a;
    }
    gItemHookSlots[kItemHookDestroy] = nullptr;
    item_.itemFlags = thrown;
    EffectPart* p = Launch(At(0.0f));
    ThrownItem_OnEnd(p, 0);
    EXPECT_NE(item_.itemFlags & kGizItemRespawnPending, 0) << "without the hook the item returns itself";
}

TEST_F(ThrownItemsInstallTest, TheItemCodesLaunchAimsAtItsTargetAndItsReleaseEndsTheFlight)
{
    CharacterInstance* thrower = At(0.0f);
    CharacterInstance* target = At(4.0f);
    target->centre[1] = 0.5f;
    // The box top is what ThrownItems_TopHeight reads. With the centre at 0.5 and the top at 1.5,
    // the aim height comes to 1.0.
    target->boxMax[1] = 1.5f;
    ItemFlightTarget at{target, kThrowTargetCharacter};
    EffectPart* p = Launch(thrower, &at);
    ASSERT_NE(p, nullptr);
    ItemFlight* f = ThrownItem_Flight(p);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->targetKind, kTargetCharacter);
    EXPECT_EQ(f->targetObject, target);
    EXPECT_FLOAT_EQ(f->targetPoint[1], 1.0f) << "half way between the centre and the top";
    EXPECT_NE(p->callbacks.onMove, nullptr) << "a flight with a target homes";

    // A plug is aimed at its own position; a flag word set on the flight reaches its part.
    GizItem plug;
    plug.position[0] = 2.0f;
    plug.position[2] = 5.0f;
    // The release finds the part through this pointer alone, so it is set to the running part
    // first; the same holds before the flag call and the second release.
    item_.flight = p;
    ItemUse_ReleaseFlight(&item_);
    EXPECT_EQ(ThrownItem_Flight(p), nullptr);
    ItemFlightTarget socket{&plug, kThrowTargetPlug};
    p = Launch(thrower, &socket);
    ASSERT_NE(p, nullptr);
    f = ThrownItem_Flight(p);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->targetKind, 7);
    EXPECT_FLOAT_EQ(f->targetPoint[0], 2.0f);
    EXPECT_FLOAT_EQ(f->targetPoint[2], 5.0f);
    EXPECT_NE(item_.state2 & kGizItemNoPickUp, 0u) << "nobody picks it out of the air on its way to the plug";
    item_.flight = p;
    ItemUse_SetFlightFlags(&item_, 0x400, nullptr);
    EXPECT_NE(p->partFlags & 0x400u, 0u);

    // A breakable record that is none of the level's gives a flight without a target.
    int notABreakable = 0;
    // The address of a plain int matches no breakable, so the lookup gives null, no record is
    // passed on, and the flight has neither a target nor a homing callback.
    ItemFlightTarget breakable{&notABreakable, kThrowTargetBlowUp};
    ItemUse_ReleaseFlight(&item_);
    p = Launch(thrower, &breakable);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(ThrownItem_Flight(p)->targetKind, kTargetNone);
    EXPECT_EQ(p->callbacks.onMove, nullptr);
}

TEST_F(ThrownItemsInstallTest, TheFlightTellsTheCarriedEffectsAndFloodHooksOfItsItem)
{
    struct Notice {
        CharacterInstance* holder;
        ItemSlot* entry;
        GizItem* item;
        const ItemType* type;
        // The position is stored by value, as the hook receives only a pointer to it.
        float at[3];
        float time;
        int32_t serial;
    };
    static std::vector<Notice> notices;
    static std::vector<GizItem*> bounces;
    notices.clear();
    bounces.clear();
    // The table holds untyped pointers, so the compiler can't check the signature: the lambda's
    // parameters must match what the flight code calls the slot with.
    gItemHookSlots[kItemHookCarriedEffects] = reinterpret_cast<void*>(
        +[](CharacterInstance* h, ItemSlot* e, GizItem* i, const ItemType* t, const float* at, float time, int32_t n) {
            notices.push_back({h, e, i, t, {at[0], at[1], at[2]}, time, n});
        });
    gItemHookSlots[kItemHookCheckFlooded] = reinterpret_cast<void*>(+[](GizItem* i) -> int32_t {
        bounces.push_back(i);
        return 0;
    });
    item_.index = 12;
    const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 2, 0.5f, 3, 1};
    const float v[3] = {0, 0, 1};
    // Launched directly because the fixture's Launch passes a time of 0. Here 1.5 less one frame
    // of 0.5 leaves the 1.0 expected in the notice.
    EffectPart* p = ThrownItem_Launch(At(0.0f), m, v, &item_, 0, nullptr, 1.5f);
    ASSERT_NE(p, nullptr);
    Game_FrameTime = 0.5f;
    ThrownItem_Update(p);
    ASSERT_EQ(notices.size(), 1u);
    const Notice& n = notices[0];
    EXPECT_EQ(n.holder, nullptr);
    EXPECT_EQ(n.entry, nullptr);
    EXPECT_EQ(n.item, &item_);
    EXPECT_EQ(n.type, nullptr);
    EXPECT_FLOAT_EQ(n.at[0], 2.0f);
    // Still the launch position, although the item moves along z: the update reports where the
    // part is and does not itself advance it by the frame's half unit.
    EXPECT_FLOAT_EQ(n.at[2], 3.0f);
    EXPECT_FLOAT_EQ(n.time, 1.0f) << "the catch time left after the frame";
    EXPECT_EQ(n.serial, 12);
    ThrownItem_OnBounce(p);
    EXPECT_EQ(bounces, (std::vector<GizItem*>{&item_}));
}

} // namespace

// A pushing type, once stopped, shoves the players against it within 0.6 of its radius, and
// nobody while it flies; others stand.
TEST_F(ThrownItemsInstallTest, AStoppedPushingItemShovesThePlayersAgainstIt)
{
    type_.behaviour = 0x4;
    const float savedFrame = Game_FrameTime;
    Game_FrameTime = 0.1f;
    // Stands a character at `x` with a box reaching 0.25 to each side; the distance to the item
    // counts from the box's near face, not from the centre.
    auto standing = [&](float x, bool player) {
        CharacterInstance* c = At(x);
        c->position[0] = x;
        c->position[1] = 0.5f;
        c->halfWidth = 0.25f;
        for (int i = 0; i < 3; ++i) {
            c->boxMin[i] = c->position[i] - 0.25f;
            c->boxMax[i] = c->position[i] + 0.25f;
        }
        if (player)
            c->stateFlags |= kCharPlayerControlled;
        return c;
    };
    CharacterInstance* near = standing(0.3f, true);
    CharacterInstance* npc = standing(0.3f, false);
    // The near face lies at 0.42 - 0.25 = 0.17, past the push reach of 0.6 * 0.2 = 0.12. The
    // character at 0.3 has its face at 0.05, well inside it.
    CharacterInstance* beyond = standing(0.42f, true); // within the whole radius of 0.2, beyond 0.12
    // The thrower stands at -3, far out of reach, so it can't disturb the result.
    EffectPart* p = Launch(At(-3.0f));
    ASSERT_NE(p, nullptr);
    ThrownItem_Update(p);
    EXPECT_EQ(near->velocity[0], 0.0f) << "still flying";
    // This part flag marks the item as stopped. The same update that did nothing a moment ago now
    // pushes, which shows that the flag and not the distance made the difference.
    p->flags |= 0x2;
    ThrownItem_Update(p);
    EXPECT_GT(near->velocity[0], 0.5f) << "shoved away along +x";
    EXPECT_NEAR(near->velocity[2], 0.0f, 1e-3f);
    EXPECT_EQ(npc->velocity[0], 0.0f);
    EXPECT_EQ(beyond->velocity[0], 0.0f);
    Game_FrameTime = savedFrame;
}

// A flight that falls below the level's kill height goes home; above it flies on.
TEST_F(ThrownItemsInstallTest, AnItemFallingOutOfTheLevelGoesHome)
{
    Keep(gCharacterLevel);
    gCharacterLevel.killHeight = -4;
    // The two heights lie on either side of -5, one unit under the kill height: -4.5 is already
    // below -4 and yet flies on, while -5.5 sends the item home.
    for (const float y : {-4.5f, -5.5f}) {
        item_.itemFlags = kGizItemThrown;
        EffectPart* p = Launch(At(0.0f));
        ASSERT_NE(p, nullptr);
        p->position[1] = y;
        ThrownItem_Update(p);
        EXPECT_EQ((item_.itemFlags & kGizItemRespawnPending) != 0, y < -5.0f) << y;
        // Only the flight that went on still has a record here. It is ended before the next round
        // launches the same item again.
        if (ThrownItem_Flight(p))
            ThrownItem_KillPart(p);
    }
}
