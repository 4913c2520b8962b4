// The game's part-versus-character hit routine on the real character records
// and the real hit code: who a flying part touches, who it hurts, and how an
// item's part leaves each contact to the item's own rule.
#include "game/characters/BreakUpPieces.h"
#include "gameapi/effects/objects/part/PartPoolScope_test.h"
#include "game/levels/GamePart.h"
#include "game/items/ThrownItems.h"

#include "game/characters/CharacterHits.h"
#include "game/characters/CharacterTestSupport_test.h"
#include "game/items/GizItem.h"
#include "game/items/ItemTypes.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelTable.h"
#include "gameapi/effects/objects/part/Parts.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using chartest::CharacterLevelTest;

namespace {

class PartHitCharactersTest : public CharacterLevelTest {
protected:
    // The flights' parts come from the real pool.
    partest::PartPoolScope pool;

    void SetUp() override
    {
        CharacterLevelTest::SetUp();
        Keep(gHitSettings);
        Keep(gHitSideChannel);
        Keep(gPieceServices);
        gHitSettings = HitSettings{};
        gHitSideChannel = HitSideChannel{};
        gPieceServices = PieceServices{};
        std::memset(static_cast<void*>(&part), 0, sizeof part);
        part.flags = PART_FLAG_ACTIVE;
        part.radius = 0.1f;
    }

    CharacterInstance* At(float x, int8_t hitPoints = 3)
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

    EffectPart part;
};

TEST_F(PartHitCharactersTest, AThrownPartHurtsEveryoneItTouchesButItsOwnerAtItsHit)
{
    CharacterInstance* owner = At(0.0f);
    owner->playerIndex = 0; // a player's part
    CharacterInstance* near = At(0.25f);
    CharacterInstance* edge = At(-0.35f); // 0.35 apart: within 0.3 + 0.1
    CharacterInstance* far = At(2.0f);
    CharacterInstance* inactive = At(0.1f);
    inactive->stateFlags &= ~kCharActive;
    part.owner = reinterpret_cast<uintptr_t>(owner);
    part.position[1] = 0.5f;
    part.callbacks.onHit = Parts_GameHitCallback;

    part.callbacks.onHit(&part);
    EXPECT_EQ(owner->hitPoints, 3);
    EXPECT_EQ(near->hitPoints, 2);
    EXPECT_EQ(edge->hitPoints, 2);
    EXPECT_EQ(far->hitPoints, 3);
    EXPECT_EQ(inactive->hitPoints, 3);

    // Above the bodies, or once the part is over, nobody is touched.
    part.position[1] = 1.7f;
    EXPECT_EQ(GamePart_HitCharacters(&part, 1), 0);
    part.position[1] = 0.5f;
    part.flags = 0;
    EXPECT_EQ(GamePart_HitCharacters(&part, 1), 0);
    part.flags = PART_FLAG_ACTIVE;
    // The routine without its hurt flag only counts the contacts.
    near->protectionTimer = 0.0f;
    near->hurtCooldown = 0.0f;
    EXPECT_EQ(GamePart_HitCharacters(&part, 0), 2);
    EXPECT_EQ(near->hitPoints, 2);

    // A part that ended at its hit (the part module ends it before the callback) still
    // hurts there.
    part.flags = 0;
    part.position[0] = 2.0f;
    Parts_GameHitCallback(&part);
    EXPECT_EQ(far->hitPoints, 2);

    // A creature's part hurts no other creature outside a hub level, and does in one.
    owner->playerIndex = -1;
    CharacterInstance* other = At(4.0f);
    part.position[0] = 4.0f;
    Parts_GameHitCallback(&part);
    EXPECT_EQ(other->hitPoints, 3);
    Keep(gCurrentWorld);
    LevelRecord hub;
    hub.flags = kLevelHub;
    WorldInfo world;
    world.level = &hub;
    gCurrentWorld = &world;
    Parts_GameHitCallback(&part);
    EXPECT_EQ(other->hitPoints, 2);
}

TEST_F(PartHitCharactersTest, AnItemsPartHandsEachContactToTheItemAndNeverTouchesItsThrower)
{
    CharacterInstance* thrower = At(0.0f);
    thrower->stateFlags |= kCharPlayerControlled; // a player's throw: a creature's hurts no creature here
    CharacterInstance* first = At(0.2f);
    CharacterInstance* second = At(-0.2f);
    GizItem item{};
    ItemType type;
    type.damage = 2;
    item.type = &type;
    item.placement.persistent = 1; // with no level current, its return only marks it
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0.5f, 0, 1};
    const float v[3] = {0, 0, 1};
    // A throw with flag 4 checks its hits every frame through the default routine.
    EffectPart* p = ThrownItem_Launch(thrower, m, v, &item, 0x4, nullptr, 0.0f);
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(pool.Made(), std::vector<const EffectPart*>{p});
    ASSERT_TRUE(p->partFlags & PART_CALL_CHECK);
    ASSERT_EQ(p->callbacks.onCheck, Part_HitCharactersOn);
    p->callbacks.onCheck(p);
    // The first contact hurts and bounces the item back, ending its per-frame check; the
    // routine goes on to the other character in the same round, and the thrower is never touched.
    EXPECT_EQ(first->hitPoints, 1);
    EXPECT_EQ(second->hitPoints, 1);
    EXPECT_EQ(thrower->hitPoints, 3);
    EXPECT_EQ(p->callbacks.onCheck, nullptr);
    ThrownItem_KillPart(p);

    // A type that goes home on touching finishes at its first contact.
    type.behaviour = 0x1000000;
    for (CharacterInstance* c : {first, second}) {
        c->protectionTimer = 0.0f;
        c->hurtCooldown = 0.0f;
    }
    p = ThrownItem_Launch(thrower, m, v, &item, 0x4, nullptr, 0.0f);
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(pool.Made(), std::vector<const EffectPart*>{p});
    Part_HitCharactersOn(p);
    EXPECT_EQ((first->hitPoints < 1) + (second->hitPoints < 1), 1) << "one contact, one hurt";
    ThrownItem_KillPart(p);
}

} // namespace
